/*
 * Brings camcorder volumes and folders to the import windows as loaded sources. A volume arrives
 * on the listener thread through the filter, is searched by searchVolume until its clips are
 * settled, and then reaches the data source through requestLoadDiveceVideo; a folder gets there
 * through searchLoadDiveceVideo. The data source's reports are passed on to the delegates.
 * m_unsettled and m_followUpScheduled belong to the listener thread, the data source and the
 * delegates to the main thread, and onMainThread carries calls from one to the other.
 */
#include "CameraDeviceManager.h"

#include "AVCHDDiskFilter.h"
#include "AVCHDFolder.h"
#include "CameraDeviceManagerDelegate.h"
#include "CameraShowInfoDelegate.h"
#include "DiskListener.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "VolumeSource.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {

bool namedAvchd(const QString &name)
{
    return name.toUpper() == QLatin1String("AVCHD");
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The slot is a local static, so it is made at the first call and does not depend on the order in
// which the statics of other source files are set up.
std::unique_ptr<CameraDeviceManager> &sharedSlot()
{
    static std::unique_ptr<CameraDeviceManager> manager;
    return manager;
}

// A camcorder volume's search is repeated this often until its clips are settled (unchanged for
// SettleQuiet, or last written that long ago when first seen); a volume on which nothing changes for
// SettlePatience is given up.
constexpr std::chrono::milliseconds SettleInterval {500};
// At one search every 500 ms, this quiet time spans about four searches.
constexpr std::chrono::milliseconds SettleQuiet {2000};
// A clip file still empty this long after it was made is a leftover, not one being recorded.
constexpr std::chrono::milliseconds EmptyClipQuiet {10000};
constexpr std::chrono::milliseconds SettlePatience {60000};

} // namespace

CameraDeviceManager &CameraDeviceManager::sharedCameraDeviceManager()
{
    if (!sharedSlot())
        installShared(VolumeSource::createSystemVolumeSource());
    return *sharedSlot();
}

void CameraDeviceManager::installShared(std::unique_ptr<VolumeSource> volumes)
{
    sharedSlot() = std::make_unique<CameraDeviceManager>(std::move(volumes));
    // The listener thread and the bus connection must end while the application still exists.
    runWhenTheApplicationEnds([] { sharedSlot().reset(); });
}

void CameraDeviceManager::startSharedCameraDeviceManager(std::function<void(CameraDeviceManager &)> ready)
{
    if (sharedSlot()) {
        if (ready)
            ready(*sharedSlot());
        return;
    }
    VolumeSource::createSystemVolumeSourceInBackground([ready](std::unique_ptr<VolumeSource> volumes) {
        // Something may have asked for the manager in the meantime: that one stays.
        if (!sharedSlot())
            installShared(std::move(volumes));
        // The slot is filled by now, either by the line above or by whoever asked first, so the
        // dereference holds.
        if (ready)
            ready(*sharedSlot());
    });
}

bool CameraDeviceManager::sharedExists()
{
    return sharedSlot() != nullptr;
}

void CameraDeviceManager::setSharedCameraDeviceManager(std::unique_ptr<CameraDeviceManager> manager)
{
    // Assigning destroys the previous manager, whose destructor stops its listener.
    sharedSlot() = std::move(manager);
}

// Each of these members uses the one before it: the listener refers to the volumes and the filter
// to the listener. They are built in the order of their declaration in the class, so that order
// must stay as it is.
CameraDeviceManager::CameraDeviceManager(std::unique_ptr<VolumeSource> volumes, QObject *parent)
    : QObject(parent)
    , m_volumes(std::move(volumes))
    , m_listener(std::make_unique<DiskListener>(*m_volumes))
    , m_filter(std::make_unique<AVCHDDiskFilter>(*m_listener, static_cast<DiskListenerDelegate &>(*this)))
{
    // The listener starts last, because its thread may report a volume at once and the filter and
    // the data source's delegate must be in place by then.
    m_dataSource.setDelegate(this);
    m_listener->startListener();
}

CameraDeviceManager::~CameraDeviceManager()
{
    m_companions.clear();
    // No report may reach this object from the listener thread once its destruction has begun.
    m_listener->stopListener();
    m_dataSource.setDelegate(nullptr);
}

