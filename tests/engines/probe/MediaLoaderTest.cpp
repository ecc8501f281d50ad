/*
 * Runs the real FFmpeg loader, and the stream check beside it, on generated media and on
 * deliberately broken files. Most loads follow one path: a test builds its files, starts the load
 * with a LoaderSpy, waits for the end callback, and compares the recorded calls and the end info
 * with what it expects. One table of expected values serves both the full load and the quick
 * stream count, so the two are held to the same facts. Further tests cover callback order,
 * cancelling, time limits, refused kinds, subtitles and the shared loader. Broken files are
 * written to the temporary home, and some tests reuse the same names there, so each writes its own
 * content first.
 */
#include "FFmpegMediaLoader.h"
#include "FourCC.h"
#include "IM_Logger.h"
#include "LoaderSpy.h"
#include "MediaProbe.h"
#include "ProbeTestMedia.h"
#include "TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace K = ZQMediaLoaderKeys;

namespace {

QString tempDir()
{
    return QString::fromStdString(TempHome::path());
}

QString copyTo(const QString &source, const QString &name)
{
    const QString target = QDir(tempDir()).filePath(name);
    // QFile::copy refuses to overwrite, so a copy left by an earlier test has to go first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target)) << qPrintable(target);
    return target;
}

// Opening with WriteOnly empties an existing file, so a name can be used again by another test.
// The QFile closes on return, which puts the bytes on disk before the caller hands the path to a
// probe.
QString writeBytes(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(tempDir()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Keeps the stream order, so a comparison with the expected list also checks which track comes
// first.
QStringList fourCCs(const QList<ZQStreamInfo> &streams)
{
    QStringList list;
    for (const auto &s : streams)
        list << FourCCToString(s.fourCC);
    return list;
}

// Gives one entry per stream, and an empty text for a stream without a language. A file with one
// untagged sound track yields a list holding one empty text, which is not the same as an empty
// list.
QStringList languages(const QList<ZQStreamInfo> &streams)
{
    QStringList list;
    for (const auto &s : streams)
        list << s.languageDesc;
    return list;
}

// Loads and waits in one step. A load that never ends is a non-fatal failure here, so callers
// check the size of the returned list before they index it.
IM_MediaItemList loadAll(ZQMediaLoader &loader, const QStringList &files, LoaderSpy &spy, int fastType = 0)
{
    loader.loadFiles(files, fastType, &spy);
    EXPECT_TRUE(waitForEnd(spy));
    return spy.items();
}

// ---------------------------------------------------------------------------------------------------
// Every generated kind reports its length, streams, codes, sizes and rates.

struct Expected
{
    const char *name;
    // A function rather than a path, so a file is asked for only when a test reaches its row.
    QString (*path)();
    double length;
    QStringList video; // FourCC texts of the picture streams
    QStringList audio; // of the sound streams
    QStringList subtitle; // of the subtitle streams
    // The size as shown, after rotation: the portrait row has 240 by 320 with a rotation of 90,
    // though its frames are stored as 320 by 240. Files without a picture have 0 for both sizes
    // and the rate.
    int width;
    int height;
    double fps;
    int sampleRate;
    int channels;
    // Needs one entry per sound stream, so it is as long as the audio list. The mkv row has two of
    // each.
    QStringList audioLanguages;
    QStringList subtitleLanguages;
    int rotation;
};

// Row order matters, because the loading test pairs rows with results by index and picks two rows
// by number. A new row belongs at the end unless those numbers change with it.
const QList<Expected> &expectations()
{
    const QStringList none;
    static const QList<Expected> list = {
        {"mp4", ProbeTestMedia::mp4, 2.0, L({"H264"}), L({"AAC"}), none, 320, 240, 25, 44100, 2, L({""}), none, 0},
        {"mkv", ProbeTestMedia::mkv, 2.0, L({"H264"}), L({"AAC", "AAC"}), L({"SRT", "ASS"}), 320, 240, 25, 44100, 2,
         L({"eng", "fre"}), L({"eng", "fre"}), 0},
        {"avi", ProbeTestMedia::avi, 2.0, L({"MP4V"}), L({"MP3"}), none, 320, 240, 25, 44100, 2, L({""}), none, 0},
        {"mov", ProbeTestMedia::mov, 2.0, L({"H264"}), L({"AAC"}), none, 320, 240, 25, 44100, 2, L({""}), none, 0},
        {"webm", ProbeTestMedia::webm, 2.0, L({"VP90"}), L({"OPUS"}), none, 320, 240, 25, 48000, 2, L({""}), none, 0},
        {"mpegts", ProbeTestMedia::mpegts, 2.0, L({"H264"}), L({"AAC"}), none, 320, 240, 25, 44100, 2, L({""}), none,
         0},
        {"flv", ProbeTestMedia::flv, 2.0, L({"FLV1"}), L({"MP3"}), none, 320, 240, 25, 44100, 2, L({""}), none, 0},
        {"mp3", ProbeTestMedia::mp3, 2.0, none, L({"MP3"}), none, 0, 0, 0, 44100, 2, L({""}), none, 0},
        {"wav", ProbeTestMedia::wav, 2.0, none, L({"PCM"}), none, 0, 0, 0, 44100, 2, L({""}), none, 0},
        {"flac", ProbeTestMedia::flac, 2.0, none, L({"FLAC"}), none, 0, 0, 0, 44100, 2, L({""}), none, 0},
        {"m4a", ProbeTestMedia::m4a, 2.0, none, L({"AAC"}), none, 0, 0, 0, 44100, 2, L({""}), none, 0},
        {"portrait", ProbeTestMedia::portrait, 1.0, L({"H264"}), none, none, 240, 320, 25, 0, 0, none, none, 90},
        {"vob", ProbeTestMedia::vob, 2.0, L({"MPG2"}), L({"AC3"}), none, 720, 480, 29.97, 48000, 2, L({""}), none, 0},
    };
    return list;
}

// Loads every row in a single request, so it also shows that one loader gets through many formats
// in turn and returns the items in the order asked.
TEST(MediaLoader, EveryGeneratedKindReportsItsStreamsAndSizes)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    QStringList files;
    for (const auto &e : expectations())
        files << e.path();
    const auto items = loadAll(loader, files, spy);
    EXPECT_TRUE(spy.failed().isEmpty()) << qPrintable(QVariant(spy.failed()).toStringList().join(QLatin1Char(',')));
    // Has to be fatal: after a missing item, each later row would be compared with the wrong file.
    ASSERT_EQ(items.size(), expectations().size());

    for (qsizetype i = 0; i < items.size(); ++i) {
        const Expected &e = expectations().at(i);
        const auto &item = items.at(i);
        SCOPED_TRACE(e.name);
        // Fatal as well, since the pointer is dereferenced on the next line.
        ASSERT_NE(item->programInfo(), nullptr);
        const ZQProgramInfo &program = *item->programInfo();
        EXPECT_EQ(item->mediaPath(), files.at(i));
        EXPECT_EQ(item->mediaType(), IM_MediaItem::MediaTypeFile);
        EXPECT_NEAR(item->length(), e.length, 0.1);
        EXPECT_NEAR(program.mediaLength, e.length, 0.1);
        EXPECT_EQ(fourCCs(program.videoStreamInfos), e.video);
        EXPECT_EQ(fourCCs(program.audioStreamInfos), e.audio);
        EXPECT_EQ(fourCCs(program.subPicStreamInfos), e.subtitle);
        EXPECT_EQ(item->hasVideo(), !e.video.isEmpty());
        EXPECT_EQ(item->hasAudio(), !e.audio.isEmpty());
        EXPECT_EQ(item->width(), e.width);
        EXPECT_EQ(item->height(), e.height);
        // The margin takes in rates that are no round number: 30000/1001 is 29.97003 and passes
        // against the 29.97 of the vob row.
        EXPECT_NEAR(item->frameRate(), e.fps, 0.01);
        EXPECT_EQ(item->mediaInfo().sampleRate, e.sampleRate);
        EXPECT_EQ(item->mediaInfo().channels, e.channels);
        EXPECT_EQ(item->mediaInfo().rotation, e.rotation);
        EXPECT_EQ(languages(program.audioStreamInfos), e.audioLanguages);
        EXPECT_EQ(languages(program.subPicStreamInfos), e.subtitleLanguages);
        // The item repeats the languages of its streams, and the two lists must agree entry by
        // entry.
        EXPECT_EQ(item->audioLangs(), e.audioLanguages);
        EXPECT_EQ(item->subtitleLangs(), e.subtitleLanguages);
        EXPECT_EQ(item->audioTrackDescriptions().size(), e.audio.size());
        EXPECT_EQ(item->subtitleDescriptions().size(), e.subtitle.size());
        if (!e.video.isEmpty()) {
            const auto &v = program.videoStreamInfos.first();
            EXPECT_GT(v.bitRate, 0);
            // The selected picture stream is given by its stream ID, while the selected sound
            // stream below is given by its position in the list. The two kinds of number are not
            // interchangeable.
            EXPECT_EQ(item->iDOfSelectedVideoStream(), v.ID);
            const tagRECT &crop = item->cropRect();
            // With no cropping asked for, the rectangle spans the whole picture in its shown
            // orientation, so portrait gives 240 across and 320 down.
            EXPECT_EQ(crop.right - crop.left, e.width);
            EXPECT_EQ(crop.bottom - crop.top, e.height);
        }
        if (!e.audio.isEmpty()) {
            EXPECT_EQ(item->indexOfSelectedAudioStream(), 0);
            // The media info names the same first sound track by its ID, so it has to agree with
            // index 0 above.
            EXPECT_EQ(item->mediaInfo().currentAudioStreamId, program.audioStreamInfos.first().ID);
        }
        EXPECT_GT(item->mediaFileInfo()->fileSize, 0);
        EXPECT_GT(item->mediaFileInfo()->bitrate, 0);
    }

    // The portrait clip keeps its stored size for a stream copy.
    const auto &portrait = items.at(11)->mediaInfo();
    // Entry 11 is the portrait row, counting from 0. The rotated size was checked in the loop; a
    // stream copy takes the frames as they are stored, so its size has the two numbers the other
    // way round.
    EXPECT_EQ(portrait.copyWidth, 320);
    EXPECT_EQ(portrait.copyHeight, 240);
    // Tracks of the two-language file read as such in its descriptions.
    EXPECT_TRUE(items.at(1)->audioTrackDescriptions().at(1).contains(QLatin1String("French")));
}

// Checking a file just written counts its streams as the full probe lists them, for every kind of
// file (from the header where the format states its streams, from packets where it does not), and
// refuses what the full probe refuses.
TEST(MediaLoader, AFileJustWrittenHasItsStreamsCountedAsTheFullProbeListsThem)
{
    for (const auto &e : expectations()) {
        SCOPED_TRACE(e.name);
        const auto info = MediaProbe::probeFile(e.path());
        ASSERT_TRUE(info);
        // Summed over all programs, because the quick check returns one total for the file.
        int video = 0;
        int audio = 0;
        for (const auto &program : info->programInfos) {
            video += int(program.videoStreamInfos.size());
            audio += int(program.audioStreamInfos.size());
        }
        // Starts as an error, so the None expected below proves that the check wrote its result
        // and did not just leave the variable alone.
        MediaProbe::ProbeError error = MediaProbe::ProbeError::NotMedia;
        const auto counts = MediaProbe::usableStreamCounts(e.path(), {}, &error);
        ASSERT_TRUE(counts);
        EXPECT_EQ(error, MediaProbe::ProbeError::None);
        EXPECT_EQ(counts->video, video);
        EXPECT_EQ(counts->audio, audio);
        // Ties the count to the table as well. Comparing only the two probes would let them agree
        // on the same wrong number.
        EXPECT_EQ(counts->video, int(e.video.size()));
    }

    // Two layouts of MP4 are needed, because a cut does different harm depending on where the
    // index lies. With the index first, a file cut to two thirds keeps it and loses media data;
    // with the index last, a file cut to half loses the index.
    QFile faststart(ProbeTestMedia::mp4Faststart());
    ASSERT_TRUE(faststart.open(QIODevice::ReadOnly));
    const QByteArray indexFirst = faststart.readAll();
    QFile plain(ProbeTestMedia::mp4());
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const QByteArray indexLast = plain.readAll();
    // The cuts of the plain file rest on its index coming after the media data. If the generator
    // changed that order, the cases would test something else, so the test stops here.
    ASSERT_GT(indexLast.indexOf("moov"), indexLast.indexOf("mdat"));
    // Each case pairs damaged bytes with the one error they must give. In the case without an
    // index, the 4 is subtracted because an MP4 box starts with a four-byte size ahead of its
    // type, so the cut falls exactly where the moov box begins.
    const struct
    {
        const char *name;
        QByteArray bytes;
        MediaProbe::ProbeError error;
    } bad[] = {
        {"noise.mp4", QByteArray(64 * 1024, 'x'), MediaProbe::ProbeError::NotMedia},
        // The header survives the cut, but its index points past the end.
        {"cut.mp4", indexFirst.left(indexFirst.size() * 2 / 3), MediaProbe::ProbeError::Truncated},
        // Cut before its index: nothing opens, but the boxes say the file was cut.
        {"cutbeforeindex.mp4", indexLast.left(indexLast.size() / 2), MediaProbe::ProbeError::Truncated},
        // Every box whole, and the index never came.
        {"noindex.mp4", indexLast.left(indexLast.indexOf("moov") - 4), MediaProbe::ProbeError::Truncated},
        // A box header that names no sane size is no cut file.
        {"badbox.mp4", QByteArray::fromHex("00000004667479706973"), MediaProbe::ProbeError::NotMedia},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.name);
        // Starts as None, which no case expects, so a check that fails without giving a reason is
        // noticed.
        MediaProbe::ProbeError error = MediaProbe::ProbeError::None;
        EXPECT_FALSE(MediaProbe::usableStreamCounts(writeBytes(QString::fromLatin1(b.name), b.bytes), {}, &error));
        EXPECT_EQ(error, b.error);
    }
}

// The check of a file just written refuses what is not a regular file, as the full probe does, at
// once: a FIFO would block the opening for ever, past any time limit. Should it block, a writer is
// opened and closed on the FIFO to let the check end and the test fail rather than hang.
TEST(MediaLoader, TheStreamCheckRefusesAFifoAndAMissingFileAtOnce)
{
    const QString fifo = QDir(tempDir()).filePath(QStringLiteral("output.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The two paths must give different reasons: one exists but cannot be read as a file, the
    // other is not there.
    const struct
    {
        QString path;
        MediaProbe::ProbeError error;
    } cases[] = {{fifo, MediaProbe::ProbeError::NotReadable},
                 {QDir(tempDir()).filePath(QStringLiteral("missing.mp4")), MediaProbe::ProbeError::NotFound}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Runs on its own thread so the test can stop waiting for it. The path is copied into the
        // lambda, and the error is local to it and comes back with the result.
        auto check = std::async(std::launch::async, [path = c.path] {
            MediaProbe::ProbeError error = MediaProbe::ProbeError::None;
            const bool counted
                = MediaProbe::usableStreamCounts(path, MediaProbe::Limits::within(std::chrono::seconds(1)), &error)
                      .has_value();
            return std::make_pair(counted, error);
        });
        // The check is allowed 1 s and the test waits 20 s, so a slow machine does not fail it
        // while a blocked open still shows.
        if (check.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the check blocked on the path";
            // Opening the write end lets a reader stuck in open go on, and closing it gives that
            // reader an end of file. O_NONBLOCK keeps this open from blocking in turn: with no
            // reader on the FIFO it fails at once, hence the test for a negative result.
            const int writer = ::open(QFile::encodeName(c.path).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        // get() waits without a limit, so the release above has to come before it.
        const auto [counted, error] = check.get();
        EXPECT_FALSE(counted);
        EXPECT_EQ(error, c.error);
    }
}

// ---------------------------------------------------------------------------------------------------
// Callback order and keys.

TEST(MediaLoader, CallbacksComeInOrderWithTheirKeys)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    const QString bad = writeBytes(QStringLiteral("empty.mp4"), {});
    const QStringList files = {ProbeTestMedia::mp4(), bad, ProbeTestMedia::wav()};
    EXPECT_EQ(loader.mediaLoadState(), 0);
    loader.loadFiles(files, 0, &spy);
    // The state is already 1 when loadFiles returns, before any callback has been delivered.
    EXPECT_EQ(loader.mediaLoadState(), 1);
    EXPECT_TRUE(spy.calls.isEmpty()) << "no callback from inside loadFiles";
    ASSERT_TRUE(waitForEnd(spy));
    EXPECT_EQ(loader.mediaLoadState(), 0);

    const QStringList perGood = L({"startFile", "loadPath", "mediaName", "isFailed", "itemsShouldLoad"});
    const QStringList perFailed = L({"startFile", "loadPath", "mediaName", "isFailed"});
    // A failed file is asked whether it failed but never which items to load. The failure in the
    // middle also shows that the third file goes through the full sequence afterwards.
    EXPECT_EQ(spy.names(), L({"start"}) + perGood + perFailed + perGood + L({"end"}));

    EXPECT_EQ(spy.calls.first().info.value(K::AllLoadFiesCountKey).toInt(), 3);
    EXPECT_FALSE(spy.calls.first().info.value(K::IsDVDKey).toBool());
    // Picks out the three start-of-file calls, whose info is then checked against the request in
    // order.
    const auto startFiles = [&] {
        QList<QVariantMap> list;
        for (const auto &c : spy.calls) {
            if (c.name == QLatin1String("startFile"))
                list << c.info;
        }
        return list;
    }();
    ASSERT_EQ(startFiles.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(startFiles[i].value(K::CurrentFileKey).toString(), files[i]);
        // The count includes the file now starting, so it runs 1, 2, 3. The cancel tests rely on
        // this when they act on the value 2 to stop at the second file.
        EXPECT_EQ(startFiles[i].value(K::LoadedFileCountKey).toInt(), i + 1);
        EXPECT_EQ(startFiles[i].value(K::AllLoadFiesCountKey).toInt(), 3);
    }
    const QVariantMap &end = spy.endInfo;
    EXPECT_EQ(spy.items().size(), 2);
    // An ordinary failure is listed as the plain path that was asked for. Refused kinds are listed
    // as maps, as a later test shows.
    EXPECT_EQ(end.value(K::FailLoadFilesKey).toList(), QVariantList {bad});
    EXPECT_TRUE(end.value(K::CancelItemsKey).toList().isEmpty());
    EXPECT_FALSE(end.value(K::IsCancelKey).toBool());
    EXPECT_FALSE(end.value(K::IsDVDKey).toBool());
}

TEST(MediaLoader, DelegateAnswersSteerTheLoad)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    const QString skipped = ProbeTestMedia::mp3();
    const QString redirected = QStringLiteral("/no/such/file.mp4");
    // Goes through pathOfFile because the request mixes plain paths with a map. The three branches
    // cover the possible answers: refuse the file, load another one in its place, or keep the
    // path.
    spy.pathAnswer = [&](const QVariant &file) -> std::optional<QString> {
        const QString path = ZQMediaLoader::pathOfFile(file);
        if (path == skipped)
            return std::nullopt;
        if (path == redirected)
            return ProbeTestMedia::wav();
        return path;
    };
    // Only the map entry carries a name. For a plain path toMap() is empty, so the answer is
    // nullopt and the loader chooses the name itself.
    spy.nameAnswer = [](const QVariant &file) -> std::optional<QString> {
        const QString name = file.toMap().value(K::NameKey).toString();
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    };
    const QVariantList files = {
        skipped, redirected, QVariantMap {{K::PathKey, ProbeTestMedia::mp4()}, {K::NameKey, QStringLiteral("Clip")}}};
    loader.loadFiles(files, 0, &spy);
    ASSERT_TRUE(waitForEnd(spy));
    // The refused file is skipped without a failure; the other two load, named where asked.
    EXPECT_TRUE(spy.failed().isEmpty());
    const auto items = spy.items();
    ASSERT_EQ(items.size(), 2);
    // The item has the path that was really loaded, not the missing one in the request.
    EXPECT_EQ(items[0]->mediaPath(), ProbeTestMedia::wav());
    EXPECT_EQ(items[1]->displayName(), QStringLiteral("Clip"));
    // The refused file never gets as far as the failure question, so three files give two of them.
    EXPECT_EQ(spy.names().count(QStringLiteral("isFailed")), 2);
}

// A request of many files that fail logs the first few and a summary, not a line per file: an
// import of thousands would rotate the session's history out of the log.
TEST(MediaLoader, ManyFailedFilesLogASummary)
{
    // Flushes first, so that lines still held by the logger are counted. If the log cannot be
    // opened the text is empty and counts as no lines.
    const auto logText = [] {
        IM_Logger::flush();
        QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    QStringList files;
    for (int i = 0; i < 120; ++i)
        files << writeBytes(QStringLiteral("notes%1.mp4").arg(i), "not a video");
    // Earlier tests may have written to the same log, so only the lines added by this load are
    // counted.
    const qsizetype before = logText().count(QLatin1Char('\n'));
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    loadAll(loader, files, spy);
    EXPECT_EQ(spy.failed().size(), 120);
    const QString text = logText();
    // Of 120 notes, 100 are left out, so 20 are logged. The bound of 40 leaves room for the
    // summary and a few other lines, yet lies far below one line per file.
    EXPECT_LE(text.count(QLatin1Char('\n')) - before, 40) << text.right(3000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("120 failed, 100 more file note(s) not logged")))
        << text.right(400).toStdString();
}

// ---------------------------------------------------------------------------------------------------
// Cancelling.

TEST(MediaLoader, CancelHalfwayEndsWithTheRestAsCancelled)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    const QStringList files
        = {ProbeTestMedia::mp4(), ProbeTestMedia::mov(), ProbeTestMedia::wav(), ProbeTestMedia::flac()};
    // Cancels from inside the callback for the second of four files, so the first has finished and
    // the second has only started.
    spy.onStartFile = [&](ZQMediaLoader &l, const QVariantMap &info) {
        if (info.value(K::LoadedFileCountKey).toInt() == 2)
            l.cancelLoads();
    };
    loader.loadFiles(files, 0, &spy);
    ASSERT_TRUE(waitForEnd(spy));
    EXPECT_EQ(spy.names().count(QStringLiteral("end")), 1);
    EXPECT_EQ(spy.names().last(), QStringLiteral("end"));
    EXPECT_TRUE(spy.endInfo.value(K::IsCancelKey).toBool());
    ASSERT_EQ(spy.items().size(), 1);
    EXPECT_EQ(spy.items().first()->mediaPath(), files[0]);
    // The started file is listed with the two that never started, in request order. Nothing is
    // lost: one loaded and three cancelled make the four requested.
    EXPECT_EQ(spy.cancelled(), (QVariantList {files[1], files[2], files[3]}));
    // Nothing more arrives after the end, and the loader is free again.
    const int count = int(spy.calls.size());
    // Keeps the event loop running a little longer, so that a late callback would be delivered and
    // change the count.
    QTest::qWait(100);
    EXPECT_EQ(spy.calls.size(), count);
    EXPECT_EQ(loader.mediaLoadState(), 0);
}

TEST(MediaLoader, CancelIsPerRequestAndQueuedRequestsStillEnd)
{
    FFmpegMediaLoader loader;
    LoaderSpy first;
    LoaderSpy second;
    LoaderSpy third;
    // The three requests are made without returning to the event loop, so the second is cancelled
    // before any of its callbacks has been delivered.
    loader.loadFiles(QStringList {ProbeTestMedia::mp4()}, 0, &first);
    const auto secondId = loader.loadFiles(QStringList {ProbeTestMedia::wav()}, 0, &second);
    loader.loadFiles(QStringList {ProbeTestMedia::mp3()}, 0, &third);
    loader.cancelLoad(secondId);
    // Requests run in the order made, so the end of the third implies the end of the others; the
    // next line checks that.
    ASSERT_TRUE(waitForEnd(third));
    ASSERT_TRUE(first.ended && second.ended);
    EXPECT_EQ(first.items().size(), 1);
    EXPECT_EQ(third.items().size(), 1);
    // A request cancelled while it waits still tells its delegate start and end, with no file in
    // between. A caller can therefore count on the end callback even then.
    EXPECT_EQ(second.names(), L({"start", "end"}));
    EXPECT_TRUE(second.endInfo.value(K::IsCancelKey).toBool());
    EXPECT_EQ(second.cancelled(), QVariantList {ProbeTestMedia::wav()});
}

TEST(MediaLoader, ADelegateDestroyedMidLoadIsForgotten)
{
    FFmpegMediaLoader loader;
    auto spy = std::make_unique<LoaderSpy>();
    spy->onStartFile = [&](ZQMediaLoader &, const QVariantMap &) { spy.reset(); };
    loader.loadFiles(QStringList {ProbeTestMedia::mp4(), ProbeTestMedia::wav()}, 0, spy.get());
    // With the spy gone there is no ended flag to poll, so the loader's own state shows when it is
    // idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.mediaLoadState() == 0; }, 10000));
    // The loader serves the next caller normally.
    LoaderSpy next;
    loader.loadFiles(QStringList {ProbeTestMedia::wav()}, 0, &next);
    ASSERT_TRUE(waitForEnd(next));
    EXPECT_EQ(next.items().size(), 1);
}

// ---------------------------------------------------------------------------------------------------
// Bad input.

TEST(MediaLoader, BadInputFailsAloneAndNothingHangs)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;

    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    QByteArray random(256 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (auto &b : random)
        b = char(generator.bounded(256));
    QFile source(ProbeTestMedia::mp4());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray mp4 = source.readAll();

    const QString zero = writeBytes(QStringLiteral("zero.mp4"), {});
    const QString noise = writeBytes(QStringLiteral("noise.mp4"), random);
    const QString truncated = writeBytes(QStringLiteral("truncated.mp4"), mp4.left(mp4.size() / 2));
    // With the index first the header survives the cut, but it points past the end.
    QFile faststart(ProbeTestMedia::mp4Faststart());
    ASSERT_TRUE(faststart.open(QIODevice::ReadOnly));
    const QByteArray indexFirst = faststart.readAll();
    const QString cutAfterIndex = writeBytes(QStringLiteral("cut.mp4"), indexFirst.left(indexFirst.size() * 2 / 3));
    // A directory named like a video shows that the extension alone does not get a path accepted.
    const QString folder = QDir(tempDir()).filePath(QStringLiteral("folder.avi"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = QDir(tempDir()).filePath(QStringLiteral("missing.mp4"));
    const QString unreadable = copyTo(ProbeTestMedia::mp4(), QStringLiteral("locked.mp4"));
    // Leaves only write permission, so that opening the file for reading fails. Root is not held
    // back by this, so access() decides whether the case can be used.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);
    const bool canLock = ::access(unreadable.toUtf8().constData(), R_OK) != 0; // root reads anything
    const QString oddName = copyTo(ProbeTestMedia::mp4(), QStringLiteral("it's a \"quoted\" clip – ünïcødé 視頻.mp4"));

    QStringList bad = {zero, noise, truncated, cutAfterIndex, folder, missing};
    if (canLock)
        bad << unreadable;
    // The good files come last, so they load only if none of the bad ones stopped the request.
    const auto items = loadAll(loader, bad + QStringList {oddName, ProbeTestMedia::wav()}, spy);

    QStringList failed;
    for (const auto &entry : spy.failed())
        failed << entry.toString();
    // Failures are listed in the order asked, with nothing missing and no good file among them.
    EXPECT_EQ(failed, bad);
    // Each failure says why, in the words the user is shown.
    using Error = MediaProbe::ProbeError;
    const QVariantMap reasons = spy.endInfo.value(K::FailReasonsKey).toMap();
    const struct
    {
        QString path;
        QList<Error> expected;
    } why[] = {{zero, {Error::Empty}},          {noise, {Error::NotMedia}},
               {truncated, {Error::Truncated}}, {cutAfterIndex, {Error::Truncated}},
               {folder, {Error::NotReadable}},  {missing, {Error::NotFound}}};
    for (const auto &c : why) {
        // Checked first, because a path without a reason would read as 0 and be taken for
        // whichever error has that number.
        ASSERT_TRUE(reasons.contains(c.path)) << c.path.toStdString();
        EXPECT_TRUE(c.expected.contains(Error(reasons.value(c.path).toInt())))
            << c.path.toStdString() << ": "
            << MediaProbe::errorText(Error(reasons.value(c.path).toInt())).toStdString();
    }
    if (canLock) {
        EXPECT_EQ(Error(reasons.value(unreadable).toInt()), Error::NotReadable);
    }
    // Nothing hangs: a file stuck in a read would end at its time limit, not for a reason of its own
    // (counted, not timed, so that a busy machine does not fail it).
    for (const QString &path : bad)
        EXPECT_NE(Error(reasons.value(path).toInt()), Error::TimedOut) << path.toStdString();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->mediaPath(), oddName);
    // The display name drops only the extension; quotes, spaces and non-Latin letters come through
    // unchanged.
    EXPECT_EQ(items[0]->displayName(), QStringLiteral("it's a \"quoted\" clip – ünïcødé 視頻"));
    EXPECT_NEAR(items[0]->length(), 2.0, 0.1);
    if (!canLock)
        std::printf("running as root: the unreadable-file case cannot be made here\n");
}

TEST(MediaLoader, AFileOverItsTimeLimitFails)
{
    FFmpegMediaLoader loader;
    // One millisecond is less than a probe needs, so the real probe runs out of time and the file
    // ends up among the ordinary failures.
    loader.setPerFileTimeLimit(std::chrono::milliseconds(1));
    LoaderSpy spy;
    const auto items = loadAll(loader, {ProbeTestMedia::mkv()}, spy);
    EXPECT_TRUE(items.isEmpty());
    EXPECT_EQ(spy.failed(), QVariantList {ProbeTestMedia::mkv()});
}

// A probe whose one step runs long (a read from a slow drive) cannot hold the file past its limit:
// the stand-in ignores the limit and blocks until the test lets it go, far beyond it.
TEST(MediaLoader, AProbeStuckInOneStepStillEndsAtTheLimit)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    FFmpegMediaLoader loader;
    loader.setPerFileTimeLimit(std::chrono::seconds(1));
    loader.setFileProbeForTesting([&](const QString &, const MediaProbe::Limits &, MediaProbe::ProbeError *) {
        std::unique_lock lock(mutex);
        // The predicate makes the wait end at once if release is already true, so the second file
        // is answered without a delay. The 60 s bound keeps the probe from blocking for ever if it
        // is never released.
        released.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
        return ZQMediaFileInfoPtr();
    });
    LoaderSpy spy;
    QElapsedTimer clock;
    clock.start();
    loader.loadFiles(QStringList {ProbeTestMedia::mkv(), ProbeTestMedia::mp3()}, 0, &spy);
    // Waits for the failure question of the first file, which must arrive while its probe is still
    // blocked.
    const bool firstFailed = QTest::qWaitFor([&] { return spy.names().contains(QStringLiteral("isFailed")); }, 30000);
    const qint64 took = clock.elapsed();
    {
        // Set under the mutex so that the waiting probe cannot miss the change. This comes before
        // the fatal check below, because leaving the test early would otherwise keep the probe
        // blocked for the rest of its 60 s.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(firstFailed);
    EXPECT_LT(took, 8000) << "the limit is 1 s; the stand-in would hold it for 60 s";
    // The next file gets its own time once the worker is free, and the stuck probe's late answer
    // does not count for it.
    ASSERT_TRUE(waitForEnd(spy));
    EXPECT_EQ(spy.failed(), (QVariantList {ProbeTestMedia::mkv(), ProbeTestMedia::mp3()}));
}

TEST(MediaLoader, ProtectedKindsAreRefusedWithErrorType2)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    // Both are copies of an m4a file that loads in the same request, so the refusal can only come
    // from the extension. The capitals in the second name show that case makes no difference.
    const QString m4p = copyTo(ProbeTestMedia::m4a(), QStringLiteral("song.m4p"));
    const QString aax = copyTo(ProbeTestMedia::m4a(), QStringLiteral("book.AAX"));
    const auto items = loadAll(loader, {m4p, aax, ProbeTestMedia::m4a()}, spy);
    ASSERT_EQ(items.size(), 1);
    const QVariantList failed = spy.failed();
    ASSERT_EQ(failed.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QVariantMap entry = failed[i].toMap();
        // A refused file is listed as a map with its path under the name key and an error type, so
        // code that reads the failure list has to expect both forms.
        EXPECT_EQ(entry.value(K::ErrorTypeKey).toInt(), 2);
        EXPECT_EQ(entry.value(K::NameKey).toString(), i == 0 ? m4p : aax);
    }
    // Refused before probing: no failure question for them.
    EXPECT_EQ(spy.names().count(QStringLiteral("isFailed")), 1);
}

TEST(MediaLoader, SubtitleFilesLoadAsSubtitleStreams)
{
    FFmpegMediaLoader loader;
    LoaderSpy spy;
    // The fast type asks for subtitle files. The result is still a media item with a program, only
    // its single stream is a subtitle and there is no picture.
    const auto items = loadAll(loader, {ProbeTestMedia::srt()}, spy, ZQMediaLoader::LoadSubtitleFiles);
    ASSERT_EQ(items.size(), 1);
    const auto *program = items.first()->programInfo();
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->subPicStreamInfos.size(), 1);
    EXPECT_EQ(FourCCToString(program->subPicStreamInfos.first().fourCC), QStringLiteral("SRT"));
    EXPECT_FALSE(items.first()->hasVideo());
}

TEST(MediaLoader, SharedLoaderCanBeReplaced)
{
    auto own = std::make_unique<FFmpegMediaLoader>();
    // Kept because ownership moves to the shared slot on the next line, leaving own empty. The
    // address then proves that the very same loader is handed out.
    ZQMediaLoader *raw = own.get();
    ZQMediaLoader::setDefaultMediaLoader(std::move(own));
    EXPECT_EQ(&ZQMediaLoader::defaultMediaLoader(), raw);
    ZQMediaLoader::setDefaultMediaLoader(nullptr);
    // After a reset with nullptr the accessor still returns a loader, and an idle one, so callers
    // need no null check.
    EXPECT_EQ(ZQMediaLoader::defaultMediaLoader().mediaLoadState(), 0);
    // Clears the slot again, so the loader used here is not carried over into later tests.
    ZQMediaLoader::setDefaultMediaLoader(nullptr);
}

} // namespace
