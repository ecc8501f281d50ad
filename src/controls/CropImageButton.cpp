/*
 * Paints a button in layers, background, icon, then caption, and emits clicked as soon as the left
 * button goes down. The icon shown is kept apart from the normal and alternate images: press and
 * release copy one of them into it. ImageButtonLook works out the layout, and YUp::toQt converts
 * its rectangles with the button's height just before drawing.
 */
#include "CropImageButton.h"

#include "FocusMark.h"
#include "ImageButtonLook.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "YUp.h"

#include <QMouseEvent>
#include <QPainter>

CropImageButton::CropImageButton(QWidget *parent)
    : QAbstractButton(parent)
{
}

void CropImageButton::setImage(const QImage &image)
{
    image_ = image;
    update();
}

void CropImageButton::setEditCropBgImage(const QImage &image)
{
    icon_ = image;
    update();
}

void CropImageButton::setBackgroundImg(const QImage &image)
{
    backgroundImg_ = image;
    update();
}

void CropImageButton::switchBackgroundImage(bool alternate)
{
    // This is a copy, so after changing either background call this again to show it. A null copy
    // makes painting fall back to backgroundImg_.
    shownBackground_ = alternate ? alternateBackgroundImg_ : backgroundImg_;
    update();
}

void CropImageButton::setIsThreePartMode(bool threePart)
{
    threePart_ = threePart;
    update();
}

void CropImageButton::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void CropImageButton::paintEvent(QPaintEvent *)
{
    // Because of this, a press without an alternate image still shows the normal icon.
    if (icon_.isNull())
        icon_ = image_;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF B = size();
    const qreal H = B.height();
    const QImage background = shownBackground_.isNull() ? backgroundImg_ : shownBackground_;
    if (!background.isNull()) {
        if (threePart_) {
            const auto cuts = ImageButtonLook::cropButtonCuts(background.deviceIndependentSize());
            left_ = UIManager::cropImageFromRect(background, cuts.left);
            middle_ = UIManager::cropImageFromRect(background, cuts.middle);
            right_ = UIManager::cropImageFromRect(background, cuts.right);
            // The ends keep their width and the middle takes the rest: 200 wide with ends of 10
            // and 12 leaves 178. All three stretch to the full height.
            const qreal lw = left_.deviceIndependentSize().width(), rw = right_.deviceIndependentSize().width();
            p.drawImage(QRectF(0, 0, lw, H), left_);
            p.drawImage(QRectF(lw, 0, B.width() - lw - rw, H), middle_);
            p.drawImage(QRectF(B.width() - rw, 0, rw, H), right_);
        } else {
            p.drawImage(rect(), background);
        }
    }
    const QString caption = text();
    const QFontMetricsF fm(font());
    const QSizeF captionSize = caption.isEmpty() ? QSizeF() : fm.size(Qt::TextSingleLine, caption);
    const QSizeF iconSize = icon_.isNull() ? QSizeF() : icon_.deviceIndependentSize();
    const auto layout = ImageButtonLook::cropButtonIconCaption(
        B, iconSize, captionSize, alignment_.testFlag(Qt::AlignRight), int(caption.size()));
    if (!icon_.isNull()) {
        // Side by side, the icon keeps its own size and takes only its corner from the layout;
        // otherwise it is scaled into the layout's rectangle.
        if (layout.sideBySide)
            p.drawImage(YUp::toQt(QRectF(layout.icon.topLeft(), iconSize), H), icon_);
        else
            p.drawImage(YUp::toQt(layout.icon, H), icon_);
    }
    if (!caption.isEmpty()) {
        p.setPen(ThemeColor::textOnDarkColor().resolvedThemeColor());
        p.setFont(font());
        p.drawText(YUp::toQt(layout.caption, H), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, caption);
    }
    FocusMark::paint(p, *this);
}

void CropImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Set before clicked is emitted, so an icon chosen by a handler stays until the release.
    icon_ = alternateImage_;
    update();
    // The action runs on the press.
    if (isEnabled())
        Q_EMIT clicked(false);
}

// Neither this nor the press calls the base class, which would emit clicked a second time on
// release.
void CropImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    icon_ = image_;
    update();
}

void CropImageButton::mouseMoveEvent(QMouseEvent *) { }
