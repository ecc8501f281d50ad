/*
 * Holds a crop rectangle over a fitted image and changes it by mouse. mouseDown picks the zone and
 * prepares the anchor corner and the allowed area, mouseDragged moves or resizes within them, and
 * mouseUp ends the grab. Every change of the rectangle goes through setCropRect, which also
 * rebuilds the four masks around it. The image area and scale are derived from the two sizes on
 * each call, so both sizes must be set before converting to or from pixels.
 */
#include "CropViewGeometry.h"

#include <algorithm>
#include <cmath>

CropViewGeometry::CropViewGeometry()
{
    setCropRect(QRectF(0, 0, kHandleSize, kHandleSize));
}

void CropViewGeometry::setPlayerSize(const QSizeF &size)
{
    // The masks depend on this size, but the crop rectangle keeps its view points. To hold it over
    // the same pixels across a resize, read getResultRect before and pass it to setResultRect
    // after.
    m_playerSize = size;
    resetMaskRect();
}

QRectF CropViewGeometry::maxRect() const
{
    const QSizeF player = m_playerSize;
    if (m_maxSize.width() <= 0 || m_maxSize.height() <= 0 || player.width() <= 0 || player.height() <= 0)
        return QRectF(QPointF(0, 0), player);
    // q is the image's height over its width; a shape taller than the view fills the height,
    // otherwise the width. A 1000 x 500 image in a 400 x 400 view gets 400 x 200 at (0, 100).
    const double q = m_maxSize.height() / m_maxSize.width();
    QSizeF size;
    if (q > player.height() / player.width())
        size = QSizeF(player.height() / q, player.height());
    else
        size = QSizeF(player.width(), q * player.width());
    return QRectF(QPointF((player.width() - size.width()) * 0.5, (player.height() - size.height()) * 0.5), size);
}

double CropViewGeometry::scale() const
{
    const QRectF area = maxRect();
    if (area.width() <= 0 || m_maxSize.width() <= 0 || m_maxSize.height() <= 0)
        return 1;
    // One factor serves both axes because maxRect keeps the image's shape; in that example it is
    // 1000 / 400 = 2.5.
    return m_maxSize.width() / area.width();
}

// Stores the rectangle as given: the minimum size and the image bounds are up to the caller.
void CropViewGeometry::setCropRect(const QRectF &rect)
{
    m_cropRect = rect;
    resetMaskRect();
}

void CropViewGeometry::setResultRect(const QRectF &r)
{
    const QRectF area = maxRect();
    const double s = scale();
    // The minimum is in view points, so a tiny selection does not come back unchanged: at scale
    // 2.5, 20 pixels become 8 points, are raised to 16, and read back as 40 pixels.
    setCropRect(QRectF(r.x() / s + area.x(), r.y() / s + area.y(), std::max(r.width() / s, minSize().width()),
                       std::max(r.height() / s, minSize().height())));
}

QRectF CropViewGeometry::getResultRect() const
{
    const QRectF area = maxRect();
    const double s = scale();
    return QRectF((m_cropRect.x() - area.x()) * s, (m_cropRect.y() - area.y()) * s, m_cropRect.width() * s,
                  m_cropRect.height() * s);
}

QRectF CropViewGeometry::rectByDragPositionType(int type) const
{
    const QRectF &c = m_cropRect;
    const double k = kHandleSize;
    switch (type) {
    case Body:
        return c;
    case TopLeft:
        // With y up, the top handles sit at the larger y. All four squares lie inside the crop
        // rectangle's corners.
        return QRectF(c.x(), c.y() + c.height() - k, k, k);
    case TopRight:
        return QRectF(c.x() + c.width() - k, c.y() + c.height() - k, k, k);
    case BottomLeft:
        return QRectF(c.x(), c.y(), k, k);
    case BottomRight:
        return QRectF(c.x() + c.width() - k, c.y(), k, k);
    default:
        return QRectF(QPointF(0, 0), m_playerSize);
    }
}

int CropViewGeometry::zoneAt(const QPointF &point) const
{
    int zone = None;
    // The order decides overlaps, since later matches overwrite earlier ones. On a 7 x 7 crop all
    // four handles coincide and BottomRight wins.
    for (int type = Body; type <= BottomRight; ++type) {
        const QRectF r = rectByDragPositionType(type);
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom())
            zone = type;
    }
    return zone;
}

void CropViewGeometry::resetMaskRect()
{
    const QSizeF b = m_playerSize;
    const QRectF &c = m_cropRect;
    // The side masks take the full height and the other two only the crop's width, so with the
    // crop inside the view no spot is masked twice.
    m_leftMask = QRectF(0, 0, c.x(), b.height());
    m_rightMask = QRectF(c.x() + c.width(), 0, b.width() - c.x() - c.width(), b.height());
    m_bottomMask = QRectF(c.x(), 0, c.width(), c.y());
    m_topMask = QRectF(c.x(), c.y() + c.height(), c.width(), b.height() - c.y() - c.height());
}

