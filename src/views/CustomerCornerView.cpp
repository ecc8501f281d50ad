/*
 * Fills a small area and draws optional lines along its top and bottom edges. Each setter stores
 * its value and requests a repaint, and missing colours are resolved while painting, so they
 * follow the current palette and theme.
 */
#include "CustomerCornerView.h"

#include "ThemeColor.h"

#include <QPaintEvent>
#include <QPainter>

CustomerCornerView::CustomerCornerView(QWidget *parent)
    : QWidget(parent)
{
}

void CustomerCornerView::setBackgroundColor(const QColor &color)
{
    backgroundColor_ = color;
    update();
}

void CustomerCornerView::setDrawTopLine(bool draw)
{
    drawTopLine_ = draw;
    update();
}

void CustomerCornerView::setDrawBottomLine(bool draw)
{
    drawBottomLine_ = draw;
    update();
}

void CustomerCornerView::setToplineColor(const QColor &color)
{
    toplineColor_ = color;
    update();
}

void CustomerCornerView::setBottomlineColor(const QColor &color)
{
    bottomlineColor_ = color;
    update();
}

void CustomerCornerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF r = rect();
    const QColor grid = ThemeColor::tableLineColor().resolvedThemeColor();
    p.fillRect(r, backgroundColor_.isValid() ? backgroundColor_ : palette().color(QPalette::Button));
    // The half point puts a one-point pen in the middle of a pixel row: at a height of 20 the line
    // runs at 19.5 and fills the last row.
    if (drawBottomLine_) {
        p.setPen(QPen(bottomlineColor_.isValid() ? bottomlineColor_ : grid, 1));
        p.drawLine(QPointF(r.left(), r.bottom() - 0.5), QPointF(r.right(), r.bottom() - 0.5));
    }
    // Drawn after the bottom line, so it wins where both fall on the same row.
    if (drawTopLine_) {
        p.setPen(QPen(toplineColor_.isValid() ? toplineColor_ : grid, 1));
        p.drawLine(QPointF(r.left(), r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
    }
}
