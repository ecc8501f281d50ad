#pragma once

#include <QString>

// Web-address text: escaping, recognising and comparing addresses the user types or pastes.
namespace URL {

// Percent-escapes the UTF-8 text; only letters, digits and "-._~" stay as they are.
QString encodeURI(const QString &text);
// "+" becomes a blank, then UTF-8 percent escapes are decoded.
QString decodeURL(const QString &text);
// Escapes what may not appear in an address (blanks, non-ASCII, quotes, braces...), keeping the
// reserved characters and existing escapes; used before opening an address.
QString UTF8URL(const QString &text);

// Starts with a known scheme (http, https, ftp, smtp, telnet, pop3, file), or its last "."-part is a
// known top-level domain or page suffix.
bool isValidURL(const QString &text);
// "http://" + text + "/" unless it already has http, https or file; a final "/"; "www." after "://"
// unless there is one.
QString httpURL(const QString &text);
// The second-to-last "."-part without the scheme ("youtube" for "www.youtube.com/x").
QString urlTitle(const QString &text);
// The scheme and the host ("https://www.site.org" for "HTTPS://www.site.org/a/b"); null without a
// known scheme.
QString urlDomain(const QString &text);
QString removeHttpPrefix(const QString &text);
// Whether two addresses name the same place after httpURL; false when other is null.
bool urlCompare(const QString &text, const QString &other);
// Whether the address is a bare host, with no path.
bool isFirstDomain(const QString &text);
// Each of % : ; , ' ( ) * ! ~ + / = ? & " _ becomes a blank.
QString stringByReplaceSymbolsWithSpace(const QString &text);
// "helloWorldAgain" becomes "hello World Again".
QString stringSeparatedByUpperCharacter(const QString &text);

} // namespace URL
