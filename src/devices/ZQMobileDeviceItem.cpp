/*
 * Loads a device's media managers, turns its videos into the "Movies" album, copies files from it,
 * and works out its free space and, for Android, its screen timeout. Loads run on the caller's
 * thread or on the serial queue and hold m_syncObject throughout, while m_fieldsMutex covers only
 * a single read or write of a flag or of the album, so the getters still answer during a long
 * load. A load fills a manager first, then rebuilds the album from its folders, reusing the nodes
 * already known.
 */
#include "ZQMobileDeviceItem.h"

#include "CommonFunUI.h"
#include "DownloadNode.h"
#include "FormatSupportUtil.h"
#include "IM_Logger.h"
#include "SerialQueue.h"
#include "UserDefaults.h"

#include <QFileInfo>
#include <QHash>

ZQMobileDeviceItem::ZQMobileDeviceItem(IMobileDevicePtr device)
    : m_device(std::move(device))
    , m_loadDeviceDataQueue(std::make_unique<SerialQueue>(QStringLiteral("com.corvanta.Tonvale.loadDeviceDataQueue")))
{
    // The mask is tested for the bit of value 4 alone: 6 (4 + 2) passes, 3 (2 + 1) does not and
    // leaves m_transaction null.
    if (m_device) {
        IMediaManagerPtr music = m_device->musicManager();
        if (music && (music->supportSyncMethods() & 4))
            m_transaction = music;
    }
}

ZQMobileDeviceItem::~ZQMobileDeviceItem()
{
    // The queue's running load uses this record: wait for it before anything else goes.
    m_loadDeviceDataQueue->shutdown();
}

bool ZQMobileDeviceItem::isOnline() const
{
    return m_device && m_device->connectionStatus() == IMobileDevice::Connected;
}

int ZQMobileDeviceItem::connectStatus() const
{
    return m_device ? m_device->connectionStatus() : 0;
}

// Hands out a default DeviceInfo when there is no device, so the name, serial number, platform and
// version getters built on it need no null check of their own.
DeviceInfo ZQMobileDeviceItem::deviceInfo() const
{
    return m_device ? m_device->deviceInfo() : DeviceInfo();
}

QString ZQMobileDeviceItem::deviceName() const
{
    return deviceInfo().displayName;
}

QString ZQMobileDeviceItem::serialNumber() const
{
    return deviceInfo().serialNumber;
}

int ZQMobileDeviceItem::platform() const
{
    return deviceInfo().OSPlatform;
}

bool ZQMobileDeviceItem::isiPod() const
{
    return m_device && m_device->isiPodDevice();
}

Version ZQMobileDeviceItem::deviceVersion() const
{
    return Version::createFromString(deviceInfo().OSVersion);
}

// Each getter and setter locks for itself, so a test followed by a set is two separate steps. Code
// that needs both as one holds another lock around them, as syncLoadDeviceItemData does with
// m_syncObject.
#define ZQ_ITEM_FLAG(Type, getter, setter, member)                                                                     \
    Type ZQMobileDeviceItem::getter() const                                                                            \
    {                                                                                                                  \
        std::lock_guard lock(m_fieldsMutex);                                                                           \
        return member;                                                                                                 \
    }                                                                                                                  \
    void ZQMobileDeviceItem::setter(Type value)                                                                        \
    {                                                                                                                  \
        std::lock_guard lock(m_fieldsMutex);                                                                           \
        member = value;                                                                                                \
    }

ZQ_ITEM_FLAG(bool, isLoaded, setIsLoaded, m_isLoaded)
ZQ_ITEM_FLAG(bool, isPhotoLoaded, setIsPhotoLoaded, m_isPhotoLoaded)
ZQ_ITEM_FLAG(bool, isForceLoad, setIsForceLoad, m_isForceLoad)

#undef ZQ_ITEM_FLAG

ZQMediaListNodePtr ZQMobileDeviceItem::cameraVideoNode() const
{
    // The caller gets its own shared reference: an album it is still reading survives a reload
    // that puts a new one in its place.
    std::lock_guard lock(m_fieldsMutex);
    return m_cameraVideoNode;
}

void ZQMobileDeviceItem::setCameraVideoNode(const ZQMediaListNodePtr &node)
{
    std::lock_guard lock(m_fieldsMutex);
    m_cameraVideoNode = node;
}

bool ZQMobileDeviceItem::loadManager(const IMediaManagerPtr &manager, bool force)
{
    // State 2 is the one that counts as loaded here. With neither force nor isForceLoad() set, a
    // manager in that state returns false, which also tells the caller to skip rebuilding its
    // album.
    if (!manager || (!force && !isForceLoad() && manager->syncState() == 2))
        return false;
    if (IAsyncTaskPtr task = manager->load())
        task->waitDone();
    return true;
}

