#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <array>

// Pure geometry of skin slices: the three- and nine-part cuts of an image and the layout of a
// stretched slice over a destination rectangle. Nothing here touches pixels, so it is tested
// without a display.
//
// Cuts are measured in the image's own coordinates with the origin at the bottom left (y up), the
// way the cut widths and heights are specified; toImageRect() turns such a rectangle into QImage
// coordinates (origin top left) once, where the pixels are read.
namespace SliceGeometry {

// A rectangle in y-up image coordinates turned into y-down coordinates of an image imageHeight high.
QRectF toImageRect(const QRectF &yUp, qreal imageHeight);

// Three parts of an image W x H (each truncated to a whole number), all of height H at y 0:
// (0, L), (L, C), then (W - R, R) when R is non-zero, else (L + C, W - L - C). Widths that do not fit
// the image are not clamped here: the caller crops against the image and gets an empty part.
std::array<QRectF, 3> threePartCut(const QSizeF &imageSize, uint left, uint center, uint right);

// Nine parts of an image W x H cut into a left cap L, a one-point strip and the rest horizontally, and
// a top cap T, a one-point strip and the rest vertically. Returned row by row, top row first, each row
// left to right, in y-up coordinates (the top row lies at y = H - T).
std::array<QRectF, 9> ninePartCut(const QSizeF &imageSize, uint left, uint top);

// Cap insets of a stretchable slice, in points.
struct Caps
{
    qreal left = 0;
    qreal top = 0;
    qreal right = 0;
    qreal bottom = 0;
    bool operator==(const Caps &) const = default;
};

// One piece of a stretched drawing: the part of the source image (in the image's points, y down) that
// is drawn into the destination rectangle (y down).
struct Piece
{
    QRectF source;
    QRectF target;
    bool operator==(const Piece &) const = default;
};

// Caps used when a slice does not state its own: half of the image less one point on each side, so
// that the middle is the single column (or row) that the stretch repeats.
Caps defaultCaps(const QSizeF &imageSize);

// Horizontal three-part layout (y down): the left and right caps keep their width, the middle of the
// source stretches over the rest of the target. When the target is narrower than both caps, the caps
// shrink symmetrically to half the target each and the middle disappears. Empty pieces are left out.
QList<Piece> threePartLayout(const QSizeF &imageSize, qreal leftCap, qreal rightCap, const QRectF &target);
// The vertical counterpart: top and bottom caps keep their height.
QList<Piece> threePartLayoutVertical(const QSizeF &imageSize, qreal topCap, qreal bottomCap, const QRectF &target);
// Nine-part layout (y down): corners keep their size, edges stretch along one axis, the centre along both.
QList<Piece> ninePartLayout(const QSizeF &imageSize, const Caps &caps, const QRectF &target);

// Where three separate images of one horizontal face go (left cap, middle, right cap; y down): the caps
// keep their widths and the middle fills the rest; a target narrower than both caps gives each cap its
// share and no middle. The joins fall on whole points, so the pieces meet without a gap or an overlap.
std::array<QRectF, 3> threeImageTargets(qreal leftWidth, qreal rightWidth, const QRectF &target);

// Clips pieces to a visible rectangle (y down): every piece is cut to the part of its target that lies
// in visible, with the matching part of its source. Pieces that do not meet it are dropped.
QList<Piece> clipPieces(const QList<Piece> &pieces, const QRectF &visible);

} // namespace SliceGeometry
