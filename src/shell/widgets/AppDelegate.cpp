/*
 * Runs the application from launch to quit and owns its menu bar, main window and secondary
 * windows. The constructor builds the menus before any window exists;
 * applicationDidFinishLaunching() creates the main window and hands the menu bar to it. Menu items
 * are filed in m_outlets under their English titles, and page commands travel as selector-like
 * names through routePageAction() to the object the main window picks. The end of the event loop
 * triggers both termination steps, which flush analytics, save the window frame, announce the quit
 * and write the defaults.
 */
#include "AppDelegate.h"

#include "AppPaths.h"
#include "AppShortcuts.h"
#include "AppVersion.h"
#include "AudioDriverInstaller.h"
#include "CommonFunUI.h"
#include "DefaultValueConfiger.h"
#include "DockProcessSetter.h"
#include "EncFormatMgr.h"
#include "FolderMigration.h"
#include "GaCollectCatalogueSink.h"
#include "GaCollectManager.h"
#include "IM_Logger.h"
#include "KPXGaCollectManager.h"
#include "Localizer.h"
#include "MGMessageBox.h"
#include "MTDockIconContentView.h"
#include "MainWindowCtrl.h"
#include "NotificationCenter.h"
#include "PlatformFunctions.h"
#include "PreferenceWndCtr.h"
#include "QelTranscodeKit.h"
#include "QuitOnSignals.h"
#include "ServerSwitch.h"
#include "Theme.h"
#include "ThemeManager.h"
#include "UIManager.h"
#include "UpdateAndHelpLinks.h"
#include "UserDefaults.h"
#include "WKDataColleciton.h"
#include "WidgetHelpers.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>

namespace {

QString infoString(const char *key)
{
    return ValueForKeyInInfoPlist(QString::fromLatin1(key)).toString();
}

// The actions that the page on show carries (the conversion list's uploads), by their English titles.
const QList<std::pair<QString, QString>> &pageActions()
{
    // The second text of each pair is stored as a property of the menu item. validateMenuItem()
    // passes it to the main window as it is, while routePageAction() drops the colon and calls the
    // rest as a method.
    static const QList<std::pair<QString, QString>> actions = {
        {QStringLiteral("Upload to YouTube"), QStringLiteral("clickUploadingToYouTube:")},
        {QStringLiteral("Upload to Facebook"), QStringLiteral("clickUploadingToFacebook:")},
        {QStringLiteral("Upload to Vimeo"), QStringLiteral("clickUploadingToVimeo:")},
    };
    return actions;
}

// The download page's queue commands, in their menu; an empty title is a separator.
const QList<std::pair<QString, QString>> &downloadActions()
{
    static const QList<std::pair<QString, QString>> actions = {
        {QStringLiteral("Pause"), QStringLiteral("clickPauseMenuItem:")},
        {QStringLiteral("Resume"), QStringLiteral("clickResumeMenuItem:")},
        {QString(), QString()},
        {QStringLiteral("Pause All"), QStringLiteral("pauseAll:")},
        {QStringLiteral("Resume All"), QStringLiteral("resumeAll:")},
        {QStringLiteral("Retry All"), QStringLiteral("clickRetryAllMenuItem:")},
        {QString(), QString()},
        {QStringLiteral("Delete"), QStringLiteral("clickDeleteMenuItem:")},
        {QStringLiteral("Delete All"), QStringLiteral("clickDeleteAllMenuItem:")},
    };
    return actions;
}

// Marks the items whose enabling and action depend on the page on show. An item without this
// property reads back as an empty string, which validateMenuItem() uses to tell the two kinds
// apart.
const char *pageActionProperty = "vantiqaPageAction";

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    // Built this early, the menus can be looked up through mainMenu() and menuItem() before
    // launch; m_mainMenuOwner keeps the bar until a window takes it.
    awakeFromNib();
    // Shut-down runs while the event loop ends, however it was asked to end (the Quit item, the
    // window's close button, a signal, the session ending).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        applicationShouldTerminate();
        applicationWillTerminate();
    });
}

AppDelegate::~AppDelegate()
{
    // The window goes before the menu bar it owns would dangle in the QPointer.
    m_mainWinCtrl.reset();
}

