/*
 * Turns the text of a decimal-number field into a float within bounds, and judges the text while
 * it is typed.
 */
#include "CFFloatFormatter.h"

#include "FormatterText.h"

#include <QRegularExpression>

#include <cmath>

using namespace FormatterText;

QString CFFloatFormatter::stringForObjectValue(const QVariant &value) const
{
    return numberText(value);
}

QVariant CFFloatFormatter::objectValueForString(const QString &text) const
{
    if (text.isEmpty() || !onlyCharacters(text, QLatin1String("0123456789.")))
        return {};
    if (leadingDigits(text) <= 0)
        return {};
    // A lenient reading: the leading "digits[.digits]" ("1.2.3" reads 1.2).
    static const QRegularExpression number(QStringLiteral("^[0-9]*(\\.[0-9]*)?"));
    // With bounds 1 and 60, "75" gives 60 and "1.2.3" gives 1.2.
    const float value = number.match(text).captured(0).toFloat();
    if (!std::isfinite(value))
        return {};
    // The lower bound is applied last, so it wins if the two bounds cross.
    return std::max(std::min(value, m_max), m_min);
}

bool CFFloatFormatter::isPartialStringValid(const QString &text) const
{
    return onlyCharacters(text, QLatin1String("0123456789.")) && text.count(QLatin1Char('.')) <= 1;
}
