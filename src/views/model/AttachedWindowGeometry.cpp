/*
 * Computes where a window with an arrow goes so that it points at a given point, and the outline
 * of its background. bestSide chooses the side of the point, geometry turns that side into the
 * window's frame and the view's place inside it, and backgroundPath and arrowTip work from that
 * view rectangle. The y axis points up throughout, so a QRectF's top() is its lowest y. Nothing is
 * stored between calls. The arrow's offset from a corner appears both in arrowInset and in the
 * outline code, and the two must agree for the tip to land on the point.
 */
#include "AttachedWindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace AttachedWindowGeometry {

qreal cappedViewMargin(qreal requested)
{
    return std::max<qreal>(0, requested);
}

qreal cappedBorderWidth(qreal requested, qreal viewMargin)
{
    return std::min(requested, viewMargin);
}

// The base must fit the shorter side of the view plus both margins, less one corner radius, or two
// when both corners beside the arrow are round. For a 200 by 100 view, margin 10 and radius 8 the
// limit is 112, or 104 with round corners.
qreal cappedArrowBaseWidth(qreal requested, const QSizeF &view, qreal m, qreal r, bool roundBeside)
{
    qreal limit = std::min(view.width(), view.height()) + 2 * m - r;
    if (roundBeside)
        limit -= r;
    return std::min(requested, limit);
}

// The two corners share what the arrow base leaves of the shorter side: with a 200 by 100 view,
// margin 10 and base 40, (20 + 100 - 40) / 2 = 40. This cap and the one for the base each take the
// other value as given, so the one computed second gives way.
qreal cappedCornerRadius(qreal requested, const QSizeF &view, qreal m, qreal base)
{
    return std::max<qreal>(0, std::min(requested, (2 * m + std::min(view.width(), view.height()) - base) / 2));
}

// Distance from the frame's end to the middle of an off-centre arrow: base 20 and radius 8 at
// scale 1 give 18, or 10 when the corner beside the arrow is square.
qreal arrowInset(const Style &s)
{
    return float((s.arrowBaseWidth / 2 + (s.drawsRoundCornerBesideArrow ? s.cornerRadius : 0)) * s.scale);
}

// Returns the window's frame in the coordinates of p and the view's rectangle relative to that
// frame. For a 200 by 100 view, margin 10, arrow height 15 and distance 0, Below p (500, 400)
// gives a 220 by 135 frame at (390, 265), whose upper edge touches p, and a view at (10, 10).
Frames geometry(int side, const QSizeF &view, const QPointF &p, qreal d, const Style &s)
{
    const qreal m = s.viewMargin * s.scale;
    const qreal a = float(s.arrowHeight * s.scale);
    QRectF f(-m, -m, view.width() + 2 * m, view.height() + 2 * m);
    QRectF v(m, m, view.width(), view.height());
    // The arrow's height widens or heightens the frame. For the Right and Above sides the arrow
    // lies at the low end of the axis, so the view has to move by the same amount.
    switch (side) {
    case Left:
    case LeftUpward:
    case LeftDownward:
        f.setWidth(f.width() + a);
        break;
    case Right:
    case RightUpward:
    case RightDownward:
        v.moveLeft(v.x() + a);
        f.setWidth(f.width() + a);
        break;
    case Below:
    case BelowLeftward:
    case BelowRightward:
        f.setHeight(f.height() + a);
        break;
    case Above:
    case AboveLeftward:
    case AboveRightward:
        v.moveTop(v.y() + a);
        f.setHeight(f.height() + a);
        break;
    default:
        break;
    }
    const qreal w = f.width();
    const qreal h = f.height();
    const qreal hw = float(w / 2);
    const qreal hh = float(h / 2);
    const qreal i = arrowInset(s);
    // An unknown side keeps p as the origin and gets no room for an arrow.
    QPointF o = p;
    switch (side) {
    case Left:
        o = {p.x() - w - d, p.y() - hh};
        break;
    case Below:
        o = {p.x() - hw, p.y() - h - d};
        break;
    case Right:
        o = {p.x() + d, p.y() - hh};
        break;
    case Above:
        o = {p.x() - hw, p.y() + d};
        break;
    // Upward means that the window extends up from the point, with the arrow near its lower end.
    // With height 120, inset 18 and p at y 340 it spans 322 to 442.
    case LeftUpward:
        o = {p.x() - w - d, p.y() - i};
        break;
    case LeftDownward:
        o = {p.x() - w - d, p.y() - (h - i)};
        break;
    case RightUpward:
        o = {p.x() + d, p.y() - i};
        break;
    case RightDownward:
        o = {p.x() + d, p.y() - (h - i)};
        break;
    case AboveLeftward:
        o = {p.x() - (w - i), p.y() + d};
        break;
    case AboveRightward:
        o = {p.x() - i, p.y() + d};
        break;
    case BelowLeftward:
        o = {p.x() - (w - i), p.y() - h - d};
        break;
    case BelowRightward:
        o = {p.x() - i, p.y() - h - d};
        break;
    default:
        break;
    }
    // With y up, moveTopLeft sets the lower left corner; the size stays.
    f.moveTopLeft(o);
    return {f, v};
}

