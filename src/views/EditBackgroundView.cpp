/*
 * Fills its area with one colour and routes mouse input by a single flag. Entry and exit go to the
 * delegate and then the base class, while the other events are ignored or accepted in
 * passOrSwallow.
 */
#include "EditBackgroundView.h"

#include "EditBackgroundViewDelegate.h"

#include <QEnterEvent>
#include <QPainter>

EditBackgroundView::EditBackgroundView(QWidget *parent)
    : QWidget(parent)
    , backgroundColor_(66, 66, 66)
{
    // Without tracking, moves arrive only while a button is held, and hovering could be neither
    // passed on nor swallowed.
    setMouseTracking(true);
}

void EditBackgroundView::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    update();
}

void EditBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), backgroundColor_);
}

void EditBackgroundView::enterEvent(QEnterEvent *event)
{
    if (!respond_)
        return;
    // The delegate is optional and held as a plain pointer, so it must be reset before it is
    // destroyed.
    if (delegate_)
        delegate_->viewMouseEntered(this, event);
    QWidget::enterEvent(event);
}

void EditBackgroundView::leaveEvent(QEvent *event)
{
    if (!respond_)
        return;
    if (delegate_)
        delegate_->viewMouseExited(this, event);
    QWidget::leaveEvent(event);
}

// Responding, an event goes on to the parent (and so to the views behind); otherwise it stops here.
void EditBackgroundView::passOrSwallow(QEvent *event)
{
    // Qt offers an ignored mouse or wheel event to the parent widget.
    if (respond_)
        event->ignore();
    else
        event->accept();
}

void EditBackgroundView::mousePressEvent(QMouseEvent *event)
{
    passOrSwallow(event);
}

void EditBackgroundView::mouseReleaseEvent(QMouseEvent *event)
{
    passOrSwallow(event);
}

void EditBackgroundView::mouseMoveEvent(QMouseEvent *event)
{
    passOrSwallow(event);
}

void EditBackgroundView::mouseDoubleClickEvent(QMouseEvent *event)
{
    passOrSwallow(event);
}

void EditBackgroundView::wheelEvent(QWheelEvent *event)
{
    passOrSwallow(event);
}
