// The thumbnail queue over a scripted capture, the real capture by the probe engine, and the scoring
// of grabbed frames.

#include "MTIntelligentScreenshot.h"
#include "TestMedia.h"
#include "ThumbnailCenterCapture.h"
#include "ThumbnailServerWraper.h"
#include "ThumbnailServerWraperDelegate.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Records what the queue asks for; the test answers.
class ScriptedCapture : public ThumbnailCapture
{
public:
    // The queue takes ownership of the capture, so the record sits in a shared block that the
    // fixture also holds. Tests read it and answer through it without touching the capture object.
    struct Log
    {
        QStringList captures;
        int connections = 0;
        int stops = 0;
        // The handler that the queue installs. A test calls it with a picture path and a video
        // path to play the capture's answer.
        Report report;
    };
    explicit ScriptedCapture(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
    }
    void setReportHandler(Report report) override { m_log->report = std::move(report); }
    void establishConnection() override { ++m_log->connections; }
    // Nothing is answered here, so a video stays in work until the test reports on it or a timeout
    // is triggered.
    void captureThumbnail(const QString &videoPath) override { m_log->captures << videoPath; }
    void stop() override { ++m_log->stops; }

private:
    std::shared_ptr<Log> m_log;
};

// One delivery, with the fields in the order of the getThumbnailPath arguments, because the
// receiver fills it by position.
struct Received
{
    QString thumbnail, video;
    qint64 id;
    int type;
};

class RecordingReceiver : public ThumbnailServerWraperDelegate
{
public:
    void getThumbnailPath(const QString &thumbnailPath, const QString &videoPath, qint64 videoID, int typeID) override
    {
        received.push_back({thumbnailPath, videoPath, videoID, typeID});
    }
    std::vector<Received> received;
};

class ThumbnailQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        queue = std::make_unique<ThumbnailServerWraper>(std::make_unique<ScriptedCapture>(log));
        thumb = file(u"thumb.png"_s);
    }
    // Creates a one-byte file and returns its full path. The content is irrelevant, but the file
    // must exist: the queue drops videos without a file and treats a missing picture as a failed
    // try.
    QString file(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return path;
    }
    // File names of the waiting videos, next one first. The video in work is not among them.
    QStringList waitingPaths() const
    {
        QStringList paths;
        for (const auto &e : queue->waitingEntries())
            paths << QFileInfo(e.videoPath).fileName();
        return paths;
    }
    QString inWork() const { return QFileInfo(queue->entryInWork().videoPath).fileName(); }

    QTemporaryDir dir;
    // Declared before the queue, so it already exists when SetUp hands it to the capture.
    std::shared_ptr<ScriptedCapture::Log> log = std::make_shared<ScriptedCapture::Log>();
    std::unique_ptr<ThumbnailServerWraper> queue;
    QString thumb;
};

} // namespace

