/*
 * Judges an edit as a whole: validate answers Acceptable or Invalid, never Intermediate, and beeps
 * on a refusal. The digit test comes before the number is read, so signs and spaces, which toInt
 * would take, are refused.
 */
#include "OnlyIntegerValueFormatter2.h"

#include <QApplication>

OnlyIntegerValueFormatter2::OnlyIntegerValueFormatter2(int minimum, int maximum, int maxLength, QObject *parent)
    : QValidator(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
{
    setMaxLength(maxLength);
}

void OnlyIntegerValueFormatter2::setMaxLength(int length)
{
    if (length != 0)
        m_maxLength = length;
}

bool OnlyIntegerValueFormatter2::isPartialStringValid(const QString &text) const
{
    if (text.isEmpty())
        return true;
    if (m_maxLength > 0 && text.size() > m_maxLength)
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    bool ok = false;
    // ok also turns false for digits too large for an int.
    const int value = text.toInt(&ok);
    return ok && value >= m_minimum && value <= m_maximum;
}

QValidator::State OnlyIntegerValueFormatter2::validate(QString &input, int &) const
{
    if (isPartialStringValid(input))
        return Acceptable;
    QApplication::beep();
    return Invalid;
}
