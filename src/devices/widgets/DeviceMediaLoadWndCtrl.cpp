/*
 * Lets the user browse one source, a phone record or a camcorder, and passes what is ticked to the
 * delegate. startShowView picks the source; the show functions fill m_deviceMedias, from which the
 * list and the thumbnails take their rows. Nested stacks decide what is seen: the body holds the
 * browse page, the player or the bare connect page, and inside the browse page sit the media or
 * connect page, then list or thumbnails. openModal attaches the window to its device sources and
 * done detaches it. Hub events reach the widgets through onMain, which drops them once the window
 * is detached.
 */
#include "DeviceMediaLoadWndCtrl.h"

#include "AppShortcuts.h"
#include "CameraClipNode.h"
#include "CameraDeviceManager.h"
#include "CameraWindowController.h"
#include "ConnectManagerViewCtrl.h"
#include "DeviceDisconnectPrompt.h"
#include "DeviceImageBrowserViewCrtl.h"
#include "DeviceMediaAddCtrl.h"
#include "DeviceMediaLoadDelegate.h"
#include "DeviceMediaTableViewCtrl.h"
#include "DeviceMediaTexts.h"
#include "DeviceNotifications.h"
#include "DeviceSwitchButton.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MTPlayerViewController.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "QelDeviceHub.h"
#include "ThemeColor.h"
#include "TransferViewCtrl.h"
#include "UIManager.h"
#include "WidgetHelpers.h"
#include "ZQMobileDeviceDataSource.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kBarHeight = 44;

QWidget *loadWndBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setFixedHeight(kBarHeight);
    // theme's #deviceLoadBar rule finds the bar by this name, and WA_StyledBackground makes a bare
    // QWidget paint the rule's background and border.
    bar->setObjectName(QStringLiteral("deviceLoadBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    return bar;
}

QToolButton *presentationButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(28, 24);
    button->setIconSize(QSize(18, 18));
    button->setAccessibleName(name);
    return button;
}

// The first picture serves the off state and the second is added for On, so a checkable button
// changes its picture by itself when it is checked or unchecked.
QIcon presentationIcon(const QString &off, const QString &on)
{
    QIcon icon(QPixmap::fromImage(UIManager::sliceNamedInMain(off)));
    icon.addPixmap(QPixmap::fromImage(UIManager::sliceNamedInMain(on)), QIcon::Normal, QIcon::On);
    return icon;
}

} // namespace

