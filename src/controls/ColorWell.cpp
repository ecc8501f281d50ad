#include "ColorWell.h"

#include "FocusMark.h"
#include "ThemeColor.h"

#include <QPainter>

ColorWell::ColorWell(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ColorWell::setColor(const QColor &color)
{
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    // The swatch's colour is also its description for a screen reader.
    setAccessibleDescription(color.name());
    update();
}

void ColorWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A raised frame round an inset swatch, dimmed while the well takes no input.
    p.setOpacity(isEnabled() ? 1.0 : 0.5);
    p.setPen(QPen(isDown() || hasFocus() ? QColor(ThemeColor::commonTextColor()) : QColor(0x6a, 0x66, 0x67), 1));
    p.setBrush(QColor(ThemeColor::boxContentColor()));
    p.drawRoundedRect(frame, 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawRect(frame.adjusted(4, 4, -4, -4));
    FocusMark::paint(p, *this);
}
