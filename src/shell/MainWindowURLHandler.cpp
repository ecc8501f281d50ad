/*
 * Turns an address event into a download task, a playlist task or nothing. A scheme address is
 * decoded, logged without its cookies and searched for the playlist marker: with it the rest goes
 * to downloadAll(), without it the fields become one task. A plain address becomes a task too,
 * unless the same one was taken within the interval; that short memory is the one state kept here,
 * and the other methods work on their arguments alone. Percent decoding and address clean-up are
 * separate steps, the first for item titles, the second for a single request's page.
 */
#include "MainWindowURLHandler.h"

#include "GolobFun.h"
#include "IM_Logger.h"
#include "NSDataAdditions.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The fields of a request text. The single request of an address event keeps values as they are;
// the playlist texts read "null" and empty values as empty texts.
QVariantMap fieldsOf(const QString &text, bool emptyNulls)
{
    QVariantMap fields;
    if (text.isEmpty())
        return fields;
    for (const QString &piece : text.split(MainWindowURLHandler::fieldSeparator)) {
        // Splitting at the first "=" keeps later ones in the value: "pageUrl=x?v=1" gives the key
        // "pageUrl" and the value "x?v=1".
        const qsizetype equals = piece.indexOf(u'=');
        if (equals < 0)
            continue;
        QString value = piece.mid(equals + 1);
        if (emptyNulls && value == "null"_L1)
            value = QString();
        fields.insert(piece.left(equals), value.isNull() ? QString(""_L1) : value);
    }
    return fields;
}

std::optional<QString> fieldValue(const QVariantMap &fields, const QString &key)
{
    const auto found = fields.constFind(key);
    if (found == fields.constEnd())
        return std::nullopt;
    return found->toString();
}

// Cookies are credentials for the page: they stay out of the log.
QString withoutCookies(const QString &decoded)
{
    // The lazy match ends at the next separator or at the end of the text. The dot has to match
    // line breaks as well, or a cookie value containing one would not be matched and would reach
    // the log.
    static const QRegularExpression cookies(u"(cookies=).*?(?=-ZQ-GUES-|-ZQ-ITEM-|$)"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    QString text = decoded;
    return text.replace(cookies, u"\\1(hidden)"_s);
}

// Gives -1 for anything but a hexadecimal digit; parseURL() relies on that to find malformed
// escapes before any are decoded.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

enum class EscapeEncoding { Utf8, Ascii, MacRoman };

// The text with each run of percent escapes decoded as one byte string in the encoding; empty
// when a run is not text in that encoding. Escapes are known to be well formed.
std::optional<QString> replaceEscapes(const QString &text, EscapeEncoding encoding)
{
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != u'%') {
            result.append(text.at(i++));
            continue;
        }
        // Neighbouring escapes are gathered before decoding because one character may span several
        // bytes: "%C3%A9" is the two bytes of a single "é", and neither is valid UTF-8 alone.
        QByteArray bytes;
        while (i < text.size() && text.at(i) == u'%') {
            // "%2F" gives 2 * 16 + 15 = 47, the slash. The two digits are read without a bounds
            // check, which holds only because parseURL() has checked every escape first.
            bytes.append(char(hexDigit(text.at(i + 1)) * 16 + hexDigit(text.at(i + 2))));
            i += 3;
        }
        switch (encoding) {
        case EscapeEncoding::Utf8: {
            // Stateless makes a sequence cut off at the end of the run an error instead of
            // something held back for a next call, so the caller moves on to another encoding.
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString decoded = decoder(bytes);
            if (decoder.hasError())
                return std::nullopt;
            result.append(decoded);
            break;
        }
        case EscapeEncoding::Ascii:
            for (char byte : std::as_const(bytes)) {
                if (static_cast<unsigned char>(byte) >= 0x80)
                    return std::nullopt;
            }
            result.append(QString::fromLatin1(bytes));
            break;
        case EscapeEncoding::MacRoman: {
            // A converter asked for by name may be absent from the Qt build in use; the encoding
            // then counts as not fitting.
            QStringDecoder decoder("macintosh");
            if (!decoder.isValid())
                return std::nullopt;
            const QString decoded = decoder(bytes);
            if (decoder.hasError())
                return std::nullopt;
            result.append(decoded);
            break;
        }
        }
    }
    return result;
}

} // namespace

