// The playback layer's waveform peaks and thumbnail strips: decoded off the main thread, delivered on
// it, and nothing delivered to an owner that is gone.
#include "FakeMediaLoader.h"
#include "GlobalQueue.h"
#include "IM_SnapshotStreamMgr.h"
#include "IM_WaveformPlot.h"
#include "LongSound.h"
#include "NotificationCenter.h"
#include "PlayerTestSupport.h"
#include "TestMedia.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

IM_MediaItemPtr generatedItem(TestMedia::Kind kind, bool video, bool audio)
{
    return FakeMediaLoader::makeItem(QString::fromStdString(TestMedia::path(kind)), 2.0, video, audio);
}

} // namespace

TEST(WaveformPlot, PeaksArriveOnTheMainThreadAndCoverTheMedia)
{
    IM_WaveformPlot plot(generatedItem(TestMedia::Kind::Wav, false, true));
    EXPECT_TRUE(plot.getAudioSampleData(0, 2).isEmpty()); // nothing before the decode
    QThread *readyThread = nullptr;
    QObject::connect(&plot, &IM_WaveformPlot::ready, &plot, [&] { readyThread = QThread::currentThread(); });
    plot.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plot.isFinished(); }, PlayerTestSupport::kPlayerWait));
    EXPECT_EQ(readyThread, QThread::currentThread());
    const QByteArray all = plot.getAudioSampleData(0, 2);
    EXPECT_NEAR(all.size(), 2 * IM_WaveformPlot::kStepsPerSecond, 2);
    int loud = 0;
    for (const char peak : all)
        loud += static_cast<unsigned char>(peak) > 20 ? 1 : 0;
    EXPECT_GT(loud, all.size() / 2); // a sine tone all along
    // Ranges are clamped to what was decoded.
    EXPECT_EQ(plot.getAudioSampleData(0.5, 1.0).size(), IM_WaveformPlot::kStepsPerSecond / 2);
    EXPECT_EQ(plot.getAudioSampleData(-5, 0.1).size(), 10);
    EXPECT_TRUE(plot.getAudioSampleData(1.5, 1.0).isEmpty());
    EXPECT_TRUE(plot.getAudioSampleData(9, 10).isEmpty());
}

TEST(WaveformPlot, ItemWithoutAudioOrFileFinishesEmpty)
{
    IM_WaveformPlot silent(generatedItem(TestMedia::Kind::Mp4H264Aac, true, false));
    IM_WaveformPlot missing(FakeMediaLoader::makeItem(QStringLiteral("/no/such/file.wav"), 2.0, false, true));
    silent.start();
    missing.start();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return silent.isFinished() && missing.isFinished(); }, PlayerTestSupport::kPlayerWait));
    EXPECT_TRUE(silent.getAudioSampleData(0, 2).isEmpty());
    EXPECT_TRUE(missing.getAudioSampleData(0, 2).isEmpty());

    // A plot destroyed during its decode reports nothing afterwards.
    auto plot = std::make_unique<IM_WaveformPlot>(generatedItem(TestMedia::Kind::Wav, false, true));
    bool reported = false;
    QObject::connect(plot.get(), &IM_WaveformPlot::ready, [&] { reported = true; });
    plot->start();
    plot.reset();
    QTest::qWait(300);
    EXPECT_FALSE(reported);
}

// The sound picture of a long file (hours of audio) is read for as long as its window wants it: its
// owner stops it, and a quit does not wait for it.
TEST(WaveformPlot, TheReadingOfALongSourceEndsPromptlyWhenItsOwnerOrTheAppIsDone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hours.wav"));
    ASSERT_TRUE(LongSound::makeSilentWav(path));
    constexpr int kPrompt = 5000; // reading the whole file takes far longer

    enum class End { Stop, Destroy, Quit };
    for (const End end : {End::Stop, End::Destroy, End::Quit}) {
        SCOPED_TRACE(int(end));
        auto plot = std::make_unique<IM_WaveformPlot>(
            FakeMediaLoader::makeItem(path, LongSound::kSilentWavSeconds, false, true));
        bool reported = false;
        QObject::connect(plot.get(), &IM_WaveformPlot::ready, [&] { reported = true; });
        plot->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return LongSound::isOpenHere(path); }, PlayerTestSupport::kPlayerWait));
        QElapsedTimer took;
        took.start();
        if (end == End::Stop)
            plot->stop();
        else if (end == End::Destroy)
            plot.reset();
        else
            GlobalQueue::shutdown(); // as when the application object goes; the plot is still there
        if (end == End::Quit) {
            EXPECT_LT(took.elapsed(), kPrompt) << "the shutdown waited for the reading";
            GlobalQueue::reopenForTesting();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !LongSound::isOpenHere(path); }, kPrompt))
            << "the source is still being read";
        QTest::qWait(100);
        EXPECT_FALSE(reported);
        if (plot) {
            EXPECT_FALSE(plot->isFinished());
            plot->start(); // a stopped plot stays stopped
            QTest::qWait(200);
            EXPECT_FALSE(LongSound::isOpenHere(path));
        }
    }
}

TEST(SnapshotStream, ThumbnailIsDecodedOnRequestAndAnnounced)
{
    IM_SnapshotStreamMgr &manager = IM_SnapshotStreamMgr::commonSnapshotStreamMgr();
    const IM_MediaItemPtr item = generatedItem(TestMedia::Kind::Mp4H264Aac, true, true);
    IM_SnapshotStream *stream = manager.snapshotStreamOfMediaItem(item, QSize(79, 49));
    ASSERT_TRUE(stream);
    EXPECT_EQ(manager.snapshotStreamOfMediaItem(item, QSize(79, 49)), stream);
    EXPECT_EQ(manager.snapshotStreamOfMediaItem(nullptr, QSize(79, 49)), nullptr);

    int announced = 0;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ThumbnailDataChanged"), nullptr, [&](const Notification &) { ++announced; });
    EXPECT_TRUE(stream->thumbnailAtTime(1000, 2000, false).isNull()); // not asked to decode
    EXPECT_FALSE(stream->isDecoding());
    EXPECT_TRUE(stream->thumbnailAtTime(1000, 2000, true).isNull());
    EXPECT_TRUE(stream->isDecoding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced == 1; }, PlayerTestSupport::kPlayerWait));
    const QImage picture = stream->thumbnailAtTime(1000, 2000, false);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(79, 49));
    EXPECT_FALSE(stream->thumbnailAtTime(1010, 2000, false).isNull()); // same 40 ms cell

    // Dropping the item cancels a decode under way: nothing is announced for it.
    stream->thumbnailAtTime(1500, 2000, true);
    manager.UninitThumbDecodeOfMediaItem(item);
    EXPECT_EQ(manager.streamCount(), 0);
    QTest::qWait(500);
    EXPECT_EQ(announced, 1);
}
