/*
 * Finds a trailing counter by searching back for the last opening bracket and checking what
 * follows it.
 */
#include "NumberedTitle.h"

#include <algorithm>

namespace NumberedTitle {

qsizetype counterStart(QStringView title, EmptyCounter empty)
{
    if (!title.endsWith(QLatin1Char(')')))
        return -1;
    const qsizetype open = title.lastIndexOf(QLatin1Char('('));
    if (open <= 0)
        return -1;
    // For "clip(12)", open is 4 and the size 8, so 2 characters are taken from index 5.
    const QStringView digits = title.mid(open + 1, title.size() - open - 2);
    if (digits.isEmpty() && empty == EmptyCounter::IsPartOfTheName)
        return -1;
    // An empty range passes, which makes "clip()" a counter under Counts.
    const bool allDigits = std::all_of(digits.begin(), digits.end(),
                                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    return allDigits ? open : -1;
}

QString withoutCounter(const QString &title, EmptyCounter empty)
{
    const qsizetype open = counterStart(title, empty);
    return open < 0 ? title : title.left(open);
}

} // namespace NumberedTitle
