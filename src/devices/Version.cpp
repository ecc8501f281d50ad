/*
 * Parses dotted version text into a list of numbers and orders two such lists part by part.
 */
#include "Version.h"

#include <QStringList>

Version Version::createFromString(const QString &text)
{
    Version version;
    for (const QString &part : text.trimmed().split(QLatin1Char('.'))) {
        int value = 0;
        for (QChar c : part) {
            if (!c.isDigit())
                break;
            // "44b" goes 4, then 4 * 10 + 4 = 44, and stops at the b; a part without a leading
            // digit stays 0.
            value = value * 10 + c.digitValue();
        }
        version.m_parts << value;
    }
    return version;
}

int Version::compare(const Version &other) const
{
    const qsizetype n = std::max(m_parts.size(), other.m_parts.size());
    for (qsizetype i = 0; i < n; ++i) {
        // value() gives 0 past the end of the shorter list, so "10" equals "10.0".
        const int a = m_parts.value(i);
        const int b = other.m_parts.value(i);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}