MainWindowURLHandler::Outcome MainWindowURLHandler::handleGetURLEvent(const QString &url, double nowSeconds)
{
    Outcome outcome;
    std::optional<QString> pageUrl;
    std::optional<QString> resolution;
    std::optional<QString> cookies;
    // The scheme may stand anywhere in the text; whatever precedes it is ignored.
    const qsizetype schemeAt = url.indexOf(scheme);
    const bool isScheme = schemeAt >= 0;
    if (isScheme) {
        const QString decoded = decodeScheme(url.mid(schemeAt + scheme.size()));
        IM_Logger::info(u"Decode scheme:"_s + withoutCookies(decoded));
        // The marker is looked for before the fields are split, since it contains a field
        // separator itself and would be torn apart. Text in front of it is dropped.
        const qsizetype marker = decoded.indexOf(playlistMarker, 0, Qt::CaseInsensitive);
        if (marker >= 0)
            return downloadAll(decoded.mid(marker + playlistMarker.size()));
        const QVariantMap fields = fieldsOf(decoded, false);
        pageUrl = fieldValue(fields, u"pageUrl"_s);
        resolution = fieldValue(fields, u"resolution"_s);
        cookies = fieldValue(fields, u"cookies"_s);
    } else {
        pageUrl = url;
    }

    if (!pageUrl || pageUrl->size() < 9)
        return outcome;
    outcome.task.url = formatMutiURL(*pageUrl);

    if (isScheme) {
        if (cookies)
            outcome.task.params.insert(u"Cookies"_s, *cookies);
        if (resolution) {
            // Exactly "MP3" asks for audio; any other value is read as a leading number, so "720P"
            // sets Quality to 720 and a text without digits sets it to 0.
            if (*resolution == "MP3"_L1)
                outcome.task.params.insert(u"Contents"_s, contentsAudio);
            else
                outcome.task.params.insert(u"Quality"_s, intValue(*resolution));
        }
        outcome.kind = Outcome::Kind::Download;
        return outcome;
    }

    // Only addresses taken within the interval can make a later one a repeat.
    m_recentPlainURLs.removeIf([nowSeconds](const TakenURL &taken) { return nowSeconds - taken.at >= plainURLInterval; });
    for (const TakenURL &taken : std::as_const(m_recentPlainURLs)) {
        if (taken.url == url)
            return outcome;
    }
    // Only an accepted address is recorded, so a repeat does not extend the interval. Taken at
    // 10.0, an address is ignored at 10.6 and accepted again at 11.0, because its entry is removed
    // once the difference reaches 1.0.
    m_recentPlainURLs.append({url, nowSeconds});
    outcome.kind = Outcome::Kind::Download;
    return outcome;
}

MainWindowURLHandler::Outcome MainWindowURLHandler::downloadAll(const QString &text)
{
    Outcome outcome;
    const QVariantMap playlistParams {{u"Contents"_s, contentsPlaylist}};
    const qsizetype firstItem = text.indexOf(itemSeparator);
    if (firstItem < 0) {
        outcome.kind = Outcome::Kind::Download;
        outcome.task.url = fieldValue(parseURLToDictionary(text), u"pageUrl"_s);
        outcome.task.params = playlistParams;
        return outcome;
    }

    outcome.kind = Outcome::Kind::DownloadAll;
    // Text before the first item separator describes the playlist itself; each piece after it is
    // one item. "pageUrl=P", the separator and "pageUrl=A" give P as the list's page and one item
    // with page A.
    outcome.playlistTask.from = fieldValue(parseURLToDictionary(text.left(firstItem)), u"pageUrl"_s);
    outcome.playlistTask.params = playlistParams;
    for (const QString &piece : text.mid(firstItem + itemSeparator.size()).split(itemSeparator)) {
        QVariantMap item = parseURLToDictionary(piece);
        const std::optional<QString> itemPage = fieldValue(item, u"pageUrl"_s);
        // A piece without a page (an empty one after a trailing separator, say) names nothing to
        // download.
        if (!itemPage)
            continue;
        // Map keys are case-sensitive, so the capitalised keys are added beside the lower-case
        // ones the item arrived with. Blanks are trimmed before the escapes are decoded, so a
        // "%20" at either end survives as a space.
        item.insert(u"Title"_s, parseURL(item.value(u"title"_s).toString().trimmed()));
        item.insert(u"Duration"_s, GolobFun::convertStringToTime(item.value(u"duration"_s).toString()));
        item.insert(u"PageUrl"_s, *itemPage);
        outcome.playlistTask.items.append(item);
    }
    return outcome;
}

