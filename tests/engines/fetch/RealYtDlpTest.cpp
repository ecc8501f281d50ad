/*
 * Runs real yt-dlp processes through YtDlpTaskDispatcher against an HTTP server on the loopback
 * address and checks what ends up on disk and in the tasks. A test first sets what the server
 * answers, then builds the engine, adds tasks by address and keeps the event loop turning with
 * QTest::qWaitFor until the recorder or a task's status shows the outcome. The recorder, the
 * server and the temporary folder belong to the fixture, so a second engine built within one test
 * finds the library and the partial files of the first. Finished videos are compared byte for byte
 * with the served clip, and resumed ones also by the Range header the server last saw.
 */
#include "FetchRecorder.h"
#include "FetchToolPaths.h"
#include "LoopbackHttpServer.h"
#include "TestMedia.h"
#include "YtDlpTaskDispatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Debian's yt-dlp against a server on this machine: no internet needed.
namespace {

// The downloader is a Python program that loads all of its site readers on every start: 1 s on an
// idle machine, 5 s or more on a loaded one before it even reads the address, and every analysis and
// every download starts it again (with the media tool after it for some). The bounds are for a hang.
constexpr int kRunBound = 300000;

// A file that can't be opened reads as empty, so a missing download shows up as a difference from
// the clip's bytes.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The engines are locals of the test bodies, so they are destroyed before the recorder they report
// to, which is a member here.
class RealYtDlp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        media = QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac));
        server.serveFile(u"/media.mp4"_s, media, "video/mp4");
        // The video's address is relative, so the page leads back to this server and to the same
        // clip that is served directly. The title is what the page's task takes its own title
        // from.
        server.serveData(u"/page.html"_s,
                         "<html><head><title>Loopback Page</title></head><body>"
                         "<video src=\"/media.mp4\"></video></body></html>",
                         "text/html");
        ytdlp = FetchToolPaths::resolve(QString(), u"yt-dlp"_s);
        ffmpeg = FetchToolPaths::resolve(QString(), u"ffmpeg"_s);
        // A fatal failure in SetUp keeps the test body from running, so no test starts an engine
        // with an empty downloader path.
        ASSERT_FALSE(ytdlp.isEmpty()) << "yt-dlp is a build dependency of the tests";
    }
    // The delegate and the download folder are set before the library is loaded, because tasks
    // read from it may start again on their own: the restart test waits for such a task to reach
    // the recorder without ever calling resume.
    std::unique_ptr<YtDlpTaskDispatcher> makeEngine()
    {
        auto engine = std::make_unique<YtDlpTaskDispatcher>(ytdlp, ffmpeg);
        engine->setDelegate(&rec);
        engine->setObjectForPreferenceKey(root.filePath(u"dl"_s), u"download-directory"_s);
        engine->loadMediaDownloadTasksCompatibleDatabase(root.filePath(u"Library.db"_s));
        // The library is read on a worker: seconds on a loaded machine.
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine->isLoaded(); }, 60000));
        // Reached even when the wait ran out: EXPECT records the failure and goes on, since ASSERT
        // can't be used in a function that returns a value.
        return engine;
    }
    // Gives the first .part file found at any depth below the partial folder, or an empty string
    // while there is none. QFileInfo reports size 0 for an empty path, so callers can poll the
    // size before the file exists. The iterator promises no order, so this suits tests with one
    // download under way.
    QString partialFile() const
    {
        QDirIterator it(root.filePath(u"dl/.vantiqa-partial"_s), {u"*.part"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    // Waits until the download stands still at the stall with part of the file written.
    void waitForStalledDownload(const ZQMediaDownloadTaskPtr &task)
    {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return task->downloadStatus() == 5 && task->downloadedSize() > 0; }, kRunBound));
        // The size the task reports and the size on disk are waited for separately, since the
        // tests go on to read the file's size and need it to be above zero.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(partialFile()).size() > 0; }, 60000));
    }

    // Removed with the fixture, which is built anew for each test, so every test starts with an
    // empty library and an empty download folder.
    QTemporaryDir root;
    LoopbackHttpServer server;
    // Its list of finished tasks grows over the whole test. Waits compare its size with an exact
    // count, so a test that builds a second engine has to start a new recorder.
    FetchRecorder rec;
    QString media, ytdlp, ffmpeg;
};

} // namespace

