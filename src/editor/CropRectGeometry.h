#pragma once

#include "EditRecords.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The rectangle editor's arithmetic, in the editor's own coordinates: points with the origin at the
// bottom left (y up). Video rectangles (tagRECT) are pixels with the origin at the top left. The
// widgets convert to Qt's y-down coordinates once, when they draw and read the mouse.
namespace CropRectGeometry {

// The smallest width and height of the rectangle on screen.
constexpr double kMinimumSide = 21;

// Parts of the rectangle a press can grab: -1 none, 0 the body, 1..8 the handles (1 lower left,
// 2 middle left, 3 upper left, 4 middle bottom, 5 middle top, 6 lower right, 7 middle right,
// 8 upper right).
enum Part { NoPart = -1, Body = 0 };

// The area of the displayed picture (a tagRECT in view pixels, origin top left) as a rectangle in
// a window of the given height.
QRectF restrictionRect(const tagRECT &displayRegion, double windowHeight);

// Video pixels to the window, with reference the displayed picture's area and videoSize the video's.
QRectF videoToFrame(const tagRECT &rect, const QSizeF &videoSize, const QRectF &reference);
// Back; each side cut towards zero.
tagRECT frameToVideo(const QRectF &frame, const QSizeF &videoSize, const QRectF &reference);

// The frame with its width and height raised to the minimum.
QRectF withMinimumSize(const QRectF &frame);

// The drawn 7 x 7 handle squares and the hit squares of a rectangle of that size, in its own
// coordinates; index 0 is handle 1.
QList<QRectF> handleSquares(const QSizeF &size);
QList<QRectF> hitSquares(const QSizeF &size);
// The part under point p (the rectangle's own coordinates).
int hitTest(const QPointF &p, const QSizeF &size);

// The frame after dragging part by delta from the frame at the press, kept inside area.
QRectF dragFrame(int part, const QRectF &pressFrame, const QPointF &delta, const QRectF &area);

// The four rectangles around the hole that dimming fills in a view of that size; none for a hole
// without area.
QList<QRectF> dimmingRects(const QSizeF &viewSize, const QRectF &hole);

} // namespace CropRectGeometry
