/*
 * Gathers devices from several backends into one list and passes their coming and going on to the
 * delegates. A backend calls deviceArrived() or deviceRemoved(), which update the list under
 * m_mutex and then let deliver() send the message with that mutex released. Backends are likewise
 * started and stopped outside m_mutex, because their threads take it when they report. The shared
 * instance is created on demand but does not listen until startQelDeviceHubListen() is called.
 */
#include "QelDeviceHub.h"

#include "AdbDeviceBackend.h"
#include "IM_Logger.h"
#include "IMobileDeviceDelegate.h"
#include "IOSDeviceBackend.h"
#include "MountedStorageBackend.h"

#include <algorithm>

namespace {

std::mutex g_hubMutex;
std::unique_ptr<QelDeviceHub> g_hub;

} // namespace

QelDeviceHub::QelDeviceHub() = default;

QelDeviceHub::~QelDeviceHub()
{
    stopListen();
}

QelDeviceHub &QelDeviceHub::defaultManager()
{
    std::lock_guard lock(g_hubMutex);
    if (!g_hub) {
        g_hub = std::make_unique<QelDeviceHub>();
        g_hub->addBackend(std::make_unique<IOSDeviceBackend>());
        g_hub->addBackend(std::make_unique<AdbDeviceBackend>());
        g_hub->addBackend(std::make_unique<MountedStorageBackend>());
    }
    return *g_hub;
}

void QelDeviceHub::installForTesting(std::unique_ptr<QelDeviceHub> hub)
{
    // Declared outside the block so that the old hub is destroyed after g_hubMutex is released:
    // its destructor stops the backends, which can mean waiting for their threads.
    std::unique_ptr<QelDeviceHub> old;
    {
        std::lock_guard lock(g_hubMutex);
        old = std::move(g_hub);
        g_hub = std::move(hub);
    }
}

void QelDeviceHub::addBackend(std::unique_ptr<DeviceBackend> backend)
{
    std::lock_guard lock(m_mutex);
    m_backends.push_back(std::move(backend));
}

void QelDeviceHub::setPlatformFilter(int filter)
{
    std::lock_guard lock(m_mutex);
    // Read only when listening starts, so a change does not touch backends already running.
    m_filter = filter;
}

void QelDeviceHub::startQelDeviceHubListen()
{
    std::vector<DeviceBackend *> toStart;
    {
        std::lock_guard lock(m_mutex);
        if (m_listening)
            return;
        m_listening = true;
        for (const auto &backend : m_backends) {
            // A backend with mask 1 starts under filter 3 (1 & 3 is 1) but not under filter 2 (1 &
            // 2 is 0).
            if (backend->platformMask() & m_filter)
                toStart.push_back(backend.get());
        }
    }
    for (DeviceBackend *backend : toStart) {
        backend->start([this](const IMobileDevicePtr &device) { deviceArrived(device); },
                       [this](const IMobileDevicePtr &device) { deviceRemoved(device); });
    }
}

void QelDeviceHub::stopListen()
{
    std::vector<DeviceBackend *> backends;
    {
        std::lock_guard lock(m_mutex);
        if (!m_listening)
            return;
        m_listening = false;
        for (const auto &backend : m_backends)
            backends.push_back(backend.get());
    }
    // A backend's stop() may wait for a thread that is just reporting a device and wants m_mutex;
    // holding it here would deadlock. Backends the filter left out are stopped as well.
    for (DeviceBackend *backend : backends)
        backend->stop();
}

void QelDeviceHub::addDeletegate(QelDeviceHubDelegate *delegate)
{
    if (!delegate)
        return;
    // Adding a delegate twice has no further effect. Devices already present are not announced to
    // it; getConnectDevices() gives those.
    std::lock_guard lock(m_mutex);
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void QelDeviceHub::removeDelegate(QelDeviceHubDelegate *delegate)
{
    // Waits for a delivery on another thread. The mutex is recursive, so a delegate can get here
    // from inside its own message.
    std::lock_guard delivery(m_deliveryMutex);
    std::lock_guard lock(m_mutex);
    std::erase(m_delegates, delegate);
}

QList<IMobileDevicePtr> QelDeviceHub::getConnectDevices() const
{
    std::lock_guard lock(m_mutex);
    return m_devices;
}

void QelDeviceHub::deliver(const std::function<void(QelDeviceHubDelegate &)> &message)
{
    std::lock_guard delivery(m_deliveryMutex);
    std::vector<QelDeviceHubDelegate *> delegates;
    {
        std::lock_guard lock(m_mutex);
        // A copy is walked because a message may add or remove delegates; one added meanwhile
        // hears only later messages.
        delegates = m_delegates;
    }
    for (QelDeviceHubDelegate *delegate : delegates) {
        {
            // One removed by an earlier delegate's message may be gone already.
            std::lock_guard lock(m_mutex);
            if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
                continue;
        }
        message(*delegate);
    }
}

void QelDeviceHub::deviceArrived(const IMobileDevicePtr &device)
{
    if (!device)
        return;
    {
        std::lock_guard lock(m_mutex);
        // A device already in the list is neither logged nor announced again.
        if (m_devices.contains(device))
            return;
        m_devices.append(device);
    }
    IM_Logger::info(QStringLiteral("Device arrived: %1").arg(device->deviceInfo().serialNumber));
    deliver([&device](QelDeviceHubDelegate &delegate) { delegate.mobileDeviceInserted(device); });
}

void QelDeviceHub::deviceRemoved(const IMobileDevicePtr &device)
{
    if (!device)
        return;
    {
        std::lock_guard lock(m_mutex);
        // Only a listed device goes on from here, so a repeated removal sends no second message.
        if (!m_devices.removeOne(device))
            return;
    }
    IM_Logger::info(QStringLiteral("Device removed: %1").arg(device->deviceInfo().serialNumber));
    // Marked before either message goes out; the device's own delegate then hears of it before the
    // hub's delegates do.
    device->markRemoved();
    device->notifyDelegate([&device](IMobileDeviceDelegate &delegate) { delegate.mobileDeviceDisConnected(*device); });
    deliver([&device](QelDeviceHubDelegate &delegate) { delegate.mobileDeviceRemoved(device); });
}
