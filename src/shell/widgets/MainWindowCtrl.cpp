#include "MainWindowCtrl.h"

#include "AddToPageRequest.h"
#include "AddToTaskAnimationWnd.h"
#include "AfterTasksAction.h"
#include "BackgroundView.h"
#include "CommonFunUI.h"
#include "ConvertViewCtrl.h"
#include "ConverteredViewCtrl.h"
#include "ConvertingViewCtrl.h"
#include "DeviceConnectBubble.h"
#include "DeviceImportOpener.h"
#include "DeviceMediaLoadWndCtrl.h"
#include "DockProcessSetter.h"
#include "DownloadViewCtrl.h"
#include "DownloadingViewCtr.h"
#include "FSTabIndicator.h"
#include "FeedBack.h"
#include "GaCollectManager.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGMessageBox.h"
#include "MGPopupButton.h"
#include "MTVideoBrowserWindowController.h"
#include "MTVideoBrowserWindowControllerProtocal.h"
#include "MainThread.h"
#include "MainWindowCameraLoader.h"
#include "MainWindowLayout.h"
#include "MainWindowMainMenu.h"
#include "MainWindowNotifications.h"
#include "MediaBrowserController.h"
#include "MediaBrowserView.h"
#include "NotificationCenter.h"
#include "QMSimpleHeaderView.h"
#include "QMSimpleWindow.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "TimeSchedulerModel.h"
#include "TimeSchedulerViewCtrl.h"
#include "TimingAlertWnd.h"
#include "ToolBoxViewCtrl.h"
#include "TransferDataItem.h"
#include "TransferDeviceMenu.h"
#include "TransferViewCtrl.h"
#include "UIDVDRomDetect.h"
#include "UIManager.h"
#include "UserDefaults.h"
#include "ViewDrawing.h"
#include "WidgetHelpers.h"
#include "ZQToolBar.h"
#include "ZQToolBarItem.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kTitleRowHeight = 32;
constexpr int kHeaderHeight = 112; // the title row and the toolbar; the tab line adds 2
constexpr int kIndicatorHeight = 2;
constexpr int kDefaultWidth = 1000;
constexpr int kDefaultHeight = 650;
const QString kMediaBrowserFrameKey = QStringLiteral("com.frame.window.mediabrowser.app");
const QString kMediaBrowserHiddenKey = QStringLiteral("com.hidden.window.mediabrowser.app");
const QString kHoverSlice = QStringLiteral("window-352_");
const QString kSkinSheet = QStringLiteral("window");

enum PageTag { ConvertTag = 0, DownloadTag = 1, BurnTag = 2, TransferTag = 3, ToolboxTag = 4, EditTag = 5 };

struct ItemSlices
{
    int tag;
    const char *normal, *selected, *alternate;
};
// The slices of each page's toolbar item (Transfer has none and keeps what it has).
constexpr ItemSlices kItemSlices[] = {
    {ConvertTag, "window-142_", "window-146_", "window-144_"},
    {DownloadTag, "window-148_", "window-152_", "window-150_"},
    {BurnTag, "window-154_", "window-157_", "window-155_"},
    // The Transfer item is on our toolbar too; without a picture its label sat below the others.
    {TransferTag, "window-toolbar-transfer_", "window-toolbar-transfer-selected_", "window-toolbar-transfer-pressed_"},
    {ToolboxTag, "window-165_", "window-169_", "window-167_"},
};

// A page is made on first use and kept for the life of the window.
template<class Page> Page &ensurePage(std::unique_ptr<Page> &page)
{
    if (!page)
        page = std::make_unique<Page>();
    return *page;
}

