/*
 * Draws a split button from three background parts per state and sends one of two signals
 * depending on where the mouse is released. Enter, leave, press and release move two flags,
 * highlighted and pressed, of which at most one is set; they select the three images and the icon
 * for the next paint. Mouse presses, moves and releases are not passed to QAbstractButton, so
 * clicked is sent from here. PopupButtonLook does the geometry for both painting and release, and
 * YUp converts between its coordinates and those of Qt.
 */
#include "MGPopupButton.h"

#include "FocusMark.h"
#include "PopupButtonLook.h"
#include "SlicesManager.h"
#include "ThemeColor.h"
#include "UIManager.h"
#include "YUp.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

MGPopupButton::MGPopupButton(QWidget *parent)
    : QAbstractButton(parent)
{
    initDefaultImages(true, true);
}

// Starts over from the default skin: both flags are cleared, and icon names or background images
// set by the owner are replaced. An owner with its own images has to set them again after
// changeShowArrow.
void MGPopupButton::initDefaultImages(bool showArrow, bool showIcon)
{
    isHighlight_ = false;
    isPressed_ = false;
    bgImages_.clear();
    if (showIcon) {
        iconImageName_ = QStringLiteral("MainSlice");
        normalIconName_ = highlightIconName_ = QStringLiteral("Slice-picture-72_");
        downIconName_ = QStringLiteral("Slice-picture-76_");
    } else {
        iconImageName_.clear();
        normalIconName_.clear();
        highlightIconName_.clear();
        downIconName_.clear();
    }
    // The faces (normal, hover, pressed) are split buttons with the menu arrow in their right part. The
    // left cap is the face's own, so its rounded corners stay whole; the column after it stretches.
    const QString sheet = QStringLiteral("MainSlice");
    // The order is fixed, since currentBgImage finds a state by its position: with three parts per
    // face, normal starts at 0, hover at 3 and pressed at 6.
    for (const char *name : {"SplitButton_Normal", "SplitButton_Hover", "SplitButton_Down"}) {
        const QString slice = QString::fromLatin1(name);
        PopupButtonLook::Caps caps = PopupButtonLook::backgroundCaps(showArrow);
        // Only the left cap comes from the slice's own data; the centre and right widths stay as
        // backgroundCaps gave them for a shown or hidden arrow.
        if (const auto info = SlicesManager::defaultManager().sliceInfo(slice, sheet); info && info->hasCaps)
            caps.left = uint(info->caps.left);
        bgImages_ << UIManager::cropThreePartImages(UIManager::sliceNamed(slice, sheet), caps.left, caps.centre,
                                                    caps.right);
    }
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    update();
}

void MGPopupButton::changeShowArrow(bool showArrow)
{
    initDefaultImages(showArrow, true);
}

void MGPopupButton::changeShowArrow(bool showArrow, bool showIcon)
{
    initDefaultImages(showArrow, showIcon);
}

void MGPopupButton::changeTextColor(const QColor &color)
{
    // The title has to be set before its colour, as a colour given to an empty title is dropped
    // and not kept for later.
    if (!color.isValid() || text().isEmpty())
        return;
    titleColor_ = color;
    update();
}

QImage MGPopupButton::currentIconImage() const
{
    const QString name = isHighlight_ ? highlightIconName_ : isPressed_ ? downIconName_ : normalIconName_;
    return name.isEmpty() ? QImage() : UIManager::sliceNamed(name, iconImageName_);
}

QList<QImage> MGPopupButton::currentBgImage() const
{
    const int i = PopupButtonLook::backgroundIndex(int(bgImages_.size()), isEnabled(), isHighlight_, isPressed_);
    // Guards against a short list from setBgImages. With nine images a start of 6 just fits, as 6
    // + 3 is 9; with six images it gives an empty list.
    if (i < 0 || i + 3 > bgImages_.size())
        return {};
    return bgImages_.mid(i, 3);
}

QSize MGPopupButton::sizeHint() const
{
    // A title 80 wide asks for 150; the 70 is added whether or not an icon or arrow is shown.
    return QSize(fontMetrics().horizontalAdvance(text()) + 70, 30);
}

void MGPopupButton::paintEvent(QPaintEvent *)
{
    const QList<QImage> parts = currentBgImage();
    // Without a full set of parts nothing is drawn, not even the title or the icon.
    if (parts.size() != 3)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        p.setOpacity(0.5); // the disabled face is the normal one, dimmed
    const qreal H = height();
    auto sizeOf = [](const QImage &img) { return img.isNull() ? QSizeF(0, 0) : img.deviceIndependentSize(); };
    const QImage icon = currentIconImage();
    const QFontMetricsF fm(font());
    const QSizeF titleSize = text().isEmpty() ? QSizeF(0, 0) : fm.size(Qt::TextSingleLine, text());
    // The layout is worked out in YUp's coordinates, so each rectangle goes through YUp::toQt with
    // the button's height before it is drawn.
    const PopupButtonLook::Layout l = PopupButtonLook::layout(size(), sizeOf(parts[0]), sizeOf(parts[1]),
                                                              sizeOf(parts[2]), sizeOf(icon), titleSize);
    p.drawImage(YUp::toQt(l.left, H), parts[0]);
    p.drawImage(YUp::toQt(l.middle, H), parts[1]);
    p.drawImage(YUp::toQt(l.right, H), parts[2]);
    if (!icon.isNull())
        p.drawImage(YUp::toQt(l.icon, H), icon);
    if (!text().isEmpty()) {
        p.setFont(font());
        // A press fills the face with the accent: the title takes the colour made for that fill.
        if (isPressed_ && isEnabled())
            p.setPen(ThemeColor::pressedFaceTextColor().resolvedThemeColor());
        else
            p.setPen(titleColor_.isValid() ? titleColor_ : palette().color(QPalette::ButtonText));
        p.drawText(YUp::toQt(l.title, H), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
    }
    FocusMark::paint(p, *this);
}

void MGPopupButton::enterEvent(QEnterEvent *event)
{
    if (isEnabled()) {
        isHighlight_ = true;
        isPressed_ = false;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void MGPopupButton::leaveEvent(QEvent *event)
{
    if (isEnabled()) {
        isHighlight_ = false;
        isPressed_ = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void MGPopupButton::mousePressEvent(QMouseEvent *event)
{
    // The base class is left out, so its down state and its pressed signal do not follow the
    // mouse; isPressed() is the state to ask.
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    isPressed_ = true;
    isHighlight_ = false;
    update();
}

// Empty on purpose of the flow above: the pressed flag set by a press stays as it is while the
// mouse moves, and the release alone decides by its position.
void MGPopupButton::mouseMoveEvent(QMouseEvent *) { }

void MGPopupButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    // Cleared before any signal goes out, so a slot that asks isPressed() or isHighlighted() gets
    // false, and the button looks normal until the pointer enters again.
    isHighlight_ = false;
    isPressed_ = false;
    // Asked at each release, so connecting or disconnecting popupClicked changes the routing from
    // the next release on.
    const bool listened = isSignalConnected(QMetaMethod::fromSignal(&MGPopupButton::popupClicked));
    const QPointF p = YUp::mouseFromQt(event->position(), height());
    switch (PopupButtonLook::route(size(), p, listened)) {
    case PopupButtonLook::Release::Nothing:
        return;
    case PopupButtonLook::Release::Popup:
        Q_EMIT popupClicked();
        update();
        return;
    case PopupButtonLook::Release::Ordinary:
        // Sent by hand with a fixed false, so a mouse click does not toggle a checked state.
        Q_EMIT clicked(false);
        update();
        return;
    }
}
