/*
 * Makes a hover button checkable and, while it is checked, paints a rounded frame over what the
 * base class has drawn.
 */
#include "VRIMageRadioButton.h"

#include <QPainter>
#include <QPainterPath>

VRIMageRadioButton::VRIMageRadioButton(QWidget *parent)
    : HoverButton(parent)
{
    setCheckable(true);
}

void VRIMageRadioButton::drawBezelInRect(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(bezelColor(), 1));
    painter.setBrush(Qt::NoBrush);
    // The inset of half a point keeps the whole line inside rect: for 100 by 80 the path is 99 by
    // 79 starting at (0.5, 0.5).
    painter.drawRoundedRect(QRectF(rect.topLeft() + QPointF(0.5, 0.5), rect.size() - QSizeF(1, 1)), 5, 5);
    painter.restore();
}

void VRIMageRadioButton::drawBorderInRect(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setPen(QPen(QColor::fromRgbF(0, 0.556863f, 0.847059f), 5));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the edge, so 2.5 points of the border lie outside rect.
    painter.drawRect(rect);
    painter.restore();
}

void VRIMageRadioButton::paintEvent(QPaintEvent *event)
{
    HoverButton::paintEvent(event);
    if (!isChecked())
        return;
    QPainter painter(this);
    drawBezelInRect(painter, rect());
}