int bestSide(const QSizeF &view, const QPointF &p, qreal distance, const Style &s, const QRectF &screen,
             const std::optional<QRectF> &parentFrame)
{
    const qreal m = s.viewMargin * s.scale;
    const qreal w = view.width() + 2 * m;
    const qreal h = view.height() + 2 * m;
    const qreal a = float(distance + s.arrowHeight * s.scale);
    // Rectangles are y up: top() is the minimum y, bottom() the maximum.
    const qreal sMinX = screen.left(), sMaxX = screen.right(), sMinY = screen.top(), sMaxY = screen.bottom();
    int side = Below;
    // Takes the first side with room in the order Below, Right, Left, Above, and stays with Below
    // when none has. Only the axis leading away from the point is tested here. With p at y 100,
    // height 120, a of 15 and the screen starting at 0, 100 - 135 is negative, so Below is passed
    // over.
    if (sMinY <= p.y() - h - a)
        side = Below;
    else if (p.x() + w + a < sMaxX)
        side = Right;
    else if (sMinX <= p.x() - w - a)
        side = Left;
    else if (p.y() + h + a < sMaxY)
        side = Above;
    // The parent's frame, if given, decides whether a centred window would overhang; whether the
    // shifted one fits is still tested against the screen.
    const QRectF r = parentFrame.value_or(screen);
    const qreal i = arrowInset(s);
    if (side == Left || side == Right) {
        // For height 120, inset 18, p at y 340 and a parent starting at 300, the centred window
        // would start at 280, so it shifts upward, provided 340 + 120 - 18 = 442 lies below the
        // screen's maximum. If neither shift fits, the arrow stays centred.
        if (r.top() > p.y() - h / 2 && p.y() + h - i < sMaxY)
            side = side == Left ? LeftUpward : RightUpward;
        else if (p.y() + h / 2 >= r.bottom() && p.y() - h + i >= sMinY)
            side = side == Left ? LeftDownward : RightDownward;
    } else if (side == Below || side == Above) {
        if (r.left() > p.x() - w / 2 && p.x() + w - i < sMaxX)
            side = side == Below ? BelowRightward : AboveRightward;
        else if (p.x() + w / 2 >= r.right() && p.x() - w + i >= sMinX)
            side = side == Below ? BelowLeftward : AboveLeftward;
    }
    return side;
}

