/*
 * Lists the audio or video files below a mount root, grouped by the directory that holds them.
 * load() hands scan() to a task; scan() collects into local variables and replaces the folder list
 * and the sync state together under m_mutex. The getters take the same lock, so they see the list
 * from before a scan or after it, not a half-built one. Folders made outside a scan come from the
 * same makeFolder() as scanned ones.
 */
#include "MountedMediaManager.h"

#include "MountedMedia.h"
#include "ThreadAsyncTask.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

MountedMediaManager::MountedMediaManager(QString root, bool video)
    : m_root(std::move(root))
    , m_video(video)
{
}

int MountedMediaManager::syncState() const
{
    std::lock_guard lock(m_mutex);
    return m_syncState;
}

IAsyncTaskPtr MountedMediaManager::load()
{
    // The manager has to be owned by a shared_ptr already: shared_from_this() throws
    // std::bad_weak_ptr otherwise.
    std::shared_ptr<MountedMediaManager> self = shared_from_this();
    return ThreadAsyncTask::run([self](const ThreadAsyncTask::Progress &) -> std::optional<int> {
        self->scan();
        return std::nullopt;
    });
}

void MountedMediaManager::scan()
{
    static const QSet<QString> videoExt
        = {QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"), QStringLiteral("3gp"),
           QStringLiteral("mts"), QStringLiteral("avi"), QStringLiteral("mkv")};
    static const QSet<QString> audioExt = {QStringLiteral("mp3"), QStringLiteral("m4a"),  QStringLiteral("aac"),
                                           QStringLiteral("ogg"), QStringLiteral("flac"), QStringLiteral("wav")};
    const QSet<QString> &wanted = m_video ? videoExt : audioExt;
    QList<std::shared_ptr<DeviceMediaFolder>> folders;
    qint64 id = 0;
    QDirIterator it(m_root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The suffix is lowered before the lookup, so "CLIP.MP4" matches "mp4". Names with a
        // leading dot are passed over whatever their extension.
        if (info.fileName().startsWith(QLatin1Char('.')) || !wanted.contains(info.suffix().toLower()))
            continue;
        std::shared_ptr<DeviceMediaFolder> folder;
        for (const auto &f : folders) {
            if (f->path() == info.path())
                folder = f;
        }
        if (!folder) {
            folder = makeFolder(info.path(), m_video ? 1 : 0);
            folders << folder;
        }
        // Ids count up from 1 in the order the walk finds the files, so they start over with each
        // scan; entries made through a folder's factory get 0.
        folder->append(std::make_shared<MountedMedia>(++id, info.filePath(), m_video));
    }
    std::lock_guard lock(m_mutex);
    // Replaces the whole list: a folder from addByPath() drops out unless the walk found files
    // there, and then it is a new object.
    m_folders = folders;
    m_syncState = 2;
}

QList<IMediaFolderPtr> MountedMediaManager::folders() const
{
    std::lock_guard lock(m_mutex);
    return {m_folders.begin(), m_folders.end()};
}

IMediaFolderPtr MountedMediaManager::findByPath(const QString &devicePath) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &folder : m_folders) {
        if (folder->path() == devicePath)
            return folder;
    }
    return nullptr;
}

IMediaFolderPtr MountedMediaManager::addByPath(const QString &devicePath, int category)
{
    auto folder = makeFolder(devicePath, category);
    std::lock_guard lock(m_mutex);
    m_folders << folder;
    return folder;
}

IMediaFolderPtr MountedMediaManager::musics()
{
    std::lock_guard lock(m_mutex);
    // Made on first use and kept apart from m_folders, so a new scan leaves it in place.
    if (!m_musics)
        m_musics = makeFolder(m_root + QStringLiteral("/Music"), 0);
    return m_musics;
}

std::shared_ptr<DeviceMediaFolder> MountedMediaManager::makeFolder(const QString &path, int category)
{
    return std::make_shared<DeviceMediaFolder>(path, category, [category](const QString &devicePath) {
        return std::make_shared<MountedMedia>(0, devicePath, category == 1);
    });
}