void AppDelegate::initialize()
{
    DefaultValueConfiger::initDefaultValues();
    // These three calls pass the names of defaults entries, not their values.
    QelTranscodeKit::setUserDefaultsConvertedAddFilesToiTunesKey(QStringLiteral("ConvertAddFilesToiTunes"));
    QelTranscodeKit::setUserDefaultsConvertedOpenChapterOfDvdKey(QStringLiteral("ConvertOpenChapterOfDvd"));
    QelTranscodeKit::setUserDefaultsConvertedKeepMediaMetadataKey(QStringLiteral("ConvertKeepMediaMetadata"));
}

void AppDelegate::setServerSwitchAddress(const QString &address)
{
    // The separate flag lets an empty address count as given and override the entry in the
    // application's information. Launching reads both, so this must be called before
    // applicationDidFinishLaunching().
    m_serverSwitchAddress = address;
    m_serverSwitchAddressSet = true;
}

void AppDelegate::applicationWillFinishLaunching()
{
    // No crash reporter is loaded on this system: a crash leaves a core dump to the system's handler.
    const QVariant pid = ValueForKeyInInfoPlist(QStringLiteral("PID"));
    // An invalid variant would have nothing to store, so the value already in the defaults is left
    // alone.
    if (pid.isValid())
        UserDefaults::standard().setObject(QStringLiteral("FirstStartPID"), pid);
    UpdateAndHelpLinks &updates = UpdateAndHelpLinks::share();
    updates.setDelegate(this);
    updates.autoSaveUpdateReserveHelp();
    DefaultValueConfiger::initDefaultProductFolder();
    IM_Logger::info(QStringLiteral("%1 %2").arg(infoString("CFBundleDisplayName"), appVersion()));
    UIManager::reloadConfigs();
    UIManager::registerThemeChangeNotifications();
}

void AppDelegate::applicationDidFinishLaunching()
{
    setMediaInterfaceLogPath();
    initEncodeFormatManger();
    // The desktop's launcher entry follows the download queue as well as the conversions.
    MTDockIconContentView::setProgressListener([](float progress, qint64 count) {
        DockProcessSetter::sharedDockProcessSetter().launcher().updateDownloads(progress, count);
    });

    // At launch no ServerSwitch exists yet, so riskSwitchState() gives false and the window is
    // built without waiting for an answer.
    m_mainWinCtrl = std::make_unique<MainWindowCtrl>(riskSwitchState());
    QMainWindow *window = m_mainWinCtrl->window();
    // release() empties m_mainMenuOwner, so the bar is not deleted a second time by this object;
    // m_mainMenu goes on pointing at the same bar.
    if (m_mainMenuOwner)
        window->setMenuBar(m_mainMenuOwner.release()); // the window owns it from now on
    window->installEventFilter(this);
    // Restored before show(), so the window comes up in its old place instead of jumping there.
    restoreWindowFrame();
    window->show();
    window->raise();
    window->activateWindow();
    m_mainWinCtrl->setWindowTitle(infoString("CFBundleDisplayName"));

    // The server switch is asked now, without holding the window: it starts OFF and, should the
    // answer be ON, the window takes the Download page out of its toolbar.
    const QString address = m_serverSwitchAddressSet ? m_serverSwitchAddress : infoString("RiskState");
    m_serverSwitch = std::make_unique<ServerSwitch>(address);
    // The answer can arrive later, so the callback checks that the main window still exists.
    m_serverSwitch->requestState([this](bool on) {
        if (m_mainWinCtrl)
            m_mainWinCtrl->setServerSwitchState(on);
    });

    GaCollectManager::shareNewGaCollectManager().sendCollect(QStringLiteral("Default"), QStringLiteral("Start"));
    GaCollectCatalogueSink::installShared();
    KPXGaCollectManager::collectAppStart();
    WKDataColleciton &counters = WKDataColleciton::share();
    // This must come before writeFirstTimeFlagToUserInfo(): the machine's facts are reported on
    // the first run only, and with the two calls swapped the flag would already be written.
    counters.collectSystemParam();
    counters.writeFirstTimeFlagToUserInfo();
    // "ERROR" stands for "no id stored". Only then is a new one created and stored, so later
    // launches keep the same id.
    if (counters.getClietIdFromUserInfo() == QLatin1String("ERROR"))
        counters.writeClientIdToUserInfo(counters.createClientID());
}

