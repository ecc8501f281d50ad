/*
 * Draws one centred image in a button and swaps it while the mouse is inside. Enter and leave
 * events both go through setMouseInside(), which replaces image_ itself, so painting and the size
 * hint need no hover case.
 */
#include "HoverButton.h"

#include <QPainter>

HoverButton::HoverButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
}

void HoverButton::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void HoverButton::setMouseInside(bool inside)
{
    if (inside == mouseInside_)
        return;
    mouseInside_ = inside;
    if (inside && !hoverImage_.isNull()) {
        originImage_ = image_;
        image_ = hoverImage_;
    } else if (!inside && !originImage_.isNull()) {
        // With no saved image, as when no hover image was set, the current one stays.
        image_ = originImage_;
    }
    update();
}

QSize HoverButton::sizeHint() const
{
    return image_.isNull() ? QSize(16, 16) : image_.deviceIndependentSize().toSize();
}

void HoverButton::paintEvent(QPaintEvent *)
{
    if (image_.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF s = image_.deviceIndependentSize();
    // An image larger than the button gets negative offsets and is cut equally on both sides.
    p.drawImage(QRectF((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()), image_);
}

void HoverButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setMouseInside(true);
}

void HoverButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setMouseInside(false);
}
