/*
 * A button made of a background picture, an icon and an optional title, with two actions. A press
 * that should open the menu does so at once; with arrowOnly_ set, a press away from the arrow is a
 * normal button push that performs the first item on release. pushing_ marks such a push from
 * press to release, so that the clicked signal it causes is told apart from one made by the
 * keyboard.
 */
#include "ImagePopUpButton.h"

#include "FocusMark.h"
#include "ThemeColor.h"

#include "CustomPopUpLook.h"

#include <QMouseEvent>
#include <QPainter>

ImagePopUpButton::ImagePopUpButton(QWidget *parent)
    : PopUpButtonBase(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The keyboard acts like a click on the arrow.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!pushing_)
            openMenu();
    });
}

void ImagePopUpButton::setIconImage(const QImage &image)
{
    icon_ = image;
    update();
}

void ImagePopUpButton::setArrowAndBgImage(const QImage &image)
{
    arrowAndBg_ = image;
    update();
}

QRectF ImagePopUpButton::arrowRect() const
{
    return CustomPopUpLook::arrowRect(rect(), arrowSize_);
}

QImage ImagePopUpButton::composedPicture() const
{
    const qreal dpr = devicePixelRatioF();
    // Allocated in device pixels, 200 by 60 for a 100 by 30 button at ratio 2, while the ratio set
    // on the image lets the drawing below use logical coordinates.
    QImage picture((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(isEnabled() ? 1.0 : 0.5);
    if (!arrowAndBg_.isNull())
        p.drawImage(rect(), arrowAndBg_);
    if (!icon_.isNull())
        p.drawImage(QRectF(QPointF(10, 0), icon_.deviceIndependentSize()), icon_);
    return picture;
}

void ImagePopUpButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QImage picture = composedPicture();
    if (isDown()) {
        // Pushed in while held.
        QPainter dp(&picture);
        // Tints only where the picture already has pixels, so transparent parts stay clear.
        dp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        dp.fillRect(QRectF(QPointF(), QSizeF(size())), ThemeColor::pressOverlayColor().resolvedThemeColor());
    }
    p.drawImage(QPointF(0, 0), picture);
    FocusMark::paint(p, *this);
    const QString title = shownTitle();
    if (!title.isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    }
}

QRectF ImagePopUpButton::titleRect() const
{
    std::optional<QSizeF> icon;
    if (!icon_.isNull())
        icon = icon_.deviceIndependentSize();
    return CustomPopUpLook::iconPopUpTitleRect(rect(), arrowRect().width(), icon);
}

QString ImagePopUpButton::shownTitle() const
{
    // An icon button has little room beside its icon: a title is shown whole or not at all (a stub
    // of one letter and an ellipsis says nothing; the icon, the tooltip and the accessible name do).
    return QFontMetricsF(font()).horizontalAdvance(text()) <= titleRect().width() ? text() : QString();
}

void ImagePopUpButton::openMenu()
{
    // The location is in the parent's coordinates. A button at (10, 20) of height 30 gets (10,
    // 55), which mapFromParent turns into (0, 35) in the button.
    if (menuShowLocation_.isNull())
        menuShowLocation_ = QPointF(x(), y() + height() + 5);
    QPoint local = menuShowLocation_.toPoint();
    if (parentWidget())
        local = mapFromParent(local);
    popUpMenuAt(local);
}

void ImagePopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    // The base class does not see this press, so the button does not go down and pushing_ stays
    // false; the matching release is then just swallowed.
    if (!arrowOnly_ || arrowRect().contains(event->position())) {
        event->accept();
        openMenu();
        return;
    }
    // Elsewhere the button is a push button for the first item.
    pushing_ = true;
    PopUpButtonBase::mousePressEvent(event);
}

void ImagePopUpButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!pushing_) {
        event->accept();
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    // The base class emits clicked in here, so pushing_ may be cleared only afterwards; otherwise
    // the push would open the menu too.
    PopUpButtonBase::mouseReleaseEvent(event);
    pushing_ = false;
    if (inside && event->button() == Qt::LeftButton)
        if (CMMenuItem *first = itemAtIndex(0))
            first->performAction();
}