// A null hub or camera manager selects the shared instance. Passing others lets the window run
// against separate device sources; the window does not delete them.
DeviceMediaLoadWndCtrl::DeviceMediaLoadWndCtrl(QWidget *parent, QelDeviceHub *hub, CameraDeviceManager *cameras)
    : QDialog(parent)
    , m_hub(hub ? hub : &QelDeviceHub::defaultManager())
    , m_cameras(cameras ? cameras : &CameraDeviceManager::sharedCameraDeviceManager())
{
    setObjectName(QStringLiteral("DeviceMediaLoadWndCtrl"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QString());
    resize(760, 520);
    // The application's Quit sits in the main window's menu, whose shortcut this modal window holds
    // back: the window answers it itself, and quitting closes it like every other window.
    auto *quit = new QShortcut(AppShortcuts::quit(), this);
    // Queued, so that the quit runs from the event loop after the shortcut's own delivery has
    // returned.
    QObject::connect(quit, &QShortcut::activated, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    m_boxBody = new QWidget(this);
    m_bodyStack = new QStackedLayout(m_boxBody);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_boxBody);

    m_viewLoadDevice = new QWidget(m_boxBody);
    m_boxBanner = loadWndBar(m_viewLoadDevice);
    m_btnDeviceList = new DeviceSwitchButton(m_boxBanner);
    QFont titleFont = m_btnDeviceList->font();
    titleFont.setPointSize(13);
    m_btnDeviceList->setFont(titleFont);
    // One menu serves for the window's whole life. freshDevceListArrow refills it and attaches it
    // to the button or takes it off.
    m_deviceMenu = new QMenu(m_btnDeviceList);
    m_btnList = presentationButton(m_boxBanner, Localizer::string(QStringLiteral("List")));
    m_btnThumb = presentationButton(m_boxBanner, Localizer::string(QStringLiteral("Thumbnails")));
    // clicked is used rather than toggled: the setChecked calls in the switch functions do not
    // emit it, so they cannot lead back into clickSwitchPreviewView.
    QObject::connect(m_btnList, &QToolButton::clicked, this, [this] { clickSwitchPreviewView(m_btnList); });
    QObject::connect(m_btnThumb, &QToolButton::clicked, this, [this] { clickSwitchPreviewView(m_btnThumb); });
    auto *top = new QHBoxLayout(m_boxBanner);
    top->setContentsMargins(12, 0, 12, 0);
    top->addWidget(m_btnDeviceList);
    top->addStretch();
    top->addWidget(m_btnList);
    top->addWidget(m_btnThumb);

    m_boxDeviceSwitch = new QWidget(m_viewLoadDevice);
    m_switchStack = new QStackedLayout(m_boxDeviceSwitch);
    m_viewDeviceData = new QWidget(m_boxDeviceSwitch);
    m_boxMediaView = new QWidget(m_viewDeviceData);
    m_mediaStack = new QStackedLayout(m_boxMediaView);
    auto *data = new QVBoxLayout(m_viewDeviceData);
    data->setContentsMargins(0, 0, 0, 0);
    data->addWidget(m_boxMediaView);
    m_switchStack->addWidget(m_viewDeviceData);

    m_buttonBanner = loadWndBar(m_viewLoadDevice);
    m_lblStatusInfo = new QLabel(m_buttonBanner);
    QFont statusFont = m_lblStatusInfo->font();
    statusFont.setPointSize(13);
    m_lblStatusInfo->setFont(statusFont);
    m_btnAddToConvert = new MGHoverButton(m_buttonBanner);
    m_btnAddToConvert->setButtonDisplayType(5);
    m_btnAddToConvert->setTitle(Localizer::string(QStringLiteral("Add To List")));
    m_btnAddToConvert->setAccessibleName(m_btnAddToConvert->title());
    // The width follows the translated title: one 70 pixels wide gives a button of at least 110.
    m_btnAddToConvert->setMinimumSize(QFontMetrics(font()).horizontalAdvance(m_btnAddToConvert->title()) + 40, 28);
    QObject::connect(m_btnAddToConvert, &QAbstractButton::clicked, this, [this] { clickAddToConvertBtn(); });
    auto *bottom = new QHBoxLayout(m_buttonBanner);
    bottom->setContentsMargins(12, 0, 12, 0);
    bottom->addWidget(m_lblStatusInfo, 1);
    bottom->addWidget(m_btnAddToConvert);

    auto *load = new QVBoxLayout(m_viewLoadDevice);
    load->setContentsMargins(0, 0, 0, 0);
    load->setSpacing(0);
    load->addWidget(m_boxBanner);
    load->addWidget(m_boxDeviceSwitch, 1);
    load->addWidget(m_buttonBanner);
    m_bodyStack->addWidget(m_viewLoadDevice);
    theme();
}

DeviceMediaLoadWndCtrl::~DeviceMediaLoadWndCtrl()
{
    // An adding dialog that outlives the window hands its items to nobody.
    if (m_addCtrl)
        m_addCtrl->setDelegate(nullptr);
    // done has normally detached the window already, and a second call returns at once. This
    // covers a window destroyed without being closed through done, whose sources would keep a
    // dangling pointer.
    detach();
    m_delegate = nullptr;
}

void DeviceMediaLoadWndCtrl::theme()
{
    const QColor background = ThemeColor::backgroundColor().resolvedThemeColor();
    const QColor text = ThemeColor::commonTextColor().resolvedThemeColor();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    setPalette(palette);
    setAutoFillBackground(true);
    // The rules name the two bars and the labels and tool buttons inside them, so the pages
    // between the bars keep their own look.
    setStyleSheet(
        QStringLiteral("#deviceLoadBar { background: %1; border: 1px solid %2; } "
                       "#deviceLoadBar QLabel, #deviceLoadBar QToolButton { color: %3; }")
            .arg(background.name(), ThemeColor::mediaInfoboxLineColor().resolvedThemeColor().name(), text.name()));
    m_btnList->setIcon(presentationIcon(QStringLiteral("Slice-picture-266_"), QStringLiteral("Slice-picture-270_")));
    m_btnThumb->setIcon(presentationIcon(QStringLiteral("Slice-picture-272_"), QStringLiteral("Slice-picture-276_")));
    // Both media views are created on first use, so either can still be null; the constructor
    // calls theme before there is one.
    if (m_tableViewCtrl)
        m_tableViewCtrl->theme();
    if (m_imageBrowserViewCtrl)
        m_imageBrowserViewCtrl->theme();
}

void DeviceMediaLoadWndCtrl::attach()
{
    // Attaching twice would register the window twice and, worse, store the window itself as the
    // previous show-info delegate, so that detach would put it back.
    if (m_attached)
        return;
    m_attached = true;
    m_hub->addDeletegate(this);
    m_cameras->addDelegate(this);
    // The camera manager has a single show-info slot. Its holder is remembered and gets it back in
    // detach.
    m_previousShowInfo = m_cameras->showInfoDelegate();
    m_cameras->setShowInfoDelegate(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    m_observers.push_back(
        center.addObserver(DeviceNotifications::MobileDeviceConnectSuccessed, nullptr,
                           [this](const Notification &n) { mobileDeviceConnectSuccessed(n.object); }));
    // Posted on the framework's thread.
    m_observers.push_back(
        center.addObserver(DeviceNotifications::MobileDeviceDisConnected, nullptr, [this](const Notification &n) {
            // The pointer value is copied because the notification may be gone when the queued
            // call runs. It serves as a key for finding the record.
            const void *device = n.object;
            onMain([device](DeviceMediaLoadWndCtrl &self) { self.mobileDeviceDisConnected(device); });
        }));
}

void DeviceMediaLoadWndCtrl::detach()
{
    if (!m_attached)
        return;
    // Cleared first, so that calls already queued by onMain find the window detached and do
    // nothing.
    m_attached = false;
    m_observers.clear();
    m_hub->removeDelegate(this);
    m_cameras->deleteDelegate(this);
    // The slot is given back only if this window still holds it. Had another object taken it
    // meanwhile, restoring the old delegate would push that one out.
    if (m_cameras->showInfoDelegate() == this)
        m_cameras->setShowInfoDelegate(m_previousShowInfo);
    m_previousShowInfo = nullptr;
}

// Runs fn on the main thread if the window is still there and attached by then. The weak token and
// the QPointer cover a destroyed window, and m_attached covers one that was closed but still
// exists. Callers must not count on fn having run when this returns.
void DeviceMediaLoadWndCtrl::onMain(std::function<void(DeviceMediaLoadWndCtrl &)> fn)
{
    std::weak_ptr<int> alive = m_alive;
    QPointer<DeviceMediaLoadWndCtrl> self(this);
    dispatchOnMainThread([alive, self, fn = std::move(fn)] {
        if (alive.lock() && self && self->m_attached)
            fn(*self);
    });
}

int DeviceMediaLoadWndCtrl::runModal(const QRect &parentRect, bool isMobileDevice)
{
    openModal(parentRect, isMobileDevice);
    return exec();
}

void DeviceMediaLoadWndCtrl::openModal(const QRect &parentRect, bool isMobileDevice)
{
    m_parentRect = parentRect;
    WidgetHelpers::moveWindowToCenter(this, parentRect);
    // Has to be set before startShowView, which decides by it whether a camcorder goes before a
    // phone.
    m_isMobleDevice = isMobileDevice;
    // The window shows no title; assistive tools read it by what it adds from.
    setAccessibleName(
        Localizer::string(isMobileDevice ? QStringLiteral("Add from Device") : QStringLiteral("Add from Camcorder")));
    // Comes before the pages are built, so a device that arrives or leaves in the meantime is
    // reported and not missed.
    attach();
    // The menu offers every connected phone, also those no page has taken up yet.
    for (const IMobileDevicePtr &device : m_hub->getConnectDevices()) {
        if (!device->isiPodDevice())
            ZQMobileDeviceDataSource::share().addDeviceItem(device);
    }
    startShowView();
    // Repeated here because startShowView may have just created the list view, which the
    // constructor's call could not colour.
    theme();
    setWindowModality(Qt::ApplicationModal);
    open();
}

void DeviceMediaLoadWndCtrl::done(int code)
{
    // The player stops with the window; the window leaves the hub, the notifications and the cameras.
    if (m_playerViewCtrl && bodyContent() == m_playerViewCtrl->view())
        m_playerViewCtrl->close();
    // Also invalidates a media load still running in the background, so its result cannot start
    // the player in a closed window.
    playDidStop();
    closeCameraSheet();
    detach();
    // Comes last: it hides the window and emits finished, and by then the device sources no longer
    // know the window.
    QDialog::done(code);
}

// Hub callbacks may read and change the current record away from the main thread, hence the lock.
// The returned pointer is a copy that keeps the record alive for the caller even if another one
// becomes current.
ZQMobileDeviceItemPtr DeviceMediaLoadWndCtrl::curDeviceItem() const
{
    std::lock_guard lock(m_mutex);
    return m_curDeviceItem;
}

void DeviceMediaLoadWndCtrl::setCurDeviceItem(const ZQMobileDeviceItemPtr &item)
{
    std::lock_guard lock(m_mutex);
    m_curDeviceItem = item;
}

// Returns a copy of the list, so callers can loop over it while a reload replaces the stored one.
QList<ZQMediaNodePtr> DeviceMediaLoadWndCtrl::deviceMedias() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceMedias;
}

void DeviceMediaLoadWndCtrl::setDeviceMedias(const QList<ZQMediaNodePtr> &medias)
{
    std::lock_guard lock(m_mutex);
    m_deviceMedias = medias;
}

QWidget *DeviceMediaLoadWndCtrl::bodyContent() const
{
    return m_bodyStack->currentWidget();
}

QWidget *DeviceMediaLoadWndCtrl::deviceSwitchContent() const
{
    return m_switchStack->currentWidget();
}

QString DeviceMediaLoadWndCtrl::statusText() const
{
    return m_lblStatusInfo->text();
}

// A page joins the stack the first time it is shown, when indexOf gives -1, and later calls just
// bring it to the front.
void DeviceMediaLoadWndCtrl::setBodyContent(QWidget *view)
{
    if (m_bodyStack->indexOf(view) < 0)
        m_bodyStack->addWidget(view);
    m_bodyStack->setCurrentWidget(view);
}

void DeviceMediaLoadWndCtrl::setDeviceSwitchContent(QWidget *view)
{
    if (m_switchStack->indexOf(view) < 0)
        m_switchStack->addWidget(view);
    m_switchStack->setCurrentWidget(view);
}

// False also when the window is open but the player or the full-size connect page covers the
// browse page. Callers use it to skip refreshing a menu nobody sees.
bool DeviceMediaLoadWndCtrl::isLoadDeviceInWindow() const
{
    return isVisible() && bodyContent() == m_viewLoadDevice;
}

void DeviceMediaLoadWndCtrl::setPresentationButtonsHidden(bool hidden)
{
    m_btnList->setHidden(hidden);
    m_btnThumb->setHidden(hidden);
}

// Chooses the source in a fixed order: a camcorder if the window was opened for camcorders and one
// is connected, then the current phone, then the first camcorder after all, and last the connect
// page. Opened for phones with no phone record but one camcorder, it shows that camcorder.
void DeviceMediaLoadWndCtrl::startShowView()
{
    if (!m_isMobleDevice && m_cameras->cameraMediaItemCount() > 0) {
        m_curCameraDevice = m_cameras->cameraMediaItemAtIndex(0);
        setCurDeviceItem(nullptr);
        showCameraDeviceMediaView();
        return;
    }
    // A record left from an earlier call is kept. Otherwise the one the rest of the program last
    // made current is taken up.
    if (!curDeviceItem())
        setCurDeviceItem(ZQMobileDeviceDataSource::share().curDeviceItem());
    if (const ZQMobileDeviceItemPtr current = curDeviceItem()) {
        m_curCameraDevice.reset();
        if (current->isOnline())
            showDeviceMediaView();
        else
            showConnectDeviceView();
        return;
    }
    if (m_cameras->cameraMediaItemCount() > 0) {
        m_curCameraDevice = m_cameras->cameraMediaItemAtIndex(0);
        showCameraDeviceMediaView();
        return;
    }
    showConnectDeviceView();
}

// Shows the current phone's videos from its record and then, if readAgain is set and the record
// had been loaded, reads the album again in the background. Without a current phone it does
// nothing.
void DeviceMediaLoadWndCtrl::showDeviceMediaView(bool readAgain)
{
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    if (!current)
        return;
    const ZQMediaListNodePtr album = current->cameraVideoNode();
    // A phone without a video album shows as an empty list.
    setDeviceMedias(album ? album->mediaItems : QList<ZQMediaNodePtr>());
    setDeviceListButtonTitle(current->mobileDevice());
    setBodyContent(m_viewLoadDevice);
    setDeviceSwitchContent(m_viewDeviceData);
    setPresentationButtonsHidden(false);
    switchToListView();
    // What the device held when it was read is shown at once. A record read earlier is read again, so
    // that files added since then are offered too; one that has just been read is not.
    if (!readAgain || !current->isLoaded())
        return;
    // The callback holds the record weakly, so a slow read does not keep a removed phone's record
    // alive.
    std::weak_ptr<ZQMobileDeviceItem> weakRecord = current;
    std::weak_ptr<int> alive = m_alive;
    QPointer<DeviceMediaLoadWndCtrl> self(this);
    current->asyncReloadVideoAlbum([alive, self, weakRecord] {
        // The read may end on another thread, so the checks and the update are moved to the main
        // thread.
        dispatchOnMainThread([alive, self, weakRecord] {
            const ZQMobileDeviceItemPtr record = weakRecord.lock();
            // Time has passed since the read began. If the user went from phone A to phone B
            // meanwhile, A's record no longer equals the current one and its result is dropped;
            // the same goes for a closed window or one now on the connect page.
            if (alive.lock() && self && self->m_attached && record && record == self->curDeviceItem()
                && self->isVisible() && self->deviceSwitchContent() == self->m_viewDeviceData)
                self->showReloadedMedias(*record);
        });
    });
}

void DeviceMediaLoadWndCtrl::showReloadedMedias(const ZQMobileDeviceItem &record)
{
    // Files still there keep their nodes (ticks, pictures): an unchanged list changes nothing shown.
    const ZQMediaListNodePtr album = record.cameraVideoNode();
    const QList<ZQMediaNodePtr> medias = album ? album->mediaItems : QList<ZQMediaNodePtr>();
    // The lists are compared node by node and in order, so the same files in another order count
    // as a change too.
    if (medias == deviceMedias())
        return;
    setDeviceMedias(medias);
    // Reloading the view on screen is enough: the switch functions load the other one from
    // deviceMedias when it is brought up.
    if (m_tableViewCtrl && m_mediaStack->currentWidget() == m_tableViewCtrl)
        m_tableViewCtrl->reloadDataWithItems(medias);
    else if (m_imageBrowserViewCtrl && m_mediaStack->currentWidget() == m_imageBrowserViewCtrl)
        m_imageBrowserViewCtrl->reloadDataWithItems(medias);
}

void DeviceMediaLoadWndCtrl::switchToListView()
{
    if (!m_tableViewCtrl) {
        m_tableViewCtrl = new DeviceMediaTableViewCtrl(m_boxMediaView);
        m_tableViewCtrl->setDelegate(this);
        m_mediaStack->addWidget(m_tableViewCtrl);
    }
    // Records which view is up. clickSwitchPreviewView uses it to ignore a repeated click, and
    // notifyUpdataThumbnail to pick the view to redraw.
    m_btnPreviewSelected = m_btnList;
    m_btnList->setChecked(true);
    m_btnThumb->setChecked(false);
    m_mediaStack->setCurrentWidget(m_tableViewCtrl);
    m_tableViewCtrl->reloadDataWithItems(deviceMedias());
    // The list opens without selected rows, so a newly shown source does not inherit row numbers
    // selected in the previous one.
    m_tableViewCtrl->deselectAll();
}

void DeviceMediaLoadWndCtrl::switchToThumbView()
{
    if (!m_imageBrowserViewCtrl) {
        m_imageBrowserViewCtrl = new DeviceImageBrowserViewCrtl(m_boxMediaView);
        m_imageBrowserViewCtrl->setDelegate(this);
        m_mediaStack->addWidget(m_imageBrowserViewCtrl);
    }
    m_btnPreviewSelected = m_btnThumb;
    m_btnThumb->setChecked(true);
    m_btnList->setChecked(false);
    m_mediaStack->setCurrentWidget(m_imageBrowserViewCtrl);
    m_imageBrowserViewCtrl->theme();
    m_imageBrowserViewCtrl->reloadDataWithItems(deviceMedias());
}

void DeviceMediaLoadWndCtrl::clickSwitchPreviewView(QToolButton *button)
{
    // A click on a checked checkable button unchecks it. Checking it again before the early return
    // keeps the button of the current view pressed.
    button->setChecked(true);
    if (button == m_btnPreviewSelected)
        return;
    if (button == m_btnList)
        switchToListView();
    else
        switchToThumbView();
}

// With a current phone this opens the connect page if the phone is offline and otherwise leaves
// the window alone. Without one it registers the connected phones, skips iPods and takes the last:
// from phone A, an iPod and phone C it picks C.
void DeviceMediaLoadWndCtrl::showConnectDeviceView()
{
    if (const ZQMobileDeviceItemPtr current = curDeviceItem()) {
        if (!current->isOnline())
            goToConnectView(current);
        return;
    }
    ZQMobileDeviceItemPtr last;
    for (const IMobileDevicePtr &device : m_hub->getConnectDevices()) {
        if (!device->isiPodDevice())
            last = ZQMobileDeviceDataSource::share().addDeviceItem(device);
    }
    if (!last) {
        goToConnectView(nullptr);
        return;
    }
    // The record becomes current before the connection starts, because
    // mobileDeviceConnectSuccessed ignores success for a record that is not current.
    setCurDeviceItem(last);
    ZQMobileDeviceDataSource::share().setCurDeviceItem(last);
    goToConnectView(last);
    freshDevceListArrow();
}

void DeviceMediaLoadWndCtrl::goToConnectView(const ZQMobileDeviceItemPtr &record)
{
    if (!m_connectViewCtrl) {
        m_connectViewCtrl = new ConnectManagerViewCtrl(this);
        m_connectViewCtrl->setIsShowUSBCameraSupport(true);
    }
    setPresentationButtonsHidden(true);
    // With a record the connect page goes below the device bar, so another device can still be
    // chosen there. Without one it fills the body. The same widget serves both places: adding it
    // to one stack takes it out of the other, and the next set call adds it back.
    if (record) {
        setDeviceSwitchContent(m_connectViewCtrl);
        setBodyContent(m_viewLoadDevice);
    } else {
        setBodyContent(m_connectViewCtrl);
    }
    if (record)
        setDeviceListButtonTitle(record->mobileDevice());
    // Started once the page is in place and titled, so whatever the connection reports finds the
    // page showing.
    m_connectViewCtrl->startConnectDevice(record);
}

void DeviceMediaLoadWndCtrl::switchViewWithDevice(const ZQMobileDeviceItemPtr &record)
{
    // A missing record goes to the connect page as well, which then fills the window.
    if (!record || record->connectStatus() != IMobileDevice::Connected)
        goToConnectView(record);
    else
        showDeviceMediaView();
}

void DeviceMediaLoadWndCtrl::setMenuTitle(const QString &title)
{
    QPalette palette = m_btnDeviceList->palette();
    palette.setColor(QPalette::ButtonText, ThemeColor::commonTextColor().resolvedThemeColor());
    m_btnDeviceList->setPalette(palette);
    m_btnDeviceList->setText(title);
    // The status line counts the selection of the source shown before, so it is emptied along with
    // the title change.
    m_lblStatusInfo->clear();
    freshDevceListArrow();
    IM_Logger::info(QStringLiteral("setDeviceListButtonTitle:%1").arg(title));
}

void DeviceMediaLoadWndCtrl::setDeviceListButtonTitle(const IMobileDevicePtr &device)
{
    if (device)
        setMenuTitle(TransferViewCtrl::checkDeviceTitle(*device));
}

void DeviceMediaLoadWndCtrl::setCameraDeviceListButtonTitle()
{
    if (m_curCameraDevice)
        setMenuTitle(m_curCameraDevice->displayname());
}

// Rebuilds the device menu from the phone records and the camcorders. It has to run after a device
// comes or goes, as the menu is a snapshot of both lists.
void DeviceMediaLoadWndCtrl::freshDevceListArrow()
{
    m_deviceMenu->clear();
    const QList<ZQMobileDeviceItemPtr> phones = ZQMobileDeviceDataSource::share().allItems();
    QList<CameraMediaItemPtr> cameras;
    for (int i = 0; i < m_cameras->cameraMediaItemCount(); ++i) {
        if (const CameraMediaItemPtr camera = m_cameras->cameraMediaItemAtIndex(i))
            cameras << camera;
    }
    // One phone and one camcorder make two entries and get a menu; a single device of either kind
    // gets none. The menu object stays alive as the button's child.
    if (phones.size() + cameras.size() < 2) {
        // No arrow without a choice.
        m_btnDeviceList->setMenu(nullptr);
        m_btnDeviceList->update();
        return;
    }
    const QIcon icon(QPixmap::fromImage(UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-201_"))));
    for (const ZQMobileDeviceItemPtr &phone : phones) {
        QAction *action = DeviceSwitchButton::addDeviceItem(*m_deviceMenu, phone->deviceName(), icon);
        // An entry refers to its device weakly. Choosing one whose device has gone since the menu
        // was built does nothing.
        std::weak_ptr<ZQMobileDeviceItem> weak = phone;
        QObject::connect(action, &QAction::triggered, this, [this, weak] {
            if (const ZQMobileDeviceItemPtr chosen = weak.lock())
                deviceItemSelected(chosen);
        });
    }
    for (const CameraMediaItemPtr &camera : cameras) {
        // Vendor V and product P give "V P". An empty vendor gives just "P", without a leading
        // space.
        const QString title = camera->vendorName().isEmpty()
            ? camera->productName()
            : QStringLiteral("%1 %2").arg(camera->vendorName(), camera->productName());
        QAction *action = DeviceSwitchButton::addDeviceItem(*m_deviceMenu, title, icon);
        action->setData(camera->serialNumberID());
        std::weak_ptr<cameraMediaItem> weak = camera;
        QObject::connect(action, &QAction::triggered, this, [this, weak] {
            if (const CameraMediaItemPtr chosen = weak.lock())
                cameraItemSelected(chosen);
        });
    }
    m_btnDeviceList->setMenu(m_deviceMenu);
    m_btnDeviceList->update();
}

void DeviceMediaLoadWndCtrl::deviceItemSelected(const ZQMobileDeviceItemPtr &record)
{
    if (!record)
        return;
    // Choosing the connected phone already shown would rebuild its list and lose the selection, so
    // it is ignored. The same choice for an unconnected phone goes on and tries to connect again.
    if (record == curDeviceItem() && record->connectStatus() == IMobileDevice::Connected)
        return;
    setCurDeviceItem(record);
    ZQMobileDeviceDataSource::share().setCurDeviceItem(record);
    // Phone and camcorder exclude each other as the chosen source, so taking one lets go of the
    // other.
    m_curCameraDevice.reset();
    switchViewWithDevice(record);
}

void DeviceMediaLoadWndCtrl::cameraItemSelected(const CameraMediaItemPtr &camera)
{
    if (!camera)
        return;
    // A null phone record is what marks a camcorder as the source; clickAddToConvertBtn and the
    // camera callbacks test for it.
    setCurDeviceItem(nullptr);
    m_curCameraDevice = camera;
    showCameraDeviceMediaView();
}

// Puts up the chosen camcorder's clips. If they are not loaded yet the page appears empty and
// loading starts; notifyShowCameraInfomation calls this again at the end, and then the clips are
// there.
void DeviceMediaLoadWndCtrl::showCameraDeviceMediaView()
{
    if (!m_curCameraDevice)
        return;
    if (m_curCameraDevice->loadstart() != cameraMediaItem::Loaded) {
        setDeviceMedias({});
        // During openModal this runs before the window is shown. If no modal window is up, the
        // loading sheet waits 100 ms so that the window it belongs to can appear first.
        if (QApplication::activeModalWidget())
            loadCamerDevice();
        else
            QTimer::singleShot(100, this, [this] { loadCamerDevice(); });
    } else {
        setDeviceMedias(CameraClipNode::mediaNodeArray(*m_curCameraDevice));
    }
    setCameraDeviceListButtonTitle();
    setBodyContent(m_viewLoadDevice);
    setDeviceSwitchContent(m_viewDeviceData);
    setPresentationButtonsHidden(false);
    switchToListView();
}

void DeviceMediaLoadWndCtrl::loadCamerDevice()
{
    // Checked again because the delayed call may find the camcorder gone or loaded by then.
    if (!m_curCameraDevice || m_curCameraDevice->loadstart() == cameraMediaItem::Loaded)
        return;
    // Ends a sheet left from an earlier load, so that m_cameraWndCtl refers to the one sheet in
    // use.
    closeCameraSheet();
    m_cameraWndCtl = new CameraWindowController(this);
    m_cameraWndCtl->setHiddenCancel();
    // The callback runs when the sheet ends and deletes it. It holds a QPointer because the sheet,
    // a child of this window, may have been destroyed already.
    QPointer<CameraWindowController> sheet = m_cameraWndCtl;
    m_cameraWndCtl->runModalWindow([sheet](CameraWindowController::End) {
        if (sheet)
            sheet->deleteLater();
    });
    // A load already under way is not started a second time; the sheet simply waits for it.
    if (m_curCameraDevice->loadstart() != cameraMediaItem::Loading)
        m_curCameraDevice->startLoadDiveceVideo();
}

void DeviceMediaLoadWndCtrl::closeCameraSheet()
{
    if (m_cameraWndCtl)
        m_cameraWndCtl->endSheet();
    // The pointer is merely dropped here: the end callback given to runModalWindow arranges the
    // deletion.
    m_cameraWndCtl = nullptr;
}

void DeviceMediaLoadWndCtrl::showFirstCamera()
{
    if (m_cameras->cameraMediaItemCount() == 0)
        return;
    m_curCameraDevice = m_cameras->cameraMediaItemAtIndex(0);
    setCurDeviceItem(nullptr);
    showCameraDeviceMediaView();
}

void DeviceMediaLoadWndCtrl::notifyMediaVideoAddItem(const CameraMediaItemPtr &camera)
{
    closeCameraSheet();
    // A newly found camcorder is taken up when nothing else is chosen. Otherwise the user's page
    // stays as it is and just the device menu gains an entry.
    if (!curDeviceItem() && !m_curCameraDevice && camera) {
        m_curCameraDevice = camera;
        showCameraDeviceMediaView();
    } else if (isLoadDeviceInWindow()) {
        freshDevceListArrow();
    }
}

void DeviceMediaLoadWndCtrl::notifyMediaVideoDeleteItem(const CameraMediaItemPtr &camera)
{
    // Losing a camcorder that is not on show changes the menu and nothing else.
    if (!camera || camera != m_curCameraDevice) {
        if (isLoadDeviceInWindow())
            freshDevceListArrow();
        return;
    }
    // Without another camcorder the choice is made afresh, which leads to the current phone or the
    // connect page. The old camcorder is let go first so it does not still count as chosen.
    if (m_cameras->cameraMediaItemCount() == 0) {
        m_curCameraDevice.reset();
        startShowView();
        return;
    }
    showFirstCamera();
}

void DeviceMediaLoadWndCtrl::notifyUpdataThumbnail(const CameraMediaItemPtr &camera, const IM_MediaItemPtr &item)
{
    if (!camera || camera != m_curCameraDevice || !item)
        return;
    for (const ZQMediaNodePtr &node : deviceMedias()) {
        // A clip is matched by identity, not by name. Both views display the same nodes, so
        // setting the picture here serves either one, and just the one on screen is redrawn below.
        if (CameraClipNode::clipOf(node) == item) {
            node->setArtworkPath(item->thumbnailPath());
            node->setArtworkImage(item->image());
        }
    }
    if (m_btnPreviewSelected == m_btnList && m_tableViewCtrl)
        m_tableViewCtrl->reloadTable();
    else if (m_imageBrowserViewCtrl)
        m_imageBrowserViewCtrl->reloadData();
}

void DeviceMediaLoadWndCtrl::notifyCancelCameraLoader()
{
    closeCameraSheet();
}

void DeviceMediaLoadWndCtrl::notifyShowCameraInfomation(const CameraMediaItemPtr &camera)
{
    closeCameraSheet();
    // The sheet closes in either case, but a camcorder that finished loading after the user chose
    // another source does not take over the page.
    if (!curDeviceItem() && camera && camera == m_curCameraDevice)
        showCameraDeviceMediaView();
}

void DeviceMediaLoadWndCtrl::notifyShowCameraInfoForID(const QString &)
{
    showCameraDeviceMediaView();
}

void DeviceMediaLoadWndCtrl::notifyStartCameraLoader()
{
    IM_Logger::info(QStringLiteral("notifyStartLoadAVCHDFolder Start... "));
    // Loading in the background does not replace a source already chosen; an idle window takes up
    // the first camcorder.
    if (!curDeviceItem() && !m_curCameraDevice)
        showFirstCamera();
    IM_Logger::info(QStringLiteral("notifyStartLoadAVCHDFolder End... "));
}

// Closes the window and adds what is ticked. Phone files must first be copied, which
// DeviceMediaAddCtrl does after this window has closed; a camcorder's clips are media items
// already and go straight to the delegate.
void DeviceMediaLoadWndCtrl::clickAddToConvertBtn()
{
    const ZQMobileDeviceItemPtr phone = curDeviceItem();
    IM_MediaItemList clips;
    // Ticks live in the nodes, so the list view's rows tell them even if they were set among the
    // thumbnails. Nodes without a clip are passed over.
    if (!phone && m_tableViewCtrl) {
        // A camcorder's ticked clips, in row order.
        for (const ZQMediaNodePtr &node : m_tableViewCtrl->mediaTracks()) {
            if (node->isSelected()) {
                if (IM_MediaItemPtr clip = CameraClipNode::clipOf(node))
                    clips << clip;
            }
        }
    }
    done(1);
    if (phone) {
        // Its parent is this window's parent, because this window has just been closed and a child
        // of it would hang on a hidden window.
        auto *dialog = new DeviceMediaAddCtrl(parentWidget());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setStrLoadType(m_strLoadType);
        dialog->setDelegate(this);
        // While the dialog exists DeviceImportOpener keeps this hidden window, through which the
        // dialog's result travels to the delegate.
        m_addCtrl = dialog;
        dialog->openModal(m_parentRect, phone);
        return;
    }
    // The list can be empty when nothing was ticked; DeviceImportOpener ignores an empty one.
    if (m_delegate)
        m_delegate->deviceMediaNeedAdd(*this, clips);
}

void DeviceMediaLoadWndCtrl::deviceMediaDidExportFinish(DeviceMediaAddCtrl &dialog)
{
    if (m_delegate)
        m_delegate->deviceMediaNeedAdd(*this, dialog.getNeedAddItem());
}

void DeviceMediaLoadWndCtrl::controlSelectionDidChanged(QObject *, const QList<int> &selectedRows)
{
    // Selection changes during set-up, such as deselectAll before the window is first shown, do
    // not write a status.
    if (!m_boxMediaView->isVisible())
        return;
    m_lblStatusInfo->setText(DeviceMediaTexts::selectionStatusText(deviceMedias(), selectedRows));
}

void DeviceMediaLoadWndCtrl::controlDidClickAtIndex(QObject *, int index)
{
    const QList<ZQMediaNodePtr> medias = deviceMedias();
    // The row number is used directly as an index into deviceMedias, so the views must keep that
    // order. Numbers outside the list, such as -1 for no row, are ignored.
    if (index >= 0 && index < medias.size())
        playMediaNode(medias.at(index));
}

// Brings up the player at once with its loading sign and fetches the media on a worker, because
// copying a phone's file can take long. The result comes back to the main thread and is played
// only if it is still wanted.
void DeviceMediaLoadWndCtrl::playMediaNode(const ZQMediaNodePtr &node)
{
    if (!node)
        return;
    if (!m_playerViewCtrl) {
        m_playerViewCtrl = new MTPlayerViewController(this);
        m_playerViewCtrl->setDelegate(this);
    }
    setBodyContent(m_playerViewCtrl->view());
    m_playerViewCtrl->startLoading();
    // A camcorder's clips play in row order; a phone's file plays alone (each needs its own copy).
    IM_MediaItemList playList;
    for (const ZQMediaNodePtr &row : deviceMedias()) {
        if (IM_MediaItemPtr clip = CameraClipNode::clipOf(row))
            playList << clip;
    }
    m_playerViewCtrl->setMediaItems(playList);
    // Marks this request. If A is started as 1 and B as 2 before A is ready, A's result finds 2 in
    // m_playGeneration and is dropped.
    const int generation = ++m_playGeneration;
    const ZQMobileDeviceItemPtr phone = curDeviceItem();
    std::weak_ptr<int> alive = m_alive;
    QPointer<DeviceMediaLoadWndCtrl> self(this);
    // The worker gets its own references to the phone record and the node and does not touch the
    // window, which may be closed meanwhile.
    GlobalQueue::async([phone, node, alive, self, generation] {
        IM_MediaItemPtr item = CameraClipNode::clipOf(node);
        if (!item) {
            // The file is copied before it is loaded, since the loader reads the local path.
            if (phone)
                phone->downloadMediaFile(*node);
            item = MTPlayerViewController::loadMediaWithPath(node->localPath());
        }
        const QString path = node->localPath();
        dispatchOnMainThread([alive, self, generation, item, path] {
            if (!alive.lock() || !self || generation != self->m_playGeneration || !self->m_playerViewCtrl
                || self->bodyContent() != self->m_playerViewCtrl->view())
                return;
            self->m_playerViewCtrl->stopLoading();
            if (item) {
                // Empty for a phone's file, which then becomes the whole list; a camcorder's clips
                // were set before the load began.
                if (self->m_playerViewCtrl->mediaItems().isEmpty())
                    self->m_playerViewCtrl->setMediaItems({item});
                self->m_playerViewCtrl->playMediaItem(item);
            } else {
                // Nothing to play: back to browsing rather than a spinner that never stops.
                IM_Logger::info(QStringLiteral("playMediaNode: no media in %1").arg(path));
                self->playDidStop();
            }
        });
    });
}

void DeviceMediaLoadWndCtrl::playDidStop()
{
    // Turns away a load still under way, which would otherwise start playing after the user has
    // gone back to browsing.
    ++m_playGeneration;
    if (m_playerViewCtrl)
        m_playerViewCtrl->stopLoading();
    setBodyContent(m_viewLoadDevice);
}

void DeviceMediaLoadWndCtrl::mobileDeviceInserted(const IMobileDevicePtr &device)
{
    // The record is registered straight away, while the steps that touch widgets go through
    // onMain.
    const ZQMobileDeviceItemPtr record = ZQMobileDeviceDataSource::share().addDeviceItem(device);
    if (!record || record->isiPod() || record->isOnline() || record->connectStatus() == IMobileDevice::Connecting)
        return;
    onMain([record](DeviceMediaLoadWndCtrl &self) {
        // Tested on the main thread, where the user may have chosen something since the event. A
        // phone plugged in during browsing does not replace the chosen source.
        if (!self.curDeviceItem() && !self.m_curCameraDevice) {
            self.setCurDeviceItem(record);
            ZQMobileDeviceDataSource::share().setCurDeviceItem(record);
            if (self.isVisible())
                self.goToConnectView(record);
        }
        if (self.isLoadDeviceInWindow())
            self.freshDevceListArrow();
    });
}

void DeviceMediaLoadWndCtrl::mobileDeviceRemoved(const IMobileDevicePtr &device)
{
    if (!device)
        return;
    // A connection attempt still running is ended before the record is given up.
    device->cancelConnect();
    ZQMobileDeviceDataSource &source = ZQMobileDeviceDataSource::share();
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    // Another phone's removal leaves the page alone and shortens the menu.
    if (!current || current->mobileDevice() != device) {
        source.removeDeviceItem(device.get());
        onMain([](DeviceMediaLoadWndCtrl &self) {
            if (self.isLoadDeviceInWindow())
                self.freshDevceListArrow();
        });
        return;
    }
    // The removed phone stops being current before a successor is sought. With A current and B
    // also known, removing A leaves one record and B takes over; with A alone the current record
    // stays null.
    setCurDeviceItem(nullptr);
    source.removeDeviceItem(device.get());
    if (source.count() > 0)
        setCurDeviceItem(source.switchDeviceItem());
    onMain([](DeviceMediaLoadWndCtrl &self) {
        // With no phone left a connected camcorder is shown. Failing that, switchViewWithDevice
        // gets null and opens the full-size connect page.
        if (!self.curDeviceItem() && self.m_cameras->cameraMediaItemCount() > 0) {
            self.showFirstCamera();
            return;
        }
        if (!self.isVisible())
            return;
        self.freshDevceListArrow();
        self.switchViewWithDevice(self.curDeviceItem());
    });
}

void DeviceMediaLoadWndCtrl::mobileDeviceConnectSuccessed(const void *record)
{
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    // The phone has just been read as part of connecting, so false saves a second read. The
    // notification carries a bare address, which is compared with the current record and not
    // dereferenced.
    if (current && current.get() == record)
        showDeviceMediaView(false);
}

void DeviceMediaLoadWndCtrl::mobileDeviceDisConnected(const void *device)
{
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    const ZQMobileDeviceItemPtr record = DeviceDisconnectPrompt::recordOfDisconnectedDevice(device);
    if (!record)
        return;
    // With no window on screen there is nobody to ask, so the record is simply forgotten.
    if (!isVisible()) {
        ZQMobileDeviceDataSource::share().removeObject(record);
        if (current == record)
            setCurDeviceItem(nullptr);
        return;
    }
    // The question is put last, after the cheap tests: it concerns only the phone on show and is
    // left out while another modal window lies on top of this one. Agreement leads back to the
    // connect page for the same record.
    if (current == record && QApplication::activeModalWidget() == this
        && DeviceDisconnectPrompt::askToReconnect(record, frameGeometry()))
        goToConnectView(record);
}