void ZQMobileDeviceItem::syncLoadDeviceItemData(const Progress &progress)
{
    {
        // Taken before isLoaded() is tested: a second caller waits for the running load, then
        // finds the flag set and does nothing. Progress callbacks inside this block run with the
        // lock held, so they must not wait for another thread that loads this record.
        std::lock_guard lock(m_syncObject);
        if (!isLoaded() && m_device) {
            loadManager(m_device->musicManager());
            bool complete = false;
            // Removal is checked again between managers because each load can take long. A device
            // pulled out midway leaves complete false, so m_isLoaded stays unset and a later call
            // starts over.
            if (!m_device->IsDeviceRemoved()) {
                if (progress)
                    progress(*this, CommonFunUI::randomFloatBetween(0.31f, 0.5f));
                if (loadManager(m_device->videoManager()))
                    reloadMovieAlbums();
                if (!m_device->IsDeviceRemoved()) {
                    if (progress)
                        progress(*this, CommonFunUI::randomFloatBetween(0.51f, 0.7f));
                    if (loadManager(m_device->photoManager())) {
                        reloadPhotoAlbumVideos();
                        setIsPhotoLoaded(true);
                    }
                    if (progress)
                        progress(*this, CommonFunUI::randomFloatBetween(0.71f, 0.9f));
                    complete = true;
                }
            }
            if (complete)
                setIsLoaded(true);
        }
    }
    // Sent on every path, also when the data was loaded before or the device went away: 1.0 means
    // the call is over, not that everything was read.
    if (progress)
        progress(*this, 1.0f);
}

void ZQMobileDeviceItem::asyncLoadDeviceItemData(Completion completion)
{
    // The task keeps a bare this, not a shared pointer. That holds only because the destructor
    // shuts the queue down before the members go.
    m_loadDeviceDataQueue->async([this, completion = std::move(completion)] {
        if (!isLoaded())
            syncLoadDeviceItemData();
        if (completion)
            completion();
    });
}

void ZQMobileDeviceItem::asyncLoadDevicePhotoData(Completion completion)
{
    // These early returns drop the completion without calling it, so a caller must not wait for it
    // with an iPod or a removed device.
    if (isiPod() || !m_device || m_device->IsDeviceRemoved())
        return;
    m_loadDeviceDataQueue->async([this, completion = std::move(completion)] {
        // Photos may have come in with a full load queued earlier; then only the completion runs.
        if (!isPhotoLoaded()) {
            std::lock_guard lock(m_syncObject);
            if (loadManager(m_device->photoManager())) {
                reloadPhotoAlbumVideos();
                setIsPhotoLoaded(true);
            }
        }
        if (completion)
            completion();
    });
}

void ZQMobileDeviceItem::asyncReloadVideoAlbum(Completion completion)
{
    m_loadDeviceDataQueue->async([this, completion = std::move(completion)] {
        if (m_device && !m_device->IsDeviceRemoved()) {
            std::lock_guard lock(m_syncObject);
            // On iOS the videos are taken from the photo manager, elsewhere from the video
            // manager. The load is forced, since a manager already in state 2 would otherwise be
            // skipped and new files missed.
            const bool iOS = platform() == IMobileDevice::iOS;
            if (loadManager(iOS ? m_device->photoManager() : m_device->videoManager(), true)) {
                if (iOS)
                    reloadPhotoAlbumVideos();
                else
                    reloadMovieAlbums();
            }
        }
        // Runs even if the device is gone or nothing could be loaded, so a waiting page always
        // hears back; the album is then the earlier one.
        if (completion)
            completion();
    });
}

// Matches nodes by device path and keeps the order of the fresh list. With A and B known and B and
// C fresh, the result is the old B and the new C; A is dropped.
QList<ZQMediaNodePtr> ZQMobileDeviceItem::withKnownNodes(const QList<ZQMediaNodePtr> &fresh) const
{
    // A file listed before keeps its node (its tick, its picture and the local path a copy goes to).
    QHash<QString, ZQMediaNodePtr> known;
    if (const ZQMediaListNodePtr album = cameraVideoNode()) {
        for (const ZQMediaNodePtr &node : album->mediaItems)
            known.insert(node->devicePath(), node);
    }
    QList<ZQMediaNodePtr> nodes;
    for (const ZQMediaNodePtr &node : fresh)
        nodes << known.value(node->devicePath(), node);
    return nodes;
}

