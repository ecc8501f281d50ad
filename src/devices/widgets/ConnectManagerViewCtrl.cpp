/*
 * Takes a device from selection to a loaded record and shows the page that fits each stage.
 * startConnectDevice makes the device current and registers this object as its delegate, connect()
 * runs on a worker, and mobileDeviceEndConnected receives the outcome. A failure leads to a
 * failure page; a success reads the device on another worker and then announces it on the main
 * thread. The current device and its record are shared between threads under m_mutex.
 */
#include "ConnectManagerViewCtrl.h"

#include "ConnectFailedViewCtrl.h"
#include "ConnectingViewCtrl.h"
#include "DeviceNotifications.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "KPXGaCollectManager.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "StartConnectViewCtrl.h"
#include "TransferDataItem.h"
#include "USBDebugViewCtrl.h"
#include "UserDefaults.h"
#include "ZQMobileDeviceDataSource.h"

#include <utility>

#include <QPointer>
#include <QVBoxLayout>

namespace {

// Gives the label used in the device analytics: 32 is "MTK", and a value not listed, such as 64,
// is "Other".
QString platformName(int platform)
{
    switch (platform) {
    case 0:
        return QStringLiteral("Unknown");
    case 1:
        return QStringLiteral("Android");
    case 2:
        return QStringLiteral("iOS");
    case 32:
        return QStringLiteral("MTK");
    case 128:
        return QStringLiteral("iPod");
    default:
        return QStringLiteral("Other");
    }
}

void sendConnectState(IMobileDevice &device, const QString &label)
{
    TransferDataItem::sendAnalytics(QStringLiteral("Transfer_Connect_State"), label);
    KPXGaCollectManager::collectTranferConnectState(device.deviceInfo().serialNumber, label);
}

QString deviceLogName(IMobileDevice &device)
{
    return QStringLiteral("%1 OSPlatform:%2").arg(device.deviceInfo().serialNumber).arg(device.OSPlatform());
}

} // namespace

ConnectManagerViewCtrl::ConnectManagerViewCtrl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ConnectManagerViewCtrl"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ConnectManagerViewCtrl::~ConnectManagerViewCtrl()
{
    // The failure page is a child widget and is destroyed after this body, so its pointer back
    // here is cleared first. The device may outlive this object, but its delegate is cleared only
    // if it is still this one: another owner may have taken over.
    if (m_connectFailedViewCtrl)
        m_connectFailedViewCtrl->setDelegate(nullptr);
    if (IMobileDevicePtr device = currentDevice(); device && device->deviceDelegate() == this)
        device->setDeviceDelegate(nullptr);
}

IMobileDevicePtr ConnectManagerViewCtrl::currentDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_currentDevice;
}

ZQMobileDeviceItemPtr ConnectManagerViewCtrl::curDeviceItem() const
{
    std::lock_guard lock(m_mutex);
    return m_curDeviceItem;
}

void ConnectManagerViewCtrl::setCurrentDevice(const IMobileDevicePtr &device)
{
    IMobileDevicePtr previous;
    {
        std::lock_guard lock(m_mutex);
        // Only the swap happens under the lock. The old device is called after it is released, so
        // no device code runs while m_mutex is held.
        previous = std::exchange(m_currentDevice, device);
    }
    // Only the current device reports here: the one it replaces no longer does.
    if (previous && previous != device && previous->deviceDelegate() == this)
        previous->setDeviceDelegate(nullptr);
}

void ConnectManagerViewCtrl::setContentView(QWidget *page)
{
    // Widgets may be touched on the main thread only, so a call from elsewhere is posted there.
    // Both pointers are guarded, as the controller or the page may be deleted before the posted
    // call runs.
    if (!isMainThread()) {
        QPointer<ConnectManagerViewCtrl> self(this);
        QPointer<QWidget> target(page);
        dispatchOnMainThread([self, target] {
            if (self && target)
                self->setContentView(target);
        });
        return;
    }
    // Direct children only: a deeper search would also hide the labels and buttons inside the
    // pages. Old pages are hidden rather than deleted because the goTo methods use them again.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != page) {
            layout()->removeWidget(child);
            child->hide();
        }
    }
    layout()->addWidget(page);
    page->show();
    m_currentPage = page;
}

// Order matters: the device becomes current and gets its delegate before any connect starts, so
// the outcome reaches this object and is recognised as belonging to the current device.
void ConnectManagerViewCtrl::startConnectDevice(const ZQMobileDeviceItemPtr &record)
{
    if (!record || !record->mobileDevice()) {
        stopAnimation();
        goToStartConnectView();
        return;
    }
    const IMobileDevicePtr device = record->mobileDevice();
    setCurrentDevice(device);
    device->setDeviceDelegate(this);
    IM_Logger::info(QStringLiteral("connectionStatus:%1 connectPrepareCheck:%2")
                        .arg(device->connectionStatus())
                        .arg(device->connectPrepareCheck()));
    const int status = device->connectionStatus();
    // A connection that exists or is under way is not started twice; only the waiting page is
    // shown.
    if (status == IMobileDevice::Connected || status == IMobileDevice::Connecting) {
        goToConnectingView();
        return;
    }
    // A car skips the prepare check and the USB debugging page.
    if (device->OSPlatform() == IMobileDevice::Car) {
        tryConnectDevice(device);
        return;
    }
    if (device->connectionMode() == 0)
        device->expectInterfaceStatus();
    // Only Android is stopped by a check result other than 15. Another platform with, say, 7 still
    // goes on to connect and reports its trouble through mobileDeviceEndConnected.
    if (device->connectPrepareCheck() != 15 && device->OSPlatform() == IMobileDevice::Android) {
        sendConnectState(*device, QStringLiteral("Failed"));
        goToUSBDebugView();
        return;
    }
    tryConnectDevice(device);
}

