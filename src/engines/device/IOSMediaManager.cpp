/*
 * Lists the media of an iOS device by reading its folders over AFC. A load runs scan on a task,
 * which builds a new folder list and swaps it in under m_mutex; the other methods read or extend
 * that list under the same mutex. Transactions only write log lines.
 */
#include "IOSMediaManager.h"

#include "IM_Logger.h"
#include "IOSAfcSession.h"
#include "IOSMedia.h"
#include "ThreadAsyncTask.h"

#include <QFileInfo>

IOSMediaManager::IOSMediaManager(QString udid, Kind kind)
    : m_udid(std::move(udid))
    , m_kind(kind)
{
    // Music and video have their folder before any load, so that entries can be added at once; the
    // photo manager starts with none.
    if (kind != Photo)
        m_folders << std::make_shared<IOSMediaFolder>(m_udid, folderFor(kind), kind == Video ? 1 : 0);
}

QString IOSMediaManager::folderFor(Kind kind)
{
    switch (kind) {
    case Music:
        return QStringLiteral("/Vantiqa/Music");
    case Video:
        return QStringLiteral("/Vantiqa/Video");
    case Photo:
        break;
    }
    return QStringLiteral("/DCIM");
}

int IOSMediaManager::syncState() const
{
    std::lock_guard lock(m_mutex);
    return m_syncState;
}

IAsyncTaskPtr IOSMediaManager::load()
{
    std::shared_ptr<IOSMediaManager> self = shared_from_this();
    return ThreadAsyncTask::run([self](const ThreadAsyncTask::Progress &) -> std::optional<int> {
        self->scan();
        return std::nullopt;
    });
}

void IOSMediaManager::scan()
{
    IOSAfcSession afc(m_udid);
    // Filled without the lock, as the AFC calls can be slow; readers keep seeing the old list
    // until the swap at the end.
    QList<std::shared_ptr<IOSMediaFolder>> folders;
    // Ids count from 1 across all folders of one scan and start again with the next, so they do
    // not identify a file between loads.
    qint64 id = 0;
    const QString root = folderFor(m_kind);
    // The camera roll keeps its files one folder down ("/DCIM/100APPLE"); the program's folders are flat.
    QStringList dirs = {root};
    if (m_kind == Photo) {
        dirs.clear();
        for (const QString &sub : afc.list(root))
            dirs << root + QLatin1Char('/') + sub;
    }
    for (const QString &dir : dirs) {
        auto folder = std::make_shared<IOSMediaFolder>(m_udid, dir, m_kind == Music ? 0 : (m_kind == Video ? 1 : 2));
        for (const QString &name : afc.list(dir)) {
            const QString path = dir + QLatin1Char('/') + name;
            const std::optional<qint64> size = afc.fileSize(path);
            // A name without a file size is skipped, and so is one like "a.mp4.part-1"; neither
            // uses up an id.
            if (!size || name.contains(QLatin1String(".part-")))
                continue;
            const bool video = m_kind != Music;
            folder->append(std::make_shared<IOSMedia>(m_udid, ++id, path, *size, video));
        }
        folders << folder;
    }
    std::lock_guard lock(m_mutex);
    // Replaces the whole list, including folders that addByPath put there.
    m_folders = folders;
    m_syncState = 2;
}

QList<IMediaFolderPtr> IOSMediaManager::folders() const
{
    std::lock_guard lock(m_mutex);
    return {m_folders.begin(), m_folders.end()};
}

IMediaFolderPtr IOSMediaManager::findByPath(const QString &devicePath) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &folder : m_folders) {
        if (folder->path() == devicePath)
            return folder;
    }
    return nullptr;
}

IMediaFolderPtr IOSMediaManager::addByPath(const QString &devicePath, int category)
{
    auto folder = std::make_shared<IOSMediaFolder>(m_udid, devicePath, category);
    std::lock_guard lock(m_mutex);
    m_folders << folder;
    return folder;
}

IMediaFolderPtr IOSMediaManager::musics()
{
    std::lock_guard lock(m_mutex);
    // An empty list gives a null pointer here, not an error.
    return m_folders.value(0);
}

void IOSMediaManager::beginTransaction()
{
    IM_Logger::info(QStringLiteral("iOS batch begins on %1").arg(m_udid));
}

IAsyncTaskPtr IOSMediaManager::commit()
{
    IM_Logger::info(QStringLiteral("iOS batch ends on %1").arg(m_udid));
    return ThreadAsyncTask::finished();
}
