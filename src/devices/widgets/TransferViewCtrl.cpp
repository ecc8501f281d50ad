/*
 * Runs the transfer page: a top bar over a body that shows either the connection page or the
 * transfer list of the current device. Files wait in one shared queue until a device's list takes
 * them, and whatever that list then holds is dropped from the queue. Hub callbacks settle the
 * current device where they are called, under a mutex, then hop to the main thread for the
 * widgets. When a device goes, its unfinished rows are kept, the user is told once the file under
 * way has settled, and the transfers go on when it returns.
 */
#include "TransferViewCtrl.h"

#include "ATPopupWindow.h"
#include "CommonFunUI.h"
#include "ConnectManagerViewCtrl.h"
#include "DeviceDisconnectPrompt.h"
#include "DeviceNotifications.h"
#include "DeviceSwitchButton.h"
#include "Enhance.h"
#include "FileInfoItem.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "KeyedArchiver.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "QelDeviceHub.h"
#include "TransferDataItem.h"
#include "TransferFileItem.h"
#include "TransferManagerViewCtrl.h"
#include "TransferWaitListView.h"
#include "ZQMobileDeviceDataSource.h"
#include "ZQUrlLabel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// How long the notice of a device gone waits at most for the file under way to end.
constexpr qint64 kDisconnectSettleMs = 10000;

// Gives an empty string when the record does not hold a FileInfoItem, so callers that match by
// path must expect an empty one.
QString waitingFilePath(const QVariant &record)
{
    const auto item = keyedObjectCast<FileInfoItem>(record);
    return item ? item->filePath() : QString();
}

} // namespace