TEST_F(ThumbnailQueue, MissingFilesAreNotQueuedAndPriorityVideosGoFirst)
{
    queue->downloadedFileForThumbnail(dir.filePath(u"absent.mp4"_s), 1, false);
    EXPECT_FALSE(queue->isThumbnailing());
    EXPECT_TRUE(log->captures.isEmpty());

    // The first video starts at once, so it is in work and no longer waiting. After that b waits,
    // c goes in front of it (c, b), d joins the end (c, b, d) and e takes the front (e, c, b, d).
    queue->downloadedFileForThumbnail(file(u"a.mp4"_s), 1, false);
    queue->downloadedFileForThumbnail(file(u"b.mp4"_s), 2, false);
    queue->downloadingFileForThumbnail(file(u"c.mp4"_s), 3, true);
    queue->downloadedFileForThumbnail(file(u"d.mp4"_s), 4, false);
    queue->downloadedFileForThumbnail(file(u"e.mp4"_s), 5, true);
    // Priority does not get round the file check: this one must not show up in the waiting list
    // below.
    queue->downloadedFileForThumbnail(dir.filePath(u"absent.mp4"_s), 6, true);

    EXPECT_EQ(inWork(), u"a.mp4"_s);
    EXPECT_EQ(queue->entryInWork().tries, 1);
    EXPECT_EQ(waitingPaths(), (QStringList {u"e.mp4"_s, u"c.mp4"_s, u"b.mp4"_s, u"d.mp4"_s}));
    // Five videos were accepted but only one capture was asked for, as the queue works on one
    // video at a time.
    EXPECT_EQ(log->captures, QStringList {dir.filePath(u"a.mp4"_s)});
    // Despite its name, this lookup takes a path and returns the id.
    EXPECT_EQ(queue->videoPathForID(dir.filePath(u"e.mp4"_s)), 5);
    EXPECT_EQ(queue->videoPathForTypeID(dir.filePath(u"e.mp4"_s)), ThumbnailServerWraper::Downloaded);
    EXPECT_EQ(queue->videoPathForID(dir.filePath(u"c.mp4"_s)), -1); // only the first waiting one
}

TEST_F(ThumbnailQueue, PicturesGoToTheReceiversOfTheVideosKind)
{
    RecordingReceiver downloading, downloaded, record, converter, transfer;
    queue->setDownloadingDelegate(&downloading);
    queue->setDownloadedDelegate(&downloaded);
    queue->setRecodeDelegate(&record);
    queue->setConverterDelegate(&converter);
    queue->setTransferDelegate(&transfer);
    const QString a = file(u"a.mp4"_s), b = file(u"b.mp4"_s);
    queue->downloadingFileForThumbnail(a, 7, false);
    queue->downloadedFileForThumbnail(b, 8, false);

    // The report is handled before the call returns: the picture is delivered and b is started, so
    // the checks need no event loop.
    log->report(thumb, a);
    ASSERT_EQ(downloading.received.size(), 1u);
    EXPECT_EQ(downloading.received[0].video, a);
    EXPECT_EQ(downloading.received[0].id, 7);
    EXPECT_EQ(downloading.received[0].type, 0);
    EXPECT_TRUE(downloaded.received.empty());
    EXPECT_EQ(inWork(), u"b.mp4"_s); // the next one started
    EXPECT_EQ(log->captures.size(), 2);

    log->report(thumb, b);
    // A downloaded video's picture goes to four receivers. Each holds exactly one entry, with id
    // 8, which also shows that none of them was given the picture of a.
    for (RecordingReceiver *r : {&downloaded, &record, &converter, &transfer}) {
        ASSERT_EQ(r->received.size(), 1u);
        EXPECT_EQ(r->received[0].thumbnail, thumb);
        EXPECT_EQ(r->received[0].id, 8);
        EXPECT_EQ(r->received[0].type, 1);
    }
    EXPECT_EQ(downloading.received.size(), 1u);
    EXPECT_FALSE(queue->isThumbnailing());

    // Shutting down forgets the download lists' receivers.
    queue->terminateThumbnailProc();
    EXPECT_EQ(queue->downloadedDelegate(), nullptr);
    EXPECT_EQ(queue->downloadingDelegate(), nullptr);
}

