/*
 * Paints the button and decides on each left press whether it goes to the delegate or opens the
 * menu. The title's rectangle and the click area both come from CustomPopUpLook for the current
 * size, so nothing has to be updated on a resize. The background is looked up by name at each
 * paint, which is why the setter only stores the name and asks for a repaint.
 */
#include "ImagePopupButton.h"

#include "BundleImages.h"
#include "CustomPopUpLook.h"
#include "FocusMark.h"
#include "ThemeColor.h"
#include "YUp.h"

#include <QMouseEvent>
#include <QPainter>

ImagePopupButton::ImagePopupButton(QWidget *parent)
    : PopUpButtonBase(parent)
{
}

void ImagePopupButton::setBackgroundImage(const QString &name)
{
    bgImageNormal_ = name;
    update();
}

QFont ImagePopupButton::titleFont() const
{
    // Serves both the measuring in shownTitle() and the drawing in paintEvent(); with two
    // different fonts the shortened title would no longer fit its rectangle.
    QFont f = font();
    f.setPixelSize(14);
    return f;
}

QString ImagePopupButton::shownTitle() const
{
    if (!selectedItem())
        return {};
    return QFontMetricsF(titleFont())
        .elidedText(selectedItem()->title(), Qt::ElideRight, CustomPopUpLook::namedTitleRect(size()).width());
}

void ImagePopupButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        p.setOpacity(0.5);
    // A background that is one piece of a face cut in three is drawn with its siblings, caps at their
    // own width: stretched alone, its edges would smear into bands across the button.
    const QList<QImage> parts = BundleImages::threePartFamily(bgImageNormal_);
    if (parts.size() == 3) {
        drawBezel(p, rect(), parts);
    } else {
        const QImage bg = BundleImages::imageNamed(bgImageNormal_);
        if (!bg.isNull())
            p.drawImage(rect(), bg);
    }
    const QString title = shownTitle();
    if (!title.isEmpty()) {
        p.setFont(titleFont());
        p.setPen(ThemeColor::textOnDarkColor().resolvedThemeColor());
        p.drawText(CustomPopUpLook::namedTitleRect(size()), Qt::AlignCenter | Qt::TextSingleLine, title);
    }
    FocusMark::paint(p, *this);
}

void ImagePopupButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    event->accept();
    // The rectangle is tested with y pointing up, so the Qt position is converted with the
    // widget's height first.
    const QPointF p = YUp::mouseFromQt(event->position(), height());
    if (YUp::mouseInRect(p, CustomPopUpLook::delegateClickRect(size()))) {
        // Without a delegate the press is still used up here and the menu stays shut.
        if (delegate_)
            delegate_->clickPopupButton(this);
        return;
    }
    popUpMenuAt(QPoint(0, height()));
}

void ImagePopupButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