bool AppDelegate::applicationShouldHandleReopen()
{
    // Without a main window there is nothing to raise, and the request is still answered with
    // true.
    if (m_mainWinCtrl)
        m_mainWinCtrl->raiseWindow();
    return true;
}

void AppDelegate::applicationShouldTerminate()
{
    IM_Logger::info(QStringLiteral("applicationShouldTerminate"));
    // The closing event is collected before the waits below, so that they cover it too.
    KPXGaCollectManager::collectAppClose();
    GaCollectManager::shareGaCollectManager().waitAllEventsSendFinished();
    // Bounded: a slow or unreachable analytics server never holds up quitting for long.
    GaCollectManager::shareNewGaCollectManager().waitAllEventsSendFinished();
}

void AppDelegate::applicationWillTerminate()
{
    // Makes a second call do nothing, so the quit notification is posted only once.
    if (m_terminated)
        return;
    m_terminated = true;
    // Read before the notification goes out, while the window still has its final frame.
    saveWindowFrame();
    // Observers run inside the post: the queues stop their workers and remove partial outputs there.
    NotificationCenter::defaultCenter().post(kAppWillQuitNotification);
    m_observers.clear();
    // Comes last, so that the window frame and whatever observers stored during the post are
    // written as well.
    UserDefaults::standard().synchronize();
}

void AppDelegate::terminateNow()
{
    // A modal window runs an event loop of its own, and the main loop cannot return from beneath
    // it; the callback is the step that ends such windows.
    QuitOnSignals::quitUnconditionally([] { MainWindowCtrl::endModalWindows(); });
}

QMainWindow *AppDelegate::mainWindow() const
{
    return m_mainWinCtrl ? m_mainWinCtrl->window() : nullptr;
}

bool AppDelegate::riskSwitchState() const
{
    // False as long as no ServerSwitch has been created, so a call before launch is answered as
    // "off".
    return m_serverSwitch && m_serverSwitch->riskSwitchState();
}

QString AppDelegate::customFormatPathComponents(const QString &productName)
{
    // QString::replace() changes its string in place, so it works on a copy of the name. "My App"
    // becomes "My_App" after the slash.
    return QStringLiteral("%1/%2").arg(QStringLiteral("Pelliqo"),
                                       QString(productName).replace(QLatin1Char(' '), QLatin1Char('_')));
}

void AppDelegate::resetDefaults()
{
    // The removal is followed by synchronize(), so it does not wait for a later save.
    UserDefaults::standard().removePersistentDomain();
    UserDefaults::standard().synchronize();
}

int AppDelegate::migrationFromOldDirectory(const QString &oldPath, const QString &newPath)
{
    return FolderMigration::migrationFromOldDirectory(oldPath, newPath);
}

void AppDelegate::setMediaInterfaceLogPath()
{
    // The log already lives in the user's state folder; make sure the folder is there before the
    // first worker writes to it.
    CommonFunUI::createDir(IM_Logger::logFolder());
}

void AppDelegate::initEncodeFormatManger()
{
    // The user's data folder (the parent of the product's own) joined with Pelliqo/Vantiqa.
    const QString folder = QFileInfo(AppPaths::supportFolder()).path() + QLatin1Char('/')
        + customFormatPathComponents(QStringLiteral("Vantiqa"));
    // The folder is made before the manager receives the path of a file inside it, because writing
    // a file does not create its folder.
    CommonFunUI::createDir(folder);
    QElapsedTimer timer;
    timer.start();
    EncFormatMgr::sharedManager(EncFormatMgr::defaultFormatFile(), folder + QStringLiteral("/CustomFormat2.pro"));
    // Nanoseconds divided by 1e9 are seconds, logged with six decimals: 1,500,000 ns appears as
    // 0.001500.
    IM_Logger::info(QStringLiteral("load format items cost %1").arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 6));
}

void AppDelegate::openArguments(const QStringList &files, const QStringList &addresses)
{
    // Arguments that come before the main window exists are dropped, not queued, so this belongs
    // after applicationDidFinishLaunching().
    if (!m_mainWinCtrl)
        return;
    if (!files.isEmpty())
        m_mainWinCtrl->openFiles(files);
    for (const QString &address : addresses)
        m_mainWinCtrl->handleGetURLEvent(address);
}

