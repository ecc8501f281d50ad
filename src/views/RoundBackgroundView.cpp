/*
 * Fills and outlines a rounded rectangle, taking the theme's colour at each paint for a colour
 * that was not set.
 */
#include "RoundBackgroundView.h"

#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

RoundBackgroundView::RoundBackgroundView(QWidget *parent)
    : QWidget(parent)
{
}

QColor RoundBackgroundView::bordColor() const
{
    return bordColor_ ? *bordColor_ : ThemeColor::titleBarColor().resolvedThemeColor();
}

QColor RoundBackgroundView::bgColor() const
{
    return bgColor_ ? *bgColor_ : ThemeColor::titleBarColor().resolvedThemeColor();
}

void RoundBackgroundView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    // The pen is centred on the path, so the clip cuts its outer half: a width of 4 shows 2.
    p.setClipPath(path);
    p.fillPath(path, bgColor());
    p.strokePath(path, QPen(bordColor(), bordValue_));
}
