#pragma once

#include "MainWindowURLHandler.h"
#include "MediaBrowserControllerDelegate.h"
#include "ObserverToken.h"
#include "QMSimpleWindow.h"
#include "TimingAlertWnd.h"
#include "TimingAlertWndDelegate.h"
#include "ZQToolBarDelegate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AddToTaskAnimationWnd;
class BackgroundView;
class CameraDeviceManager;
class ConvertViewCtrl;
class DeviceConnectBubble;
class DeviceImportOpener;
class DownloadViewCtrl;
class FSTabIndicator;
class FeedBack;
class MGHoverButton;
class MTVideoBrowserWindowController;
class MGPopupButton;
class MainWindowCameraLoader;
class MediaBrowserController;
class QLabel;
class QMainWindow;
class QStackedWidget;
class TimeSchedulerViewCtrl;
class ToolBoxViewCtrl;
class TransferViewCtrl;
class ZQToolBar;
class ZQToolBarItem;
struct Notification;

// The controller of the one main window: the header strip (title, feedback and media-browser buttons),
// the page toolbar with its tab indicator, and the body that shows one page at a time. Pages are made
// on first use and kept, so each keeps its state between visits. It answers the requests pages post
// to each other, the download addresses handed to the application and the page menu actions, owns the
// floating media-browser window, and tells the shell whether anything runs or records.
//
// The toolbar tag is a page's number: 0 Convert, 1 Download, 2 Burn, 3 Transfer, 4 Toolbox, 5 Edit.
// The toolbar shows Convert, while the server switch is off Download, then Transfer and Toolbox.
// Main thread only, except addSubviewToBodyView.
class MainWindowCtrl : public QObject,
                       public ZQToolBarDelegate,
                       public MediaBrowserControllerDelegate,
                       public TimingAlertWndDelegate
{
    Q_OBJECT
public:
    explicit MainWindowCtrl(bool serverSwitchOn = false, QObject *parent = nullptr);
    ~MainWindowCtrl() override;

    // The first call builds the window (not shown) and runs the start-up sequence.
    QMainWindow *window();
    bool isWindowLoaded() const { return static_cast<bool>(m_window); }

    // An empty title is ignored.
    void setWindowTitle(const QString &title);
    QString windowTitle() const;
    // On: the Download item leaves the toolbar (and the Download page, if on show, gives way to Convert).
    void setServerSwitchState(bool on);
    bool allowDownload() const { return !m_serverSwitchOn; }
    bool allowDVD() const { return false; }
    bool isHasTask() const;
    bool isScreenRecording() const;
    bool isHasDVDBurnTask() const { return false; }

    // An address handed to the application ("drelvo://..." or a page address). While a modal window or
    // a sheet is up on the main window it waits, and runs in order once none is up any more.
    void handleGetURLEvent(const QString &url);
    int pendingURLEventCount() const { return int(m_pendingURLs.size()); }
    // The clock address events are stamped with on arrival, in seconds (default: since this object
    // was made). A repeat of an address within a second of its taking is dropped by that clock.
    void setURLEventClock(std::function<double()> seconds) { m_urlEventClock = std::move(seconds); }
    // Files from the command line or a second start: queued on the Convert page, which is shown.
    void openFiles(const QStringList &absolutePaths);
    // Shows the window, un-minimised, raised and active.
    void raiseWindow();

    // Page menu routing: the page's menu target for a listed action it carries, else nullptr.
    QObject *forwardingTargetForSelector(const QString &action) const;
    bool validateMenuItem(const QString &action) const;
    // A window-modal dialog is up on the main window.
    bool hasAttachedSheet() const;
    // Which object carries the menu actions of the page on show (the default asks the Convert page).
    using MenuTargetResolver = std::function<QObject *(QObject *scene)>;
    void setMenuTargetResolver(MenuTargetResolver resolver) { m_menuTargetResolver = std::move(resolver); }

    // The main window answers the camera manager from now on: the loading sheet while a camcorder is
    // probed, then the camcorder sheet over the page on show.
    void setupCameraShowInfo(CameraDeviceManager &cameras);
    MainWindowCameraLoader *cameraLoader() const { return m_cameraLoader.get(); }

    // Pages: null until made.
    ConvertViewCtrl *convertCtrl() const { return m_convertCtrl.get(); }
    DownloadViewCtrl *downloadCtrl() const { return m_downloadCtrl.get(); }
    TransferViewCtrl *transferCtrl() const { return m_transferCtrl.get(); }
    ToolBoxViewCtrl *toolboxCtrl() const { return m_toolboxCtrl.get(); }
    // The page on show; null before the first.
    QObject *currentScene() const { return m_curScene; }

    void gotoConvertView();
    void gotoDownloadView();
    void gotoBurnView() { }
    void gotoTransferView();
    // Makes the Toolbox page; shows it only when asked.
    void gotoToolboxView(bool show);
    void gotoEditView(bool show) { (void)show; }

    // The action of every toolbar item: moves the tab indicator under it and shows its page.
    void toolBarItemChanged(ZQToolBarItem *item);
    bool toolBarShouldSelectItem(ZQToolBar *toolBar, ZQToolBarItem *item) override;
    // The frame of the first item with the tag in the toolbar's coordinates; empty when there is none.
    QRectF toolBarItemFrame(int tag) const;
    // Where, in the main window, the control that just asked for something is: the pointer over the
    // window, else the focused control; nothing when neither is in the window.
    std::optional<QPoint> requestOrigin() const;
    DeviceConnectBubble *deviceBubble() const { return m_deviceBubble.get(); }
    // Puts a page view into the body; from another thread it hops to the main thread first.
    void addSubviewToBodyView(QWidget *view);
    void setContentView(QWidget *view);
    // The view the body shows.
    QWidget *contentView() const;
    // Re-skins the window (start-up and every theme change).
    void theme();

    void clickFeedback();
    void clickMediaBrowers();
    bool isMediaBrowserShown() const { return m_mediaBrowserShown; }
    void importMediasFromMediaBrowers(const MediaAdderInfoList &medias) override;

    // --- The after-tasks action ----------------------------------------------------------------------
    // On "TimeForScheduledTask": unless a task still runs, counts down to the chosen action (shut down,
    // sleep, quit) on a sheet of the main window. Where the system would not shut down or suspend, the
    // user is told so instead of a countdown.
    void showTimingWnd();
    // The countdown ran out or the user pressed its commit button.
    void excuteTaskRightNowByCode(qint64 code) override;
    // The countdown's length in seconds and the length of one of its seconds (tests shorten both).
    void setTimingCountdown(qint64 seconds, int tickMilliseconds);
    // Ends what holds the user now, without waiting for an answer: open menus close, then modal
    // windows (dialogs, message boxes, sheets) close, rejected; one that refuses (a sheet that ends
    // only through its buttons, a window that asks first) is ended all the same. keep stays open.
    static void endModalWindows(const QWidget *keep = nullptr);
    // How the application quits (default: QCoreApplication::quit from the event loop).
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }
    // How a problem with the action is shown (default: a message sheet on the main window).
    void setProblemReporter(std::function<void(const QString &)> report) { m_reportProblem = std::move(report); }
    TimingAlertWnd *timingAlertWnd() const { return m_timingAlertWnd; }
    TimeSchedulerViewCtrl *timeSchedulerViewCtrl() const { return m_timeScheduler.get(); }

    // Parts of the window, for the shell and tests.
    ZQToolBar *mainToolBar() const { return m_mainToolBar; }
    FSTabIndicator *tabIndicator() const { return m_lineTabView; }
    QLabel *titleLabel() const { return m_lblWinTitle; }
    MGHoverButton *feedbackButton() const { return m_btnFeedback; }
    MGPopupButton *mediaBrowserButton() const { return m_mediaBrowserBtn; }
    QMSimpleWindow *mediaBrowserWindow() const { return m_mediaBrowserWnd; }
    MediaBrowserController *mediaBrowserController() const { return m_mediaBrowserCtl; }
    AddToTaskAnimationWnd *animationWindow() const;
    FeedBack *feedback() const { return m_feedback.get(); }

    // The page toolbar's labels, each also its item's identifier.
    static QString convertLabel();
    static QString downloadLabel();
    static QString transferLabel();
    static QString toolboxLabel();
    static QString burnLabel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void awakeFromNib();
    void buildWindow();
    void setupMainToolBar();
    // Takes the bar's item of that label or makes one, and skins it for its page.
    void addToolBarItem(const QString &label, int tag);
    ZQToolBarItem *toolBarItemWithIdentifier(const QString &identifier, const QString &label, int tag);
    void skinToolBarItem(ZQToolBarItem *item) const;
    void layoutMainToolBarFrame();
    void layoutHeader();
    void setupTabIndicator();
    void moveTabIndicatorToTag(int tag, bool animated);
    void selectToolBarTag(int tag);
    int currentSceneTag() const;
    void setupMediaBrowser();
    void placeMediaBrowser();
    void closeMediaBrowser();
    void rememberMediaBrowserFrame();
    void setupWindowTitle();

    ConvertViewCtrl &ensureConvertCtrl();
    // Opens the camcorder sheet over the page on show, showing the camcorder of that serial when given;
    // its Load adds the ticked clips to the conversion list and shows the Convert page.
    MTVideoBrowserWindowController *showCamcorderBrowser(const QString &serial);
    DownloadViewCtrl &ensureDownloadCtrl();
    TransferViewCtrl &ensureTransferCtrl();
    ToolBoxViewCtrl &ensureToolboxCtrl();

    void addToConvertingCtrl(const Notification &notification);
    void addToTransferCtrl(const Notification &notification);
    // rectYUp in window coordinates with the origin at the bottom left.
    void startAddAmintion(const QRectF &rectYUp, int tag);

    void processURLEvent(const QString &url, double arrivedSeconds);
    bool isModalUp() const;
    void watchModalState(bool watch);
    void scheduleURLFlush();
    void flushPendingURLEvents();
    void positionSheet(QWidget *sheet) const;
    void startTimingCountdown(qint64 code);
    void stopModalWindows();
    void reportProblem(const QString &problem);

    bool m_serverSwitchOn = false;
    MainWindowURLHandler m_urlHandler;
    QElapsedTimer m_clock;
    std::function<double()> m_urlEventClock;
    struct PendingURL
    {
        QString url;
        double arrivedSeconds = 0;
    };
    std::vector<PendingURL> m_pendingURLs;
    QTimer m_modalCheck;
    bool m_flushScheduled = false;
    bool m_watchingApp = false;
    MenuTargetResolver m_menuTargetResolver;

    // Pages outlive the body that shows them: the destructor takes them out before the window goes.
    std::unique_ptr<ConvertViewCtrl> m_convertCtrl;
    std::unique_ptr<DownloadViewCtrl> m_downloadCtrl;
    std::unique_ptr<TransferViewCtrl> m_transferCtrl;
    std::unique_ptr<ToolBoxViewCtrl> m_toolboxCtrl;
    // The device import window, opened at the Convert page's request.
    std::unique_ptr<DeviceImportOpener> m_deviceImport;
    std::unique_ptr<MainWindowCameraLoader> m_cameraLoader;
    std::unique_ptr<DeviceConnectBubble> m_deviceBubble;
    QPointer<QObject> m_curScene;

    QPointer<AddToTaskAnimationWnd> m_animationWnd; // a child of the main window, which owns it
    std::unique_ptr<FeedBack> m_feedback;
    std::unique_ptr<QMainWindow> m_window;
    // Children of the window.
    BackgroundView *m_headerView = nullptr;
    BackgroundView *m_lineView = nullptr;
    QLabel *m_lblWinTitle = nullptr;
    QStackedWidget *m_boxWinBody = nullptr;
    ZQToolBar *m_mainToolBar = nullptr;
    FSTabIndicator *m_lineTabView = nullptr;
    MGHoverButton *m_btnFeedback = nullptr;
    MGPopupButton *m_mediaBrowserBtn = nullptr;
    QPointer<QMSimpleWindow> m_mediaBrowserWnd;
    MediaBrowserController *m_mediaBrowserCtl = nullptr; // a child of this controller
    bool m_mediaBrowserShown = false;
    bool m_applicationQuitting = false; // between the application's quit request and its end
    QTimer m_mediaBrowserCloseTimer;

    std::unique_ptr<TimeSchedulerViewCtrl> m_timeScheduler;
    QPointer<TimingAlertWnd> m_timingAlertWnd; // a child of the window, made on first need
    qint64 m_countdownSeconds = 30;
    int m_countdownTickMs = 1000;
    std::function<void()> m_quit;
    std::function<void(const QString &)> m_reportProblem;

    std::vector<ObserverToken> m_observers;
};
