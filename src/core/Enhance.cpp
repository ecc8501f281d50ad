/*
 * Helpers for text, dates, paths and variant maps, plus reading and writing maps as property
 * lists. The helpers are free functions that hand back new values; setKey is the one that changes
 * its argument. Several treat a null or empty argument as "no match" where Qt itself would match.
 * Reading goes through fromData, which first tries the strings-file form with StringsReader, a
 * single forward pass over the text, and then hands the bytes to PropertyList.
 */
#include "Enhance.h"

#include "GolobFun.h"
#include "PropertyList.h"

#include <QLocale>
#include <QRegularExpression>

namespace Enhance {

// The highest byte comes first, so 0x61766331 gives "avc1". The result has four characters even
// when a byte is zero.
QString stringWithFourCharCode(quint32 code)
{
    QString s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += QChar(char16_t((code >> shift) & 0xff));
    return s;
}

// Packs the first four UTF-8 bytes, padding with zeros: "abc" gives 0x61626300. A code with a byte
// above 0x7F does not survive the round trip through stringWithFourCharCode, since that character
// takes two bytes in UTF-8.
quint32 fourCharCode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    quint32 code = 0;
    for (int i = 0; i < 4; ++i)
        code = (code << 8) | (i < bytes.size() ? quint8(bytes.at(i)) : 0u);
    return code;
}

QString trim(const QString &text)
{
    return text.trimmed();
}

QString trimStart(const QString &text, const QString &prefix)
{
    if (prefix.isEmpty() || !text.startsWith(prefix))
        return text;
    // Only one occurrence goes: "aab" without the prefix "a" is "ab".
    return text.mid(prefix.size());
}

QString trimEnd(const QString &text, const QString &suffix)
{
    if (suffix.isEmpty() || !text.endsWith(suffix))
        return text;
    return text.left(text.size() - suffix.size());
}

QString trimQuotedString(const QString &text)
{
    QString s = text;
    // Removes quotes inside the text as well as those around it.
    return s.remove(QLatin1Char('"'));
}

QStringList split(const QString &text, const QString &separator)
{
    // QString::split would cut at every character for an empty separator; here the text stays in
    // one piece.
    if (separator.isEmpty())
        return {text};
    return text.split(separator);
}

// Gives the text between the first start and the next end after it: "a[b]c" with "[" and "]" gives
// "b". When a marker is null or not found the whole text comes back, so the result alone does not
// tell a caller whether anything matched.
QString splitEnd(const QString &text, const QString &start, const QString &end)
{
    if (start.isNull() || end.isNull())
        return text;
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return text;
    const qsizetype begin = from + start.size();
    const qsizetype to = text.indexOf(end, begin);
    if (to < 0)
        return text;
    return text.mid(begin, to - begin);
}

bool isMatch(const QString &text, const QString &pattern)
{
    if (pattern.isNull())
        return false;
    // The pattern must cover the whole text, so "a" does not match "ab". Anchoring also wraps
    // alternatives as a group, which adding ^ and $ by hand to "a|b" would not do.
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.isValid() && re.match(text).hasMatch();
}

QString stringReverse(const QString &text)
{
    QString reversed;
    reversed.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        // A surrogate pair is copied as a unit, because reversing its halves would leave invalid
        // UTF-16. Combining marks are not kept with their base letter.
        if (i >= 2 && text.at(i - 1).isLowSurrogate() && text.at(i - 2).isHighSurrogate()) {
            reversed += text.mid(i - 2, 2);
            i -= 2;
        } else {
            reversed += text.at(--i);
        }
    }
    return reversed;
}

bool isNullOrEmpty(const QString &text)
{
    return text.isEmpty();
}

bool contains(const QString &text, const QString &sub)
{
    return !sub.isEmpty() && text.contains(sub);
}

bool isOSOfLionLater()
{
    return GolobFun::isOSOfLion();
}