// A rectangle of the window (y down) with the origin at the bottom left, and back: the same flip.
QRectF flipped(const QRectF &rect, qreal windowHeight)
{
    return QRectF(rect.x(), windowHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

void fadeWindow(QWidget *window, qreal to)
{
    auto *animation = new QPropertyAnimation(window, "windowOpacity", window);
    animation->setDuration(200);
    animation->setStartValue(window->windowOpacity());
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// How many menus, and how many rounds of modal windows, endModalWindows() closes at most.
constexpr int kMaxEndingRounds = 16;

} // namespace

MainWindowCtrl::MainWindowCtrl(bool serverSwitchOn, QObject *parent)
    : QObject(parent)
    , m_serverSwitchOn(serverSwitchOn)
{
    m_clock.start();
    // Fallback for modal ends no event reports; the event filter usually flushes first.
    m_modalCheck.setInterval(500);
    connect(&m_modalCheck, &QTimer::timeout, this, &MainWindowCtrl::flushPendingURLEvents);
    m_mediaBrowserCloseTimer.setSingleShot(true);
    m_mediaBrowserCloseTimer.setInterval(200);
    connect(&m_mediaBrowserCloseTimer, &QTimer::timeout, this, &MainWindowCtrl::closeMediaBrowser);

    // Requests are observed before the window exists: a page may hand files over before it is shown.
    auto &center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(MainWindowNotifications::AddToConverterNotification, nullptr,
                                             [this](const Notification &n) { addToConvertingCtrl(n); }));
    m_observers.push_back(center.addObserver(MainWindowNotifications::AddToTransferNotification, nullptr,
                                             [this](const Notification &n) { addToTransferCtrl(n); }));
    m_observers.push_back(
        center.addObserver(MainWindowNotifications::kAppThemeDidChange, nullptr, [this](const Notification &) {
            if (m_window)
                theme();
        }));
    m_observers.push_back(center.addObserver(MainWindowNotifications::TimeForScheduledTask, nullptr,
                                             [this](const Notification &) { showTimingWnd(); }));
    m_deviceImport = std::make_unique<DeviceImportOpener>([this](const IM_MediaItemList &items) {
        gotoConvertView();
        ensureConvertCtrl().addMediaItemFormDevice(items);
    });
    m_observers.push_back(center.addObserver(MainWindowNotifications::AddMediaItemFromMobileDevicesNotification,
                                             nullptr,
                                             [this](const Notification &) { m_deviceImport->open(window(), true); }));
    m_observers.push_back(center.addObserver(MainWindowNotifications::AddMediaItemFromCamerDevicesNotification, nullptr,
                                             [this](const Notification &) { m_deviceImport->open(window(), false); }));
    // "%@ is connected!" under the Transfer item when a phone connects while another page shows.
    m_deviceBubble = std::make_unique<DeviceConnectBubble>([this]() -> std::pair<QWidget *, QPoint> {
        const QRectF item = toolBarItemFrame(3);
        if (!m_window || !m_mainToolBar || item.isEmpty())
            return {nullptr, QPoint()};
        return {m_window.get(),
                m_mainToolBar->mapTo(m_window.get(), QPointF(item.center().x(), item.bottom()).toPoint())};
    });
}

MainWindowCtrl::~MainWindowCtrl()
{
    m_observers.clear();
    if (m_window)
        qApp->removeEventFilter(this);
    // The pages are ours, not the body's: take them out before the window goes.
    for (QWidget *page : std::initializer_list<QWidget *> {m_convertCtrl.get(), m_downloadCtrl.get(),
                                                           m_transferCtrl.get(), m_toolboxCtrl.get()}) {
        if (page)
            page->setParent(nullptr);
    }
    if (m_mediaBrowserWnd)
        m_mediaBrowserWnd->removeEventFilter(this);
    // The feedback window is a child of the main window as well as ours.
    m_feedback.reset();
    m_timeScheduler.reset();
    m_window.reset();
}

// --- The window and its start-up -----------------------------------------------------------------

QMainWindow *MainWindowCtrl::window()
{
    if (!m_window) {
        buildWindow();
        awakeFromNib();
    }
    return m_window.get();
}

void MainWindowCtrl::buildWindow()
{
    m_window = std::make_unique<QMainWindow>();
    m_window->setObjectName(QStringLiteral("MainWindow"));
    m_window->setWindowTitle(QStringLiteral("Vantiqa"));
    WidgetHelpers::setApplicationMainWindow(m_window.get());

    auto *content = new QWidget(m_window.get());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_headerView = new BackgroundView(content);
    m_headerView->setFixedHeight(kHeaderHeight);
    m_headerView->installEventFilter(this);
    m_lblWinTitle = new QLabel(m_headerView);
    m_lblWinTitle->setAlignment(Qt::AlignCenter);
    m_lblWinTitle->setText(m_window->windowTitle());
    m_btnFeedback = new MGHoverButton(m_headerView);
    m_btnFeedback->setAccessibleName(Localizer::string(QStringLiteral("Feedback")));
    connect(m_btnFeedback, &QAbstractButton::clicked, this, &MainWindowCtrl::clickFeedback);
    m_mediaBrowserBtn = new MGPopupButton(m_headerView);
    m_mediaBrowserBtn->setAccessibleName(Localizer::string(QStringLiteral("Media Browers")));
    connect(m_mediaBrowserBtn, &QAbstractButton::clicked, this, &MainWindowCtrl::clickMediaBrowers);
    m_mainToolBar = new ZQToolBar(m_headerView);
    m_mainToolBar->setAccessibleName(Localizer::string(QStringLiteral("Pages")));
    // The page tabs are a stop in the Tab chain, where the arrow keys switch pages as on a tab bar.
    m_mainToolBar->setFocusPolicy(Qt::TabFocus);

    m_lineView = new BackgroundView(content);
    m_lineView->setFixedHeight(kIndicatorHeight);

    m_boxWinBody = new QStackedWidget(content);
    column->addWidget(m_headerView);
    column->addWidget(m_lineView);
    column->addWidget(m_boxWinBody, 1);
    m_window->setCentralWidget(content);
    m_window->resize(kDefaultWidth, kDefaultHeight);
    m_window->installEventFilter(this);
    // From anywhere in the window, Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and
    // Ctrl+Page Up to the previous one, round the ends, as in a tabbed window.
    const struct
    {
        QKeySequence keys;
        int step;
    } pageKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto &pageKey : pageKeys) {
        auto *shortcut = new QShortcut(pageKey.keys, m_window.get());
        const int step = pageKey.step;
        connect(shortcut, &QShortcut::activated, this,
                [this, step] { m_mainToolBar->activateAdjacentItem(step, true); });
    }
    // Sheets are placed under the toolbar, and waiting address events watch for the end of a modal.
    qApp->installEventFilter(this);
}

void MainWindowCtrl::awakeFromNib()
{
    // Device listening and the device window come with the devices.
    setupMainToolBar();
    setupTabIndicator();
    gotoConvertView();
    gotoToolboxView(false);
    // The download queue runs from the start, not from the first visit to its page: unfinished
    // downloads resume at once when the user asked for that.
    if (allowDownload())
        ensureDownloadCtrl();
    setupMediaBrowser();
    m_timeScheduler = std::make_unique<TimeSchedulerViewCtrl>(TimeSchedulerModel::share(), m_window.get());
    TimeSchedulerModel::share().setAnalyticsSender(GaCollectManager::sender());
    theme();
    setupWindowTitle();
}

void MainWindowCtrl::setupWindowTitle()
{
    WidgetHelpers::zoomButtonHidden(m_window.get(), true);
    m_headerView->setBoundsToMask(1);
    m_headerView->setCornerRadius(4);
    m_lblWinTitle->setFont(ViewDrawing::systemFont(12));
    // Never smaller than the Convert page needs, below the header and the tab line.
    const QSize pageMinimum = m_convertCtrl ? m_convertCtrl->minimumSizeHint() : QSize();
    m_window->setMinimumSize(std::max(pageMinimum.width(), 640),
                             std::max(pageMinimum.height(), 240) + kHeaderHeight + kIndicatorHeight);
}

void MainWindowCtrl::setWindowTitle(const QString &title)
{
    if (title.isEmpty())
        return;
    window()->setWindowTitle(title);
    m_lblWinTitle->setText(title);
}

QString MainWindowCtrl::windowTitle() const
{
    return m_lblWinTitle ? m_lblWinTitle->text() : QString();
}

