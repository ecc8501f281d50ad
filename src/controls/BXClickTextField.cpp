/*
 * Takes over mouse presses while enableClick_ is set, emitting clicked for the left button only;
 * otherwise events keep QLabel's handling.
 */
#include "BXClickTextField.h"

#include <QMouseEvent>

BXClickTextField::BXClickTextField(QWidget *parent)
    : QLabel(parent)
{
    // Keeps markup characters in the text from being read as rich text.
    setTextFormat(Qt::PlainText);
}

void BXClickTextField::setStringValue(const QString &text)
{
    setText(text.isNull() ? QStringLiteral("") : text);
}

void BXClickTextField::mousePressEvent(QMouseEvent *event)
{
    if (!enableClick_) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(this);
}

void BXClickTextField::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!enableClick_)
        QLabel::mouseDoubleClickEvent(event);
    else
        event->accept();
}
