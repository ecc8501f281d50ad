#pragma once

#include "DeviceBackend.h"
#include "MountedStorageDevice.h"
#include "PollingWorker.h"
#include "ReportedMountPoints.h"

#include <QStringList>

#include <map>

// Phones and cameras that mount as disks, looked for every two seconds: a mount holding a "DCIM"
// folder is a device when it is a removable-media mount of the mount table (/proc/self/mountinfo,
// under /media or /run/media) or a mount point the disk service reports (anywhere). Without the
// service the mount table alone is used.
class MountedStorageBackend : public DeviceBackend
{
public:
    explicit MountedStorageBackend(QString mountInfoPath = QStringLiteral("/proc/self/mountinfo"), int pollMs = 2000,
                                   std::shared_ptr<ReportedMountPoints> reported = ReportedMountPoints::shared());
    ~MountedStorageBackend() override;

    int platformMask() const override { return 1; }
    void start(DeviceEvent arrived, DeviceEvent removed) override;
    void stop() override;

    void pollOnce();

    // The mount points of a mountinfo text (escapes such as "\040" decoded).
    static QStringList parseMountPoints(const QString &mountInfo);
    static bool isDeviceMount(const QString &mountPoint);
    static bool holdsMedia(const QString &mountPoint);

private:
    const QString m_mountInfoPath;
    const int m_pollMs;
    const std::shared_ptr<ReportedMountPoints> m_reported;
    DeviceEvent m_arrived;
    DeviceEvent m_removed;
    std::map<QString, std::shared_ptr<MountedStorageDevice>> m_devices; // poll thread only
    PollingWorker m_worker;
};
