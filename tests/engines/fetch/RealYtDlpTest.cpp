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

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class RealYtDlp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        media = QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac));
        server.serveFile(u"/media.mp4"_s, media, "video/mp4");
        server.serveData(u"/page.html"_s,
                         "<html><head><title>Loopback Page</title></head><body>"
                         "<video src=\"/media.mp4\"></video></body></html>",
                         "text/html");
        ytdlp = FetchToolPaths::resolve(QString(), u"yt-dlp"_s);
        ffmpeg = FetchToolPaths::resolve(QString(), u"ffmpeg"_s);
        ASSERT_FALSE(ytdlp.isEmpty()) << "yt-dlp is a build dependency of the tests";
    }
    std::unique_ptr<YtDlpTaskDispatcher> makeEngine()
    {
        auto engine = std::make_unique<YtDlpTaskDispatcher>(ytdlp, ffmpeg);
        engine->setDelegate(&rec);
        engine->setObjectForPreferenceKey(root.filePath(u"dl"_s), u"download-directory"_s);
        engine->loadMediaDownloadTasksCompatibleDatabase(root.filePath(u"Library.db"_s));
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine->isLoaded(); }, 5000));
        return engine;
    }
    QString partialFile() const
    {
        QDirIterator it(root.filePath(u"dl/.vantiqa-partial"_s), {u"*.part"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    // Waits until the download stands still at the stall with part of the file written.
    void waitForStalledDownload(const ZQMediaDownloadTaskPtr &task)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return task->downloadStatus() == 5 && task->downloadedSize() > 0; }, 30000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(partialFile()).size() > 0; }, 10000));
    }

    QTemporaryDir root;
    LoopbackHttpServer server;
    FetchRecorder rec;
    QString media, ytdlp, ffmpeg;
};

} // namespace

TEST_F(RealYtDlp, MediaAndPagesWithAVideoAreAnalysedAndDownloaded)
{
    auto engine = makeEngine();
    auto direct = engine->addMediaDownloadTask(server.url(u"/media.mp4"_s).toString(), {});
    auto page = engine->addMediaDownloadTask(server.url(u"/page.html"_s).toString(), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 2; }, 60000))
        << qPrintable(direct->lastError()     ? direct->lastError()->details
                          : page->lastError() ? page->lastError()->details
                                              : QString());
    const QByteArray expected = fileBytes(media);
    for (const auto &task : {direct, page}) {
        SCOPED_TRACE(qPrintable(task->pageUrl()));
        EXPECT_EQ(fileBytes(task->targetFileName()), expected);
        EXPECT_EQ(task->mediaSize(), expected.size());
        EXPECT_TRUE(rec.events.contains(u"sniff-done"_s));
    }
    EXPECT_TRUE(page->mediaTitle().startsWith(u"Loopback Page"_s)) << qPrintable(page->mediaTitle());
    EXPECT_EQ(direct->mediaTitle(), u"media"_s);
    // Named after the title, with no number while nothing of that name is in the folder.
    EXPECT_EQ(QFileInfo(direct->targetFileName()).fileName(), u"media.mp4"_s);
}

TEST_F(RealYtDlp, PauseThenResumeContinuesThePartialFile)
{
    server.stall(u"/media.mp4"_s, 40000);
    auto engine = makeEngine();
    auto task = engine->addMediaDownloadTask(server.url(u"/page.html"_s).toString(), {});
    waitForStalledDownload(task);
    task->pause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->downloadStatus() == 6; }, 10000));
    const qint64 kept = QFileInfo(partialFile()).size();
    EXPECT_GT(kept, 0);

    server.serveFile(u"/media.mp4"_s, media, "video/mp4");
    task->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->downloadStatus() == 9; }, 60000))
        << qPrintable(task->lastError() ? task->lastError()->details : QString());
    EXPECT_EQ(fileBytes(task->targetFileName()), fileBytes(media));
    EXPECT_EQ(server.lastRequestHeader(u"/media.mp4"_s, "range"), "bytes=" + QByteArray::number(kept) + "-");
}

TEST_F(RealYtDlp, QuitAndRestartResumeFromThePartialFile)
{
    server.stall(u"/media.mp4"_s, 40000);
    qint64 kept = 0;
    {
        auto engine = makeEngine();
        auto task = engine->addMediaDownloadTask(server.url(u"/page.html"_s).toString(), {});
        waitForStalledDownload(task);
        engine->cancelAllTasks();
        kept = QFileInfo(partialFile()).size();
    }
    EXPECT_GT(kept, 0);
    server.serveFile(u"/media.mp4"_s, media, "video/mp4");
    rec = FetchRecorder();
    auto engine = makeEngine();
    ASSERT_EQ(engine->tasks().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 1; }, 60000));
    EXPECT_EQ(fileBytes(rec.finished[0]->targetFileName()), fileBytes(media));
    EXPECT_EQ(server.lastRequestHeader(u"/media.mp4"_s, "range"), "bytes=" + QByteArray::number(kept) + "-");
}

TEST_F(RealYtDlp, AudioOnlyIsTheMp3ThatWasOffered)
{
    // A mono tone: left to itself the extractor would make a 32 kbit/s mono file of it.
    const std::string tone = TestMedia::cached("mono-tone.m4a", [](const std::string &tmp) {
        return TestMedia::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
                               "-ac", "1", "-c:a", "aac", "-f", "mp4", tmp})
            == 0;
    });
    server.serveFile(u"/tone.m4a"_s, QString::fromStdString(tone), "audio/mp4");
    auto engine = makeEngine();
    auto task = engine->addMediaDownloadTask(server.url(u"/tone.m4a"_s).toString(),
                                             {{u"Contents"_s, int(ZQMediaDownloadTask::ContentAudio)}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec.finished.size() == 1; }, 60000))
        << qPrintable(task->lastError() ? task->lastError()->details : QString());
    const QString file = task->targetFileName();
    EXPECT_EQ(QFileInfo(file).suffix(), u"mp3"_s);
    const TestMedia::Captured probe
        = TestMedia::runCapturing({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                                   "stream=codec_name,bit_rate,channels", "-of", "csv=p=0", file.toStdString()});
    ASSERT_EQ(probe.status, 0) << probe.err;
    // "codec,channels,bit rate"
    EXPECT_EQ(QString::fromStdString(probe.out).trimmed(), u"mp3,2,320000"_s);
}
