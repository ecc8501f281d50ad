#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

#include <optional>

// App-wide helpers: file names, speeds, times, resolutions, colours, URL text, system version tests,
// the download-failure log and the per-user settings file. Stateless unless noted; any thread.
class GolobFun
{
public:
    // --- File names ---------------------------------------------------------------------------
    // Replaces * | : " < > ? \ / (and NUL) by "_". A name of 255 UTF-8 bytes or more is cut to at
    // most 249 bytes at a character boundary, which leaves room for an extension or a counter.
    static QString validFileName(const QString &name);

    // --- Numbers and times as text --------------------------------------------------------------
    // "1400 KB/S", "2 MB/S", "2 GB/S": each unit rounds half up from the previous rounded value.
    static QString speed(qint64 bytesPerSecond);
    // "1 second", "59 seconds", "1.5 minutes", "1.0 hours" (localised).
    static QString convertTimeToString(qint64 seconds);
    // "h:m:s", "m:s" or "s" to seconds; each part's leading integer counts.
    static qint64 convertStringToTime(const QString &text);
    // The process clock (times(2) ticks) multiplied by 10.
    static qint64 timeGetTime();
    // "W*H" to the standard height nearest to H (0, 240, 360, 480, 720, 1080, 1440, 2160); ties go to
    // the smaller. 0 when the text has no "*".
    static int covertStringToResolution(const QString &text);
    // "#RRGGBB", "0xRRGGBB" or "RRGGBB" (any case, surrounding blanks ignored); white otherwise.
    static QColor colorWithHexString(const QString &text);

    // --- Text cleaning --------------------------------------------------------------------------
    // Decodes a fixed set of upper-case percent escapes ("%25" first, twice, then the others).
    static QString replacePercentString(const QString &text);
    // Decodes the HTML entities of the "htmltrans" resource table, each occurrence once.
    static QString convertHtml(const QString &text);
    static bool isYouTubeURL(const QString &text);

    // --- Operating system -----------------------------------------------------------------------
    // Whether the system offers what the named macOS release introduced (10.6, 10.7, 10.8, 10.9, 10.13).
    static bool isOSOfSnowLeopard();
    static bool isOSOfLion();
    static bool isOSOfMountainLion();
    static bool isMavericksOS();
    static bool isHighSierraOS();

    // A macOS-style release number, as the tests above compare it.
    struct SystemVersion
    {
        int major = 0;
        int minor = 0;
        int patch = 0;
    };
    // True when major is above 10, or 10 with a minor version of at least minor.
    static bool isAtLeast(const SystemVersion &version, int major, int minor);
    // The release the tests compare. Linux has everything those releases introduced, so by default
    // there is none and every test answers true; tests may install one (an empty optional restores).
    static std::optional<SystemVersion> systemVersion();
    static void setSystemVersionForTesting(std::optional<SystemVersion> version);
    // The running system as people name it, from os-release and uname, e.g.
    // "Debian GNU/Linux 12 (bookworm); Linux 6.1.0-18-amd64".
    static QString runningSystemDescription();

    // Whether the VLC player is installed (its program on PATH or its desktop entry).
    static bool isInstallVLC();

    // --- Download-failure log ("DownloadFailedLog.plist" in the brand support folder) ------------
    // Records a failed download: the engine's core log of logId and the page address. Returns at
    // once; the work runs on the global queue.
    static void addDowbloadFailedLog(const QString &logId, const QString &url);
    // The element recorded for a failure: {"core": log text, "FailedURL": url}; empty when the core
    // log is missing or shorter than 11 characters.
    static QVariantMap createDowbloadFailedInfo(const QString &logId, const QString &url);
    // "Failed URL:" and one line per logged address; a null string when nothing is logged.
    static QString getLastFailedURLS();

    // --- Settings file ("custom.plist" in the per-user data folder) ----------------------------
    static QVariant infoValueForKey(const QString &key);
    // Reads the file (empty when unreadable), sets the value and writes it back atomically.
    static bool setInfoValue(const QVariant &value, const QString &key);
    static void removeCustomPlist();

    // --- Placeholder images ---------------------------------------------------------------------
    static QImage defaultThumbnail();
    static QImage defaultWebIcon();
};
