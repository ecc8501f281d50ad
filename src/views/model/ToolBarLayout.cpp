/*
 * Turns item measurements into toolbar geometry through free functions that keep no state between
 * calls. The sizes from contentSize fit layoutRects, whose rectangles in turn suit placeItem for
 * an item's pieces and hitIndex for the item under a point. The anchor that placeItem reports is
 * what badgeRect takes. Lists are matched by index, so sizes, visibility flags and rectangles must
 * stay in item order.
 */
#include "ToolBarLayout.h"

#include <algorithm>
#include <cmath>

namespace ToolBarLayout {

// Image dimensions come from normalImage rather than currentImage, so swapping the current image
// alone leaves the size unchanged. An unknown position takes no room.
QSizeF contentSize(const ItemMetrics &item, bool vertical, const QSizeF &bar)
{
    const qreal m = item.margin;
    const qreal lw = item.labelSize.width();
    const qreal lh = item.labelSize.height();
    const QSizeF n = item.normalImage;
    switch (item.imagePosition) {
    case LabelOnly:
        return {lw + 2 * m, bar.height()};
    case ImageOnly:
        // Without a state image the size is a fixed square, whatever the margin or the bar's
        // height.
        if (!item.hasStateImage)
            return {25, 25};
        return {n.width() + 2 * m, bar.height()};
    case ImageLeftOfLabel:
        return {lw + n.width() + 4 * m, bar.height()};
    case ImageAboveLabel:
        // On a horizontal bar the label's width is ignored, so a label wider than the image relies
        // on the wrapping that placeItem asks for.
        return {vertical ? bar.width() - 4 : n.width(), lh + n.height() + 4 * m};
    case LabelOverBackground:
        return {item.hasStateImage ? n.width() + 2 * m : lw + 2 * m, bar.height()};
    case GroupOverStateSlice:
        return {std::max(n.width(), lw) + 2 * m, bar.height()};
    default:
        return {0, 0};
    }
}

// The outer max turns a negative count into 0.
int effectiveShowCount(int showItemCount, int itemCount)
{
    return std::max(0, std::min(showItemCount, itemCount));
}

// QSizeF is empty when either side is zero or less, so a fixed size with only one side set is
// ignored.
static QSizeF sizeFor(const BarGeometry &bar, const QSizeF &content)
{
    return bar.fixedItemSize.isEmpty() ? content : bar.fixedItemSize;
}

// With a bar height of 100, item heights 30 and 20 give y 70 and 50 on a vertical bar. On a
// horizontal bar with a space of 2, widths 40 and 30 give x 0 and 42.
QList<QRectF> layoutRects(const BarGeometry &bar, const QList<QSizeF> &contentSizes, const QList<bool> &visible,
                          int count)
{
    QList<QRectF> rects;
    qreal x = 0;
    qreal y = bar.vertical ? bar.bounds.height() : bar.itemMoveUpPix;
    for (int i = 0; i < count && i < contentSizes.size(); ++i) {
        // A hidden item still adds a rectangle, which keeps result indexes equal to item indexes.
        // A missing flag counts as visible.
        if (!visible.value(i, true)) {
            rects << QRectF(x, y, 0, 0);
            continue;
        }
        const QSizeF s = sizeFor(bar, contentSizes.at(i));
        // Lowered before the rectangle is recorded, because y is the item's bottom edge. itemSpace
        // plays no part in this direction.
        if (bar.vertical)
            y -= s.height();
        rects << QRectF(QPointF(x, y), s);
        if (!bar.vertical)
            x += s.width() + bar.itemSpace;
    }
    return rects;
}

// The space after the last visible item counts too: widths 40 and 30 with a space of 2 give 74.
// Size choice and visibility must match layoutRects, or the extent no longer fits the rectangles.
int maxWidth(const BarGeometry &bar, const QList<QSizeF> &contentSizes, const QList<bool> &visible, int count)
{
    if (bar.vertical)
        return int(bar.bounds.width());
    qreal sum = 0;
    for (int i = 0; i < count && i < contentSizes.size(); ++i) {
        if (visible.value(i, true))
            sum += sizeFor(bar, contentSizes.at(i)).width() + bar.itemSpace;
    }
    return int(sum);
}

int maxHeight(const BarGeometry &bar, const QList<QSizeF> &contentSizes, const QList<bool> &visible, int count)
{
    if (!bar.vertical)
        return int(bar.bounds.height());
    qreal sum = 0;
    for (int i = 0; i < count && i < contentSizes.size(); ++i) {
        if (visible.value(i, true))
            sum += sizeFor(bar, contentSizes.at(i)).height();
    }
    return int(sum);
}

// Sums only the items before index: for heights 30, 20 and 10, index 2 gives y -50 on a vertical
// bar.
QRectF itemFrameAtIndex(const QList<QSizeF> &contentSizes, int index, bool horizontal)
{
    if (index < 0 || index >= contentSizes.size())
        return {};
    qreal along = 0;
    for (int i = 0; i < index; ++i)
        along += horizontal ? contentSizes.at(i).width() : contentSizes.at(i).height();
    return horizontal ? QRectF(QPointF(along, 0), contentSizes.at(index))
                      : QRectF(QPointF(0, -along), contentSizes.at(index));
}

ItemPlacement placeItem(const ItemMetrics &item, const QRectF &r)
{
    ItemPlacement out;
    const qreal m = item.margin;
    const qreal lw = item.labelSize.width();
    const qreal lh = item.labelSize.height();
    const QSizeF img = item.currentImage;
    const QSizeF n = item.normalImage;
    switch (item.imagePosition) {
    case LabelOnly:
        if (item.hasLabel) {
            qreal x = r.x() + m;
            // Spare width is split evenly: 100 wide with a label of 60 and a margin of 5 leaves
            // 30, so the label starts at 5 + 15 = 20. A tighter rectangle starts it at the margin.
            if (r.width() > lw + 2 * m)
                x += (r.width() - (lw + 2 * m)) / 2;
            out.label = QRectF(x, r.y() + (r.height() - lh) / 2, lw, lh);
        }
        break;
    case ImageOnly:
        if (item.hasCurrentImage) {
            const QSizeF d = r.height() > img.height() ? img : r.size();
            out.image = QRectF(r.x() + m, r.y() + (r.height() - d.height()) / 2, d.width(), d.height());
            out.anchor = out.image;
        }
        break;
    case ImageLeftOfLabel:
        if (item.hasCurrentImage) {
            out.image = QRectF(r.x() + m, r.y() + (r.height() - img.height()) / 2, img.width(), img.height());
            out.anchor = out.image;
        }
        if (item.hasLabel) {
            // Uses the normal image's width, so the label stays put when the current image has
            // another width.
            const qreal x = (item.hasCurrentImage ? r.x() + m : r.x()) + n.width() + m;
            out.label = QRectF(x, r.y() + (r.height() - lh) / 2, lw, lh);
        }
        break;
    case ImageAboveLabel:
        if (item.hasCurrentImage) {
            // y grows upward, so this puts the image one margin below the top edge. The label then
            // fills the height left under it: 60 high with an image of 32 and a margin of 5 gives
            // 23.
            out.image = QRectF(r.x() + (r.width() - img.width()) / 2, r.y() + r.height() - m - img.height(),
                               img.width(), img.height());
            out.anchor = out.image;
        }
        if (item.hasLabel) {
            out.label = QRectF(r.x() + 2, r.y(), r.width() - 4, r.height() - img.height() - m);
            out.labelWraps = true;
        }
        break;
    case LabelOverBackground: {
        QRectF rect = r;
        if (item.hasCurrentImage) {
            if (r.height() > img.height())
                rect = QRectF(r.x(), r.y() + (r.height() - img.height()) / 2, img.width(), img.height());
            out.image = rect;
        } else {
            out.background = rect;
        }
        out.anchor = rect;
        if (item.hasLabel) {
            out.label = QRectF(rect.x() + m, rect.y() + (rect.height() - lh) / 2, rect.width() - 2 * m, lh);
            out.labelWraps = true;
        }
        break;
    }
    case GroupOverStateSlice: {
        out.stateSlice = true;
        qreal t = 0;
        if (item.hasCurrentImage) {
            // t is the equal gap under the label and over the image, with 5 between them: (60 - 24
            // - 5 - 15) / 2 = 8. Without an image it stays 0 and the label sits at the bottom. No
            // anchor is set here, so badgeRect falls back to the item's rectangle.
            t = (r.height() - img.height() - 5 - lh) / 2;
            out.image = QRectF(r.x() + (r.width() - n.width()) / 2, r.y() + t + lh + 5, n.width(), n.height());
        }
        if (item.hasLabel)
            out.label = QRectF(r.x() + 2, r.y() + t, r.width() - 4, lh);
        break;
    }
    default:
        break;
    }
    return out;
}

QRectF badgeRect(const QRectF &r, const std::optional<QRectF> &anchor)
{
    // The radius shrinks with items narrower than 50: a width of 30 gives 3.
    const qreal radius = std::min(5.0f, float(r.width()) / 10.0f);
    const qreal y = r.y() + r.height() - 4 * radius;
    qreal x = r.x() + r.width() - 3 * radius + 2;
    if (anchor) {
        // The side gap is judged from widths alone, as if the anchor were centred. With enough
        // room the badge follows the anchor's right edge, otherwise the item's.
        x = (r.width() - anchor->width()) / 2 > radius ? anchor->x() + anchor->width() - radius - 2
                                                       : r.x() + r.width() - radius - 2;
    }
    return QRectF(x, y, 2 * radius, 2 * radius);
}

// The first rectangle holding the point decides; later ones are not tried even when its index is
// beyond the shown count. Hidden items' empty rectangles never match.
int hitIndex(const QList<QRectF> &recorded, const QPointF &p, int showItemCount)
{
    for (int i = 0; i < recorded.size(); ++i) {
        const QRectF &r = recorded.at(i);
        const bool inside
            = p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom() && !r.isEmpty();
        if (inside)
            return i < showItemCount ? i : -1;
    }
    return -1;
}

// The top edge in y up becomes the widget's y: in a bar 100 high, y 70 with height 30 maps to 0.
QRectF toWidgetRect(const QRectF &yUp, qreal barHeight)
{
    return QRectF(yUp.x(), barHeight - yUp.y() - yUp.height(), yUp.width(), yUp.height());
}

} // namespace ToolBarLayout
