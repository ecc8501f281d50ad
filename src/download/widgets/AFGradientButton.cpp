/*
 * Paints the button through its cell, setting the radius again at each paint so that it follows a
 * resize.
 */
#include "AFGradientButton.h"

#include <QPainter>

AFGradientButton::AFGradientButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
}

void AFGradientButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell.setCornerRadius(height() / 6.0);
    m_cell.drawWithFrame(painter, QRectF(rect()), text(), font(), isDown());
}
