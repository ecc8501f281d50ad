/*
 * Paints a button from skin slices chosen by state, and tracks that state in its own pressed and
 * hover flags. The mouse handlers set the flags and ask for a repaint; painting hands them, with
 * the enabled state, to HoverButtonLook, which picks the face, the icon and the title colour. That
 * colour is kept in titleColor_, so the face has to be chosen before the title is drawn. A lock
 * makes enter, leave and release keep the flags as they are, which is how a button of type 1 stays
 * pressed until its owner unlocks it.
 */
#include "MGHoverButton.h"

#include "FocusMark.h"
#include "HoverButtonLook.h"
#include "SliceAssistant.h"
#include "ThemeColor.h"
#include "UIManager.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

MGHoverButton::MGHoverButton(QWidget *parent, ControlOrigin origin, CellKind cell)
    : QAbstractButton(parent)
    , cellKind_(cell)
{
    if (origin == ControlOrigin::InCode) {
        drawMode_ = 1;
    } else {
        buttonType_ = 0;
        setLockButtonState(false);
    }
    setMouseTracking(true);
}

void MGHoverButton::setTitle(const QString &title)
{
    // A new title carries no colour of its own until the next paint colours it for the state.
    titleColor_.reset();
    setText(title);
    updateGeometry();
}

void MGHoverButton::setDisabledIconSliceName(const QString &name)
{
    if (cellKind_ == CellKind::WithDisabledIcon)
        disabledIconSliceName_ = name;
}

QString MGHoverButton::disabledIconSliceName() const
{
    return cellKind_ == CellKind::WithDisabledIcon ? disabledIconSliceName_ : QString();
}

QColor MGHoverButton::controlTextColor() const
{
    return palette().color(QPalette::Active, QPalette::ButtonText);
}

QColor MGHoverButton::normalColor() const
{
    return normalColor_.resolveOr(controlTextColor());
}

void MGHoverButton::setTextColor(const ColorRef &color)
{
    normalColor_ = color;
    // An unset colour leaves the title's present colour alone until the next paint. Even a set one
    // lasts only until then if the current face brings a colour of its own.
    if (color.isSet())
        titleColor_ = color.resolve();
    update();
}

QColor MGHoverButton::textColor() const
{
    if (text().isEmpty() || !titleColor_)
        return controlTextColor();
    return *titleColor_;
}

void MGHoverButton::setLockButtonState(bool locked)
{
    // Locking keeps both flags, so the look of that moment is the one that is held.
    if (!locked) {
        mouseDown_ = false;
        mouseOver_ = false;
    }
    locked_ = locked;
}

void MGHoverButton::setDrawRedOval(bool draw)
{
    drawRedOval_ = draw;
    repaint();
}

void MGHoverButton::setButtonDisplayType(int type)
{
    drawMode_ = 1;
    imageName_ = QStringLiteral("window");
    const HoverButtonLook::Preset p = HoverButtonLook::preset(type);
    // Slices and font size change only when the preset brings them, but the four state colours
    // below are replaced by every call, including colours the owner set before.
    if (p.setsSlices) {
        normalSliceName_ = p.faces.normal;
        hoverSliceName_ = p.faces.hover;
        downSliceName_ = p.faces.down;
        disableSliceName_ = p.faces.disable;
    }
    normalColor_ = p.colors.normal;
    overTextColor_ = p.colors.over;
    downTextColor_ = p.colors.down;
    disableColor_ = p.colors.disable;
    if (p.fontPixelSize > 0) {
        QFont f = font();
        f.setPixelSize(p.fontPixelSize);
        setFont(f);
    }
    update();
}

QString MGHoverButton::currentSliceNameWithSetTextColor()
{
    const HoverButtonLook::FaceChoice choice
        = HoverButtonLook::currentFace({normalSliceName_, hoverSliceName_, downSliceName_, disableSliceName_},
                                       {overTextColor_, downTextColor_, normalColor_, disableColor_},
                                       {isEnabled(), mouseOver_, mouseDown_}, controlTextColor());
    // Without a colour in the choice, the title keeps the one it had, which may come from an
    // earlier state or from setTextColor.
    if (choice.titleColor)
        titleColor_ = choice.titleColor;
    return choice.slice;
}

QString MGHoverButton::curIconImageName() const
{
    // A standard button passes no disabled icon at all, while one of the other kind passes its
    // name even if that is empty; the two cases reach currentIcon as different values.
    HoverButtonLook::Icons icons {iconSliceName_, hoverIconSliceName_, downIconSliceName_, std::nullopt};
    if (cellKind_ == CellKind::WithDisabledIcon)
        icons.disabled = disabledIconSliceName_;
    return HoverButtonLook::currentIcon(icons, {isEnabled(), mouseOver_, mouseDown_});
}

