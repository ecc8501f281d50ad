/*
 * One static rule with no state of its own judges the text; validate turns its verdict into
 * Acceptable or Invalid, never Intermediate, and runs the hook, if one was given, before it
 * refuses.
 */
#include "OnlyNumberFormatter.h"

OnlyNumberFormatter::OnlyNumberFormatter(std::function<void()> refused, QObject *parent)
    : QValidator(parent)
    , m_refused(std::move(refused))
{
}

bool OnlyNumberFormatter::isPartialStringValid(const QString &text)
{
    if (text.isEmpty())
        return true;
    qsizetype at = 0;
    if (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+'))
        ++at;
    if (at == text.size())
        return false;
    for (; at < text.size(); ++at) {
        // Plain ASCII digits pass; QChar::isDigit would also let in those of other scripts.
        if (text.at(at) < QLatin1Char('0') || text.at(at) > QLatin1Char('9'))
            return false;
    }
    return true;
}

QValidator::State OnlyNumberFormatter::validate(QString &input, int &) const
{
    if (isPartialStringValid(input))
        return Acceptable;
    if (m_refused)
        m_refused();
    return Invalid;
}
