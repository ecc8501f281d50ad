#include "ProgressGeometry.h"

#include <gtest/gtest.h>

using namespace ProgressGeometry;

TEST(ProgressGeometry, FillWidthWithTheOnePointRuleAndMargins)
{
    EXPECT_TRUE(fillWidth(200, {}, 99.5, 0, 100).full);
    EXPECT_FALSE(fillWidth(200, {}, 98.9, 0, 100).full);
    EXPECT_FLOAT_EQ(fillWidth(200, {}, 25, 0, 100).width, 50);
    EXPECT_FLOAT_EQ(fillWidth(200, {10, 0, 30, 0}, 25, 0, 100).width, 40);
    // the minimum is not subtracted from the value
    EXPECT_FLOAT_EQ(fillWidth(200, {}, 30, 20, 120).width, 60);
    // an empty range gives no fill rather than a division by zero
    EXPECT_EQ(fillWidth(200, {}, -5, 0, 0).width, 0);
}

TEST(ProgressGeometry, ColourModeDrawsNothingBelowAThreshold)
{
    const Margins m {2, 1, 2, 3};
    EXPECT_TRUE(colourModeFill(QSizeF(100, 10), m, 0.00005, fillWidth(100, m, 0.00005, 0, 100)).isEmpty());
    EXPECT_EQ(colourModeFill(QSizeF(100, 10), m, 48, fillWidth(100, m, 48, 0, 100)), QRectF(2, 1, 46.08f, 6));
    EXPECT_EQ(colourModeFill(QSizeF(100, 10), m, 100, fillWidth(100, m, 100, 0, 100)), QRectF(0, 0, 100, 10));
}

TEST(ProgressGeometry, ThreePartBarPieces)
{
    // track image 20 x 6 in a bar 100 x 10, cap 4
    QList<Piece> p = threePartBar(QSizeF(100, 10), QSizeF(20, 6), 4, 50);
    ASSERT_EQ(p.size(), 6);
    EXPECT_EQ(p[0].target, QRectF(0, 2, 4, 6));
    EXPECT_EQ(p[1].source, QRectF(4, 0, 12, 6));
    EXPECT_EQ(p[1].target, QRectF(4, 2, 92, 6));
    EXPECT_EQ(p[2].target, QRectF(96, 2, 4, 6));
    EXPECT_TRUE(p[3].fromFill);
    EXPECT_EQ(p[4].target, QRectF(45.5, 2, 4, 6));
    EXPECT_EQ(p[5].target, QRectF(3.5, 2, 43, 6));

    // a fill narrower than two caps: two halves and no middle
    p = threePartBar(QSizeF(100, 10), QSizeF(20, 6), 4, 6);
    ASSERT_EQ(p.size(), 5);
    EXPECT_EQ(p[3].source, QRectF(0, 0, 3, 6));
    EXPECT_EQ(p[3].target, QRectF(0, 2, 3, 6));
    EXPECT_EQ(p[4].source, QRectF(16.5, 0, 3, 6));
    EXPECT_EQ(p[4].target, QRectF(2, 2, 3, 6));
}

TEST(ProgressGeometry, Texts)
{
    EXPECT_EQ(percentText(42.4, 0, 100), QStringLiteral("42%"));
    EXPECT_EQ(percentText(-50, 0, 200), QStringLiteral("25%"));
    EXPECT_EQ(percentText(5, 10, 10), QStringLiteral("0%"));
    // the unit follows the limit, not the used size
    EXPECT_EQ(capacityText(1.2e9f, 4.7e9f), QStringLiteral("1.12 GB / 4.38 GB"));
    EXPECT_EQ(capacityText(1.2e9f, 700e6f), QStringLiteral("1144.4 MB / 667.6 MB"));
}

TEST(ProgressGeometry, CapacityBars)
{
    Capacity c = capacityBars(QSizeF(102, 12), 25, 100);
    EXPECT_EQ(c.used, QRectF(1, 1, 25, 10));
    EXPECT_TRUE(c.over.isNull());
    // exactly at the limit: all used, an over part of width 0
    c = capacityBars(QSizeF(102, 12), 100, 100);
    EXPECT_EQ(c.used, QRectF(1, 1, 100, 10));
    EXPECT_EQ(c.over, QRectF(101, 1, 0, 10));
    c = capacityBars(QSizeF(102, 12), 200, 100);
    EXPECT_EQ(c.used.width(), 50);
    EXPECT_EQ(c.over, QRectF(51, 1, 50, 10));
}
