/*
 * Converts property lists, XML or binary, to and from QVariant trees by way of libplist. On the
 * way in, fromData() picks the format, has the bytes checked by XmlChecker or PlistInputCheck,
 * lets libplist parse them and has Reader copy the nodes into Qt values; read() and readResource()
 * fetch the bytes and add the path to errors. On the way out, toData() has Writer build a node
 * tree, encodes it, and write() stores the result atomically. The input checks must come before
 * libplist, and its parsing and encoding run inside a CLocaleScope.
 */
#include "PropertyList.h"

#include "AtomicFile.h"
#include "OwnFile.h"
#include "PlistInputCheck.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace PropertyList {

namespace {

// Frees a node together with everything below it, so a PlistPtr may hold only a root or a node not
// yet attached to a parent. Once a container has taken a node, the pointer must have released it,
// or the node is freed twice.
struct PlistFree
{
    void operator()(void *node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Text produced by plist_to_xml goes back through libplist's own release function rather than
// plain free(); BinBufferFree does the same for binary output.
struct XmlBufferFree
{
    void operator()(char *buffer) const { plist_to_xml_free(buffer); }
};
struct BinBufferFree
{
    void operator()(char *buffer) const { plist_to_bin_free(buffer); }
};
// For the memory libplist hands out from malloc: the dictionary iterator and the key copies in
// Reader::convert().
struct CFree
{
    void operator()(void *p) const { std::free(p); }
};
using CString = std::unique_ptr<char, CFree>;

// Property list dates count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 ReferenceDateMSecs = 978307200000LL;
// libplist reads XML reals with atof, which follows the decimal separator of the locale, and
// QCoreApplication adopts the user's (in a decimal-comma locale "0.25" would read as 0). libplist
// calls run under the C locale, switched for the calling thread only.
class CLocaleScope
{
public:
    // uselocale() returns the locale that was active, which the destructor puts back. If the C
    // locale could not be created, nothing is switched and m_previous stays null.
    CLocaleScope()
        : m_previous(cLocale() ? uselocale(cLocale()) : locale_t(nullptr))
    {
    }
    ~CLocaleScope()
    {
        // Null means the constructor switched nothing, so there is nothing to restore.
        if (m_previous)
            uselocale(m_previous);
    }
    // A copy would restore the previous locale a second time, possibly in the middle of another
    // scope.
    CLocaleScope(const CLocaleScope &) = delete;
    CLocaleScope &operator=(const CLocaleScope &) = delete;

private:
    static locale_t cLocale()
    {
        // Created once, on first use, and shared by all threads; freeing it could pull it from
        // under a thread that still has it selected.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr)); // kept for the process
        return c;
    }
    locale_t m_previous;
};

using PlistInputCheck::dateSecondsFit;
static_assert(MaxNestingDepth == PlistInputCheck::kMaxNestingDepth, "one nesting limit for every reader");

// ---------------------------------------------------------------------------------------------
// XML input is checked with Qt's XML reader first. libplist 2.2 reads malformed values leniently
// (an integer "abc" becomes 0, a bad date becomes 1970, a key without a value vanishes), which
// would hand the caller wrong data without a word; its tree is also freed recursively, so depth
// is bounded here.

class XmlChecker
{
public:
    // The reader is consumed as it goes, so one checker serves one check() call.
    explicit XmlChecker(const QByteArray &data)
        : m_reader(data)
    {
    }

    // Walks the tokens outside the root element and leaves the content of <plist> to plistBody().
    // error must be non-null and empty on entry, because fail() keeps a message that is already
    // there.
    bool check(QString *error)
    {
        bool sawRoot = false;
        while (!m_reader.atEnd()) {
            const auto token = m_reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (sawRoot || m_reader.name() != QLatin1String("plist"))
                    return fail(error, QStringLiteral("not a property list"));
                sawRoot = true;
                // plistBody() consumes everything up to and including </plist>, so this loop goes
                // on with what follows the root.
                if (!plistBody(error))
                    return false;
            } else if (token == QXmlStreamReader::StartDocument) {
                // The encoding is empty when the XML declaration names none, which means UTF-8 by
                // default. The comparison ignores case, so "utf-8" passes too.
                const auto encoding = m_reader.documentEncoding();
                if (!encoding.isEmpty() && encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
                    return fail(error, QStringLiteral("property lists must be UTF-8"));
            } else if (token == QXmlStreamReader::DTD) {
                // An ordinary DOCTYPE line that declares no entities passes.
                if (!m_reader.entityDeclarations().isEmpty())
                    return fail(error, QStringLiteral("entity declarations are not supported"));
            } else if (token == QXmlStreamReader::Characters && !m_reader.isWhitespace()) {
                return fail(error, QStringLiteral("not a property list"));
            } else if (token == QXmlStreamReader::EntityReference) {
                return fail(error, QStringLiteral("unknown entity"));
            }
        }
        // atEnd() is also true after an error, so leaving the loop does not by itself mean that
        // the document was complete.
        if (m_reader.hasError())
            return fail(
                error,
                QStringLiteral("malformed XML at line %1: %2").arg(m_reader.lineNumber()).arg(m_reader.errorString()));
        if (!sawRoot)
            return fail(error, QStringLiteral("not a property list"));
        return true;
    }

private:
    // The first message wins, so a general complaint made while unwinding cannot hide the precise
    // one. The constant false lets callers return the call directly.
    static bool fail(QString *error, const QString &why)
    {
        if (error->isEmpty())
            *error = why;
        return false;
    }

    // A syntax error seen by the reader takes precedence over what: it is the cause, while the
    // caller only saw an unexpected token as its result.
    bool malformed(QString *error, const QString &what)
    {
        if (m_reader.hasError())
            return fail(
                error,
                QStringLiteral("malformed XML at line %1: %2").arg(m_reader.lineNumber()).arg(m_reader.errorString()));
        return fail(error, QStringLiteral("%1 at line %2").arg(what).arg(m_reader.lineNumber()));
    }

    // Moves to the next element start or end, refusing stray text.
    QXmlStreamReader::TokenType nextElementToken(QString *error)
    {
        // Whitespace, comments and processing instructions match none of the tests below and are
        // skipped. Invalid is returned only after a message has been set, so callers can simply
        // give up on it.
        while (!m_reader.atEnd()) {
            const auto token = m_reader.readNext();
            if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
                return token;
            if (token == QXmlStreamReader::Characters && !m_reader.isWhitespace()) {
                malformed(error, QStringLiteral("unexpected text"));
                return QXmlStreamReader::Invalid;
            }
            if (token == QXmlStreamReader::EntityReference || token == QXmlStreamReader::Invalid) {
                malformed(error, QStringLiteral("unexpected content"));
                return QXmlStreamReader::Invalid;
            }
        }
        malformed(error, QStringLiteral("the property list is truncated"));
        return QXmlStreamReader::Invalid;
    }

    // Requires exactly one value between <plist> and </plist>. An Invalid token becomes a plain
    // false, since nextElementToken() has already stored the reason.
    bool plistBody(QString *error)
    {
        auto token = nextElementToken(error);
        if (token != QXmlStreamReader::StartElement)
            return token == QXmlStreamReader::EndElement ? malformed(error, QStringLiteral("empty property list"))
                                                         : false;
        if (!value(0, error))
            return false;
        // value() returns with its own end tag consumed, so the next element token has to be the
        // end of <plist>; a start here is a second value.
        token = nextElementToken(error);
        if (token != QXmlStreamReader::EndElement)
            return token == QXmlStreamReader::StartElement
                ? malformed(error, QStringLiteral("more than one value at the top of the property list"))
                : false;
        return true;
    }

    // Reads text up to the end of the current element, refusing nested elements.
    std::optional<QString> text(QString *error)
    {
        // Text can arrive in several pieces, for instance around a comment: "12<!-- x -->34" is
        // collected as "1234". Finding the end tag at once gives an empty string, which is still a
        // success and differs from nullopt.
        QString collected;
        while (!m_reader.atEnd()) {
            const auto token = m_reader.readNext();
            if (token == QXmlStreamReader::Characters)
                collected += m_reader.text();
            else if (token == QXmlStreamReader::EndElement)
                return collected;
            else if (token != QXmlStreamReader::Comment) {
                malformed(error, QStringLiteral("unexpected content in a value"));
                return std::nullopt;
            }
        }
        malformed(error, QStringLiteral("the property list is truncated"));
        return std::nullopt;
    }

    // Accepts an optional sign with decimal or 0x digits, as long as the value fits 64 bits. Thus
    // "18446744073709551615" and "-9223372036854775808" pass, while "-9223372036854775809" fails
    // the last test. A lone "0" is fine, "010" is refused, and "0x10" gets past the leading-zero
    // test because its second character is not a digit.
    static bool validInteger(const QString &raw)
    {
        static const QRegularExpression form(QStringLiteral("^([+-]?)(0[xX][0-9A-Fa-f]+|[0-9]+)$"));
        const QString s = raw.trimmed();
        const auto match = form.match(s);
        if (!match.hasMatch())
            return false;
        const QString digits = match.captured(2);
        // libplist reads a leading zero as octal where other tools read decimal; refuse the
        // ambiguity rather than return a different number.
        if (digits.size() > 1 && digits.at(0) == QLatin1Char('0') && digits.at(1).isDigit())
            return false;
        const bool hex = digits.size() > 1 && (digits.at(1) == QLatin1Char('x') || digits.at(1) == QLatin1Char('X'));
        bool ok = false;
        const quint64 magnitude = hex ? digits.mid(2).toULongLong(&ok, 16) : digits.toULongLong(&ok, 10);
        // The pattern has already vetted the digits, so conversion fails here only for a magnitude
        // above 2^64 - 1.
        if (!ok)
            return false;
        // A negative value has to fit the signed range.
        return match.captured(1) != QLatin1String("-") || magnitude <= quint64(1) << 63;
    }

    static bool validReal(const QString &raw)
    {
        // Lowercasing lets "NaN" or "Infinity" match the list below; an exponent written "E" means
        // the same as "e".
        const QString s = raw.trimmed().toLower();
        static const QStringList special {
            QStringLiteral("nan"),       QStringLiteral("inf"),      QStringLiteral("+inf"),
            QStringLiteral("-inf"),      QStringLiteral("infinity"), QStringLiteral("+infinity"),
            QStringLiteral("-infinity"), QStringLiteral("+nan"),     QStringLiteral("-nan")};
        if (special.contains(s))
            return true;
        bool ok = false;
        s.toDouble(&ok);
        return ok;
    }

    // Sets why on every failure, and the caller passes it on as the message; why must not be null.
    static bool validDate(const QString &raw, QString *why)
    {
        // Qt's ISO parser also takes other spellings, such as numeric offsets or fractions of a
        // second, so the exact form is enforced before it is asked.
        static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
        const QString s = raw.trimmed();
        if (!form.match(s).hasMatch()) {
            *why = QStringLiteral("invalid date");
            return false;
        }
        // The pattern checks only the shape; the calendar is checked here, so
        // "2023-02-30T00:00:00Z" matches above and is refused now.
        const QDateTime date = QDateTime::fromString(s, Qt::ISODate);
        if (!date.isValid()) {
            *why = QStringLiteral("invalid date");
            return false;
        }
        // The range applies to seconds since 2001, not 1970: "2001-01-01T00:00:01Z" is
        // 978307201000 ms, less the reference 978307200000, which leaves 1 second.
        if (!dateSecondsFit(double((date.toMSecsSinceEpoch() - ReferenceDateMSecs) / 1000))) {
            *why = QStringLiteral("the property list has a date out of the supported range");
            return false;
        }
        return true;
    }

    // Base64 in a list is usually wrapped and indented, and the strict decoder would stop at the
    // first space, so whitespace is dropped first. Empty data is valid.
    static bool validData(const QString &raw)
    {
        QByteArray compact;
        compact.reserve(raw.size());
        for (const QChar c : raw) {
            if (c.isSpace())
                continue;
            // The cast below keeps only the low byte, so U+0141 would turn into 0x41, a valid
            // base64 "A", if it were not refused here.
            if (c.unicode() > 0x7f)
                return false;
            compact.append(char(c.unicode()));
        }
        return bool(QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors));
    }

    // The reader stands on the start of a value element.
    bool value(int depth, QString *error)
    {
        // Copied because name() is a view that holds only until the reader moves, and the name is
        // still compared after text() has moved it.
        const QString name = m_reader.name().toString();
        if (name == QLatin1String("dict") || name == QLatin1String("array")) {
            // The top value has depth 0, so containers may stand at depths 0 to MaxNestingDepth -
            // 1, while a plain value may sit one level deeper. This also bounds the recursion of
            // value() itself.
            if (depth >= MaxNestingDepth)
                return malformed(error, QStringLiteral("the property list is nested too deeply"));
            const bool isDict = name == QLatin1String("dict");
            // Alternates between key and value inside a dictionary. In an array it has no effect,
            // because each test of it also asks for isDict.
            bool expectKey = true;
            for (;;) {
                const auto token = nextElementToken(error);
                if (token == QXmlStreamReader::Invalid)
                    return false;
                if (token == QXmlStreamReader::EndElement) {
                    // A dictionary may end only when a key is due; <dict><key>a</key></dict>
                    // arrives here with expectKey false.
                    if (isDict && !expectKey)
                        return malformed(error, QStringLiteral("a dictionary key has no value"));
                    return true;
                }
                if (isDict && expectKey) {
                    if (m_reader.name() != QLatin1String("key"))
                        return malformed(error, QStringLiteral("a dictionary value has no key"));
                    // Only a failed read counts as an error: <key></key> yields an empty string
                    // inside the optional and is accepted as a key.
                    if (!text(error))
                        return false;
                    expectKey = false;
                    continue;
                }
                // The recursive call consumes the item's end tag, so the loop goes on with the
                // next sibling. A stray <key> inside an array ends up here and is refused as an
                // unknown element.
                if (!value(depth + 1, error))
                    return false;
                expectKey = true;
            }
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const auto content = text(error);
            if (!content)
                return false;
            // Both <true/> and <true></true> give empty text and pass.
            return content->trimmed().isEmpty() || malformed(error, QStringLiteral("text inside a boolean"));
        }
        // The text is read before the name is judged, so an unknown element with children is
        // reported for its content, and one with plain text for its name.
        const auto content = text(error);
        if (!content)
            return false;
        if (name == QLatin1String("string"))
            return true;
        if (name == QLatin1String("integer"))
            return validInteger(*content) || malformed(error, QStringLiteral("invalid integer"));
        if (name == QLatin1String("real"))
            return validReal(*content) || malformed(error, QStringLiteral("invalid real number"));
        if (name == QLatin1String("data"))
            return validData(*content) || malformed(error, QStringLiteral("invalid base64 data"));
        if (name == QLatin1String("date")) {
            QString why;
            return validDate(*content, &why) || malformed(error, why);
        }
        return malformed(error, QStringLiteral("unknown element <%1>").arg(name));
    }

    QXmlStreamReader m_reader;
};

// ---------------------------------------------------------------------------------------------
// libplist tree → QVariant

struct Reader
{
    // Must be set before convert(), as it decides whether a "CF$UID" dictionary becomes a UID.
    // Binary lists have a node type of their own for UIDs, so there such a dictionary stays a
    // dictionary.
    bool fromXml = false;
    QString error;

