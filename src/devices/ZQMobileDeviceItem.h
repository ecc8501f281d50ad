#pragma once

#include "IMobileDevice.h"
#include "Version.h"
#include "ZQMediaListNode.h"

#include <QList>

#include <functional>
#include <memory>
#include <mutex>

class DownloadNode;
class SerialQueue;

// One connected device as the pages know it: its framework object, the load of its media managers
// (with a progress report), the "Movies" album the import window offers, copying a device file here,
// its free space, the files queued for it, and, for Android phones, keeping the screen on for long
// transfers when the user allowed it.
//
// Loads hold the record's own lock for their whole run and run on the caller's thread or the record's
// serial queue; the blocking operations (loads, copies, shell commands) run off the main thread.
class ZQMobileDeviceItem
{
public:
    using Progress = std::function<void(ZQMobileDeviceItem &item, float fraction)>;
    using Completion = std::function<void()>;

    explicit ZQMobileDeviceItem(IMobileDevicePtr device);
    ~ZQMobileDeviceItem();
    ZQMobileDeviceItem(const ZQMobileDeviceItem &) = delete;
    ZQMobileDeviceItem &operator=(const ZQMobileDeviceItem &) = delete;

    bool isOnline() const;
    int connectStatus() const;
    QString deviceName() const;
    QString serialNumber() const;
    int platform() const;
    DeviceInfo deviceInfo() const;
    const IMobileDevicePtr &mobileDevice() const { return m_device; }
    bool isiPod() const;
    Version deviceVersion() const;
    // The music manager when it groups writes into transactions; else null.
    IMediaManagerPtr transaction() const { return m_transaction; }

    // The rows queued for this device (main thread).
    QList<std::shared_ptr<DownloadNode>> &tranferArray() { return m_tranferArray; }

    void syncLoadDeviceItemData(const Progress &progress = {});
    void asyncLoadDeviceItemData(Completion completion = {});
    void asyncLoadDevicePhotoData(Completion completion = {});
    void reloadMovieAlbums();
    void reloadPhotoAlbumVideos();
    // Reads the device's videos again on the record's queue and rebuilds the "Movies" album, so that
    // files added since the device connected are offered; completion then runs on the queue.
    void asyncReloadVideoAlbum(Completion completion = {});

    // Copies the node's file to its local path (blocking); nothing when a file is there already.
    void downloadMediaFile(ZQMediaNode &node);

    qint64 freeSizeInExternalCard() const;
    qint64 freeSizeInCard() const;
    bool isHasSpaceOnMobileDevice(qint64 bytes);
    qint64 getFreeSpaceSize();

    bool adjustDeviceScreenOffTimeout();
    void settingDeviceScreenOffUserDefaults();
    int getDeviceScreenOffTimeout();
    int setDeviceScreenOffTimeout(int milliseconds);
    int turnScreenOn();
    int turnScreenOff();
    // The user default that holds the user's consent for a serial number.
    static QString screenOffDefaultsKey(const QString &serialNumber);
    static inline const QString AutoTansferInSdcard = QStringLiteral("AutoTansferInSdcard");

    bool isLoaded() const;
    void setIsLoaded(bool on);
    bool isPhotoLoaded() const;
    void setIsPhotoLoaded(bool on);
    bool isForceLoad() const;
    void setIsForceLoad(bool on);
    ZQMediaListNodePtr cameraVideoNode() const;
    void setCameraVideoNode(const ZQMediaListNodePtr &node);

private:
    // Loads the manager and waits for it; one already loaded is loaded again only when forced (by
    // force or isForceLoad()). False when there is no manager or nothing was loaded.
    bool loadManager(const IMediaManagerPtr &manager, bool force = false);
    void loadStorage();
    QList<ZQMediaNodePtr> withKnownNodes(const QList<ZQMediaNodePtr> &fresh) const;
    QList<ZQMediaNodePtr> nodesOf(const IMediaManagerPtr &manager, const std::function<bool(const IMedia &)> &keep);

    const IMobileDevicePtr m_device;
    IMediaManagerPtr m_transaction;
    std::recursive_mutex m_syncObject; // serialises the loads
    mutable std::mutex m_fieldsMutex;
    bool m_isLoaded = false;
    bool m_isPhotoLoaded = false;
    bool m_isForceLoad = false;
    ZQMediaListNodePtr m_cameraVideoNode;
    QList<std::shared_ptr<DownloadNode>> m_tranferArray;
    std::unique_ptr<SerialQueue> m_loadDeviceDataQueue;
};

using ZQMobileDeviceItemPtr = std::shared_ptr<ZQMobileDeviceItem>;