// Flattens the manager's folders into one list, in folder order, leaving out null entries, those
// keep refuses and those no node could be made for. The manager is used without a null check, so
// callers test it first.
QList<ZQMediaNodePtr> ZQMobileDeviceItem::nodesOf(const IMediaManagerPtr &manager,
                                                  const std::function<bool(const IMedia &)> &keep)
{
    QList<ZQMediaNodePtr> nodes;
    const QString serial = serialNumber();
    for (const IMediaFolderPtr &folder : manager->folders()) {
        for (const IMediaPtr &media : folder->items()) {
            if (!media || !keep(*media))
                continue;
            if (ZQMediaNodePtr node = ZQMediaNode::createWithIMedia(media, serial)) {
                node->setIsiOSItem(platform() == IMobileDevice::iOS);
                nodes << node;
            }
        }
    }
    return nodes;
}

void ZQMobileDeviceItem::reloadMovieAlbums()
{
    // On another platform the album is left as it stands, not emptied, so this cannot wipe what
    // reloadPhotoAlbumVideos built for an iOS device.
    if (platform() != IMobileDevice::Android || !m_device->videoManager())
        return;
    auto album = std::make_shared<ZQMediaListNode>();
    album->listTitle = QStringLiteral("Movies");
    album->mediaItems = withKnownNodes(nodesOf(m_device->videoManager(), [](const IMedia &media) {
        // One of the four category bits is enough: 0x12 passes through 0x10 and 0x2, while 0x4
        // matches none. Entries with a zero id or a zero size are left out as well.
        return media.Id() != 0 && media.attributes() <= 7 && media.filesize() != 0 && media.dbSize() != 0
            && (media.category() & (0x10 | 0x2 | 0x1000 | 0x200)) != 0;
    }));
    // Published only once it is filled, so a reader on another thread gets either the whole old
    // album or the whole new one.
    setCameraVideoNode(album);
}

void ZQMobileDeviceItem::reloadPhotoAlbumVideos()
{
    if (platform() != IMobileDevice::iOS || !m_device->photoManager())
        return;
    auto album = std::make_shared<ZQMediaListNode>();
    album->listTitle = QStringLiteral("Movies");
    album->mediaItems = withKnownNodes(nodesOf(m_device->photoManager(), [](const IMedia &media) {
        // The suffix is the text after the last dot, so "clip.old.mov" is judged as "mov".
        return media.Id() != 0 && media.filesize() != 0 && media.dbSize() != 0
            && FormatSupportUtil::isiOSVideoSupportType(QFileInfo(media.path()).suffix());
    }));
    setCameraVideoNode(album);
}

void ZQMobileDeviceItem::downloadMediaFile(ZQMediaNode &node)
{
    const QString local = node.localPath();
    // A file already at the local path is not read again, whatever its content, and an empty path
    // means there is nowhere to copy to.
    if (m_device && !local.isEmpty() && !QFileInfo::exists(local)) {
        const int os = platform();
        if (os == IMobileDevice::iOS || os == IMobileDevice::Android) {
            if (IAsyncTaskPtr task = m_device->readFile(node.devicePath(), local, &node))
                task->waitDone();
        }
        if (os == IMobileDevice::Android && !QFileInfo::exists(local)) {
            // Older phones keep the same files under the legacy path.
            QString legacy = node.devicePath();
            // "/storage/emulated/0/DCIM/a.mp4" becomes "/storage/emulated/legacy/DCIM/a.mp4". A
            // path without that part stays the same and is simply tried a second time.
            legacy.replace(QStringLiteral("emulated/0/"), QStringLiteral("emulated/legacy/"));
            if (IAsyncTaskPtr task = m_device->readFile(legacy, local, &node))
                task->waitDone();
        }
    }
    // Set on every path, so a row waiting for this node can finish. It marks the end of the
    // attempt; whether the file arrived shows only in the local path.
    node.setExportProgress(100);
}

qint64 ZQMobileDeviceItem::freeSizeInExternalCard() const
{
    const DeviceStorageInfos storage = m_device ? m_device->deviceStorageInfos() : DeviceStorageInfos();
    return storage.externalCard ? storage.externalCard->freeSize() : 0;
}

qint64 ZQMobileDeviceItem::freeSizeInCard() const
{
    const DeviceStorageInfos storage = m_device ? m_device->deviceStorageInfos() : DeviceStorageInfos();
    if (!storage.card)
        return 0;
    // A card with a total of 99 or less is not counted as real storage, and the built-in memory
    // answers instead: total 0 with 5000 free in memory gives 5000. Without any card entry the
    // result is 0 and memory is not asked.
    if (storage.card->total > 99)
        return storage.card->freeSize();
    return storage.memory ? storage.memory->freeSize() : 0;
}