    bool fail(const QString &why)
    {
        error = why;
        return false;
    }

    // libplist 2.2 keeps one integer type and remembers internally whether a value above the
    // signed range was written unsigned; its XML rendering is the public way to tell.
    static bool isLargeUnsigned(plist_t node)
    {
        // A negative number is written as "<integer>-...", so finding no minus sign means the
        // value is unsigned. The byte array only wraps the buffer, which xml must therefore keep
        // alive during the search. Without a rendering the value counts as signed.
        char *raw = nullptr;
        uint32_t length = 0;
        plist_to_xml(node, &raw, &length);
        const std::unique_ptr<char, XmlBufferFree> xml(raw);
        return xml && !QByteArray::fromRawData(xml.get(), int(length)).contains("<integer>-");
    }

    // Copies the node and all below it into out. Nodes are borrowed from the tree and never freed
    // here. When it returns false, error holds the reason and out has not been assigned.
    bool convert(plist_t node, int depth, QVariant *out)
    {
        if (depth > MaxNestingDepth)
            return fail(QStringLiteral("the property list is nested too deeply"));
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            *out = bool(b);
            return true;
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // Only values above 2^63 - 1 need the rendering to tell the two readings apart. A
            // stored -1 has the same 64 bits as 18446744073709551615; the first comes out as
            // qint64 -1, the second as quint64.
            if (v > uint64_t(std::numeric_limits<qint64>::max()) && isLargeUnsigned(node))
                *out = quint64(v);
            else
                *out = qint64(v);
            return true;
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            *out = d;
            return true;
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            // The pointer belongs to the node, so the text is copied into the QString before the
            // tree goes away; the data case below does the same.
            const char *s = plist_get_string_ptr(node, &length);
            *out = s ? QString::fromUtf8(s, qsizetype(length)) : QString(QLatin1String(""));
            return true;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char *d = plist_get_data_ptr(node, &length);
            *out = d ? QByteArray(d, qsizetype(length)) : QByteArray("");
            return true;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // libplist 2.2 splits a stored date into its whole seconds rounded toward zero and the
            // size of the fraction, so before 2001 the fraction counts backwards.
            const qint64 micros = qint64(sec) * 1000000 + (sec < 0 ? -qint64(usec) : qint64(usec));
            // With sec -1 and usec 500000, micros is -1500000 and millis is -1500, a moment 1.5
            // seconds before 2001. As sec has 32 bits, micros stays below 2^53 in size and the
            // double holds it exactly.
            const qint64 millis = qint64(std::llround(double(micros) / 1000.0));
            *out = QDateTime::fromMSecsSinceEpoch(ReferenceDateMSecs + millis, Qt::UTC);
            return true;
        }
        case PLIST_UID: {
            uint64_t v = 0;
            plist_get_uid_val(node, &v);
            *out = QVariant::fromValue(PlistUid {v});
            return true;
        }
        case PLIST_ARRAY: {
            const uint32_t n = plist_array_get_size(node);
            QVariantList list;
            list.reserve(n);
            for (uint32_t i = 0; i < n; ++i) {
                QVariant item;
                // A failure in one item abandons the whole list, so the caller never receives a
                // partial one.
                if (!convert(plist_array_get_item(node, i), depth + 1, &item))
                    return false;
                list.append(std::move(item));
            }
            *out = std::move(list);
            return true;
        }
        case PLIST_DICT: {
            // XML spells a UID as a dictionary whose only key is "CF$UID".
            if (fromXml && plist_dict_get_size(node) == 1) {
                // The item is still owned by the dictionary. If the single key is a different one,
                // or its value is not an integer, the node is read as an ordinary dictionary
                // below.
                plist_t uid = plist_dict_get_item(node, "CF$UID");
                if (uid && plist_get_node_type(uid) == PLIST_UINT) {
                    uint64_t v = 0;
                    plist_get_uint_val(uid, &v);
                    *out = QVariant::fromValue(PlistUid {v});
                    return true;
                }
            }
            // QVariantMap sorts by key, so the order in the document is not kept.
            QVariantMap map;
            plist_dict_iter rawIter = nullptr;
            plist_dict_new_iter(node, &rawIter);
            const std::unique_ptr<void, CFree> iter(rawIter);
            for (;;) {
                char *rawKey = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter.get(), &rawKey, &item);
                // Each step hands out a fresh copy of the key. It is given an owner before the end
                // test, so leaving the loop or failing in convert() releases it as well.
                const CString key(rawKey);
                // The iterator signals its end with a null item.
                if (!item)
                    break;
                QVariant value;
                if (!convert(item, depth + 1, &value))
                    return false;
                map.insert(key ? QString::fromUtf8(key.get()) : QString(), std::move(value));
            }
            *out = std::move(map);
            return true;
        }
        // An unhandled node type fails the whole read instead of silently losing a value.
        default:
            return fail(QStringLiteral("the property list holds a value of an unknown type"));
        }
    }
};

