/*
 * Loads DVD folders and disc images and checks the titles, chapters and tracks that come out, as
 * well as the calls made on the way. A load test passes a LoaderSpy to FFmpegMediaLoader, waits
 * with waitForEnd and only then reads what the spy recorded; answers set on the spy before the
 * load steer it. Other tests call MediaProbe or GetCorrespondingIfoFile directly, with no loader
 * between. The expected lengths, languages and chapter counts describe the disc that
 * ProbeTestMedia supplies, so a change to that disc must be followed here.
 */
#include "FFmpegMediaLoader.h"
#include "FourCC.h"
#include "GetCorrespondingIfoFile.h"
#include "LoaderSpy.h"
#include "MediaProbe.h"
#include "ProbeTestMedia.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <ostream>

namespace K = ZQMediaLoaderKeys;

namespace {

// Without a file name it gives the VIDEO_TS folder itself, otherwise the path of that file inside
// it.
QString videoTs(const QString &file = {})
{
    const QString dir = QDir(ProbeTestMedia::dvdFolder()).filePath(QStringLiteral("VIDEO_TS"));
    return file.isEmpty() ? dir : QDir(dir).filePath(file);
}

struct DiscCase
{
    const char *name;
    // A function and not a ready path: the cases are set up before any test runs, while the path
    // is asked for only inside the test that uses it.
    QString (*path)();
    // The value expected in isISO; it also decides whether the volume name is checked.
    bool iso;
};

// Names the case in test listings (by default gtest prints the bytes, which change from run to run).
void PrintTo(const DiscCase &c, std::ostream *os)
{
    *os << c.name;
}

class DVDLoad : public ::testing::TestWithParam<DiscCase>
{
};

// Both forms of the disc give two titles with their chapters, tracks and languages, in the order and
// with the keys the loader promises for a disc.
TEST_P(DVDLoad, TitlesChaptersAndTracks)
{
    const QString path = GetParam().path();
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    loader.loadDVD(path, &spy);
    ASSERT_TRUE(waitForEnd(spy));

    // The full list is compared, so a call too many, too few or out of turn fails. The checks
    // below count on this order: the first call is start and the one at index 3 is startFile.
    EXPECT_EQ(spy.names(),
              L({"start", "shouldAnalysis", "startAnalysis", "startFile", "loadPath", "mediaName", "isFailed",
                 "itemsShouldLoad", "end"}));
    const QVariantMap &start = spy.calls.first().info;
    EXPECT_TRUE(start.value(K::IsDVDKey).toBool());
    EXPECT_EQ(start.value(K::DVDPathKey).toString(), path);
    EXPECT_EQ(spy.calls.at(3).info.value(K::CurrentFileKey).toString(), path);
    EXPECT_TRUE(spy.calls.at(3).info.value(K::IsDVDKey).toBool());
    EXPECT_TRUE(spy.endInfo.value(K::IsDVDKey).toBool());
    EXPECT_EQ(spy.endInfo.value(K::DVDPathKey).toString(), path);
    EXPECT_FALSE(spy.endInfo.value(K::IsCancelKey).toBool());
    EXPECT_TRUE(spy.failed().isEmpty());

    const auto titles = spy.items();
    ASSERT_EQ(titles.size(), 2);
    // These arrays share the index t, which stands for title t + 1: the first title has 2 s, two
    // chapters and English, the second 1.5 s, three chapters and French.
    const double lengths[] = {2.0, 1.5};
    const int chapterCounts[] = {2, 3};
    const char *languages[] = {"eng", "fre"};
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t + 1);
        const auto &title = titles[t];
        EXPECT_TRUE(title->isDVDTitle());
        EXPECT_EQ(title->mediaType(), IM_MediaItem::MediaTypeDVDTitle);
        EXPECT_EQ(title->mediaPath(), path);
        EXPECT_EQ(title->displayName(), QStringLiteral("Title %1").arg(t + 1));
        EXPECT_NEAR(title->length(), lengths[t], 0.1);
        EXPECT_EQ(title->begin(), 0.0);
        // Asserted, because the next line dereferences the pointer; a plain EXPECT would go on and
        // crash on null.
        ASSERT_NE(title->programInfo(), nullptr);
        const ZQProgramInfo &program = *title->programInfo();
        EXPECT_EQ(program.ID, t + 1);
        ASSERT_EQ(program.videoStreamInfos.size(), 1);
        EXPECT_EQ(FourCCToString(program.videoStreamInfos[0].fourCC), QStringLiteral("MPG2"));
        EXPECT_GT(program.videoStreamInfos[0].bitRate, 0);
        EXPECT_EQ(title->width(), 720);
        EXPECT_EQ(title->height(), 480);
        EXPECT_NEAR(title->frameRate(), 29.97, 0.01);
        ASSERT_EQ(program.audioStreamInfos.size(), 1);
        EXPECT_EQ(FourCCToString(program.audioStreamInfos[0].fourCC), QStringLiteral("AC3"));
        EXPECT_GT(program.audioStreamInfos[0].bitRate, 0);
        // Languages are expected as three-letter codes, with fre and not fra for French.
        EXPECT_EQ(title->audioLangs(), QStringList {QString::fromLatin1(languages[t])});
        EXPECT_EQ(title->mediaInfo().sampleRate, 48000);
        EXPECT_EQ(title->mediaInfo().channels, 2);

