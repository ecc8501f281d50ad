#pragma once

#include "AdbMedia.h"
#include "DeviceMediaFolder.h"
#include "IMediaManager.h"

#include <functional>
#include <memory>
#include <mutex>

// The music, video or photo part of an Android phone's media store, read with
// "adb shell content query". Folders are the directories the media lie in (category 1 for video).
class AdbMediaManager : public IMediaManager, public std::enable_shared_from_this<AdbMediaManager>
{
public:
    enum Kind { Audio, Video, Images };
    // Made with std::make_shared (a load keeps the manager alive). root: where new audio goes ("/Music" below it) when
    // nothing says otherwise.
    AdbMediaManager(QString serial, Kind kind, std::function<QString()> root);

    int syncState() const override;
    IAsyncTaskPtr load() override;
    QList<IMediaFolderPtr> folders() const override;
    IMediaFolderPtr findByPath(const QString &devicePath) const override;
    IMediaFolderPtr addByPath(const QString &devicePath, int category) override;
    IMediaFolderPtr musics() override;

private:
    std::shared_ptr<DeviceMediaFolder> makeFolder(const QString &path, int category) const;
    std::optional<int> loadNow(const QString &uri);

    const QString m_serial;
    const Kind m_kind;
    const std::function<QString()> m_root;
    mutable std::mutex m_mutex;
    int m_syncState = 0;
    QList<std::shared_ptr<DeviceMediaFolder>> m_folders;
    std::shared_ptr<DeviceMediaFolder> m_musics;
};
