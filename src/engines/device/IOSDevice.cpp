/*
 * Connects to an iOS device through lockdown, reads its name, version and storage, and serves
 * files through AFC sessions opened separately for each operation. The information read by connect
 * is stored under m_mutex, from which the getters hand out copies on other threads. A successful
 * connect first clears what interrupted copies left on the device, then publishes the status and
 * tells the delegate.
 */
#include "IOSDevice.h"

#include "DeviceWorkingFiles.h"
#include "IM_Logger.h"
#include "IMobileDeviceDelegate.h"
#include "IOSAfcSession.h"
#include "ThreadAsyncTask.h"

#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>
#include <plist/plist.h>

namespace {

// Empty when the device does not answer or the value is not a string. A null domain asks for the
// general values.
QString lockdownString(lockdownd_client_t client, const char *domain, const char *key)
{
    plist_t value = nullptr;
    QString text;
    if (lockdownd_get_value(client, domain, key, &value) == LOCKDOWN_E_SUCCESS && value
        && plist_get_node_type(value) == PLIST_STRING) {
        char *raw = nullptr;
        plist_get_string_val(value, &raw);
        text = QString::fromUtf8(raw);
        // The library allocates the text for the caller, separately from the node freed below.
        free(raw);
    }
    if (value)
        plist_free(value);
    return text;
}

// 0 when the value is missing or not an unsigned integer, so callers cannot tell that from a real
// 0.
qint64 lockdownNumber(lockdownd_client_t client, const char *domain, const char *key)
{
    plist_t value = nullptr;
    uint64_t number = 0;
    if (lockdownd_get_value(client, domain, key, &value) == LOCKDOWN_E_SUCCESS && value
        && plist_get_node_type(value) == PLIST_UINT)
        plist_get_uint_val(value, &number);
    if (value)
        plist_free(value);
    return qint64(number);
}

} // namespace

// The managers are built from m_udid because the parameter has already been moved from. Serial
// number and platform are set here so that deviceInfo has them before any connection.
IOSDevice::IOSDevice(QString udid)
    : m_udid(std::move(udid))
    , m_music(std::make_shared<IOSMediaManager>(m_udid, IOSMediaManager::Music))
    , m_video(std::make_shared<IOSMediaManager>(m_udid, IOSMediaManager::Video))
    , m_photo(std::make_shared<IOSMediaManager>(m_udid, IOSMediaManager::Photo))
{
    m_info.serialNumber = m_udid;
    m_info.OSPlatform = iOS;
}

bool IOSDevice::isiPodDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceClass == QLatin1String("iPod");
}

int IOSDevice::statusForLockdownError(int error)
{
    switch (error) {
    case LOCKDOWN_E_SUCCESS:
        return Connected;
    case LOCKDOWN_E_PASSWORD_PROTECTED:
        return Locked;
    // A trust question still open on the device and one that was refused end in the same status,
    // so waiting for the user is not told apart from a denial.
    case LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING:
    case LOCKDOWN_E_USER_DENIED_PAIRING:
    case LOCKDOWN_E_INVALID_HOST_ID:
        return NotAuthorised;
    default:
        return Failed;
    }
}

void IOSDevice::connect()
{
    setConnectionStatus(Connecting);
    idevice_t device = nullptr;
    // Stays Failed when the device cannot be found at all; otherwise the handshake's result
    // replaces it.
    int status = Failed;
    if (idevice_new_with_options(&device, m_udid.toUtf8().constData(), IDEVICE_LOOKUP_USBMUX) == IDEVICE_E_SUCCESS) {
        lockdownd_client_t client = nullptr;
        const lockdownd_error_t error = lockdownd_client_new_with_handshake(device, &client, "vantiqa");
        status = statusForLockdownError(error);
        if (error != LOCKDOWN_E_SUCCESS)
            IM_Logger::info(QStringLiteral("Lockdown of %1 ended with %2").arg(m_udid).arg(int(error)));
        // Without a client the block is skipped, and the information of an earlier connection
        // stays as it was.
        if (client) {
            DeviceInfo info;
            info.serialNumber = m_udid;
            info.OSPlatform = iOS;
            info.displayName = lockdownString(client, nullptr, "DeviceName");
            info.OSVersion = lockdownString(client, nullptr, "ProductVersion");
            info.brand = QStringLiteral("Apple");
            DeviceStorage storage;
            storage.total = lockdownNumber(client, "com.apple.disk_usage", "TotalDataCapacity");
            // The device reports free space, not used: 128 GB in total with 50 GB available gives
            // 78 GB used.
            storage.used = storage.total - lockdownNumber(client, "com.apple.disk_usage", "TotalDataAvailable");
            storage.StoreMediumrootPath = QStringLiteral("/");
            const QString deviceClass = lockdownString(client, nullptr, "DeviceClass");
            {
                // All the slow queries are finished by now, so the lock is held only for the
                // assignments and readers see the three values change together.
                std::lock_guard lock(m_mutex);
                m_info = info;
                m_deviceClass = deviceClass;
                m_storage.card = storage;
            }
            lockdownd_client_free(client);
        }
        idevice_free(device);
    }
    // Before anything is copied to the device again: what copies cut off earlier left there goes.
    if (status == Connected)
        removeLeftoverCopies();
    // Set before the message, because the delegate reads connectionStatus to learn how the attempt
    // ended. The message is delivered on the thread that called connect.
    setConnectionStatus(status);
    notifyDelegate([this](IMobileDeviceDelegate &delegate) { delegate.mobileDeviceEndConnected(*this); });
}

void IOSDevice::removeLeftoverCopies()
{
    const IOSAfcSession afc(m_udid);
    // The recorded list is left untouched here, so the next connection can try again.
    if (!afc.isOpen())
        return;
    QStringList found;
    // The photo folder is not listed. Names are collected unfiltered, ordinary media included;
    // removeLeftovers picks out the working files.
    for (const IOSMediaManager::Kind kind : {IOSMediaManager::Music, IOSMediaManager::Video}) {
        const QString folder = IOSMediaManager::folderFor(kind);
        for (const QString &name : afc.list(folder))
            found << folder + QLatin1Char('/') + name;
    }
    DeviceWorkingFiles::removeLeftovers(m_udid, found, [&afc](const QString &path) { return afc.remove(path); });
}

DeviceInfo IOSDevice::deviceInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_info;
}

DeviceStorageInfos IOSDevice::deviceStorageInfos() const
{
    std::lock_guard lock(m_mutex);
    return m_storage;
}

IAsyncTaskPtr IOSDevice::readFile(const QString &devicePath, const QString &localPath, IAsyncTaskDelegate *delegate)
{
    // The task gets its own copy of the identifier and opens its own session, so it does not use
    // this object while it runs.
    const QString udid = m_udid;
    return ThreadAsyncTask::run(
        [udid, devicePath, localPath](const ThreadAsyncTask::Progress &progress) -> std::optional<int> {
            IOSAfcSession afc(udid);
            // No value means success for a task, so a failed download is turned into the code 0.
            return afc.download(devicePath, localPath, progress) ? std::nullopt : std::optional<int>(0);
        },
        delegate);
}

std::optional<qint64> IOSDevice::getFileInfo(const QString &devicePath)
{
    return IOSAfcSession(m_udid).fileSize(devicePath);
}

bool IOSDevice::removeFile(const QString &devicePath)
{
    // The record is dropped only once the file is known to be gone; after a failure it stays for
    // the clean-up at the next connection.
    if (!IOSAfcSession(m_udid).remove(devicePath))
        return false;
    DeviceWorkingFiles::forget(m_udid, devicePath);
    return true;
}
