/*
 * Sets up the turning base class for slow eased turns and stops mouse and wheel events from
 * reaching the parent.
 */
#include "CircleAnimationView.h"

#include <QMouseEvent>
#include <QWheelEvent>

CircleAnimationView::CircleAnimationView(QWidget *parent)
    : TurningImageView({3000, false, QEasingCurve::InOutQuad}, parent)
{
    setDrawsImageWhenStopped(false);
    setUprightWhenStopped(true);
}

// Accepted without calling the base class, so neither it nor the parent acts.
void CircleAnimationView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void CircleAnimationView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void CircleAnimationView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void CircleAnimationView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}
