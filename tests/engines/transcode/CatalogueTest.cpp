/*
 * Checks the format catalogue against the shipped catalogue file: fixed ids and titles, default
 * records, codec checks, settings lists, custom formats and the recently used list. Most tests
 * load a private EncFormatMgr, so their changes stay out of each other's way, and a restart is
 * played by loading a second manager from the same custom file. The encoder override and the
 * shared manager are global, so the tests that set them also put them back at their end.
 */
#include "CodecTable.h"
#include "EncFormatMgr.h"
#include "FFmpegCapabilities.h"
#include "FourCC.h"
#include "IM_CheckEncodeParam.h"
#include "IM_MediaItem.h"
#include "Localizer.h"
#include "PropertyList.h"
#include "SparseFile.h"
#include "TranscodeTestSupport.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace TranscodeTestSupport;

namespace {

// Each call parses the catalogue anew and shares no objects with earlier managers. Without an
// argument the manager gets an empty custom file path.
std::unique_ptr<EncFormatMgr> loadCatalogue(const QString &customFile = {})
{
    return std::make_unique<EncFormatMgr>(catalogueFile(), customFile);
}

} // namespace

TEST(FormatCatalogue, FixedFormatsAndTopCategories)
{
    auto mgr = loadCatalogue();
    ASSERT_TRUE(mgr->isLoaded());

    const auto mp4 = mgr->defaultFormatItem();
    ASSERT_TRUE(mp4);
    EXPECT_EQ(mp4->iD(), 47);
    EXPECT_EQ(mp4->formatExt(), QStringLiteral(".mp4"));
    // The braces zero the record first, so a field that the format leaves alone reads as 0 and not
    // as stack contents.
    tagEncodeParamEx param {};
    mp4->getDefaultSettings(&param);
    EXPECT_EQ(FourCCToString(param.VideoParam.VideoFourCC), QStringLiteral("H264"));
    EXPECT_EQ(FourCCToString(param.AudioParam.AudioFourCC), QStringLiteral("AAC"));
    EXPECT_EQ(FourCCToString(param.FourCC), QStringLiteral("MMP4"));
    EXPECT_TRUE(mp4->isSameAsSource());

    const auto mp3 = mgr->audioFallbackFormatItem();
    ASSERT_TRUE(mp3);
    EXPECT_EQ(mp3->iD(), 69);
    tagEncodeParamEx audio {};
    mp3->getDefaultSettings(&audio);
    // An audio format is recognised by this flag in its default record, not by its extension.
    EXPECT_NE(audio.VideoDisable, 0);
    EXPECT_EQ(mp3->formatExt(), QStringLiteral(".mp3"));

    const QStringList headsets {QStringLiteral("HTC Vive"), QStringLiteral("Oculus Rift"), QStringLiteral("Gear VR")};
    // The ids 0, 1 and 2 belong to the headsets in the order of the list above. Since 0 is a real
    // format, an id of 0 cannot be used to mean that no format is chosen.
    for (int id = 0; id < 3; ++id) {
        const auto vr = mgr->formatItemForID(id);
        ASSERT_TRUE(vr) << id;
        EXPECT_EQ(vr->title(), headsets.at(id));
        EXPECT_TRUE(vr->isVR());
        EXPECT_TRUE(vr->shouldAddVRSuffix());
    }

    QList<int> tops;
    for (const auto &top : mgr->formatCategorys()) {
        tops << top->cID();
        EXPECT_TRUE(top->isTopCategory());
        for (const auto &sub : top->children()) {
            // The links must agree in both directions: a child found through its parent names that
            // same parent object. Code that climbs from a format to its top category relies on
            // this.
            EXPECT_EQ(sub->category(), top);
            for (const auto &format : sub->formatItems())
                EXPECT_EQ(format->category(), sub);
        }
    }
    EXPECT_TRUE(tops.contains(7) && tops.contains(8));
    EXPECT_EQ(mgr->categoryForID(7)->title(), QStringLiteral("Video"));
}

