/*
 * Appends a closed rectangle outline with elliptical corners to a path the caller owns, leaving
 * what the path already holds in place.
 */
#include "RoundedRectPath.h"

#include <algorithm>

void addRoundedRectToPath(QPainterPath &path, const QRectF &rect, qreal ovalWidth, qreal ovalHeight)
{
    if (ovalWidth == 0 || ovalHeight == 0) {
        path.addRect(rect);
        return;
    }
    // Four quarter ellipses through the corners, each ending at the middle of the next side.
    const qreal rx = std::min(ovalWidth, rect.width() / 2), ry = std::min(ovalHeight, rect.height() / 2);
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    // Each control point lies this share of the radius from its arc's end towards the corner, the
    // usual ratio for drawing a quarter ellipse as one cubic curve.
    constexpr qreal k = 0.5522847498;
    path.moveTo(r, (t + b) / 2);
    path.lineTo(r, b - ry);
    path.cubicTo(r, b - ry + k * ry, r - rx + k * rx, b, r - rx, b);
    path.lineTo(l + rx, b);
    path.cubicTo(l + rx - k * rx, b, l, b - ry + k * ry, l, b - ry);
    path.lineTo(l, t + ry);
    path.cubicTo(l, t + ry - k * ry, l + rx - k * rx, t, l + rx, t);
    path.lineTo(r - rx, t);
    path.cubicTo(r - rx + k * rx, t, r, t + ry - k * ry, r, t + ry);
    path.closeSubpath();
}
