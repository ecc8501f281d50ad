#pragma once

#include "AboutWindowHolder.h"
#include "ObserverToken.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class MainWindowCtrl;
class PreferenceWndCtr;
class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class ServerSwitch;

// The first object of the program and the last to act: it runs the start-up steps in order on the
// main thread, owns the main window controller and the main menu, answers the process-wide questions
// (the server switch) and runs the shut-down steps.
//
// Start-up: initialize() (settings and the engine's keys) -> the single-instance check (main) ->
// applicationWillFinishLaunching() -> applicationDidFinishLaunching(). Shut-down: when the event loop
// is about to end, applicationShouldTerminate() then applicationWillTerminate(), which posts
// "AppWillQuitNotification" once so that every queue stops its workers and keeps its state.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // Shows a plain message over the main window (tests put their own in).
    using Messenger = std::function<void(const QString &message)>;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // Registered defaults and the conversion engine's own settings keys, before any window.
    static void initialize();

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // A second start (or the desktop) asks for the app again: the window comes to the front.
    bool applicationShouldHandleReopen();
    void applicationShouldTerminate();
    void applicationWillTerminate();
    // A quit nobody is asked about (a signal: the session ends, the system shuts down, `kill`): open
    // menus and modal windows (dialogs, message boxes, sheets) are closed without an answer and the
    // application quits as the Quit command makes it (windows closed, then the shut-down steps);
    // nothing open can refuse or hold it up.
    static void terminateNow();

    QMainWindow *mainWindow() const;
    MainWindowCtrl *mainWindowCtrl() const { return m_mainWinCtrl.get(); }

    // The server switch: OFF until worked out (without blocking) after launching.
    bool riskSwitchState() const;
    static bool isAppstoreProduct() { return false; }
    // The folder of the user's custom formats, relative to the data folder: "Pelliqo/<name>" with
    // blanks as "_".
    static QString customFormatPathComponents(const QString &productName);
    // Removes every stored setting (nothing calls it in normal use).
    void resetDefaults();
    bool isHasDVDBurn() const { return false; }
    // Moves an older version's folder into this one's (0 done, 1 move failed, 2 nothing to move);
    // waits on files and a process, so not for the main thread. Nothing calls it in normal use.
    static int migrationFromOldDirectory(const QString &oldPath, const QString &newPath);

    // Files and addresses from the command line or from a later start: files go to the conversion
    // list, addresses to the Download page.
    void openArguments(const QStringList &files, const QStringList &addresses);

    // --- The main menu ------------------------------------------------------------------------------
    QMenuBar *mainMenu() const;
    void clickAboutMenuItem();
    void clickPreferencesMenuItem();
    void clickNewFeatureRequestMenuItem();
    void clickCheckUpdateMenuItem();
    void clickOnlineHelpMenuItem();
    void clickOnSupportCenter();
    void toggleTheme(QAction *sender);
    void flushThemeMenu();
    void uninstallSoundCard();
    // Whether a menu item may be chosen now.
    bool validateMenuItem(QAction *item) const;
    // The item of an outlet, by its English title (tests, the window's routing).
    QAction *menuItem(const QString &englishTitle) const;
    AboutWindowHolder &aboutWindow() { return m_aboutWinCtrl; }

    void setMessenger(Messenger messenger) { m_messenger = std::move(messenger); }
    // The address asked for the server switch ("RiskState" of the application's information unless
    // set before launching).
    void setServerSwitchAddress(const QString &address);

    static inline const QString kAppWillQuitNotification = QStringLiteral("AppWillQuitNotification");
    // Where the main window's frame is kept between runs.
    static inline const QString kMainWindowFrameKey = QStringLiteral("MainWindowFrame");

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void awakeFromNib();
    void setMediaInterfaceLogPath();
    void initEncodeFormatManger();
    void restoreWindowFrame();
    void saveWindowFrame();
    void routePageAction(const QString &action);
    void editAction(const char *method);
    void notAvailable(const QString &englishText);
    QAction *addOutlet(QMenu *menu, const QString &englishTitle);

    std::unique_ptr<MainWindowCtrl> m_mainWinCtrl;
    std::unique_ptr<ServerSwitch> m_serverSwitch;
    QString m_serverSwitchAddress;
    bool m_serverSwitchAddressSet = false;
    AboutWindowHolder m_aboutWinCtrl;
    std::unique_ptr<PreferenceWndCtr> m_preferenceWndCtr; // created on first use, kept
    Messenger m_messenger;
    bool m_terminated = false;

    QPointer<QMenuBar> m_mainMenu;
    std::unique_ptr<QMenuBar> m_mainMenuOwner; // until the main window takes it
    QHash<QString, QAction *> m_outlets; // English title -> item
    QPointer<QMenu> m_menuTheme;
    QPointer<QMenu> m_menuExport;
    QPointer<QAction> m_menuThemeItem;
    std::vector<ObserverToken> m_observers;
};