TEST(FormatCatalogue, TitlesTheAppRefersTo)
{
    auto mgr = loadCatalogue();
    // Each title must find a format, and that format must have the extension beside it. A renamed
    // catalogue entry shows up here as a lookup that returns nothing.
    const struct
    {
        const char *title;
        const char *ext;
    } cases[] = {{"MP4", ".mp4"},   {"HD MP4", ".mp4"},  {"3GP", ".3gp"},   {"3G2", ".3g2"},     {"DV", ".dv"},
                 {"MXF", ".mxf"},   {"APE", ".ape"},     {"AIFF", ".aiff"}, {"WAV", ".wav"},     {"FLAC", ".flac"},
                 {"AVI", ".avi"},   {"MKV", ".mkv"},     {"WMV", ".wmv"},   {"MOV", ".mov"},     {"M4V", ".m4v"},
                 {"FLV", ".flv"},   {"WebM", ".webm"},   {"MP3", ".mp3"},   {"YouTube", ".mp4"}, {"Facebook", ".mp4"},
                 {"Vimeo", ".mp4"}, {"HTC Vive", ".mp4"}};
    for (const auto &c : cases) {
        const auto format = mgr->formatItemForTitle(QString::fromLatin1(c.title));
        ASSERT_TRUE(format) << c.title;
        EXPECT_EQ(format->formatExt(), QString::fromLatin1(c.ext)) << c.title;
    }
    // Title lookup minds the case, so "Youtube" does not find "YouTube". An unknown title or id
    // gives an empty pointer and not the default format, so callers have to test the result.
    EXPECT_FALSE(mgr->formatItemForTitle(QStringLiteral("Youtube")));
    EXPECT_FALSE(mgr->formatItemForID(123456));

    // Web formats sit in sub-categories of the same title; Apple TV formats carry their device ids.
    EXPECT_EQ(mgr->formatItemForTitle(QStringLiteral("YouTube"))->category()->title(), QStringLiteral("YouTube"));
    EXPECT_EQ(mgr->formatItemForTitle(QStringLiteral("Apple TV"))->deviceId(), QStringLiteral("appletv"));
    // The formal titles that exclude a format from video compression.
    for (const char *formal : {"3GP", "3G2", "DV", "MXF"})
        EXPECT_EQ(mgr->formatItemForTitle(QString::fromLatin1(formal))->formalTitle(), QString::fromLatin1(formal));
}

TEST(FormatCatalogue, SameAsSourceFormatsBySubCategoryTitle)
{
    auto mgr = loadCatalogue();
    // Walks the sub-categories in catalogue order and returns the id of the first same-as-source
    // format under a matching title, or -1 when there is none. The order of formats within a
    // sub-category therefore decides the answer.
    const auto firstSameAsSource = [&](int top, const QString &extension) -> int {
        for (const auto &sub : mgr->categoryForID(top)->children()) {
            // The extension is lower case while the sub-category title may not be: "mp4" has to
            // match "MP4".
            if (sub->title().compare(extension, Qt::CaseInsensitive) != 0)
                continue;
            for (const auto &format : sub->formatItems()) {
                if (format->isSameAsSource())
                    return format->iD();
            }
        }
        return -1;
    };
    EXPECT_EQ(firstSameAsSource(7, QStringLiteral("mp4")), 47);
    EXPECT_EQ(firstSameAsSource(7, QStringLiteral("mkv")), 57);
    EXPECT_EQ(firstSameAsSource(7, QStringLiteral("webm")), 71);
    EXPECT_EQ(firstSameAsSource(8, QStringLiteral("mp3")), 69);
    EXPECT_EQ(firstSameAsSource(8, QStringLiteral("wav")), 136);
}

