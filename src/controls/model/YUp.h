#pragma once

#include <QPointF>
#include <QRectF>

// The controls keep their geometry in the coordinates it is specified in. Unflipped views measure from
// the bottom left with y up; Qt measures from the top left with y down. These convert once, where a
// widget paints or takes a mouse position, inside a view of height H.
namespace YUp {

inline QRectF toQt(const QRectF &r, qreal H)
{
    return QRectF(r.x(), H - r.y() - r.height(), r.width(), r.height());
}

inline QPointF pointToQt(const QPointF &p, qreal H)
{
    return QPointF(p.x(), H - p.y());
}

// A Qt point (y down) in y-up coordinates.
inline QPointF pointFromQt(const QPointF &p, qreal H)
{
    return QPointF(p.x(), H - p.y());
}

// A mouse position of Qt (the top-left corner of the pixel under the pointer) in y-up coordinates,
// taken at the pixel's centre row so that the top row of pixels still lies inside the view.
inline QPointF mouseFromQt(const QPointF &p, qreal H)
{
    return QPointF(p.x(), H - p.y() - 0.5);
}

// AppKit's "point in rectangle" test: the minimum edges are inside, the maximum edges are not.
inline bool mouseInRect(const QPointF &p, const QRectF &r)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

} // namespace YUp
