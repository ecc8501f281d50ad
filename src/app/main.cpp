#include "CommonFunUI.h"
#include "ConvertViewCtrl.h"
#include "DefaultValueConfiger.h"
#include "DownloadedItem.h"
#include "FFmpegConvertTask.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "QuitOnSignals.h"
#include "SingleInstance.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"
#include "ViewAccessibility.h"
#include "WidgetHelpers.h"

#include <QApplication>
#include <QDateTime>
#include <QMainWindow>
#include <QTimer>

#include <clocale>
#include <cstdio>

namespace {

// Removes, off the main thread, the hidden temporary files that workers of an earlier run left in the
// output folders (the run was killed, crashed or lost its power before it could clean up).
void removeLeftoversOfEarlierRuns(const QDateTime &started)
{
    QStringList folders;
    for (const auto &[key, defaultPath] : DefaultValueConfiger::productFolders())
        folders << defaultPath << CommonFunUI::dirForPreferencesKey(key);
    folders.removeAll(QString());
    GlobalQueue::async([folders, started] { FFmpegConvertTask::removeLeftoverTemporaries(folders, started); });
}

} // namespace

int main(int argc, char *argv[])
{
    const QDateTime started = QDateTime::currentDateTime();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantiqa"));
    QApplication::setOrganizationName(QStringLiteral("Pelliqo"));
    // Media engines parse numbers with the C locale; Qt sets the user's locale at start-up.
    std::setlocale(LC_NUMERIC, "C");

    // One instance per user: a later start (the desktop opening a "drelvo://" link, say) hands its
    // arguments to the running one and leaves.
    const QStringList arguments = QApplication::arguments().mid(1);
    SingleInstance instance(QStringLiteral("Vantiqa"));
    if (!instance.tryListen()) {
        if (instance.forwardArguments(arguments))
            return 0;
        const QString message = QStringLiteral("Vantiqa is already running but does not answer.");
        IM_Logger::error(message);
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &app, [](const QStringList &received) {
        IM_Logger::info(QStringLiteral("Arguments from another start: %1").arg(received.join(QLatin1Char(' '))));
    });
    IM_Logger::info(QStringLiteral("Vantiqa started with arguments: %1").arg(arguments.join(QLatin1Char(' '))));
    // SIGTERM and SIGINT quit as the Quit command does, so that work in progress is cancelled and
    // cleaned up.
    QuitOnSignals quitOnSignals;

    // Settings, then the record classes that stored lists are read back with.
    DefaultValueConfiger::initDefaultValues();
    DownloadedItem::registerArchiveClasses();

    // The skin and the theme before the first window, so that it is drawn in the right colours.
    UIManager::reloadConfigs();
    UIManager::registerThemeChangeNotifications();
    ThemeManager::share().applyLastOrDefaultTheme();
    ThemeWindows::install();
    // Screen readers and UI tests find and press the self-drawn controls over AT-SPI.
    ViewAccessibility::install();

    QMainWindow window;
    WidgetHelpers::setApplicationMainWindow(&window);
    window.setWindowTitle(QStringLiteral("Vantiqa"));
    window.resize(1000, 650);
    DefaultValueConfiger::initDefaultProductFolder();
    // The Convert page is the first page the window shows.
    auto *convertPage = new ConvertViewCtrl(&window);
    window.setCentralWidget(convertPage);
    window.show();
    convertPage->startShowView();
    removeLeftoversOfEarlierRuns(started);

    // Start-up check for tests and scripts: report the shown window and leave.
    if (qEnvironmentVariableIsSet("VANTIQA_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &app, [&window] {
            std::printf("shown: %s %s\n", window.isVisible() ? "visible" : "hidden",
                        qUtf8Printable(window.windowTitle()));
            std::fflush(stdout);
            QApplication::exit(window.isVisible() ? 0 : 1);
        });
    }
    const int rc = app.exec();
    // Background work must not outlive the objects it reports to.
    GlobalQueue::shutdown();
    return rc;
}
