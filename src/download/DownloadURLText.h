#pragma once

#include <QString>

#include <optional>

// Page addresses as the user pastes, drops or types them.
namespace DownloadURLText {

// The first line of a pasted text when it starts with "http://" or "https://" (any case), or
// "http://" + it when it starts with "www."; nothing otherwise.
std::optional<QString> formatMutiURL(const QString &text);
// Percent-escapes what may not stand in an address (blanks, non-ASCII letters, quotes...) as UTF-8.
// Valid "%XX" escapes stay as they are, so an address is never escaped twice; a "%" that starts no
// escape becomes "%25". "#" and the other reserved characters stay.
QString escapeURL(const QString &url);
// The paste dialog's rule: at least 9 characters, beginning with "http://", "https://" or "www."
// (any case), nothing trimmed.
bool isAcceptedPasteText(const QString &text);
// Why the downloader does not take an address, in the user's words; empty for a web page address
// (http or https with a site name) that parses strictly.
QString refusalReason(const QString &url);
// The message that tells the user an address was not added, and why.
QString refusalMessage(const QString &url);

} // namespace DownloadURLText
