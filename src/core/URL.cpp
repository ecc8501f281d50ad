/*
 * Escapes, recognises, completes and takes apart web addresses, mostly by plain text tests instead
 * of a URL parser. No function keeps state between calls beyond constant tables. urlCompare() is
 * built on httpURL() and removeHttpPrefix(), so a change to either also changes which addresses
 * count as equal.
 */
#include "URL.h"

#include <QStringList>
#include <QUrl>

namespace URL {

namespace {

const char *const schemes[] = {"http://", "https://", "ftp://", "smtp://", "telnet://", "pop3://", "file://"};

bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes, Qt::CaseSensitivity cs)
{
    for (const char *prefix : prefixes)
        if (text.startsWith(QLatin1String(prefix), cs))
            return true;
    return false;
}

} // namespace

QString encodeURI(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString decodeURL(const QString &text)
{
    QString plus = text;
    // Must come before the decoding, or a plus written as "%2B" would be lost too: "a+b%2Bc" gives
    // "a b+c".
    plus.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(plus.toUtf8());
}

QString UTF8URL(const QString &text)
{
    // Written out because QUrl::toPercentEncoding always escapes "%", which would double existing escapes.
    static const QByteArray kept = QByteArrayLiteral("-._~:/?#[]@!$&'()*+,;=%");
    QString out;
    // Works on bytes, so a character outside ASCII gives one escape per UTF-8 byte: "é" becomes
    // "%C3%A9".
    for (const char c : text.toUtf8()) {
        const uchar b = uchar(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || kept.contains(c))
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

bool isValidURL(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    for (const char *scheme : schemes)
        if (lower.startsWith(QLatin1String(scheme)))
            return true;
    const QStringList parts = text.split(QLatin1Char('.'));
    // A text without a dot, or with nothing after the last one, has no suffix to look up.
    if (parts.size() < 2 || parts.last().isEmpty())
        return false;
    static const QStringList suffixes
        = QString::fromLatin1("com edu gov int mil net org biz info tv pro name museum coop aero xxx "
                              "idv top cn com.cn hk travel uk us tw th jp ca de es fr pt it html php "
                              "jps shtml asp")
              .split(QLatin1Char(' '));
    return suffixes.contains(parts.last());
}

QString httpURL(const QString &text)
{
    QString url = text;
    if (!startsWithAny(url, {"http://", "https://", "file://"}, Qt::CaseInsensitive))
        url = QStringLiteral("http://%1/").arg(url);
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    if (!url.contains(QLatin1String("://www.")))
        url.replace(QLatin1String("://"), QLatin1String("://www."));
    return url;
}

QString urlTitle(const QString &text)
{
    QString rest = text;
    if (rest.startsWith(QLatin1String("http://")))
        rest = rest.mid(7);
    else if (rest.startsWith(QLatin1String("https://")))
        rest = rest.mid(8);
    const QStringList parts = rest.split(QLatin1Char('.'));
    // Without a dot there is no second-to-last part, so the text comes back whole, scheme
    // included.
    if (parts.size() == 1)
        return text;
    return parts.at(parts.size() - 2);
}

QString urlDomain(const QString &text)
{
    for (const char *scheme : schemes) {
        const QLatin1String prefix(scheme);
        if (text.startsWith(prefix, Qt::CaseInsensitive)) {
            const QString rest = text.mid(prefix.size());
            const qsizetype slash = rest.indexOf(QLatin1Char('/'));
            // The scheme is taken from the table and so is lower-case, while the host keeps the
            // case it was given.
            return prefix + (slash < 0 ? rest : rest.left(slash));
        }
    }
    return {};
}

QString removeHttpPrefix(const QString &text)
{
    if (text.startsWith(QLatin1String("http://")))
        return text.mid(7);
    if (text.startsWith(QLatin1String("https://")))
        return text.mid(8);
    return text;
}

bool urlCompare(const QString &text, const QString &other)
{
    if (other.isNull())
        return false;
    return removeHttpPrefix(httpURL(text)).toLower() == removeHttpPrefix(httpURL(other)).toLower();
}

bool isFirstDomain(const QString &text)
{
    const QStringList parts = removeHttpPrefix(text).split(QLatin1Char('/'));
    // "site.org/" splits into "site.org" and an empty part and still counts as bare; "site.org/a"
    // does not.
    return parts.size() == 1 || (parts.size() == 2 && parts.at(1).isEmpty());
}

QString stringByReplaceSymbolsWithSpace(const QString &text)
{
    QString s = text;
    for (const QChar c : QStringLiteral("%:;,'()*!~+/=?&\"_"))
        s.replace(c, QLatin1Char(' '));
    return s;
}

QString stringSeparatedByUpperCharacter(const QString &text)
{
    QStringList words;
    QString current;
    for (const QChar c : text) {
        // Each capital starts a new word, so a run of them is split up: "aBC" becomes "a B C".
        if (c.isUpper() && !current.isEmpty()) {
            words.append(current);
            current.clear();
        }
        current += c;
    }
    if (!current.isEmpty())
        words.append(current);
    if (words.size() <= 1)
        return text;
    QStringList trimmed;
    // Trimming keeps existing blanks from doubling: "hello World" is cut into "hello " and
    // "World", then joined with one blank.
    for (const QString &word : std::as_const(words))
        if (!word.trimmed().isEmpty())
            trimmed.append(word.trimmed());
    return trimmed.join(QLatin1Char(' '));
}

} // namespace URL
