/*
 * Turns libimobiledevice's device events into arrivals and removals of IOSDevice objects. The
 * library's callback finds the listening backend through one process-wide pointer and hands the
 * event to deviceEvent, which updates the map of known devices and then calls the handler given to
 * start. The global mutex guards the pointer, and m_mutex guards the backend's handlers, map and
 * flag; an event takes the global one first.
 */
#include "IOSDeviceBackend.h"

#include "IM_Logger.h"

#include <libimobiledevice/libimobiledevice.h>

namespace {

std::mutex g_iosBackendMutex;
IOSDeviceBackend *g_iosBackend = nullptr;

void iosDeviceEventCallback(const idevice_event_t *event, void *)
{
    if (!event || !event->udid || event->conn_type != CONNECTION_USBMUXD)
        return;
    // Held for the whole event, so a stop that is ending the subscription cannot clear the pointer
    // and return while the backend is still in use here.
    std::lock_guard lock(g_iosBackendMutex);
    // Paired events are dropped because deviceEvent knows only added or not added, and would take
    // them for removals.
    if (g_iosBackend && event->event != IDEVICE_DEVICE_PAIRED)
        g_iosBackend->deviceEvent(event->event == IDEVICE_DEVICE_ADD, QString::fromUtf8(event->udid));
}

} // namespace

IOSDeviceBackend::~IOSDeviceBackend()
{
    stop();
}

void IOSDeviceBackend::start(DeviceEvent arrived, DeviceEvent removed)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_listening)
            return;
        m_arrived = std::move(arrived);
        m_removed = std::move(removed);
    }
    {
        std::lock_guard lock(g_iosBackendMutex);
        if (g_iosBackend)
            return;
        // Set before subscribing: events may come at once, and the callback drops them while the
        // pointer is null.
        g_iosBackend = this;
    }
    // Without a usbmuxd daemon the subscription fails; iOS devices are then simply never seen.
    if (idevice_event_subscribe(iosDeviceEventCallback, nullptr) != IDEVICE_E_SUCCESS) {
        IM_Logger::info(QStringLiteral("No usbmuxd events: iOS devices will not be seen"));
        std::lock_guard lock(g_iosBackendMutex);
        g_iosBackend = nullptr;
        return;
    }
    std::lock_guard lock(m_mutex);
    m_listening = true;
}

void IOSDeviceBackend::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_listening)
            return;
        m_listening = false;
    }
    idevice_event_unsubscribe();
    std::lock_guard lock(g_iosBackendMutex);
    if (g_iosBackend == this)
        g_iosBackend = nullptr;
}

void IOSDeviceBackend::deviceEvent(bool added, const QString &udid)
{
    std::shared_ptr<IOSDevice> device;
    DeviceEvent report;
    {
        std::lock_guard lock(m_mutex);
        auto known = m_devices.find(udid);
        if (added) {
            if (known != m_devices.end())
                return;
            device = std::make_shared<IOSDevice>(udid);
            m_devices.emplace(udid, device);
            report = m_arrived;
        } else {
            if (known == m_devices.end())
                return;
            // The removal handler gets the same object that was reported on arrival; this
            // reference keeps it alive after the map entry is erased.
            device = known->second;
            m_devices.erase(known);
            report = m_removed;
        }
    }
    if (report)
        report(device);
}