QRectF CropViewGeometry::makeRectByPoint(const QPointF &a, const QPointF &b)
{
    return QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

QRectF CropViewGeometry::moveRectInside(const QRectF &rect, const QPointF &offset, const QRectF &area)
{
    QRectF r = rect.translated(offset);
    // On each axis the near edge is tested last, so it wins when the rectangle is too large. In an
    // area from 0 to 100, a rectangle 30 wide moved to 85 ends at 70.
    if (r.right() > area.right())
        r.moveLeft(area.right() - r.width());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.bottom() > area.bottom()) // QRectF's bottom is the larger y: the top edge in y-up terms
        r.moveTop(area.bottom() - r.height());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

void CropViewGeometry::mouseDown(const QPointF &point)
{
    m_curPoint = point;
    m_dragType = zoneAt(point);
    m_isMouseDrag = false;
    // Needs m_dragType already set, as it chooses the anchor by zone.
    caculatePointAndRect();
}

// The anchor is the corner opposite the grabbed one, and the drag area runs from it to the image
// area's corner on the grabbed side. A drag therefore cannot turn the rectangle inside out. Body
// and None get no anchor.
void CropViewGeometry::caculatePointAndRect()
{
    const QRectF &c = m_cropRect;
    const QRectF area = maxRect();
    QPointF far;
    switch (m_dragType) {
    case TopLeft:
        m_fixedPoint = QPointF(c.x() + c.width(), c.y());
        far = QPointF(area.x(), area.y() + area.height());
        break;
    case TopRight:
        m_fixedPoint = QPointF(c.x(), c.y());
        far = QPointF(area.x() + area.width(), area.y() + area.height());
        break;
    case BottomLeft:
        m_fixedPoint = QPointF(c.x() + c.width(), c.y() + c.height());
        far = QPointF(area.x(), area.y());
        break;
    case BottomRight:
        m_fixedPoint = QPointF(c.x(), c.y() + c.height());
        far = QPointF(area.x() + area.width(), area.y());
        break;
    default:
        m_fixedPoint = QPointF();
        far = QPointF();
        break;
    }
    m_pointDragRect = makeRectByPoint(m_fixedPoint, far);
}

bool CropViewGeometry::mouseDragged(const QPointF &point)
{
    const QPointF previous = m_curPoint;
    // In a body move this stays the raw pointer position even when the rectangle is stopped at an
    // edge, so the next offset is measured from the pointer.
    m_curPoint = point;
    if (m_dragType == None)
        return false;
    if (m_dragType == Body) {
        setCropRect(moveRectInside(m_cropRect, m_curPoint - previous, maxRect()));
    } else {
        m_curPoint = QPointF(std::clamp(m_curPoint.x(), m_pointDragRect.left(), m_pointDragRect.right()),
                             std::clamp(m_curPoint.y(), m_pointDragRect.top(), m_pointDragRect.bottom()));
        makeCropRectFromDragPoint();
    }
    // Set even if the rectangle ended up unchanged, so mouseUp reports any movement during a grab
    // as a drag.
    m_isMouseDrag = true;
    return true;
}

void CropViewGeometry::makeCropRectFromDragPoint()
{
    // Too small a size grows away from the anchor: with the anchor at x = 100 and the pointer at
    // 95, a left corner lands at 84.
    const double w = std::max(double(float(std::abs(m_fixedPoint.x() - m_curPoint.x()))), minSize().width());
    const double h = std::max(double(float(std::abs(m_fixedPoint.y() - m_curPoint.y()))), minSize().height());
    const bool left = m_dragType == TopLeft || m_dragType == BottomLeft;
    const bool up = m_dragType == TopLeft || m_dragType == TopRight;
    QPointF corner(m_fixedPoint.x() + (left ? -w : w), m_fixedPoint.y() + (up ? h : -h));
    // The drag area's far edges count as inside, so that a corner can be taken right to the image's
    // edge; the tolerance absorbs the single-precision size.
    const QRectF &allowed = m_pointDragRect;
    constexpr double kSlack = 1e-3;
    // When the minimum size does not fit, the crop stays as it was: with 10 points between anchor
    // and edge, a width of 16 puts the corner 6 points outside.
    if (corner.x() >= allowed.left() - kSlack && corner.x() <= allowed.right() + kSlack
        && corner.y() >= allowed.top() - kSlack && corner.y() <= allowed.bottom() + kSlack) {
        corner = QPointF(std::clamp(corner.x(), allowed.left(), allowed.right()),
                         std::clamp(corner.y(), allowed.top(), allowed.bottom()));
        m_curPoint = corner;
        setCropRect(makeRectByPoint(m_fixedPoint, corner));
    }
}

bool CropViewGeometry::mouseUp()
{
    m_dragType = None;
    const bool dragged = m_isMouseDrag;
    m_isMouseDrag = false;
    return dragged;
}
