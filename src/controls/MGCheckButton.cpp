/*
 * Keeps a three-valued state beside the checked flag of QAbstractButton and picks a picture by
 * that state and by what the pointer does. Clicks arrive through nextCheckState() and setChecked()
 * calls from outside through checkStateSet(), while setState() updates both values, with only the
 * on state counting as checked. The mouse handlers set two flags from which currentInteraction()
 * is worked out, and the picture, the size hint and the painting follow from it.
 */
#include "MGCheckButton.h"

#include "DrawingFunctions.h"
#include "FocusMark.h"
#include "ThemeColor.h"
#include "YUp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// Turns a state into the first index of images_, in the order the constructor fills it. For -1,
// setStateImage() does nothing and stateImage() returns an empty reference.
int row(int state)
{
    return state == CheckBoxLook::kOn ? 0 : state == CheckBoxLook::kOff ? 1 : state == CheckBoxLook::kMixed ? 2 : -1;
}

const QString kMain = QStringLiteral("MainSlice");

} // namespace

MGCheckButton::MGCheckButton(QWidget *parent)
    : MGCheckButton(QString(), parent)
{
}

MGCheckButton::MGCheckButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setText(title);
    const CheckBoxLook::ImageSet set = CheckBoxLook::defaultImages();
    // The second index is the numeric value of CheckBoxLook::Interaction, as used in
    // setStateImage(), so the image sets must list their names in that order.
    for (int i = 0; i < 4; ++i) {
        images_[0][i] = ImageRef::slice(kMain, set.on[i]);
        images_[1][i] = ImageRef::slice(kMain, set.off[i]);
        images_[2][i] = ImageRef::slice(kMain, set.mixed[i]);
    }
}

void MGCheckButton::setState(int state)
{
    // Set before setChecked(), so that slots on toggled() already read the new state.
    state_ = state;
    // setChecked() can call checkStateSet(), which knows only on and off. Without this flag, going
    // from on to mixed would uncheck the button and end up as off.
    settingState_ = true;
    setChecked(state == CheckBoxLook::kOn);
    settingState_ = false;
    update();
}

void MGCheckButton::nextCheckState()
{
    // With mixed allowed, clicks run from on to mixed to off and back to on. A state outside the
    // three values also goes to on.
    int next = CheckBoxLook::kOn;
    if (state_ == CheckBoxLook::kOn)
        next = allowsMixed_ ? CheckBoxLook::kMixed : CheckBoxLook::kOff;
    else if (state_ == CheckBoxLook::kMixed)
        next = allowsMixed_ ? CheckBoxLook::kOff : CheckBoxLook::kOn;
    setState(next);
}

void MGCheckButton::checkStateSet()
{
    // setChecked() from outside: keep the three-valued state in step.
    if (!settingState_)
        state_ = isChecked() ? CheckBoxLook::kOn : CheckBoxLook::kOff;
    update();
}

void MGCheckButton::setCheckBoxStyle(int style)
{
    CheckBoxLook::ImageSet set;
    if (!CheckBoxLook::presetImages(style, set))
        return;
    // A preset replaces the on and off pictures only; the mixed ones stay as they were.
    for (int i = 0; i < 4; ++i) {
        images_[0][i] = ImageRef::slice(kMain, set.on[i]);
        images_[1][i] = ImageRef::slice(kMain, set.off[i]);
    }
    update();
}

void MGCheckButton::setStateImage(CheckBoxLook::Interaction interaction, int state, const ImageRef &image)
{
    const int r = row(state);
    if (r < 0)
        return;
    images_[r][int(interaction)] = image;
    update();
}

ImageRef MGCheckButton::stateImage(CheckBoxLook::Interaction interaction, int state) const
{
    const int r = row(state);
    return r < 0 ? ImageRef() : images_[r][int(interaction)];
}

void MGCheckButton::setImagePosition(int position)
{
    imagePosition_ = position;
    update();
}

void MGCheckButton::setTextColor(const ColorRef &color)
{
    textColor_ = color;
    update();
}

