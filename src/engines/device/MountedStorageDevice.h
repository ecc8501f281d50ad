#pragma once

#include "IMobileDevice.h"
#include "MountedMediaManager.h"

// A phone or camera that mounts as a disk. It is laid out and written like an Android phone (its
// files under the mount point, music in "/Music", videos in "/Video"), so it reports the Android
// platform code; it has no adb, so nothing can be asked of its screen. It is connected at once.
class MountedStorageDevice : public IMobileDevice
{
public:
    MountedStorageDevice(QString mountPoint, QString label);

    int OSPlatform() const override { return Android; }
    void connect() override;

    DeviceInfo deviceInfo() const override;
    DeviceStorageInfos deviceStorageInfos() const override;

    IMediaManagerPtr musicManager() override { return m_music; }
    IMediaManagerPtr videoManager() override { return m_video; }
    IMediaManagerPtr photoManager() override { return m_video; }

    IAsyncTaskPtr readFile(const QString &devicePath, const QString &localPath, IAsyncTaskDelegate *delegate) override;
    std::optional<qint64> getFileInfo(const QString &devicePath) override;

    QString mountPoint() const { return m_mountPoint; }

private:
    const QString m_mountPoint;
    const QString m_label;
    std::shared_ptr<MountedMediaManager> m_music;
    std::shared_ptr<MountedMediaManager> m_video;
};
