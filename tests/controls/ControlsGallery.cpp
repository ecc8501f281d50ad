// Shows every control of the toolkit in each of its states in one window on a real display and saves
// a screenshot, so that the look can be checked by eye: controls_gallery <output.png> [light] (the dark
// theme unless "light"). Run under Xvfb by hand; not a test.
//
// controls_gallery --keep-open [light] shows the window and stays open, without menus over it, until it
// is closed or killed: the controls can then be used by hand or over AT-SPI (tests/ui/atspi_smoke.py).

#include "ControlsGalleryContent.h"

#include "CMMenu.h"
#include "ControlAccessibility.h"
#include "EditMenu.h"
#include "MGPullDownButton.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"

#include <QApplication>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
    QApplication app(argc, argv);
    const bool keepOpen = argc > 1 && qstrcmp(argv[1], "--keep-open") == 0;
    const QString out
        = argc > 1 && !keepOpen ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("controls-gallery.png");
    const bool light = argc > 2 && qstrcmp(argv[2], "light") == 0;
    ControlAccessibility::install();
    ThemeWindows::install();
    ThemeManager::share().setTheme(light ? ThemeManager::lightTheme() : ThemeManager::darkTheme());
    UIManager::reloadConfigs();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Controls"));
    window.setGeometry(0, 0, 1020, 800);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, ThemeColor::backgroundColor().resolvedThemeColor());
    window.setPalette(pal);
    window.setAutoFillBackground(true);

    QStandardItemModel model;
    const ControlsGalleryContent::Opened opened = ControlsGalleryContent::build(window, model);
    CMMenu *menuToOpen = opened.menu;
    MGPullDownButton *pullDown = opened.pullDown;

    window.show();
    if (keepOpen)
        return app.exec();
    // Open menus show over the window: the pull-down's themed menu and a drop menu.
    auto dropMenu = EditMenu::withImage(QImage(), QSizeF(170, 100));
    dropMenu->addItemWithTitle(QStringLiteral("Copy"));
    dropMenu->addItemWithTitle(QStringLiteral("Paste"))->setIsSelected(true);
    dropMenu->addSeparator();
    dropMenu->addItemWithTitle(QStringLiteral("Delete"))->setIsEnable(false);
    QTimer::singleShot(300, &app, [&] {
        if (pullDown)
            menuToOpen->popUpContextMenuAtLocation(window.mapToGlobal(QPoint(800, 600)), nullptr);
        dropMenu->popUpAtPoint(window.mapToGlobal(QPoint(800, 420)));
        dropMenu->selectItemWithValue(QStringLiteral("Paste"));
    });
    QTimer::singleShot(1200, &app, [&] {
        const QPixmap shot = window.screen()->grabWindow(0);
        shot.save(out);
        app.quit();
    });
    return app.exec();
}
