/*
 * Divides a strip into equal tabs, finds the tab under a point and places the indicator.
 * clampedIndex settles which index to store, and indicatorBarFrame turns such an index into a
 * frame, checking the range again.
 */
#include "TabStripGeometry.h"

#include <algorithm>

namespace TabStripGeometry {

QList<QRectF> tabRects(int count, const QSizeF &bounds)
{
    QList<QRectF> rects;
    if (count <= 0)
        return rects;
    const qreal w = bounds.width() / count;
    for (int i = 0; i < count; ++i)
        rects << QRectF(i * bounds.width() / count, 0, w, bounds.height());
    return rects;
}

int tabAt(const QList<QRectF> &rects, const QPointF &p)
{
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF &r = rects.at(i);
        // Right and bottom edges are excluded, so a point on a shared border belongs to the tab on
        // its right.
        if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom())
            return i;
    }
    return -1;
}

std::optional<int> clampedIndex(int requested, int optionsAmount)
{
    if (requested >= 0 && requested < optionsAmount)
        return requested;
    if (optionsAmount <= 0)
        return std::nullopt;
    // Negative requests land here too: -1 with four options gives 3.
    return optionsAmount - 1;
}

std::optional<QRectF> indicatorBarFrame(std::optional<int> index, int optionsAmount, const QRectF &b)
{
    // Passing this test means there is at least one option, so the division below cannot be by
    // zero.
    if (!index || *index < 0 || *index >= optionsAmount)
        return std::nullopt;
    const qreal w = b.width() / optionsAmount;
    return QRectF(b.x() + *index * w, b.y(), w, b.height());
}

QRectF indicatorBand(const QRectF &b, qreal indicatorHeight)
{
    const qreal h = std::max<qreal>(2.0, indicatorHeight);
    return QRectF(b.x(), b.y() + b.height() - h, b.width(), h);
}

} // namespace TabStripGeometry