namespace {

enum class Edge { Top, Right, Bottom, Left };

// The arrow sits on the edge facing the point, opposite to the side's name: a window to the left
// has it on its right edge. The default takes in the Above sides.
Edge arrowEdge(int side)
{
    switch (side) {
    case Left:
    case LeftUpward:
    case LeftDownward:
        return Edge::Right;
    case Below:
    case BelowLeftward:
    case BelowRightward:
        return Edge::Top;
    case Right:
    case RightUpward:
    case RightDownward:
        return Edge::Left;
    default:
        return Edge::Bottom;
    }
}

// A quarter circle from the current point to `to` around `corner`, as a cubic curve.
void arcThroughCorner(QPainterPath &path, const QPointF &corner, const QPointF &to)
{
    // The usual ratio, 4/3 of (square root of 2 minus 1), with which one cubic curve comes very
    // close to a quarter circle.
    constexpr qreal k = 0.5522847498;
    const QPointF from = path.currentPosition();
    path.cubicTo(from + k * (corner - from), to + k * (corner - to), to);
}

// Adds the tip and the far end of the base, starting from the current position, which the caller
// must have put at the near end. The steps follow the clockwise walk of backgroundPath: on the top
// edge, from (100, 200) with b 20 and h 15, to (110, 215) and (120, 200). With no arrow the path
// is left alone and the edge runs on straight.
void appendArrow(QPainterPath &path, int side, qreal b, qreal h, bool hasArrow)
{
    if (!hasArrow)
        return;
    const QPointF c = path.currentPosition();
    switch (arrowEdge(side)) {
    case Edge::Right:
        path.lineTo(c.x() + h, c.y() - b / 2);
        path.lineTo(c.x(), c.y() - b);
        break;
    case Edge::Top:
        path.lineTo(c.x() + b / 2, c.y() + h);
        path.lineTo(c.x() + b, c.y());
        break;
    case Edge::Left:
        path.lineTo(c.x() - h, c.y() + b / 2);
        path.lineTo(c.x(), c.y() + b);
        break;
    case Edge::Bottom:
        path.lineTo(c.x() - b / 2, c.y() - h);
        path.lineTo(c.x() - b, c.y());
        break;
    }
}

// Edges, centre, radius and arrow size after scaling, shared by backgroundPath and arrowTip so
// that both see the same rounded numbers. As y points up, t is greater than bm for an ordinary
// view.
struct Outline
{
    qreal l, rt, bm, t, mx, my, r, b, h;
    bool tl, tr, br, bl; // rounded corners
};

Outline outline(int side, const QRectF &viewFrame, const Style &s)
{
    const qreal sc = s.scale;
    const qreal m = s.viewMargin;
    const QRectF q = viewFrame.adjusted(-m, -m, m, m);
    Outline o {};
    // Edges move inward by at least half a unit onto whole numbers, which keeps the outline inside
    // the frame: 0 to 220 becomes 1 to 219.
    o.l = std::ceil(q.left() * sc + 0.5);
    o.rt = std::floor(q.right() * sc - 0.5);
    o.bm = std::ceil(q.top() * sc + 0.5);
    o.t = std::floor(q.bottom() * sc - 0.5);
    o.mx = q.center().x() * sc;
    o.my = q.center().y() * sc;
    o.r = s.cornerRadius * sc;
    o.b = s.arrowBaseWidth * sc;
    o.h = s.arrowHeight * sc;
    const bool rounded = o.r > 0;
    const bool beside = s.drawsRoundCornerBesideArrow;
    // Unless corners beside the arrow are to be round, the one corner that an off-centre arrow
    // touches is square, and the arrow starts right at it.
    o.tr = rounded && (beside || (side != LeftDownward && side != BelowLeftward));
    o.br = rounded && (beside || (side != LeftUpward && side != AboveLeftward));
    o.bl = rounded && (beside || (side != RightUpward && side != AboveRightward));
    o.tl = rounded && (beside || (side != RightDownward && side != BelowRightward));
    return o;
}

} // namespace