// --- Window frame ------------------------------------------------------------------------------------

void AppDelegate::restoreWindowFrame()
{
    QMainWindow *window = mainWindow();
    // The geometry is binary data kept as base64 text, which is pure ASCII, so toLatin1() loses
    // nothing. An empty text decodes to an empty array and leaves the default frame.
    const QByteArray stored
        = QByteArray::fromBase64(UserDefaults::standard().stringForKey(kMainWindowFrameKey).toLatin1());
    if (window && !stored.isEmpty())
        window->restoreGeometry(stored); // false (and the default frame) for anything unreadable
}

void AppDelegate::saveWindowFrame()
{
    if (QMainWindow *window = mainWindow())
        UserDefaults::standard().setObject(kMainWindowFrameKey, QString::fromLatin1(window->saveGeometry().toBase64()));
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && m_mainWinCtrl && watched == m_mainWinCtrl->window()) {
        // Closing the main window quits, even while another window (the media browser) is open.
        // The frame is read now, while the window still has it.
        saveWindowFrame();
        // Queued, so the close event is handled to its end before quitting begins.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    // QObject's filter returns false, so the event is only observed here and the window goes on to
    // close as usual.
    return QObject::eventFilter(watched, event);
}

// --- Menus -------------------------------------------------------------------------------------------

QAction *AppDelegate::addOutlet(QMenu *menu, const QString &englishTitle)
{
    // The English title is the lookup key and has to be unique across all menus. Translating the
    // visible text later does not touch the key.
    QAction *item = menu->addAction(englishTitle);
    m_outlets.insert(englishTitle, item);
    return item;
}

