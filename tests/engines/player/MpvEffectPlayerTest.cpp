#include "MpvEffectPlayer.h"
#include "HighLevelSubWindow.h"
#include "IM_EffectPlayerDelegate.h"
#include "IM_EffectPlayerLoadDelegate.h"
#include "IM_MediaItem.h"
#include "MediaProbe.h"
#include "PlayerTestSupport.h"
#include "TestMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace PlayerTestSupport;

namespace {

// Generous: the player decodes on its own threads, which a busy machine (or a sanitized build) slows.
constexpr int kWait = PlayerTestSupport::kPlayerWait;

std::unique_ptr<MpvEffectPlayer> makePlayer(bool withSource = true)
{
    MpvEffectPlayer::Settings settings;
    settings.audioOutput = QStringLiteral("null");
    return std::make_unique<MpvEffectPlayer>(QSize(320, 240), withSource ? QSize(320, 240) : QSize(), settings);
}

// Waits until the shown frame (after the last change) has the output part at the expected level.
double outputLevel(const MpvEffectPlayer &player)
{
    return meanLevel(player.currentFrame(), player.frameLayout().outputPart);
}

double sourceLevel(const MpvEffectPlayer &player)
{
    return meanLevel(player.currentFrame(), player.frameLayout().sourcePart);
}

// Loads the grey clip to repeat and waits for its first picture; null if none came.
IM_MediaItemPtr showRepeatedGrey(MpvEffectPlayer &player)
{
    IM_MediaItemPtr item = videoItem(greyClip(), 160, 120);
    player.setRepeatPlayMode(true);
    player.setMediaItem(item);
    if (!QTest::qWaitFor([&] { return outputLevel(player) > 100; }, kWait))
        return {};
    return item;
}

} // namespace

TEST(MpvEffectPlayer, PlaysPausesSeeksAndStepsWithReportsOnTheMainThread)
{
    auto player = makePlayer();
    ASSERT_TRUE(player->isValid());
    RecordingDelegate delegate;
    player->setDelegate(&delegate);
    player->setMediaItem(videoItem(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), 320, 240));
    player->setTrimsPlayMode(true);
    EXPECT_TRUE(player->isStop());
    EXPECT_DOUBLE_EQ(player->length(), 2.0);

    // The first frame is shown while stopped, before anything plays.
    QSignalSpy frames(player.get(), &MpvEffectPlayer::frameChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->currentFrame().isNull(); }, kWait));
    EXPECT_EQ(player->currentFrame().size(), QSize(640, 240)); // output and source side by side

    player->play();
    EXPECT_TRUE(player->isPlay());
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.starts == 1; }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->realProgressTime() > 0.2; }, kWait));
    EXPECT_GT(delegate.progress, 0);

    player->pause();
    EXPECT_TRUE(player->isPause());
    player->seekVirtualPlayTime(1.0);
    EXPECT_DOUBLE_EQ(player->virtualProgressTime(), 1.0);
    QTest::qWait(300); // a paused player must stay where it was sought
    EXPECT_NEAR(player->realProgressTime(), 1.0, 0.001);

    player->forward();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->realProgressTime() > 1.02; }, kWait));
    EXPECT_NEAR(player->realProgressTime(), 1.04, 0.011); // one frame at 25 fps
    EXPECT_TRUE(player->isPause());

    // A step asked for while a seek still runs moves on from the sought frame, not onto it.
    player->seekRealPlayTime(0.6);
    player->forward();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->realProgressTime() > 0.62; }, kWait));
    EXPECT_NEAR(player->realProgressTime(), 0.64, 0.011);

    // Playing to the end stops and says so once.
    player->seekRealPlayTime(1.8);
    player->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stops == 1; }, kWait));
    EXPECT_TRUE(player->isStop());
    QTest::qWait(100);
    EXPECT_EQ(delegate.stops, 1);

    // Playing again after the end starts from the beginning.
    player->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.starts == 2; }, kWait));
    EXPECT_LT(player->realProgressTime(), 1.0);
    player->stop();
    EXPECT_TRUE(player->isStop());
    EXPECT_DOUBLE_EQ(player->realProgressTime(), 0.0);
    EXPECT_FALSE(delegate.offMainThread);
}

