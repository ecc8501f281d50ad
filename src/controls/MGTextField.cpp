/*
 * Draws the skin background from the cell first and then lets QLineEdit paint the text and caret
 * over it. Each setter hands its value to the cell and asks for a repaint; setStyle also runs
 * applyColours, since text colour and focus ring are both read from the cell. A theme change runs
 * applyColours too.
 */
#include "MGTextField.h"

#include "TextFieldColours.h"

#include <QPainter>
#include <QStyle>

MGTextField::MGTextField(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setTextMargins(4, 0, 4, 0);
    applyColours();
    themeObserver_ = TextFieldColours::onThemeChange([this] { applyColours(); });
}

void MGTextField::applyColours()
{
    TextFieldColours::apply(*this, cell_.textColor());
    setAttribute(Qt::WA_MacShowFocusRect, cell_.drawsFocusRing());
    update();
}

void MGTextField::setStyle(uint style)
{
    cell_.setStyle(style);
    applyColours();
}

void MGTextField::setDrawMode(int mode)
{
    cell_.setDrawMode(mode);
    update();
}

void MGTextField::setImageName(const QString &sheet)
{
    cell_.setImageName(sheet);
    update();
}

void MGTextField::setNormalBGImageSliceName(const QString &name)
{
    cell_.setNormalBGImageSliceName(name);
    update();
}

void MGTextField::paintEvent(QPaintEvent *event)
{
    {
        // This painter ends with the block, before QLineEdit opens its own on the same widget.
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!isEnabled())
            p.setOpacity(0.5);
        cell_.drawBackground(p, rect());
        if (cell_.drawsFocusRing() && hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1));
            // The half-pixel inset keeps the 1-pixel line inside: a 100-wide field is outlined
            // from 0.5 to 99.5.
            p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    QLineEdit::paintEvent(event);
}
