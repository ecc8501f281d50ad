// Seeks inside long groups of pictures of transport and program streams, which mpv seeks by guessing
// from their timestamps: the demuxer lands past the key frame before the time and the decoder drops
// every picture up to the next one, 10 s later. A typed time, a step and a drag must still show the
// picture at their time and report that time, as in an MP4; also across a wrap of a transport
// stream's 33-bit clock. The timeline's thumbnails inside a group are the pictures of their times too.
// The clips show their frame numbers, so each check reads the picture itself.
#include "IM_MediaItem.h"
#include "IM_SnapshotStreamMgr.h"
#include "LongGopClips.h"
#include "MediaProbe.h"
#include "MpvEffectPlayer.h"
#include "NumberedPicture.h"
#include "PlayerTestSupport.h"
#include "TestMedia.h"
#include "TrimSection.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr int kLongGopLandingWait = PlayerTestSupport::kPlayerWait;
constexpr double kFrame = 1.0 / LongGopClips::kFrameRate;

class LongGopSeek : public ::testing::TestWithParam<LongGopClips::Clip>
{
protected:
    void SetUp() override
    {
        item = probedVideoItem(LongGopClips::path(GetParam().kind));
        ASSERT_TRUE(item);
        player = silentTrimPlayer(QSize(160, 120));
        ASSERT_TRUE(player->isValid());
    }

    // On the item's time line, which starts at the first picture.
    double frameTime(int n) const { return n * kFrame; }
    int frameFrom(double t) const { return std::max(0, int(std::ceil(t / kFrame - 1e-6))); }

    int shownFrame() const { return numberedFrameShown(*player); }

    ::testing::AssertionResult seekShows(double t)
    {
        return seekShowsFirstFrameFrom(*player, t, kFrame, kLongGopLandingWait);
    }

    IM_MediaItemPtr item;
    std::unique_ptr<MpvEffectPlayer> player;
};

} // namespace

// Typed times inside the first group and the second, then single frames forward and back from one
// of them and across the wrap of the clock, where there is one.
TEST_P(LongGopSeek, TypedTimesAndStepsShowTheirFrame)
{
    player->setMediaItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 0; }, kLongGopLandingWait));
    for (const double t : {4.0, 7.48, 2.0, 11.0, 9.96})
        ASSERT_TRUE(seekShows(t));
    ASSERT_TRUE(seekShows(3.52));
    for (int step = 1; step <= 4; ++step)
        ASSERT_TRUE(seekShows(3.52 + step * kFrame));
    for (int step = 1; step <= 8; ++step)
        ASSERT_TRUE(seekShows(3.68 - step * kFrame));
}

// A trimmed item starting inside a group shows that section's own first picture.
TEST_P(LongGopSeek, ASectionStartingInsideAGroupShowsItsFirstFrame)
{
    item->addTrimSection(TrimSection::create(5.0, 3.0));
    player->setMediaItem(item);
    const int first = frameFrom(5.0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shownFrame() == first && std::abs(player->realProgressTime() - frameTime(first)) < 0.0005; },
        kLongGopLandingWait))
        << "shows frame " << shownFrame() << " at " << player->realProgressTime() << " s";
    // A typed time inside the section, too (virtual time: from the section's start).
    player->seekVirtualPlayTime(1.52);
    const int typed = frameFrom(6.52);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shownFrame() == typed && std::abs(player->realProgressTime() - frameTime(typed)) < 0.0005; },
        kLongGopLandingWait))
        << "shows frame " << shownFrame() << " at " << player->realProgressTime() << " s";
}

// The timeline's thumbnails at times inside a group, on the 40 ms grid the strip asks for.
TEST_P(LongGopSeek, ThumbnailsInsideAGroupShowTheirFrames)
{
    IM_SnapshotStreamMgr &manager = IM_SnapshotStreamMgr::commonSnapshotStreamMgr();
    IM_SnapshotStream *stream = manager.snapshotStreamOfMediaItem(item, QSize(160, 120));
    ASSERT_TRUE(stream);
    for (const qint64 ms : {2000, 4000, 7480, 11000, 9960}) {
        SCOPED_TRACE(ms);
        stream->thumbnailAtTime(ms, 0, true);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !stream->thumbnailAtTime(ms, 0, false).isNull(); }, kLongGopLandingWait));
        const QImage picture = stream->thumbnailAtTime(ms, 0, false).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(TestMedia::numberedFrameInPicture(picture.constBits(), int(picture.bytesPerLine()), 0, 0,
                                                    picture.width(), picture.height()),
                  int(ms / 40));
    }
    manager.UninitThumbDecodeOfMediaItem(item);
}

INSTANTIATE_TEST_SUITE_P(
    GuessedContainers, LongGopSeek,
    ::testing::Values(LongGopClips::Clip {"H264TransportStream", LongGopClips::Kind::H264Ts},
                      LongGopClips::Clip {"Mpeg2ProgramStream", LongGopClips::Kind::Mpeg2Ps},
                      LongGopClips::Clip {"WrappedClockTransportStream", LongGopClips::Kind::WrappedH264Ts}),
    [](const ::testing::TestParamInfo<LongGopClips::Clip> &info) { return std::string(info.param.name); });