void MainWindowCtrl::raiseWindow()
{
    QMainWindow *w = window();
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

// --- Toolbar ---------------------------------------------------------------------------------------

QString MainWindowCtrl::convertLabel()
{
    return Localizer::string(QStringLiteral("Convert"));
}

QString MainWindowCtrl::downloadLabel()
{
    return Localizer::string(QStringLiteral("Download"));
}

QString MainWindowCtrl::transferLabel()
{
    return Localizer::string(QStringLiteral("Transfer"));
}

QString MainWindowCtrl::toolboxLabel()
{
    return Localizer::string(QStringLiteral("Toolbox"));
}

QString MainWindowCtrl::burnLabel()
{
    return Localizer::string(QStringLiteral("Burn"));
}

void MainWindowCtrl::setupMainToolBar()
{
    m_mainToolBar->setDrawSeparateLine(false);
    m_mainToolBar->setDirectionMode(1);
    m_mainToolBar->setIsShowTip(false);
    m_mainToolBar->setDelegate(this);
    addToolBarItem(convertLabel(), ConvertTag);
    if (allowDownload())
        addToolBarItem(downloadLabel(), DownloadTag);
    if (allowDVD())
        addToolBarItem(burnLabel(), BurnTag);
    addToolBarItem(transferLabel(), TransferTag);
    addToolBarItem(toolboxLabel(), ToolboxTag);
    if (!m_mainToolBar->selectedItem())
        m_mainToolBar->selectItemWithItemIdentifier(convertLabel());
    layoutMainToolBarFrame();
}

void MainWindowCtrl::addToolBarItem(const QString &label, int tag)
{
    ZQToolBarItem *item = toolBarItemWithIdentifier(label, label, tag);
    skinToolBarItem(item);
    if (!m_mainToolBar->allBarItem().contains(item))
        m_mainToolBar->addItem(item);
}

ZQToolBarItem *MainWindowCtrl::toolBarItemWithIdentifier(const QString &identifier, const QString &label, int tag)
{
    if (ZQToolBarItem *existing = m_mainToolBar->toolBarItemWithIdentifier(identifier))
        return existing;
    auto *item = new ZQToolBarItem(identifier);
    item->setImagePosition(5);
    item->setImageHorMargin(8);
    item->setLabel(label);
    item->setLabelColor(ThemeColor::commonTextColor());
    item->setSelectedLabelColor(ThemeColor::color_A26EEA());
    item->setLabelFont(ViewDrawing::systemFont(12));
    item->setSelectedFont(ViewDrawing::systemFont(12));
    item->setClickHideNewOrHot(false);
    item->setTag(tag);
    connect(item, &ZQToolBarItem::triggered, this, &MainWindowCtrl::toolBarItemChanged);
    return item;
}

void MainWindowCtrl::skinToolBarItem(ZQToolBarItem *item) const
{
    item->setLabelColor(ThemeColor::commonTextColor());
    item->setSelectedLabelColor(ThemeColor::color_A26EEA());
    for (const ItemSlices &slices : kItemSlices) {
        if (slices.tag != item->tag())
            continue;
        item->setImage(UIManager::sliceNamedInWindow(QString::fromLatin1(slices.normal)));
        item->setSelectedImage(UIManager::sliceNamedInWindow(QString::fromLatin1(slices.selected)));
        item->setAlternateImage(UIManager::sliceNamedInWindow(QString::fromLatin1(slices.alternate)));
        item->setHoverSliceName(kHoverSlice);
        item->setImageName(kSkinSheet);
    }
}

void MainWindowCtrl::layoutMainToolBarFrame()
{
    const auto metrics = MainWindowLayout::toolBarMetrics(CommonFunUI::localLanguage());
    m_mainToolBar->setItemSpace(metrics.spacing);
    m_mainToolBar->setItemSize(QSizeF(metrics.itemWidth, metrics.itemHeight));
    const float width = MainWindowLayout::toolBarWidth(int(m_mainToolBar->allBarItem().size()), metrics);
    const double x = MainWindowLayout::toolBarX(m_headerView->width(), width);
    m_mainToolBar->setGeometry(int(std::lround(x)), kTitleRowHeight, int(std::ceil(width)), metrics.itemHeight);
    m_mainToolBar->layoutToolBar();
    if (m_lineTabView) {
        m_lineTabView->setGeometry(m_mainToolBar->x(), 0, m_mainToolBar->width(), kIndicatorHeight);
        if (ZQToolBarItem *selected = m_mainToolBar->selectedItem())
            moveTabIndicatorToTag(selected->tag(), false);
    }
}

void MainWindowCtrl::layoutHeader()
{
    const int w = m_headerView->width();
    m_lblWinTitle->setGeometry(0, 0, w, kTitleRowHeight);
    m_btnFeedback->setGeometry(w - 38, 4, 24, 24);
    const auto adjust = MainWindowLayout::mediaBrowserButtonAdjust(CommonFunUI::localLanguage());
    const int buttonWidth = 130 + adjust.dw;
    m_mediaBrowserBtn->setGeometry(w - 46 - 130 + adjust.dx, 3, buttonWidth, 26);
    layoutMainToolBarFrame();
}

void MainWindowCtrl::setServerSwitchState(bool on)
{
    if (on == m_serverSwitchOn)
        return;
    m_serverSwitchOn = on;
    // The switch also takes tools away from the Toolbox page.
    if (m_toolboxCtrl)
        m_toolboxCtrl->setRiskSwitchState(on);
    if (!m_window)
        return;
    m_mainToolBar->removeAllBarItem();
    setupMainToolBar();
    if (on && m_downloadCtrl && m_curScene == m_downloadCtrl.get())
        gotoConvertView();
    else
        selectToolBarTag(currentSceneTag());
    moveTabIndicatorToTag(currentSceneTag(), false);
}

int MainWindowCtrl::currentSceneTag() const
{
    if (m_downloadCtrl && m_curScene == m_downloadCtrl.get())
        return DownloadTag;
    if (m_transferCtrl && m_curScene == m_transferCtrl.get())
        return TransferTag;
    if (m_toolboxCtrl && m_curScene == m_toolboxCtrl.get())
        return ToolboxTag;
    return ConvertTag;
}

void MainWindowCtrl::setupTabIndicator()
{
    // Moved by rectangle only, never by slot, so it has no slots of its own.
    m_lineTabView = new FSTabIndicator(0, 0, m_lineView);
    m_lineTabView->setGeometry(m_mainToolBar->x(), 0, m_mainToolBar->width(), kIndicatorHeight);
    m_lineTabView->setColor(ThemeColor::lineIndicatorBG1());
    m_lineTabView->setIndicatorColor(ThemeColor::lineIndicatorColor1());
    const QSizeF size = m_mainToolBar->itemSize();
    m_lineTabView->moveToPoint(QRect(0, 0, int(size.width()), kIndicatorHeight), true);
}

void MainWindowCtrl::moveTabIndicatorToTag(int tag, bool animated)
{
    const QRectF frame = toolBarItemFrame(tag);
    if (frame.isEmpty())
        return;
    m_lineTabView->moveToPoint(QRect(int(frame.x()), 0, int(frame.width()), kIndicatorHeight), animated);
}

QRectF MainWindowCtrl::toolBarItemFrame(int tag) const
{
    if (!m_mainToolBar)
        return {};
    ZQToolBarItem *item = m_mainToolBar->toolBarItemWithTag(tag);
    if (!item)
        return {};
    QRectF frame = m_mainToolBar->getItemFrame(item);
    if (frame.isEmpty()) {
        // Not painted yet: the frame its size gives, turned over to the bar's y-down coordinates.
        frame = flipped(m_mainToolBar->itemFrameAtIndex(int(m_mainToolBar->allBarItem().indexOf(item))),
                        m_mainToolBar->height());
    }
    return frame;
}

void MainWindowCtrl::selectToolBarTag(int tag)
{
    // A page without an item of its own leaves no item selected: a click on Convert must still lead
    // back from it, and the bar triggers only unselected items.
    if (m_mainToolBar->toolBarItemWithTag(tag)) {
        m_mainToolBar->selectItemWithTag(tag);
        // The bar under the items follows the page however it was reached (a file handed over from
        // the Download page, say), not only after a click.
        moveTabIndicatorToTag(tag, true);
    } else
        m_mainToolBar->resetUnselect();
}

bool MainWindowCtrl::toolBarShouldSelectItem(ZQToolBar *toolBar, ZQToolBarItem *item)
{
    (void)toolBar;
    (void)item;
    return true;
}

void MainWindowCtrl::toolBarItemChanged(ZQToolBarItem *item)
{
    if (!item)
        return;
    moveTabIndicatorToTag(item->tag(), true);
    switch (item->tag()) {
    case DownloadTag:
        gotoDownloadView();
        break;
    case BurnTag:
        gotoBurnView();
        break;
    case TransferTag:
        gotoTransferView();
        break;
    case ToolboxTag:
        gotoToolboxView(true);
        break;
    case EditTag:
        gotoEditView(true);
        break;
    default:
        gotoConvertView();
        break;
    }
}

// --- Pages -----------------------------------------------------------------------------------------

ConvertViewCtrl &MainWindowCtrl::ensureConvertCtrl()
{
    const bool created = !m_convertCtrl;
    ConvertViewCtrl &page = ensurePage(m_convertCtrl);
    if (created) {
        // The lists work out their usage events; the application's analytics client sends them.
        page.convertingList().setAnalyticsSender(GaCollectManager::sender());
        page.convertedList().setAnalyticsSender(GaCollectManager::sender());
        // The icon's badge follows the conversion runs; the shared badge lives as long as the process.
        page.convertingList().setDockProgress(&DockProcessSetter::sharedDockProcessSetter());
        // The discs in the drives: the import names a disc that failed and checks its region.
        page.setDiscList([] { return UIDVDRomDetect::defaultDVDRomDetect().getDVDList(); });
        // The camcorder sheet belongs to the device import side; the page only asks for it.
        page.setCamcorderBrowserOpener([this](const QString &serial) { showCamcorderBrowser(serial); });
    }
    return page;
}

namespace {

// Hands the camcorder sheet's clips to the conversion list, bringing the Convert page up for them, and
// lets the sheet go when it ends. A sheet closed without clips leaves the page the user was on.
class CamcorderSheetOwner : public QObject, public MTVideoBrowserWindowControllerProtocal
{
public:
    CamcorderSheetOwner(ConvertingViewCtrl &list, MTVideoBrowserWindowController &sheet, std::function<void()> showList)
        : QObject(&sheet)
        , m_list(list)
        , m_sheet(sheet)
        , m_showList(std::move(showList))
    {
    }
    void loadItemsWithThumbmail(const IM_MediaItemList &items) override
    {
        if (items.isEmpty())
            return;
        m_showList();
        m_list.loadItemsWithThumbmail(items);
    }
    void windowDidClose() override { m_sheet.deleteLater(); }

private:
    ConvertingViewCtrl &m_list;
    MTVideoBrowserWindowController &m_sheet;
    std::function<void()> m_showList;
};

} // namespace

MTVideoBrowserWindowController *MainWindowCtrl::showCamcorderBrowser(const QString &serial)
{
    ConvertViewCtrl &page = ensureConvertCtrl();
    auto *sheet = new MTVideoBrowserWindowController(nullptr, &page);
    sheet->setDelegate(new CamcorderSheetOwner(page.convertingList(), *sheet, [this] { gotoConvertView(); }));
    sheet->showCustomDialog(window());
    if (!serial.isEmpty())
        sheet->setSelectedCameraID(serial);
    return sheet;
}

void MainWindowCtrl::setupCameraShowInfo(CameraDeviceManager &cameras)
{
    m_cameraLoader = std::make_unique<MainWindowCameraLoader>(
        cameras,
        MainWindowCameraLoader::Host {
            [this] { return m_window ? static_cast<QWidget *>(m_window.get()) : nullptr; },
            [this] { return m_deviceImport->window() && m_deviceImport->window()->isVisible(); },
            [this](const QString &serial) { showCamcorderBrowser(serial); }});
}

DownloadViewCtrl &MainWindowCtrl::ensureDownloadCtrl()
{
    const bool created = !m_downloadCtrl;
    DownloadViewCtrl &page = ensurePage(m_downloadCtrl);
    if (created)
        page.downloadingViewCtr()->setAnalyticsSender(GaCollectManager::sender());
    return page;
}

TransferViewCtrl &MainWindowCtrl::ensureTransferCtrl()
{
    if (!m_transferCtrl)
        TransferDataItem::setAnalyticsSender(GaCollectManager::sender());
    return ensurePage(m_transferCtrl);
}

ToolBoxViewCtrl &MainWindowCtrl::ensureToolboxCtrl()
{
    const bool created = !m_toolboxCtrl;
    ToolBoxViewCtrl &page = ensurePage(m_toolboxCtrl);
    if (created) {
        page.setRiskSwitchState(m_serverSwitchOn);
        // Each tool opened is a usage event; the analytics client sends nothing without a host.
        page.setAnalyticsSender([send = GaCollectManager::sender()](const QString &category, const QString &action) {
            send(category, action, QString(), 0);
        });
    }
    return page;
}

void MainWindowCtrl::gotoConvertView()
{
    window();
    ConvertViewCtrl &page = ensureConvertCtrl();
    addSubviewToBodyView(&page);
    selectToolBarTag(ConvertTag);
    // Every time: files handed over while the page was away load now.
    page.startShowView();
    m_curScene = &page;
}

void MainWindowCtrl::gotoDownloadView()
{
    window();
    DownloadViewCtrl &page = ensureDownloadCtrl();
    addSubviewToBodyView(&page);
    moveTabIndicatorToTag(DownloadTag, true);
    selectToolBarTag(DownloadTag);
    m_curScene = &page;
}

void MainWindowCtrl::gotoTransferView()
{
    window();
    TransferViewCtrl &page = ensureTransferCtrl();
    addSubviewToBodyView(&page);
    selectToolBarTag(TransferTag);
    page.startShowView();
    m_curScene = &page;
}

void MainWindowCtrl::gotoToolboxView(bool show)
{
    ToolBoxViewCtrl &page = ensureToolboxCtrl();
    if (!show)
        return;
    window();
    addSubviewToBodyView(&page);
    selectToolBarTag(ToolboxTag);
    page.setup();
    m_curScene = &page;
}

void MainWindowCtrl::addSubviewToBodyView(QWidget *view)
{
    if (!isMainThread()) {
        QPointer<MainWindowCtrl> self(this);
        QPointer<QWidget> target(view);
        dispatchOnMainThread([self, target] {
            if (self && target)
                self->setContentView(target);
        });
        return;
    }
    setContentView(view);
}

void MainWindowCtrl::setContentView(QWidget *view)
{
    if (!view || !m_boxWinBody || m_boxWinBody->currentWidget() == view)
        return;
    // The page before stays in the body, only out of sight, so it keeps its state.
    if (m_boxWinBody->indexOf(view) < 0)
        m_boxWinBody->addWidget(view);
    m_boxWinBody->setCurrentWidget(view);
}

QWidget *MainWindowCtrl::contentView() const
{
    return m_boxWinBody ? m_boxWinBody->currentWidget() : nullptr;
}

bool MainWindowCtrl::isHasTask() const
{
    return (m_downloadCtrl && m_downloadCtrl->isHasTask()) || (m_convertCtrl && m_convertCtrl->isHasTask());
}

bool MainWindowCtrl::isScreenRecording() const
{
    return (m_downloadCtrl && m_downloadCtrl->isRecording()) || (m_toolboxCtrl && m_toolboxCtrl->isRecording());
}

void MainWindowCtrl::openFiles(const QStringList &absolutePaths)
{
    ensureConvertCtrl().addFilesFromOtherModel(absolutePaths);
    gotoConvertView();
}

// --- Theme -----------------------------------------------------------------------------------------

void MainWindowCtrl::theme()
{
    if (!m_window)
        return;
    m_headerView->setBackgroundColor(ThemeColor::headerBgColor());
    m_lineView->setBackgroundColor(ThemeColor::lineIndicatorBG1());
    QPalette palette = m_lblWinTitle->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    m_lblWinTitle->setPalette(palette);
    m_lblWinTitle->update();
    m_lineTabView->setColor(ThemeColor::lineIndicatorBG1());
    m_lineTabView->setIndicatorColor(ThemeColor::lineIndicatorColor1());

    UIManager::setupHoverButtonThemeInWindow(m_btnFeedback,
                                             QStringLiteral("window-372_,window-370_,window-370_,window-372_"));
    m_btnFeedback->setToolTip(Localizer::string(QStringLiteral("Feedback")));

    for (ZQToolBarItem *item : m_mainToolBar->allBarItem())
        skinToolBarItem(item);
    m_mainToolBar->update();

    m_mediaBrowserBtn->changeShowArrow(false);
    m_mediaBrowserBtn->setIconImageName(QStringLiteral("MainSlice"));
    m_mediaBrowserBtn->setNormalIconName(QStringLiteral("Show-MediaBrowers"));
    m_mediaBrowserBtn->setHighlightIconName(QStringLiteral("Show-MediaBrowers"));
    m_mediaBrowserBtn->setDownIconName(QStringLiteral("Show-MediaBrowers"));
    m_mediaBrowserBtn->setText(Localizer::string(QStringLiteral("Media Browers")));
    m_mediaBrowserBtn->changeTextColor(ThemeColor::commonTextColor());
    m_mediaBrowserBtn->update();
    if (m_mediaBrowserCtl)
        m_mediaBrowserCtl->refresh();
    if (m_mediaBrowserWnd)
        m_mediaBrowserWnd->setTitleBarColor(ThemeColor::titleBarColor());
}

// --- Header buttons --------------------------------------------------------------------------------

void MainWindowCtrl::clickFeedback()
{
    if (!m_feedback)
        m_feedback = std::make_unique<FeedBack>(window());
    m_feedback->resetFeedback();
    m_feedback->addProductLogPaths(FeedBack::defaultLogPaths());
    m_feedback->setThemeStyle(ThemeManager::share().theme()->isDark() ? 1 : 2);
    m_feedback->setFrameOriginWithParentRect(window()->frameGeometry());
    // Modal over the application, without a nested event loop.
    m_feedback->setWindowModality(Qt::ApplicationModal);
    m_feedback->show();
    m_feedback->raise();
}

void MainWindowCtrl::setupMediaBrowser()
{
    m_mediaBrowserCtl = new MediaBrowserController(nullptr, this);
    m_mediaBrowserCtl->setDelegate(this);

    const QRect frame(0, 0, int(MainWindowLayout::mediaBrowserWidth), m_window->height());
    m_mediaBrowserWnd = new QMSimpleWindow(
        frame, QMSimpleWindow::Titled | QMSimpleWindow::Closable | QMSimpleWindow::Resizable, m_window.get());
    m_mediaBrowserWnd->setObjectName(QStringLiteral("MediaBrowserWindow"));
    m_mediaBrowserWnd->setTitle(Localizer::string(QStringLiteral("Media Browers")));
    m_mediaBrowserWnd->setMinimumSize(frame.size());
    auto *layout = new QVBoxLayout(m_mediaBrowserWnd);
    layout->setContentsMargins(0, QMSimpleHeaderView::kHeight, 0, 0);
    layout->addWidget(m_mediaBrowserCtl->view());
    placeMediaBrowser();
    m_mediaBrowserWnd->setWindowOpacity(0);
    m_mediaBrowserWnd->hide();
    m_mediaBrowserWnd->installEventFilter(this);
}

void MainWindowCtrl::placeMediaBrowser()
{
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Both start centred on the screen.
    WidgetHelpers::moveWindowToCenter(m_window.get(), visible);
    WidgetHelpers::moveWindowToCenter(m_mediaBrowserWnd, visible);
    const auto placement
        = MainWindowLayout::mediaBrowserPlacement(visible, m_window->width(), m_mediaBrowserWnd->width());
    m_window->move(int(placement.mainX), m_window->y());
    m_mediaBrowserWnd->move(int(placement.browserX), m_mediaBrowserWnd->y());
    if (!placement.sideBySide) {
        // A choice already stored (a number or a flag) is the user's and stays.
        UserDefaults &defaults = UserDefaults::standard();
        const QVariant stored = defaults.objectForKey(kMediaBrowserHiddenKey);
        bool isNumber = stored.metaType() == QMetaType::fromType<bool>();
        if (!isNumber)
            stored.toString().toDouble(&isNumber);
        if (!isNumber)
            defaults.setObject(kMediaBrowserHiddenKey, true);
    }
    // A frame the user gave it before wins.
    const QVariantList remembered = UserDefaults::standard().arrayForKey(kMediaBrowserFrameKey);
    if (remembered.size() == 4) {
        const QRect rect(remembered[0].toInt(), remembered[1].toInt(), remembered[2].toInt(), remembered[3].toInt());
        if (rect.width() > 0 && rect.height() > 0)
            m_mediaBrowserWnd->setGeometry(rect);
    }
}

void MainWindowCtrl::rememberMediaBrowserFrame()
{
    const QRect rect = m_mediaBrowserWnd->geometry();
    // Kept in the settings, which are written atomically when the application quits.
    UserDefaults::standard().setObject(kMediaBrowserFrameKey,
                                       QVariantList {rect.x(), rect.y(), rect.width(), rect.height()});
}

void MainWindowCtrl::clickMediaBrowers()
{
    window();
    if (!m_mediaBrowserWnd)
        return;
    if (m_mediaBrowserShown) {
        m_mediaBrowserShown = false;
        fadeWindow(m_mediaBrowserWnd, 0);
        m_mediaBrowserCloseTimer.start();
        m_mediaBrowserCtl->stopPreview();
        return;
    }
    m_mediaBrowserShown = true;
    m_mediaBrowserCloseTimer.stop();
    m_mediaBrowserWnd->show();
    m_mediaBrowserWnd->raise();
    fadeWindow(m_mediaBrowserWnd, 1);
}

void MainWindowCtrl::closeMediaBrowser()
{
    if (m_mediaBrowserWnd && !m_mediaBrowserShown)
        m_mediaBrowserWnd->hide();
}

void MainWindowCtrl::importMediasFromMediaBrowers(const MediaAdderInfoList &medias)
{
    if (medias.isEmpty())
        return;
    if (m_transferCtrl && m_curScene == m_transferCtrl.get()) {
        m_transferCtrl->loadMediaFromMediaBrowers(medias);
        return;
    }
    // From a page without a list of its own (Download, Toolbox) the files are not dropped without a word:
    // they are media to convert, so the Convert page comes forward with them.
    if (!m_convertCtrl || m_curScene != m_convertCtrl.get())
        gotoConvertView();
    m_convertCtrl->loadMediaFromMediaBrowers(medias);
}

// --- Requests from other pages ------------------------------------------------------------------------

void MainWindowCtrl::addToConvertingCtrl(const Notification &notification)
{
    ConvertViewCtrl &page = ensureConvertCtrl();
    const AddToPageRequest request = AddToPageRequest::fromUserInfo(notification.userInfo);
    startAddAmintion(request.animationStart, MainWindowNotifications::convertPageTag);
    // Queued only: the page loads them the next time it is shown.
    if (request.hasItems)
        page.addFilesFromOtherModel(request.filePaths());
}

void MainWindowCtrl::addToTransferCtrl(const Notification &notification)
{
    TransferViewCtrl &page = ensureTransferCtrl();
    const AddToPageRequest request = AddToPageRequest::fromUserInfo(notification.userInfo);
    startAddAmintion(request.animationStart, MainWindowNotifications::transferPageTag);
    if (!request.hasItems)
        return;
    // The files go to a device the user knows: picked from a menu when several are present, named in a
    // bubble. Both show by the control that sent the files, where the user looks; the Transfer item of
    // the toolbar only when that control is not known.
    const std::optional<QPoint> origin = requestOrigin();
    const QPointer<MainWindowCtrl> self(this);
    const auto choose = [self, origin](const QList<ZQMobileDeviceItemPtr> &devices,
                                       std::function<void(const ZQMobileDeviceItemPtr &)> chosen) {
        if (!self || !self->m_window)
            return;
        auto *menu = new TransferDeviceMenu(devices, std::move(chosen), self->m_window.get());
        const QRectF item = self->toolBarItemFrame(TransferTag);
        QPoint at = QCursor::pos();
        if (origin)
            at = self->m_window->mapToGlobal(*origin);
        else if (self->m_mainToolBar && !item.isEmpty())
            at = self->m_mainToolBar->mapToGlobal(QPointF(item.left(), item.bottom()).toPoint());
        menu->popup(at);
    };
    page.sendDownloadedItem(request.items, choose, [self, origin](const QString &told) {
        if (self && self->m_deviceBubble)
            self->m_deviceBubble->showText(told, origin);
    });
}

std::optional<QPoint> MainWindowCtrl::requestOrigin() const
{
    if (!m_window || !m_window->isVisible())
        return std::nullopt;
    QWidget *w = m_window.get();
    // The pointer over the window has just pressed the control.
    const QPoint pointer = w->mapFromGlobal(QCursor::pos());
    if (w->rect().contains(pointer))
        return pointer;
    // Pressed from the keyboard: the control with the focus, below its middle.
    if (QWidget *focus = QApplication::focusWidget(); focus && focus->window() == w)
        return focus->mapTo(w, QPoint(focus->width() / 2, focus->height()));
    return std::nullopt;
}

AddToTaskAnimationWnd *MainWindowCtrl::animationWindow() const
{
    return m_animationWnd.data();
}

void MainWindowCtrl::startAddAmintion(const QRectF &rectYUp, int tag)
{
    // Nothing to fly over before the window is on screen.
    if (!m_window || !m_window->isVisible())
        return;
    QMainWindow *w = m_window.get();
    const qreal h = w->height();
    // The pictures fly inside the main window, over its pages: a translucent window of its own over
    // the screen would show as a black screen for the whole flight where no compositing manager runs.
    if (!m_animationWnd)
        m_animationWnd = new AddToTaskAnimationWnd(w->rect(), w);
    std::optional<QRectF> icon;
    if (ZQToolBarItem *item = m_mainToolBar->toolBarItemWithTag(tag)) {
        const QRectF inBar = item->icoFrame().isEmpty() ? toolBarItemFrame(tag) : item->icoFrame();
        const QPointF origin = m_mainToolBar->mapTo(w, inBar.topLeft().toPoint());
        icon = flipped(QRectF(origin, inBar.size()), h);
    }
    const QPointF barOrigin = m_mainToolBar->mapTo(w, QPoint(0, m_mainToolBar->height()));
    const QRectF target = AddToPageRequest::flyTarget(icon, QPointF(barOrigin.x(), h - barOrigin.y()));
    const QRectF start = AddToPageRequest::flyStart(rectYUp, w->size());

    const auto toAnimationWindow = [&](const QRectF &yUp) {
        const QRectF inWindow = flipped(yUp, h);
        const QPoint global = w->mapToGlobal(inWindow.topLeft().toPoint());
        return QRectF(m_animationWnd->mapFromGlobal(global), inWindow.size());
    };
    m_animationWnd->animateImage(QImage(), toAnimationWindow(start), toAnimationWindow(target));
}

// --- Address events ----------------------------------------------------------------------------------

void MainWindowCtrl::handleGetURLEvent(const QString &url)
{
    const double now = m_urlEventClock ? m_urlEventClock() : double(m_clock.elapsed()) / 1000.0;
    // Behind the ones already waiting, so that they run in the order they came.
    if (!m_pendingURLs.empty() || isModalUp()) {
        m_pendingURLs.push_back({url, now});
        watchModalState(true);
        return;
    }
    processURLEvent(url, now);
}

void MainWindowCtrl::processURLEvent(const QString &url, double arrivedSeconds)
{
    const MainWindowURLHandler::Outcome outcome = m_urlHandler.handleGetURLEvent(url, arrivedSeconds);
    gotoDownloadView();
    m_downloadCtrl->changeToDownloadingView();
    DownloadingViewCtr *list = m_downloadCtrl->downloadingViewCtr();
    switch (outcome.kind) {
    case MainWindowURLHandler::Outcome::Kind::Download:
        list->addMediaDownloadTask(outcome.task.url, outcome.task.params);
        break;
    case MainWindowURLHandler::Outcome::Kind::DownloadAll:
        list->addMediaDownloadTasks(outcome.playlistTask.items, outcome.playlistTask.from, outcome.playlistTask.params);
        break;
    case MainWindowURLHandler::Outcome::Kind::NotARequest:
        break;
    }
}

bool MainWindowCtrl::isModalUp() const
{
    return QApplication::activeModalWidget() != nullptr || hasAttachedSheet();
}

bool MainWindowCtrl::hasAttachedSheet() const
{
    if (!m_window)
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *candidate : windows) {
        if (candidate == m_window.get() || !candidate->isVisible() || candidate->windowModality() != Qt::WindowModal)
            continue;
        if (candidate->parentWidget() && candidate->parentWidget()->window() == m_window.get())
            return true;
    }
    return false;
}