// A same-as-source format copies whatever codec its container holds, so it must not name one of its
// own: a format named by its codec ("HEVC MP4") would then pass a source of another codec through.
TEST(FormatCatalogue, SameAsSourceFormatsNameNoCodec)
{
    // Reads the raw property list, because a loaded format would not show the absence of defaults:
    // format 47 is same-as-source, yet getDefaultSettings still gives it H264 and AAC.
    const auto read = PropertyList::read(catalogueFile());
    ASSERT_TRUE(read.ok);
    int seen = 0;
    // A std::function is used so that the lambda can call itself through the captured reference;
    // it has to be declared with its full type for that.
    const std::function<void(const QVariant &)> walk = [&](const QVariant &node) {
        // A list is walked child by child and ends here. Any other node is read as a map, and a
        // plain value such as a string turns into an empty map, which ends the recursion.
        if (node.typeId() == QMetaType::QVariantList) {
            for (const auto &child : node.toList())
                walk(child);
            return;
        }
        const QVariantMap map = node.toMap();
        // Both conditions are needed: the ID marks the map as a format, and the flag has to be
        // exactly 1. A missing flag reads as 0 and the map is passed over, though its children are
        // still walked.
        if (map.contains(QStringLiteral("ID")) && map.value(QStringLiteral("sameAsSource")).toInt() == 1) {
            ++seen;
            EXPECT_FALSE(map.contains(QStringLiteral("Defaults")))
                << map.value(QStringLiteral("Title")).toString().toStdString();
        }
        for (const auto &child : map)
            walk(child);
    };
    walk(read.value.toMap().value(QStringLiteral("Categories")));
    // Guards against a test that passes because it found nothing, for example after a key in the
    // file was renamed.
    EXPECT_GT(seen, 10);
}

// Every format's defaults, filled with ordinary source values, make a record the check accepts,
// in a container whose extension is the format's; a format this machine cannot encode says so.
TEST(FormatCatalogue, EveryFormatGivesAUsableRecord)
{
    auto mgr = loadCatalogue();
    // The loop below would pass on an empty catalogue, so the number of formats is checked first.
    ASSERT_GT(mgr->formatItems().size(), 60);
    for (const auto &format : mgr->formatItems()) {
        SCOPED_TRACE(format->title().toStdString());
        const auto *container = CodecTable::container(format->containerFourCC());
        // Has to hold before the next line reads through the pointer; a format whose container
        // code is not in the table stops the test here.
        ASSERT_TRUE(container);
        EXPECT_EQ(container->extension, format->formatExt());

        tagEncodeParamEx p {};
        format->getDefaultSettings(&p);
        // A 0 in a default record stands for the source's value. Width decides for both
        // dimensions, so a format without a width gets 640x360, and one that sets its size keeps
        // it.
        if (p.VideoParam.VideoWidth == 0) {
            p.VideoParam.VideoWidth = 640;
            p.VideoParam.VideoHeight = 360;
        }
        if (p.VideoParam.VideoFramerate == 0)
            p.VideoParam.VideoFramerate = 25;
        if (p.AudioParam.AudioSampleRate == 0)
            p.AudioParam.AudioSampleRate = 44100;
        // The check may correct the record in place, so the expectations below look at the
        // corrected values and not at the defaults.
        const int result = IM_CheckEncodeParam::defaultCheckEncodeParam().checkInputParamforUserInputParamEX(&p);
        const bool encodable = format->checkCodec() == 0;
        // The low byte answers for video and the part from 256 up for audio, and a usable record
        // needs both: 0x101 passes, while 0x100 or 0x1 alone does not. The answer has to agree
        // with checkCodec on the same machine, whichever encoders it has.
        EXPECT_EQ((result & 0xff) != 0 && result >= 256, encodable) << "check result " << result;
        if (!p.VideoDisable) {
            EXPECT_TRUE(format->getVideoEncList().contains(FourCCToString(p.VideoParam.VideoFourCC)));
            EXPECT_EQ(p.VideoParam.VideoWidth % 2, 0);
        }
        EXPECT_TRUE(format->getAudioEncList().contains(FourCCToString(p.AudioParam.AudioFourCC)));
    }
}

