#pragma once

#include "DeviceInfo.h"
#include "DeviceStorageInfos.h"
#include "IAsyncTask.h"
#include "IMediaManager.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class IAsyncTaskDelegate;
class IMobileDeviceDelegate;

// One phone or device the hub found. Connection status: 0 found, 3 connecting, 4 connected; 5 asleep
// (Android offline), 6 not authorised / not trusted, 7 locked with a passcode, 8 any other failure.
// connectPrepareCheck is 15 when the device is ready to be connected (an Android phone with USB
// debugging on and this computer authorised).
//
// The state kept here (status, removal, delegate, storage style) is safe from any thread. The
// blocking operations (connect, loads, file access, shell commands) run off the main thread.
class IMobileDevice
{
public:
    enum Status {
        StatusFound = 0,
        Connecting = 3,
        Connected = 4,
        Asleep = 5,
        NotAuthorised = 6,
        Locked = 7,
        Failed = 8
    };
    enum Platform { Android = 1, iOS = 2, Car = 48 };

    virtual ~IMobileDevice() = default;

    int connectionStatus() const { return m_status.load(); }
    virtual int connectPrepareCheck() const { return 15; }
    virtual int connectionMode() const { return 1; }
    virtual int OSPlatform() const = 0;
    // An iPod (kept out of the phone pages).
    virtual bool isiPodDevice() const { return false; }

    // Blocks until the attempt ends, then tells the delegate (mobileDeviceEndConnected).
    virtual void connect() = 0;
    virtual void cancelConnect() { }
    // Calls handler (on a framework thread) once the device becomes ready to connect; the handler
    // answers whether to stop waiting.
    virtual void waitReady(std::function<bool()> handler) { (void)handler; }
    // Called by the device's preparation when an Android phone may need its screen kept on.
    virtual void expectInterfaceStatus() { }

    // The one delegate of the device (not owned); null to clear. Replaces the earlier one. Messages
    // come on the device's own threads; a call that replaces or clears the delegate returns only
    // once a message being delivered to the old one on another thread has ended, so the old
    // delegate may be destroyed right after.
    void setDeviceDelegate(IMobileDeviceDelegate *delegate);
    IMobileDeviceDelegate *deviceDelegate() const;
    // Delivers a message to the delegate, if there is one (backends).
    void notifyDelegate(const std::function<void(IMobileDeviceDelegate &)> &message);

    bool IsDeviceRemoved() const { return m_removed.load(); }
    virtual bool IsOnline() const { return !IsDeviceRemoved() && connectionStatus() == Connected; }
    virtual bool IsExtSDCardCanWrite() const { return false; }
    int WriteSDCardStyle() const { return m_writeSDCardStyle.load(); }
    void setWriteSDCardStyle(int style) { m_writeSDCardStyle = style; }

    virtual DeviceInfo deviceInfo() const = 0;
    // Loads of the information, the storages and the statistics: 2 once loaded; null when nothing to wait for.
    virtual int infoSyncState() const { return 2; }
    virtual IAsyncTaskPtr loadInfo() { return nullptr; }
    virtual int storageSyncState() const { return 2; }
    virtual IAsyncTaskPtr loadStorage() { return nullptr; }
    virtual int statisticsSyncState() const { return 2; }
    virtual IAsyncTaskPtr loadStatistics() { return nullptr; }
    virtual DeviceStorageInfos deviceStorageInfos() const = 0;

    virtual IMediaManagerPtr musicManager() = 0;
    virtual IMediaManagerPtr videoManager() = 0;
    virtual IMediaManagerPtr photoManager() = 0;
    // Only some devices have one library for every kind; null otherwise.
    virtual bool hasMediaManager() const { return false; }
    virtual IMediaManagerPtr mediaManager() { return nullptr; }

    // Copies a device file to a local path (the delegate hears progress and the end).
    virtual IAsyncTaskPtr readFile(const QString &devicePath, const QString &localPath, IAsyncTaskDelegate *delegate)
        = 0;
    // The length of the device file, nothing when there is no file there.
    virtual std::optional<qint64> getFileInfo(const QString &devicePath) = 0;
    // Removes the device file (one the caller itself wrote); true when no file is there afterwards.
    virtual bool removeFile(const QString &devicePath)
    {
        (void)devicePath;
        return false;
    }
    // Android: runs an adb command for this device (arguments after "-s <serial>"); its output.
    virtual QString pipeExecuteCmd(const QStringList &arguments)
    {
        (void)arguments;
        return {};
    }

    // Backends: the status, and the removal (final).
    void setConnectionStatus(int status) { m_status = status; }
    void markRemoved() { m_removed = true; }

private:
    std::atomic<int> m_status {StatusFound};
    std::atomic<bool> m_removed {false};
    std::atomic<int> m_writeSDCardStyle {1};
    // Held while a message is delivered; recursive, so a delegate may set the delegate from it.
    mutable std::recursive_mutex m_delegateMutex;
    IMobileDeviceDelegate *m_delegate = nullptr;
};

using IMobileDevicePtr = std::shared_ptr<IMobileDevice>;