void MainWindowCtrl::watchModalState(bool watch)
{
    if (watch && !m_modalCheck.isActive())
        m_modalCheck.start();
    else if (!watch)
        m_modalCheck.stop();
}

void MainWindowCtrl::scheduleURLFlush()
{
    if (m_flushScheduled)
        return;
    m_flushScheduled = true;
    // After the event: the modal leaves Qt's modal list only once its hiding is done.
    QTimer::singleShot(0, this, [this] {
        m_flushScheduled = false;
        flushPendingURLEvents();
    });
}

void MainWindowCtrl::flushPendingURLEvents()
{
    while (!m_pendingURLs.empty() && !isModalUp()) {
        const PendingURL next = m_pendingURLs.front();
        m_pendingURLs.erase(m_pendingURLs.begin());
        processURLEvent(next.url, next.arrivedSeconds);
    }
    if (m_pendingURLs.empty())
        watchModalState(false);
}

// --- The after-tasks action -------------------------------------------------------------------------

void MainWindowCtrl::setTimingCountdown(qint64 seconds, int tickMilliseconds)
{
    m_countdownSeconds = seconds;
    m_countdownTickMs = tickMilliseconds;
}

void MainWindowCtrl::showTimingWnd()
{
    // A queue that ends while another still works: the action waits for the last one.
    if (isHasTask())
        return;
    // Sleep needs no releasing here: each queue holds its own inhibitor only while it works.
    const qint64 code = TimeSchedulerModel::share().timeMode();
    if (!TimeSchedulerModel::isCountedDown(code))
        return;
    AfterTasksAction::checkAvailable(code, this, [this, code](bool able, const QString &problem) {
        if (!able) {
            reportProblem(problem);
            return;
        }
        // A task may have started while the system was asked.
        if (!isHasTask())
            startTimingCountdown(code);
    });
}

