// The application's first object: the main menu it builds, the order of launching (window, title,
// saved frame, server switch) and the one quit notification.

#include "AppDelegate.h"

#include "AudioDriverInstaller.h"
#include "GaCollectManager.h"
#include "Localizer.h"
#include "LoopbackHttpServer.h"
#include "MGMessageBox.h"
#include "MainWindowCtrl.h"
#include "NotificationCenter.h"
#include "QuitOnSignals.h"
#include "Theme.h"
#include "ThemeManager.h"
#include "UserDefaults.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QAction *topMenu(QMenuBar *bar, const QString &title)
{
    for (QAction *action : bar->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Starts the delegate as the application does, with no server switch to ask.
QMainWindow *launch(AppDelegate &delegate)
{
    delegate.setServerSwitchAddress(QString());
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    return delegate.mainWindow();
}

// Ends QCoreApplication::exec() with 7 when the test's own quit never comes. It goes with its scope:
// a guard left pending would end the event loops of whichever later test runs when it fires.
class ExecGuard
{
public:
    ExecGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        m_timer.start(60000);
    }

private:
    QTimer m_timer;
};

} // namespace

TEST(AppDelegate, MenuTitlesAreLocalizedAndTheItemsNotOfferedAreHidden)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile table(dir.filePath(u"xx.json"_s));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(R"({"About Vantiqa": "Über Vantiqa", "Window": "Fenster", "Minimize": "Minimieren"})");
    table.close();
    ASSERT_TRUE(Localizer::loadTable(table.fileName()));

    AppDelegate delegate;
    QMenuBar *bar = delegate.mainMenu();
    ASSERT_TRUE(bar);
    EXPECT_EQ(delegate.menuItem(u"About Vantiqa"_s)->text(), u"Über Vantiqa"_s);
    EXPECT_EQ(delegate.menuItem(u"Minimize"_s)->text(), u"Minimieren"_s); // inside a submenu too
    ASSERT_TRUE(topMenu(bar, u"Fenster"_s));
    EXPECT_EQ(delegate.menuItem(u"Zoom"_s)->text(), u"Zoom"_s); // no translation: English stays
    // "&" shows as itself, not as a mnemonic mark that swallows it.
    EXPECT_EQ(delegate.menuItem(u"Tutorial & FAQ"_s)->text(), u"Tutorial && FAQ"_s);

    // Items not offered are hidden and out of their menus, so a screen reader does not list them.
    QStringList listed;
    QAccessibleInterface *barAccess = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(barAccess);
    for (int i = 0; i < barAccess->childCount(); ++i)
        listed << barAccess->child(i)->text(QAccessible::Name);
    for (QAction *top : bar->actions()) {
        if (top->menu()) {
            for (QAction *item : top->menu()->actions())
                listed << item->text();
        }
    }
    for (const QString &hidden :
         {u"New Feature Request"_s, u"Uninstall Virtual Sound Card"_s, u"Export"_s, u"Theme"_s}) {
        QAction *item = delegate.menuItem(hidden);
        ASSERT_TRUE(item) << hidden.toStdString();
        EXPECT_FALSE(item->isVisible()) << hidden.toStdString();
        EXPECT_FALSE(listed.contains(hidden)) << hidden.toStdString();
    }
    EXPECT_TRUE(listed.contains(u"Fenster"_s));
    for (const QString &shown : {u"Quit Vantiqa"_s, u"Preferences…"_s, u"Paste"_s, u"Support Center"_s})
        EXPECT_TRUE(delegate.menuItem(shown)->isVisible()) << shown.toStdString();
    EXPECT_FALSE(delegate.validateMenuItem(delegate.menuItem(u"Uninstall Virtual Sound Card"_s)));
    Localizer::setLanguage(QString());
}

