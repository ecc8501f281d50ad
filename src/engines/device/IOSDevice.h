#pragma once

#include "IMobileDevice.h"
#include "IOSMediaManager.h"

#include <mutex>

// An iOS device reached through usbmuxd. Connecting pairs through lockdown: a locked device ends as
// "locked with a passcode" (7), a pending or refused trust question as "not trusted" (6), anything
// else that fails as a plain failure. Name, version and storage sizes come from lockdown; files move
// through AFC.
class IOSDevice : public IMobileDevice, public std::enable_shared_from_this<IOSDevice>
{
public:
    explicit IOSDevice(QString udid);

    int OSPlatform() const override { return iOS; }
    bool isiPodDevice() const override;
    void connect() override;

    DeviceInfo deviceInfo() const override;
    DeviceStorageInfos deviceStorageInfos() const override;

    IMediaManagerPtr musicManager() override { return m_music; }
    IMediaManagerPtr videoManager() override { return m_video; }
    IMediaManagerPtr photoManager() override { return m_photo; }

    IAsyncTaskPtr readFile(const QString &devicePath, const QString &localPath, IAsyncTaskDelegate *delegate) override;
    std::optional<qint64> getFileInfo(const QString &devicePath) override;
    bool removeFile(const QString &devicePath) override;

    // The connection status a lockdown error code leads to.
    static int statusForLockdownError(int error);

private:
    // Removes the working files copies to the device left behind (DeviceWorkingFiles): those recorded
    // and those found in the program's folders.
    void removeLeftoverCopies();

    const QString m_udid;
    mutable std::mutex m_mutex;
    DeviceInfo m_info;
    QString m_deviceClass;
    DeviceStorageInfos m_storage;
    std::shared_ptr<IOSMediaManager> m_music;
    std::shared_ptr<IOSMediaManager> m_video;
    std::shared_ptr<IOSMediaManager> m_photo;
};
