/*
 * Paints a button from a named slice of a skin sheet and a centred title, both picked by the
 * button's current state. Presets and setters only store names, modes and colours and request a
 * repaint; paintEvent() then resolves them afresh. Enter and leave events maintain the hover flag,
 * while the enabled and pressed states come from the base class.
 */
#include "SkinButton.h"

#include "HoverButtonPreset.h"
#include "SliceAssistant.h"
#include "SlicesManager.h"
#include "ThemeColor.h"

#include <QEnterEvent>
#include <QPainter>

SkinButton::SkinButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    setButtonDisplayType(2);
}

// Resets the sheet, the draw mode and the title colours whatever the type, so custom values for
// these must be set after this call. The font and slices change only where the preset supplies
// them.
void SkinButton::setButtonDisplayType(int type)
{
    displayType_ = type;
    sheet_ = QStringLiteral("window");
    drawMode_ = 1;
    const HoverButtonPreset preset = HoverButtonPreset::forType(type);
    if (preset.fontPixelSize > 0) {
        QFont f = font();
        f.setPixelSize(preset.fontPixelSize);
        setFont(f);
    }
    if (preset.setsSlices) {
        normal_ = preset.normalSlice;
        hover_ = preset.hoverSlice;
        down_ = preset.downSlice;
        disabled_ = preset.disabledSlice;
    }
    colorNames_[0] = preset.normalColor;
    colorNames_[1] = preset.overColor;
    colorNames_[2] = preset.downColor;
    colorNames_[3] = preset.disabledColor;
    // A fixed colour would otherwise override the preset's normal colour.
    fixedNormalColor_.reset();
    update();
}

void SkinButton::setTitle(const QString &title)
{
    setText(title);
    updateGeometry();
}

void SkinButton::setNormalTextColor(const QColor &color)
{
    fixedNormalColor_ = color;
    update();
}

void SkinButton::setThemeTextColors(const QString &normal, const QString &hover, const QString &down,
                                    const QString &disabled)
{
    colorNames_[0] = normal;
    colorNames_[1] = hover;
    colorNames_[2] = down;
    colorNames_[3] = disabled;
    fixedNormalColor_.reset();
    update();
}

QString SkinButton::currentSliceName() const
{
    // Disabled wins over pressed, and pressed over hovered. A pressed button without a down slice
    // falls back to the normal slice, not to the hover one.
    auto orNormal = [&](const QString &s) { return s.isEmpty() ? normal_ : s; };
    if (!isEnabled())
        return orNormal(disabled_);
    if (isDown())
        return orNormal(down_);
    if (hovered_)
        return orNormal(hover_);
    return normal_;
}

QColor SkinButton::titleColor() const
{
    // The state number indexes colorNames_: 0 normal, 1 hover, 2 down, 3 disabled. A fixed colour
    // applies to state 0 only; a state without a colour name uses the palette's button text
    // colour.
    const int state = !isEnabled() ? 3 : isDown() ? 2 : hovered_ ? 1 : 0;
    if (state == 0 && fixedNormalColor_)
        return *fixedNormalColor_;
    if (!colorNames_[state].isEmpty())
        return ThemeColor::colorWithSelector(colorNames_[state]).resolvedThemeColor();
    return palette().color(QPalette::ButtonText);
}

QSize SkinButton::sizeHint() const
{
    const QFontMetrics fm(font());
    // The 32 extra pixels leave 16 on each side of the centred title: a text 60 wide asks for 92
    // by 32.
    return QSize(fm.horizontalAdvance(text()) + 32, 32);
}

void SkinButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QString slice = currentSliceName();
    // Without a slice name nothing is drawn behind the title.
    if (!slice.isEmpty()) {
        if (drawMode_ == 1)
            SliceAssistant::draw3PartImage(p, r, slice, sheet_);
        else if (drawMode_ == 2)
            SliceAssistant::draw9PartImage(p, r, slice, sheet_);
        else
            SliceAssistant::drawImage(p, r, slice, sheet_);
    }
    if (!text().isEmpty()) {
        p.setPen(titleColor());
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, text());
    }
}

void SkinButton::enterEvent(QEnterEvent *event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SkinButton::leaveEvent(QEvent *event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

SkinButton *SkinButton::iconButton(QWidget *parent, const QString &name)
{
    auto *button = new SkinButton(parent);
    // Must come before the sheet and draw mode below, because it sets both back to their defaults.
    button->setButtonDisplayType(0);
    button->setImageName(QStringLiteral("MainSlice"));
    button->setDrawMode(0);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
