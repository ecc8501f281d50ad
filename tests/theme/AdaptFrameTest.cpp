#include "AdaptFrame.h"

#include <gtest/gtest.h>

TEST(AdaptFrame, FittingKeepsTheChosenEdgeAndGrowsOnlyForLargePadding)
{
    const QRectF button(200, 10, 100, 30);
    const QSizeF fitting(80, 20);
    struct Row
    {
        int align;
        qreal padding;
        bool noLess;
        QRectF expected;
    };
    const Row rows[] = {
        {1, 8, true, QRectF(200, 10, 100, 30)}, // half of the spare 20 is 10: padding 8 keeps the width
        {1, 12, true, QRectF(196, 10, 104, 30)}, // grows to 80 + 24, right edge kept at 300
        {0, 12, true, QRectF(200, 10, 104, 30)},
        {2, 12, true, QRectF(198, 10, 104, 30)},
        {1, 12, false, QRectF(220, 10, 80, 20)}, // the fitting size itself, padding unused
        {0, 99, false, QRectF(200, 10, 80, 20)},
        {7, 12, true, QRectF(200, 10, 104, 30)}, // unknown alignment keeps the left edge
    };
    for (const Row &r : rows)
        EXPECT_EQ(AdaptFrame::frameToFitWithAlign(button, fitting, r.align, r.padding, r.noLess), r.expected)
            << r.align << " " << r.padding;
    EXPECT_EQ(AdaptFrame::setMaxX(button, 150), QRectF(50, 10, 100, 30));
    EXPECT_EQ(AdaptFrame::centerRect(QSizeF(100, 50), QRectF(0, 0, 301, 101)), QRectF(100, 25, 100, 50));
    EXPECT_EQ(AdaptFrame::centerRect(QSizeF(300, 50), QRectF(10, 0, 101, 50)), QRectF(-89, 0, 300, 50));
}