// mpv waits a while for a shown frame to be drawn, then takes it as drawn: a main thread busy for
// longer must still draw it once it gets to it, or the picture stays on the frame before.
TEST(MpvEffectPlayer, AFrameShownWhileTheMainThreadIsBusyIsDrawn)
{
    auto player = makePlayer(false);
    player->setMediaItem(videoItem(rampClip(), 64, 48));
    player->seekRealPlayTime(0.4);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !player->currentFrame().isNull() && std::abs(outputLevel(*player) - rampLevelAt(0.4)) < 6; },
        kWait));
    player->seekRealPlayTime(1.0);
    QThread::msleep(1500); // busy, as on a loaded machine: mpv shows the sought frame meanwhile
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(outputLevel(*player) - rampLevelAt(1.0)) < 6; }, kWait))
        << "level " << outputLevel(*player);
}

TEST(MpvEffectPlayer, TrimsPlayTheSectionsEndToEnd)
{
    auto player = makePlayer();
    IM_MediaItemPtr item = videoItem(rampClip(), 64, 48);
    // Kept: 0.2..0.7 and 1.2..1.6 of the source.
    item->addTrimSection(TrimSection::create(0.2, 0.5));
    item->addTrimSection(TrimSection::create(1.2, 0.4));
    player->setMediaItem(item);
    player->setTrimsPlayMode(true);
    EXPECT_NEAR(player->virtualLength(), 0.9, 1e-9);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->currentFrame().isNull(); }, kWait));
    // Virtual 0.7 lies 0.2 s into the second section: source time 1.4, whose frame the picture shows.
    player->seekVirtualPlayTime(0.7);
    EXPECT_NEAR(player->realProgressTime(), 1.4, 1e-9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(sourceLevel(*player) - rampLevelAt(1.4)) < 6; }, kWait));

    // A real time that the trims leave out goes to the next kept part.
    player->seekRealPlayTime(1.0);
    EXPECT_NEAR(player->virtualProgressTime(), 0.5, 1e-9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(sourceLevel(*player) - rampLevelAt(1.2)) < 6; }, kWait));

    // Outside trims mode the whole source plays and real times are the source's own.
    player->setTrimsPlayMode(false);
    player->seekRealPlayTime(1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(sourceLevel(*player) - rampLevelAt(1.0)) < 6; }, kWait));

    // Changed sections are taken up.
    player->setTrimsPlayMode(true);
    item->removeAllTrimSections();
    item->addTrimSection(TrimSection::create(1.0, 0.5));
    player->updateTrimsInfo();
    EXPECT_NEAR(player->virtualLength(), 0.5, 1e-9);
    player->seekVirtualPlayTime(0.2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(sourceLevel(*player) - rampLevelAt(1.2)) < 6; }, kWait));
}

// A transport stream whose clock wraps, so that it starts below zero, and whose sound starts 0.5 s
// before its picture: its time line starts at its first picture, as the conversion cuts it, and a
// time shows the frame at that time from there, before the wrap and after it. mpv counts such a
// file from its earliest timestamp, the sound's: the window showed frames half a second early.
TEST(MpvEffectPlayer, AClockThatWrapsWithTheSoundAheadCountsFromTheFirstPicture)
{
    const std::string path = TestMedia::cachedFfmpeg(
        "player-wrap-sound-ahead.ts",
        {"-itsoffset",
         "0.5",
         "-f",
         "lavfi",
         "-i",
         "color=c=gray:s=160x120:r=25:d=3,format=yuv420p,geq=lum='16+6*if(lt(X,W/2),mod(N,32),floor(N/32))'"
         ":cb=128:cr=128",
         "-f",
         "lavfi",
         "-i",
         "sine=frequency=440:sample_rate=48000:duration=3.5",
         "-c:v",
         "libx264",
         "-preset",
         "ultrafast",
         "-qp",
         "10",
         "-g",
         "25",
         "-c:a",
         "mp2",
         "-muxdelay",
         "0",
         "-output_ts_offset",
         "95442.2",
         "-f",
         "mpegts"});
    const ZQMediaFileInfoPtr info = MediaProbe::probeFile(QString::fromStdString(path));
    ASSERT_TRUE(info && !info->programInfos.isEmpty());
    ASSERT_LT(info->startTime, 0.0);
    ASSERT_NEAR(info->leadIn, 0.5, 0.05);
    // The sound ahead is no part of the item: it runs from the first picture to the last.
    EXPECT_NEAR(info->programInfos.first().mediaLength, 3.0, 0.05);
    auto player = makePlayer(false);
    player->setTrimsPlayMode(true);
    player->setMediaItem(IM_MediaItem::create(info->programInfos.first(), info));
    const auto shownFrame = [&] {
        const QImage image = player->currentFrame();
        const QRect part = player->frameLayout().outputPart.intersected(image.rect());
        return TestMedia::numberedFrameInPicture(image.constBits(), int(image.bytesPerLine()), part.x(), part.y(),
                                                 part.width(), part.height());
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 0; }, kWait)) << "shows frame " << shownFrame();
    // The clock wraps 1.02 s into the time line.
    for (const double t : {1.0, 0.2, 2.0}) {
        player->seekRealPlayTime(t);
        const int n = int(std::lround(t * 25));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return shownFrame() == n && std::abs(player->realProgressTime() - t) < 0.0005; }, kWait))
            << "at " << t << " s shows frame " << shownFrame() << " at " << player->realProgressTime() << " s";
    }
}

