#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Layout of the self-drawn toolbar: how large each item is, where the items go, where an item's image,
// label and badge sit inside its rectangle, and which item a point hits.
//
// Everything is in the bar's own coordinates with the origin at the bottom left and y growing upward
// (a vertical bar stacks its items downward from the top); the widget converts once when it paints.
namespace ToolBarLayout {

// How an item arranges its image and label.
enum ImagePosition {
    LabelOnly = 0,
    ImageOnly = 1,
    ImageLeftOfLabel = 2,
    ImageAboveLabel = 3,
    LabelOverBackground = 4,
    GroupOverStateSlice = 5,
};

// What layout needs to know of one item.
struct ItemMetrics
{
    int imagePosition = ImageLeftOfLabel;
    qreal margin = 5; // the item's image margin m
    QSizeF labelSize; // the label as measured by the bar (zero without a label)
    bool hasLabel = false;
    QSizeF normalImage; // N; zero without one
    bool hasCurrentImage = false; // I, the image of the item's present state
    QSizeF currentImage;
    bool hasStateImage = false; // S: the selected image while selected, else the normal image
    bool visible = true;
};

// The item's own size. vertical: whether the bar stacks its items; bar: the bar's frame size.
QSizeF contentSize(const ItemMetrics &item, bool vertical, const QSizeF &bar);

struct BarGeometry
{
    bool vertical = true;
    QSizeF bounds;
    QSizeF fixedItemSize; // empty: every item takes its content size
    qreal itemSpace = 2; // gap after each item of a horizontal bar
    qreal itemMoveUpPix = 0; // lifts the row of a horizontal bar
};

// The number of items laid out: the shown count, lowered to the item count.
int effectiveShowCount(int showItemCount, int itemCount);

// The rectangles of the first `count` items, in order. A hidden item gets a zero size at the running
// origin and takes no room. contentSizes and visible hold one entry per item (at least `count`).
QList<QRectF> layoutRects(const BarGeometry &bar, const QList<QSizeF> &contentSizes, const QList<bool> &visible,
                          int count);

// The extent of the item run: on a horizontal bar the sum of (width + space) over the visible laid-out
// items, truncated; on a vertical bar the bar's width. maxHeight: the bar's height for a horizontal bar,
// the sum of the visible items' heights for a vertical one.
int maxWidth(const BarGeometry &bar, const QList<QSizeF> &contentSizes, const QList<bool> &visible, int count);
int maxHeight(const BarGeometry &bar, const QList<QSizeF> &contentSizes, const QList<bool> &visible, int count);

// A rectangle computed from the content sizes alone (no space, fixed size, lift or visibility): items
// side by side from x 0 on a horizontal bar, stacked below y 0 on a vertical one. Zero beyond the list.
QRectF itemFrameAtIndex(const QList<QSizeF> &contentSizes, int index, bool horizontal);

// Where one item's pieces go inside its rectangle R.
struct ItemPlacement
{
    std::optional<QRectF> image; // where the current image is drawn
    std::optional<QRectF> label; // where the label is drawn
    bool labelWraps = false; // wrapped into the rectangle rather than drawn on one line
    std::optional<QRectF> background; // position 4 without an image: the slice background
    bool stateSlice = false; // position 5: a state slice is drawn over R
    std::optional<QRectF> anchor; // the badge's anchor
};
ItemPlacement placeItem(const ItemMetrics &item, const QRectF &rect);

// The red badge's box for an item drawn in rect, with or without an anchor.
QRectF badgeRect(const QRectF &rect, const std::optional<QRectF> &anchor);

// The index of the first recorded rectangle that holds the point (minimum edges inside, maximum edges
// outside), or -1; hits at or beyond the shown count are no hit.
int hitIndex(const QList<QRectF> &recorded, const QPointF &point, int showItemCount);

// A rectangle of bar coordinates (y up) as the widget's rectangle (y down) in a bar of that height.
QRectF toWidgetRect(const QRectF &yUp, qreal barHeight);

} // namespace ToolBarLayout