// Builds the whole bar in English, then translates it in a single pass. Removing items, ticking
// the theme and connecting the enabling checks come after that, because they work on the finished
// menus. No main window exists at this point, so handlers look it up when they run.
void AppDelegate::awakeFromNib()
{
    m_mainMenuOwner = std::make_unique<QMenuBar>();
    m_mainMenu = m_mainMenuOwner.get();
    QMenuBar *bar = m_mainMenu;

    QMenu *app = bar->addMenu(QStringLiteral("Vantiqa"));
    connect(addOutlet(app, QStringLiteral("About Vantiqa")), &QAction::triggered, this,
            &AppDelegate::clickAboutMenuItem);
    app->addSeparator();
    QAction *preferences = addOutlet(app, QStringLiteral("Preferences…"));
    preferences->setShortcut(QKeySequence::Preferences);
    // The role tells Qt what the item is for independently of its text, which changes with the
    // language.
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, &AppDelegate::clickPreferencesMenuItem);
    connect(addOutlet(app, QStringLiteral("Check for Updates...")), &QAction::triggered, this,
            &AppDelegate::clickCheckUpdateMenuItem);
    connect(addOutlet(app, QStringLiteral("New Feature Request")), &QAction::triggered, this,
            &AppDelegate::clickNewFeatureRequestMenuItem);
    connect(addOutlet(app, QStringLiteral("Uninstall Virtual Sound Card")), &QAction::triggered, this,
            &AppDelegate::uninstallSoundCard);
    app->addSeparator();
    QAction *hide = addOutlet(app, QStringLiteral("Hide Vantiqa"));
    hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    // The window is fetched at each click, because it is created after this menu.
    connect(hide, &QAction::triggered, this, [this] {
        if (QMainWindow *window = mainWindow())
            window->showMinimized();
    });
    app->addSeparator();
    QAction *quit = addOutlet(app, QStringLiteral("Quit Vantiqa"));
    quit->setShortcut(AppShortcuts::quit());
    quit->setMenuRole(QAction::QuitRole);
    // Queued, so the menu finishes handling the click before the event loop is told to end;
    // shut-down then follows from aboutToQuit.
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    QMenu *edit = bar->addMenu(QStringLiteral("Edit"));
    const struct
    {
        const char *title;
        QKeySequence::StandardKey key;
        // A slot name without parentheses; editAction() adds them for its lookup.
        const char *method;
    } editItems[] = {
        {"Cut", QKeySequence::Cut, "cut"},
        {"Copy", QKeySequence::Copy, "copy"},
        {"Paste", QKeySequence::Paste, "paste"},
        {"Select All", QKeySequence::SelectAll, "selectAll"},
    };
    for (const auto &e : editItems) {
        QAction *item = addOutlet(edit, QString::fromLatin1(e.title));
        item->setShortcut(e.key);
        // Text fields take these keys themselves; the menu only serves the mouse.
        item->setShortcutContext(Qt::WidgetShortcut);
        // The lambda copies only the pointer. That is enough because string literals last for the
        // whole run, whereas the table is gone when this function returns.
        const char *method = e.method;
        connect(item, &QAction::triggered, this, [this, method] { editAction(method); });
    }

    // Reaches the list of running downloads while the Download page shows it.
    QMenu *download = bar->addMenu(QStringLiteral("Download"));
    // The menu's own action is filed as well, so menuItem("Download") finds the entry in the bar.
    m_outlets.insert(QStringLiteral("Download"), download->menuAction());
    for (const auto &[title, action] : downloadActions()) {
        // addSeparator() creates an item that is not filed in m_outlets and carries no page
        // action.
        if (title.isEmpty()) {
            download->addSeparator();
            continue;
        }
        QAction *item = addOutlet(download, title);
        item->setProperty(pageActionProperty, action);
        // A named copy for the lambda, since C++17 does not allow capturing a structured binding.
        const QString name = action;
        connect(item, &QAction::triggered, this, [this, name] { routePageAction(name); });
    }

    m_menuExport = bar->addMenu(QStringLiteral("Export"));
    for (const auto &[title, action] : pageActions()) {
        QAction *item = addOutlet(m_menuExport, title);
        item->setProperty(pageActionProperty, action);
        const QString name = action;
        connect(item, &QAction::triggered, this, [this, name] { routePageAction(name); });
    }

    m_menuTheme = bar->addMenu(QStringLiteral("Theme"));
    m_menuThemeItem = m_menuTheme->menuAction();
    // An action group is exclusive by default, so ticking one theme clears the tick of another.
    // The menu owns the group.
    auto *themes = new QActionGroup(m_menuTheme);
    for (const auto &theme : ThemeManager::share().themes()) {
        QAction *item = m_menuTheme->addAction(theme->localizedDisplayName());
        item->setCheckable(true);
        // toggleTheme() and flushThemeMenu() go by this identifier, because the displayed name is
        // translated.
        item->setData(theme->identifier());
        themes->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { toggleTheme(item); });
    }

    QMenu *windowMenu = bar->addMenu(QStringLiteral("Window"));
    m_outlets.insert(QStringLiteral("Window"), windowMenu->menuAction());
    QAction *minimize = addOutlet(windowMenu, QStringLiteral("Minimize"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimize, &QAction::triggered, this, [this] {
        if (QMainWindow *window = mainWindow())
            window->showMinimized();
    });
    connect(addOutlet(windowMenu, QStringLiteral("Zoom")), &QAction::triggered, this, [this] {
        // The same item works both ways: a maximized window returns to its normal size, another
        // one is maximized.
        if (QMainWindow *window = mainWindow())
            window->isMaximized() ? window->showNormal() : window->showMaximized();
    });
    windowMenu->addSeparator();
    connect(addOutlet(windowMenu, QStringLiteral("Bring All to Front")), &QAction::triggered, this, [this] {
        // Hidden and minimized windows are passed over in this loop; the main window has its turn
        // last.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && !top->isMinimized())
                top->raise();
        }
        if (m_mainWinCtrl)
            m_mainWinCtrl->raiseWindow();
    });

    QMenu *help = bar->addMenu(QStringLiteral("Help"));
    m_outlets.insert(QStringLiteral("Help"), help->menuAction());
    connect(addOutlet(help, QStringLiteral("Tutorial & FAQ")), &QAction::triggered, this,
            &AppDelegate::clickOnlineHelpMenuItem);
    connect(addOutlet(help, QStringLiteral("Support Center")), &QAction::triggered, this,
            &AppDelegate::clickOnSupportCenter);

    // Every title in the user's language (the English text where there is no translation).
    for (QAction *top : bar->actions()) {
        if (QMenu *menu = top->menu()) {
            // Translation comes first, so that ampersands in translated titles are doubled too:
            // "Tutorial & FAQ" becomes "Tutorial && FAQ", drawn with one ampersand. Running the
            // doubling twice would put extra ones on screen.
            WidgetHelpers::localizeMenu(menu, true);
            // A title's "&" is a character here, not the mark of a keyboard mnemonic.
            for (QAction *item : menu->actions())
                item->setText(item->text().replace(QLatin1Char('&'), QStringLiteral("&&")));
        }
    }
    // Items this build does not offer: hidden, so neither shown nor reached by their keys, and taken
    // out of their menus, because screen readers list a menu's hidden items too. The actions live on
    // (their menus own them) for the code that still looks them up.
    m_outlets.insert(QStringLiteral("Export"), m_menuExport->menuAction());
    m_outlets.insert(QStringLiteral("Theme"), m_menuThemeItem);
    // Both whole menus and single items are listed here; a menu is represented by its
    // menuAction(), which is what the bar holds.
    for (QAction *item : std::initializer_list<QAction *> {
             m_menuExport->menuAction(), m_outlets.value(QStringLiteral("New Feature Request")),
             m_outlets.value(QStringLiteral("Uninstall Virtual Sound Card")), m_menuThemeItem}) {
        item->setVisible(false);
        // The list is returned by value, so removing the action does not disturb the loop. Holders
        // that are not widgets have no removeAction() and are skipped by the cast.
        for (QObject *holder : item->associatedObjects()) {
            if (auto *widget = qobject_cast<QWidget *>(holder))
                widget->removeAction(item);
        }
    }
    // Sets the first tick; later changes arrive through the notification registered below.
    flushThemeMenu();

    // Enabling is decided each time a menu opens.
    for (QAction *top : bar->actions()) {
        if (QMenu *menu = top->menu()) {
            // Capturing the menu's pointer is enough: the menu is the sender, so the connection
            // ends with it.
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                for (QAction *item : menu->actions()) {
                    if (!item->isSeparator())
                        item->setEnabled(validateMenuItem(item));
                }
            });
        }
    }
    // Keeps the tick right when the theme changes by another way than this menu. The lambda
    // captures this, and applicationWillTerminate() clears the stored observer.
    m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(ThemeManager::kDidChange), nullptr, [this](const Notification &) { flushThemeMenu(); }));
}