// The transfer list is made here and kept hidden, while the connection page is made on first use.
// The list has to exist from the start because most methods call it with no null check, even when
// the connection page is the one showing.
TransferViewCtrl::TransferViewCtrl(QWidget *parent, QelDeviceHub *hub)
    : QWidget(parent)
    , m_hub(hub ? hub : &QelDeviceHub::defaultManager())
{
    setObjectName(QStringLiteral("TransferViewCtrl"));
    auto *topBar = new QWidget(this);
    auto *top = new QHBoxLayout(topBar);
    m_btnAddFiles = new MGHoverButton(topBar);
    m_btnAddFiles->setTitle(Localizer::string(QStringLiteral("Add Files")));
    m_btnAddFiles->setAccessibleName(m_btnAddFiles->text());
    // The 32 pixels are room on both sides of the text: a title 60 pixels wide gives a button of
    // at least 92, so a longer translation is not cut.
    m_btnAddFiles->setMinimumSize(QFontMetrics(font()).horizontalAdvance(m_btnAddFiles->text()) + 32, 26);
    QObject::connect(m_btnAddFiles, &QAbstractButton::clicked, this, &TransferViewCtrl::addFiles);
    m_btnDeviceList = new DeviceSwitchButton(topBar);
    m_deviceMenu = new QMenu(m_btnDeviceList);
    m_btnDeviceList->setMenu(m_deviceMenu);
    m_boxWaitTransfer = new QWidget(topBar);
    auto *wait = new QHBoxLayout(m_boxWaitTransfer);
    wait->setContentsMargins(0, 0, 0, 0);
    m_lblWaitTransfer = new ZQUrlLabel(m_boxWaitTransfer, ControlOrigin::InCode);
    m_lblWaitTransfer->setEnableClick(true);
    QObject::connect(m_lblWaitTransfer, &ZQUrlLabel::clicked, this, [this] { showWaitTransferView(); });
    wait->addWidget(m_lblWaitTransfer);
    m_stateInfo = new QLabel(topBar);
    top->addWidget(m_btnAddFiles);
    top->addWidget(m_btnDeviceList);
    top->addStretch();
    top->addWidget(m_boxWaitTransfer);
    top->addWidget(m_stateInfo);

    m_boxBody = new QWidget(this);
    auto *body = new QVBoxLayout(m_boxBody);
    body->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(topBar);
    layout->addWidget(m_boxBody, 1);

    m_transferManagerViewCtrl = new TransferManagerViewCtrl(m_boxBody);
    m_transferManagerViewCtrl->hide();
    m_transferManagerViewCtrl->setStateInfoLable(m_stateInfo);
    // A row the user removes from the list must leave the waiting files too, or the next handover
    // would put it back.
    m_transferManagerViewCtrl->setDeletedHandler(
        [this](const QList<std::shared_ptr<TransferDataItem>> &rows) { deleteTransferWaitItems(rows); });
    m_boxWaitTransfer->hide();
    setHiddenAction(true);

    // Registered once the widgets are built, because the hub's callbacks use the transfer list and
    // the top bar.
    m_hub->addDeletegate(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    std::weak_ptr<int> alive = m_alive;
    QPointer<TransferViewCtrl> self(this);
    // Handled with no hop to the main thread, although the handler changes widgets, so it counts
    // on being posted there. The object posted is the device's record, compared by address.
    m_observers.push_back(
        center.addObserver(DeviceNotifications::MobileDeviceConnectSuccessed, nullptr,
                           [this](const Notification &n) { mobileDeviceConnectSuccessed(n.object); }));
    // Posted on the framework's thread.
    m_observers.push_back(center.addObserver(DeviceNotifications::MobileDeviceDisConnected, nullptr,
                                             [self, alive](const Notification &n) {
                                                 // The pointer crosses to the main thread as an
                                                 // identity to look the record up with; the device
                                                 // may be gone by then, so it must not be
                                                 // dereferenced here.
                                                 const void *device = n.object;
                                                 dispatchOnMainThread([self, alive, device] {
                                                     if (alive.lock() && self)
                                                         self->mobileDeviceDisConnected(device);
                                                 });
                                             }));
}

// The hub and the connection observer both hold a bare pointer to this page, so both registrations
// end before the members are destroyed. Work already queued for the main thread checks m_alive and
// the QPointer instead.
TransferViewCtrl::~TransferViewCtrl()
{
    m_hub->removeDelegate(this);
    m_observers.clear();
}

// Returns a shared pointer copied under the lock, so the caller's record stays alive even if a hub
// callback replaces the current device a moment later. Methods take one copy and work with it
// rather than asking twice.
ZQMobileDeviceItemPtr TransferViewCtrl::curDeviceItem() const
{
    std::lock_guard lock(m_curMutex);
    return m_curDeviceItem;
}

void TransferViewCtrl::setCurDeviceItem(const ZQMobileDeviceItemPtr &item)
{
    std::lock_guard lock(m_curMutex);
    m_curDeviceItem = item;
}

bool TransferViewCtrl::isInWindow() const
{
    return isVisible();
}

// Call it when the page comes up. It adopts the application's current device if the page has none;
// an online device goes straight to its list, anything else leads to the connection page with the
// file commands hidden.
void TransferViewCtrl::startShowView()
{
    if (!curDeviceItem())
        setCurDeviceItem(ZQMobileDeviceDataSource::share().curDeviceItem());
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    if (current && current->isOnline()) {
        goToDeviceTranferView();
        return;
    }
    m_btnAddFiles->hide();
    m_transferManagerViewCtrl->cleanStateInfo();
    m_boxWaitTransfer->hide();
    setConnectDeviceView();
}

// Chooses what the connection page is started with: the page's own device if it is offline,
// otherwise one the hub knows. With a current device that is online it does nothing.
void TransferViewCtrl::setConnectDeviceView()
{
    if (const ZQMobileDeviceItemPtr current = curDeviceItem()) {
        if (!current->isOnline())
            goToConnectView(current);
        return;
    }
    const QList<IMobileDevicePtr> devices = m_hub->getConnectDevices();
    ZQMobileDeviceItemPtr last;
    for (const IMobileDevicePtr &device : devices) {
        // Each device that is not an iPod gets a record, and the last one wins: with a phone, an
        // iPod and a card in that order, the card becomes current and the phone is still in the
        // device menu.
        if (!device->isiPodDevice())
            last = ZQMobileDeviceDataSource::share().addDeviceItem(device);
    }
    if (!last) {
        goToConnectView(nullptr);
        return;
    }
    setCurDeviceItem(last);
    ZQMobileDeviceDataSource::share().setCurDeviceItem(last);
    goToConnectView(last);
    refreshDeviceList();
}

// Puts a view in the body in place of the one there. The old view is hidden, not deleted, so the
// list keeps its rows and running jobs while the connection page shows. m_bodyContent is also how
// other methods tell which page is up.
void TransferViewCtrl::addSubviewToBodyView(QWidget *view)
{
    if (m_bodyContent && m_bodyContent != view) {
        m_boxBody->layout()->removeWidget(m_bodyContent);
        m_bodyContent->hide();
    }
    m_boxBody->layout()->addWidget(view);
    view->show();
    m_bodyContent = view;
}

// A null record shows the page that waits for any device. The null device passed on to
// setConnectDeviceTitle then hides the top bar's buttons, and the notice of waiting files may
// show.
void TransferViewCtrl::goToConnectView(const ZQMobileDeviceItemPtr &record)
{
    if (!m_connectManagerViewCtrl)
        m_connectManagerViewCtrl = new ConnectManagerViewCtrl(m_boxBody);
    addSubviewToBodyView(m_connectManagerViewCtrl);
    m_connectManagerViewCtrl->startConnectDevice(record);
    setConnectDeviceTitle(record ? record->mobileDevice() : nullptr);
    attachWaitTransferView(record);
}

// Shows the current device's list and gives it everything waiting. The buttons are shown first
// because setConnectDeviceTitle, called last, hides them again if there is no device.
void TransferViewCtrl::goToDeviceTranferView()
{
    setHiddenAction(false);
    m_boxWaitTransfer->hide();
    addSubviewToBodyView(m_transferManagerViewCtrl);
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    handWaitingTo(current);
    setConnectDeviceTitle(current ? current->mobileDevice() : nullptr);
}

// Offers all the waiting files to the device's list, including those left from earlier calls, and
// makes that list the one on show. It runs with nothing waiting as well, since addTransferItem is
// what switches the list to the device.
void TransferViewCtrl::handWaitingTo(const ZQMobileDeviceItemPtr &device)
{
    QList<std::shared_ptr<FileInfoItem>> records;
    for (const QVariant &record : m_waiting) {
        if (auto item = keyedObjectCast<FileInfoItem>(record))
            records << item;
    }
    m_transferManagerViewCtrl->addTransferItem(records, device);
    // What the list took no longer waits.
    QVariantList still;
    // The list itself is asked what it took, by path. If a.mp4 and b.mp4 wait and the rows now
    // hold a.mp4, b.mp4 goes on waiting; a record that is no FileInfoItem was not offered and
    // normally stays too.
    for (const QVariant &record : m_waiting) {
        const QString path = waitingFilePath(record);
        const auto rows = m_transferManagerViewCtrl->rows();
        if (!std::any_of(rows.begin(), rows.end(),
                         [&](const auto &row) { return Enhance::inCaseCompare(row->filePath(), path); }))
            still << record;
    }
    m_waiting = still;
    reloadWaitPopup();
}

// A null or unconnected record leads to the connection page. For a connected one
// startShowTransferView comes first, so that rows left by an earlier connection are idle again
// before the list is shown and given more files.
void TransferViewCtrl::switchViewByDevice(const ZQMobileDeviceItemPtr &record)
{
    if (!record || record->connectStatus() != IMobileDevice::Connected) {
        m_btnAddFiles->hide();
        goToConnectView(record);
        return;
    }
    m_transferManagerViewCtrl->startShowTransferView();
    goToDeviceTranferView();
}

// Rebuilds the menu from the known records; call it after the set of devices or the current one
// changes. The menu is attached from two devices up, and with one or none the button is a plain
// title.
void TransferViewCtrl::refreshDeviceList()
{
    m_deviceMenu->clear();
    const QList<ZQMobileDeviceItemPtr> records = ZQMobileDeviceDataSource::share().allItems();
    if (records.size() >= 2) {
        m_btnDeviceList->setPopupMode(QToolButton::InstantPopup);
        m_btnDeviceList->setMenu(m_deviceMenu);
        for (const ZQMobileDeviceItemPtr &record : records) {
            QAction *action = DeviceSwitchButton::addDeviceItem(*m_deviceMenu, record->deviceName());
            // The menu holds the record weakly, so an entry not yet rebuilt does not keep a
            // removed device alive; choosing it then does nothing.
            std::weak_ptr<ZQMobileDeviceItem> weak = record;
            QObject::connect(action, &QAction::triggered, this, [this, weak] {
                if (auto chosen = weak.lock())
                    deviceItemSelected(chosen);
            });
        }
    } else {
        // No arrow without a choice.
        m_btnDeviceList->setMenu(nullptr);
    }
    m_btnDeviceList->update();
}

// Switching is refused while a job runs, before anything has changed, so the current device and
// the list on show stay as they were.
void TransferViewCtrl::deviceItemSelected(const ZQMobileDeviceItemPtr &item)
{
    if (!item)
        return;
    if (m_transferManagerViewCtrl->hasTransferTask()) {
        MGMessageBox::warning(Localizer::string(QStringLiteral("Can't switch device when it is transferring!")),
                              QString(), QString(), Localizer::string(QStringLiteral("OK")), QImage(),
                              window()->frameGeometry());
        return;
    }
    // Picking the current device again is ignored only while it is connected. When it is not, the
    // call goes on and serves as a way to try the connection again.
    if (item == curDeviceItem() && item->connectStatus() == IMobileDevice::Connected)
        return;
    setCurDeviceItem(item);
    ZQMobileDeviceDataSource::share().setCurDeviceItem(item);
    switchViewByDevice(item);
}

QString TransferViewCtrl::checkDeviceTitle(const IMobileDevice &device)
{
    const DeviceInfo info = device.deviceInfo();
    if (info.OSPlatform == IMobileDevice::Android) {
        const QString name
            = info.displayName.isEmpty() ? Localizer::string(QStringLiteral("Android device")) : info.displayName;
        return CommonFunUI::samsungToSamSung(name);
    }
    return info.displayName.isEmpty() ? Localizer::string(QStringLiteral("Mobile device")) : info.displayName;
}

// A null device hides both buttons and leaves the old title text in place. Otherwise the menu is
// rebuilt along with the title, so the two stay in step.
void TransferViewCtrl::setConnectDeviceTitle(const IMobileDevicePtr &device)
{
    if (!device) {
        setHiddenAction(true);
        return;
    }
    const QString title = checkDeviceTitle(*device);
    m_btnDeviceList->setText(title);
    m_btnDeviceList->show();
    refreshDeviceList();
    IM_Logger::info(QStringLiteral("setDeviceListButtonTitle:%1").arg(title));
}

void TransferViewCtrl::setHiddenAction(bool hidden)
{
    m_btnAddFiles->setHidden(hidden);
    m_btnDeviceList->setHidden(hidden);
}

// The notice shows only with no device at all and files waiting. Once a device is known its own
// list will take them, so the notice and its pop-up close.
void TransferViewCtrl::attachWaitTransferView(const ZQMobileDeviceItemPtr &record)
{
    if (!record && !m_waiting.isEmpty()) {
        updateVideoCountLabel();
    } else {
        closeWaitPopup();
        m_boxWaitTransfer->hide();
    }
}

// The English singular is written here and skips the Localizer: 1 with "en" gives "1 file is
// waiting to be transferred to your device.", while 3, or 1 in another language, uses the
// translated "file(s)" text. The language is the bare code, with no region.
QString TransferViewCtrl::waitingText(int count, const QString &language)
{
    const QString text = count == 1 && language == QLatin1String("en")
        ? QStringLiteral("%d file is waiting to be transferred to your device.")
        : Localizer::string(QStringLiteral("%d file(s) are waiting to be transferred to your device."));
    return QString(text).replace(QStringLiteral("%d"), QString::number(count));
}

void TransferViewCtrl::updateVideoCountLabel()
{
    if (m_waiting.isEmpty()) {
        m_boxWaitTransfer->hide();
        return;
    }
    const QStringList languages = QLocale().uiLanguages();
    // The region is cut off before the comparison: "en-US" becomes "en". With no interface
    // language the code is empty and the translated text is used.
    const QString first = languages.isEmpty() ? QString() : languages.first().section(QLatin1Char('-'), 0, 0);
    m_lblWaitTransfer->setStringValue(waitingText(int(m_waiting.size()), first));
    m_lblWaitTransfer->setAccessibleName(m_lblWaitTransfer->text());
    m_boxWaitTransfer->show();
}

QWidget *TransferViewCtrl::waitingNotice() const
{
    return m_boxWaitTransfer;
}

QString TransferViewCtrl::waitingNoticeText() const
{
    return m_lblWaitTransfer->text();
}

// Opens the list of waiting files under the notice. An earlier pop-up is closed first, so there is
// one at a time, and the entries are filled in before the size is taken because the height depends
// on them.
void TransferViewCtrl::showWaitTransferView()
{
    closeWaitPopup();
    auto *popup = new ATPopupWindow(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAccessibleName(Localizer::string(QStringLiteral("Files waiting to be transferred")));
    auto *list = new TransferWaitListView;
    QObject::connect(list, &TransferWaitListView::deleteRequested, this,
                     [this](const QVariant &record) { deleteWaitingRecord(record); });
    popup->setContentView(list);
    popup->installEventFilter(this);
    m_popupWindow = popup;
    m_waitListView = list;
    reloadWaitPopup();
    // Centred under the notice's text.
    const QSize size(320, list->preferredHeight());
    const QPoint anchor = m_lblWaitTransfer->mapToGlobal(QPoint(m_lblWaitTransfer->width() / 2, 0));
    // With a label 200 wide starting at x 500, the anchor is 600 and the 320 wide pop-up runs from
    // 440 to 760, its top at the label's lower edge.
    popup->setGeometry(QRect(QPoint(anchor.x() - size.width() / 2, anchor.y() + m_lblWaitTransfer->height()), size));
    popup->popup();
}

// Call it after each change to the waiting files. With no pop-up open it does nothing, so callers
// need not check.
void TransferViewCtrl::reloadWaitPopup()
{
    if (!m_waitListView)
        return;
    QList<TransferWaitListView::Entry> entries;
    for (const QVariant &record : std::as_const(m_waiting))
        entries << TransferWaitListView::Entry {QFileInfo(waitingFilePath(record)).fileName(), record};
    m_waitListView->setEntries(entries);
}

// The event filter comes off before closing, because closing deactivates the window and would
// otherwise queue a second close. Calling it with no pop-up open is harmless.
void TransferViewCtrl::closeWaitPopup()
{
    if (m_popupWindow) {
        m_popupWindow->removeEventFilter(this);
        m_popupWindow->close();
    }
    m_popupWindow = nullptr;
    m_waitListView = nullptr;
}

// The close is queued rather than done here, so the pop-up is not closed while its own event is
// being delivered. A deactivation during its animation is ignored, or the pop-up could vanish as
// it opens.
bool TransferViewCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // The pop-up goes when it stops being the active window, as a menu does.
    if (watched == m_popupWindow && event->type() == QEvent::WindowDeactivate && !m_popupWindow->isAnimating())
        QMetaObject::invokeMethod(
            this, [this] { closeWaitPopup(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Removes one file on the user's request from the pop-up. An unknown record is ignored, and taking
// out the last file closes the pop-up and hides the notice.
void TransferViewCtrl::deleteWaitingRecord(const QVariant &record)
{
    const qsizetype index = m_waiting.indexOf(record);
    if (index < 0)
        return;
    // Read before the list is reloaded, since both values describe the rows as they are now. With
    // three files and the last one (row 2) removed, the focus becomes min(2, 1), row 1; removing
    // row 0 leaves it on row 0.
    const int focus = m_waitListView ? m_waitListView->focusRowIndex() : -1;
    const bool wasFocus = m_waitListView && m_waitListView->focusRecord() == record;
    m_waiting.removeAt(index);
    updateVideoCountLabel();
    if (!m_waitListView)
        return;
    reloadWaitPopup();
    if (m_waiting.isEmpty()) {
        closeWaitPopup();
        return;
    }
    // The button stays under the mouse: it now stands for the file that moved up into its row.
    if (wasFocus)
        m_waitListView->setFocusRow(std::min<int>(focus, int(m_waiting.size()) - 1));
}

// The same file may arrive in a different record, so an equal path counts as well as an equal
// record. Empty paths are not compared, or two records without a path would pass for one file.
bool TransferViewCtrl::isWaiting(const QVariant &record) const
{
    const QString path = waitingFilePath(record);
    for (const QVariant &waiting : m_waiting) {
        if (waiting == record || (!path.isEmpty() && waitingFilePath(waiting) == path))
            return true;
    }
    return false;
}

// Queues files without asking for a device. If the list is up it takes them at once; with no
// device the notice is updated; with a device still on the connection page they wait quietly until
// its list shows.
void TransferViewCtrl::addDownloadedItem(const QVariantList &records)
{
    for (const QVariant &record : records) {
        if (!isWaiting(record))
            m_waiting << record;
    }
    reloadWaitPopup();
    if (m_bodyContent == m_transferManagerViewCtrl)
        goToDeviceTranferView();
    else if (!curDeviceItem())
        updateVideoCountLabel();
}

QList<ZQMobileDeviceItemPtr> TransferViewCtrl::connectedDeviceItems() const
{
    QList<ZQMobileDeviceItemPtr> connected;
    for (const ZQMobileDeviceItemPtr &record : ZQMobileDeviceDataSource::share().allItems()) {
        if (record && !record->isiPod() && record->isOnline())
            connected << record;
    }
    return connected;
}

// Unlike connectedDeviceItems, this starts from the devices the hub reports, so it can offer one
// that is not online yet.
QList<ZQMobileDeviceItemPtr> TransferViewCtrl::transferTargets() const
{
    return ZQMobileDeviceDataSource::share().transferTargets(m_hub->getConnectDevices());
}

// Sends files to a device now. The target is the device being written to, else the one the user
// chooses among several, else the first target; with none the files wait. told, when given, gets a
// sentence saying where they went.
void TransferViewCtrl::sendDownloadedItem(const QVariantList &records, const DeviceChooser &choose,
                                          const std::function<void(const QString &)> &told)
{
    // The lambda copies the records and the callback because the chooser may answer after this
    // method has returned. It queues the files first and then lets the list take them, so a file
    // already waiting is not added twice.
    const auto placeFor = [this, records, told](const ZQMobileDeviceItemPtr &device) {
        for (const QVariant &record : records) {
            if (!isWaiting(record))
                m_waiting << record;
        }
        // The current device has to change before the handover, because goToDeviceTranferView
        // gives the files to whatever device is current.
        if (device && device != curDeviceItem()) {
            setCurDeviceItem(device);
            ZQMobileDeviceDataSource::share().setCurDeviceItem(device);
            refreshDeviceList();
        }
        reloadWaitPopup();
        // The reset of old rows is skipped when the list is already up, where rows may be queued
        // or transferring for a running job.
        if (device && device->isOnline()) {
            // The device's list takes the waiting files now, whichever page shows.
            if (m_bodyContent != m_transferManagerViewCtrl)
                m_transferManagerViewCtrl->startShowTransferView();
            goToDeviceTranferView();
        } else if (device) {
            // A device not connected yet (a card just mounted) takes them into its own list all the
            // same, which is there once the page has connected it; they no longer wait for whichever
            // device comes first.
            handWaitingTo(device);
            if (isInWindow())
                switchViewByDevice(device);
        } else {
            updateVideoCountLabel();
        }
        if (!told)
            return;
        if (device)
            told(Localizer::string(QStringLiteral("Added to the transfer list of %1.")).arg(device->deviceName()));
        else
            told(waitingNoticeText());
    };
    const QList<ZQMobileDeviceItemPtr> targets = transferTargets();
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    // While a device is being written to, the list on show is the one the files join.
    if (current && current->isOnline() && m_transferManagerViewCtrl->hasTransferTask()) {
        placeFor(current);
        return;
    }
    if (targets.size() > 1 && choose) {
        // The page can be closed while the menu is open, so the answer is dropped if it is gone. A
        // null choice means the user chose nothing, and then the files are not queued either.
        std::weak_ptr<int> alive = m_alive;
        QPointer<TransferViewCtrl> self(this);
        choose(targets, [alive, self, placeFor](const ZQMobileDeviceItemPtr &device) {
            if (!alive.lock() || !self || !device)
                return;
            // Gone while the menu showed: the files wait for a device.
            const IMobileDevicePtr framework = device->mobileDevice();
            placeFor(framework && !framework->IsDeviceRemoved() ? device : nullptr);
        });
        return;
    }
    // With no targets value(0) gives a null record, which placeFor treats as files waiting for a
    // device. Without a chooser the first target is taken even if there are several.
    placeFor(targets.value(0));
}

void TransferViewCtrl::loadMediaFromMediaBrowers(const MediaAdderInfoList &medias)
{
    if (m_bodyContent != m_transferManagerViewCtrl) {
        IM_Logger::info(
            QStringLiteral("No device transfer list on show: %1 media-browser files dropped").arg(medias.size()));
        return;
    }
    QStringList paths;
    for (const MediaAdderInfo &media : medias)
        paths << media.urlString;
    m_transferManagerViewCtrl->loadMediaFromMediaBrowers(paths);
}

// A job that runs while the list is out of sight does not count here; deviceItemSelected and
// sendDownloadedItem ask the list itself and do see it.
bool TransferViewCtrl::isHasTask() const
{
    return m_transferManagerViewCtrl->isVisible() && m_transferManagerViewCtrl->hasTransferTask();
}

// Matches by path, since a row and a waiting record are different objects for the same file.
void TransferViewCtrl::deleteTransferWaitItems(const QList<std::shared_ptr<TransferDataItem>> &rows)
{
    QVariantList still;
    for (const QVariant &record : m_waiting) {
        const QString path = waitingFilePath(record);
        if (!std::any_of(rows.begin(), rows.end(),
                         [&](const auto &row) { return Enhance::inCaseCompare(row->filePath(), path); }))
            still << record;
    }
    m_waiting = still;
    reloadWaitPopup();
}

void TransferViewCtrl::addFiles()
{
    m_transferManagerViewCtrl->importFile();
}

// Returns early for iPods and for devices already connected or connecting. If there is a current
// device the new one joins the menu and resumes its interrupted rows; otherwise it becomes
// current, and the connection page opens when this page is visible.
void TransferViewCtrl::mobileDeviceInserted(const IMobileDevicePtr &device)
{
    const ZQMobileDeviceItemPtr record = ZQMobileDeviceDataSource::share().addDeviceItem(device);
    if (!record || record->isiPod() || record->isOnline() || record->connectStatus() == IMobileDevice::Connecting)
        return;
    std::weak_ptr<int> alive = m_alive;
    QPointer<TransferViewCtrl> self(this);
    if (curDeviceItem()) {
        dispatchOnMainThread([self, alive, record] {
            if (!alive.lock() || !self)
                return;
            self->refreshDeviceList();
            self->goOnWithInterrupted(record);
        });
        return;
    }
    // Set here rather than on the main thread, so that a second device inserted before the queued
    // work runs finds a current device and does not take its place.
    setCurDeviceItem(record);
    ZQMobileDeviceDataSource::share().setCurDeviceItem(record);
    dispatchOnMainThread([self, alive, record] {
        if (!alive.lock() || !self)
            return;
        // With the page out of sight nothing is shown, but interrupted transfers still resume.
        // startShowView sets the page up when the user comes back.
        if (!self->isInWindow()) {
            self->goOnWithInterrupted(record);
            return;
        }
        self->refreshDeviceList();
        self->goToConnectView(record);
    });
}

// Resumes the rows the device's going interrupted, connecting it in the background if need be.
// Devices without such rows are left alone, so plugging one in does not start a connection from
// here.
void TransferViewCtrl::goOnWithInterrupted(const ZQMobileDeviceItemPtr &record)
{
    TransferManagerViewCtrl *list = m_transferManagerViewCtrl;
    if (!record || !list->hasInterruptedRows(*record))
        return;
    const IMobileDevicePtr device = record->mobileDevice();
    if (device->IsOnline()) {
        list->goOnWithInterrupted(record);
        return;
    }
    // A phone that first asks its user is connected when the user picks it; one connecting already
    // gets there by itself.
    if (device->connectPrepareCheck() != 15 || device->connectionStatus() == IMobileDevice::Connecting)
        return;
    IM_Logger::info(QStringLiteral("Connecting %1 again: its interrupted transfers go on").arg(record->deviceName()));
    // Said at once, so that the connection pages, should the user pick the device meanwhile, wait for
    // this attempt rather than start one of their own.
    device->setConnectionStatus(IMobileDevice::Connecting);
    std::weak_ptr<int> alive = m_alive;
    QPointer<TransferViewCtrl> self(this);
    // Connecting and reading the device's details run off the main thread to keep the window
    // responsive. The lambda holds both the record and the device, so they live until it ends; if
    // the attempt fails, the rows stay interrupted for the next time.
    GlobalQueue::async([self, alive, record, device] {
        device->connect();
        if (!device->IsOnline())
            return;
        ConnectManagerViewCtrl::loadDeviceInfo(*device);
        dispatchOnMainThread([self, alive, record] {
            if (alive.lock() && self)
                self->m_transferManagerViewCtrl->goOnWithInterrupted(record);
        });
    });
}

// Stops a device's work where the hub calls it and leaves the notices and pages to the main
// thread. The connection attempt is cancelled first, then the rows are marked, and then the record
// leaves the data source.
void TransferViewCtrl::mobileDeviceRemoved(const IMobileDevicePtr &device)
{
    if (!device)
        return;
    device->cancelConnect();
    std::weak_ptr<int> alive = m_alive;
    QPointer<TransferViewCtrl> self(this);
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    ZQMobileDeviceDataSource &source = ZQMobileDeviceDataSource::share();
    // Looked up before removeDeviceItem, after which it could not be found; its name is needed for
    // the notice and the record itself for keeping its list.
    const ZQMobileDeviceItemPtr record = source.findDevicesItem(device.get());
    // Only the going device's transfers stop; those to other devices go on.
    const QList<std::shared_ptr<TransferDataItem>> interrupted = m_transferManagerViewCtrl->onDeviceDisConnect(device);
    const QString name = record ? record->deviceName() : QString();
    if (current && current->mobileDevice() == device) {
        // Cleared first, so the page does not go on naming the lost device if no other is left. If
        // one remains, the data source picks the next and the queued work shows it.
        setCurDeviceItem(nullptr);
        source.removeDeviceItem(device.get());
        if (source.count() > 0)
            setCurDeviceItem(source.switchDeviceItem());
        dispatchOnMainThread([self, alive, interrupted, name] {
            if (!alive.lock() || !self)
                return;
            // Said whichever page shows: the files did not get there, and the rows wait for the device.
            self->noticeDisconnect(name, interrupted);
            if (!self->isInWindow())
                return;
            self->refreshDeviceList();
            self->switchViewByDevice(self->curDeviceItem());
        });
        return;
    }
    source.removeDeviceItem(device.get());
    // The lambda holds the record, which has left the data source by now, so that its list can
    // still be kept on the main thread.
    dispatchOnMainThread([self, alive, record, interrupted, name] {
        if (!alive.lock() || !self)
            return;
        // Its rows wait for it out of sight, as the list on show would.
        self->m_transferManagerViewCtrl->keepListOf(record);
        self->noticeDisconnect(name, interrupted);
        self->refreshDeviceList();
    });
}

// One file has its own sentence so the wording agrees: a nameless device and 3 files give "The
// device was disconnected; 3 files were not transferred."
QString TransferViewCtrl::disconnectedText(const QString &deviceName, int notTransferred)
{
    const QString name = deviceName.isEmpty() ? Localizer::string(QStringLiteral("The device")) : deviceName;
    if (notTransferred == 1)
        return Localizer::string(QStringLiteral("%1 was disconnected; 1 file was not transferred.")).arg(name);
    return Localizer::string(QStringLiteral("%1 was disconnected; %2 files were not transferred."))
        .arg(name)
        .arg(notTransferred);
}

// Waits for the interrupted rows to settle, then counts those that failed. It does not block: a
// timer looks again every 50 ms, up to 10 s. With no interrupted rows nothing is said.
void TransferViewCtrl::noticeDisconnect(const QString &deviceName,
                                        const QList<std::shared_ptr<TransferDataItem>> &interrupted)
{
    if (interrupted.isEmpty())
        return;
    // The file under way when the device went may still get there (its write had its bytes out): the
    // notice waits for the rows to end, so that it counts only what did not get there. A write that does
    // not end (a device that hangs) keeps it waiting only so long: its row counts as not transferred.
    auto *wait = new QTimer(this);
    QElapsedTimer waited;
    waited.start();
    // The rows are captured by value, so they outlive their removal from the list. The timer
    // belongs to the page, so closing the page ends the wait.
    connect(wait, &QTimer::timeout, this, [this, wait, waited, deviceName, interrupted] {
        // The items tell, on the job's thread, before their rows hear of it.
        const auto underWay = [](const std::shared_ptr<TransferFileItem> &item) {
            const quint64 status = item ? item->itemStatus() : TransferFileItem::Created;
            // Written alone is not the end: until finishSent is set the outcome may still change,
            // so such a row counts as under way.
            return item && !item->finishSent()
                && (status == TransferFileItem::Writing || status == TransferFileItem::Written);
        };
        if (waited.elapsed() < kDisconnectSettleMs
            && std::any_of(interrupted.begin(), interrupted.end(),
                           [&underWay](const auto &row) { return underWay(row->transferItem()); }))
            return;
        wait->stop();
        wait->deleteLater();
        int notTransferred = 0;
        QStringList renamed;
        for (const auto &row : interrupted) {
            const std::shared_ptr<TransferFileItem> item = row->transferItem();
            // After a timeout, a row still under way counts as not transferred even if its status
            // is Written. Of three rows, one finished, one still writing after 10 s and one with
            // no item, the notice says 2.
            if (!item || item->itemStatus() != TransferFileItem::Written || underWay(item)) {
                ++notTransferred;
                continue;
            }
            const QString nameGot = TransferDataItem::nameGotOnTheDevice(*item);
            if (!nameGot.isEmpty())
                renamed << Localizer::string(QStringLiteral("%1 got there as %2"))
                               .arg(QFileInfo(row->filePath()).fileName(), nameGot);
        }
        if (notTransferred > 0)
            showDisconnectNotice(deviceName, notTransferred, renamed);
        else
            IM_Logger::info(QStringLiteral("%1 was disconnected after its files got there")
                                .arg(deviceName.isEmpty() ? QStringLiteral("The device") : deviceName));
    });
    wait->start(50);
}

// Shows one notice at a time. If one is still open the new sentence is added to it, with any
// changed names below; the line about the transfer going on is already there and is not repeated.
void TransferViewCtrl::showDisconnectNotice(const QString &deviceName, int notTransferred, const QStringList &renamed)
{
    const QString text = disconnectedText(deviceName, notTransferred);
    QString detail = Localizer::string(QStringLiteral("The transfer goes on when the device is connected again."));
    // A copy that got there under another name than the file's own (a file of that name was there): the
    // person looks for it under that one.
    for (const QString &line : renamed)
        detail += QLatin1Char('\n') + line + QLatin1Char('.');
    IM_Logger::info(renamed.isEmpty() ? text : text + QLatin1Char(' ') + renamed.join(QStringLiteral("; ")));
    if (m_disconnectNotice) {
        // A second device gone while the first notice shows: one notice says both.
        m_disconnectNotice->setText(m_disconnectNotice->text() + QLatin1Char('\n') + text);
        if (!renamed.isEmpty())
            m_disconnectNotice->setInformativeText(m_disconnectNotice->informativeText() + QLatin1Char('\n')
                                                   + renamed.join(QStringLiteral(".\n")) + QLatin1Char('.'));
        return;
    }
    auto *notice = new QMessageBox(QMessageBox::Warning, Localizer::string(QStringLiteral("Transfer")), text,
                                   QMessageBox::Ok, window());
    notice->setInformativeText(detail);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setAccessibleName(text);
    m_disconnectNotice = notice;
    // open() returns at once, so the event loop is not held up here and other devices' removals
    // are still handled. The box deletes itself when closed.
    notice->open();
}

// With the page out of sight the success is passed on as a bubble notification. With the page
// visible, only the current device's record brings up its list; another device connecting leaves
// the page alone.
void TransferViewCtrl::mobileDeviceConnectSuccessed(const void *record)
{
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    if (!isInWindow()) {
        // The name is that of the page's current device, or empty if there is none; the record
        // passed in is used for comparison alone.
        NotificationCenter::defaultCenter().post(
            DeviceNotifications::MobileDeviceConnectBubbleNotification, nullptr,
            {{QStringLiteral("deviceName"), current ? current->deviceName() : QString()}});
        return;
    }
    if (current && current.get() == record)
        goToDeviceTranferView();
}

// Handles a lost connection, as opposed to the device being removed. Visible, the page offers to
// reconnect; out of sight, it drops the record without asking, so the next showing starts from the
// data source's current device.
void TransferViewCtrl::mobileDeviceDisConnected(const void *device)
{
    const ZQMobileDeviceItemPtr current = curDeviceItem();
    const ZQMobileDeviceItemPtr record = DeviceDisconnectPrompt::recordOfDisconnectedDevice(device);
    if (!record)
        return;
    if (!isInWindow()) {
        ZQMobileDeviceDataSource::share().removeObject(record);
        if (current == record)
            setCurDeviceItem(nullptr);
        return;
    }
    // Another modal window already has the user's attention, so no second question is put on top
    // of it, and a device other than the current one is not asked about.
    if (current != record || QApplication::activeModalWidget())
        return;
    // The current device is read again because it can change while the question is open; a null
    // one leads to the connection page.
    if (DeviceDisconnectPrompt::askToReconnect(record, window()->frameGeometry()))
        switchViewByDevice(curDeviceItem());
}