QString MainWindowURLHandler::decodeScheme(const QString &encoded)
{
    const QByteArray bytes = NSDataAdditions::dataWithBase64EncodedString(encoded);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return QString();
    return text;
}

QString MainWindowURLHandler::argumentsForLog(const QStringList &arguments)
{
    QStringList shown;
    shown.reserve(arguments.size());
    for (const QString &argument : arguments) {
        // Empty ones say nothing; a message full of them would only fill the log with spaces.
        if (argument.isEmpty())
            continue;
        // An argument without the scheme is logged as it stands; for a request, the text in front
        // of the scheme is kept as well.
        const qsizetype schemeAt = argument.indexOf(scheme);
        if (schemeAt < 0) {
            shown << argument;
            continue;
        }
        // The request's fields are Base64 text: what it says is logged, its cookies left out. Text
        // that does not decode is not shown at all, as it may still hold them.
        const QString decoded = decodeScheme(argument.mid(schemeAt + scheme.size()));
        shown << argument.left(schemeAt) + scheme
                + (decoded.isEmpty() ? u"(unreadable request)"_s : u"("_s + withoutCookies(decoded) + u')');
    }
    return shown.join(u' ');
}

QVariantMap MainWindowURLHandler::parseURLToDictionary(const QString &text)
{
    return fieldsOf(text, true);
}

QString MainWindowURLHandler::parseURL(const QString &text)
{
    // Every escape is checked before any is replaced, so a text such as "100% %41" comes back
    // whole and not half decoded.
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1)) {
        if (i + 2 >= text.size() || hexDigit(text.at(i + 1)) < 0 || hexDigit(text.at(i + 2)) < 0)
            return text;
    }
    // One encoding has to fit all the escapes of the text. UTF-8 goes first as the strictest for
    // bytes from 0x80 up; a lone "%E9" fails there and as ASCII, and is then read as Mac OS Roman.
    // If none fits, the text stays as it is.
    for (EscapeEncoding encoding : {EscapeEncoding::Utf8, EscapeEncoding::Ascii, EscapeEncoding::MacRoman}) {
        if (std::optional<QString> replaced = replaceEscapes(text, encoding))
            return *replaced;
    }
    return text;
}

std::optional<QString> MainWindowURLHandler::formatMutiURL(const QString &text)
{
    const qsizetype newLine = text.indexOf(u'\n');
    QString line = newLine >= 0 ? text.left(newLine) : text;
    const auto startsWith = [&line](QLatin1StringView prefix) { return line.startsWith(prefix, Qt::CaseInsensitive); };
    // A line too short for a prefix that has to be compared is no address.
    if (line.size() < 7)
        return std::nullopt;
    if (!startsWith("http://"_L1)) {
        if (line.size() < 8)
            return std::nullopt;
        if (!startsWith("https://"_L1)) {
            if (!startsWith("www."_L1))
                return std::nullopt;
            line.prepend("http://"_L1);
        }
    }
    return GolobFun::replacePercentString(line);
}

int MainWindowURLHandler::intValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // The limit is 2147483648, one above the largest int, so that the smallest int can be reached
    // with a minus sign. Capping at every digit keeps value * 10 far inside 64 bits however long
    // the text is.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    qint64 value = 0;
    for (; i < text.size() && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9'; ++i)
        value = std::min(limit, value * 10 + (text.at(i).unicode() - u'0'));
    if (negative)
        return int(-value);
    // Without a minus sign the cap drops by one, so "99999999999" gives 2147483647 and
    // "-99999999999" gives -2147483648.
    return int(std::min(value, limit - 1));
}
