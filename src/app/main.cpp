#include "AppCommandLine.h"
#include "AppDelegate.h"
#include "AppVersion.h"
#include "CameraDeviceDirectoryBridge.h"
#include "CameraDeviceManager.h"
#include "CommonFunUI.h"
#include "ConverteredViewCtrl.h"
#include "DefaultValueConfiger.h"
#include "DeviceImportCopies.h"
#include "DeviceThumbnail.h"
#include "DownloadedItem.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "MainWindowCtrl.h"
#include "MainWindowURLHandler.h"
#include "MediaPlayerWinCtrl.h"
#include "NameHold.h"
#include "QelDeviceHub.h"
#include "QuitOnSignals.h"
#include "ResourcePaths.h"
#include "SingleInstance.h"
#include "TemporaryFolders.h"
#include "TemporaryRun.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UDisksMountReporter.h"
#include "UIDVDRomDetect.h"
#include "VCompressSettingViewCtrl.h"
#include "ViewAccessibility.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMainWindow>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <clocale>
#include <cstdio>

namespace {

// Removes, off the main thread, the hidden temporary files in the output folders and the temporary
// folders that no running instance holds (the run that made them was killed, crashed or lost its power
// before it could clean up). Another instance on this home keeps what it still works on.
void removeLeftoversOfEarlierRuns()
{
    // An import's copies are kept while a stored row names them.
    DeviceImportCopies::setStoredFiles([] { return ConverteredViewCtrl::storedFiles(); });
    QStringList folders;
    for (const auto &[key, defaultPath] : DefaultValueConfiger::productFolders())
        folders << defaultPath << CommonFunUI::dirForPreferencesKey(key);
    folders.removeAll(QString());
    GlobalQueue::async([folders] {
        // The holds on names that runs which ended without letting go left; first, as it is cheap and a
        // start killed during the slower sweeps below still clears them.
        NameHold::removeUnheldLocks();
        TemporaryRun::removeLeftovers(folders);
        if (const int removed = DeviceImportCopies::removeUnused(false))
            IM_Logger::info(QStringLiteral("Removed %1 import copies that nothing uses").arg(removed));
        if (const int removed = TemporaryFolders::removeStale())
            IM_Logger::info(QStringLiteral("Removed %1 temporary folder(s) left by earlier runs").arg(removed));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before anything that needs a display or asks a running instance.
    switch (AppCommandLine::earlyAction(argc, argv)) {
    case AppCommandLine::Action::ShowHelp:
        std::fputs(qUtf8Printable(AppCommandLine::helpText()), stdout);
        return 0;
    case AppCommandLine::Action::ShowVersion:
        std::fputs(qUtf8Printable(AppCommandLine::versionText()), stdout);
        return 0;
    default:
        break;
    }

    // The editor's output preview moves into a full-screen window and back; its picture comes from a
    // renderer made with the first window's context, so every context shares with every other.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantiqa"));
    QApplication::setOrganizationName(QStringLiteral("Pelliqo"));
    // The desktop matches the windows to the menu entry (and its icon) by this name.
    QApplication::setDesktopFileName(QStringLiteral("vantiqa"));
    QIcon icon;
    for (const QString &path : applicationIconPaths())
        icon.addFile(path);
    QApplication::setWindowIcon(icon);
    // Media engines parse numbers with the C locale; Qt sets the user's locale at start-up.
    std::setlocale(LC_NUMERIC, "C");

    const AppCommandLine commandLine = AppCommandLine::parse(QApplication::arguments().mid(1), QDir::currentPath());
    if (commandLine.action == AppCommandLine::Action::Fail) {
        std::fprintf(stderr, "vantiqa: %s\nTry 'vantiqa --help' for more information.\n",
                     qUtf8Printable(commandLine.error));
        return 2;
    }

    AppDelegate::initialize();

    // One instance per user and display: a later start (the desktop opening a "drelvo://" link or a
    // file, say) hands its files and addresses to the running one, which comes to the front.
    SingleInstance instance(SingleInstance::sessionKey(QStringLiteral("Vantiqa")));
    bool firstInstance = instance.tryListen();
    // Started by a running instance to relaunch it: that one is quitting, so it is waited for
    // (within a bound) rather than handed the arguments.
    const QByteArray relaunchOf = qgetenv("VANTIQA_RELAUNCH_OF");
    qunsetenv("VANTIQA_RELAUNCH_OF");
    for (int waited = 0; !firstInstance && !relaunchOf.isEmpty() && waited < 30000; waited += 250) {
        QThread::msleep(250);
        firstInstance = instance.tryListen();
    }
    if (!firstInstance) {
        // The running one may be still starting or already on its way out: then it does not take them,
        // and this start waits for it or takes its place. A start never ends without its arguments
        // having been taken, or without saying why not.
        QString why;
        switch (instance.handOverOrListen(commandLine.forwardedArguments(), 20000, &why)) {
        case SingleInstance::Start::HandedOver:
            return 0;
        case SingleInstance::Start::First:
            break;
        case SingleInstance::Start::Unreachable:
            IM_Logger::error(why);
            std::fprintf(stderr, "%s\n", qUtf8Printable(why));
            // Started from the desktop there is no terminal to read that in.
            if (!qEnvironmentVariableIsSet("VANTIQA_EXIT_WHEN_SHOWN"))
                QMessageBox::critical(nullptr, QStringLiteral("Vantiqa"), why);
            return 1;
        }
    }
    // What is handed over is taken only while there is a window to take it (from the end of the start-up
    // on, below); from the quit on, nothing is, and a later start takes this one's place.
    instance.setReady([] { return false; });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopListening);
    // The run's start is also kept apart from the rotated log, up to the end of start-up below, so
    // that a long job cannot push it (or the starts of the runs before) out of the log folder.
    IM_Logger::beginSession();
    IM_Logger::info(QStringLiteral("Vantiqa %1 (process %2) started with arguments: %3")
                        .arg(appVersion())
                        .arg(QCoreApplication::applicationPid())
                        .arg(MainWindowURLHandler::argumentsForLog(QApplication::arguments().mid(1))));
    // SIGTERM and SIGINT quit as the Quit command does, so that work in progress is cancelled and
    // cleaned up.
    QuitOnSignals quitOnSignals;

    // The record classes that stored lists are read back with.
    DownloadedItem::registerArchiveClasses();

    AppDelegate delegate;
    // A signal's quit cannot wait for an answer: what is open closes and the app quits.
    quitOnSignals.setQuitAction(&AppDelegate::terminateNow);
    delegate.applicationWillFinishLaunching();
    // The theme before the first window, so that it is drawn in the right colours.
    ThemeManager::share().applyLastOrDefaultTheme();
    ThemeWindows::install();
    // Screen readers and UI tests find and press the self-drawn controls over AT-SPI.
    ViewAccessibility::install();
    delegate.applicationDidFinishLaunching();

    instance.setReady([&delegate] {
        const QMainWindow *window = delegate.mainWindow();
        return window && window->isVisible();
    });
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate,
                     [&delegate](const QStringList &received) {
                         IM_Logger::info(QStringLiteral("Arguments from another start: %1")
                                             .arg(MainWindowURLHandler::argumentsForLog(received)));
                         delegate.applicationShouldHandleReopen();
                         const AppCommandLine forwarded = AppCommandLine::fromForwarded(received);
                         delegate.openArguments(forwarded.files, forwarded.addresses);
                     });
    delegate.openArguments(commandLine.files, commandLine.addresses);
    removeLeftoversOfEarlierRuns();
    // The compression settings preview a short section of their output in the player window.
    VCompressSettingViewCtrl::setPreviewHook(
        [](QWidget *window, const IM_MediaItemPtr &item, const QVariantMap &settings) {
            MediaPlayerWinCtrl::shared().previewCompressItem(item, settings, window);
        });
    // Phones of both platforms are followed from now on.
    QelDeviceHub::defaultManager().setPlatformFilter(3);
    QelDeviceHub::defaultManager().startQelDeviceHubListen();
    // Phones and cards mounted outside the removable-media folders are found through UDisks2.
    UDisksMountReporter::startDefault();
    // So are camcorders and discs: their volume sources are made off the main thread, and a camcorder
    // that shows up opens its clips over the main window.
    CameraDeviceManager::startSharedCameraDeviceManager([&delegate](CameraDeviceManager &cameras) {
        CameraDeviceDirectoryBridge::installFor(cameras);
        if (MainWindowCtrl *mainWindow = delegate.mainWindowCtrl())
            mainWindow->setupCameraShowInfo(cameras);
    });
    UIDVDRomDetect::startDefaultDVDRomDetect();

    // Start-up check for tests and scripts: report the shown window and leave.
    if (qEnvironmentVariableIsSet("VANTIQA_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &app, [&delegate] {
            const QMainWindow *window = delegate.mainWindow();
            const bool visible = window && window->isVisible();
            std::printf("shown: %s %s\n", visible ? "visible" : "hidden",
                        window ? qUtf8Printable(window->windowTitle()) : "");
            std::fflush(stdout);
            QApplication::exit(visible ? 0 : 1);
        });
    }
    IM_Logger::endSessionHead();
    const int rc = app.exec();
    // Pictures read from phones stop where they are: quitting never waits for a device.
    DeviceThumbnail::stopAll();
    QelDeviceHub::defaultManager().stopListen();
    // Background work must not outlive the objects it reports to.
    GlobalQueue::shutdown();
    TemporaryFolders::removeOwn();
    // No row of this run outlives it: the copies its imports made go, but those stored rows name.
    DeviceImportCopies::removeUnused(true);
    return rc;
}
