/*
 * Pure rectangle arithmetic that resizes a frame around its content, shifts it to a right edge or
 * centres a size in a host; the functions share no state and return new rectangles.
 */
#include "AdaptFrame.h"

#include <cmath>

namespace AdaptFrame {

QRectF frameToFitWithAlign(const QRectF &frame, const QSizeF &fittingSize, int align, qreal padding,
                           bool noLessThanOriginalPadding)
{
    QSizeF size = fittingSize;
    if (noLessThanOriginalPadding) {
        size = frame.size();
        // With a width of 100, a fitting width of 90 and padding 8, 8 exceeds 5, so the width
        // becomes 106.
        if (padding > (frame.width() - fittingSize.width()) / 2)
            size.setWidth(fittingSize.width() + 2 * padding);
    }
    QRectF out(frame.topLeft(), size);
    if (align == 1)
        out.moveLeft(frame.right() - size.width());
    else if (align == 2)
        out.moveLeft(frame.x() - (size.width() - frame.width()) / 2);
    return out;
}

QRectF setMaxX(const QRectF &frame, qreal x)
{
    QRectF out = frame;
    out.moveLeft(x - frame.width());
    return out;
}

QRectF centerRect(const QSizeF &size, const QRectF &host)
{
    // Both steps truncate towards zero: a difference of 10.5 gives 5, and -3 gives -1.
    const long long dx = static_cast<long long>(std::trunc(host.width() - size.width())) / 2;
    const long long dy = static_cast<long long>(std::trunc(host.height() - size.height())) / 2;
    return QRectF(host.x() + dx, host.y() + dy, size.width(), size.height());
}

} // namespace AdaptFrame