void ZQMobileDeviceItem::loadStorage()
{
    if (!m_device)
        return;
    if (IAsyncTaskPtr task = m_device->loadStorage())
        task->waitDone();
}

// Refreshes the storage figures first, so it blocks. With 2 free outside and 5 inside, iOS or the
// AutoTansferInSdcard setting gives 7, otherwise 2; an external card that is full or absent gives
// 5.
qint64 ZQMobileDeviceItem::getFreeSpaceSize()
{
    loadStorage();
    const qint64 external = freeSizeInExternalCard();
    const qint64 internal = freeSizeInCard();
    if (platform() == IMobileDevice::iOS || UserDefaults::standard().boolForKey(AutoTansferInSdcard))
        return external + internal;
    return external != 0 ? external : internal;
}

bool ZQMobileDeviceItem::isHasSpaceOnMobileDevice(qint64 bytes)
{
    const qint64 free = getFreeSpaceSize();
    IM_Logger::info(QStringLiteral("HasSpaceOnMobileDevice : deviceSpace %1 transferSize: %2").arg(free).arg(bytes));
    // An exact fit counts as enough; no reserve is kept back.
    return free >= bytes;
}

// Serial "ABC" gives "ABC_SettingOffTimeout", so consent is kept per phone. Writer and readers
// must all build the key here.
QString ZQMobileDeviceItem::screenOffDefaultsKey(const QString &serialNumber)
{
    return QStringLiteral("%1_SettingOffTimeout").arg(serialNumber);
}

void ZQMobileDeviceItem::settingDeviceScreenOffUserDefaults()
{
    if (platform() != IMobileDevice::Android)
        return;
    UserDefaults::standard().setObject(screenOffDefaultsKey(serialNumber()), true);
    UserDefaults::standard().synchronize();
}

// The tests that need no shell command come first. Version 4.2 itself is refused, as the
// comparison is strict, and without the stored consent the phone's setting is not touched.
bool ZQMobileDeviceItem::adjustDeviceScreenOffTimeout()
{
    if (!m_device || m_device->IsDeviceRemoved() || platform() != IMobileDevice::Android)
        return false;
    if (!(deviceVersion() > Version::createFromString(QStringLiteral("4.2"))))
        return false;
    if (!UserDefaults::standard().boolForKey(screenOffDefaultsKey(serialNumber())))
        return false;
    const int current = getDeviceScreenOffTimeout();
    // Milliseconds, so the ceiling is five minutes. 30000 is raised to 300000, while 600000 is
    // left alone so that a longer timeout is not cut short. An answer that is no number reads as 0
    // and stops here too.
    if (current < 1 || current > 300000)
        return false;
    return setDeviceScreenOffTimeout(300000) == 1;
}

int ZQMobileDeviceItem::getDeviceScreenOffTimeout()
{
    if (platform() != IMobileDevice::Android)
        return -1;
    return m_device
        ->pipeExecuteCmd({QStringLiteral("shell"), QStringLiteral("settings"), QStringLiteral("get"),
                          QStringLiteral("system"), QStringLiteral("screen_off_timeout")})
        .trimmed()
        .toInt();
}

int ZQMobileDeviceItem::setDeviceScreenOffTimeout(int milliseconds)
{
    if (platform() != IMobileDevice::Android)
        return -1;
    const QString output = m_device->pipeExecuteCmd(
        {QStringLiteral("shell"), QStringLiteral("settings"), QStringLiteral("put"), QStringLiteral("system"),
         QStringLiteral("screen_off_timeout"), QString::number(milliseconds)});
    // "settings put" prints nothing when it succeeds, so empty output is success (1) and any text
    // counts as failure (0); -1 is kept for other platforms.
    return output.trimmed().isEmpty() ? 1 : 0;
}

int ZQMobileDeviceItem::turnScreenOn()
{
    if (platform() != IMobileDevice::Android)
        return -1;
    const QString output = m_device->pipeExecuteCmd(
        {QStringLiteral("shell"), QStringLiteral("input"), QStringLiteral("keyevent"), QStringLiteral("224")});
    return output.trimmed().isEmpty() ? 1 : 0;
}

// Reads the answer as turnScreenOn does: 1 when the command printed nothing, 0 when it printed
// something, -1 when the device is not Android.
int ZQMobileDeviceItem::turnScreenOff()
{
    if (platform() != IMobileDevice::Android)
        return -1;
    const QString output = m_device->pipeExecuteCmd(
        {QStringLiteral("shell"), QStringLiteral("input"), QStringLiteral("keyevent"), QStringLiteral("223")});
    IM_Logger::info(output);
    return output.trimmed().isEmpty() ? 1 : 0;
}
