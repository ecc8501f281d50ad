/*
 * Computes where a slider's track, fill, knob and tick marks go, and turns pointer positions back
 * into fractions. A value is reduced to 0 to 1 by fraction, and knobRect or flatKnob places the
 * knob from that. The knob comes first because both fill functions take their length from its
 * rectangle, not from the value. fractionAt and flatFractionAt reverse the two placements.
 */
#include "SliderGeometry.h"

#include <algorithm>
#include <cmath>

namespace SliderGeometry {

qreal roundHalfAway(qreal v)
{
    return std::round(float(v));
}

qreal fraction(double value, double minValue, double maxValue)
{
    if (maxValue <= minValue)
        return 0;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0, 1.0);
}

QRectF knobRect(const QSizeF &bounds, qreal f, const QSizeF &knob, bool tickMarks)
{
    QRectF k(f * std::max<qreal>(0, bounds.width() - knob.width()), (bounds.height() - knob.height()) / 2, knob.width(),
             knob.height());
    if (tickMarks) {
        k.setHeight(k.height() + 2);
        k.moveTop(k.top() + 2);
    }
    return k;
}

QRectF trackRect(const QSizeF &bounds)
{
    return QRectF(0, 0, bounds.width(), bounds.height());
}

qreal fractionAt(qreal x, qreal length, qreal knobWidth)
{
    const qreal travel = length - knobWidth;
    if (travel <= 0)
        return 0;
    // The pointer stands for the knob's centre. With length 200 and a 20-point knob, x = 100 gives
    // 90 / 180 = 0.5, the fraction for which knobRect puts the knob at 90 to 110.
    return std::clamp((x - knobWidth / 2) / travel, 0.0, 1.0);
}

QList<Piece> skinnedTrack(const QRectF &track, const QRectF &knob, const QSizeF &image, const QSizeF &knobImage,
                          qreal cellHeight)
{
    const int kw = int(knob.width());
    // Half the difference between the knob's width and its image's, cut to whole points: 20 and 11
    // give 4.
    const int inset = int((kw - knobImage.width()) * 0.5);
    const qreal th = image.height(), iw = image.width();
    QRectF T = track;
    T.moveTop(roundHalfAway((cellHeight - th) * 0.5));
    T.setHeight(th);
    T.setX(T.x() + inset);
    T.setWidth(T.width() - inset); // setX already took one inset off the width
    // One column at c is stretched and the rest are caps: an image 11 wide splits into 5, 1 and 5.
    // One 12 wide has 6 columns on the right, drawn into a target of 5.
    const int c = int((iw - 1) * 0.5);
    return {
        {QRectF(0, 0, c, th), QRectF(T.x(), T.y(), c, th)},
        {QRectF(c, 0, 1, th), QRectF(T.x() + c, T.y(), T.width() - 2 * c, th)},
        {QRectF(c + 1, 0, iw - c - 1, th), QRectF(T.x() + T.width() - c, T.y(), c, th)},
    };
}

QList<Piece> skinnedFill(const QRectF &track, const QRectF &knob, const QSizeF &image, const QSizeF &knobImage,
                         qreal cellHeight)
{
    const int kw = int(knob.width());
    const int inset = int((kw - knobImage.width()) * 0.5);
    const qreal ph = image.height();
    const qreal tx = track.x() + inset;
    const qreal ty = roundHalfAway((cellHeight - ph) * 0.5);
    const qreal L = knob.x() + knob.width() * 0.5 - tx;
    if (L <= 0)
        return {};
    // Limiting the cap to L - 1 keeps a point for the stretched column on a short fill: with an
    // image 11 wide and L = 4, the cap is 3 instead of 5.
    const qreal c = std::min<qreal>(int((image.width() - 1) * 0.5), L - 1);
    return {
        {QRectF(0, 0, c, ph), QRectF(tx, ty, c, ph)},
        {QRectF(c, 0, 1, ph), QRectF(tx + c, ty, L - c, ph)},
    };
}

QRectF skinnedKnob(const QRectF &knob, const QSizeF &image, qreal cellHeight)
{
    const qreal x = knob.x() + roundHalfAway((knob.width() - image.width()) * 0.5);
    // Rounding is applied to the gap below the image, so a half point moves it up: a 16-point
    // image in a 21-point cell has a gap of 3 below and 2 above.
    const qreal bottom = cellHeight - roundHalfAway((cellHeight - image.height()) * 0.5);
    return QRectF(x, bottom - image.height(), image.width(), image.height());
}

QRectF tickMark(const QSizeF &bounds, int index, int count, qreal knobWidth)
{
    if (count <= 0)
        return {};
    const qreal travel = std::max<qreal>(0, bounds.width() - knobWidth);
    // A single mark is centred, which also avoids dividing by zero. Otherwise the marks run
    // between the knob's centre positions at both ends: width 200, knob 20 and 5 marks give 10,
    // 55, 100, 145 and 190.
    const qreal x = knobWidth / 2 + (count == 1 ? travel / 2 : index * travel / (count - 1));
    return QRectF(std::floor(x), bounds.height() - 5, 1, 4);
}

QRectF flatKnob(const QSizeF &bounds, qreal f)
{
    const qreal standardY = std::max<qreal>(0, (bounds.height() - 21) / 2);
    return QRectF(f * (bounds.width() - 12), standardY + 5, 10, 10);
}

QRectF flatSlot(const QRectF &bar)
{
    return QRectF(bar.x(), (std::max<qreal>(bar.height(), 21) - 2) * 0.5, bar.width(), 2);
}

QRectF flatFill(const QRectF &bar, const QRectF &knob)
{
    QRectF slot = flatSlot(bar);
    // The knob's x is used as a length, which relies on the bar starting at x = 0.
    slot.setWidth(std::max<qreal>(0, knob.x()));
    return slot;
}

qreal flatFractionAt(qreal x, qreal width)
{
    const qreal travel = width - 12;
    if (travel <= 0)
        return 0;
    // 5 is half the 10-point knob. At width 212, x = 105 gives 0.5, and flatKnob then puts the
    // knob at 100 with its centre back at 105.
    return std::clamp((x - 5) / travel, 0.0, 1.0);
}

} // namespace SliderGeometry