        // Chapters are children in order, covering the title without gaps.
        ASSERT_TRUE(title->isGroup());
        ASSERT_EQ(title->children().size(), chapterCounts[t]);
        // Holds the sum of the chapter lengths so far. Each chapter must begin at that sum, and
        // after the last one it must equal the title's length. The tolerance is a microsecond
        // where the title's length had 0.1 s, because these values are compared with each other
        // and not with a nominal length.
        double expectedStart = 0;
        for (int c = 0; c < chapterCounts[t]; ++c) {
            const auto &chapter = title->children()[c];
            EXPECT_TRUE(chapter->isDVDChapter());
            EXPECT_EQ(chapter->displayName(), QStringLiteral("Chapter %1").arg(c + 1));
            // A chapter carries the number of its title here, not its own: all three chapters of
            // the second title have ID 2.
            EXPECT_EQ(chapter->programInfo()->ID, t + 1);
            EXPECT_NEAR(chapter->begin(), expectedStart, 1e-6);
            EXPECT_GT(chapter->length(), 0.0);
            expectedStart += chapter->length();
        }
        EXPECT_NEAR(expectedStart, title->length(), 1e-6);

        // The IFO information describes the whole disc, whichever title it is read from: the
        // second title also reports two titles and main title 1.
        const ZQIFOFileInfo *ifo = title->ifoFileInfo();
        ASSERT_NE(ifo, nullptr);
        EXPECT_EQ(ifo->isISO, GetParam().iso);
        EXPECT_FALSE(ifo->isDiskDVD);
        EXPECT_EQ(ifo->titles.size(), 2);
        EXPECT_EQ(ifo->mainTitle, 1);
        if (GetParam().iso) {
            EXPECT_EQ(ifo->volumeName, QStringLiteral("PROBETEST"));
        }
    }
}

// The iso flag must fit the path beside it. The names become the ends of the test names, so gtest
// needs them unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Disc, DVDLoad,
                         ::testing::Values(DiscCase {"folder", ProbeTestMedia::dvdFolder, false},
                                           DiscCase {"iso", ProbeTestMedia::dvdIso, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DVD, DeclinedAnalysisLoadsTheMainTitleOnly)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    // Set before the load starts, since the spy is asked while the load runs.
    spy.analyseAnswer = false;
    loader.loadDVD(ProbeTestMedia::dvdIso(), &spy);
    ASSERT_TRUE(waitForEnd(spy));
    ASSERT_EQ(spy.items().size(), 1);
    // Title 1 is the one that remains, the same number the full load reports as mainTitle.
    EXPECT_EQ(spy.items().first()->programInfo()->ID, 1);
}

// Probed directly with its time already over: through a loader, the loader's own end of a file at its
// limit would race the reading of the IFO files on a busy machine.
TEST(DVD, OutOfTimeTheDiscStillLoadsFromItsIfoFiles)
{
    // Starts with an error value, so the check for None below also proves that probeDVD wrote its
    // result; a variable left untouched would fail it.
    MediaProbe::ProbeError error = MediaProbe::ProbeError::NotMedia;
    const auto info = MediaProbe::probeDVD(ProbeTestMedia::dvdFolder(),
                                           MediaProbe::Limits::within(std::chrono::milliseconds(0)), &error);
    ASSERT_TRUE(info);
    EXPECT_EQ(error, MediaProbe::ProbeError::None);
    // Turns the probed disc into one item for each title, the same kind of items the load tests
    // get from the spy.
    const auto titles = MediaProbe::itemsForFile(info);
    ASSERT_EQ(titles.size(), 2);
    // The second title must still have its length, chapters, language and channel count, so
    // running out of time may not cost it any of these.
    EXPECT_NEAR(titles[1]->length(), 1.5, 0.1);
    EXPECT_EQ(titles[1]->children().size(), 3);
    EXPECT_EQ(titles[1]->audioLangs(), QStringList {QStringLiteral("fre")});
    EXPECT_EQ(titles[1]->mediaInfo().channels, 2);
}