TEST_F(ThumbnailQueue, AVideoIsTriedThreeTimesThenTheQueueMovesOn)
{
    RecordingReceiver receiver;
    queue->setDownloadedDelegate(&receiver);
    const QString a = file(u"a.mp4"_s), b = file(u"b.mp4"_s);
    queue->downloadedFileForThumbnail(a, 1, false);
    queue->downloadedFileForThumbnail(b, 2, false);

    // Calling the timeout directly avoids waiting for the timer. Try 1 was the capture started
    // when a was queued.
    queue->doThumbnailtimeOut(); // try 2
    log->report(QString(), a); // an empty picture fails try 2: try 3
    EXPECT_EQ(queue->entryInWork().tries, 3);
    EXPECT_EQ(log->captures, (QStringList {a, a, a}));
    // Retries alone do not restart the capture; that happens only when a video is given up.
    EXPECT_EQ(log->connections, 0);

    queue->doThumbnailtimeOut(); // no fourth try: the capture restarts and b goes on
    EXPECT_EQ(log->captures, (QStringList {a, a, a, b}));
    EXPECT_EQ(log->connections, 1);
    EXPECT_EQ(inWork(), u"b.mp4"_s);
    EXPECT_EQ(queue->entryInWork().tries, 1);

    // The late answer for a (after its timeout) is not b's picture.
    log->report(thumb, a);
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_TRUE(queue->isThumbnailing());
    log->report(thumb, b);
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].video, b);
}

TEST_F(ThumbnailQueue, ALoneVideoIsRetriedWhenTheTimerRunsOut)
{
    // Set before queuing, because queuing starts the first try immediately.
    queue->setTimeoutInterval(30);
    const QString a = file(u"a.mp4"_s);
    queue->downloadedFileForThumbnail(a, 1, false);
    // qWaitFor keeps the event loop running, which the timer needs in order to fire. The 5000 ms
    // is only an upper limit; three tries at 30 ms take far less.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->captures.size() == 3; }, 5000));
    // The third try has to time out as well before the capture is restarted, so this is waited for
    // separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log->connections == 1; }, 5000));
    EXPECT_FALSE(queue->isThumbnailing());
    // Longer than three intervals of 30 ms, so a fourth try would have shown up by now.
    QTest::qWait(100);
    EXPECT_EQ(log->captures.size(), 3);
}

TEST_F(ThumbnailQueue, WaitingVideosWhoseFilesWentAwayAreSkipped)
{
    RecordingReceiver receiver;
    queue->setDownloadedDelegate(&receiver);
    const QString a = file(u"a.mp4"_s), b = file(u"b.mp4"_s), c = file(u"c.mp4"_s);
    for (const QString &p : {a, b, c})
        queue->downloadedFileForThumbnail(p, 1, false);
    // The file of b existed when it was queued, so this exercises the second check, made when its
    // turn comes.
    QFile::remove(b);
    log->report(thumb, a);
    EXPECT_EQ(inWork(), u"c.mp4"_s);
    EXPECT_EQ(log->captures, (QStringList {a, c}));
    // A picture file that is gone counts as a failed try.
    log->report(dir.filePath(u"gone.png"_s), c);
    EXPECT_EQ(queue->entryInWork().tries, 2);
    // The single delivery is the picture of a; the failed try for c delivered nothing.
    EXPECT_EQ(receiver.received.size(), 1u);
}

TEST(ThumbnailCenterCaptureTest, CapturesAPictureOfARealVideo)
{
    const QString video = QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac));
    // Declared before the queue so that it outlives it, since the queue keeps a pointer to it.
    RecordingReceiver receiver;
    ThumbnailServerWraper queue(std::make_unique<ThumbnailCenterCapture>());
    queue.setDownloadedDelegate(&receiver);
    queue.downloadedFileForThumbnail(video, 42, false);
    // The real capture answers later, through the event loop, hence the wait of up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.received.empty(); }, 20000));
    EXPECT_EQ(receiver.received[0].video, video);
    EXPECT_EQ(receiver.received[0].id, 42);
    const QImage picture(receiver.received[0].thumbnail);
    EXPECT_EQ(picture.size(), QSize(240, 135));
    EXPECT_FALSE(queue.isThumbnailing());
}

// Scoring of grabbed frames.

namespace {

// A picture of one single colour. The format matters beyond the colour, because it decides whether
// the picture has an alpha channel.
QImage filled(QSize size, QImage::Format format, QColor colour)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same picture on every run, so the expected score stays stable.
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

} // namespace

