#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

// The slider looks without widgets. Both sliders are laid out horizontally in the slider's own
// coordinates, y down; a vertical slider uses the same geometry with the axes exchanged (the track's
// start, where the minimum lies, is at the bottom).
namespace SliderGeometry {

// Halves away from zero, in single precision.
qreal roundHalfAway(qreal v);

// The fraction of the range a value stands at, clamped to [0, 1]; 0 for an empty range.
qreal fraction(double value, double minValue, double maxValue);

// The standard knob rectangle of a slider of the given size: it travels over the whole length, centred
// across. With tick marks it is 2 points taller and 2 points lower.
QRectF knobRect(const QSizeF &bounds, qreal fraction, const QSizeF &knob, bool tickMarks);
// The standard track: the whole length.
QRectF trackRect(const QSizeF &bounds);
// The value fraction under a pointer position along the length, for a knob of that width.
qreal fractionAt(qreal x, qreal length, qreal knobWidth);

struct Piece
{
    QRectF source; // in the image's points
    QRectF target;
};

// The skinned slider's track: three pieces of the track image (left cap, one stretched column,
// right cap), inset so the track ends under the knob image's centre at both ends.
QList<Piece> skinnedTrack(const QRectF &trackRect, const QRectF &knobRect, const QSizeF &trackImage,
                          const QSizeF &knobImage, qreal cellHeight);
// The skinned slider's filled part, from the track's start to the knob's centre (a left cap and one
// stretched column; the knob covers the end). Empty when there is nothing to fill.
QList<Piece> skinnedFill(const QRectF &trackRect, const QRectF &knobRect, const QSizeF &fillImage,
                         const QSizeF &knobImage, qreal cellHeight);
// Where the knob image goes.
QRectF skinnedKnob(const QRectF &knobRect, const QSizeF &knobImage, qreal cellHeight);
// Tick mark i of n, under the track.
QRectF tickMark(const QSizeF &bounds, int index, int count, qreal knobWidth);

// The flat slider: a 10 x 10 knob at fraction x (width - 12), a 2-point slot centred as if the bar
// were at least 21 high, and the filled part up to the knob's x.
QRectF flatKnob(const QSizeF &bounds, qreal fraction);
QRectF flatSlot(const QRectF &bar);
QRectF flatFill(const QRectF &bar, const QRectF &knob);
qreal flatFractionAt(qreal x, qreal width);

} // namespace SliderGeometry
