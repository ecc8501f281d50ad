/*
 * Checks the toolbar's arithmetic on plain values, with no widget or painting. Item metrics give a
 * content size, the content sizes and the bar geometry give one rectangle per item, and those
 * rectangles serve for hit testing and for placing image, label and badge. Layout coordinates have
 * y growing upward from the bottom edge; toWidgetRect turns them into the downward coordinates of
 * a widget.
 */
#include "ToolBarLayout.h"

#include <gtest/gtest.h>

using namespace ToolBarLayout;

namespace {

// The position is a plain int so that an unknown value such as 9 can be passed too. One flag
// drives all image fields: without an image the sizes are empty and both the current and the state
// image count as absent.
ItemMetrics item(int position, QSizeF label = {40, 16}, QSizeF image = {20, 20}, bool hasImage = true)
{
    ItemMetrics m;
    m.imagePosition = position;
    m.margin = 5;
    m.labelSize = label;
    m.hasLabel = !label.isEmpty();
    m.normalImage = hasImage ? image : QSizeF();
    m.currentImage = m.normalImage;
    m.hasCurrentImage = hasImage;
    m.hasStateImage = hasImage;
    return m;
}

// An empty fixed size makes each item as wide as its content; a set one overrides the content
// sizes.
BarGeometry horizontalBar(QSizeF bounds, QSizeF fixed = {}, qreal space = 2)
{
    BarGeometry bar;
    bar.vertical = false;
    bar.bounds = bounds;
    bar.fixedItemSize = fixed;
    bar.itemSpace = space;
    return bar;
}

} // namespace