// ---------------------------------------------------------------------------------------------
// QVariant → libplist tree

struct Writer
{
    QString error;
    QStringList where; // innermost first, filled while unwinding from a failure

    // Returns the null pointer that means failure throughout Writer, so callers can record the
    // reason and return in one step.
    PlistPtr fail(const QString &why)
    {
        error = why;
        return nullptr;
    }

    static PlistPtr largeUnsigned(quint64 v)
    {
        // plist_new_uint stores every value as signed; parsing the literal keeps it unsigned.
        const QByteArray xml = "<plist><integer>" + QByteArray::number(v) + "</integer></plist>";
        // Stays null when the parse fails; convert() checks for that and reports the number.
        plist_t node = nullptr;
        plist_from_xml(xml.constData(), uint32_t(xml.size()), &node);
        return PlistPtr(node);
    }

    bool xml = false; // the list is written as XML, which cannot hold every character

    static bool hasNul(const QString &s) { return s.contains(QChar(u'\0')); }

    // Why the text cannot be written: empty when it can. XML 1.0 holds no control character but
    // tab, line feed and carriage return (not even as a reference), and no U+FFFE or U+FFFF; UTF-8
    // holds no lone surrogate. Written anyway, the text would be refused or changed when read back.
    QString unwritable(const QString &s, const char *what) const
    {
        // Refused for both formats: text is passed to libplist as a C string, so "a", NUL, "b"
        // would be stored as just "a".
        if (hasNul(s))
            return QStringLiteral("%1 contains a NUL character").arg(QLatin1String(what));
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s.at(i).unicode();
            // A high surrogate followed by a low one forms a single character and is stepped over
            // as a pair. Any surrogate that reaches the code below therefore stands alone.
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
                ++i;
                continue;
            }
            const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
            if (QChar::isSurrogate(c))
                return QStringLiteral("%1 contains a lone surrogate %2").arg(QLatin1String(what), code);
            if (xml && ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF))
                return QStringLiteral("%1 contains the character %2, which an XML property list cannot hold")
                    .arg(QLatin1String(what), code);
        }
        return {};
    }

    // Each level adds its label after the deeper ones have added theirs, which gives where its
    // innermost-first order.
    PlistPtr child(const QVariant &value, int depth, const QString &label)
    {
        PlistPtr node = convert(value, depth);
        if (!node)
            where.append(label);
        return node;
    }

    // Shared by maps and hashes: keys fixes the order of writing and valueOf looks up each value.
    // On failure node releases the part built so far.
    PlistPtr dict(const QList<QString> &keys, const std::function<QVariant(const QString &)> &valueOf, int depth)
    {
        PlistPtr node(plist_new_dict());
        for (const QString &key : keys) {
            // A bad key adds no label of its own, so the reported path ends at the dictionary that
            // contains it.
            if (const QString why = unwritable(key, "a dictionary key"); !why.isEmpty())
                return fail(why);
            PlistPtr item = child(valueOf(key), depth + 1, key);
            if (!item)
                return nullptr;
            // The dictionary takes ownership of the item, hence release(). The temporary UTF-8 key
            // lives until the call is over.
            plist_dict_set_item(node.get(), key.toUtf8().constData(), item.release());
        }
        return node;
    }

    // Dispatches on the exact stored type, so a string of digits stays a string. A null result
    // means failure, with error set.
    PlistPtr convert(const QVariant &value, int depth)
    {
        if (depth > MaxNestingDepth)
            return fail(QStringLiteral("the value is nested too deeply"));
        const int type = value.typeId();
        switch (type) {
        case QMetaType::Bool:
            return PlistPtr(plist_new_bool(value.toBool()));
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::Char:
            // A negative number travels as its 64-bit two's complement pattern: -1 is passed as
            // 18446744073709551615, and libplist stores it as signed.
            return PlistPtr(plist_new_uint(uint64_t(value.toLongLong())));
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar: {
            const quint64 v = value.toULongLong();
            // Values up to 2^63 - 1 take the same path as signed ones, so a quint64 5 is read back
            // as a qint64 5.
            if (v <= quint64(std::numeric_limits<qint64>::max()))
                return PlistPtr(plist_new_uint(v));
            PlistPtr node = largeUnsigned(v);
            return node ? std::move(node) : fail(QStringLiteral("could not store the integer %1").arg(v));
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return PlistPtr(plist_new_real(value.toDouble()));
        case QMetaType::QString: {
            const QString s = value.toString();
            if (const QString why = unwritable(s, "a string"); !why.isEmpty())
                return fail(why);
            return PlistPtr(plist_new_string(s.toUtf8().constData()));
        }
        case QMetaType::QByteArray: {
            const QByteArray d = value.toByteArray();
            // The length is passed explicitly, so zero bytes inside the data survive.
            return PlistPtr(plist_new_data(d.constData(), uint64_t(d.size())));
        }
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            if (!date.isValid())
                return fail(QStringLiteral("an invalid date cannot be stored"));
            const qint64 millis = date.toMSecsSinceEpoch() - ReferenceDateMSecs;
            // Rounds down rather than toward zero, so the fraction added below is never negative.
            // For millis -1500 this gives -(2499 / 1000) = -2, and the remainder is (-1500 + 2000)
            // * 1000 = 500000 microseconds: -2 s plus 0.5 s is -1.5 s.
            const qint64 sec = millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
            // Has to come before the cast to int32_t, which would cut an out-of-range value down
            // to a different date.
            if (!dateSecondsFit(double(sec)))
                return fail(QStringLiteral("the date %1 is out of the supported range")
                                .arg(date.toUTC().toString(Qt::ISODate)));
            return PlistPtr(plist_new_date(int32_t(sec), int32_t((millis - sec * 1000) * 1000)));
        }
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            const QVariantList list = value.toList();
            PlistPtr node(plist_new_array());
            for (qsizetype i = 0; i < list.size(); ++i) {
                PlistPtr item = child(list.at(i), depth + 1, QStringLiteral("[%1]").arg(i));
                if (!item)
                    return nullptr;
                // The array now owns the item; without release() it would be freed twice.
                plist_array_append_item(node.get(), item.release());
            }
            return node;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            // keys() of a map is already in ascending order, so unlike the hash below it needs no
            // sorting.
            return dict(
                map.keys(), [&](const QString &k) { return map.value(k); }, depth);
        }
        case QMetaType::QVariantHash: {
            const QVariantHash hash = value.toHash();
            QList<QString> keys = hash.keys();
            std::sort(keys.begin(), keys.end()); // a stable order keeps written files comparable
            return dict(
                keys, [&](const QString &k) { return hash.value(k); }, depth);
        }
        default:
            break;
        }
        // The id of this custom type is assigned at run time, so it cannot be a case label and is
        // compared after the switch.
        if (type == qMetaTypeId<PlistUid>()) {
            // libplist 2.2 writes UIDs of 2^32 and above as 0 in binary lists.
            const quint64 uid = value.value<PlistUid>().value;
            // 4294967295 is the largest UID accepted. The limit holds for XML as well, so what can
            // be stored does not depend on the format.
            if (uid > std::numeric_limits<quint32>::max())
                return fail(QStringLiteral("the UID %1 is too large").arg(uid));
            return PlistPtr(plist_new_uid(uid));
        }
        // An invalid QVariant has no type name to show, so it gets its own message.
        if (!value.isValid())
            return fail(QStringLiteral("a property list cannot hold an empty value"));
        return fail(QStringLiteral("a property list cannot hold a value of type %1")
                        .arg(QString::fromLatin1(value.metaType().name())));
    }

    QString message() const
    {
        if (where.isEmpty())
            return error;
        // Reverses the labels to read from the outside in: a failure in item 2 of the array under
        // "a" left "[2]" then "a", and is shown as "(at a/[2])".
        QStringList path(where.crbegin(), where.crend());
        return QStringLiteral("%1 (at %2)").arg(error, path.join(QLatin1Char('/')));
    }
};