void MGCheckButton::setBgColor(const ColorRef &color)
{
    bgColor_ = color;
    update();
}

CheckBoxLook::Interaction MGCheckButton::currentInteraction() const
{
    return CheckBoxLook::interaction(isEnabled(), mouseOver_, mouseDown_);
}

QImage MGCheckButton::currentImage() const
{
    return stateImage(currentInteraction(), state_).image();
}

QSize MGCheckButton::sizeHint() const
{
    const QImage img = currentImage();
    // Without a picture a 16 by 16 box is assumed. With a title 40 wide and a font 17 high this
    // gives 16 + 1 + 48 = 65 by 17 + 2 = 19.
    const QSizeF is = img.isNull() ? QSizeF(16, 16) : img.deviceIndependentSize();
    const int tw = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 8;
    return QSize(int(is.width()) + 1 + tw, std::max(int(is.height()), fontMetrics().height()) + 2);
}

void MGCheckButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage image = currentImage();
    if (image.isNull()) {
        QStyleOptionButton opt;
        opt.initFrom(this);
        opt.text = text();
        opt.state |= state_ == CheckBoxLook::kOn ? QStyle::State_On
            : state_ == CheckBoxLook::kMixed     ? QStyle::State_NoChange
                                                 : QStyle::State_Off;
        if (isDown())
            opt.state |= QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_CheckBox, &opt, &p, this);
        return;
    }
    const qreal H = height();
    const QRectF F(0, 0, width(), H);
    if (bgColor_.isSet())
        p.fillRect(F, bgColor_.resolve());
    // The layout counts y upwards, so its rectangles pass through YUp::toQt() with the height
    // before they are drawn.
    const CheckBoxLook::Layout l = CheckBoxLook::layout(F, image.deviceIndependentSize(), imagePosition_);
    if (!l.image.isEmpty())
        p.drawImage(YUp::toQt(l.image, H), image);
    // The box alone is too small to show the pointer and the press: a ring takes in box and title.
    if (isEnabled() && (mouseOver_ || mouseDown_))
        DrawingFunctions::drawStateRing(p, F);
    if (!l.title.isEmpty() && !text().isEmpty()) {
        const QFontMetricsF fm(font());
        QRectF T = l.title;
        // This narrowed copy only limits the text's length: a title area 60 wide is inset to 56
        // and leaves 53 for the text. The placement below uses the full area and the size of the
        // text after shortening.
        if (T.width() > 4)
            T.adjust(2, 0, -2, 0);
        const QString shown = fm.elidedText(text(), Qt::ElideRight, std::max<qreal>(0, T.width() - 3));
        const CheckBoxLook::TitlePlacement place
            = CheckBoxLook::placeTitle(l.title, fm.size(Qt::TextSingleLine, shown));
        p.setFont(font());
        // A disabled title is dimmed whatever its own colour.
        p.setPen(isEnabled() ? textColor_.resolveOr(palette().color(QPalette::WindowText))
                             : ThemeColor::disabledTextColor().resolvedThemeColor());
        p.drawText(YUp::toQt(place.drawn, H), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    FocusMark::paint(p, *this);
}

void MGCheckButton::enterEvent(QEnterEvent *event)
{
    // A disabled box ignores the pointer entering or leaving, so both flags keep their values
    // until it is enabled again.
    if (isEnabled()) {
        mouseDown_ = false;
        mouseOver_ = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void MGCheckButton::leaveEvent(QEvent *event)
{
    if (isEnabled()) {
        mouseOver_ = false;
        mouseDown_ = false;
        update();
    }
    QAbstractButton::leaveEvent(event);
}

void MGCheckButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The two flags are never set together: entering sets one, pressing the other, and each
        // clears its counterpart.
        mouseDown_ = true;
        mouseOver_ = false;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}

void MGCheckButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class carries out the click first, so slots on clicked() still find isMouseDown()
    // true; the flags are cleared only afterwards.
    QAbstractButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        mouseDown_ = false;
        mouseOver_ = false;
        update();
    }
}
