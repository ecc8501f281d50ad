#include "SliderGeometry.h"
#include "SliderBarGeometry.h"

#include <gtest/gtest.h>

TEST(SliderGeometry, SkinnedTrackIsInsetUnderTheKnobAndCutAroundOneColumn)
{
    // knob rect 15 wide, knob image 11 wide: inset 2; track image 9 x 4: caps 4, one column
    const QRectF K(30, 3, 15, 15);
    const QList<SliderGeometry::Piece> t
        = SliderGeometry::skinnedTrack(QRectF(0, 0, 100, 21), K, QSizeF(9, 4), QSizeF(11, 11), 21);
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].target, QRectF(2, 9, 4, 4)); // round((21 - 4) / 2) = 9 (8.5 rounds away from zero)
    EXPECT_EQ(t[1].source, QRectF(4, 0, 1, 4));
    EXPECT_EQ(t[1].target, QRectF(6, 9, 88, 4));
    EXPECT_EQ(t[2].source, QRectF(5, 0, 4, 4));
    EXPECT_EQ(t[2].target, QRectF(94, 9, 4, 4));

    const QList<SliderGeometry::Piece> f
        = SliderGeometry::skinnedFill(QRectF(0, 0, 100, 21), K, QSizeF(9, 4), QSizeF(11, 11), 21);
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].target, QRectF(2, 9, 4, 4));
    EXPECT_EQ(f[1].target, QRectF(6, 9, 35.5 - 4, 4)); // to the knob's centre 37.5
    // at the start nothing is filled
    EXPECT_TRUE(
        SliderGeometry::skinnedFill(QRectF(0, 0, 100, 21), QRectF(-6, 3, 15, 15), QSizeF(9, 4), QSizeF(11, 11), 21)
            .isEmpty());

    EXPECT_EQ(SliderGeometry::skinnedKnob(K, QSizeF(11, 11), 21), QRectF(32, 5, 11, 11));
}

TEST(SliderGeometry, KnobTravelAndTickMarks)
{
    EXPECT_EQ(SliderGeometry::knobRect(QSizeF(100, 21), 0.5, QSizeF(15, 15), false), QRectF(42.5, 3, 15, 15));
    EXPECT_EQ(SliderGeometry::knobRect(QSizeF(100, 21), 0, QSizeF(15, 15), true), QRectF(0, 5, 15, 17));
    EXPECT_DOUBLE_EQ(SliderGeometry::fractionAt(7.5, 100, 15), 0);
    EXPECT_DOUBLE_EQ(SliderGeometry::fractionAt(92.5, 100, 15), 1);
    EXPECT_DOUBLE_EQ(SliderGeometry::fractionAt(500, 100, 15), 1);
    EXPECT_DOUBLE_EQ(SliderGeometry::fraction(5, 0, 0), 0);
}

TEST(SliderGeometry, FlatSliderKnobSlotAndFill)
{
    // a bar lower than 21 points centres its slot as if it were 21 high
    EXPECT_EQ(SliderGeometry::flatSlot(QRectF(0, 0, 100, 12)), QRectF(0, 9.5, 100, 2));
    EXPECT_EQ(SliderGeometry::flatSlot(QRectF(0, 0, 100, 31)), QRectF(0, 14.5, 100, 2));
    EXPECT_EQ(SliderGeometry::flatKnob(QSizeF(112, 21), 0.5), QRectF(50, 5, 10, 10));
    // at the minimum the fill is 0 wide; the knob is always 10 x 10
    const QRectF k0 = SliderGeometry::flatKnob(QSizeF(112, 21), 0);
    EXPECT_EQ(k0.size(), QSizeF(10, 10));
    EXPECT_EQ(SliderGeometry::flatFill(QRectF(0, 0, 112, 21), k0).width(), 0);
}

TEST(SliderBarGeometry, ValuesAndPositions)
{
    // W 228: usable 200
    EXPECT_DOUBLE_EQ(SliderBarGeometry::pointXFromTime(500, 1000, 228), 114);
    EXPECT_EQ(SliderBarGeometry::timeFromPointX(114, 1000, 228), 500);
    // left of the track: negative (no lower clamp); right of it: above length (the caller clamps)
    EXPECT_EQ(SliderBarGeometry::timeFromPointX(4, 1000, 228), -50);
    EXPECT_EQ(SliderBarGeometry::timeFromPointX(300, 1000, 228), 1430);
    // truncated toward zero
    EXPECT_EQ(SliderBarGeometry::timeFromPointX(14.3, 1000, 228), 1);
    EXPECT_EQ(SliderBarGeometry::timeFromPointX(13.7, 1000, 228), -1);
    // an empty range stays at the start instead of dividing by zero
    EXPECT_DOUBLE_EQ(SliderBarGeometry::pointXFromTime(5, 0, 228), 14);
    EXPECT_EQ(SliderBarGeometry::timeFromPointX(100, 0, 228), 0);
    EXPECT_DOUBLE_EQ(SliderBarGeometry::clampX(3, 228), 14);
    EXPECT_DOUBLE_EQ(SliderBarGeometry::clampX(300, 228), 214);
    EXPECT_EQ(SliderBarGeometry::trackRect(QSizeF(228, 20)), QRectF(14, 8.5, 200, 3));
}

TEST(SliderBarGeometry, ThreePartCapsShrinkOnANarrowTrack)
{
    QList<SliderBarGeometry::Piece> p = SliderBarGeometry::threePart(QSizeF(20, 3), QRectF(14, 8, 100, 3));
    EXPECT_EQ(p[0].target, QRectF(14, 8, 4, 3));
    EXPECT_EQ(p[1].source, QRectF(4, 0, 4, 3));
    EXPECT_EQ(p[1].target, QRectF(17.5, 8, 93, 3));
    EXPECT_EQ(p[2].source, QRectF(16, 0, 4, 3));
    EXPECT_EQ(p[2].target, QRectF(110, 8, 4, 3));
    // a track narrower than 8 points: caps of half its width, truncated; a narrow image: thirds
    p = SliderBarGeometry::threePart(QSizeF(9, 3), QRectF(0, 0, 7, 3));
    EXPECT_EQ(p[0].target.width(), 3);
    EXPECT_EQ(p[0].source.width(), 3);
    EXPECT_EQ(p[2].target, QRectF(4, 0, 3, 3));
}
