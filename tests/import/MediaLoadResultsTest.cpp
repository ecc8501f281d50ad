// What the import keeps of the loader's results, the codecs it refuses and its failure messages.
#include "MediaLoadResults.h"

#include "FourCC.h"
#include "ImportLoaderSupport.h"
#include "Localizer.h"
#include "MediaProbe.h"
#include "ZQProgramInfo.h"

#include <gtest/gtest.h>

namespace {

using namespace ImportLoaderSupport;

// Reduces a result to its lengths, which the cases use to tell items apart. No result and an empty
// list both come out empty, so a case that expects nothing accepts either.
QList<double> lengths(const std::optional<IM_MediaItemList> &items)
{
    QList<double> list;
    if (items) {
        for (const auto &item : *items)
            list << item->length();
    }
    return list;
}

TEST(MediaLoadResultsTest, KeptItemsByImportKind)
{
    // The length comes first because it decides most cases; video is on unless a case is about its
    // absence. This helper and the next differ in media type and path only.
    const auto file = [](double length, bool video = true) {
        return itemOf(QStringLiteral("/m/a.mp4"), length, video, IM_MediaItem::MediaTypeFile);
    };
    const auto title = [](double length, bool video = true) {
        return itemOf(QStringLiteral("/m/disc"), length, video, IM_MediaItem::MediaTypeDVDTitle);
    };
    struct Case
    {
        const char *name;
        IM_MediaItemList items;
        bool isDVD;
        qint64 exportContent;
        int type;
        QList<double> kept;
    };
    // For a disc, an export content of 0 asks for the main movie and 1 for all movies, but type 9
    // takes the main movie in both cases. Titles of 2.9 s and 2.5 s are too short. For files the
    // limit lies between 0.1 s and 0.2 s, with 0 let through because the length is unknown. Type
    // 10 also needs video, and type 13 skips these checks, so even 0.01 s without video stays.
    const QList<Case> cases = {
        {"main movie: the longest, first of equals", {title(5), title(8), title(8)}, true, 0, 0, {8}},
        {"main movie shorter than 3 s", {title(2.9), title(1)}, true, 0, 0, {}},
        {"main movie without video", {title(8, false)}, true, 0, 0, {}},
        {"whole disc wants the main movie whatever the setting", {title(5), title(8)}, true, 1, 9, {8}},
        {"all movies: short titles dropped", {title(5), title(2.5), title(8)}, true, 1, 0, {5, 8}},
        {"a file of 0.1 s is dropped, 0 s (unknown) kept", {file(0.1), file(0), file(0.2)}, false, 1, 0, {0, 0.2}},
        {"burn list drops items without video", {file(2), file(2, false)}, false, 1, 10, {2}},
        {"images are all kept", {file(0.01, false)}, false, 1, 13, {0.01}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lengths(MediaLoadResults::keptItems(c.items, c.isDVD, c.exportContent, c.type)), c.kept) << c.name;
}

TEST(MediaLoadResultsTest, KeptFilesOfPlainImportsLoseTheirEncodingParameters)
{
    // Types 0 and 1 must lose the parameters, while 12 must keep them.
    for (const int type : {0, 1, 12}) {
        const IM_MediaItemPtr item = itemOf(QStringLiteral("/m/a.mp4"), 2);
        // One byte other than zero is enough for the item to count as having parameters. The
        // assertion after it matters: without it, the cases that expect none could pass on an item
        // that never had them.
        item->mediaInfo().encodeParamBytes()[0] = std::byte {7};
        ASSERT_TRUE(item->mediaInfo().hasEncodeParam());
        // The returned list is not needed, because the items are shared pointers and the
        // parameters are cleared in the item itself.
        MediaLoadResults::keptItems({item}, false, 1, type);
        EXPECT_EQ(item->mediaInfo().hasEncodeParam(), type == 12) << type;
    }
}

TEST(MediaLoadResultsTest, OnlyCodecsTheEngineCannotDecodeAreRefused)
{
    // Builds an item with one video and one audio stream, known by codec name only. The IDs 1 and
    // 2 are also set as the current streams, because the codec check looks only at streams in use;
    // without that step no codec would be tested.
    const auto withStreams = [](const QString &path, const QString &video, const QString &audio) {
        auto info = std::make_shared<ZQMediaFileInfo>();
        info->mediaFileName = path;
        ZQProgramInfo program;
        program.mediaLength = 2;
        ZQStreamInfo v;
        v.kind = ZQStreamInfo::Kind::Video;
        v.ID = 1;
        v.codecName = video;
        program.videoStreamInfos << v;
        ZQStreamInfo a;
        a.kind = ZQStreamInfo::Kind::Audio;
        a.ID = 2;
        a.codecName = audio;
        program.audioStreamInfos << a;
        info->programInfos << program;
        IM_MediaItemPtr item = IM_MediaItem::create(program, info);
        item->setMediaPath(path);
        item->mediaInfo().currentVideoStreamId = 1;
        item->mediaInfo().currentAudioStreamId = 2;
        return item;
    };
    struct Case
    {
        QString path, video, audio;
        bool refused;
    };
    // RealMedia, DV and Sorenson are converted by the engine; refused is only what it has no decoder for.
    const QList<Case> cases = {
        {QStringLiteral("/m/a.rmvb"), QStringLiteral("rv40"), QStringLiteral("cook"), false},
        {QStringLiteral("/m/a.rm"), QStringLiteral("rv10"), QStringLiteral("ac3"), false},
        {QStringLiteral("/m/a.dv"), QStringLiteral("dvvideo"), QStringLiteral("pcm_s16le"), false},
        {QStringLiteral("/m/a.flv"), QStringLiteral("flv1"), QStringLiteral("mp3"), false},
        {QStringLiteral("/m/a.mp4"), QStringLiteral("h264"), QStringLiteral("aac"), false},
        {QStringLiteral("/m/a.mp4"), QStringLiteral("no-such-codec"), QStringLiteral("aac"), true},
        {QStringLiteral("/m/a.mp4"), QStringLiteral("h264"), QStringLiteral("no-such-codec"), true},
        {QStringLiteral("/m/a.mp4"), QString(), QString(), false},
    };
    // The check gets its decoder test as a function, and the real one is passed here, so the
    // expected values hold for the decoders this program is built with. One codec that cannot be
    // decoded, video or audio, is enough to refuse the item, while an empty codec name does not
    // count against it.
    for (const Case &c : cases) {
        EXPECT_EQ(MediaLoadResults::isUnconvertible(*withStreams(c.path, c.video, c.audio), MediaProbe::canDecode),
                  c.refused)
            << c.path.toStdString() << " " << c.video.toStdString() << " " << c.audio.toStdString();
    }
    // Only the streams the item uses count.
    IM_MediaItemPtr other
        = withStreams(QStringLiteral("/m/a.mp4"), QStringLiteral("no-such-codec"), QStringLiteral("aac"));
    // No stream has the ID 7, so the unknown video codec is no longer in use and only the audio
    // stream, which can be decoded, is left to judge.
    other->mediaInfo().currentVideoStreamId = 7;
    EXPECT_FALSE(MediaLoadResults::isUnconvertible(*other, MediaProbe::canDecode));
}

TEST(MediaLoadResultsTest, CodecTextFallsBackToTheCodeBytes)
{
    // Four printable characters come back unchanged, so this is the round trip of StringToFourCC.
    // The second code holds 0, d, v, 0 from the lowest byte up and gives the two letters between
    // the zeros.
    EXPECT_EQ(MediaLoadResults::codecText(StringToFourCC(QStringLiteral("RV40"))), QStringLiteral("RV40"));
    // A zero lowest byte is skipped.
    EXPECT_EQ(MediaLoadResults::codecText(0x00u | ('d' << 8) | ('v' << 16)), QStringLiteral("dv"));
}

TEST(MediaLoadResultsTest, RegionMismatch)
{
    struct Case
    {
        const char *output;
        bool mismatch;
    };
    // A mismatch needs both numbers and a difference between them. A 255 on either side never
    // counts as one, and neither does output that lacks a number, has a letter in its place or
    // uses another label. A line break at the end does no harm.
    const QList<Case> cases = {
        {"discRegion:2 area:253", true},  {"discRegion:253 area:2\n", true}, {"discRegion:255 area:0", false},
        {"discRegion:2 area:255", false}, {"discRegion:1 area:1", false},    {"region:2 area:253", false},
        {"discRegion:x area:253", false}, {"discRegion:2", false},           {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MediaLoadResults::regionMismatch(QString::fromLatin1(c.output)), c.mismatch) << c.output;
}

TEST(MediaLoadResultsTest, FailedFilesMessage)
{
    // Gives /m/f1.mp4, /m/f2.mp4 and so on, counted from 1 so that the names match the keys of the
    // reasons below.
    const auto names = [](int count) {
        QVariantList list;
        for (int i = 1; i <= count; ++i)
            list << QStringLiteral("/m/f%1.mp4").arg(i);
        return list;
    };
    // Stands in for the lookup of display names where a test does not care about it: the path
    // comes back as it is, and the message then shows its last part.
    const auto same = [](const QString &path) { return path; };

    // One file takes the singular wording. No reason is known for it, so its line is the bare file
    // name without a dash.
    const MediaLoaderPresenter::Message one
        = MediaLoadResults::failedFilesMessage(names(1), {}, same, QStringLiteral("u"));
    EXPECT_EQ(one.text, QStringLiteral("Loading completed. 1 file failed to load! The failed file is:"));
    EXPECT_EQ(one.details, QStringList {QStringLiteral("f1.mp4")});
    EXPECT_EQ(one.noteUrl, QStringLiteral("u"));
    // The link leads to what to do, not to a support team.
    EXPECT_EQ(one.note, QStringLiteral("What to do when a file does not load"));

    // Every file is a line of its own with its reason, however many there are.
    using Error = MediaProbe::ProbeError;
    // Reasons are looked up by the full path, not by the file name shown, and are stored as plain
    // integers in the map. Only four of the 25 files have one, so the later lines check that a
    // missing reason adds nothing.
    const QVariantMap reasons {{QStringLiteral("/m/f1.mp4"), int(Error::NotMedia)},
                               {QStringLiteral("/m/f2.mp4"), int(Error::Empty)},
                               {QStringLiteral("/m/f3.mp4"), int(Error::Truncated)},
                               {QStringLiteral("/m/f4.mp4"), int(Error::NotReadable)}};
    const MediaLoaderPresenter::Message many = MediaLoadResults::failedFilesMessage(names(25), reasons, same, {});
    // Without a support address there is no note to follow.
    EXPECT_TRUE(many.note.isEmpty());
    EXPECT_TRUE(many.noteUrl.isEmpty());
    EXPECT_EQ(many.text, QStringLiteral("Loading completed. 25 files failed to load! The failed files are:"));
    // Has to stop the test on a wrong count, because the last entry is read below and an empty
    // list has none.
    ASSERT_EQ(many.details.size(), 25);
    EXPECT_EQ(many.details.mid(0, 4),
              (QStringList {QStringLiteral("f1.mp4 \u2014 not a media file"),
                            QStringLiteral("f2.mp4 \u2014 the file is empty"),
                            QStringLiteral("f3.mp4 \u2014 the file is incomplete (truncated)"),
                            QStringLiteral("f4.mp4 \u2014 the file cannot be read")}));
    EXPECT_EQ(many.details.last(), QStringLiteral("f25.mp4"));

    // Entries given as maps show their display name's last part.
    const QVariantList mapped = {QVariantMap {{QStringLiteral("name"), QStringLiteral("/m/x.mp4")}},
                                 QVariantMap {{QStringLiteral("FileNameID"), QStringLiteral("/m/y.mp4")}}};
    // The lookup receives the full path and its answer is then cut to the part after the last
    // slash. "Holiday clip" has no slash and stays whole, while /m/y.mp4 comes back unchanged and
    // is shown as y.mp4. The path may be stored under either of the two keys.
    const auto browserName
        = [](const QString &path) { return path == QLatin1String("/m/x.mp4") ? QStringLiteral("Holiday clip") : path; };
    EXPECT_EQ(MediaLoadResults::failedFilesMessage(mapped, {}, browserName, {}).details,
              (QStringList {QStringLiteral("Holiday clip"), QStringLiteral("y.mp4")}));

    // An error type of 2 selects the text about copy protection in place of the usual count of
    // failed files.
    const QVariantMap drm {{QStringLiteral("name"), QStringLiteral("/m/s.m4p")}, {QStringLiteral("ErrorType"), 2}};
    EXPECT_EQ(MediaLoadResults::failedFilesMessage({drm}, {}, same, {}).text,
              Localizer::string(QStringLiteral(
                  "This file was downloaded from iTunes and has DRM Protection which can't be removed. ")));
    // One protected file among the failures is enough for this text, even though the other entry
    // is a plain path. The number of entries then decides between the singular and the plural
    // wording.
    EXPECT_EQ(MediaLoadResults::failedFilesMessage({drm, QStringLiteral("/m/b.mp4")}, {}, same, {}).text,
              Localizer::string(QStringLiteral(
                  "These files were downloaded from iTunes and has DRM Protection which can't be removed. ")));
}

TEST(MediaLoadResultsTest, FailureLabels)
{
    SourceTree tree;
    const QString song = tree.touch(QStringLiteral("s.MP3"));
    const QString exact = tree.touch(QStringLiteral("m.mkv"));
    // The two sizes lie on either side of the class limit: exactly 10 MB is still labelled 0, and
    // one byte more gives 10-50M. The small song falls into 0-10M, and an empty file is labelled 0
    // as well.
    ASSERT_TRUE(QFile::resize(exact, 10 * 1024 * 1024));
    const QString bigger = tree.touch(QStringLiteral("b.mkv"));
    ASSERT_TRUE(QFile::resize(bigger, 10 * 1024 * 1024 + 1));
    const QString empty = tree.touch(QStringLiteral("e.mp4"), {});
    // For a disc the label uses the size of the folder that holds this file, not of the file
    // itself. What a folder reports depends on the file system, so the expected label below is put
    // together with sizeClass and not written out.
    const QString ifo = tree.touch(QStringLiteral("disc/VIDEO_TS/VTS_01_0.IFO"));
    const QStringList audio = {QStringLiteral("mp3"), QStringLiteral("m4a")};
    struct Case
    {
        QString loadType;
        QString path;
        QString label;
    };
    // A label joins the load type, a letter for the kind, the extension in lower case, the size
    // class and a closing F. The letter is A for an extension in the audio list, V for other files
    // and D for a disc, where DVD takes the place of the extension.
    const QList<Case> cases = {
        {QStringLiteral("Mac"), song, QStringLiteral("Mac_A_mp3_0-10M_F")},
        {QStringLiteral("Mac"), exact, QStringLiteral("Mac_V_mkv_0_F")},
        {QStringLiteral("Mac"), bigger, QStringLiteral("Mac_V_mkv_10-50M_F")},
        {QStringLiteral("Mac"), empty, QStringLiteral("Mac_V_mp4_0_F")},
        {QStringLiteral("DVD"), ifo,
         QStringLiteral("DVD_D_DVD")
             + MediaLoadResults::sizeClass(double(QFileInfo(QFileInfo(ifo).path()).size()) / 1024 / 1024)
             + QStringLiteral("_F")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MediaLoadResults::failureLabel(c.loadType, c.path, audio), c.label) << c.path.toStdString();
    // "m4a" is an audio kind, "4a" (a part of it) is not.
    EXPECT_TRUE(MediaLoadResults::failureLabel(QStringLiteral("Mac"), tree.touch(QStringLiteral("x.4a")), audio)
                    .startsWith(QStringLiteral("Mac_V_4a")));
}

} // namespace
