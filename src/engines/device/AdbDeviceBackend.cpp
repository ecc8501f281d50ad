/*
 * Compares each "adb devices" listing with the previous one and reports the differences as
 * arrivals and removals. The device map carries the state between polls, so a phone keeps the same
 * AdbDevice object while its serial stays listed. The first poll also makes sure that a server
 * runs.
 */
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
    // Set before the worker starts, because the poll thread reads both without a lock.
    m_arrived = std::move(arrived);
    m_removed = std::move(removed);
    m_worker.start([this] { pollOnce(); }, m_pollMs);
}

void AdbDeviceBackend::stop()
{
    // Polling ends first, since another "adb devices" would bring the server back up. The exchange
    // keeps a second stop(), such as the destructor's, from killing a server again.
    m_worker.stop();
    if (m_startedServer.exchange(false))
        AdbHelper::run({QStringLiteral("kill-server")}, {}, 10000);
}

// "adb start-server" says "daemon started successfully" only when no server was running: then the
// server is ours to stop.
void AdbDeviceBackend::startServer()
{
    // Set before the attempt, so a failed start is not repeated at each poll.
    m_serverChecked = true;
    const AdbHelper::Result result = AdbHelper::run({QStringLiteral("start-server")}, {}, 15000);
    const QByteArray said = result.output + result.errorOutput;
    if (result.ok && said.contains("daemon started successfully"))
        m_startedServer = true;
}

void AdbDeviceBackend::pollOnce()
{
    if (!m_serverChecked)
        startServer();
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
    // With A and B known and B and C listed, C has arrived above and A is removed here.
    for (const auto &[serial, device] : m_devices) {
        if (!seen.count(serial) && m_removed)
            m_removed(device);
    }
    m_devices = std::move(seen);
}
