#pragma once

#include "DeviceMediaFolder.h"
#include "IMediaManager.h"

#include <QStringList>

#include <memory>
#include <mutex>

// The audio or video files of a device mounted as a disk, found by extension below its root; folders
// are the directories they lie in (category 1 for video).
class MountedMediaManager : public IMediaManager, public std::enable_shared_from_this<MountedMediaManager>
{
public:
    // Made with std::make_shared (a load keeps the manager alive).
    MountedMediaManager(QString root, bool video);

    int syncState() const override;
    IAsyncTaskPtr load() override;
    QList<IMediaFolderPtr> folders() const override;
    IMediaFolderPtr findByPath(const QString &devicePath) const override;
    IMediaFolderPtr addByPath(const QString &devicePath, int category) override;
    IMediaFolderPtr musics() override;

private:
    static std::shared_ptr<DeviceMediaFolder> makeFolder(const QString &path, int category);
    void scan();

    const QString m_root;
    const bool m_video;
    mutable std::mutex m_mutex;
    int m_syncState = 0;
    QList<std::shared_ptr<DeviceMediaFolder>> m_folders;
    std::shared_ptr<DeviceMediaFolder> m_musics;
};