TEST(DVD, ALoadCancelledWhileTheDiscIsReadEndsCancelled)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    // Cancel once the disc is on the worker.
    spy.nameAnswer = [&](const QVariant &) -> std::optional<QString> {
        // The zero timer puts the cancel off until control is back in the event loop, so that
        // cancelLoads does not run inside the loader's own call to this function. With the loader
        // as context, the timer does nothing once the loader is gone.
        QTimer::singleShot(0, &loader, [&] { loader.cancelLoads(); });
        return std::nullopt;
    };
    loader.loadDVD(ProbeTestMedia::dvdFolder(), &spy);
    ASSERT_TRUE(waitForEnd(spy));
    // A cancelled load goes from mediaName straight to end: isFailed and itemsShouldLoad must not
    // appear.
    EXPECT_EQ(spy.names(),
              L({"start", "shouldAnalysis", "startAnalysis", "startFile", "loadPath", "mediaName", "end"}));
    EXPECT_TRUE(spy.endInfo.value(K::IsCancelKey).toBool());
    EXPECT_TRUE(spy.items().isEmpty());
    EXPECT_EQ(spy.cancelled(), QVariantList {ProbeTestMedia::dvdFolder()});
    EXPECT_EQ(spy.endInfo.value(K::DVDPathKey).toString(), ProbeTestMedia::dvdFolder());
    // A stale result of the aborted read never reaches anyone.
    const auto count = spy.calls.size();
    // Keeps the event loop running so that a late result has the chance to arrive; without the
    // wait the two counts would agree whatever the worker does.
    QTest::qWait(300);
    EXPECT_EQ(spy.calls.size(), count);
}

