#include "FSNumberFormatter.h"

bool FSNumberFormatter::stringIsNumber(const QString &text)
{
    if (text.isEmpty())
        return true;
    bool ok = false;
    text.toDouble(&ok);
    // A number the way a person types one: no exponent, no spaces, no "inf" or "nan".
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+'))
            return false;
    }
    if (!ok)
        return false;
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 || text.size() - dot - 1 <= 1;
}

QValidator::State FSNumberFormatter::validate(QString &input, int &pos) const
{
    (void)pos;
    return stringIsNumber(input) ? Acceptable : Invalid;
}
