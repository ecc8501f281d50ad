#include "ScrollerGeometry.h"

#include <gtest/gtest.h>

using namespace ScrollerGeometry;

TEST(ScrollerGeometry, ArrowsTogetherOrApart)
{
    EXPECT_TRUE(arrowsTogether(false, QRectF(0, 170, 15, 15), QRectF(0, 185, 15, 15)));
    EXPECT_FALSE(arrowsTogether(false, QRectF(0, 0, 15, 15), QRectF(0, 185, 15, 15)));
    EXPECT_TRUE(arrowsTogether(true, QRectF(170, 0, 15, 15), QRectF(185, 0, 15, 15)));
    EXPECT_EQ(arrowImageName(false, true, true, true), QStringLiteral("ScrollBarVTogetherDecrementHighlight.png"));
    EXPECT_EQ(arrowImageName(true, false, false, false), QStringLiteral("HScrollBarVNotTogetherIncrement.png"));
    EXPECT_EQ(imageNames(true).size(), 13);
    EXPECT_EQ(imageNames(false).last(), QStringLiteral("ScrollBarVArrowOtherSideEndPart.png"));
}

TEST(ScrollerGeometry, VerticalArrowsTogether)
{
    const QRectF dec(0, 170, 15, 16), inc(0, 186, 15, 16);
    EXPECT_EQ(endCapRect(false, dec, QSizeF(15, 4)), QRectF(0, 0, 15, 4));
    // decrement bottom-aligned in its part, increment filling its part
    EXPECT_EQ(arrowRect(false, true, true, dec, QSizeF(15, 12)), QRectF(0, 174, 15, 12));
    EXPECT_EQ(arrowRect(false, true, false, inc, QSizeF(15, 12)), inc);
    // the knob starts 1 lower and is 5 shorter than the system's
    const QList<QRectF> k
        = imageKnobPieces(false, true, QRectF(2, 20, 11, 60), QSizeF(11, 6), QSizeF(11, 2), QSizeF(11, 6), true);
    ASSERT_EQ(k.size(), 3);
    EXPECT_EQ(k[0], QRectF(2, 21, 11, 6));
    EXPECT_EQ(k[1], QRectF(2, 27, 11, 43));
    EXPECT_EQ(k[2], QRectF(2, 70, 11, 6));
}

TEST(ScrollerGeometry, ArrowsApartAndKnobs)
{
    // apart: the knob 2 lower and 4 shorter
    const QList<QRectF> k
        = imageKnobPieces(false, false, QRectF(2, 20, 11, 60), QSizeF(11, 6), QSizeF(11, 2), QSizeF(11, 6), true);
    EXPECT_EQ(k[0].y(), 22);
    EXPECT_EQ(k[2].bottom(), 78);
    // an increment image larger than its part is shifted back to keep its far edge
    EXPECT_EQ(arrowRect(false, false, false, QRectF(0, 185, 15, 15), QSizeF(15, 18)), QRectF(0, 182, 15, 18));
    EXPECT_EQ(arrowRect(false, false, false, QRectF(0, 185, 15, 15), QSizeF(15, 12)), QRectF(0, 185, 15, 12));
    EXPECT_EQ(arrowRect(true, false, false, QRectF(185, 0, 15, 15), QSizeF(18, 15)), QRectF(182, 0, 18, 15));
    EXPECT_EQ(arrowRect(true, true, true, QRectF(170, 0, 16, 15), QSizeF(12, 15)), QRectF(174, 0, 12, 15));
    // a horizontal knob narrower than a point, or no left piece: the platform's knob
    EXPECT_TRUE(imageKnobPieces(true, false, QRectF(20, 2, 0.5, 11), QSizeF(6, 11), QSizeF(2, 11), QSizeF(6, 11), true)
                    .isEmpty());
    EXPECT_TRUE(imageKnobPieces(false, false, QRectF(2, 20, 11, 60), {}, {}, {}, false).isEmpty());
    const QList<QRectF> h
        = imageKnobPieces(true, false, QRectF(20, 2, 50, 11), QSizeF(6, 11), QSizeF(2, 11), QSizeF(6, 11), true);
    EXPECT_EQ(h[1], QRectF(26, 2, 38, 11));
}

TEST(ScrollerGeometry, SkinSlicePiecesOfTheCustomizableScroller)
{
    // a 15-point slice: caps of 7 and a 1-point middle
    QList<Piece> t = slotPieces(true, QSizeF(200, 15), QSizeF(15, 15), true);
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0].source, QRectF(0, 0, 7, 15));
    EXPECT_EQ(t[1].target, QRectF(193, 0, 7, 15));
    EXPECT_EQ(t[2].source, QRectF(7, 0, 1, 15));
    EXPECT_EQ(t[2].target, QRectF(7, 0, 186, 15));
    t = slotPieces(true, QSizeF(200, 15), QSizeF(15, 15), false);
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t[0].target, QRectF(0, 0, 200, 15));
    t = slotPieces(false, QSizeF(15, 200), QSizeF(15, 15), true);
    EXPECT_EQ(t[1].target, QRectF(0, 193, 15, 7));

    EXPECT_TRUE(knobPieces(false, QRectF(2, 20, 11, 7), QSizeF(9, 15)).isEmpty());
    EXPECT_TRUE(knobPieces(true, QRectF(20, 2, 7.9, 11), QSizeF(15, 9)).isEmpty());
    const QList<Piece> k = knobPieces(false, QRectF(2, 20, 11, 60), QSizeF(9, 15));
    EXPECT_EQ(k[0].target, QRectF(3, 20, 9, 7));
    EXPECT_EQ(k[2].target, QRectF(3, 27, 9, 46));
    EXPECT_EQ(customizeArrowRect(true, true, QRectF(170, 0, 15, 15), QSizeF(15, 15)), QRectF(166, 0, 19, 15));
    EXPECT_EQ(customizeArrowRect(false, false, QRectF(0, 170, 15, 15), QSizeF(15, 10)), QRectF(0, 175, 15, 10));
}

TEST(ScrollerGeometry, ThinScrollerKnob)
{
    // a vertical knob 20 wide is drawn 12 wide, 4 points in (7 with a colour)
    EXPECT_EQ(flatKnob(QRectF(0, 30, 20, 60), false), QRectF(4, 30, 12, 60));
    EXPECT_EQ(flatKnob(QRectF(0, 30, 20, 60), true), QRectF(7, 30, 12, 60));
    // a long horizontal knob is shortened across instead
    EXPECT_EQ(flatKnob(QRectF(30, 0, 60, 12), false), QRectF(30, 4, 60, 4));
}
