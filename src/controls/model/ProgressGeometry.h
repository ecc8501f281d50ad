#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// Fill widths and the three-part bar of the progress indicators. Rectangles are y up (the views are
// unflipped); a piece's source rectangle is measured on the track image, for the fill image too.
namespace ProgressGeometry {

// Margins of the fill: left, bottom, right, top.
struct Margins
{
    qreal left = 0, bottom = 0, right = 0, top = 0;
};

struct Fill
{
    bool full = false; // the fill spans the whole bounds
    qreal width = 0; // F, when not full
};
// Full when value + 1 exceeds the maximum; else |(W - left - right) x value / (max - min)| (the minimum
// is not subtracted from the value), worked in double and rounded to single precision.
Fill fillWidth(qreal W, const Margins &margins, double value, double minValue, double maxValue);

// Colour mode: the fill rectangle (empty when the value is below 0.0001).
QRectF colourModeFill(const QSizeF &bounds, const Margins &margins, double value, const Fill &fill);

struct Piece
{
    bool fromFill; // drawn from the fill image, else from the track image
    QRectF source;
    QRectF target;
};
// Track pieces, then fill pieces, in drawing order. trackImage is the track image's size (iw, ih), r the
// cap and F the fill width.
QList<Piece> threePartBar(const QSizeF &bounds, const QSizeF &trackImage, qreal r, qreal F);

// The conversion bar's fill width: rate x W in single precision.
qreal rateFillWidth(float rate, qreal W);

// "%.0f%%" of |value / (max - min) x 100|, "0%" when the range is empty or negative.
QString percentText(double value, double minValue, double maxValue);

// The capacity gauge: the used part and the part over the limit (empty when under it), y up.
struct Capacity
{
    QRectF used;
    QRectF over;
};
Capacity capacityBars(const QSizeF &bounds, float value, float limit);
// "5.03 GB / 4.38 GB" (two decimals) when the limit is above 1 GiB, else megabytes with one decimal.
QString capacityText(float value, float limit);

} // namespace ProgressGeometry