TEST(MTIntelligentScreenshotTest, FramesAreJudgedByDarknessBrightnessAndUniformity)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QImage image;
        bool useful;
        int score;
    };
    const QSize size(400, 300);
    // Verdict and score are separate results: flat black and flat grey score 90 and are still
    // judged not useful. Of these five only the noise passes, with 100.
    const Case cases[] = {
        // With alpha the dark pass sees 400 samples; without it only 300, and the uniformity pass rejects.
        {"black-alpha", filled(size, QImage::Format_ARGB32, Qt::black), false, 0},
        {"black", filled(size, QImage::Format_RGB32, Qt::black), false, 90},
        {"white", filled(size, QImage::Format_RGB32, Qt::white), false, 30},
        {"grey", filled(size, QImage::Format_RGB32, QColor(128, 128, 128)), false, 90},
        {"varied", noise(size), true, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + u".png"_s);
        // The judging functions take a path, so the picture goes through a file. PNG is lossless,
        // so the pixels survive. A failed save must stop the test, or the cases expecting false
        // could pass for the wrong reason.
        ASSERT_TRUE(c.image.save(path));
        EXPECT_EQ(MTIntelligentScreenshot::screenshotRecognitionWithImagePath(path), c.useful);
        EXPECT_EQ(MTIntelligentScreenshot::scoreScreenshotRecognitionWithImagePath(path), c.score);
        const auto rep = MTIntelligentScreenshot::imageRepFromPath(path);
        ASSERT_TRUE(rep);
        // Returns false even for the pictures of one colour, so this filter is not what rejects
        // them.
        EXPECT_FALSE(MTIntelligentScreenshot::filterLowColorRichnessWithImageRep(&*rep));
    }
    const auto black = MTIntelligentScreenshot::imageRepFromImage(filled(size, QImage::Format_RGB32, Qt::black));
    // Every one of the 300 samples of a picture without alpha counts as dark.
    EXPECT_EQ(MTIntelligentScreenshot::darkSampleCount(*black), 300);

    // Not a picture, and no picture at all.
    QFile text(dir.filePath(u"notes.png"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // The .png ending does not help: content that cannot be decoded gives false and a score of 0,
    // not an error.
    EXPECT_FALSE(MTIntelligentScreenshot::screenshotRecognitionWithImagePath(text.fileName()));
    EXPECT_EQ(MTIntelligentScreenshot::scoreScreenshotRecognitionWithImagePath(text.fileName()), 0);
    EXPECT_FALSE(MTIntelligentScreenshot::filterDarkWithImageRep(nullptr));
    EXPECT_EQ(MTIntelligentScreenshot::scoreFilterLowChromaticAberrationWithImageRep(nullptr), 0);
}

TEST(MTIntelligentScreenshotTest, TinyPicturesAreSampledPixelByPixel)
{
    // Fewer than 400 pixels per sample step: every pass steps by at least one byte and ends.
    for (const QSize size : {QSize(1, 1), QSize(10, 10), QSize(20, 15)}) {
        // The widths differ, so the width alone identifies the failing size.
        SCOPED_TRACE(size.width());
        const auto rep = MTIntelligentScreenshot::imageRepFromImage(filled(size, QImage::Format_RGB32, Qt::white));
        ASSERT_TRUE(rep);
        const int pixels = size.width() * size.height();
        // Each pixel is sampled exactly once, giving 1, 100 and 300 bright samples for the three
        // sizes.
        EXPECT_EQ(MTIntelligentScreenshot::brightSampleCount(*rep), pixels);
        // With fewer than 400 samples the average comes out too low. For 10 by 10 white pixels it
        // is 100 * 255 / 400, about 64, so no sample of 255 is close to it.
        EXPECT_EQ(MTIntelligentScreenshot::closeToAverageSampleCount(*rep), 0); // averaged over 400
        EXPECT_LE(MTIntelligentScreenshot::distinctColourCount(*rep), 1);
    }
}
