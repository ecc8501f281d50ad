/*
 * Turns a textual range such as "{1,5)" or a single number into a ParameterRange. The text is
 * trimmed, checked against a small character set and split at its comma; a helper then reads each
 * part as a number, while the outermost brackets decide which bounds are inclusive. No state is
 * kept between calls, and the caller's range is written only on success.
 */
#include "IntelligentParameterExtension.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace {

bool isRangeCharacter(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char(',')
        || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('{') || c == QLatin1Char('}');
}

bool isBracket(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('{')
        || c == QLatin1Char('}');
}

// The part with ",(){}" trimmed from both ends, read as a number the way a lenient reader does: the
// longest leading "digits[.digits]" ("1.2.3" reads 1.2). Nothing when the part holds no digit.
std::optional<double> partValue(const QString &part)
{
    qsizetype begin = 0;
    qsizetype end = part.size();
    while (begin < end && isBracket(part.at(begin)))
        ++begin;
    while (end > begin && isBracket(part.at(end - 1)))
        --end;
    const QString core = part.mid(begin, end - begin);
    qsizetype i = 0;
    bool seenDot = false;
    bool seenDigit = false;
    while (i < core.size()) {
        const QChar c = core.at(i);
        if (c.isDigit()) {
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenDot) {
            seenDot = true;
        } else {
            break;
        }
        ++i;
    }
    // An empty part or a lone "." ends here.
    if (!seenDigit)
        return std::nullopt;
    bool ok = false;
    QString number = core.left(i);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    const double v = number.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

bool IntelligentParameterExtension::parameterRange(const QString &text, ParameterRange *range)
{
    if (!range)
        return false;
    const QString trimmed = text.trimmed();
    for (const QChar c : trimmed) {
        // A minus sign, an exponent or an inner blank rejects the whole text: "1, 5" fails, " 1,5
        // " passes.
        if (!isRangeCharacter(c))
            return false;
    }
    const QStringList parts = trimmed.split(QLatin1Char(','));
    // Brackets have no effect on a single number: "(5)" gives 5 to 5 with both ends inclusive.
    if (parts.size() == 1) {
        const auto v = partValue(parts.first());
        if (!v)
            return false;
        *range = ParameterRange {*v, *v, true, true};
        return true;
    }
    if (parts.size() != 2)
        return false;
    const auto low = partValue(parts.at(0));
    const auto high = partValue(parts.at(1));
    if (!low || !high)
        return false;
    // A bound without a curly bracket is exclusive, so "1,5}" leaves out 1 and includes 5.
    ParameterRange r {*low, *high, parts.at(0).startsWith(QLatin1Char('{')), parts.at(1).endsWith(QLatin1Char('}'))};
    // Each flag moves with its bound: "{5,1)" becomes 1 exclusive to 5 inclusive.
    if (r.min > r.max) {
        std::swap(r.min, r.max);
        std::swap(r.lowerInclusive, r.upperInclusive);
    }
    *range = r;
    return true;
}
