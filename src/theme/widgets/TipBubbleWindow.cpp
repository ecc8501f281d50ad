/*
 * Paints a rounded body and a triangular arrow merged into one path, which fills the window and
 * also becomes its mask. New content goes through relayout(), which sizes the window around the
 * content's current size() and then calls setPoint() to bring the tip back to the stored point.
 */
#include "TipBubbleWindow.h"

#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

TipBubbleWindow::TipBubbleWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    background_ = ThemeColor::boxContentColor();
}

void TipBubbleWindow::setContentView(QWidget *view)
{
    if (content_ && content_ != view)
        content_->hide();
    content_ = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    relayout();
}

void TipBubbleWindow::relayout()
{
    if (!content_)
        return;
    const QSize c = content_->size();
    // Content of 100 by 30 with the initial border 10 and arrow height 6 gives a window of 120 by
    // 56.
    resize(c.width() + 2 * border_, c.height() + 2 * border_ + arrowHeight_);
    content_->move(border_, border_ + (side_ == Below ? arrowHeight_ : 0));
    setPoint(point_, side_);
    update();
}

// The tip is at half the width: a window of 120 by 56 for the point (300, 200) goes to (240, 200)
// below it, to (240, 144) above it.
void TipBubbleWindow::setPoint(const QPoint &globalPoint, Side side)
{
    point_ = globalPoint;
    side_ = side;
    const int x = globalPoint.x() - width() / 2;
    const int y = side == Below ? globalPoint.y() : globalPoint.y() - height();
    move(x, y);
    if (content_)
        content_->move(border_, border_ + (side_ == Below ? arrowHeight_ : 0));
}

void TipBubbleWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = side_ == Below ? QRectF(0, arrowHeight_, width(), height() - arrowHeight_)
                                       : QRectF(0, 0, width(), height() - arrowHeight_);
    QPainterPath path;
    path.addRoundedRect(body, radius_, radius_);
    QPainterPath arrow;
    const qreal cx = width() / 2.0;
    if (side_ == Below) {
        // The arrow's base reaches half a pixel into the body, so the two shapes overlap and unite
        // into one outline.
        arrow.moveTo(cx - arrowBase_ / 2.0, arrowHeight_ + 0.5);
        arrow.lineTo(cx, 0);
        arrow.lineTo(cx + arrowBase_ / 2.0, arrowHeight_ + 0.5);
    } else {
        arrow.moveTo(cx - arrowBase_ / 2.0, height() - arrowHeight_ - 0.5);
        arrow.lineTo(cx, height());
        arrow.lineTo(cx + arrowBase_ / 2.0, height() - arrowHeight_ - 0.5);
    }
    arrow.closeSubpath();
    const QPainterPath shape = path.united(arrow);
    p.fillPath(shape, background_);
    // Without a compositing manager a translucent window shows black corners: shape the window too.
    const QRegion region(shape.toFillPolygon().toPolygon());
    // Setting a mask can cause another paint, so an unchanged one is left alone.
    if (mask() != region)
        setMask(region);
}
