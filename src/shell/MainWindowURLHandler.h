#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What the main window does with an address the platform hands it: a "drelvo://" download request
// (one page or a playlist, Base64 text of fields) or a plain page address. No window here: the
// controller drops events while a sheet or modal window is up, shows the Download page for every
// event it passes on, and hands the resulting task to the Download page's list of running downloads.
// Main thread only.
class MainWindowURLHandler
{
public:
    // addMediaDownloadTask(url, params): one page to download. The url is empty when the clean-up
    // refused the address; the Download page settles what that means.
    struct DownloadTask
    {
        std::optional<QString> url;
        QVariantMap params;
    };
    // addMediaDownloadTasks(items, from, params): the items of a playlist ("Title", "Duration",
    // "PageUrl"), in order, with the playlist's own page.
    struct PlaylistTask
    {
        QList<QVariantMap> items;
        std::optional<QString> from;
        QVariantMap params;
    };
    struct Outcome
    {
        enum class Kind {
            NotARequest, // show the Download page, add nothing
            Download,
            DownloadAll,
        };
        Kind kind = Kind::NotARequest;
        DownloadTask task; // with Kind::Download
        PlaylistTask playlistTask; // with Kind::DownloadAll
    };

    static inline const QString scheme = QStringLiteral("drelvo://");
    static inline const QString fieldSeparator = QStringLiteral("-ZQ-GUES-");
    static inline const QString itemSeparator = QStringLiteral("-ZQ-ITEM-");
    static inline const QString playlistMarker = QStringLiteral("resolution=playlist-ZQ-GUES-");
    // The "Contents" values the download engine reads: audio only, a playlist.
    static constexpr int contentsAudio = 4;
    static constexpr int contentsPlaylist = 16;
    // One plain address arriving again closer than this to when it was taken is the same event again
    // (the platform may repeat one); a different address is another request, however close.
    static constexpr double plainURLInterval = 1.0;

    // The event's address text and the time it arrived, in seconds of a steady clock. Remembers the
    // plain addresses taken within the last interval, with when each was taken.
    Outcome handleGetURLEvent(const QString &url, double nowSeconds);
    // A playlist request: the text after the playlist marker. Without items the playlist's page goes
    // on as written, as one download of the whole list (its page may be absent: the Download page
    // settles that).
    static Outcome downloadAll(const QString &text);

    // The text after "drelvo://" Base64-decoded and read as UTF-8; empty when the bytes are not UTF-8.
    static QString decodeScheme(const QString &encoded);
    // Arguments (of this start or forwarded by another) as the log shows them: a request's cookies
    // are credentials for the page and never reach the log.
    static QString argumentsForLog(const QStringList &arguments);
    // Fields "key=value" joined by the field separator; each split at its first "="; a piece without
    // "=" is skipped; a later key replaces an earlier one. Values that are empty or "null" become
    // empty texts.
    static QVariantMap parseURLToDictionary(const QString &text);
    // Percent escapes replaced, read as UTF-8, else ASCII, else Mac OS Roman; the text unchanged when
    // an escape is malformed.
    static QString parseURL(const QString &text);
    // The first line as an http or https address ("www." gets "http://" in front), with the common
    // percent escapes replaced; empty for anything else, including lines too short to tell.
    static std::optional<QString> formatMutiURL(const QString &text);
    // The leading integer of a text as a number-from-text conversion reads it (blanks, a sign,
    // digits), held to the range of int; 0 when there are no digits.
    static int intValue(const QString &text);

private:
    struct TakenURL
    {
        QString url;
        double at = 0;
    };
    QList<TakenURL> m_recentPlainURLs;
};
