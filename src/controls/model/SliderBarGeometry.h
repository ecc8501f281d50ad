#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QtGlobal>

// The seek bar's geometry: a track 3 points high with 14-point margins at both ends, values from 0 to
// length along it. Rectangles are y up (the bar is an unflipped view).
namespace SliderBarGeometry {

constexpr qreal kMargin = 14;
constexpr qreal kTrackHeight = 3;

QRectF trackRect(const QSizeF &bounds);
// value x (W - 28) / length + 14, in double; 14 while length is 0.
qreal pointXFromTime(qint64 value, qint64 length, qreal W);
// (length x (x - 14)) / (W - 28): the product in single precision, the division in double, truncated
// toward zero; no lower clamp (left of the track gives a negative value); 0 while length or the track
// is empty.
qint64 timeFromPointX(qreal x, qint64 length, qreal W);
// The knob's centre kept on the track.
qreal clampX(qreal x, qreal W);

struct Piece
{
    QRectF source; // in the image's points, y up
    QRectF target;
};
// An image stretched over a rectangle in three parts: caps of at most 4 points (half the width when it
// is narrower), the middle overlapping each cap by half a point.
QList<Piece> threePart(const QSizeF &image, const QRectF &target);
// The filled part: the track up to the knob's centre.
QRectF fillRect(const QSizeF &bounds, qreal knobX, qint64 length);
// The knob image centred on the knob's x.
QRectF knobRect(const QSizeF &bounds, qreal knobX, const QSizeF &knobImage);

} // namespace SliderBarGeometry
