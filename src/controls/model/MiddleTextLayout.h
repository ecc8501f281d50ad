#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Text cells that centre their text vertically, with an optional image before or after the text and an
// install-progress pie over it. Coordinates are the cell's own, top-down.
namespace MiddleTextLayout {

// The standard title rectangle of a text cell: two points in from each side.
QRectF standardTitleRect(const QRectF &bounds);
// The same with a 20-point left indent.
QRectF indentedTitleRect(const QRectF &bounds);

// Where a text of measured size S is drawn in the title rectangle T: centred vertically, and
// horizontally when the cell is centred and the text fits. Integral.
QRectF centredTextRect(const QRectF &T, const QSizeF &S, bool centredAlignment);

// The image and the text frame of an image cell. direct 1: the image 5 points in from the title
// rectangle's left, the text moved right by the image width + 10; direct 0: the image 5 points after the
// measured end of the text; anything else: the image at the title rectangle's origin, text unmoved.
struct ImageLayout
{
    QPointF imageOrigin;
    QRectF textFrame;
};
ImageLayout imageLayout(const QRectF &frame, const QRectF &T, const QSizeF &textSize, const QSizeF &image, int direct);

// The install pie: 0 <= progress <= 100 draws, anything else does not. The arc sweeps the part not yet
// installed: (100 - progress) x 3.6 degrees, clockwise from the top.
bool drawsInstallOverlay(int progress);
qreal installSweepDegrees(int progress);
constexpr qreal kPieRadius = 18;

// The editing rectangle of an image cell: the drawing rectangle shrunk to the text's natural height and
// centred (when taller), then moved right by the image width + 10 and narrowed by the width + 30.
QRectF imageCellEditingRect(const QRectF &drawingRect, qreal naturalHeight, std::optional<qreal> imageWidth);

} // namespace MiddleTextLayout
