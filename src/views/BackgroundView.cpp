/*
 * Paints a fill with optional rounding, outline and bottom line. paintEvent passes its painter to
 * drawBackground, which works with y upwards and converts each rectangle through toView. The
 * colour setters can hold back the repaint so that several changes share one, while the mask,
 * radius and margin setters request none.
 */
#include "BackgroundView.h"

#include "BackgroundGeometry.h"
#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

using namespace BackgroundGeometry;

BackgroundView::BackgroundView(QWidget *parent)
    : QWidget(parent)
{
}

QColor BackgroundView::backgroundColor() const
{
    return backgroundColor_ ? *backgroundColor_ : ThemeColor::backgroundColor().resolvedThemeColor();
}

void BackgroundView::setBackgroundColorDisplay(const QColor &color, bool display)
{
    backgroundColor_ = color;
    if (display)
        update();
}

void BackgroundView::setBoundsLineColorDisplay(const QColor &color, bool display)
{
    boundsLineColor_ = color;
    if (display)
        update();
}

void BackgroundView::setBottomLineColorDisplay(const QColor &color, bool display)
{
    bottomLineColor_ = color;
    if (display)
        update();
}

// With a height of 30, a one-point line at y 0 lands at 29, or stays at 0 when flipped.
QRectF BackgroundView::toView(const QRectF &yUp) const
{
    return isFlipped() ? yUp : toWidgetRect(yUp, height());
}

void BackgroundView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    drawBackground(p);
}

void BackgroundView::drawBackground(QPainter &p)
{
    // Subclasses may go on drawing with the same painter, so each way out must restore it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = backgroundColor();
    const QRectF b = marginedBounds(QRectF(QPointF(0, 0), QSizeF(size())), marginHeight_);
    const QRectF bottomLine(b.x(), b.y(), b.width(), 1);
    if (boundsToMask_ == 0) {
        p.fillRect(toView(b), fill);
        if (bottomLineColor_.isValid())
            p.fillRect(toView(bottomLine), bottomLineColor_);
        p.restore();
        return;
    }
    // Stored back, so the radius in effect outlasts this paint.
    cornerRadius_ = effectiveCornerRadius(cornerRadius_);
    const qreal r = cornerRadius_;
    QPainterPath rounded;
    rounded.addRoundedRect(toView(b), r, r);
    p.fillPath(rounded, fill);
    // These masks skip the bottom line; other masks never get the outline.
    if (boundsToMask_ == 15 || boundsToMask_ == 3) {
        if (boundsLineColor_.isValid())
            p.strokePath(rounded, QPen(boundsLineColor_, 1));
        p.restore();
        return;
    }
    if (const auto s = squaringRect(b, boundsToMask_, r, false))
        p.fillRect(toView(*s), fill);
    if (bottomLineColor_.isValid())
        p.fillRect(toView(bottomLine), bottomLineColor_);
    p.restore();
}
