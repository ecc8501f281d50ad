#pragma once

#include "DeviceBackend.h"
#include "MountedStorageDevice.h"
#include "PollingWorker.h"

#include <QStringList>

#include <map>

// Phones and cameras that mount as disks: the mount table (/proc/self/mountinfo) is read every two
// seconds; a removable-media mount (under /media or /run/media) holding a "DCIM" folder is a device.
class MountedStorageBackend : public DeviceBackend
{
public:
    explicit MountedStorageBackend(QString mountInfoPath = QStringLiteral("/proc/self/mountinfo"), int pollMs = 2000);
    ~MountedStorageBackend() override;

    int platformMask() const override { return 1; }
    void start(DeviceEvent arrived, DeviceEvent removed) override;
    void stop() override;

    void pollOnce();

    // The mount points of a mountinfo text (escapes such as "\040" decoded).
    static QStringList parseMountPoints(const QString &mountInfo);
    static bool isDeviceMount(const QString &mountPoint);

private:
    const QString m_mountInfoPath;
    const int m_pollMs;
    DeviceEvent m_arrived;
    DeviceEvent m_removed;
    std::map<QString, std::shared_ptr<MountedStorageDevice>> m_devices; // poll thread only
    PollingWorker m_worker;
};