// Connects without showing a waiting page or the USB debugging page. A device that is not ready,
// already online or already connecting still becomes the current one, but no connect is started. A
// failed attempt does bring up the failure page.
void ConnectManagerViewCtrl::silentConnectDevice(const ZQMobileDeviceItemPtr &record)
{
    if (!record || !record->mobileDevice())
        return;
    const IMobileDevicePtr device = record->mobileDevice();
    setCurrentDevice(device);
    device->setDeviceDelegate(this);
    if (device->connectPrepareCheck() == 15 && !record->isOnline()
        && record->connectStatus() != IMobileDevice::Connecting)
        GlobalQueue::async([device] { device->connect(); });
}

void ConnectManagerViewCtrl::tryConnectDevice(const IMobileDevicePtr &device)
{
    if (!device)
        return;
    goToConnectingView();
    // connect() may block, so it leaves the main thread. The task holds the device and not this
    // controller, so the controller can go away while it runs.
    GlobalQueue::async([device] { device->connect(); });
}

void ConnectManagerViewCtrl::reconnectDevice()
{
    tryConnectDevice(currentDevice());
}

// Pages are created on first use and kept as children, so going back to one shows the same widget
// again.
void ConnectManagerViewCtrl::goToStartConnectView()
{
    if (!m_startConnectViewCtrl)
        m_startConnectViewCtrl = new StartConnectViewCtrl(this);
    setContentView(m_startConnectViewCtrl);
    if (m_isShowUSBCameraSupport)
        m_startConnectViewCtrl->showUSBCameraSupport();
}

void ConnectManagerViewCtrl::goToConnectingView()
{
    if (!m_connectingViewCtrl)
        m_connectingViewCtrl = new ConnectingViewCtrl(this);
    setContentView(m_connectingViewCtrl);
    m_connectingViewCtrl->startConnectAnimation();
}

void ConnectManagerViewCtrl::goToUSBDebugView()
{
    if (!m_usbDebugViewCtrl)
        m_usbDebugViewCtrl = new USBDebugViewCtrl(this);
    setContentView(m_usbDebugViewCtrl);
    m_usbDebugViewCtrl->changeTabview(nullptr);
}

void ConnectManagerViewCtrl::goToConnectFailedView(int type)
{
    if (!m_connectFailedViewCtrl)
        m_connectFailedViewCtrl = new ConnectFailedViewCtrl(this);
    m_connectFailedViewCtrl->setDelegate(this);
    m_connectFailedViewCtrl->swithViewWithType(type);
    setContentView(m_connectFailedViewCtrl);
}

void ConnectManagerViewCtrl::stopAnimation()
{
    if (m_connectingViewCtrl)
        m_connectingViewCtrl->stopConnectAnimation();
}

// Picks the page index of ConnectFailedViewCtrl. NotAuthorised gives 4 on iOS and 1 elsewhere, and
// 1 also makes mobileDeviceEndConnected wait for the device to become ready. Unlisted states get
// the generic page 0.
int ConnectManagerViewCtrl::failedViewTypeFor(int status, int platform)
{
    switch (status) {
    case IMobileDevice::Asleep:
        return 2;
    case IMobileDevice::Locked:
        return 3;
    case IMobileDevice::NotAuthorised:
        return platform == IMobileDevice::iOS ? 4 : 1;
    default:
        return 0;
    }
}

// Blocks on each load in turn, so it belongs on a worker. The info has to be in before
// deviceInfo() is read for the reports; storage is read on every connection, while info and
// statistics are skipped when already in state 2.
void ConnectManagerViewCtrl::loadDeviceInfo(IMobileDevice &device)
{
    if (device.infoSyncState() != 2) {
        if (IAsyncTaskPtr task = device.loadInfo())
            task->waitDone();
    }
    if (IAsyncTaskPtr task = device.loadStorage())
        task->waitDone();
    const DeviceInfo info = device.deviceInfo();
    // Platform 1, brand "X" and version "9" are sent as "Android_X_9".
    TransferDataItem::sendAnalytics(QStringLiteral("Deviceinfo"),
                                    platformName(info.OSPlatform)
                                        + QStringLiteral("_%1_%2").arg(info.brand, info.OSVersion));
    KPXGaCollectManager::collectDeviceInfo({info.serialNumber, {}, info.brand, info.OSVersion, info.OSPlatform});
    if (device.statisticsSyncState() != 2) {
        if (IAsyncTaskPtr task = device.loadStatistics())
            task->waitDone();
    }
}