void MainWindowCtrl::stopModalWindows()
{
    // The countdown itself stays.
    endModalWindows(m_timingAlertWnd);
}

void MainWindowCtrl::endModalWindows(const QWidget *keep)
{
    // Menus first: an open one holds an event loop of its own over whatever opened it.
    for (int i = 0; i < kMaxEndingRounds; ++i) {
        const QPointer<QWidget> popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
        if (popup && popup->isVisible())
            popup->hide();
    }
    // In rounds: closing a window may open another (a question it asks first), which goes in the
    // next round; bounded, so that a window that keeps opening more cannot hold the caller.
    for (int round = 0; round < kMaxEndingRounds; ++round) {
        QList<QPointer<QWidget>> modal;
        for (QWidget *candidate : QApplication::topLevelWidgets()) {
            if (candidate != keep && candidate->isVisible() && candidate->windowModality() != Qt::NonModal)
                modal.append(candidate);
        }
        if (modal.isEmpty())
            return;
        for (const QPointer<QWidget> &window : modal) {
            if (!window || !window->isVisible())
                continue;
            // The window's own way out first (its reject() may tidy up); done() and hide() end it
            // where it refuses.
            if (auto *dialog = qobject_cast<QDialog *>(window.data())) {
                dialog->reject();
                if (window && window->isVisible())
                    dialog->done(QDialog::Rejected);
            } else {
                window->close();
            }
            if (window && window->isVisible())
                window->hide();
        }
    }
}