Result failure(const QString &why, Format format)
{
    Result r;
    r.error = why;
    r.format = format;
    return r;
}

} // namespace

Result fromData(const QByteArray &data)
{
    // Nothing has been looked at yet, so the format reported with these two early failures is
    // merely Xml by default.
    if (data.isEmpty())
        return failure(QStringLiteral("the property list is empty"), Format::Xml);
    // Sizes are narrowed to uint32_t for libplist further down, so MaxFileSize has to stay within
    // 32 bits.
    if (data.size() > MaxFileSize)
        return failure(QStringLiteral("the property list is too large"), Format::Xml);

    // Whatever lacks this prefix is treated as XML, so arbitrary bytes are turned away by
    // XmlChecker.
    const bool binary = data.startsWith("bplist");
    const Format format = binary ? Format::Binary : Format::Xml;
    QString error;
    if (binary) {
        // Binary input is checked before libplist sees it: see PlistInputCheck.
        std::string why;
        if (!PlistInputCheck::checkBinary(reinterpret_cast<const unsigned char *>(data.constData()),
                                          std::size_t(data.size()), &why))
            return failure(QString::fromStdString(why), format);
    } else if (!XmlChecker(data).check(&error)) {
        return failure(error, format);
    }

    // Declared before root, so it is destroyed after it: parsing, conversion and the release of
    // the tree all happen under the C locale.
    const CLocaleScope cLocale;
    plist_t raw = nullptr;
    if (binary) {
        plist_from_bin(data.constData(), uint32_t(data.size()), &raw);
    } else {
        // libplist does not expect the byte order mark some editors put before UTF-8 text.
        const qsizetype skip = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        plist_from_xml(data.constData() + skip, uint32_t(data.size() - skip), &raw);
    }
    const PlistPtr root(raw);
    // raw is still null when libplist could not build a tree, even though the input passed the
    // check above.
    if (!root)
        return failure(QStringLiteral("the property list is corrupt"), format);

    Reader reader;
    reader.fromXml = !binary;
    Result result;
    result.format = format;
    if (!reader.convert(root.get(), 0, &result.value))
        return failure(reader.error, format);
    result.ok = true;
    return result;
}