// Returns the first run that is a real date. A run that only looks like one, such as 25/12/2021
// read month first, is passed over and the search goes on after it. Form 2 must stand before form
// 4 in the pattern, or "5 Mar 2021 10:00 GMT" would match as a bare date and lose its time.
std::optional<QDateTime> dateValue(const QString &text)
{
    // Date-like runs are tried at each place they might start, earliest first.
    static const QRegularExpression candidates(QStringLiteral(
        // 1: ISO 8601 date, optionally with a time and zone
        R"re((\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?)?))re"
        // 2: RFC 2822, as in mail and feeds
        R"re(|((?:(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), )?\d{1,2} (?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) )re"
        R"re(\d{4} \d{2}:\d{2}(?::\d{2})? (?:[+-]\d{4}|GMT|UT)))re"
        // 3: "March 5, 2021"; 4: "5 March 2021"; 5: "2021/03/05"; 6: "03/05/2021"
        R"re(|([A-Z][a-z]+ \d{1,2},? \d{4}))re"
        R"re(|(\d{1,2} [A-Z][a-z]+ \d{4}))re"
        R"re(|(\d{4}/\d{1,2}/\d{1,2}))re"
        R"re(|(\d{1,2}/\d{1,2}/\d{4}))re"));
    Q_ASSERT(candidates.isValid());
    // Month names are read as English whatever the user's locale is.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (auto it = candidates.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QDateTime date;
        if (!m.captured(1).isEmpty()) {
            date = QDateTime::fromString(m.captured(1), Qt::ISODateWithMs);
            // When the time part is not valid, the ten characters of the date are still used:
            // 2021-03-05T25:00 gives midnight on 5 March, local time.
            if (!date.isValid())
                date = QDateTime(QDate::fromString(m.captured(1).left(10), Qt::ISODate), QTime(0, 0));
        } else if (!m.captured(2).isEmpty()) {
            date = QDateTime::fromString(m.captured(2), Qt::RFC2822Date);
        } else if (!m.captured(3).isEmpty()) {
            const QString s = QString(m.captured(3)).remove(QLatin1Char(','));
            // The full month name is tried first, then the short one; the validity test keeps the
            // first success.
            for (const char *format : {"MMMM d yyyy", "MMM d yyyy"})
                if (!date.isValid())
                    date = QDateTime(english.toDate(s, QLatin1String(format)), QTime(0, 0));
        } else if (!m.captured(4).isEmpty()) {
            for (const char *format : {"d MMMM yyyy", "d MMM yyyy"})
                if (!date.isValid())
                    date = QDateTime(english.toDate(m.captured(4), QLatin1String(format)), QTime(0, 0));
        } else if (!m.captured(5).isEmpty()) {
            date = QDateTime(QDate::fromString(m.captured(5), QStringLiteral("yyyy/M/d")), QTime(0, 0));
        } else if (!m.captured(6).isEmpty()) {
            date = QDateTime(QDate::fromString(m.captured(6), QStringLiteral("M/d/yyyy")), QTime(0, 0));
        }
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

QString hexString(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

bool strCompare(const QString &text, const QString &other)
{
    // A null other never matches, not even a null text. Unlike inCaseCompare, this ignores
    // surrounding white space, so " Ab " equals "aB".
    if (other.isNull())
        return false;
    return text.trimmed().toLower() == other.trimmed().toLower();
}

bool inCaseCompare(const QString &text, const QString &other)
{
    if (other.isNull())
        return false;
    return text.compare(other, Qt::CaseInsensitive) == 0;
}

// True only when every UTF-16 unit lies in the range, so a single Latin letter, digit or space
// makes it false. The empty check is needed because all_of is true for an empty range.
bool hasChineseChar(const QString &text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5; });
}

// Leaves exactly one slash at the joint: "a//" and "/b" give "a/b". A path of slashes alone
// shrinks to "/", which is then joined without adding another.
QString pathCombine(const QString &path, const QString &component)
{
    if (component.isEmpty())
        return path;
    if (path.isEmpty())
        return component;
    QString left = path;
    while (left.size() > 1 && left.endsWith(QLatin1Char('/')))
        left.chop(1);
    QString right = component;
    while (right.startsWith(QLatin1Char('/')))
        right.remove(0, 1);
    if (left == QLatin1String("/"))
        return left + right;
    return left + QLatin1Char('/') + right;
}

bool startsWith(const QString &text, const QString &prefix)
{
    return !prefix.isEmpty() && text.startsWith(prefix, Qt::CaseInsensitive);
}

bool containsKey(const QVariantMap &map, const QString &key)
{
    return !key.isNull() && map.contains(key);
}

QByteArray toBinData(const QVariantMap &map)
{
    // A map that cannot be written gives an empty array, with no other sign of the failure.
    return PropertyList::toData(map, PropertyList::Format::Binary).value_or(QByteArray());
}

QByteArray toXmlData(const QVariantMap &map)
{
    return PropertyList::toData(map, PropertyList::Format::Xml).value_or(QByteArray());
}

