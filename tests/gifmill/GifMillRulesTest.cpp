#include "GifMill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(GifMillRules, VideoSpan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double start, duration, video;
        double expectStart, expectDuration;
        int expectFrames;
    };
    const Case cases[] = {
        {0, 0, 2, 0, 2, 8}, // 0: the whole video
        {0, 0, 16, 0, 10, 40}, // whole video longer than 15 s: cut to 10 s
        {0, 20, 16, 0, 10, 40}, // past the video's length: its length, then cut
        {0, 15, 16, 0, 15, 60}, // 15 s exactly stays
        {2, 0, 16, 2, 14, 56}, // the whole video from 2 s ends at the end
        {1, 5, 2, 1, 1, 4}, // a span past the end is clamped to the video
        {1.5, 1, 2, 1.5, 0.5, 2}, // likewise
        {3, 1, 2, 3, 0, 0}, // starting after the end: nothing
        {0, 0.2, 2, 0, 0.2, 0}, // shorter than one frame step: no frame
        {-3, 1, 2, 0, 1, 4}, // negative start is 0
        {0, -1, 2, 0, 0, 0}, // negative duration: nothing
        {0, 1, 0, 0, 0, 0}, // unknown video length: nothing
        {nan, 1, 2, 0, 0, 0}, // not a number: nothing
        {0, nan, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const GifMill::Span span = GifMill::videoSpan(c.start, c.duration, c.video);
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " duration " << c.duration << " video " << c.video);
        EXPECT_EQ(span.frameCount, c.expectFrames);
        if (c.expectFrames > 0) {
            EXPECT_DOUBLE_EQ(span.start, c.expectStart);
            EXPECT_DOUBLE_EQ(span.duration, c.expectDuration);
        }
    }
}

TEST(GifMillRules, FrameSizeCapFollowsTheDisplayedWidth)
{
    struct Case
    {
        int w, h;
        double capW, capH;
    };
    const Case cases[] = {
        {1280, 720, 1280 / 3.0, 240}, {1001, 300, 1001 / 3.0, 100}, {1000, 100, 500, 50},
        {501, 100, 250.5, 50},        {500, 100, 500, 100},         {120, 600, 120, 600},
    };
    for (const Case &c : cases) {
        double w = 0, h = 0;
        GifMill::frameSizeCap(c.w, c.h, &w, &h);
        EXPECT_DOUBLE_EQ(w, c.capW) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(h, c.capH) << c.w << "x" << c.h;
    }
}

TEST(GifMillRules, DelayInCentiseconds)
{
    const std::pair<double, int> cases[] = {
        {0, 30},    {-1, 30},   {std::numeric_limits<double>::quiet_NaN(), 30},
        {0.25, 25}, {0.3, 30},  {0.5, 50},
        {1.0, 100}, {0.001, 1}, {1e9, 65535},
    };
    for (const auto &[seconds, centiseconds] : cases)
        EXPECT_EQ(GifMill::delayCentiseconds(seconds), centiseconds) << seconds;
}