TEST(FormatCatalogue, CheckCodecNamesTheMissingEncoder)
{
    auto mgr = loadCatalogue();
    // A fixed set of encoders makes the expected codes independent of the FFmpeg build on the
    // machine.
    const QSet<QString> everything {QStringLiteral("libx264"),   QStringLiteral("aac"),
                                    QStringLiteral("prores_ks"), QStringLiteral("dnxhd"),
                                    QStringLiteral("pcm_s16le"), QStringLiteral("libmp3lame")};
    // Each row takes at most one encoder out of the full set. The same code can have two causes:
    // APE gives 0x1004 with the whole set present, and MP4 gives it once aac is gone.
    struct Case
    {
        const char *title;
        const char *missing; // encoder taken away, or nullptr
        int expected;
    } cases[] = {
        {"MP4", nullptr, 0},
        {"ProRes 422", nullptr, 0},
        {"ProRes 422", "prores_ks", 0x1001},
        {"DNxHD", "dnxhd", 0x1002},
        {"Apple Intermediate Codec", nullptr, 0x1003},
        {"APE", nullptr, 0x1004},
        {"MP4", "aac", 0x1004},
    };
    for (const auto &c : cases) {
        // A fresh copy for each row, so that an encoder removed for one row is back for the next.
        QSet<QString> encoders = everything;
        if (c.missing)
            encoders.remove(QString::fromLatin1(c.missing));
        FFmpegCapabilities::overrideForTesting(encoders, false);
        EXPECT_EQ(mgr->formatItemForTitle(QString::fromLatin1(c.title))->checkCodec(), c.expected) << c.title;
    }
    // The override outlives this test. Without the reset, later tests in the same process would
    // still see the last row's set, which has no aac.
    FFmpegCapabilities::resetForTesting();
}