void setKey(QVariantMap &map, const QString &key, const QVariant &value)
{
    // An invalid value leaves an existing entry as it was; it does not remove the key.
    if (key.isNull() || !value.isValid())
        return;
    map.insert(key, value);
}

QStringList trimObject(const QStringList &list)
{
    QStringList result;
    for (const QString &item : list) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

namespace {

// Reads the strings-file form: entries `key = value;` (or a lone `key;`, whose value is the key),
// where each side is a quoted string with C escapes or a bare word; /* */ and // comments.
class StringsReader
{
public:
    explicit StringsReader(const QString &text)
        : m_text(text)
    {
    }

    // Any syntax error discards the entries read so far. Text with only space and comments gives
    // an empty map, and a repeated key keeps its last value.
    std::optional<QVariantMap> read()
    {
        QVariantMap map;
        for (;;) {
            if (!skipSpaceAndComments())
                return std::nullopt;
            if (m_pos >= m_text.size())
                return map;
            std::optional<QString> key = token();
            if (!key || !skipSpaceAndComments())
                return std::nullopt;
            QString value = *key;
            if (peek() == QLatin1Char('=')) {
                ++m_pos;
                if (!skipSpaceAndComments())
                    return std::nullopt;
                std::optional<QString> v = token();
                if (!v || !skipSpaceAndComments())
                    return std::nullopt;
                value = *v;
            }
            // The last entry needs its semicolon too: at the end of the text peek() gives a null
            // character, which fails this test.
            if (peek() != QLatin1Char(';'))
                return std::nullopt;
            ++m_pos;
            map.insert(*key, value);
        }
    }

private:
    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }

    // Returns false only for a block comment that is never closed. The loop repeats because space
    // and comments may alternate.
    bool skipSpaceAndComments()
    {
        for (;;) {
            while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
                ++m_pos;
            if (QStringView(m_text).mid(m_pos).startsWith(QLatin1String("//"))) {
                while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('\n'))
                    ++m_pos;
            } else if (QStringView(m_text).mid(m_pos).startsWith(QLatin1String("/*"))) {
                const qsizetype end = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                if (end < 0)
                    return false;
                m_pos = end + 2;
            } else {
                return true;
            }
        }
    }

    std::optional<QString> token()
    {
        if (peek() == QLatin1Char('"'))
            return quoted();
        QString word;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            // Slash and colon belong to bare words, so "//" inside a word is text, and a comment
            // after a bare word needs a space before it.
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$')
                  || c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('-')))
                break;
            word += c;
            ++m_pos;
        }
        if (word.isEmpty())
            return std::nullopt;
        return word;
    }

    // Expects m_pos on the opening quote and leaves it just past the closing one. A string that is
    // not closed fails.
    std::optional<QString> quoted()
    {
        ++m_pos; // the opening quote
        QString s;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"'))
                return s;
            if (c != QLatin1Char('\\')) {
                s += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return std::nullopt;
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case 'n':
                s += QLatin1Char('\n');
                break;
            case 't':
                s += QLatin1Char('\t');
                break;
            case 'r':
                s += QLatin1Char('\r');
                break;
            case 'U':
            case 'u': {
                bool ok = false;
                const uint code = m_text.mid(m_pos, 4).toUInt(&ok, 16);
                if (!ok || m_text.mid(m_pos, 4).size() != 4)
                    return std::nullopt;
                s += QChar(char16_t(code));
                m_pos += 4;
                break;
            }
            default:
                s += e; // \" \\ and any other escaped character stand for themselves
                break;
            }
        }
        return std::nullopt;
    }

    const QString m_text;
    qsizetype m_pos = 0;
};

} // namespace

// Reads the strings-file form, not XML markup: "<" cannot start a token, so such text gives
// nullopt. Empty data also gives nullopt, while blank text gives an empty map.
std::optional<QVariantMap> fromXmlData(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    return StringsReader(QString::fromUtf8(data)).read();
}

std::optional<QVariant> fromBinData(const QByteArray &data)
{
    const PlistResult read = PropertyList::fromData(data);
    if (!read.ok)
        return std::nullopt;
    return read.value;
}

std::optional<QVariant> fromData(const QByteArray &data)
{
    // The order decides the result: data that parses as strings entries never reaches
    // PropertyList, whose root value, unlike the reader's, need not be a map.
    if (const std::optional<QVariantMap> map = fromXmlData(data))
        return QVariant(*map);
    return fromBinData(data);
}

} // namespace Enhance