TEST(AppDelegate, TheDownloadMenuCarriesTheQueueCommands)
{
    AppDelegate delegate;
    QMenuBar *bar = delegate.mainMenu();
    ASSERT_GT(bar->actions().size(), 2);
    QAction *download = bar->actions().at(2);
    EXPECT_EQ(download->text(), u"Download"_s);
    ASSERT_TRUE(download->menu());
    QStringList titles;
    for (QAction *item : download->menu()->actions()) {
        if (item->isSeparator())
            continue;
        titles << item->text();
        // Nothing to send them to without the Download page.
        EXPECT_FALSE(delegate.validateMenuItem(item)) << item->text().toStdString();
    }
    EXPECT_EQ(titles,
              (QStringList {u"Pause"_s, u"Resume"_s, u"Pause All"_s, u"Resume All"_s, u"Retry All"_s, u"Delete"_s,
                            u"Delete All"_s}));
}

TEST(AppDelegate, ThemeMenuFollowsTheCurrentTheme)
{
    AppDelegate delegate;
    QAction *themeMenu = delegate.menuItem(u"Theme"_s);
    ASSERT_TRUE(themeMenu && themeMenu->menu());
    const auto items = themeMenu->menu()->actions();
    ASSERT_GE(items.size(), 2);
    for (QAction *item : items) {
        delegate.toggleTheme(item);
        EXPECT_EQ(ThemeManager::share().theme()->identifier(), item->data().toString());
        for (QAction *other : items)
            EXPECT_EQ(other->isChecked(), other == item);
    }
}

TEST(AppDelegate, CustomFormatFolderNamesBlanksAsUnderscores)
{
    EXPECT_EQ(AppDelegate::customFormatPathComponents(u"Vantiqa"_s), u"Pelliqo/Vantiqa"_s);
    EXPECT_EQ(AppDelegate::customFormatPathComponents(u"Video Converter Pro"_s), u"Pelliqo/Video_Converter_Pro"_s);
}

TEST(AppDelegate, LaunchShowsTheTitledWindowAndQuitIsAnnouncedOnce)
{
    int quits = 0;
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        AppDelegate::kAppWillQuitNotification, nullptr, [&](const Notification &) { ++quits; });

    QRect frame;
    {
        AppDelegate delegate;
        QMainWindow *window = launch(delegate);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->menuBar(), delegate.mainMenu());
        EXPECT_FALSE(delegate.riskSwitchState());
        window->setGeometry(130, 90, 1100, 700);
        frame = window->geometry();
        delegate.applicationWillTerminate();
        delegate.applicationWillTerminate(); // the event loop's end and an explicit call: still once
        EXPECT_EQ(quits, 1);
    }

    // The next start puts the window where it was left.
    AppDelegate again;
    EXPECT_EQ(launch(again)->geometry(), frame);
}

TEST(AppDelegate, LaunchReportsTheStartAndQuitSendsItWithinItsBound)
{
    LoopbackHttpServer server;
    server.serveData(u"/collect"_s, {}, "text/plain");
    GaCollectManager::Config config;
    config.gaId = GaCollectManager::kPropertyId;
    config.endpoint = server.url(u""_s);
    GaCollectManager::installSharedForTesting(std::make_unique<GaCollectManager>(config, UserDefaults::standard()));

    AppDelegate delegate;
    launch(delegate);
    EXPECT_EQ(GaCollectManager::shareNewGaCollectManager().pendingCount(), 1);
    EXPECT_EQ(server.requestCount(u"/collect"_s), 0);

    QElapsedTimer timer;
    timer.start();
    delegate.applicationShouldTerminate();
    EXPECT_LE(timer.elapsed(), 3500);
    ASSERT_EQ(server.requestCount(u"/collect"_s), 1);
    const QByteArray body = server.requestBodies(u"/collect"_s).value(0);
    EXPECT_TRUE(body.endsWith("&ea=Start&ec=Default&el=nil&ev=1")) << body.constData();
    delegate.applicationWillTerminate();
    GaCollectManager::installSharedForTesting(nullptr);
}

TEST(AppDelegate, VirtualSoundCardIsNeverPresentAndRemovalNeverClaimsSuccess)
{
    EXPECT_FALSE(AudioDriverInstaller::isInstallAudioDeviceWithClassName(AudioDriverInstaller::kDriverClassName));
    EXPECT_FALSE(AudioDriverInstaller::unInstallAudioDevice(AudioDriverInstaller::kDriverFileName));

    AppDelegate delegate;
    QStringList messages;
    delegate.setMessenger([&](const QString &text) { messages << text; });
    EXPECT_FALSE(delegate.validateMenuItem(delegate.menuItem(u"Uninstall Virtual Sound Card"_s)));
    delegate.uninstallSoundCard(); // no driver: no question, no report
    EXPECT_TRUE(messages.isEmpty());
}