TEST(FormatCatalogue, SettingsListsFollowTheChosenEncoder)
{
    auto mgr = loadCatalogue();
    // The automatic entry is a translated text, so the expected lists are built with the localised
    // string and hold in any language.
    const QString smartFit = Localizer::string(QStringLiteral("Smart Fit"));

    const auto mkv = mgr->formatItemForID(57);
    tagEncodeParamEx p {};
    mkv->getDefaultSettings(&p);
    // The lists depend on the codec in the record, not on the format alone. They are asked for
    // again after each change of AudioFourCC: MP3 offers one or two channels, AC3 offers six but
    // no 22050 Hz, and Opus leaves 48000 Hz as the one fixed rate.
    p.AudioParam.AudioFourCC = StringToFourCC(QStringLiteral("MP3"));
    auto lists = mkv->getSettingsListsWithEncoderParam(&p);
    EXPECT_EQ(lists.value(QStringLiteral("Channel")).toStringList(),
              (QStringList {smartFit, QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(lists.value(QStringLiteral("VideoEncoders")).toMap().contains(QStringLiteral("VP90")));
    p.AudioParam.AudioFourCC = StringToFourCC(QStringLiteral("AC3"));
    lists = mkv->getSettingsListsWithEncoderParam(&p);
    EXPECT_TRUE(lists.value(QStringLiteral("Channel")).toStringList().contains(QStringLiteral("6")));
    EXPECT_FALSE(lists.value(QStringLiteral("SampleRate")).toStringList().contains(QStringLiteral("22050")));
    p.AudioParam.AudioFourCC = StringToFourCC(QStringLiteral("OPUS"));
    lists = mkv->getSettingsListsWithEncoderParam(&p);
    EXPECT_EQ(lists.value(QStringLiteral("SampleRate")).toStringList(),
              (QStringList {smartFit, QStringLiteral("48000")}));

    // DV takes two sizes and no bit rate choice.
    const auto dv = mgr->formatItemForTitle(QStringLiteral("DV"));
    // With no record given, the lists must still come back, following from the format alone.
    lists = dv->getSettingsListsWithEncoderParam(nullptr);
    EXPECT_TRUE(lists.value(QStringLiteral("VideoBitrate")).toStringList().isEmpty());
    EXPECT_FALSE(lists.value(QStringLiteral("customVideoBitrate")).toBool());
    EXPECT_FALSE(lists.value(QStringLiteral("customResolution")).toBool());
    // Neither size has an automatic entry in front of it, unlike the MKV lists above, so the whole
    // list is compared.
    EXPECT_EQ(lists.value(QStringLiteral("Resolution")).toStringList(),
              (QStringList {QStringLiteral("720*480"), QStringLiteral("720*576")}));

    // H.263 keeps only its fixed sizes.
    const auto h263 = mgr->formatItemForTitle(QStringLiteral("3GP H.263"));
    lists = h263->getSettingsListsWithEncoderParam(nullptr);
    EXPECT_FALSE(lists.value(QStringLiteral("Resolution")).toStringList().contains(QStringLiteral("320*240")));
    EXPECT_TRUE(lists.value(QStringLiteral("Resolution")).toStringList().contains(QStringLiteral("176*144")));
}

TEST(FormatCatalogue, CustomFormatsSurviveARestartAndEditInPlace)
{
    // The same path is given to each manager in this test, as the file is the one thing that
    // passes from one to the next.
    const QString customFile = EncFormatMgr::defaultCustomFormatFile();
    auto mgr = loadCatalogue(customFile);
    const auto base = mgr->formatItemForTitle(QStringLiteral("HD MP4"));
    tagEncodeParamEx p {};
    base->getDefaultSettings(&p);
    p.VideoParam.VideoWidth = 1280;
    p.VideoParam.VideoHeight = 720;

    EncFormatError error;
    const auto custom
        = mgr->addCustomFormatFromItem(base, QStringLiteral("MP4-custom0"), p, QByteArray("profile"), &error);
    ASSERT_TRUE(custom) << error.message.toStdString();
    // Custom formats take their ids from kFirstCustomFormatID upwards, so an id alone tells where
    // such a format belongs.
    EXPECT_GE(custom->iD(), EncFormatMgr::kFirstCustomFormatID);
    EXPECT_TRUE(custom->isCustomFormat());
    // A custom format joins the sub-category of the format it was made from, as the last entry,
    // and keeps its formal title. Rules that go by formal title therefore treat both alike.
    EXPECT_EQ(custom->category(), base->category());
    EXPECT_EQ(custom->formalTitle(), base->formalTitle());
    EXPECT_EQ(custom->width(), 1280);
    EXPECT_EQ(custom->quickTimeProfile(), QByteArray("profile"));
    EXPECT_EQ(base->category()->formatItems().last(), custom);
    EXPECT_EQ(QFileInfo(QFileInfo(customFile).absolutePath()).permissions() & 0077, 0) << "private folder";

    // Saving again under its own title edits it in place.
    p.VideoParam.VideoBitrate = 3000000;
    const auto edited = mgr->addCustomFormatFromItem(custom, QStringLiteral("MP4-custom0"), p, {}, &error);
    ASSERT_TRUE(edited);
    // The edit puts a new object in the list under the old id and takes the old object out. Code
    // that remembers the id finds the new settings, while code that holds the old pointer still
    // sees the old ones.
    EXPECT_EQ(edited->iD(), custom->iD());
    EXPECT_EQ(base->category()->formatItems().count(edited), 1);
    EXPECT_FALSE(base->category()->formatItems().contains(custom));

    // A catalogue format's title is taken.
    EXPECT_FALSE(mgr->addCustomFormatFromItem(base, QStringLiteral("MP4"), p, {}, &error));
    EXPECT_EQ(error.code, -11101);

    // A restart reads it back.
    auto again = loadCatalogue(customFile);
    // The id has to survive the restart, since it is the key that finds the format again. The bit
    // rate of 3000000 shows that the edit was stored and not the first save.
    const auto reread = again->formatItemForID(custom->iD());
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->title(), QStringLiteral("MP4-custom0"));
    EXPECT_EQ(reread->videoBitrate(), 3000000);
    EXPECT_EQ(reread->category()->title(), QStringLiteral("MP4"));

    // Deleting it, also from the file; a holder keeps a valid object.
    ASSERT_TRUE(again->deleteCustomFormatWithId(custom->iD(), &error));
    // The format has to be gone at once from the manager that deleted it, without another load.
    EXPECT_FALSE(again->formatItemForID(custom->iD()));
    EXPECT_EQ(reread->title(), QStringLiteral("MP4-custom0"));
    // A third manager reads the file afresh, which proves that the deletion reached the disk and
    // not just the memory of the second one.
    EXPECT_FALSE(loadCatalogue(customFile)->formatItemForID(custom->iD()));
    EXPECT_FALSE(again->deleteCustomFormatWithId(47, &error)) << "catalogue formats cannot be deleted";
}

// A custom formats file that cannot be read is replaced at the next save: each damaged version is
// kept aside first, once.
TEST(FormatCatalogue, EachDamagedCustomFileIsKeptAside)
{
    QTemporaryDir dir;
    const QString customFile = dir.filePath(QStringLiteral("CustomFormat2.pro"));
    // Overwrites whatever the previous round saved. The file is closed when the lambda returns, so
    // the bytes are on disk before a manager opens it.
    const auto damage = [&](const QByteArray &bytes) {
        QFile out(customFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    // A lambda, so that the folder is listed when it is called, after the rounds, and not when it
    // is defined.
    const auto copies
        = [&] { return QDir(dir.path()).entryList({QStringLiteral("CustomFormat2.pro.damaged*")}, QDir::Files); };
    // The first two rounds damage the file with the same bytes and the third with others, which
    // tells a copy per failure apart from a copy per content.
    for (const QByteArray &bytes : {QByteArray("<plist><dict>"), QByteArray("<plist><dict>"), QByteArray("bplist00")}) {
        damage(bytes);
        auto mgr = loadCatalogue(customFile);
        tagEncodeParamEx p {};
        mgr->formatItemForID(47)->getDefaultSettings(&p);
        EncFormatError error;
        // The save is what replaces the damaged file, so each round needs one. The title can be
        // used again because the unreadable file brought no earlier "Mine" back.
        ASSERT_TRUE(mgr->addCustomFormatFromItem(mgr->formatItemForID(47), QStringLiteral("Mine"), p, {}, &error));
    }
    // Three failed reads but two different contents: the repeated bytes add no second copy.
    EXPECT_EQ(copies().size(), 2);
}

// A custom formats file far larger than any (2 GB that hold no data) is refused by its size and renamed
// aside as it is: no copy written beside it, nothing to wait for while the window opens.
TEST(FormatCatalogue, AnOversizedCustomFileIsRenamedAsideNotCopied)
{
    QTemporaryDir dir;
    const QString customFile = dir.filePath(QStringLiteral("CustomFormat2.pro"));
    // A sparse file has the size but takes almost no disk space. The off_t cast comes first
    // because 2 * 1024 * 1024 * 1024 is 2147483648, one more than a 32-bit int can hold.
    ASSERT_TRUE(makeSparseFile(customFile, off_t(2) * 1024 * 1024 * 1024));
    // A rename keeps the inode and a copy gets a new one, so the number has to be noted before the
    // catalogue loads.
    const ino_t inode = inodeOf(customFile);
    auto mgr = loadCatalogue(customFile);
    EXPECT_TRUE(mgr->isLoaded());
    // The pattern is wider than the expected name, so a partial copy left beside the renamed file
    // would raise the count to 2.
    const QStringList kept
        = QDir(dir.path()).entryList({QStringLiteral("CustomFormat2.pro.*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(kept.first().startsWith(QStringLiteral("CustomFormat2.pro.damaged-")));
    EXPECT_EQ(inodeOf(QDir(dir.path()).filePath(kept.first())), inode) << "renamed, not copied";
    // Nothing was saved in this test, so the name is already free after loading and a later save
    // finds no old file in its way.
    EXPECT_FALSE(QFileInfo::exists(customFile));
}

// Something other than a file in place of the custom formats file (a FIFO, a link that names nothing) is
// set aside as the catalogue loads, without a wait; nothing is made where the link points.
TEST(FormatCatalogue, AThingInPlaceOfTheCustomFileIsSetAsideAtLoad)
{
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a load
    // that simply opened the path would hang.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link that names nothing");
        QTemporaryDir dir;
        const QString customFile = dir.filePath(QStringLiteral("CustomFormat2.pro"));
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.pro"));
        // The link's target is never created, which leaves the link dangling. The FIFO needs the
        // path in the file system's own encoding, as mkfifo is a plain system call.
        ASSERT_TRUE(fifo ? ::mkfifo(QFile::encodeName(customFile).constData(), 0600) == 0
                         : QFile::link(elsewhere, customFile));
        auto mgr = loadCatalogue(customFile);
        EXPECT_TRUE(mgr->isLoaded());
        // QDir leaves FIFOs and broken links out of its listing unless System is given; without it
        // the count would be 0 in both rounds.
        EXPECT_EQ(QDir(dir.path())
                      .entryList({QStringLiteral("CustomFormat2.pro.not-a-file-*")}, QDir::AllEntries | QDir::System)
                      .size(),
                  1);
        // exists() follows a link and says false for a dangling one, so the link itself has to be
        // ruled out separately.
        EXPECT_FALSE(QFileInfo::exists(customFile) || QFileInfo(customFile).isSymLink());
        // Writing through the link would have created this file.
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
    }
}

TEST(FormatCatalogue, UnwritableCustomFileKeepsEverythingAsItWas)
{
    QTemporaryDir dir;
    // The "folder" of the custom file is a regular file: nothing can be written there.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    // Created and closed empty. Using its path as a folder then fails for any user, unlike a
    // folder with its permissions removed, which root could still write to.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto mgr = loadCatalogue(blocker + QStringLiteral("/CustomFormat2.pro"));
    const auto base = mgr->formatItemForID(47);
    // Taken before the failed save, to show that a format which could not be stored does not stay
    // in the list either. Memory and file must not drift apart.
    const int countBefore = mgr->formatItems().size();
    tagEncodeParamEx p {};
    base->getDefaultSettings(&p);
    EncFormatError error;
    EXPECT_FALSE(mgr->addCustomFormatFromItem(base, QStringLiteral("Mine"), p, {}, &error));
    EXPECT_EQ(error.code, 513);
    EXPECT_EQ(mgr->formatItems().size(), countBefore);
    EXPECT_FALSE(mgr->formatItemForTitle(QStringLiteral("Mine")));
}

TEST(FormatCatalogue, RecentlyUsedMostRecentFirst)
{
    auto mgr = loadCatalogue();
    EXPECT_TRUE(mgr->recently().isEmpty());
    EXPECT_TRUE(mgr->setRecentlyFormatForID(49));
    EXPECT_TRUE(mgr->setRecentlyFormatForID(47));
    // Using 49 again moves it to the front and does not list it twice: 49, then 47 49, ends as 49
    // 47.
    EXPECT_TRUE(mgr->setRecentlyFormatForID(49));
    // An id without a format is refused and must not enter the list.
    EXPECT_FALSE(mgr->setRecentlyFormatForID(99999));
    auto ids = [&] {
        QList<int> list;
        for (const auto &f : mgr->recently())
            list << f->iD();
        return list;
    };
    EXPECT_EQ(ids(), (QList<int> {49, 47}));
    // Twenty more ids push against the limit. Results are ignored because an id in this range need
    // not belong to a format, and the check is for an upper bound, not an exact size.
    for (int id = 60; id < 80; ++id)
        mgr->setRecentlyFormatForID(id);
    EXPECT_LE(ids().size(), EncFormatMgr::kMaxRecently);
    mgr->deleteRecentlyFormatWithId(79);
    EXPECT_FALSE(ids().contains(79));
}

// A failed load throws nothing and leaves an empty manager, so callers have to ask isLoaded or
// test the returned pointers. A file that does not exist ends the same way as one that cannot be
// parsed.
TEST(FormatCatalogue, DamagedCatalogueIsEmptyNotACrash)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Format.pro"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a property list");
    file.close();
    EncFormatMgr mgr(path, {});
    EXPECT_FALSE(mgr.isLoaded());
    EXPECT_FALSE(mgr.defaultFormatItem());
    EXPECT_TRUE(mgr.formatItems().isEmpty());
    EXPECT_FALSE(EncFormatMgr(dir.filePath(QStringLiteral("missing.pro")), {}).isLoaded());
}

TEST(FormatCatalogue, SharedCatalogueAnswersTheMultiTrackQuestion)
{
    // The item is given a format id but no manager, so the shared one has to be in place before
    // the question is asked.
    installCatalogue();
    IM_MediaItem item;
    item.setFormatId(57); // MKV
    EXPECT_TRUE(item.formatSupportMultiTrack());
    item.setFormatId(61); // AVI
    EXPECT_FALSE(item.formatSupportMultiTrack());
    EXPECT_EQ(EncFormatMgr::sharedManager()->defaultFormatItem()->iD(), 47);
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}
