#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// The crop rectangle of the image editor as a shape over the displayed image: the geometry and the
// mouse rules, without a widget. Everything is in view points with the origin at the bottom left
// (y up); the widget turns its y-down positions over once (y' = height - y). Conversions to and from
// the image's pixels go through the image area, the image's shape fitted and centred in playerSize.
class CropViewGeometry
{
public:
    enum DragType { None = 0, Body = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5 };
    static constexpr double kHandleSize = 7;
    static QSizeF minSize() { return QSizeF(16, 16); }

    CropViewGeometry();

    void setMaxSize(const QSizeF &size) { m_maxSize = size; }
    QSizeF maxSize() const { return m_maxSize; }
    // The displayed area, which is also the view's bounds.
    void setPlayerSize(const QSizeF &size);
    QSizeF playerSize() const { return m_playerSize; }

    // The image's shape fitted and centred in playerSize; playerSize itself while either size is empty.
    QRectF maxRect() const;
    // Image pixels per view point (1 while there is no image area).
    double scale() const;

    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF &rect);
    // In image pixels (y up).
    void setResultRect(const QRectF &pixels);
    QRectF getResultRect() const;

    // The handle squares; Body is the crop rectangle and None the bounds.
    QRectF rectByDragPositionType(int type) const;
    // The last zone that holds the point: a handle wins over the body, the body over the outside.
    int zoneAt(const QPointF &point) const;

    QRectF topMaskRect() const { return m_topMask; }
    QRectF buttonMaskRect() const { return m_bottomMask; }
    QRectF leftMaskRect() const { return m_leftMask; }
    QRectF rightMaskRect() const { return m_rightMask; }

    // A press grabs the zone under the point.
    void mouseDown(const QPointF &point);
    // Moves or resizes by the grab; true when the rectangle may have changed.
    bool mouseDragged(const QPointF &point);
    // Ends the grab; true when a drag happened since the press.
    bool mouseUp();
    int dragType() const { return m_dragType; }

    static QRectF makeRectByPoint(const QPointF &a, const QPointF &b);
    // rect moved by offset and kept inside area (a rectangle larger than the area sticks to its near edge).
    static QRectF moveRectInside(const QRectF &rect, const QPointF &offset, const QRectF &area);

private:
    void resetMaskRect();
    void caculatePointAndRect();
    void makeCropRectFromDragPoint();

    QSizeF m_maxSize;
    QSizeF m_playerSize;
    QRectF m_cropRect;
    int m_dragType = None;
    QPointF m_curPoint;
    QPointF m_fixedPoint;
    QRectF m_pointDragRect;
    bool m_isMouseDrag = false;
    QRectF m_topMask, m_bottomMask, m_leftMask, m_rightMask;
};