// Closing the main window ends the application even while the media browser window stays open, and
// the frame it had is the one kept for the next start.
TEST(AppDelegate, ClosingTheMainWindowQuitsEvenWithTheMediaBrowserOpen)
{
    // Only the application's own rule may end it here, not the toolkit's last-window rule.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    AppDelegate delegate;
    QMainWindow *window = launch(delegate);
    ASSERT_TRUE(window);
    MainWindowCtrl *controller = delegate.mainWindowCtrl();
    ASSERT_TRUE(controller);
    if (!controller->isMediaBrowserShown())
        controller->clickMediaBrowers();
    ASSERT_TRUE(controller->mediaBrowserWindow());
    ASSERT_TRUE(controller->mediaBrowserWindow()->isVisible());
    window->setGeometry(140, 100, 1040, 690);
    const QByteArray frame = window->saveGeometry();

    // The close happens inside the running application, as a user's would; a quit ends exec() with 0,
    // the guard ends it with 7 when nothing asked to quit.
    QTimer::singleShot(0, window, [window] { window->close(); });
    const ExecGuard guard;
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(
        QByteArray::fromBase64(UserDefaults::standard().stringForKey(AppDelegate::kMainWindowFrameKey).toLatin1()),
        frame);
    QGuiApplication::setQuitOnLastWindowClosed(true);
}

// A quit asked by a signal (the session ending, a shut-down, `kill`) is not refused by what is open: a
// modal message box with a menu open over it, a sheet on the main window, the Preferences and About
// windows. They close without an answer, a dialog the box's caller opens next ends at once, and the
// application quits as the Quit command makes it: every window closed, the quit announced once.
TEST(AppDelegate, ASignalQuitsWhateverIsOpen)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    int quits = 0;
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        AppDelegate::kAppWillQuitNotification, nullptr, [&](const Notification &) { ++quits; });
    AppDelegate delegate;
    QMainWindow *window = launch(delegate);
    ASSERT_TRUE(window);
    QuitOnSignals quitOnSignals;
    ASSERT_TRUE(quitOnSignals.isActive());
    quitOnSignals.setQuitAction(&AppDelegate::terminateNow);
    delegate.clickPreferencesMenuItem();
    delegate.clickAboutMenuItem();

    int boxAnswer = -1;
    int nextAnswer = -1;
    bool signalled = false;
    QTimer::singleShot(0, window, [&] {
        MGMessageBox::beginSheetMessageDefaultButtonImageFrameSizeParentWindow(u"A sheet"_s, u"OK"_s, QImage(), QSize(),
                                                                               window);
        // Inside the box's own event loop: a menu opens over it, and the signal comes inside the menu's.
        QTimer::singleShot(0, window, [&] {
            QMenu menu;
            menu.addAction(u"Item"_s);
            QTimer::singleShot(0, window, [&] {
                signalled = QApplication::activePopupWidget() == &menu && QApplication::activeModalWidget();
                std::raise(SIGTERM);
            });
            menu.exec(window->geometry().center());
        });
        boxAnswer = MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(u"A box"_s, QString(), QString(),
                                                                               u"OK"_s, QImage(), QRect());
        nextAnswer = MGMessageBox::messageTitleNoteDefaultButtonImageParentRect(u"The next box"_s, QString(), QString(),
                                                                                u"OK"_s, QImage(), QRect());
    });
    // The guard ends the wait with 7 when the signal quits nothing.
    const ExecGuard guard;
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(signalled) << "the menu and the box were open when the signal came";
    EXPECT_EQ(boxAnswer, MGMessageBox::Closed);
    EXPECT_EQ(nextAnswer, MGMessageBox::Closed);
    EXPECT_EQ(quits, 1);
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible()) << top->metaObject()->className() << " " << top->windowTitle().toStdString();
    QGuiApplication::setQuitOnLastWindowClosed(true);
}
