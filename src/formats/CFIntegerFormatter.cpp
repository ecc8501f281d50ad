/*
 * Turns whole-number text into a bounded int and filters what may be typed.
 */
#include "CFIntegerFormatter.h"

#include "FormatterText.h"

using namespace FormatterText;

QString CFIntegerFormatter::stringForObjectValue(const QVariant &value) const
{
    return numberText(value);
}

QVariant CFIntegerFormatter::objectValueForString(const QString &text) const
{
    if (text.isEmpty() || !onlyCharacters(text, QLatin1String("0123456789")))
        return {};
    const qint64 number = leadingDigits(text);
    if (number <= 0)
        return {};
    // The bounds are applied in 64 bits before narrowing to int: with 64 to 128000, "500000" gives
    // 128000.
    return int(std::max<qint64>(std::min<qint64>(number, m_max), m_min));
}

bool CFIntegerFormatter::isPartialStringValid(const QString &text) const
{
    return onlyCharacters(text, QLatin1String("0123456789"));
}
