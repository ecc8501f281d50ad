#pragma once

#include "DeviceBackend.h"
#include "IMobileDevice.h"
#include "QelDeviceHubDelegate.h"

#include <QList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Finds and follows the connected devices through its backends and tells every delegate (delegates
// are multicast, not owned, and removed before they go away). Devices are reported on the backend's
// thread. The process has one hub (defaultManager); tests install their own with fake backends.
class QelDeviceHub
{
public:
    QelDeviceHub();
    ~QelDeviceHub();
    QelDeviceHub(const QelDeviceHub &) = delete;
    QelDeviceHub &operator=(const QelDeviceHub &) = delete;

    // The hub of the process: created on first call with the real backends.
    static QelDeviceHub &defaultManager();
    // Replaces the instance defaultManager returns (null brings back a real one on the next call).
    static void installForTesting(std::unique_ptr<QelDeviceHub> hub);

    void addBackend(std::unique_ptr<DeviceBackend> backend);
    // Bits of the platforms to watch: 1 Android, 2 iOS (3 both).
    void setPlatformFilter(int filter);
    // Starts the backends the filter allows; once.
    void startQelDeviceHubListen();
    void stopListen();

    void addDeletegate(QelDeviceHubDelegate *delegate);
    // Returns only once a message another thread is delivering has ended, so the delegate may be
    // destroyed right after. A delegate may remove itself (or another) from inside a message.
    void removeDelegate(QelDeviceHubDelegate *delegate);
    QList<IMobileDevicePtr> getConnectDevices() const;

private:
    void deviceArrived(const IMobileDevicePtr &device);
    void deviceRemoved(const IMobileDevicePtr &device);
    void deliver(const std::function<void(QelDeviceHubDelegate &)> &message);

    // Held while a message is delivered; taken before m_mutex, never after it.
    std::recursive_mutex m_deliveryMutex;
    mutable std::mutex m_mutex; // guards the lists below
    std::vector<std::unique_ptr<DeviceBackend>> m_backends;
    std::vector<QelDeviceHubDelegate *> m_delegates;
    QList<IMobileDevicePtr> m_devices;
    int m_filter = 3;
    bool m_listening = false;
};
