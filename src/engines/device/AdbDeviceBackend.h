#pragma once

#include "AdbDevice.h"
#include "DeviceBackend.h"
#include "PollingWorker.h"

#include <atomic>
#include <map>

// Android phones through adb: "adb devices" every two seconds on a thread of its own. A serial that
// appears becomes a device, one that disappears is removed, a state change (authorised, asleep) is
// passed to its device. An adb server this backend had to start is stopped again when it stops; one
// that was running before (the user's own) is left alone.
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
    // Whether the server the backend talks to was started by it.
    bool startedServer() const { return m_startedServer.load(); }

private:
    void startServer();

    const int m_pollMs;
    std::atomic<bool> m_startedServer {false};
    bool m_serverChecked = false; // poll thread only
    DeviceEvent m_arrived;
    DeviceEvent m_removed;
    std::map<QString, std::shared_ptr<AdbDevice>> m_devices; // poll thread only
    PollingWorker m_worker;
};