// For a card with PRIVATE/AVCHD on it, the card's root is accepted by the second loop and PRIVATE
// by the first, while the folder above the root is too far up. Direct entries are all compared
// before any subfolder is read.
bool CameraDeviceManager::isAVCHDFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isDir())
        return false;
    if (namedAvchd(info.fileName()))
        return true;
    const QStringList entries = entriesOf(path);
    for (const QString &entry : entries) {
        if (namedAvchd(entry))
            return true;
    }
    for (const QString &entry : entries) {
        const QString child = QDir(path).filePath(entry);
        if (!QFileInfo(child).isDir())
            continue;
        for (const QString &grandChild : entriesOf(child)) {
            if (namedAvchd(grandChild))
                return true;
        }
    }
    return false;
}

void CameraDeviceManager::addAVCHDFolder(const QString &path)
{
    m_folder = AVCHDFolder::create(path);
    m_folder->searchAVCHDVideoforDelegate(this);
}

void CameraDeviceManager::deleteAVCHDFolder(const QString &path)
{
    // The path is the identity and is compared as text, so /clips/cam/ is reduced to /clips/cam
    // before the lookup.
    m_dataSource.deleteAVCHDNotification(QDir::cleanPath(path));
}

void CameraDeviceManager::addDelegate(CameraDeviceManagerDelegate *delegate)
{
    // Null is ignored, and so is a delegate already in the list, which would otherwise hear every
    // report twice.
    if (delegate && std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void CameraDeviceManager::deleteDelegate(CameraDeviceManagerDelegate *delegate)
{
    std::erase(m_delegates, delegate);
}

int CameraDeviceManager::cameraMediaItemCount() const
{
    return m_dataSource.cameraMediaItemCount();
}

CameraMediaItemPtr CameraDeviceManager::cameraMediaItemAtIndex(int index) const
{
    return m_dataSource.cameraMediaItemAtIndex(index);
}

void CameraDeviceManager::cancelLoadCameraMediaVideo()
{
    m_dataSource.cancelLoadCameraMediaVideo();
}

void CameraDeviceManager::showCameraInfoForID(const QString &serialNumber)
{
    if (m_showInfoDelegate)
        m_showInfoDelegate->notifyShowCameraInfoForID(serialNumber);
}

void CameraDeviceManager::onMainThread(std::function<void(CameraDeviceManager &)> fn)
{
    // The token is taken on the calling thread but tested on the main thread. The manager is
    // destroyed there too, so it cannot vanish between the test and the call of fn.
    dispatchOnMainThread([this, alive = DiskItemDelegate::lifetimeToken(), fn = std::move(fn)] {
        if (!alive.expired())
            fn(*this);
    });
}

template<typename Fn> void CameraDeviceManager::tellDelegates(Fn fn)
{
    // Index by index, reading the size again: a delegate may add or remove delegates.
    for (size_t i = 0; i < m_delegates.size(); ++i)
        fn(*m_delegates[i]);
}

void CameraDeviceManager::didAddDisk(const DiskItemPtr &item)
{
    IM_Logger::info(
        QStringLiteral("**** didAddDisk = %1 , Name = %2 ****").arg(item->volumeURL(), item->productName()));
    // On the listener thread: a large volume holds up only the listener.
    searchVolume(item);
}

// Each pass ends in one of three ways: the clips are settled and the volume is announced, its
// patience has run out and it is dropped, or it stays in m_unsettled for another pass. The item
// must not refer to an element of m_unsettled, since the entry is erased while item is still
// needed.
void CameraDeviceManager::searchVolume(const DiskItemPtr &item)
{
    const auto snapshot = CameraVideoSearch::VideoSnapshot::of(item->searchDiskVideo());
    auto known = std::find_if(m_unsettled.begin(), m_unsettled.end(),
                              [&](const UnsettledVolume &v) { return v.item == item; });
    if (known == m_unsettled.end()) {
        m_unsettled.push_back(
            {item, CameraVideoSearch::ClipSettling(SettleQuiet, EmptyClipQuiet), QDeadlineTimer(SettlePatience)});
        known = std::prev(m_unsettled.end());
    }
    if (known->settling.look(snapshot)) {
        m_unsettled.erase(known);
        item->notifySearchDiskVideoFinished(this);
        return;
    }
    // Patience counts from the last change, not from the mount: a change seen at 40 seconds moves
    // the deadline to 100 seconds, so a long copy is not given up midway.
    if (known->settling.changed()) {
        known->patience = QDeadlineTimer(SettlePatience);
    } else if (known->patience.hasExpired()) {
        IM_Logger::info(QStringLiteral("No camcorder clips came on %1").arg(item->volumeURL()));
        m_unsettled.erase(known);
        return;
    }
    // One pending follow-up serves all unsettled volumes. Without the flag each volume would
    // schedule its own, and each of those would search every volume again.
    if (!m_followUpScheduled) {
        m_followUpScheduled = true;
        m_listener->runLater(SettleInterval, [this] { followUpVolumes(); });
    }
}

void CameraDeviceManager::followUpVolumes()
{
    // Cleared before the searches, so that searchVolume can schedule the next pass; left set, the
    // following up would end here.
    m_followUpScheduled = false;
    // The items are copied out because searchVolume erases entries from m_unsettled. The copies
    // also keep each item alive during its search.
    std::vector<DiskItemPtr> items;
    for (const UnsettledVolume &v : std::as_const(m_unsettled))
        items.push_back(v.item);
    for (const DiskItemPtr &item : items)
        searchVolume(item);
}

void CameraDeviceManager::didRemoveDisk(const DiskItemPtr &item)
{
    // Dropping the entry first ends the repeated searches of a volume that is gone. The removal is
    // sent on even for a volume that was never announced; the data source then finds nothing to
    // take out.
    std::erase_if(m_unsettled, [&](const UnsettledVolume &v) { return v.item == item; });
    const QString serialNumber = item->serialNumber();
    onMainThread([serialNumber](CameraDeviceManager &self) { self.m_dataSource.removeDiskNotification(serialNumber); });
}

void CameraDeviceManager::didUpdateDisk(const DiskItemPtr &)
{
    onMainThread([](CameraDeviceManager &self) { self.m_dataSource.updateDiskNotification(); });
}

void CameraDeviceManager::requestLoadDiveceVideo(const DiskItemPtr &item)
{
    // The start is reported first, because addDiskNotification may begin loading before it
    // returns.
    if (m_showInfoDelegate)
        m_showInfoDelegate->notifyStartCameraLoader();
    IM_Logger::info(QStringLiteral("**** requestLoadDiveceVideo serialNumber = %1 ****").arg(item->serialNumber()));
    m_dataSource.addDiskNotification(item);
}

void CameraDeviceManager::searchLoadDiveceVideo(const AVCHDFolderPtr &folder)
{
    // The same order matters here: a folder that is already loaded is reported as added from
    // within addAVCHDNotification, and its camera information must follow the start report.
    if (m_showInfoDelegate)
        m_showInfoDelegate->notifyStartCameraLoader();
    m_dataSource.addAVCHDNotification(folder);
}

void CameraDeviceManager::cameraDataSourceAddItem(const CameraMediaItemPtr &source)
{
    if (m_showInfoDelegate)
        m_showInfoDelegate->notifyShowCameraInfomation(source);
    tellDelegates([&](CameraDeviceManagerDelegate &d) { d.notifyMediaVideoAddItem(source); });
}

void CameraDeviceManager::cameraDataSourceDeleteItem(const CameraMediaItemPtr &source)
{
    tellDelegates([&](CameraDeviceManagerDelegate &d) { d.notifyMediaVideoDeleteItem(source); });
}

void CameraDeviceManager::notifyUpdataThumbnail(const CameraMediaItemPtr &source, const IM_MediaItemPtr &item)
{
    tellDelegates([&](CameraDeviceManagerDelegate &d) { d.notifyUpdataThumbnail(source, item); });
}

// When a loading volume is unplugged, this runs before cameraDataSourceDeleteItem, so the
// information display hears of the cancel before the import windows hear that the source is gone.
void CameraDeviceManager::notifyCancelCameraLoading()
{
    if (m_showInfoDelegate)
        m_showInfoDelegate->notifyCancelCameraLoader();
}