QSize MGHoverButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // A title 60 wide gives 92, or 118 with an icon. Only the normal icon counts, so one set just
    // for hover or press adds no room.
    int w = fm.horizontalAdvance(text()) + 32;
    if (!iconSliceName_.isEmpty())
        w += 26;
    return QSize(w, 32);
}

void MGHoverButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF F = rect();
    // Must run before textColor() is read below, because it also stores the title colour for the
    // current state.
    const QString slice = currentSliceNameWithSetTextColor();
    // Dims the background, face, badge and icon; the title goes back to full opacity further down.
    if (!isEnabled())
        p.setOpacity(0.5);
    if (bgColor_.isSet())
        p.fillRect(F, bgColor_.resolve());
    if (!slice.isEmpty()) {
        if (drawMode_ == 1)
            SliceAssistant::draw3PartImage(p, F, slice, imageName_, QPainter::CompositionMode_SourceOver, 1.0, true);
        else if (drawMode_ == 2)
            SliceAssistant::draw9PartImage(p, F, slice, imageName_, QPainter::CompositionMode_SourceOver, 1.0, true);
        else
            SliceAssistant::drawImage(p, F, slice, imageName_);
    }
    if (drawRedOval_) {
        QPainterPath oval;
        oval.addRoundedRect(HoverButtonLook::badgeRect(F, true), 3.5, 3.5);
        p.fillPath(oval, ThemeColor::newBadgeColor().resolvedThemeColor());
    }

    // Icon and title.
    const QRectF R = textDrawRect_.value_or(F);
    const QFontMetricsF fm(font());
    // An empty title still has the height of a line, so the layout gets a usable height for an
    // icon that stands alone.
    const QSizeF titleSize = text().isEmpty() ? QSizeF(0, fm.height()) : fm.size(Qt::TextSingleLine, text());
    const QString iconName = curIconImageName();
    QImage icon;
    // Stays empty when the state has no icon name. A name whose image is not found gives a zero
    // size instead, so the layout still hears of an icon though none is drawn.
    std::optional<QSizeF> iconSize;
    if (!iconName.isEmpty()) {
        icon = UIManager::sliceNamed(iconName, iconImageName_.isEmpty() ? imageName_ : iconImageName_);
        iconSize = icon.isNull() ? QSizeF(0, 0) : icon.deviceIndependentSize();
    }
    const HoverButtonLook::TitleLayout layout
        = HoverButtonLook::layoutTitle(R, titleSize, iconSize, iconOffset_, iconTitleSpace_);
    if (layout.hasIcon && !icon.isNull())
        p.drawImage(QRectF(layout.iconOrigin, icon.deviceIndependentSize()), icon);
    if (!text().isEmpty()) {
        // The disabled title has a colour of its own, apart from both the dark and the light titles of
        // the faces; dimming it further would bring it back to one of them.
        p.setOpacity(1.0);
        p.setFont(font());
        p.setPen(textColor());
        if (layout.wrapIntoRect)
            p.drawText(layout.titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
        else
            p.drawText(QRectF(layout.titleOrigin, titleSize), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       text());
    }
    FocusMark::paint(p, *this);
}

void MGHoverButton::enterEvent(QEnterEvent *event)
{
    // While disabled or locked the flags stay frozen, so moving the pointer in or out cannot
    // disturb the look.
    if (isEnabled() && !locked_) {
        mouseOver_ = true;
        mouseDown_ = false;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void MGHoverButton::leaveEvent(QEvent *event)
{
    if (isEnabled() && !locked_) {
        mouseOver_ = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void MGHoverButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    // The flags exclude each other: a press ends the hover look, and entering ends the pressed
    // one.
    mouseDown_ = true;
    mouseOver_ = false;
    // The lock is taken at the press, before any click is sent. It holds only the look: a locked
    // button still takes presses and sends clicks.
    if (buttonType_ == 1)
        setLockButtonState(true);
    update();
    QAbstractButton::mousePressEvent(event);
}

void MGHoverButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The click this release makes may remove the button (a row's Delete removes the row).
    const QPointer<MGHoverButton> alive(this);
    QAbstractButton::mouseReleaseEvent(event);
    if (!alive)
        return;
    // Read after the base class has sent the click, so a slot that unlocks the button there is
    // seen here and the button is repainted in its normal look.
    if (event->button() == Qt::LeftButton && !locked_) {
        mouseDown_ = false;
        mouseOver_ = false;
        update();
    }
}

void MGHoverButton::changeEvent(QEvent *event)
{
    // Enabling and disabling changes the face; the hover flag is kept (leaving is ignored while disabled).
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}
