/*
 * Cuts a rectangle into slices, placing each from its index and not from the slice before, so
 * rounding errors do not add up.
 */
#include "AFRectDivideEqually.h"

QList<QRectF> AFRectDivideEqually(const QRectF &rect, int count, Qt::Edge edge)
{
    QList<QRectF> slices;
    if (count < 1)
        return slices;
    const bool columns = edge == Qt::LeftEdge || edge == Qt::RightEdge;
    const double size = (columns ? rect.width() : rect.height()) / count;
    for (int i = 0; i < count; ++i) {
        QRectF slice = rect;
        if (columns) {
            slice.setWidth(size);
            // From the right edge, a rectangle from x 0 to 90 cut in 3 gives lefts 60, 30 and 0.
            slice.moveLeft(edge == Qt::LeftEdge ? rect.left() + i * size : rect.right() - (i + 1) * size);
        } else {
            slice.setHeight(size);
            slice.moveTop(edge == Qt::TopEdge ? rect.top() + i * size : rect.bottom() - (i + 1) * size);
        }
        slices << slice;
    }
    return slices;
}
