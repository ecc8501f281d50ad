/*
 * Paints a filled box, plain or rounded, and then a line along its top. Painting also updates
 * state, since a masked box stores the radius it really used.
 */
#include "CustomBox.h"

#include "BackgroundGeometry.h"
#include "ThemeColor.h"

#include <QPainter>
#include <QPainterPath>

using namespace BackgroundGeometry;

CustomBox::CustomBox(QWidget *parent)
    : QWidget(parent)
{
}

QColor CustomBox::backgroundColor() const
{
    return backgroundColor_ ? *backgroundColor_ : ThemeColor::backgroundColor().resolvedThemeColor();
}

void CustomBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    const QRectF b(QPointF(0, 0), QSizeF(size()));
    const QColor fill = backgroundColor();
    if (boundsToMask_ == 0) {
        // The setters in the header request no repaint, so changes show at the next paint.
        p.fillRect(b, fill);
    } else {
        cornerRadius_ = effectiveCornerRadius(cornerRadius_);
        QPainterPath rounded;
        rounded.addRoundedRect(b, cornerRadius_, cornerRadius_);
        p.fillPath(rounded, fill);
        // Covers the rounded corners of the squared sides with the same colour.
        if (const auto s = squaringRect(b, boundsToMask_, cornerRadius_, true))
            p.fillRect(toWidgetRect(*s, h), fill);
    }
    if (topLineColor_.isValid())
        p.fillRect(toWidgetRect(QRectF(b.x() + 0.5, b.y() + b.height() - 1 + 0.5, b.width(), 1), h), topLineColor_);
}
