/*
 * Feeds the widget's mouse events to m_geometry and paints the rectangles it returns. Positions go
 * in through toModel and rectangles come out through toWidget, so the turn of the y axis stays in
 * those two. A left press, the moves after it and the release make one drag; without the left
 * button, moves only choose the cursor.
 */
#include "CropView.h"

#include <QMouseEvent>
#include <QPainter>

CropView::CropView(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and the cursor would not follow
    // a hovering pointer.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Crop area"));
}

QPointF CropView::toModel(const QPointF &p) const
{
    return QPointF(p.x(), height() - p.y());
}

QRectF CropView::toWidget(const QRectF &r) const
{
    // The height is subtracted too, because the corner wanted is the upper one: in a view 100
    // high, y 10 with height 30 gives 60.
    return QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height());
}

void CropView::setResultRect(const QRectF &pixels)
{
    m_geometry.setResultRect(pixels);
    update();
}

void CropView::resizeEvent(QResizeEvent *event)
{
    // The rectangle keeps its place on the image when the view changes size.
    const QRectF result = m_geometry.getResultRect();
    m_geometry.setPlayerSize(QSizeF(size()));
    m_geometry.setResultRect(result);
    QWidget::resizeEvent(event);
}

void CropView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor shade(0, 0, 0, 128);
    for (const QRectF &mask :
         {m_geometry.topMaskRect(), m_geometry.buttonMaskRect(), m_geometry.leftMaskRect(), m_geometry.rightMaskRect()})
        painter.fillRect(toWidget(mask), shade);
    // Relies on the handle values from TopLeft to BottomRight being consecutive.
    for (int type = CropViewGeometry::TopLeft; type <= CropViewGeometry::BottomRight; ++type)
        painter.fillRect(toWidget(m_geometry.rectByDragPositionType(type)), Qt::white);
    QPen pen(Qt::white, 1, Qt::CustomDashLine);
    pen.setDashPattern({3, 3});
    painter.setPen(pen);
    // Half a pixel inwards keeps the one-pixel line within the rectangle.
    painter.drawRect(toWidget(m_geometry.cropRect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void CropView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_geometry.mouseDown(toModel(event->position()));
}

void CropView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton) {
        if (m_geometry.mouseDragged(toModel(event->position())))
            update();
        return;
    }
    updateCursor(event->position());
}

void CropView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (m_geometry.mouseUp() && m_dragEnd)
        m_dragEnd();
    updateCursor(event->position());
}

void CropView::leaveEvent(QEvent *event)
{
    // A drag may leave the widget and keeps its cursor there.
    if (m_geometry.dragType() == CropViewGeometry::None)
        unsetCursor();
    QWidget::leaveEvent(event);
}

void CropView::updateCursor(const QPointF &widgetPoint)
{
    switch (m_geometry.zoneAt(toModel(widgetPoint))) {
    case CropViewGeometry::TopLeft:
    case CropViewGeometry::BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case CropViewGeometry::TopRight:
    case CropViewGeometry::BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case CropViewGeometry::Body:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}
