/*
 * Checks resolution text and hands it back unchanged, leaving the splitting into width and height
 * to the caller.
 */
#include "CFResolutionFormatter.h"

#include "FormatterText.h"

using namespace FormatterText;

QString CFResolutionFormatter::stringForObjectValue(const QVariant &value) const
{
    return numberText(value);
}

QVariant CFResolutionFormatter::objectValueForString(const QString &text) const
{
    // The leading digits are the width, so "0*720" and "*720" give no value.
    if (text.isEmpty() || !onlyCharacters(text, QLatin1String("0123456789*")) || leadingDigits(text) < 1)
        return {};
    return text;
}

bool CFResolutionFormatter::isPartialStringValid(const QString &text) const
{
    return onlyCharacters(text, QLatin1String("0123456789*")) && text.count(QLatin1Char('*')) <= 1;
}
