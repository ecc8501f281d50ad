// Time to pixels and back at the zoom bands, and the zoom that fits a length into a width.
#include "TimelineRuler.h"

#include <gtest/gtest.h>

#include <QList>

TEST(TimelineRuler, BandsGiveUnitAndWidth)
{
    struct Case
    {
        double zoom;
        qint64 unit;
        double width;
    };
    const QList<Case> cases {{0, 200, 150},     {120, 200, 30},    {120.5, 1000, 149.5},
                             {304, 5000, 86},   {360, 5000, 30},   {400, 30000, 140},
                             {600, 150000, 60}, {780, 900000, 30}, {780.5, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        TimelineRuler ruler;
        ruler.setZoom(c.zoom);
        EXPECT_EQ(ruler.timeUnit(), c.unit);
        EXPECT_DOUBLE_EQ(ruler.rulerUnit(), c.width);
    }
}

// Labels read hours, minutes, seconds and frames; how many ticks carry one follows the unit's width.
TEST(TimelineRuler, TickLabelsShowFramesOnlyWhenFineAndThinOutAsTheUnitNarrows)
{
    struct Case
    {
        double zoom;
        qint64 tick;
        const char *label;
    };
    const QList<Case> cases {
        {0, 1, "00:00:00:05"},   {0, 6, "00:00:01:05"},   {0, 5, "00:00:01:00"}, // 150 px: each tick
        {60, 1, ""},             {60, 2, "00:00:00:10"},                         // 90 px: every second
        {100, 2, ""},            {100, 4, "00:00:00:20"},                        // 50 px: every fourth
        {120, 4, "00:00:00:20"}, {125, 3, "00:00:03:00"},                        // no frames past 120
        {304, 3, ""},            {304, 2, "00:00:10:00"},                        // the default zoom
        {380, 1, "00:00:30:00"}, {400, 1, ""},           {400, 2, "00:01:00:00"},
        {780, 4, "01:00:00:00"}, {780, 2, ""},           {780.5, 4, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " tick " << c.tick);
        TimelineRuler ruler;
        ruler.setZoom(c.zoom);
        EXPECT_EQ(ruler.tickLabel(c.tick * ruler.timeUnit(), c.tick).toStdString(), c.label);
    }
}

TEST(TimelineRuler, ConvertsBothWaysWithItsRounding)
{
    TimelineRuler ruler;
    EXPECT_DOUBLE_EQ(ruler.zoom(), 304);
    EXPECT_EQ(ruler.pixelToTime(86), 5000);
    EXPECT_EQ(ruler.timeToPixel(5000), 86);
    EXPECT_EQ(ruler.pixelToTime(43), 2500);
    EXPECT_EQ(ruler.pixelToTime(-43), -2500);
    ruler.setZoom(0); // 1.333... ms per pixel
    EXPECT_EQ(ruler.pixelToTime(1), 1);
    EXPECT_EQ(ruler.pixelToTime(2), 3);
    ruler.setZoom(120); // 200 ms per 30 pixels: 100 ms is 15 px, 20 ms is 3 px
    EXPECT_EQ(ruler.timeToPixel(100), 15);
    // Halves go to the even pixel: 10 ms is 1.5 px, 30 ms is 4.5 px.
    EXPECT_EQ(ruler.timeToPixel(10), 2);
    EXPECT_EQ(ruler.timeToPixel(30), 4);
    ruler.setZoom(900); // beyond the coarsest zoom: nothing to divide by
    EXPECT_EQ(ruler.pixelToTime(100), 0);
    EXPECT_EQ(ruler.timeToPixel(100), 0);
}

TEST(TimelineRuler, FindsTheZoomThatFitsALength)
{
    EXPECT_NEAR(TimelineRuler::findZoomWithTime(60000, 800), 323.333333, 1e-5);
    EXPECT_DOUBLE_EQ(TimelineRuler::findZoomWithTime(1000, 150 * 5), 0); // 200 ms per 150 px
    EXPECT_EQ(TimelineRuler::findZoomWithTime(0, 800), -1);
    EXPECT_EQ(TimelineRuler::findZoomWithTime(-5, 800), -1);
    EXPECT_EQ(TimelineRuler::findZoomWithTime(100, 800), -1); // would need more than 150 px per 200 ms
    EXPECT_EQ(TimelineRuler::findZoomWithTime(900000LL * 1000, 800), -1); // fewer than 30 px per 900 s
    // The fitted zoom maps the length onto the width.
    TimelineRuler ruler;
    ruler.setZoom(TimelineRuler::findZoomWithTime(4250, 640));
    EXPECT_NEAR(ruler.timeToPixel(4250), 640, 1);
}