TEST(MpvEffectPlayer, BrightnessChangesTheOutputPictureOnly)
{
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "paused");
        auto player = makePlayer();
        IM_MediaItemPtr item = showRepeatedGrey(*player);
        ASSERT_TRUE(item);
        const double before = outputLevel(*player);
        const double sourceBefore = sourceLevel(*player);
        if (playing)
            player->play();

        // The first value adds the colour step; later ones change it in place (live while playing).
        player->setBrightness(20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(outputLevel(*player) - (before + 25)) < 8; }, kWait));
        player->setBrightness(80);
        ASSERT_TRUE(QTest::qWaitFor([&] { return outputLevel(*player) > before + 80; }, kWait));
        EXPECT_NEAR(sourceLevel(*player), sourceBefore, 3);
        EXPECT_EQ(item->effect().brightness, 80);

        // A seek makes mpv build the graph again: the value must survive it.
        player->seekVirtualPlayTime(0.5);
        QTest::qWait(300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return outputLevel(*player) > before + 80; }, kWait));

        player->setBrightness(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(outputLevel(*player) - before) < 3; }, kWait));
    }
}

// A colour change while playing goes to the running graph; the repeat's loop makes mpv build the
// graph again, which must keep the new value.
TEST(MpvEffectPlayer, AColourChangeWhilePlayingOutlivesTheRepeatsLoop)
{
    auto player = makePlayer();
    ASSERT_TRUE(showRepeatedGrey(*player));
    const double before = outputLevel(*player);
    player->play();
    player->setBrightness(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(outputLevel(*player) - (before + 25)) < 8; }, kWait));
    player->setBrightness(80);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outputLevel(*player) > before + 80; }, kWait));

    // Past the loop and some way into the next round.
    double latest = player->realProgressTime();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const double now = player->realProgressTime();
            const bool wrapped = now + 0.5 < latest;
            latest = std::max(latest, now);
            return wrapped;
        },
        kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->realProgressTime() > 0.4; }, kWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return outputLevel(*player) > before + 80; }, kWait))
        << "level " << outputLevel(*player) << " from " << before;
}

TEST(MpvEffectPlayer, SnapshotWritesTheOutputPictureAsJpeg)
{
    QTemporaryDir dir;
    auto player = makePlayer();
    player->setMediaItem(videoItem(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), 320, 240));
    const QString path = dir.filePath(QStringLiteral("snap_00000.jpg"));
    EXPECT_FALSE(player->snapToFile(path, 1)) << "nothing loaded yet";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player->currentFrame().isNull(); }, kWait));

    EXPECT_FALSE(player->snapToFile(path, 2)) << "only JPEG";
    QSignalSpy written(player.get(), &MpvEffectPlayer::snapshotWritten);
    ASSERT_TRUE(player->snapToFile(path, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.size() == 1; }, kWait));
    EXPECT_TRUE(written.first().at(1).toBool());
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(320, 240)); // the output picture alone, at its own size

    // A folder that does not exist: reported, no file.
    const QString nowhere = dir.filePath(QStringLiteral("missing/snap.jpg"));
    ASSERT_TRUE(player->snapToFile(nowhere, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.size() == 2; }, kWait));
    EXPECT_FALSE(written.last().at(1).toBool());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST(MpvEffectPlayer, ReplacementAudioIsReportedOnce)
{
    auto player = makePlayer(false);
    RecordingLoadDelegate loads;
    player->setLoadDelegate(&loads);
    EXPECT_FALSE(player->changedAudioFile(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp3)))) << "no item";
    player->setMediaItem(videoItem(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), 320, 240));
    EXPECT_FALSE(player->changedAudioFile(QStringLiteral("/nonexistent/voice.mp3")));

    // Asked before the item has loaded: the report comes once the file is in.
    ASSERT_TRUE(player->changedAudioFile(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp3))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.errors.size() == 1; }, kWait));
    EXPECT_EQ(loads.errors.first(), QString());

    // Asked again while playing: one more report.
    player->play();
    ASSERT_TRUE(player->changedAudioFile(QString::fromStdString(TestMedia::path(TestMedia::Kind::Wav))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.errors.size() == 2; }, kWait));
    EXPECT_EQ(loads.errors.last(), QString());
    player->clearAudioFile();
    QTest::qWait(200);
    EXPECT_EQ(loads.errors.size(), 2);
}

