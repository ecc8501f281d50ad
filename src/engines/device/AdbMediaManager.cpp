/*
 * Reads one kind of media from the phone's media store and groups the rows into folders by
 * directory. load starts a task whose loadNow runs the adb query, parses it and builds a fresh
 * folder list, then swaps it in under m_mutex; until then folders and findByPath show the previous
 * list. Folders made here carry an entry maker, so files to push can be added to them.
 */
#include "AdbMediaManager.h"

#include "AdbHelper.h"
#include "ThreadAsyncTask.h"

#include <QFileInfo>

AdbMediaManager::AdbMediaManager(QString serial, Kind kind, std::function<QString()> root)
    : m_serial(std::move(serial))
    , m_kind(kind)
    , m_root(std::move(root))
{
}

int AdbMediaManager::syncState() const
{
    std::lock_guard lock(m_mutex);
    return m_syncState;
}

IAsyncTaskPtr AdbMediaManager::load()
{
    // Indexed by m_kind, so the order must stay that of Kind: Audio, Video, Images.
    static const char *const uris[] = {"content://media/external/audio/media", "content://media/external/video/media",
                                       "content://media/external/images/media"};
    const QString uri = QString::fromLatin1(uris[m_kind]);
    std::shared_ptr<AdbMediaManager> self = shared_from_this();
    return ThreadAsyncTask::run(
        [self, uri](const ThreadAsyncTask::Progress &) -> std::optional<int> { return self->loadNow(uri); });
}

std::optional<int> AdbMediaManager::loadNow(const QString &uri)
{
    {
        const QString output = AdbHelper::pipeExecuteCmd(
            {QStringLiteral("shell"), QStringLiteral("content"), QStringLiteral("query"), QStringLiteral("--uri"), uri,
             QStringLiteral("--projection"), QStringLiteral("_id:_data:_size:duration:title:date_modified")},
            m_serial);
        const QList<AdbMedia::Fields> rows = AdbMedia::parseContentQuery(output, m_kind == Video, m_kind == Images);
        QList<std::shared_ptr<DeviceMediaFolder>> folders;
        for (const AdbMedia::Fields &row : rows) {
            // QFileInfo only splits the text here and looks up no local file: /sdcard/Music/a.mp3
            // gives /sdcard/Music.
            const QString dir = QFileInfo(row.path).path();
            std::shared_ptr<DeviceMediaFolder> folder;
            for (const auto &f : folders) {
                if (f->path() == dir)
                    folder = f;
            }
            if (!folder) {
                folder = makeFolder(dir, m_kind == Video ? 1 : 0);
                folders << folder;
            }
            // append keeps the row's id, size and date; the folder's addByPath would build an
            // entry without them.
            folder->append(std::make_shared<AdbMedia>(m_serial, row));
        }
        // Locked only for the swap, so readers need not wait for adb.
        std::lock_guard lock(m_mutex);
        m_folders = folders;
        m_syncState = 2;
        return std::nullopt;
    }
}

QList<IMediaFolderPtr> AdbMediaManager::folders() const
{
    std::lock_guard lock(m_mutex);
    return {m_folders.begin(), m_folders.end()};
}

IMediaFolderPtr AdbMediaManager::findByPath(const QString &devicePath) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &folder : m_folders) {
        if (folder->path() == devicePath)
            return folder;
    }
    return nullptr;
}

IMediaFolderPtr AdbMediaManager::addByPath(const QString &devicePath, int category)
{
    // adb push makes missing folders itself: the folder exists for the phone once a file lands in it.
    auto folder = makeFolder(devicePath, category);
    std::lock_guard lock(m_mutex);
    m_folders << folder;
    return folder;
}

IMediaFolderPtr AdbMediaManager::musics()
{
    std::lock_guard lock(m_mutex);
    // Made at the first call and kept, so later calls do not ask m_root again. m_root runs with
    // m_mutex held and must not call back into this manager's locking methods.
    if (!m_musics)
        m_musics = makeFolder(m_root() + QStringLiteral("/Music"), 0);
    return m_musics;
}

std::shared_ptr<DeviceMediaFolder> AdbMediaManager::makeFolder(const QString &path, int category) const
{
    // The maker captures the serial by value, not this, so a folder can outlive the manager. Its
    // entries start with id 0 and size 0.
    return std::make_shared<DeviceMediaFolder>(path, category,
                                               [serial = m_serial, category](const QString &devicePath) {
                                                   AdbMedia::Fields fields;
                                                   fields.path = devicePath;
                                                   fields.title = QFileInfo(devicePath).completeBaseName();
                                                   fields.video = category == 1;
                                                   return std::make_shared<AdbMedia>(serial, fields);
                                               });
}
