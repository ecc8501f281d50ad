#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <optional>

// Conveniences on strings, dictionaries, lists and data. A null QString stands for "no string"
// where the result or argument may be absent.
namespace Enhance {

// --- Strings -----------------------------------------------------------------------------------
// The four bytes of a four-character code, most significant first.
QString stringWithFourCharCode(quint32 code);
// The first four UTF-8 bytes as a big-endian code; missing bytes count as 0.
quint32 fourCharCode(const QString &text);

// White space and line ends removed at both ends.
QString trim(const QString &text);
// The prefix (suffix) removed once when present; a null argument leaves the text unchanged.
QString trimStart(const QString &text, const QString &prefix);
QString trimEnd(const QString &text, const QString &suffix);
// Every double quote removed.
QString trimQuotedString(const QString &text);
// The parts between separators; a null or empty separator gives the whole text as the only part.
QStringList split(const QString &text, const QString &separator);
// The text between the first occurrence of start and the next occurrence of end after it; the
// whole text when either marker is null or missing.
QString splitEnd(const QString &text, const QString &start, const QString &end);
// Whether the whole text matches the regular expression; false for a null or invalid pattern.
bool isMatch(const QString &text, const QString &pattern);
// The characters in reverse order (a surrogate pair stays one character).
QString stringReverse(const QString &text);
bool isNullOrEmpty(const QString &text);
// True when sub is non-empty and occurs in text.
bool contains(const QString &text, const QString &sub);
// The system test for the 10.7 features (true on Linux).
bool isOSOfLionLater();
// The first date written in the text (ISO 8601, RFC 2822, "March 5, 2021", "5 March 2021",
// "2021/03/05", "03/05/2021"), if any.
std::optional<QDateTime> dateValue(const QString &text);
// The UTF-8 bytes as upper-case hex pairs.
QString hexString(const QString &text);
// Equal after trimming and lower-casing both; false when other is null.
bool strCompare(const QString &text, const QString &other);
// Equal ignoring case; false when other is null.
bool inCaseCompare(const QString &text, const QString &other);
// Every character is a CJK ideograph of U+4E00..U+9FA5 (and there is at least one).
bool hasChineseChar(const QString &text);
// Appends a path component with one separator; an empty component leaves the path unchanged.
QString pathCombine(const QString &path, const QString &component);
// Case-insensitive prefix test; false for an empty prefix.
bool startsWith(const QString &text, const QString &prefix);

// --- Dictionaries ------------------------------------------------------------------------------
bool containsKey(const QVariantMap &map, const QString &key);
// The dictionary as a binary or an XML property list; empty when it cannot be represented.
QByteArray toBinData(const QVariantMap &map);
QByteArray toXmlData(const QVariantMap &map);
// Sets the value for the key; nothing when the key is null or the value invalid.
void setKey(QVariantMap &map, const QString &key, const QVariant &value);

// --- Lists -------------------------------------------------------------------------------------
template<typename T> std::optional<T> firstObject(const QList<T> &list)
{
    if (list.isEmpty())
        return std::nullopt;
    return list.first();
}
// The first element in the order of lessThan (the smallest); none for an empty list.
template<typename T, typename Less> std::optional<T> find(const QList<T> &list, Less lessThan)
{
    if (list.isEmpty())
        return std::nullopt;
    return *std::min_element(list.cbegin(), list.cend(), lessThan);
}
// The elements trimmed, without those that became empty.
QStringList trimObject(const QStringList &list);

// --- Data --------------------------------------------------------------------------------------
// A dictionary from UTF-8 text in strings-file form ("key" = "value"; with comments); none when
// the text is not of that form.
std::optional<QVariantMap> fromXmlData(const QByteArray &data);
// A property list (XML or binary); none when the data is not one.
std::optional<QVariant> fromBinData(const QByteArray &data);
// fromXmlData, else fromBinData.
std::optional<QVariant> fromData(const QByteArray &data);

} // namespace Enhance
