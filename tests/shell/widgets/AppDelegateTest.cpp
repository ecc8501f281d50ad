// The application's first object: the main menu it builds, the order of launching (window, title,
// saved frame, server switch) and the one quit notification.

#include "AppDelegate.h"

#include "AudioDriverInstaller.h"
#include "GaCollectManager.h"
#include "Localizer.h"
#include "LoopbackHttpServer.h"
#include "MainWindowCtrl.h"
#include "NotificationCenter.h"
#include "Theme.h"
#include "ThemeManager.h"
#include "UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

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

    for (const QString &hidden : {u"New Feature Request"_s, u"Uninstall Virtual Sound Card"_s})
        EXPECT_FALSE(delegate.menuItem(hidden)->isVisible()) << hidden.toStdString();
    for (const QString &menu : {u"Export"_s, u"Theme"_s}) {
        QAction *item = topMenu(bar, menu);
        ASSERT_TRUE(item) << menu.toStdString();
        EXPECT_FALSE(item->isVisible()) << menu.toStdString();
    }
    for (const QString &shown : {u"Quit Vantiqa"_s, u"Preferences…"_s, u"Paste"_s, u"Support Center"_s})
        EXPECT_TRUE(delegate.menuItem(shown)->isVisible()) << shown.toStdString();
    EXPECT_FALSE(delegate.validateMenuItem(delegate.menuItem(u"Uninstall Virtual Sound Card"_s)));
    Localizer::setLanguage(QString());
}

TEST(AppDelegate, ThemeMenuFollowsTheCurrentTheme)
{
    AppDelegate delegate;
    QAction *themeMenu = topMenu(delegate.mainMenu(), u"Theme"_s);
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
        delegate.setServerSwitchAddress(QString());
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
        QMainWindow *window = delegate.mainWindow();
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
    again.setServerSwitchAddress(QString());
    again.applicationWillFinishLaunching();
    again.applicationDidFinishLaunching();
    EXPECT_EQ(again.mainWindow()->geometry(), frame);
}

TEST(AppDelegate, LaunchReportsTheStartAndQuitSendsItWithinItsBound)
{
    LoopbackHttpServer server;
    server.serveData(u"/collect"_s, {}, "text/plain");
    GaCollectManager::Config config;
    config.gaId = GaCollectManager::kPropertyId;
    config.endpoint = server.url(u""_s);
    GaCollectManager::installSharedForTesting(
        std::make_unique<GaCollectManager>(config, UserDefaults::standard()));

    AppDelegate delegate;
    delegate.setServerSwitchAddress(QString());
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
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
