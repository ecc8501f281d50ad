#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Geometry of the attached bubble window: where it opens around a point, how much room its arrow
// takes, which side suits the screen best, the caps on its measurements and the outline it is drawn
// with. Screen and window coordinates here have the origin at the bottom left, y up; the window
// converts once.
namespace AttachedWindowGeometry {

// The window's position relative to the point; the arrow sits on the opposite edge.
enum Side {
    Left = 0,
    Below = 1,
    Right = 2,
    Above = 3,
    LeftUpward = 4,
    LeftDownward = 5,
    RightUpward = 6,
    RightDownward = 7,
    AboveLeftward = 8,
    AboveRightward = 9,
    BelowLeftward = 10,
    BelowRightward = 11,
    Automatic = 12,
};

struct Style
{
    qreal viewMargin = 2;
    qreal borderWidth = 2;
    qreal arrowBaseWidth = 20;
    qreal arrowHeight = 16;
    qreal cornerRadius = 8;
    bool drawsRoundCornerBesideArrow = true;
    bool hasArrow = true;
    qreal scale = 1; // user-space scale of the screen
};

// The caps applied when the measurements are set.
qreal cappedViewMargin(qreal requested);
qreal cappedBorderWidth(qreal requested, qreal viewMargin);
qreal cappedArrowBaseWidth(qreal requested, const QSizeF &view, qreal viewMargin, qreal cornerRadius,
                           bool roundCornerBesideArrow);
qreal cappedCornerRadius(qreal requested, const QSizeF &view, qreal viewMargin, qreal arrowBaseWidth);

// Distance from an edge's end to the arrow's tip, for the arrows placed near an end.
qreal arrowInset(const Style &style);

struct Frames
{
    QRectF window; // in screen coordinates
    QRectF view; // the hosted view inside the window
};
// Window and view frames for a side around a point (screen coordinates); a side of 12 or more leaves
// the window at the point.
Frames geometry(int side, const QSizeF &view, const QPointF &point, qreal distance, const Style &style);

// The side that keeps a bubble of that view on the visible screen, preferring below, right, left,
// above, then an end variant that keeps it beside the parent's frame (or the screen without a parent).
int bestSide(const QSizeF &view, const QPointF &point, qreal distance, const Style &style, const QRectF &screen,
             const std::optional<QRectF> &parentFrame);

// The bubble outline (with its arrow unless the style has none) in window coordinates.
QPainterPath backgroundPath(int side, const QRectF &viewFrame, const Style &style);

// The arrow's tip for a side, in window coordinates (where backgroundPath puts it).
QPointF arrowTip(int side, const QRectF &viewFrame, const Style &style);

} // namespace AttachedWindowGeometry
