/*
 * Turns pasted or typed text into a web address and explains refusals. Prefix tests ignore case,
 * escaping works on UTF-8 bytes, and the refusal check relies on a strict QUrl parse. The
 * functions keep no state and do not call one another, except that refusalMessage takes its reason
 * from refusalReason.
 */
#include "DownloadURLText.h"

#include "Localizer.h"

#include <QUrl>

namespace {

bool startsWithNoCase(const QString &text, QLatin1String prefix)
{
    return text.size() >= prefix.size() && text.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "%" is left out on purpose, so escapeURL has to decide whether it begins an escape.
bool staysInAddress(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("-._~:/?#[]@!$&'()*+,;=").contains(c);
}

} // namespace

std::optional<QString> DownloadURLText::formatMutiURL(const QString &text)
{
    // Text that begins with a line break has an empty first line and yields nothing.
    const QString line = text.section(QLatin1Char('\n'), 0, 0);
    if (startsWithNoCase(line, QLatin1String("http://")) || startsWithNoCase(line, QLatin1String("https://")))
        return line;
    if (startsWithNoCase(line, QLatin1String("www.")))
        return QStringLiteral("http://") + line;
    return std::nullopt;
}

QString DownloadURLText::escapeURL(const QString &url)
{
    const QByteArray bytes = url.toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Both digits must exist: "%4" at the end fails here and becomes "%254", while "%41" is
        // copied whole.
        if (c == '%' && i + 2 < bytes.size() + 0 && isHexDigit(bytes[i + 1]) && isHexDigit(bytes[i + 2])) {
            out += bytes.mid(i, 3);
            i += 2;
        } else if (staysInAddress(c)) {
            out += c;
        } else {
            out += '%';
            // Through quint8 a byte above 127 stays positive where char is signed: "é" is C3 A9
            // and gives "%C3%A9". The padding turns a tab, 9, into "%09".
            out += QByteArray::number(quint8(c), 16).toUpper().rightJustified(2, '0');
        }
    }
    return QString::fromLatin1(out);
}

bool DownloadURLText::isAcceptedPasteText(const QString &text)
{
    if (text.size() < 9)
        return false;
    return startsWithNoCase(text, QLatin1String("http://")) || startsWithNoCase(text, QLatin1String("https://"))
        || startsWithNoCase(text, QLatin1String("www."));
}

QString DownloadURLText::refusalReason(const QString &url)
{
    // Strict mode reports bad characters where the default tolerant mode would repair some of
    // them.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return Localizer::string(
            QStringLiteral("It holds characters a web address cannot contain, such as quotes, spaces or brackets."));
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return Localizer::string(QStringLiteral("Only web page addresses (http or https) can be downloaded."));
    // "http:page" has an accepted scheme but no host.
    if (parsed.host().isEmpty())
        return Localizer::string(QStringLiteral("The address names no web site."));
    return {};
}

QString DownloadURLText::refusalMessage(const QString &url)
{
    // A pasted text can be long: the message shows its start and its end.
    constexpr qsizetype kShown = 160;
    // An address of 200 characters shows its first 80, an ellipsis and its last 80.
    const QString shown = url.size() <= kShown ? url : url.left(kShown / 2) + QChar(0x2026) + url.right(kShown / 2);
    QString reason = refusalReason(url);
    // Reached when the address passes every check above but was still not taken.
    if (reason.isEmpty())
        reason = Localizer::string(QStringLiteral("The downloader does not take this address."));
    return Localizer::string(QStringLiteral("This address was not added to the downloads:")) + QLatin1Char('\n') + shown
        + QStringLiteral("\n\n") + reason;
}