void MainWindowCtrl::startTimingCountdown(qint64 code)
{
    QMainWindow *w = window();
    if (!m_timingAlertWnd) {
        m_timingAlertWnd = new TimingAlertWnd(w);
        m_timingAlertWnd->setDelegate(this);
    }
    stopModalWindows();
    if (w->windowOpacity() < 1)
        w->setWindowOpacity(1);
    w->show();
    w->raise();
    w->activateWindow();
    m_timingAlertWnd->setTickInterval(m_countdownTickMs);
    m_timingAlertWnd->countDownByCode(code, m_countdownSeconds, w);
}

void MainWindowCtrl::excuteTaskRightNowByCode(qint64 code)
{
    if (code == TimeSchedulerModel::Quit)
        stopModalWindows();
    std::function<void()> quit = m_quit;
    if (!quit)
        quit = [] {
            // Through the application's own quit path: conversions are cancelled and state is saved.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        };
    AfterTasksAction::excute(code, this, quit, [this](const QString &problem) { reportProblem(problem); });
}

void MainWindowCtrl::reportProblem(const QString &problem)
{
    IM_Logger::error(QStringLiteral("After tasks: %1").arg(problem));
    if (m_reportProblem) {
        m_reportProblem(problem);
        return;
    }
    MGMessageBox::beginSheetMessageDefaultButtonImageFrameSizeParentWindow(
        problem, Localizer::string(QStringLiteral("OK")), QImage(), QSize(), window());
}

// --- Menu routing ------------------------------------------------------------------------------------

QObject *MainWindowCtrl::forwardingTargetForSelector(const QString &action) const
{
    QObject *target = nullptr;
    if (m_menuTargetResolver)
        target = m_menuTargetResolver(m_curScene);
    else if (m_convertCtrl && m_curScene == m_convertCtrl.get())
        target = m_convertCtrl->mainMenuTarget();
    else if (m_downloadCtrl && m_curScene == m_downloadCtrl.get())
        target = m_downloadCtrl->mainMenuTarget();
    return MainWindowMainMenu::forwardingTargetForSelector(target, action);
}

bool MainWindowCtrl::validateMenuItem(const QString &action) const
{
    if (hasAttachedSheet())
        return false;
    QObject *target = forwardingTargetForSelector(action);
    return MainWindowMainMenu::validateMenuItem(target, action, false);
}

// --- Events ------------------------------------------------------------------------------------------

void MainWindowCtrl::positionSheet(QWidget *sheet) const
{
    QMainWindow *w = m_window.get();
    const QRect body = m_boxWinBody->geometry();
    const QRectF bodyInWindow(m_boxWinBody->parentWidget()->mapTo(w, body.topLeft()), body.size());
    const double sheetYUp = MainWindowLayout::sheetY(flipped(bodyInWindow, w->height()), kIndicatorHeight);
    const QPoint top = w->mapToGlobal(QPoint((w->width() - sheet->width()) / 2, int(w->height() - sheetYUp)));
    sheet->move(top);
}

bool MainWindowCtrl::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Quit && watched == qApp) {
        // The application closes every window before it quits and gives up when one refuses: the
        // media browser, which only fades out on its close box, must let itself be closed now. When
        // something else refused, the quit is over by the next turn of the event loop.
        m_applicationQuitting = true;
        QTimer::singleShot(0, this, [this] { m_applicationQuitting = false; });
    } else if (watched == m_window.get() && type == QEvent::Close) {
        // The Convert page records its usage before the application goes.
        if (m_convertCtrl)
            m_convertCtrl->dataCollectConvertCount();
    } else if (watched == m_headerView && type == QEvent::Resize) {
        layoutHeader();
    } else if (m_mediaBrowserWnd && watched == m_mediaBrowserWnd) {
        if (type == QEvent::Close && !m_applicationQuitting) {
            // Its close box only fades it out: the window is kept for the next time.
            event->ignore();
            if (m_mediaBrowserShown)
                clickMediaBrowers();
            return true;
        }
        if ((type == QEvent::Move || type == QEvent::Resize) && m_mediaBrowserShown)
            rememberMediaBrowserFrame();
    }

    switch (type) {
    case QEvent::Show:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow()
            && widget->windowModality() == Qt::WindowModal && widget->parentWidget()
            && widget->parentWidget()->window() == m_window.get())
            positionSheet(widget);
        break;
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowUnblocked:
        if (!m_pendingURLs.empty())
            scheduleURLFlush();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
