#pragma once

#include "AdbMediaManager.h"
#include "IMobileDevice.h"

#include <functional>
#include <mutex>

// An Android phone seen by adb. Its adb state decides how a connection ends: "device" connects,
// "unauthorized" ends as not authorised (and is retried once the phone reports the computer
// authorised), "offline" ends as asleep. Storages come from df on the phone, media from its media
// store, files move with adb push and pull (a pull lands under a temporary name, is checked against
// the phone's size and only then renamed). A connection first removes what earlier copies to the
// phone left under their working names.
class AdbDevice : public IMobileDevice, public std::enable_shared_from_this<AdbDevice>
{
public:
    AdbDevice(QString serial, QString state, QString model);

    int OSPlatform() const override { return Android; }
    int connectPrepareCheck() const override;
    void connect() override;
    void waitReady(std::function<bool()> handler) override;

    DeviceInfo deviceInfo() const override;
    int storageSyncState() const override;
    IAsyncTaskPtr loadStorage() override;
    DeviceStorageInfos deviceStorageInfos() const override;
    bool IsExtSDCardCanWrite() const override;

    IMediaManagerPtr musicManager() override { return m_music; }
    IMediaManagerPtr videoManager() override { return m_video; }
    IMediaManagerPtr photoManager() override { return m_photo; }

    IAsyncTaskPtr readFile(const QString &devicePath, const QString &localPath, IAsyncTaskDelegate *delegate) override;
    std::optional<qint64> getFileInfo(const QString &devicePath) override;
    bool removeFile(const QString &devicePath) override;
    QString pipeExecuteCmd(const QStringList &arguments) override;

    // The backend's view of the adb state; a change to "device" runs a waiting ready handler.
    void setAdbState(const QString &state);
    QString adbState() const;
    QString serial() const { return m_serial; }

    // The "1K-blocks Used" figures of the last line of df -k output, in bytes.
    static std::optional<DeviceStorage> parseDf(const QString &output);

private:
    QString internalRoot() const;
    // Removes the working files copies to the phone left behind (DeviceWorkingFiles): those recorded
    // and those found in the folders copies go to.
    void removeLeftoverCopies();

    const QString m_serial;
    mutable std::mutex m_mutex; // guards the fields below
    QString m_state;
    DeviceInfo m_info;
    DeviceStorageInfos m_storage;
    int m_storageSyncState = 0;
    std::function<bool()> m_readyHandler;
    std::shared_ptr<AdbMediaManager> m_music;
    std::shared_ptr<AdbMediaManager> m_video;
    std::shared_ptr<AdbMediaManager> m_photo;
};
