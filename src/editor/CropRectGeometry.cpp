/*
 * Places a crop rectangle on screen and takes it back to video pixels, finds the part of it under
 * a point, and works out the frame a drag leads to. The functions keep no state: a result depends
 * on the arguments alone, so a drag can be recomputed from the frame at the press as often as
 * needed. hitTest and dragFrame share one numbering of the handles, which comes from the order of
 * the list in squaresAround. Reordering that list changes what a press grabs.
 */
#include "CropRectGeometry.h"

#include <algorithm>
#include <cmath>

namespace CropRectGeometry {

QRectF restrictionRect(const tagRECT &r, double windowHeight)
{
    return QRectF(r.left, windowHeight - r.bottom, r.right - r.left, r.bottom - r.top);
}

QRectF videoToFrame(const tagRECT &rect, const QSizeF &videoSize, const QRectF &reference)
{
    if (videoSize.width() <= 0 || videoSize.height() <= 0)
        return {};
    const double sx = reference.width() / videoSize.width();
    const double sy = reference.height() / videoSize.height();
    // The y axis flips here, so the rectangle's bottom gives the frame's y. With a 1920 x 1080
    // video shown at 960 x 540 from (10, 20), left 100, top 200, right 500, bottom 600 becomes x
    // 60, y (1080 - 600) * 0.5 + 20 = 260, size 200 x 200.
    return QRectF(rect.left * sx + reference.x(), (videoSize.height() - rect.bottom) * sy + reference.y(),
                  (rect.right - rect.left) * sx, (rect.bottom - rect.top) * sy);
}

tagRECT frameToVideo(const QRectF &frame, const QSizeF &videoSize, const QRectF &reference)
{
    if (videoSize.width() <= 0 || videoSize.height() <= 0 || reference.width() <= 0 || reference.height() <= 0)
        return tagRECT {};
    const double sx = reference.width() / videoSize.width();
    const double sy = reference.height() / videoSize.height();
    const double dx = frame.x() - reference.x();
    const double dy = frame.y() - reference.y();
    // The conversion does not clamp, so a frame reaching outside the reference gives negative or
    // oversized pixel values.
    return tagRECT {std::int32_t(dx / sx), std::int32_t((reference.height() - dy - frame.height()) / sy),
                    std::int32_t((dx + frame.width()) / sx), std::int32_t((reference.height() - dy) / sy)};
}

QRectF withMinimumSize(const QRectF &frame)
{
    // topLeft is the corner with the smallest y, here the lower left, so a small frame grows to
    // the right and upwards.
    return QRectF(frame.topLeft(),
                  QSizeF(std::max(frame.width(), kMinimumSide), std::max(frame.height(), kMinimumSide)));
}

namespace {
// The eight squares at the corners and edge middles of a rectangle of size s, `side` points each but
// the first (the lower left corner), which is `firstSide`.
QList<QRectF> squaresAround(const QSizeF &s, double side, double firstSide)
{
    const double w = s.width(), h = s.height();
    const double midX = (w - side) / 2, midY = (h - side) / 2;
    return {QRectF(0, 0, firstSide, firstSide), QRectF(0, midY, side, side),           QRectF(0, h - side, side, side),
            QRectF(midX, 0, side, side),        QRectF(midX, h - side, side, side),    QRectF(w - side, 0, side, side),
            QRectF(w - side, midY, side, side), QRectF(w - side, h - side, side, side)};
}
} // namespace

QList<QRectF> handleSquares(const QSizeF &s)
{
    return squaresAround(s, 7, 7);
}

QList<QRectF> hitSquares(const QSizeF &s)
{
    return squaresAround(s, 12, 16);
}

namespace {
bool holds(const QRectF &r, const QPointF &p)
{
    // Half-open like the platform's point-in-rectangle test.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}
} // namespace

int hitTest(const QPointF &p, const QSizeF &size)
{
    if (!holds(QRectF(QPointF(0, 0), size), p))
        return NoPart;
    const QList<QRectF> squares = hitSquares(size);
    // The squares overlap on small rectangles and the first match wins: at 21 x 21, point (10, 10)
    // lies in several squares and gives part 1.
    for (int i = 0; i < squares.size(); ++i) {
        if (holds(squares.at(i), p))
            return i + 1;
    }
    return Body;
}

QRectF dragFrame(int part, const QRectF &o, const QPointF &d, const QRectF &a)
{
    QRectF f = o;
    if (part == Body) {
        f.moveTo(o.topLeft() + d);
        if (f.x() < a.x())
            f.moveLeft(a.x());
        else if (f.x() + f.width() > a.x() + a.width())
            f.moveLeft(a.x() + a.width() - f.width());
        if (f.y() < a.y())
            f.moveTop(a.y());
        else if (f.y() + f.height() > a.y() + a.height())
            f.moveTop(a.y() + a.height() - f.height());
        return f;
    }
    const bool left = part == 1 || part == 2 || part == 3;
    const bool lower = part == 1 || part == 4 || part == 6;
    const bool right = part == 6 || part == 7 || part == 8;
    const bool upper = part == 3 || part == 5 || part == 8;
    double x = o.x(), y = o.y(), w = o.width(), h = o.height();
    if (left) {
        // The right edge stays fixed while the left one moves. From x 100 and width 50, a delta of
        // 40 gives 140, which leaves less than 21, so x becomes 129 and w 21.
        const double rt = o.x() + o.width();
        x = o.x() + d.x();
        if (x < a.x())
            x = a.x();
        else if (x + kMinimumSide > rt)
            x = rt - kMinimumSide;
        w = rt - x;
    }
    if (lower) {
        const double top = o.y() + o.height();
        y = o.y() + d.y();
        if (y < a.y())
            y = a.y();
        else if (y + kMinimumSide > top)
            y = top - kMinimumSide;
        h = top - y;
    }
    if (right) {
        w = o.width() + d.x();
        if (w < kMinimumSide)
            w = kMinimumSide;
        else if (w > a.x() + a.width() - x)
            w = a.x() + a.width() - x;
    }
    if (upper) {
        h = o.height() + d.y();
        if (h < kMinimumSide)
            h = kMinimumSide;
        else if (h > a.y() + a.height() - y)
            h = a.y() + a.height() - y;
    }
    return part >= 1 && part <= 8 ? QRectF(x, y, w, h) : o;
}

QList<QRectF> dimmingRects(const QSizeF &v, const QRectF &r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    const double W = v.width(), H = v.height();
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    // The strips below and above take the full width and the side ones only the hole's height, so
    // with the hole inside the view nothing is dimmed twice.
    return {QRectF(0, 0, W, y), QRectF(0, y, x, h), QRectF(0, y + h, W, H - y - h), QRectF(x + w, y, W - x - w, h)};
}

} // namespace CropRectGeometry
