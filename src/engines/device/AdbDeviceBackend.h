#pragma once

#include "AdbDevice.h"
#include "DeviceBackend.h"
#include "PollingWorker.h"

#include <map>

// Android phones through adb: "adb devices" every two seconds on a thread of its own. A serial that
// appears becomes a device, one that disappears is removed, a state change (authorised, asleep) is
// passed to its device.
class AdbDeviceBackend : public DeviceBackend
{
public:
    explicit AdbDeviceBackend(int pollMs = 2000);
    ~AdbDeviceBackend() override;

    int platformMask() const override { return 1; }
    void start(DeviceEvent arrived, DeviceEvent removed) override;
    void stop() override;

    // One look at "adb devices" (the poll thread's step; tests call it directly).
    void pollOnce();

private:
    const int m_pollMs;
    DeviceEvent m_arrived;
    DeviceEvent m_removed;
    std::map<QString, std::shared_ptr<AdbDevice>> m_devices; // poll thread only
    PollingWorker m_worker;
};
