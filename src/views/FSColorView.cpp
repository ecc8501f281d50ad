/*
 * Fills the whole widget with one stored colour; an invalid colour, the initial state, paints
 * nothing.
 */
#include "FSColorView.h"

#include <QPainter>

FSColorView::FSColorView(QWidget *parent)
    : QWidget(parent)
{
}

void FSColorView::setColor(const QColor &color)
{
    color_ = color;
    update();
}

void FSColorView::paintEvent(QPaintEvent *)
{
    if (color_.isValid())
        QPainter(this).fillRect(rect(), color_);
}
