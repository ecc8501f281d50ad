/*
 * Checks frame-rate text with two patterns, one for finished text and a looser one for text still
 * being typed; the finished value stays a text.
 */
#include "CFFrameRateFormatter.h"

#include "FormatterText.h"

#include <QRegularExpression>

using namespace FormatterText;

QString CFFrameRateFormatter::stringForObjectValue(const QVariant &value) const
{
    return numberText(value);
}

QVariant CFFrameRateFormatter::objectValueForString(const QString &text) const
{
    static const QRegularExpression rate(QStringLiteral("^[0-9.]+( fps)?$"));
    if (!rate.match(text).hasMatch())
        return {};
    return text;
}

bool CFFrameRateFormatter::isPartialStringValid(const QString &text) const
{
    if (text.count(QLatin1Char('.')) > 1)
        return false;
    // Empty text passes so the field can be cleared.
    static const QRegularExpression typing(QStringLiteral("^([0-9.]+( fps)?)?$"));
    return typing.match(text).hasMatch();
}
