#pragma once

#include "DeviceBackend.h"
#include "IOSDevice.h"

#include <map>
#include <mutex>

// iOS devices through usbmuxd's events (libimobiledevice). The library has one event subscription per
// process, so one backend at a time listens. Events arrive on the library's thread.
class IOSDeviceBackend : public DeviceBackend
{
public:
    IOSDeviceBackend() = default;
    ~IOSDeviceBackend() override;

    int platformMask() const override { return 2; }
    void start(DeviceEvent arrived, DeviceEvent removed) override;
    void stop() override;

    // An event of the library (added or removed, by device id); the subscription's step.
    void deviceEvent(bool added, const QString &udid);

private:
    std::mutex m_mutex;
    DeviceEvent m_arrived;
    DeviceEvent m_removed;
    std::map<QString, std::shared_ptr<IOSDevice>> m_devices;
    bool m_listening = false;
};
