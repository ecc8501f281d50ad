#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>
#include <optional>

// The short list of recent download failures kept in "DownloadFailedLog.plist" (brand support
// folder), so that a problem report can name the failed page addresses. Each element is
// {"core": the download engine's core log text, "FailedURL": the page address (when known)}; at most
// six elements, oldest first, no address twice.
//
// The list is loaded on first use and kept in memory; one lock covers every read and write of it
// and of the file, so failures reported at the same moment never interleave. A file that cannot be
// read as a list is left alone (additions then do nothing, and every later call tries again).
class DownloadFailedLog
{
public:
    static constexpr int maxEntries = 6;

    static DownloadFailedLog &shared();

    // "<brand support folder>/DownloadFailedLog.plist".
    static QString logFilePath();
    // Where the download engine writes its core logs: "<data folder>/QelFetchKit/aLogs", each file
    // named "<log id>-core.log".
    static QString coreLogFolder();

    // Queues add() on the global queue and returns at once.
    void addLater(const QString &logId, const QString &url);
    // Records one failure now: an older element with the same address is dropped, then the oldest
    // while six or more remain; the file is rewritten atomically (its folder created when missing).
    void add(const QString &logId, const QString &url);

    // The element for a failure; empty when the core log is missing, unreadable or shorter than 11
    // characters.
    QVariantMap createInfo(const QString &logId, const QString &url) const;

    // "Failed URL:" followed by one line per element with an address; a null string when the log
    // cannot be loaded or is empty.
    QString lastFailedUrls();

private:
    // Loads the list when it is not loaded (or the log file moved, as with a new home). Call locked.
    bool ensureLoaded();

    std::mutex m_mutex;
    std::optional<QVariantList> m_entries;
    QString m_loadedPath;
};