TEST_F(RealYtDlp, MediaAndPagesWithAVideoAreAnalysedAndDownloaded)
{
    auto engine = makeEngine();
    auto direct = engine->addMediaDownloadTask(server.url(u"/media.mp4"_s).toString(), {});
    auto page = engine->addMediaDownloadTask(server.url(u"/page.html"_s).toString(), {});
    // Both tasks run at once and may finish in either order. If the wait runs out, the message
    // shows the direct task's error first and the page's only when the direct one has none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 2; }, kRunBound))
        << qPrintable(direct->lastError()     ? direct->lastError()->details
                          : page->lastError() ? page->lastError()->details
                                              : QString());
    // Both addresses lead to the same clip, so one expected array serves for both; equal bytes
    // also show that the video was not converted on the way.
    const QByteArray expected = fileBytes(media);
    for (const auto &task : {direct, page}) {
        SCOPED_TRACE(qPrintable(task->pageUrl()));
        EXPECT_EQ(fileBytes(task->targetFileName()), expected);
        EXPECT_EQ(task->mediaSize(), expected.size());
        EXPECT_TRUE(rec.events.contains(u"sniff-done"_s));
    }
    // Only the start of the page's title is checked, which leaves room for anything the extractor
    // adds after it. A bare file has no title of its own and takes its name without the extension:
    // /media.mp4 gives "media".
    EXPECT_TRUE(page->mediaTitle().startsWith(u"Loopback Page"_s)) << qPrintable(page->mediaTitle());
    EXPECT_EQ(direct->mediaTitle(), u"media"_s);
    // Named after the title, with no number while nothing of that name is in the folder.
    EXPECT_EQ(QFileInfo(direct->targetFileName()).fileName(), u"media.mp4"_s);
}

TEST_F(RealYtDlp, PauseThenResumeContinuesThePartialFile)
{
    // Takes the place of the whole clip the fixture serves at this path, and has to do so before
    // the task is added, or the download could run to its end with nothing left to pause.
    server.stall(u"/media.mp4"_s, 40000);
    auto engine = makeEngine();
    auto task = engine->addMediaDownloadTask(server.url(u"/page.html"_s).toString(), {});
    waitForStalledDownload(task);
    task->pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->downloadStatus() == 6; }, 60000));
    // Read only once the pause has taken effect, because until then the file may still grow. This
    // size is the offset the resumed request has to start from.
    const qint64 kept = QFileInfo(partialFile()).size();
    EXPECT_GT(kept, 0);

    // The stall has to be lifted before resuming, so that the second request can deliver the rest
    // of the clip.
    server.serveFile(u"/media.mp4"_s, media, "video/mp4");
    task->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->downloadStatus() == 9; }, kRunBound))
        << qPrintable(task->lastError() ? task->lastError()->details : QString());
    // Equal bytes alone would not prove a resume, as a download begun again from zero gives the
    // same file. The Range header tells the two apart: with 30000 bytes kept it has to be
    // "bytes=30000-", open at the end.
    EXPECT_EQ(fileBytes(task->targetFileName()), fileBytes(media));
    EXPECT_EQ(server.lastRequestHeader(u"/media.mp4"_s, "range"), "bytes=" + QByteArray::number(kept) + "-");
}

TEST_F(RealYtDlp, QuitAndRestartResumeFromThePartialFile)
{
    server.stall(u"/media.mp4"_s, 40000);
    // Declared outside the inner scope because it outlives the first engine. That scope destroys
    // the engine before the second one opens the same Library.db and partial folder.
    qint64 kept = 0;
    {
        auto engine = makeEngine();
        auto task = engine->addMediaDownloadTask(server.url(u"/page.html"_s).toString(), {});
        waitForStalledDownload(task);
        // Stops the download as quitting would; the size is taken after it, so that it matches
        // what the next engine finds on disk.
        engine->cancelAllTasks();
        kept = QFileInfo(partialFile()).size();
    }
    EXPECT_GT(kept, 0);
    server.serveFile(u"/media.mp4"_s, media, "video/mp4");
    // Drops whatever the first engine reported, so that the count of one below can only come from
    // the second.
    rec = FetchRecorder();
    auto engine = makeEngine();
    // The task comes from the library alone: nothing is added or resumed here, so its finishing
    // shows that loading starts it again.
    ASSERT_EQ(engine->tasks().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 1; }, kRunBound));
    EXPECT_EQ(fileBytes(rec.finished[0]->targetFileName()), fileBytes(media));
    EXPECT_EQ(server.lastRequestHeader(u"/media.mp4"_s, "range"), "bytes=" + QByteArray::number(kept) + "-");
}

