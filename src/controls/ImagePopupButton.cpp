#include "ImagePopupButton.h"

#include "BundleImages.h"
#include "CustomPopUpLook.h"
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
    QFont f = font();
    f.setPixelSize(14);
    return f;
}

QString ImagePopupButton::shownTitle() const
{
    if (!selectedItem())
        return {};
    const QString title = selectedItem()->title();
    return CustomPopUpLook::shownTitle(title, QFontMetricsF(titleFont()).horizontalAdvance(title), width());
}

void ImagePopupButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage bg = BundleImages::imageNamed(bgImageNormal_);
    if (!bg.isNull())
        p.drawImage(rect(), bg);
    const QString title = shownTitle();
    if (title.isEmpty())
        return;
    p.setFont(titleFont());
    p.setPen(ThemeColor::textOnDarkColor().resolvedThemeColor());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, title);
}

void ImagePopupButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    event->accept();
    const QPointF p = YUp::mouseFromQt(event->position(), height());
    if (YUp::mouseInRect(p, CustomPopUpLook::delegateClickRect(size()))) {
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
