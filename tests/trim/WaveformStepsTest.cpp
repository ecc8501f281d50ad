// The walk of a waveform's peaks when it is drawn: never a zero step, never a peak outside the data.
#include "WaveformSteps.h"

#include <gtest/gtest.h>

TEST(WaveformSteps, StepsAreNeverZero)
{
    struct Case
    {
        qint64 endMs, count, twoPixelMs, perSample, perStep;
    };
    const QList<Case> cases {
        {2000, 200, 27, 10, 2}, // 10 ms a peak, two pixels are 27 ms: 2 peaks a step
        {2000, 200, 3, 10, 1}, // zoomed in: one peak a step
        {30, 200, 3, 1, 3}, // more peaks than milliseconds: a peak still counts as 1 ms
        {0, 5, 0, 1, 1}, // nothing to cover
        {2000, 0, 27, 1, 27}, // no peaks
        {2000, 200, -5, 10, 1}, // a negative pixel time (zoom beyond the scale)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.endMs << " ms, " << c.count << " peaks");
        const WaveformSteps steps = WaveformSteps::compute(c.endMs, c.count, c.twoPixelMs);
        EXPECT_EQ(steps.perSample, c.perSample);
        EXPECT_EQ(steps.perStep, c.perStep);
    }
}

TEST(WaveformSteps, PeakReadsOnlyExistingSamples)
{
    const QList<int> samples {3, 200, 7, 9, 255};
    EXPECT_EQ(WaveformSteps::peakOf(samples, 0, 2), 200);
    EXPECT_EQ(WaveformSteps::peakOf(samples, 3, 10), 255); // the step runs past the end
    EXPECT_EQ(WaveformSteps::peakOf(samples, 5, 3), 0);
    EXPECT_EQ(WaveformSteps::peakOf(samples, -2, 3), 3); // only sample 0 of -2 .. 0 exists
    EXPECT_EQ(WaveformSteps::peakOf({}, 0, 4), 0);
}
