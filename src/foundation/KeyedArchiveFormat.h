#pragma once

#include <QString>

// What the keyed archive's writer and reader agree on.
namespace KeyedArchiveFormat {

// Dates are stored as seconds from 2001-01-01 00:00:00 UTC; this is that moment in Unix milliseconds.
inline constexpr qint64 kReferenceDateMSecs = 978307200000LL;

// Keys starting with "$" are reserved for the archive's own structure; such keys get one more "$" in
// front when written (and are read back under the same escaped name).
inline QString escapedKey(const QString &key)
{
    return key.startsWith(QLatin1Char('$')) ? QLatin1Char('$') + key : key;
}

} // namespace KeyedArchiveFormat
