// Typed times a hair away from a frame's start, as the trim window seeks them: each shows the first
// frame at or after its time at the first try. A time 5 ms before a frame lands on that frame at the
// very time mpv was sent to (the seek goes 5 ms past the time asked for), which is no sign that the
// seek found nothing; a time under a millisecond after a frame's start lands a little less than a
// frame later, which is on time. Taken for a seek that found nothing or a late one, each was sent again
// from further back up to six times, and the longest lead stayed for the file's other seeks. The
// clips show their frame numbers, so each check reads the picture itself.
#include "IM_MediaItem.h"
#include "MediaProbe.h"
#include "MpvEffectPlayer.h"
#include "NumberedPicture.h"
#include "PlayerTestSupport.h"
#include "TestMedia.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kWait = PlayerTestSupport::kPlayerWait;

enum class Source { Mp4, ProgramStream, TransportStream };

struct Clip
{
    const char *name;
    Source source;
};

void PrintTo(const Clip &clip, std::ostream *out)
{
    *out << clip.name;
}

class SeekLanding : public ::testing::TestWithParam<Clip>
{
protected:
    void SetUp() override
    {
        const Source source = GetParam().source;
        const std::string path = source == Source::Mp4
            ? TestMedia::numberedClipWithClockAt(".mp4", 0.0, 2)
            : TestMedia::path(source == Source::ProgramStream ? TestMedia::Kind::CamcorderMpeg2Ps
                                                              : TestMedia::Kind::CamcorderMpeg2Ts);
        frame = source == Source::Mp4 ? 1.0 / 25 : 1001.0 / 30000;
        item = probedVideoItem(QString::fromStdString(path));
        ASSERT_TRUE(item);
        player = silentTrimPlayer(QSize(160, 120));
        ASSERT_TRUE(player->isValid());
        player->setMediaItem(item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == 0 && !player->isLanding(); }, kWait));
    }

    int shownFrame() const { return numberedFrameShown(*player); }

    ::testing::AssertionResult seekShows(double t) { return seekShowsFirstFrameFrom(*player, t, frame, kWait); }

    double frame = 0.04;
    IM_MediaItemPtr item;
    std::unique_ptr<MpvEffectPlayer> player;
};

} // namespace

// Times 5 ms before a frame (at a key frame and inside a group) and 0.6 to 0.9 ms after a frame's
// start, each on the millisecond as a person types them. The first seek of a file sought by guessing
// may land past the key frame before its time and be sent again once from further back (a lead of a
// second reaches over these clips' groups); every other one lands at its first try.
TEST_P(SeekLanding, ATimeAHairFromAFrameLandsAtTheFirstTry)
{
    // On the 25 fps clip frames start on whole milliseconds (key frames at frames 0 and 25). On the
    // 29.97 fps clips frame 30 starts at 1001.0 ms; frames 17, 53, 2 and 38 start 0.77, 0.57, 0.27 and
    // 0.07 ms before 568, 1769, 67 and 1268 ms, and the frames after them are key frames; frames 3, 6,
    // 9 and 12 start 0.9, 0.8, 0.7 and 0.6 ms before 101, 201, 301 and 401 ms.
    const std::vector<double> times = GetParam().source == Source::Mp4
        ? std::vector<double> {0.995, 0.435, 1.515, 0.235}
        : std::vector<double> {0.568, 0.996, 1.769, 0.067, 1.268, 0.101, 0.201, 0.301, 0.401};
    bool first = true;
    for (const double t : times) {
        SCOPED_TRACE(t);
        const int before = player->seeksSentAgain();
        ASSERT_TRUE(seekShows(t));
        const int again = player->seeksSentAgain() - before;
        if (first && GetParam().source != Source::Mp4)
            EXPECT_LE(again, 1) << "the seek was sent again " << again << " times";
        else
            EXPECT_EQ(again, 0) << "the seek was sent again " << again << " times";
        // The lead a file keeps is the one its seeks needed, not the longest tried.
        EXPECT_LE(player->demuxerLead(), 1.0);
        first = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, SeekLanding,
                         ::testing::Values(Clip {"Mp4", Source::Mp4}, Clip {"ProgramStream", Source::ProgramStream},
                                           Clip {"TransportStream", Source::TransportStream}),
                         [](const ::testing::TestParamInfo<Clip> &info) { return std::string(info.param.name); });
