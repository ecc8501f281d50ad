#include "UrlLabelLayout.h"

#include <gtest/gtest.h>

TEST(UrlLabelLayout, ClickableAreaFollowsTheAlignment)
{
    const QRectF bounds(0, 0, 300, 20);
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 80, Qt::AlignLeft), QRectF(0, 0, 90, 20));
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 80, Qt::AlignRight), QRectF(210, 0, 90, 20));
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 400, Qt::AlignLeft), bounds);
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 400, Qt::AlignRight), bounds);
    EXPECT_EQ(UrlLabelLayout::normalTextFrame(bounds, 80, Qt::AlignHCenter), bounds);
    // the mouse-over area is not capped
    EXPECT_EQ(UrlLabelLayout::hoverTextFrame(bounds, 400), QRectF(0, 0, 410, 20));
}
