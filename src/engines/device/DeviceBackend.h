#pragma once

#include "IMobileDevice.h"

#include <functional>

// One way of finding devices (libimobiledevice, adb, the mount table, or a test's fake). The hub
// starts it with two callbacks, which the backend calls on its own thread.
class DeviceBackend
{
public:
    using DeviceEvent = std::function<void(const IMobileDevicePtr &device)>;

    virtual ~DeviceBackend() = default;
    // Which platform codes the backend serves (a bit for each: 1 Android, 2 iOS).
    virtual int platformMask() const = 0;
    virtual void start(DeviceEvent arrived, DeviceEvent removed) = 0;
    // Stops watching; no callback after it returns.
    virtual void stop() = 0;
};
