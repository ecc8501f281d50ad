/*
 * Paints a normal push button and lays one of two images over it, chosen by a status that callers
 * set, not by the mouse.
 */
#include "ZQToolButton.h"

#include <QPainter>

ZQToolButton::ZQToolButton(QWidget *parent)
    : QPushButton(parent)
{
}

void ZQToolButton::setUpIcon(const QImage &icon)
{
    up_ = icon;
    update();
}

void ZQToolButton::setDownIcon(const QImage &icon)
{
    down_ = icon;
    update();
}

void ZQToolButton::setIconPoint(const QPointF &point)
{
    iconPoint_ = point;
    update();
}

void ZQToolButton::setButtonStatus(bool down)
{
    isDown_ = down;
    update();
}

void ZQToolButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    const QImage &icon = isDown_ ? down_ : up_;
    if (icon.isNull())
        return;
    QPainter p(this);
    // The size in points allows for the image's pixel ratio: 32 pixels at ratio 2 cover 16 points.
    p.drawImage(QRectF(iconPoint_, icon.deviceIndependentSize()), icon);
}
