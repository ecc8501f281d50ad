#pragma once

#include "IMediaManager.h"
#include "IOSMediaFolder.h"

#include <memory>
#include <mutex>

// A part of an iOS device's media partition: the camera roll (photo manager: the videos under
// "/DCIM"), or the program's own media folders for music and video that files are written into.
// Writes are grouped like a library's transactions: the batches are only marked, there is no library
// to commit to.
class IOSMediaManager : public IMediaManager, public std::enable_shared_from_this<IOSMediaManager>
{
public:
    enum Kind { Music, Video, Photo };
    // Made with std::make_shared (a load keeps the manager alive).
    IOSMediaManager(QString udid, Kind kind);

    int syncState() const override;
    IAsyncTaskPtr load() override;
    QList<IMediaFolderPtr> folders() const override;
    IMediaFolderPtr findByPath(const QString &devicePath) const override;
    IMediaFolderPtr addByPath(const QString &devicePath, int category) override;
    IMediaFolderPtr musics() override;

    int supportSyncMethods() const override { return 4; }
    void beginTransaction() override;
    IAsyncTaskPtr commit() override;

    // Where the program's files go in the media partition.
    static QString folderFor(Kind kind);

private:
    void scan();

    const QString m_udid;
    const Kind m_kind;
    mutable std::mutex m_mutex;
    int m_syncState = 0;
    QList<std::shared_ptr<IOSMediaFolder>> m_folders;
};
