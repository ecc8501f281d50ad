/*
 * Draws an image button whose face is chosen by ImageButtonLook::hoverButtonDraw, with the title
 * and the focus mark over it. The mouse handlers keep two flags, isMouseDown_ and
 * shouldDrawHoverImage_, that feed this choice, while drawStandard relies on the base class's
 * isDown(). tracksMouse_, fixed at construction, decides whether enter and leave events change the
 * flags.
 */
#include "ZQHoverButton.h"

#include "FocusMark.h"
#include "ThemeColor.h"

#include "ImageButtonLook.h"

#include <QMouseEvent>
#include <QPainter>

ZQHoverButton::ZQHoverButton(QWidget *parent, ControlOrigin origin)
    : QAbstractButton(parent)
    , tracksMouse_(origin == ControlOrigin::FromLayout)
{
    // A button from a layout starts at the member's default of 1.0 instead; setAlphaValue can
    // change either.
    if (origin == ControlOrigin::InCode)
        alpha_ = 0.8;
}

void ZQHoverButton::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void ZQHoverButton::setAlternateImage(const QImage &image)
{
    alternateImage_ = image;
    update();
}

void ZQHoverButton::setHoverImage(const QImage &image)
{
    hoverImage_ = image;
    update();
}

void ZQHoverButton::setDisabledImage(const QImage &image)
{
    disabledImage_ = image;
    update();
}

void ZQHoverButton::setNeedDrawTitle(bool draw)
{
    needDrawTitle_ = draw;
    update();
}

void ZQHoverButton::setAlphaValue(qreal alpha)
{
    alpha_ = alpha;
    update();
}

QSize ZQHoverButton::sizeHint() const
{
    // The size is in points: an image 48 pixels wide at ratio 2 asks for 24.
    return image_.isNull() ? QSize(24, 24) : image_.deviceIndependentSize().toSize();
}

void ZQHoverButton::drawStandard(QPainter &p)
{
    // The standard look of a borderless image button: the image, the alternate one (or the image
    // darkened) while pressed, dimmed while disabled.
    const QRectF B = rect();
    if (!isEnabled()) {
        p.save();
        // Multiplying keeps the button's own opacity in effect: 0.8 becomes 0.4.
        p.setOpacity(p.opacity() * 0.5);
        p.drawImage(B, image_);
        p.restore();
        return;
    }
    // isDown() follows the pointer out of the button and back during a press, whereas isMouseDown_
    // stays set until a release or a leave event clears it.
    if (isDown() && !alternateImage_.isNull()) {
        p.drawImage(B, alternateImage_);
    } else {
        p.drawImage(B, image_);
        if (isDown() && !image_.isNull()) {
            // The overlay goes onto a copy, because image_ is needed unchanged for later paints.
            QImage dark = image_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter dp(&dark);
            // SourceAtop tints by the image's own alpha, so transparent areas stay transparent.
            dp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            dp.fillRect(dark.rect(), ThemeColor::pressOverlayColor().resolvedThemeColor());
            dp.end();
            p.drawImage(B, dark);
        }
    }
}

void ZQHoverButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(alpha_);
    const QRectF B = rect();
    // The chooser gets only whether the images and the title exist; the switch below maps its
    // answer to a drawing.
    const auto draw = ImageButtonLook::hoverButtonDraw(isEnabled(), !disabledImage_.isNull(), !hoverImage_.isNull(),
                                                       shouldDrawHoverImage_, isMouseDown_, isActiveWindow(),
                                                       needDrawTitle_, !text().isEmpty());
    switch (draw.face) {
    case ImageButtonLook::HoverFace::DisabledImage:
        p.drawImage(B, disabledImage_);
        break;
    case ImageButtonLook::HoverFace::StandardDisabled:
        drawStandard(p);
        break;
    case ImageButtonLook::HoverFace::HoverImage:
        p.drawImage(B, hoverImage_);
        break;
    case ImageButtonLook::HoverFace::StandardButton:
        drawStandard(p);
        break;
    case ImageButtonLook::HoverFace::OwnImage:
        // Draws the image as it is, without the pressed or disabled treatment of drawStandard.
        p.drawImage(B, image_);
        break;
    }
    // The title is drawn at the opacity set above, like the image.
    if (draw.drawsTitle) {
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(B, Qt::AlignCenter, text());
    }
    // Painted last so that the mark lies over the image and the title.
    FocusMark::paint(p, *this);
}

void ZQHoverButton::enterEvent(QEnterEvent *event)
{
    // Checked only on entry: a button enabled, or given its hover image, while the pointer is
    // already inside shows it after the next entry.
    if (tracksMouse_ && isEnabled() && !hoverImage_.isNull()) {
        shouldDrawHoverImage_ = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void ZQHoverButton::leaveEvent(QEvent *event)
{
    if (tracksMouse_ && isEnabled()) {
        shouldDrawHoverImage_ = false;
        isMouseDown_ = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void ZQHoverButton::mousePressEvent(QMouseEvent *event)
{
    // Set before the base handler, which emits pressed(), so a slot already sees isMouseDown() as
    // true.
    if (isEnabled() && event->button() == Qt::LeftButton)
        isMouseDown_ = true;
    QAbstractButton::mousePressEvent(event);
}

void ZQHoverButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler emits clicked() while both flags still hold their pressed state; they are
    // cleared afterwards.
    QAbstractButton::mouseReleaseEvent(event);
    if (isEnabled() && event->button() == Qt::LeftButton) {
        isMouseDown_ = false;
        // The hover image goes away after a click although the pointer may still be inside; the
        // next enter event brings it back.
        shouldDrawHoverImage_ = false;
        update();
    }
}