TEST_F(RealYtDlp, AudioOnlyIsTheMp3ThatWasOffered)
{
    // A mono tone: left to itself the extractor would make a 32 kbit/s mono file of it.
    const std::string tone = TestMedia::cached("mono-tone.m4a", [](const std::string &tmp) {
        // "-ac 1" makes the source mono, so the two channels expected at the end can't simply be
        // carried over from it. "-f mp4" names the container outright, which keeps the result
        // independent of how the temporary path ends.
        return TestMedia::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                               "-ac", "1", "-c:a", "aac", "-f", "mp4", tmp})
            == 0;
    });
    server.serveFile(u"/tone.m4a"_s, QString::fromStdString(tone), "audio/mp4");
    auto engine = makeEngine();
    auto task = engine->addMediaDownloadTask(server.url(u"/tone.m4a"_s).toString(),
                                             {{u"Contents"_s, int(ZQMediaDownloadTask::ContentAudio)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 1; }, kRunBound))
        << qPrintable(task->lastError() ? task->lastError()->details : QString());
    const QString file = task->targetFileName();
    EXPECT_EQ(QFileInfo(file).suffix(), u"mp3"_s);
    // ffprobe prints fields in its own order, not in the order asked for, so channels come before
    // the bit rate. "p=0" leaves out the section name, and a:0 limits the output to the first
    // audio stream: one line, "mp3,2,320000", for 320 kbit/s stereo.
    const TestMedia::Captured probe
        = TestMedia::runCapturing({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                   "stream=codec_name,bit_rate,channels", "-of", "csv=p=0", file.toStdString()});
    ASSERT_EQ(probe.status, 0) << probe.err;
    // "codec,channels,bit rate"
    EXPECT_EQ(QString::fromStdString(probe.out).trimmed(), u"mp3,2,320000"_s);
}

// A page whose video carries subtitles in two variants of one language: the chosen one is what lands
// beside the video, named by its own code.
TEST_F(RealYtDlp, TheChosenSubtitleVariantIsTheOneDownloaded)
{
    server.serveData(u"/en.vtt"_s, "WEBVTT\n\n00:00.000 --> 00:00.900\nplain english\n", "text/vtt");
    server.serveData(u"/en-gb.vtt"_s, "WEBVTT\n\n00:00.000 --> 00:00.900\nbritish english\n", "text/vtt");
    server.serveData(u"/subs.html"_s,
                     "<html><head><title>Subs</title></head><body><video src=\"/media.mp4\">"
                     "<track kind=\"subtitles\" srclang=\"en\" src=\"/en.vtt\">"
                     "<track kind=\"subtitles\" srclang=\"en-GB\" src=\"/en-gb.vtt\"></video></body></html>",
                     "text/html");
    auto engine = makeEngine();
    auto task = engine->addMediaDownloadTask(
        server.url(u"/subs.html"_s).toString(),
        {{u"Contents"_s, int(ZQMediaDownloadTask::ContentVideo | ZQMediaDownloadTask::ContentSubtitle)},
         {u"SubtitleCode"_s, u"en-GB"_s}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 1; }, kRunBound))
        << qPrintable(task->lastError() ? task->lastError()->details : QString());
    ASSERT_TRUE(task->sniffingResult());
    // The analysis has to offer both variants even though one was asked for; the choice takes
    // effect only in the download.
    EXPECT_EQ(task->sniffingResult()->candidateSubtitles, (QStringList {u"en"_s, u"en-GB"_s}));
    // The pattern matches subtitles of any language, so a count of one also shows that the plain
    // "en" variant was not written.
    const QStringList subtitles = QDir(root.filePath(u"dl"_s)).entryList({u"*.vtt"_s}, QDir::Files);
    ASSERT_EQ(subtitles.size(), 1) << qPrintable(subtitles.join(u' '));
    EXPECT_TRUE(subtitles[0].endsWith(u".en-GB.vtt"_s)) << qPrintable(subtitles[0]);
    // The name alone could be right over the wrong text, so the content is checked too: only the
    // en-GB file says "british english".
    EXPECT_TRUE(fileBytes(root.filePath(u"dl/"_s + subtitles[0])).contains("british english"));
}

