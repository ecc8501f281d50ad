#pragma once

#include <QLatin1String>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <limits>

// Text tests shared by the settings sheet's input rules.
namespace FormatterText {

// True when every character of text is one of allowed (ASCII).
inline bool onlyCharacters(const QString &text, QLatin1String allowed)
{
    for (const QChar c : text) {
        if (c.unicode() > 127 || !QString(allowed).contains(c))
            return false;
    }
    return true;
}

// The leading decimal digits as a number, saturating at INT32_MAX instead of overflowing.
inline qint64 leadingDigits(const QString &text)
{
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = std::min<qint64>(value * 10 + (c.unicode() - '0'), std::numeric_limits<std::int32_t>::max());
    }
    return value;
}

// "" for no value, else the value's text.
inline QString numberText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString(QLatin1String(""));
    return value.toString();
}

} // namespace FormatterText