QMenuBar *AppDelegate::mainMenu() const
{
    return m_mainMenu;
}

QAction *AppDelegate::menuItem(const QString &englishTitle) const
{
    // An unknown title gives a null pointer, so callers have to check the result.
    return m_outlets.value(englishTitle);
}

void AppDelegate::clickAboutMenuItem()
{
    m_aboutWinCtrl.show();
}

// Takes English text and translates it itself, so callers must not pass a translated one. When
// m_messenger is set it receives the translated text and no message box opens;
// uninstallSoundCard() reports its results this way too.
void AppDelegate::notAvailable(const QString &englishText)
{
    const QString text = Localizer::string(englishText);
    if (m_messenger) {
        m_messenger(text);
        return;
    }
    const QMainWindow *window = mainWindow();
    // Without a main window an empty rectangle stands in for the parent's frame.
    MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(text, QString(), QString(),
                                                               Localizer::string(QStringLiteral("OK")), QImage(),
                                                               window ? window->frameGeometry() : QRect());
}

void AppDelegate::clickPreferencesMenuItem()
{
    // The window is created on the first request and reused, so the negated switch state passed
    // here is the one known at that moment. The default view is set up anew on each opening.
    if (!m_preferenceWndCtr)
        m_preferenceWndCtr = std::make_unique<PreferenceWndCtr>(!riskSwitchState());
    m_preferenceWndCtr->setupViewDefault();
    m_preferenceWndCtr->showWindow();
}

void AppDelegate::clickNewFeatureRequestMenuItem()
{
    // The text handed to the callback is expected in English, because notAvailable() translates
    // it; the three handlers below follow the same pattern.
    UpdateAndHelpLinks::share().openNewFeatureRequestURL([this](const QString &text) { notAvailable(text); });
}

void AppDelegate::clickCheckUpdateMenuItem()
{
    UpdateAndHelpLinks::share().openCheckUpdates([this](const QString &text) { notAvailable(text); });
}

