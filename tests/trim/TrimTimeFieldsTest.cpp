// The read-out's split of a time into hours, minutes, seconds and 40 ms frames. A player gives a frame's
// start as a double, often a hair short of its millisecond; the read-out names the frame the play head
// and a cut take that time for.
#include "TrimTimeFields.h"
#include "TimelineTime.h"

#include <gtest/gtest.h>

TEST(TrimTimeFields, FromSecondsNamesTheFrameTheTimelineTakesTheTimeFor)
{
    const struct
    {
        double seconds;
        int hours, minutes, secs, frames;
    } cases[] = {
        {0, 0, 0, 0, 0},
        {7.28, 0, 0, 7, 7},
        {7.2799999999999994, 0, 0, 7, 7}, // 93184 / 12800 s as a player computes it
        {7.279, 0, 0, 7, 6},
        {59.9999999999999, 0, 1, 0, 0},
        {3723.52, 1, 2, 3, 13},
        {-1.5, 0, 0, -1, -12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        const TrimTimeFields f = TrimTimeFields::fromSeconds(c.seconds);
        EXPECT_EQ(f.hours, c.hours);
        EXPECT_EQ(f.minutes, c.minutes);
        EXPECT_EQ(f.seconds, c.secs);
        EXPECT_EQ(f.frames, c.frames);
        // The frame named is the one the timeline's millisecond lies in.
        const qint64 ms = TimelineTime::toMs(c.seconds);
        if (ms >= 0) {
            EXPECT_EQ(TrimTimeFields::stepFrames(ms, 0), f.toMs());
        }
    }
}