TEST(MpvEffectPlayer, DestroyingAPlayingPlayerIsQuiet)
{
    RecordingDelegate delegate;
    {
        auto player = makePlayer();
        player->setDelegate(&delegate);
        player->setMediaItem(videoItem(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), 320, 240));
        player->play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.starts == 1; }, kWait));
        ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.progress > 2; }, kWait));
    }
    const int progress = delegate.progress;
    QTest::qWait(300);
    EXPECT_EQ(delegate.progress, progress);
    EXPECT_EQ(delegate.stops, 0);

    // The delegate may also go first.
    auto player = makePlayer();
    {
        RecordingDelegate shortLived;
        player->setDelegate(&shortLived);
        player->setMediaItem(videoItem(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), 320, 240));
        player->play();
    }
    EXPECT_EQ(player->delegate(), nullptr);
    QTest::qWait(300);
}

TEST(MpvEffectPlayer, AFileThatCannotPlayStopsTheRequest)
{
    auto player = makePlayer();
    RecordingDelegate delegate;
    player->setDelegate(&delegate);
    QTemporaryDir dir;
    const QString bogus = dir.filePath(QStringLiteral("bogus.mp4"));
    QFile file(bogus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a video");
    file.close();
    RecordingLoadDelegate loads;
    player->setLoadDelegate(&loads);
    player->setMediaItem(videoItem(bogus, 320, 240));
    // A replacement audio file waiting for the item is answered too, so nobody waits for ever.
    ASSERT_TRUE(player->changedAudioFile(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp3))));
    player->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stops == 1; }, kWait));
    EXPECT_TRUE(player->isStop());
    EXPECT_EQ(delegate.starts, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.errors.size() == 1; }, kWait));
    EXPECT_FALSE(loads.errors.first().isEmpty());
}

TEST(MpvEffectPlayer, PictureEditsReachTheOutputPictureOnly)
{
    QTemporaryDir dir;
    const QString markPath = dir.filePath(QStringLiteral("mark.png"));
    QImage mark(16, 16, QImage::Format_RGB32);
    mark.fill(QColor(0, 255, 0));
    ASSERT_TRUE(mark.save(markPath));

    auto player = makePlayer();
    IM_MediaItemPtr item = videoItem(greyClip(), 160, 120);
    player->setMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outputLevel(*player) > 100; }, kWait));

    // An image watermark over the left half of the output: green there, grey in the source.
    player->setWatermarkType(1);
    ASSERT_TRUE(player->setWatermarkImagePath(markPath));
    ASSERT_TRUE(player->setWatermarkRect({0, 0, 80, 120}));
    const auto leftHalf = [&] {
        const QRect part = player->frameLayout().outputPart;
        return meanLevel(player->currentFrame(), QRect(part.topLeft(), QSize(part.width() / 2, part.height())));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return leftHalf() > 200; }, kWait));
    EXPECT_NEAR(sourceLevel(*player), 128, 10);

    // The subtitle overlay's refresh has the views draw the shown frame again.
    QSignalSpy redraws(player.get(), &MpvEffectPlayer::frameChanged);
    HighLevelSubWindow::window().reFresh();
    EXPECT_EQ(redraws.size(), 1);

    // A quarter turn makes the output portrait; the frame follows.
    player->rotateRight();
    EXPECT_EQ(player->outputPictureSize(), QSize(120, 160));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->currentFrame().size() == QSize(240, 160); }, kWait));
    EXPECT_EQ(player->frameLayout().outputPart, QRect(0, 0, 120, 160));
}
