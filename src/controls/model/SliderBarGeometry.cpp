/*
 * Converts between values and x positions on a horizontal bar, and derives the track, fill and
 * knob rectangles from the same margins. pointXFromTime and timeFromPointX undo each other up to
 * rounding; neither limits its result to the track, which is the task of clampX.
 */
#include "SliderBarGeometry.h"

#include <algorithm>
#include <cmath>

namespace SliderBarGeometry {

QRectF trackRect(const QSizeF &b)
{
    return QRectF(kMargin, (b.height() - kTrackHeight) * 0.5, b.width() - 2 * kMargin, kTrackHeight);
}

qreal pointXFromTime(qint64 value, qint64 length, qreal W)
{
    if (length == 0)
        return kMargin;
    return double(value) * (W - 2 * kMargin) / double(length) + kMargin;
}

qint64 timeFromPointX(qreal x, qint64 length, qreal W)
{
    const double usable = W - 2 * kMargin;
    if (length == 0 || usable <= 0)
        return 0;
    // A float holds about 24 significant bits, so for long lengths a value sent through
    // pointXFromTime and back can differ slightly.
    const float product = float(length) * float(x - kMargin);
    return qint64(std::trunc(double(product) / usable));
}

qreal clampX(qreal x, qreal W)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a bar 20 wide gives 14.
    return std::clamp(x, kMargin, std::max(kMargin, W - kMargin));
}

QList<Piece> threePart(const QSizeF &image, const QRectF &t)
{
    const qreal iw = image.width(), ih = image.height();
    const qreal c = int(std::min(t.width() * 0.5, 4.0));
    qreal s = 4.0;
    if (iw / 3 < 4.0)
        s = int(iw / 3);
    return {
        {QRectF(0, 0, s, ih), QRectF(t.x(), t.y(), c, t.height())},
        {QRectF(s, 0, s, ih), QRectF(t.x() + c - 0.5, t.y(), t.width() - 2 * c + 1.0, t.height())},
        {QRectF(iw - s, 0, s, ih), QRectF(t.x() + t.width() - c, t.y(), c, t.height())},
    };
}

QRectF fillRect(const QSizeF &b, qreal knobX, qint64 length)
{
    QRectF r = trackRect(b);
    // Measured from the position of value 0, so a knob at 14 gives an empty fill. knobX is
    // expected to be no less than that.
    r.setWidth(knobX - pointXFromTime(0, length, b.width()));
    return r;
}

QRectF knobRect(const QSizeF &b, qreal knobX, const QSizeF &img)
{
    return QRectF(knobX - img.width() * 0.5, (b.height() - img.height()) * 0.5, img.width(), img.height());
}

} // namespace SliderBarGeometry