void ConnectManagerViewCtrl::mobileDeviceEndConnected(IMobileDevice &device)
{
    IM_Logger::info(QStringLiteral("ConnectManagerViewCtrl mobileDeviceEndConnected:%1").arg(deviceLogName(device)));
    if (device.IsDeviceRemoved())
        return;
    const IMobileDevicePtr current = currentDevice();
    // Compared by address: a device that was replaced while it was connecting still reports here,
    // but must not change the page.
    const bool isCurrent = current.get() == &device;
    std::weak_ptr<int> alive = m_alive;
    QPointer<ConnectManagerViewCtrl> self(this);
    if (device.connectionStatus() != IMobileDevice::Connected) {
        IM_Logger::debug(
            QStringLiteral("ConnectManagerViewCtrl mobileDeviceEndConnected failed: %1").arg(deviceLogName(device)));
        sendConnectState(device, QStringLiteral("Failed"));
        // The failure of another device is counted in the analytics, but neither posted nor shown.
        if (!isCurrent)
            return;
        NotificationCenter::defaultCenter().post(DeviceNotifications::MobileDeviceConnectEndAndFailed, &device);
        // Worked out now and captured as a number: device is only a reference and may be gone when
        // the main thread gets to the task.
        const int type = failedViewTypeFor(device.connectionStatus(), device.deviceInfo().OSPlatform);
        dispatchOnMainThread([self, type] {
            if (!self)
                return;
            self->goToConnectFailedView(type);
            self->stopAnimation();
        });
        if (type == 1) {
            // Tried again by itself once the user allows this computer on the phone. The device keeps
            // the handler, so the handler must not keep the device: a phone unplugged before it was
            // allowed would never be freed.
            std::weak_ptr<IMobileDevice> retry = current;
            device.waitReady([self, alive, retry] {
                // tryConnectDevice changes the page, so it has to run on the main thread. Device
                // and controller are checked there, since either can go away between the two
                // steps.
                dispatchOnMainThread([self, alive, retry] {
                    const IMobileDevicePtr again = retry.lock();
                    if (again && alive.lock() && self)
                        self->tryConnectDevice(again);
                });
                return true;
            });
        }
        return;
    }
    sendConnectState(device, QStringLiteral("Success"));
    const ZQMobileDeviceItemPtr record = ZQMobileDeviceDataSource::share().findDevicesItem(&device);
    // The device has no record in the list, for instance because it was taken out meanwhile. There
    // is nothing to load into, so the current record is cleared and no success is posted.
    if (!record) {
        std::lock_guard lock(m_mutex);
        m_curDeviceItem = nullptr;
        return;
    }
    // The phone is read on a worker of its own: this message holds the device's delegate, and the
    // pages must be free to let go of the device (or go away) while a slow phone is being read.
    GlobalQueue::async([self, alive, record] {
        const IMobileDevicePtr connected = record->mobileDevice();
        loadDeviceInfo(*connected);
        // Reading the info can take long; a phone unplugged meanwhile is not read any further.
        if (connected->IsDeviceRemoved())
            return;
        record->syncLoadDeviceItemData();
        record->adjustDeviceScreenOffTimeout();
        dispatchOnMainThread([self, alive, record, connected] {
            // The user may have picked another device during the load. The data stays in its
            // record, but the device is no longer announced as the connected one.
            if (!alive.lock() || !self || connected->IsDeviceRemoved() || self->currentDevice() != connected)
                return;
            {
                std::lock_guard lock(self->m_mutex);
                // Set before the notification, so observers that ask curDeviceItem() already get
                // this record. The lock is released before posting, because curDeviceItem() takes
                // it too.
                self->m_curDeviceItem = record;
            }
            self->stopAnimation();
            NotificationCenter::defaultCenter().post(DeviceNotifications::MobileDeviceConnectSuccessed, record.get());
        });
    });
}

// Only passes the news on: the page, the current device and the current record are left as they
// are here.
void ConnectManagerViewCtrl::mobileDeviceDisConnected(IMobileDevice &device)
{
    IM_Logger::info(QStringLiteral("ConnectManagerViewCtrl mobileDeviceDisConnected:%1").arg(deviceLogName(device)));
    NotificationCenter::defaultCenter().post(DeviceNotifications::MobileDeviceDisConnected, &device);
}

// True only for the current device, on Android, with consent stored for its serial number. The
// default is read on each call, so a changed answer counts from the next one.
bool ConnectManagerViewCtrl::mobileDevicePreventScreenOff(IMobileDevice &device)
{
    const IMobileDevicePtr current = currentDevice();
    return current && current.get() == &device && current->OSPlatform() == IMobileDevice::Android
        && UserDefaults::standard().boolForKey(
            ZQMobileDeviceItem::screenOffDefaultsKey(device.deviceInfo().serialNumber));
}
