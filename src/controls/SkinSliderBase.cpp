/*
 * Turns left-button presses and drags into slider values. A position becomes a distance along the
 * length, then a fraction through the subclass's fractionAt, then a value in the range. The
 * slider-down state set by a press gates the move and release handlers.
 */
#include "SkinSliderBase.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

SkinSliderBase::SkinSliderBase(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

QSizeF SkinSliderBase::frameSize() const
{
    return orientation() == Qt::Horizontal ? QSizeF(width(), height()) : QSizeF(height(), width());
}

void SkinSliderBase::enterFrame(QPainter &p) const
{
    if (orientation() == Qt::Vertical) {
        // (along, across) -> (across, height - along): the track starts at the bottom.
        p.translate(0, height());
        // In a slider 100 high, the frame point (30, 5) lands at (5, 70).
        p.rotate(-90);
    }
}

qreal SkinSliderBase::alongFor(const QPointF &pos) const
{
    return orientation() == Qt::Horizontal ? pos.x() : height() - pos.y();
}

int SkinSliderBase::valueFor(const QPointF &pos) const
{
    const qreal f = fractionAt(alongFor(pos));
    // Rounds to the nearest value: a fraction of 0.26 in the range 0 to 10 gives 3.
    return minimum() + int(std::lround(f * (maximum() - minimum())));
}

void SkinSliderBase::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Must come before the position is set: Qt then treats the change as a drag, and with tracking
    // off holds the value back until release.
    setSliderDown(true);
    setSliderPosition(valueFor(event->position()));
    update();
}

void SkinSliderBase::mouseMoveEvent(QMouseEvent *event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    setSliderPosition(valueFor(event->position()));
}

void SkinSliderBase::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isSliderDown() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    setSliderPosition(valueFor(event->position()));
    setSliderDown(false);
    update();
}
