#include "AdbDeviceBackend.h"

#include "AdbHelper.h"

AdbDeviceBackend::AdbDeviceBackend(int pollMs)
    : m_pollMs(pollMs)
{
}

AdbDeviceBackend::~AdbDeviceBackend()
{
    stop();
}

void AdbDeviceBackend::start(DeviceEvent arrived, DeviceEvent removed)
{
    if (m_thread.joinable())
        return;
    m_arrived = std::move(arrived);
    m_removed = std::move(removed);
    m_stopping = false;
    m_thread = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            lock.unlock();
            pollOnce();
            lock.lock();
            m_wake.wait_for(lock, std::chrono::milliseconds(m_pollMs), [this] { return m_stopping; });
        }
    });
}

void AdbDeviceBackend::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void AdbDeviceBackend::pollOnce()
{
    const AdbHelper::Result result = AdbHelper::run({QStringLiteral("devices")}, {}, 15000);
    if (!result.ok)
        return; // no adb, or its server could not start: nothing known changes
    const QList<AdbHelper::Listed> listed = AdbHelper::parseDevices(QString::fromUtf8(result.output));
    std::map<QString, std::shared_ptr<AdbDevice>> seen;
    for (const AdbHelper::Listed &entry : listed) {
        auto known = m_devices.find(entry.serial);
        if (known != m_devices.end()) {
            known->second->setAdbState(entry.state);
            seen.emplace(entry.serial, known->second);
            continue;
        }
        auto device = std::make_shared<AdbDevice>(entry.serial, entry.state, entry.model);
        seen.emplace(entry.serial, device);
        if (m_arrived)
            m_arrived(device);
    }
    for (const auto &[serial, device] : m_devices) {
        if (!seen.count(serial) && m_removed)
            m_removed(device);
    }
    m_devices = std::move(seen);
}