// With a margin of 5, a label alone takes 40 + 2 * 5 = 50, and image and label side by side take
// 20 + 40 + 4 * 5 = 80. An unknown position gives a zero size.
TEST(ToolBarLayout, ContentSizeFollowsTheImagePosition)
{
    const QSizeF bar(300, 48);
    struct Case
    {
        ItemMetrics item;
        bool vertical;
        QSizeF expected;
    } cases[] = {
        {item(LabelOnly), false, {50, 48}},
        {item(ImageOnly), false, {30, 48}},
        {item(ImageOnly, {40, 16}, {}, false), false, {25, 25}},
        {item(ImageLeftOfLabel), false, {80, 48}},
        {item(ImageAboveLabel), false, {20, 56}},
        {item(ImageAboveLabel), true, {296, 56}},
        {item(LabelOverBackground), false, {30, 48}},
        {item(LabelOverBackground, {40, 16}, {}, false), false, {50, 48}},
        {item(GroupOverStateSlice), false, {50, 48}},
        {item(9), false, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(contentSize(c.item, c.vertical, bar), c.expected) << "position " << c.item.imagePosition;
}

TEST(ToolBarLayout, FixedItemSizeLaysOutEqualCellsWithCentredLabels)
{
    const BarGeometry bar = horizontalBar({400, 48}, {120, 48}, 0);
    // The differing widths must have no effect: every cell is 120 wide and x advances by 120.
    const QList<QSizeF> content {{50, 48}, {70, 48}, {30, 48}};
    const QList<QRectF> rects = layoutRects(bar, content, {true, true, true}, 3);
    EXPECT_EQ(rects, (QList<QRectF> {{0, 0, 120, 48}, {120, 0, 120, 48}, {240, 0, 120, 48}}));
    const ItemPlacement p = placeItem(item(LabelOnly), rects.at(1));
    ASSERT_TRUE(p.label);
    EXPECT_EQ(p.label->center(), rects.at(1).center());
}

TEST(ToolBarLayout, ContentSizedRowAddsSpaceAfterEachVisibleItemAndSkipsHiddenOnes)
{
    const BarGeometry bar = horizontalBar({400, 48});
    const QList<QSizeF> content {{50, 48}, {80, 48}, {30, 48}};
    // Each x is the previous one plus width and space: 0 + 50 + 2 = 52, then 52 + 80 + 2 = 134.
    EXPECT_EQ(layoutRects(bar, content, {true, true, true}, 3),
              (QList<QRectF> {{0, 0, 50, 48}, {52, 0, 80, 48}, {134, 0, 30, 48}}));
    // The space after the last item counts as well: 134 + 30 + 2 = 166.
    EXPECT_EQ(maxWidth(bar, content, {true, true, true}, 3), 166);

    // A hidden item has a zero rectangle at the running origin and leaves no gap.
    const QList<QRectF> hidden = layoutRects(bar, content, {true, false, true}, 3);
    EXPECT_EQ(hidden.at(1), QRectF(52, 0, 0, 0));
    EXPECT_EQ(hidden.at(2), QRectF(52, 0, 30, 48));
    EXPECT_EQ(maxWidth(bar, content, {true, false, true}, 3), 84);
    // Items 1 and 2 share the origin 52, but the hidden one has no area, so the hit goes to item
    // 2.
    EXPECT_EQ(hitIndex(hidden, {52, 10}, 3), 2);
}

TEST(ToolBarLayout, VerticalBarStacksDownwardFromTheTop)
{
    BarGeometry bar;
    bar.vertical = true;
    bar.bounds = {120, 200};
    const QList<QSizeF> content {{120, 40}, {120, 30}};
    const QList<QRectF> rects = layoutRects(bar, content, {true, true}, 2);
    // The first item hangs from the top, 200 - 40 = 160, and the second below it, 160 - 30 = 130.
    EXPECT_EQ(rects, (QList<QRectF> {{0, 160, 120, 40}, {0, 130, 120, 30}}));
    // The flip is height - y - item height: 200 - 160 - 40 = 0, and 200 - 130 - 30 = 40 for the
    // second.
    EXPECT_EQ(toWidgetRect(rects.at(0), 200), QRectF(0, 0, 120, 40));
    EXPECT_EQ(toWidgetRect(rects.at(1), 200), QRectF(0, 40, 120, 30));
    EXPECT_EQ(maxWidth(bar, content, {true, true}, 2), 120);
    EXPECT_EQ(maxHeight(bar, content, {true, true}, 2), 70);
}

TEST(ToolBarLayout, ShownCountLimitsLayoutAndHits)
{
    // The smaller of the wanted count and the number of items applies.
    EXPECT_EQ(effectiveShowCount(100, 3), 3);
    EXPECT_EQ(effectiveShowCount(2, 3), 2);
    const QList<QRectF> recorded {{0, 0, 10, 10}, {10, 0, 10, 10}, {20, 0, 10, 10}, {30, 0, 10, 10}};
    // The point is inside the fourth rectangle, which a count of 3 leaves out.
    EXPECT_EQ(hitIndex(recorded, {35, 5}, 3), -1);
    EXPECT_EQ(hitIndex(recorded, {35, 5}, 4), 3);
    // The maximum edges lie outside a rectangle: x 10 belongs to the second item.
    EXPECT_EQ(hitIndex(recorded, {10, 5}, 4), 1);
    EXPECT_EQ(hitIndex(recorded, {5, 10}, 4), -1);
    // A count larger than the list must not lead to reads past its end.
    EXPECT_EQ(hitIndex({}, {5, 5}, 4), -1);
}

TEST(ToolBarLayout, ItemFrameFromContentSizesAlone)
{
    const QList<QSizeF> content {{50, 20}, {80, 30}, {30, 40}};
    // The offset is the sum of the earlier sizes, 50 + 80 = 130, with no item space. In the
    // vertical case it runs downward: -(20 + 30) = -50.
    EXPECT_EQ(itemFrameAtIndex(content, 2, true), QRectF(130, 0, 30, 40));
    EXPECT_EQ(itemFrameAtIndex(content, 2, false), QRectF(0, -50, 30, 40));
    EXPECT_EQ(itemFrameAtIndex(content, 3, true), QRectF());
}

TEST(ToolBarLayout, PlacementPerPosition)
{
    const QRectF r(100, 0, 80, 48);
    const ItemPlacement left = placeItem(item(ImageLeftOfLabel), r);
    // x is 100 + 5, and y centres the image: (48 - 20) / 2 = 14. The label follows at 105 + 20 + 5
    // = 130.
    EXPECT_EQ(left.image, QRectF(105, 14, 20, 20));
    EXPECT_EQ(left.label, QRectF(130, 16, 40, 16));
    EXPECT_EQ(left.anchor, left.image);

    const ItemPlacement above = placeItem(item(ImageAboveLabel), QRectF(0, 0, 60, 60));
    // The image ends at 55, a margin of 5 below the top edge at 60. The label gets the 35 left
    // under the image, inset by 2 at each side.
    EXPECT_EQ(above.image, QRectF(20, 35, 20, 20));
    EXPECT_TRUE(above.labelWraps);
    EXPECT_EQ(above.label, QRectF(2, 0, 56, 35));

    // Without an image, position 4 draws the state slice behind a wrapped label.
    const ItemPlacement bg = placeItem(item(LabelOverBackground, {40, 16}, {}, false), r);
    EXPECT_EQ(bg.background, r);
    EXPECT_EQ(bg.label, QRectF(105, 16, 70, 16));

    // Position 5 centres label, gap and image as a group, the label below; no badge anchor.
    const ItemPlacement group = placeItem(item(GroupOverStateSlice), QRectF(0, 0, 60, 61));
    EXPECT_TRUE(group.stateSlice);
    // Label, gap and image are 16 + 5 + 20 = 41 high. The 20 left of 61 is halved, so the label
    // starts at 10 and the image at 10 + 16 + 5 = 31.
    EXPECT_EQ(group.label, QRectF(2, 10, 56, 16));
    EXPECT_EQ(group.image, QRectF(20, 31, 20, 20));
    EXPECT_FALSE(group.anchor);
}

TEST(ToolBarLayout, BadgeRadiusAndPlace)
{
    // Radius: the smaller of 5 and a tenth of the width.
    EXPECT_EQ(badgeRect(QRectF(0, 0, 30, 40), std::nullopt), QRectF(30 - 9 + 2, 40 - 12, 6, 6));
    // A width of 50 is where both limits meet at radius 5, so the badge stays 10 wide from there
    // on.
    EXPECT_EQ(badgeRect(QRectF(0, 0, 50, 40), std::nullopt).width(), 10);
    EXPECT_EQ(badgeRect(QRectF(0, 0, 200, 40), std::nullopt).width(), 10);
    // With an anchor well inside the item, the badge hugs the anchor's right edge.
    EXPECT_EQ(badgeRect(QRectF(0, 0, 100, 40), QRectF(40, 10, 20, 20)).x(), 40 + 20 - 5 - 2);
    // An anchor that nearly fills the item puts the badge at the item's edge.
    EXPECT_EQ(badgeRect(QRectF(0, 0, 100, 40), QRectF(2, 10, 96, 20)).x(), 100 - 5 - 2);
}
