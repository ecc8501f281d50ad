/*
 * Draws either the text or the placeholder in the rectangle from textDrawRect(). That method takes
 * the layout rectangle from the virtual titleRectForBounds(), measures the wrapped string in it
 * and has MiddleTextLayout centre the result, so a subclass can move the text by overriding that
 * one method. The setters store their value and ask for a repaint.
 */
#include "MiddleTextField.h"

#include "MiddleTextLayout.h"

#include <QPainter>

MiddleTextField::MiddleTextField(QWidget *parent)
    : MiddleTextField(QString(), parent)
{
}

MiddleTextField::MiddleTextField(const QString &text, QWidget *parent)
    : QWidget(parent)
    , text_(text)
{
}

void MiddleTextField::setText(const QString &text)
{
    text_ = text;
    update();
}

void MiddleTextField::setPlaceholderText(const QString &text)
{
    placeholder_ = text;
    update();
}

void MiddleTextField::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void MiddleTextField::setTextColor(const ColorRef &color)
{
    textColor_ = color;
    update();
}

QRectF MiddleTextField::titleRectForBounds(const QRectF &bounds) const
{
    return MiddleTextLayout::standardTitleRect(bounds);
}

QRectF MiddleTextField::textDrawRect() const
{
    const QString shown = text_.isEmpty() ? placeholder_ : text_;
    const QRectF T = titleRectForBounds(rect());
    // Measured with the same font and wrapping as in paintEvent, so the centred height is the
    // drawn one.
    const QSizeF S = QFontMetricsF(font()).boundingRect(T, Qt::TextWordWrap, shown).size();
    return MiddleTextLayout::centredTextRect(T, S, alignment_.testFlag(Qt::AlignHCenter));
}

QSize MiddleTextField::sizeHint() const
{
    // The hint is for one unwrapped line: a text 50 wide in a font 16 high gives 58 by 22.
    return QSize(fontMetrics().horizontalAdvance(text_.isEmpty() ? placeholder_ : text_) + 8,
                 fontMetrics().height() + 6);
}

void MiddleTextField::paintEvent(QPaintEvent *)
{
    // The placeholder stands in for an empty text; it is never drawn over one.
    const bool placeholder = text_.isEmpty();
    const QString shown = placeholder ? placeholder_ : text_;
    if (shown.isEmpty())
        return;
    QPainter p(this);
    QColor color = textColor_.resolveOr(palette().color(QPalette::WindowText));
    // The placeholder always uses the palette's colour; setTextColor affects only real text.
    if (placeholder)
        color = palette().color(QPalette::PlaceholderText);
    p.setPen(color);
    p.setFont(font());
    // The rectangle is already centred, so the text is drawn from its top left; wrapped lines
    // share a left edge even when centred.
    p.drawText(textDrawRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
}
