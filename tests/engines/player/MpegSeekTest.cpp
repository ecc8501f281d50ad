// Exact seeks in a camcorder's MPEG-2 clips, which mpv can seek only by guessing from their timestamps
// (program and transport streams): every seek shows the first frame at or after the time asked for,
// the frame a trim section starting there begins with, also when the item is trimmed. The clips show
// their frame numbers, so each check reads the picture itself.
#include "IM_MediaItem.h"
#include "MediaProbe.h"
#include "MpvEffectPlayer.h"
#include "PlayerTestSupport.h"
#include "TestMedia.h"
#include "TrimSection.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace PlayerTestSupport;

namespace {

constexpr int kLandingWait = 30000;
constexpr double kCamcorderFrame = 1001.0 / 30000.0;

struct Clip
{
    const char *name;
    TestMedia::Kind kind;
};

void PrintTo(const Clip &clip, std::ostream *out)
{
    *out << clip.name;
}

class MpegSeek : public ::testing::TestWithParam<Clip>
{
protected:
    void SetUp() override
    {
        const QString path = QString::fromStdString(TestMedia::path(GetParam().kind));
        const ZQMediaFileInfoPtr info = MediaProbe::probeFile(path);
        ASSERT_TRUE(info && !info->programInfos.isEmpty());
        ASSERT_FALSE(info->programInfos.first().videoStreamInfos.isEmpty());
        item = IM_MediaItem::create(info->programInfos.first(), info);
        firstFrame = info->programInfos.first().videoStreamInfos.first().startOffset;
        MpvEffectPlayer::Settings settings;
        settings.audioOutput = QStringLiteral("null");
        player = std::make_unique<MpvEffectPlayer>(QSize(360, 240), QSize(), settings);
        ASSERT_TRUE(player->isValid());
    }

    // The time of frame n on the item's time line, and the first frame at or after a time.
    double frameTime(int n) const { return firstFrame + n * kCamcorderFrame; }
    int frameFrom(double t) const { return std::max(0, int(std::ceil((t - firstFrame) / kCamcorderFrame - 1e-6))); }

    // The number the shown picture carries (-1: none yet).
    int shownFrame() const
    {
        const QImage image = player->currentFrame();
        const QRect part = player->frameLayout().outputPart.intersected(image.rect());
        return TestMedia::numberedFrameInPicture(image.constBits(), int(image.bytesPerLine()), part.x(), part.y(),
                                                 part.width(), part.height());
    }

    // Waits for the picture to settle on frame n, the player saying it shows that frame's time at
    // virtual time v.
    ::testing::AssertionResult shows(int n, double v)
    {
        const bool settled = QTest::qWaitFor(
            [&] { return shownFrame() == n && std::abs(player->virtualProgressTime() - v) < 0.0005; }, kLandingWait);
        if (settled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "shows frame " << shownFrame() << " at " << player->virtualProgressTime() << " s, not frame " << n
            << " at " << v << " s";
    }

    IM_MediaItemPtr item;
    double firstFrame = 0;
    std::unique_ptr<MpvEffectPlayer> player;
};

} // namespace

// A run of one-frame steps of the trim window forward and back, each sought as the window seeks: a
// seek that lands in the group of pictures after the right one shows a later frame (the wrong way for
// a step back), and a frame starting a hair before the time is not the one a cut there starts with.
TEST_P(MpegSeek, EverySeekShowsTheFirstFrameFromItsTime)
{
    player->setTrimsPlayMode(true);
    player->setMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 0; }, kLandingWait));

    QList<double> times;
    for (int step = 0; step <= 14; ++step)
        times << 0.40 + 0.04 * step;
    for (int step = 1; step <= 14; ++step)
        times << 0.96 - 0.04 * step;
    times << 0.04 << 1.24 << 1.64; // frames 1, 37 and 48 start 1.3, 0.1 and 0.2 ms before these
    for (const double t : times) {
        SCOPED_TRACE(t);
        player->seekVirtualPlayTime(t);
        const int n = frameFrom(t);
        ASSERT_TRUE(shows(n, frameTime(n)));
        EXPECT_NEAR(player->realProgressTime(), frameTime(n), 0.0005);
    }
}

// A trimmed item plays each of its sections from its first frame on, as its conversion keeps them:
// one section is an edit list on the file's own clock, several are played one after the other.
TEST_P(MpegSeek, EachSectionShowsItsFirstFrame)
{
    struct Case
    {
        const char *name;
        QList<QPair<double, double>> sections; // start, length
        QList<QPair<double, double>> seeks; // virtual time, real time of the frame shown from there
    };
    const Case cases[] = {
        {"one section", {{0.52, 1.0}}, {{0.0, 0.52}, {0.4, 0.92}, {0.04, 0.56}}},
        {"two sections", {{0.30, 0.40}, {1.10, 0.60}}, {{0.4, 1.10}, {0.44, 1.14}, {0.0, 0.30}, {0.36, 0.66}}},
    };
    player->setTrimsPlayMode(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        item->removeAllTrimSections();
        for (const auto &[start, length] : c.sections)
            item->addTrimSection(TrimSection::create(start, length));
        player->setMediaItem(item);
        // Without a seek the first picture is the first section's own.
        const int first = frameFrom(c.sections.first().first);
        ASSERT_TRUE(shows(first, frameTime(first) - c.sections.first().first));
        for (const auto &[at, real] : c.seeks) {
            SCOPED_TRACE(at);
            player->seekVirtualPlayTime(at);
            const int n = frameFrom(real);
            ASSERT_TRUE(shows(n, at + frameTime(n) - real));
        }
    }
}

// Played through, the sections follow one another without a frame of what lies between them, and the
// player stops at the end of the last.
TEST_P(MpegSeek, PlayingASectionGoesOnAtTheNextOnesFirstFrame)
{
    item->addTrimSection(TrimSection::create(0.20, 0.50));
    item->addTrimSection(TrimSection::create(1.20, 0.40));
    RecordingDelegate delegate;
    player->setDelegate(&delegate);
    player->setTrimsPlayMode(true);
    player->setMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == frameFrom(0.20); }, kLandingWait));

    player->seekVirtualPlayTime(0.30);
    ASSERT_TRUE(shows(frameFrom(0.50), frameTime(frameFrom(0.50)) - 0.20));
    QList<int> seen;
    QObject::connect(player.get(), &MpvEffectPlayer::frameChanged, player.get(), [&] {
        const int n = shownFrame();
        if (n >= 0 && (seen.isEmpty() || seen.last() != n))
            seen << n;
    });
    player->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stops == 1; }, kLandingWait));
    EXPECT_TRUE(player->isStop());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_GE(seen.first(), frameFrom(0.50));
    EXPECT_LE(seen.last(), frameFrom(1.60) - 1);
    for (const int n : seen)
        EXPECT_TRUE(n < frameFrom(0.70) || n >= frameFrom(1.20)) << "frame " << n << " lies between the sections";
    EXPECT_GE(seen.last(), frameFrom(1.20)) << "the second section was not played";
    EXPECT_FALSE(delegate.offMainThread);
}

INSTANTIATE_TEST_SUITE_P(Camcorder, MpegSeek,
                         ::testing::Values(Clip {"ProgramStream", TestMedia::Kind::CamcorderMpeg2Ps},
                                           Clip {"TransportStream", TestMedia::Kind::CamcorderMpeg2Ts}),
                         [](const ::testing::TestParamInfo<Clip> &info) { return std::string(info.param.name); });
