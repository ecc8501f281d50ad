/*
 * Pairs the engine's log text, found through the log id, with the page address and keeps the
 * result in a bounded list on disk. add() reads that log text before it takes the lock, then edits
 * the list in memory and writes the whole list back, so later calls work from memory and not from
 * the file. ensureLoaded() stands in front of each use of the list and decides whether there is
 * one to work on.
 */
#include "DownloadFailedLog.h"

#include "AppPaths.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "OwnFile.h"
#include "PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

DownloadFailedLog &DownloadFailedLog::shared()
{
    static DownloadFailedLog log;
    return log;
}

QString DownloadFailedLog::logFilePath()
{
    return AppPaths::brandSupportFolder() + QStringLiteral("/DownloadFailedLog.plist");
}

QString DownloadFailedLog::coreLogFolder()
{
    return AppPaths::fromMacStylePath(QStringLiteral("~/Library/Application Support/QelFetchKit/aLogs"));
}

void DownloadFailedLog::addLater(const QString &logId, const QString &url)
{
    // The raw this stays valid for the queued call when it is made through shared(), whose object
    // lives until the program ends.
    GlobalQueue::async([this, logId, url] { add(logId, url); });
}

QVariantMap DownloadFailedLog::createInfo(const QString &logId, const QString &url) const
{
    // A slash could lead the file name out of coreLogFolder(), so such an id gets no entry, just
    // like an empty one.
    if (logId.isEmpty() || logId.contains(QLatin1Char('/')))
        return {};
    // The engine's own log of the download: a regular file only, and no more of it than a report holds.
    const std::optional<QByteArray> read
        = OwnFile::read(QDir(coreLogFolder()).filePath(QStringLiteral("%1-%2.log").arg(logId, QStringLiteral("core"))),
                        16 * 1024 * 1024);
    if (!read)
        return {};
    const QString core = QString::fromUtf8(*read);
    if (core.size() < 11)
        return {};
    QVariantMap info;
    info.insert(QStringLiteral("core"), core);
    if (!url.isEmpty())
        info.insert(QStringLiteral("FailedURL"), url);
    return info;
}

bool DownloadFailedLog::ensureLoaded()
{
    const QString path = logFilePath();
    if (m_entries && m_loadedPath == path)
        return true;
    // Dropped before loading, so a failed read leaves no list behind and the next call loads
    // again, even for the path in m_loadedPath.
    m_entries.reset();
    if (!QFileInfo::exists(path)) {
        m_entries = QVariantList();
        m_loadedPath = path;
        return true;
    }
    const PlistResult read = PropertyList::read(path);
    if (!read.ok || read.value.typeId() != QMetaType::QVariantList) {
        IM_Logger::error(QStringLiteral("DownloadFailedLog: %1 is not a readable list: %2").arg(path, read.error));
        return false;
    }
    m_entries = read.value.toList();
    m_loadedPath = path;
    return true;
}

void DownloadFailedLog::add(const QString &logId, const QString &url)
{
    const QVariantMap info = createInfo(logId, url);
    if (info.isEmpty())
        return;
    std::lock_guard lock(m_mutex);
    if (!ensureLoaded())
        return;
    QVariantList &entries = *m_entries;
    if (!url.isEmpty()) {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (entries.at(i).toMap().value(QStringLiteral("FailedURL")).toString() == url) {
                entries.removeAt(i);
                break;
            }
        }
    }
    // Makes room before appending: a loaded file with eight elements loses three, and the new one
    // then makes six.
    while (entries.size() >= maxEntries)
        entries.removeFirst();
    entries.append(info);

    const QString path = logFilePath();
    QString error;
    // A failed write is only logged. The list in memory keeps the new element, and the next add()
    // writes it along with its own.
    if (!AppPaths::ensurePrivateFolder(QFileInfo(path).absolutePath(), &error)
        || !PropertyList::write(path, entries, PropertyList::Format::Xml, &error))
        IM_Logger::info(QStringLiteral("addDowbloadFailedLog %1").arg(error));
}

QString DownloadFailedLog::lastFailedUrls()
{
    std::lock_guard lock(m_mutex);
    if (!ensureLoaded() || m_entries->isEmpty())
        return {};
    QString text = QStringLiteral("Failed URL:");
    for (const QVariant &entry : std::as_const(*m_entries)) {
        const QString url = entry.toMap().value(QStringLiteral("FailedURL")).toString();
        if (!url.isEmpty())
            text += QLatin1Char('\n') + url;
    }
    return text;
}