// The same page twice: the second video gets a free name, and its subtitle takes that name with it.
TEST_F(RealYtDlp, ASubtitleFollowsItsVideosFreeName)
{
    server.serveData(u"/en-gb.vtt"_s, "WEBVTT\n\n00:00.000 --> 00:00.900\nbritish english\n", "text/vtt");
    server.serveData(u"/again.html"_s,
                     "<html><head><title>Again</title></head><body><video src=\"/media.mp4\">"
                     "<track kind=\"subtitles\" srclang=\"en-GB\" src=\"/en-gb.vtt\"></video></body></html>",
                     "text/html");
    auto engine = makeEngine();
    const QVariantMap params {
        {u"Contents"_s, int(ZQMediaDownloadTask::ContentVideo | ZQMediaDownloadTask::ContentSubtitle)},
        {u"SubtitleCode"_s, u"en-GB"_s}};
    QStringList videos;
    // The second task is added after the first has finished, so the first video already holds the
    // name when the second needs one. The recorder keeps both, hence a count equal to the run.
    for (int run = 1; run <= 2; ++run) {
        auto task = engine->addMediaDownloadTask(server.url(u"/again.html"_s).toString(), params);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == run; }, kRunBound))
            << qPrintable(task->lastError() ? task->lastError()->details : QString());
        videos << task->targetFileName();
    }
    ASSERT_NE(videos[0], videos[1]);
    for (const QString &video : videos) {
        const QFileInfo info(video);
        // completeBaseName cuts off only the last extension, so dots within a title survive:
        // "a.b.mp4" leads to "a.b.en-GB.vtt".
        const QString subtitle = info.dir().filePath(info.completeBaseName() + u".en-GB.vtt"_s);
        EXPECT_TRUE(fileBytes(subtitle).contains("british english")) << qPrintable(subtitle);
    }
    EXPECT_EQ(QDir(root.filePath(u"dl"_s)).entryList({u"*.vtt"_s}, QDir::Files).size(), 2);
}

// Every video of a page with two reaches the caller as a finished download, the two one playlist.
TEST_F(RealYtDlp, APageWithTwoVideosFinishesBothAsOnePlaylist)
{
    // The same clip under a second address: one expected content serves for both videos, and only
    // the file names can show that two files were written.
    server.serveFile(u"/second.mp4"_s, media, "video/mp4");
    server.serveData(u"/two.html"_s,
                     "<html><head><title>Two Videos</title></head><body><video src=\"/media.mp4\"></video>"
                     "<video src=\"/second.mp4\"></video></body></html>",
                     "text/html");
    auto engine = makeEngine();
    auto task = engine->addMediaDownloadTask(server.url(u"/two.html"_s).toString(), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.finished.isEmpty(); }, kRunBound))
        << qPrintable(task->lastError() ? task->lastError()->details : QString());
    // There is no second wait: by the time the first finished video is noticed, the other must
    // have been reported as well.
    ASSERT_EQ(rec.finished.size(), 2);
    QStringList files;
    for (const auto &one : rec.finished) {
        SCOPED_TRACE(qPrintable(one->targetFileName()));
        EXPECT_EQ(fileBytes(one->targetFileName()), fileBytes(media));
        EXPECT_EQ(one->downloadStatus(), int(ZQMediaDownloadTask::Finished));
        EXPECT_EQ(one->playlistName(), u"Two Videos"_s);
        EXPECT_FALSE(one->playlistUUID().isEmpty());
        // Comparing each with the first is enough to show that they all share one identifier; the
        // line before rules out that they share an empty one.
        EXPECT_EQ(one->playlistUUID(), rec.finished[0]->playlistUUID());
        EXPECT_EQ(one->pageUrl(), task->pageUrl());
        files << one->targetFileName();
    }
    EXPECT_NE(files[0], files[1]);
    // Positions count from 1, and the recorder receives the videos in that order.
    EXPECT_EQ(rec.finished[0]->indexInPlaylist(), 1);
    EXPECT_EQ(rec.finished[1]->indexInPlaylist(), 2);
    EXPECT_NE(rec.finished[0]->downloadID(), rec.finished[1]->downloadID());
}

TEST_F(RealYtDlp, FailuresSayWhyInShort)
{
    server.fail(u"/gone.html"_s, 404);
    server.fail(u"/closed.html"_s, 403);
    // This page loads without an error but holds no video, so the failure has to come from the
    // analysis and not from the HTTP status.
    server.serveData(u"/empty.html"_s, "<html><head><title>t</title></head><body>nothing</body></html>", "text/html");
    auto engine = makeEngine();
    const struct
    {
        const char *path;
        FetchError::Reason reason;
    } cases[] = {
        {"/gone.html", FetchError::Reason::NotFound},
        {"/closed.html", FetchError::Reason::Forbidden},
        {"/empty.html", FetchError::Reason::NoVideo},
    };
    // All three are added before the first wait, so they may fail in any order; the wait for a
    // task that has already failed ends at once. The list keeps the order of the cases, which lets
    // one index serve both.
    QList<ZQMediaDownloadTaskPtr> tasks;
    for (const auto &c : cases)
        tasks << engine->addMediaDownloadTask(server.url(QString::fromLatin1(c.path)).toString(), {});
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ZQMediaDownloadTask::isFailed(tasks[i]->downloadStatus()); }, kRunBound));
        ASSERT_TRUE(tasks[i]->lastError());
        EXPECT_EQ(tasks[i]->lastError()->reason, cases[i].reason) << qPrintable(tasks[i]->lastError()->message);
    }
}