void AppDelegate::clickOnlineHelpMenuItem()
{
    UpdateAndHelpLinks::share().openHelpOnlineURL([this](const QString &text) { notAvailable(text); });
}

void AppDelegate::clickOnSupportCenter()
{
    UpdateAndHelpLinks::share().openSupportURL([this](const QString &text) { notAvailable(text); });
}

void AppDelegate::toggleTheme(QAction *sender)
{
    // An item that opens a submenu is not a theme choice and is ignored.
    if (!sender || sender->menu())
        return;
    if (const auto theme = ThemeManager::share().themeWithIdentifier(sender->data().toString()))
        theme->apply();
    // Runs even when no theme was found: the click has already moved the tick, and this puts it
    // back on the theme really in use.
    flushThemeMenu();
}

void AppDelegate::flushThemeMenu()
{
    if (!m_menuTheme)
        return;
    const auto current = ThemeManager::share().theme();
    // Without a current theme the identifier is empty, so an item with a non-empty identifier
    // loses its tick.
    const QString identifier = current ? current->identifier() : QString();
    for (QAction *item : m_menuTheme->actions())
        item->setChecked(item->data().toString() == identifier);
}

void AppDelegate::uninstallSoundCard()
{
    // With no driver installed the user is not asked at all.
    if (!AudioDriverInstaller::isInstallAudioDeviceWithClassName(AudioDriverInstaller::kDriverClassName))
        return;
    const QMainWindow *window = mainWindow();
    const QRect frame = window ? window->frameGeometry() : QRect();
    const int answer = MGMessageBox::questionTitleDefaultButtonOtherButtonImageParentRect(
        Localizer::string(QStringLiteral("Uninstall Virtual Sound Card?")),
        Localizer::string(QStringLiteral("Uninstall Virtual Sound Card")),
        Localizer::string(QStringLiteral("Uninstall")), Localizer::string(QStringLiteral("Cancel")), QImage(), frame);
    // Only the answer 1 goes on to uninstall; with any other result the driver stays.
    if (answer != 1)
        return;
    if (AudioDriverInstaller::unInstallAudioDevice(AudioDriverInstaller::kDriverFileName))
        notAvailable(QStringLiteral("Uninstall successed!"));
    else
        notAvailable(QStringLiteral("Uninstall failed!"));
}

bool AppDelegate::validateMenuItem(QAction *item) const
{
    if (!item)
        return false;
    // This item depends on two states at once: the driver must be installed and no screen
    // recording may be running. A missing main window counts as not recording.
    if (item == m_outlets.value(QStringLiteral("Uninstall Virtual Sound Card")))
        return AudioDriverInstaller::isInstallAudioDeviceWithClassName(AudioDriverInstaller::kDriverClassName)
            && !(m_mainWinCtrl && m_mainWinCtrl->isScreenRecording());
    const QString pageAction = item->property(pageActionProperty).toString();
    // Page items are disabled while there is no main window; otherwise the window decides. Items
    // without a page action fall through and are enabled.
    if (!pageAction.isEmpty())
        return m_mainWinCtrl && m_mainWinCtrl->validateMenuItem(pageAction);
    return true;
}

void AppDelegate::routePageAction(const QString &action)
{
    if (!m_mainWinCtrl)
        return;
    // The target is looked up at each click, so the command reaches the page on show at that time.
    // A null target means nobody takes the command, and it is dropped.
    QObject *target = m_mainWinCtrl->forwardingTargetForSelector(action);
    if (!target)
        return;
    // "clickPauseMenuItem:" turns into "clickPauseMenuItem", since invokeMethod() expects the bare
    // name. The target must declare it as a slot or as Q_INVOKABLE, callable without arguments.
    QString method = action;
    method.chop(1); // the trailing ':'
    QMetaObject::invokeMethod(target, method.toLatin1().constData());
}

void AppDelegate::editAction(const char *method)
{
    // For "copy" the lookup below searches for "copy()": indexOfMethod() needs the full signature,
    // whereas invokeMethod() takes the name alone. Testing first avoids a failed call on widgets
    // without that slot, and with no focused widget nothing happens.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // Text fields have these as slots; anything else lets the item pass.
    if (focus->metaObject()->indexOfMethod(QByteArray(QByteArray(method) + "()").constData()) >= 0)
        QMetaObject::invokeMethod(focus, method);
}