namespace {

// Turns the outcome of either file reader into a Result with the path in its message. missing
// matters only when there is no data, where it chooses between "open" and "read" in the wording.
Result parsed(const QString &path, const std::optional<QByteArray> &data, bool missing, const QString &error)
{
    if (!data && missing)
        return failure(QStringLiteral("Could not open %1: %2").arg(path, error), Format::Xml);
    if (!data)
        return failure(QStringLiteral("Could not read %1: %2").arg(path, error), Format::Xml);
    Result result = fromData(*data);
    if (!result.ok)
        result.error = QStringLiteral("%1: %2").arg(path, result.error);
    return result;
}

} // namespace

Result read(const QString &path)
{
    // Only a regular file, and within the bound: a FIFO or a link to a device would never end.
    QString error;
    bool missing = false;
    const std::optional<QByteArray> data = OwnFile::read(path, MaxFileSize, &error, &missing);
    return parsed(path, data, missing, error);
}

Result readResource(const QString &path)
{
    QString error;
    const std::optional<QByteArray> data = OwnFile::readOther(path, MaxFileSize, &error);
    // No missing flag is available on this route, so any failure to get the bytes is worded as
    // "Could not read".
    return parsed(path, data, false, error);
}

std::optional<QByteArray> toData(const QVariant &value, Format format, QString *error)
{
    Writer writer;
    // Must be set before convert(), since it decides which characters unwritable() refuses.
    writer.xml = format == Format::Xml;
    const PlistPtr root = writer.convert(value, 0);
    if (!root) {
        if (error)
            *error = writer.message();
        return std::nullopt;
    }
    // Covers the encoding only; building the tree above neither prints nor parses a real number.
    const CLocaleScope cLocale;
    char *raw = nullptr;
    uint32_t length = 0;
    QByteArray out;
    if (format == Format::Xml) {
        plist_to_xml(root.get(), &raw, &length);
        const std::unique_ptr<char, XmlBufferFree> buffer(raw);
        if (buffer)
            out = QByteArray(buffer.get(), qsizetype(length));
        // A reader turns a carriage return of the text into a line feed; a reference keeps it. The
        // writer's own layout has none.
        out.replace('\r', "&#13;");
    } else {
        plist_to_bin(root.get(), &raw, &length);
        const std::unique_ptr<char, BinBufferFree> buffer(raw);
        if (buffer)
            out = QByteArray(buffer.get(), qsizetype(length));
    }
    // A failed encoding leaves no buffer and so an empty out; a real property list is never zero
    // bytes long.
    if (out.isEmpty()) {
        if (error)
            *error = QStringLiteral("the property list could not be encoded");
        return std::nullopt;
    }
    return out;
}

// The whole list is encoded in memory first, so a value that cannot be stored leaves the file at
// path untouched. error may be null.
bool write(const QString &path, const QVariant &value, Format format, QString *error)
{
    const auto data = toData(value, format, error);
    if (!data) {
        // toData() has put its reason into error, which is wrapped here with the path.
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(path, *error);
        return false;
    }
    return writeFileAtomically(path, *data, error);
}

} // namespace PropertyList
