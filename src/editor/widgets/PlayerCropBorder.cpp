/*
 * Draws a crop rectangle with handles and turns mouse drags into new frames. The frame is kept in
 * the parent's coordinates with y up: applyFrame flips it into widget geometry, and toParentYUp
 * flips mouse points the other way. A press stores the point, the frame and the part that was hit;
 * each move works from those stored values, applies the result and tells the callback; the release
 * ends the drag by setting the part to -1.
 */
#include "PlayerCropBorder.h"

#include "CropRectGeometry.h"
#include "ESCursors.h"
#include "ThemeColor.h"

#include <QMouseEvent>
#include <QPainter>

#include <numbers>

PlayerCropBorder::PlayerCropBorder(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Crop rectangle"));
}

void PlayerCropBorder::setCropFrame(const QRectF &frame)
{
    applyFrame(CropRectGeometry::withMinimumSize(frame));
}

void PlayerCropBorder::applyFrame(const QRectF &frame)
{
    m_frame = frame;
    const double parentHeight = parentWidget() ? parentWidget()->height() : 0;
    // Qt wants the top edge: in a parent 400 high, a frame with y 50 and height 100 gets its top
    // at 250. Only the widget is rounded to whole pixels; m_frame keeps its fractions.
    setGeometry(QRectF(frame.x(), parentHeight - frame.y() - frame.height(), frame.width(), frame.height()).toRect());
    update();
}

// Parent coordinates are needed because the widget itself moves during a drag, so a point in its
// own coordinates would shift with it.
QPointF PlayerCropBorder::toParentYUp(const QPointF &widgetPoint) const
{
    const QPointF inParent = mapToParent(widgetPoint);
    const double parentHeight = parentWidget() ? parentWidget()->height() : height();
    return QPointF(inParent.x(), parentHeight - inParent.y());
}

void PlayerCropBorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Almost transparent, so that the inside still catches the mouse.
    painter.fillRect(rect(), QColor::fromRgbF(0.99608, 0.99608, 0.99608, 0.05));
    const QColor colour = ThemeColor::color_F9745F();
    const double h = height();
    for (const QRectF &square : CropRectGeometry::handleSquares(QSizeF(width(), height())))
        painter.fillRect(QRectF(square.x(), h - square.y() - square.height(), square.width(), square.height()), colour);
    QPen pen(colour, 2);
    pen.setDashPattern({3, 1.5}); // 6 on, 3 off at a width of 2
    painter.setPen(pen);
    // The pen is 2 wide and centred on its line, so an inset of 1 keeps it from being cut off at
    // the edge.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void PlayerCropBorder::mousePressEvent(QMouseEvent *event)
{
    const QPointF own = event->position();
    m_dragPoint = toParentYUp(own);
    m_oldFrame = m_frame;
    m_dragPosition = CropRectGeometry::hitTest(QPointF(own.x(), height() - own.y()), QSizeF(width(), height()));
    event->accept();
}

void PlayerCropBorder::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking delivers moves without a button too; they only choose the cursor.
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(QPointF(event->position().x(), height() - event->position().y()));
        return;
    }
    if (m_dragPosition < 0)
        return;
    // Measured from the press, not the last move, so rounding cannot add up.
    const QPointF delta = toParentYUp(event->position()) - m_dragPoint;
    const QRectF next = CropRectGeometry::dragFrame(m_dragPosition, m_oldFrame, delta, m_constrainsRect);
    // Compared with the frame at the press: dragging back to the press point leaves it as it is.
    if (next == m_oldFrame)
        return;
    applyFrame(next);
    if (m_changeCropRect)
        m_changeCropRect(m_frame);
}

void PlayerCropBorder::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragPosition = -1;
    event->accept();
}

void PlayerCropBorder::updateCursor(const QPointF &ownYUp)
{
    constexpr double quarter = std::numbers::pi / 4;
    switch (CropRectGeometry::hitTest(ownYUp, QSizeF(width(), height()))) {
    case 1:
        setCursor(ESCursors::straightCursorForAngle(5 * quarter, 16));
        break;
    case 3:
        setCursor(ESCursors::straightCursorForAngle(3 * quarter, 16));
        break;
    case 6:
        setCursor(ESCursors::straightCursorForAngle(7 * quarter, 16));
        break;
    case 8:
        setCursor(ESCursors::straightCursorForAngle(quarter, 16));
        break;
    case 2:
    case 7:
        setCursor(Qt::SizeHorCursor);
        break;
    case 4:
    case 5:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        setCursor(Qt::OpenHandCursor);
        break;
    }
}