// Walks the outline clockwise from the top left, and at most one edge receives the arrow. An arrow
// at the start of an edge needs no line first, as the path already stands where its base begins;
// one at the end needs a line stopping a base width short.
QPainterPath backgroundPath(int side, const QRectF &viewFrame, const Style &s)
{
    const Outline o = outline(side, viewFrame, s);
    const qreal r = o.r;
    const qreal b = o.b;
    QPainterPath path;
    path.moveTo(o.tl ? o.l + r : o.l, o.t);

    // Top edge, rightward.
    const qreal topEnd = o.tr ? o.rt - r : o.rt;
    if (side == Below) {
        path.lineTo(o.mx - b / 2, o.t);
        appendArrow(path, side, b, o.h, s.hasArrow);
    } else if (side == BelowLeftward) {
        // With the right edge at 219, radius 8 and base 20, topEnd is 211: the base runs from 191
        // to 211 and the tip is at 201.
        path.lineTo(topEnd - b, o.t);
        appendArrow(path, side, b, o.h, s.hasArrow);
    } else if (side == BelowRightward) {
        appendArrow(path, side, b, o.h, s.hasArrow);
    }
    path.lineTo(topEnd, o.t);
    if (o.tr)
        arcThroughCorner(path, {o.rt, o.t}, {o.rt, o.t - r});

    // Right edge, downward.
    const qreal rightEnd = o.br ? o.bm + r : o.bm;
    if (side == Left) {
        path.lineTo(o.rt, o.my + b / 2);
        appendArrow(path, side, b, o.h, s.hasArrow);
    } else if (side == LeftUpward) {
        // This edge is walked downward, so the base begins b above the lower corner and ends
        // exactly at rightEnd.
        path.lineTo(o.rt, rightEnd + b);
        appendArrow(path, side, b, o.h, s.hasArrow);
    } else if (side == LeftDownward) {
        appendArrow(path, side, b, o.h, s.hasArrow);
    }
    path.lineTo(o.rt, rightEnd);
    if (o.br)
        arcThroughCorner(path, {o.rt, o.bm}, {o.rt - r, o.bm});

    // Bottom edge, leftward.
    const qreal bottomEnd = o.bl ? o.l + r : o.l;
    if (side == Above) {
        path.lineTo(o.mx + b / 2, o.bm);
        appendArrow(path, side, b, o.h, s.hasArrow);
    } else if (side == AboveRightward) {
        path.lineTo(bottomEnd + b, o.bm);
        appendArrow(path, side, b, o.h, s.hasArrow);
    } else if (side == AboveLeftward) {
        appendArrow(path, side, b, o.h, s.hasArrow);
    }
    path.lineTo(bottomEnd, o.bm);
    if (o.bl)
        arcThroughCorner(path, {o.l, o.bm}, {o.l, o.bm + r});

    // Left edge, upward.
    const qreal leftEnd = o.tl ? o.t - r : o.t;
    if (side == Right) {
        // Going up, the lower end of the base comes first: a centre of 50 and base 20 give 40 to
        // 60.
        path.lineTo(o.l, o.my - b / 2);
        appendArrow(path, side, b, o.h, s.hasArrow);
    } else if (side == RightDownward) {
        path.lineTo(o.l, leftEnd - b);
        appendArrow(path, side, b, o.h, s.hasArrow);
    } else if (side == RightUpward) {
        appendArrow(path, side, b, o.h, s.hasArrow);
    }
    path.lineTo(o.l, leftEnd);
    if (o.tl)
        arcThroughCorner(path, {o.l, o.t}, {o.l + r, o.t});
    path.closeSubpath();
    return path;
}

// Gives the same point that appendArrow uses as the tip, from the same outline, so a change to the
// arrow's place in backgroundPath has to be repeated here. It does not look at hasArrow, and an
// unknown side yields (0, 0).
QPointF arrowTip(int side, const QRectF &viewFrame, const Style &s)
{
    const Outline o = outline(side, viewFrame, s);
    const qreal r = o.r, b = o.b, h = o.h;
    switch (side) {
    case Below:
        return {o.mx, o.t + h};
    case BelowLeftward:
        return {(o.tr ? o.rt - r : o.rt) - b / 2, o.t + h};
    case BelowRightward:
        return {(o.tl ? o.l + r : o.l) + b / 2, o.t + h};
    case Left:
        return {o.rt + h, o.my};
    case LeftUpward:
        return {o.rt + h, (o.br ? o.bm + r : o.bm) + b / 2};
    case LeftDownward:
        return {o.rt + h, (o.tr ? o.t - r : o.t) - b / 2};
    case Above:
        return {o.mx, o.bm - h};
    case AboveRightward:
        return {(o.bl ? o.l + r : o.l) + b / 2, o.bm - h};
    case AboveLeftward:
        return {(o.br ? o.rt - r : o.rt) - b / 2, o.bm - h};
    case Right:
        return {o.l - h, o.my};
    case RightDownward:
        return {o.l - h, (o.tl ? o.t - r : o.t) - b / 2};
    case RightUpward:
        return {o.l - h, (o.bl ? o.bm + r : o.bm) + b / 2};
    default:
        return {};
    }
}

} // namespace AttachedWindowGeometry