TEST(DVD, FileListsReadDiscSourcesAsDiscs)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    // Four ways to name a disc: the IFO of one title set, the IFO of the whole disc, an image and
    // a folder.
    const QStringList files = {videoTs(QStringLiteral("VTS_02_0.IFO")), videoTs(QStringLiteral("VIDEO_TS.IFO")),
                               ProbeTestMedia::dvdIso(), ProbeTestMedia::dvdFolder()};
    loader.loadFiles(files, 0, &spy);
    ASSERT_TRUE(waitForEnd(spy));
    EXPECT_TRUE(spy.failed().isEmpty());
    // Seven IDs come from the four sources: 2 from the title set's IFO, then 1 and 2 from each of
    // the other three. The order also shows that items follow the order of the list.
    QList<int> ids;
    for (const auto &item : spy.items())
        ids << item->programInfo()->ID;
    // The title set's IFO gives its own title; the others the whole disc.
    EXPECT_EQ(ids, (QList<int> {2, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(spy.items().first()->children().size(), 3);
    for (const auto &c : spy.calls) {
        if (c.name == QLatin1String("startFile")) {
            EXPECT_TRUE(c.info.value(K::IsDVDKey).toBool());
        }
    }
    // The disc key is true for each file started but not for the load as a whole, unlike a load
    // begun with loadDVD.
    EXPECT_FALSE(spy.endInfo.value(K::IsDVDKey).toBool());
}

TEST(DVD, NotADiscFailsLikeAnyBadFile)
{
    const QString empty = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("empty.iso"));
    // Opening for writing creates the file with no content, and the temporary QFile closes it at
    // the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    loader.loadDVD(empty, &spy);
    ASSERT_TRUE(waitForEnd(spy));
    EXPECT_TRUE(spy.items().isEmpty());
    EXPECT_EQ(spy.failed(), QVariantList {empty});
}

TEST(DVD, SourcesAreRecognised)
{
    // Accepted are the disc's folder, the VIDEO_TS folder in it, an image and a BUP, which is the
    // backup copy of an IFO. A single VOB is refused even though it lies in a disc's folder, as
    // are an mp4 and the test home folder.
    EXPECT_TRUE(MediaProbe::isDVDSource(ProbeTestMedia::dvdFolder()));
    EXPECT_TRUE(MediaProbe::isDVDSource(videoTs()));
    EXPECT_TRUE(MediaProbe::isDVDSource(ProbeTestMedia::dvdIso()));
    EXPECT_TRUE(MediaProbe::isDVDSource(videoTs(QStringLiteral("VTS_01_0.BUP"))));
    EXPECT_FALSE(MediaProbe::isDVDSource(videoTs(QStringLiteral("VTS_01_1.VOB"))));
    EXPECT_FALSE(MediaProbe::isDVDSource(ProbeTestMedia::mp4()));
    EXPECT_FALSE(MediaProbe::isDVDSource(QString::fromStdString(TempHome::path())));
}

TEST(DVD, CorrespondingIfoFiles)
{
    // A second VIDEO_TS folder with lower-case names and a title set without its IFO file.
    const QString dir = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("video_ts"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // The files stay empty, so the answers below can rest only on names and on which files exist.
    // Set 03 gets a VOB but no IFO.
    for (const char *name :
         {"vts_02_0.ifo", "vts_02_1.vob", "vts_02_0.bup", "vts_03_1.vob", "video_ts.ifo", "video_ts.bup", "movie.vob"})
        QFile(QDir(dir).filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);

    struct Case
    {
        QString path;
        QString ifo;
    };
    // The set number carries over, so VTS_01_1.VOB leads to VTS_01_0.IFO, and lower-case names
    // lead to lower-case ones. An empty second value means that no IFO is expected: the set has
    // none, the VOB's name has no set number, the path is an IFO already, or the file does not
    // belong to a disc.
    const QList<Case> cases = {
        {videoTs(QStringLiteral("VTS_01_1.VOB")), videoTs(QStringLiteral("VTS_01_0.IFO"))},
        {videoTs(QStringLiteral("VTS_02_0.BUP")), videoTs(QStringLiteral("VTS_02_0.IFO"))},
        {videoTs(QStringLiteral("VIDEO_TS.BUP")), videoTs(QStringLiteral("VIDEO_TS.IFO"))},
        {QDir(dir).filePath(QStringLiteral("vts_02_1.vob")), QDir(dir).filePath(QStringLiteral("vts_02_0.ifo"))},
        {QDir(dir).filePath(QStringLiteral("vts_02_0.bup")), QDir(dir).filePath(QStringLiteral("vts_02_0.ifo"))},
        {QDir(dir).filePath(QStringLiteral("video_ts.bup")), QDir(dir).filePath(QStringLiteral("video_ts.ifo"))},
        {QDir(dir).filePath(QStringLiteral("vts_03_1.vob")), {}},
        {QDir(dir).filePath(QStringLiteral("movie.vob")), {}},
        {videoTs(QStringLiteral("VTS_01_0.IFO")), {}},
        {ProbeTestMedia::mp4(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetCorrespondingIfoFile(c.path), c.ifo) << qPrintable(c.path);
}

} // namespace

// Files and discs list their tracks with the same words: number in its kind, language, codec,
// channels, and the track's own name where it has one.
TEST(DVD, StreamDescriptionsAreAlikeForFilesAndDiscs)
{
    struct Case
    {
        ZQStreamInfo::Kind kind;
        const char *codec;
        const char *language;
        int channels;
        const char *name;
        // Passed to describeStream beside the stream, and becomes the number in front of the text.
        int number;
        const char *expected;
    };
    // An empty language reads as Unknown, while two-letter fr and three-letter eng and ger all
    // turn into full names. With 0 channels no count is written, and with an empty name the
    // brackets are left out.
    const Case cases[] = {
        {ZQStreamInfo::Kind::Video, "MPG2", "", 0, "", 1, "1: Unknown - MPG2"},
        {ZQStreamInfo::Kind::Audio, "AC3", "fr", 6, "", 2, "2: French - AC3 6ch"},
        {ZQStreamInfo::Kind::Audio, "AAC", "eng", 2, "Commentary", 3, "3: English - AAC 2ch (Commentary)"},
        {ZQStreamInfo::Kind::Subtitle, "SRT", "ger", 0, "Forced", 1, "1: German - SRT (Forced)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // Made anew for each case, so no field set for one case can slip into the next.
        ZQStreamInfo s;
        s.kind = c.kind;
        s.fourCC = StringToFourCC(QString::fromLatin1(c.codec));
        s.languageDesc = QString::fromLatin1(c.language);
        s.audioInfo.channels = c.channels;
        s.streamName = QString::fromLatin1(c.name);
        EXPECT_EQ(MediaProbe::describeStream(s, c.number), QString::fromLatin1(c.expected));
    }

    // The same wording must come out of a real probe. Both audio tracks have number 1, because
    // counting starts again in each title.
    const auto disc = MediaProbe::probeDVD(ProbeTestMedia::dvdFolder(), {}, nullptr, false);
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->programInfos.size(), 2);
    EXPECT_EQ(disc->programInfos[0].audioStreamInfos.at(0).streamDescription, QStringLiteral("1: English - AC3 2ch"));
    EXPECT_EQ(disc->programInfos[1].audioStreamInfos.at(0).streamDescription, QStringLiteral("1: French - AC3 2ch"));
    EXPECT_EQ(disc->programInfos[0].videoStreamInfos.at(0).streamDescription, QStringLiteral("1: Unknown - MPG2"));
}
