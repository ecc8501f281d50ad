// Shows the views of the toolkit in one window on a real display and saves a screenshot of the screen,
// so that the look can be checked by eye: views_gallery <output.png> [light] (the dark theme unless
// "light"). Run under Xvfb by hand; not a test.
//
// views_gallery --keep-open [light] shows the window and stays open, without the bubble, until it is
// closed or killed: the views can then be used by hand or over AT-SPI (tests/ui/atspi_smoke.py).

#include "ViewsGalleryContent.h"

#include "BackgroundView.h"
#include "MAAttachedWindow.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemePalette.h"
#include "ThemeWindows.h"
#include "UIManager.h"
#include "ViewAccessibility.h"
#include "ZQToolBar.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool keepOpen = argc > 1 && qstrcmp(argv[1], "--keep-open") == 0;
    const QString out = argc > 1 && !keepOpen ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("views-gallery.png");
    const bool light = argc > 2 && qstrcmp(argv[2], "light") == 0;
    ThemeManager::share().setTheme(light ? ThemeManager::lightTheme() : ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    ThemeWindows::install();
    ViewAccessibility::install();

    BackgroundView window;
    const ViewsGalleryContent::Parts parts = ViewsGalleryContent::build(window);
    ZQToolBar *bar = parts.bar;
    ZQToolBarItem *download = parts.download;

    window.show();
    if (keepOpen)
        return app.exec();

    // A bubble pointing at the Download item.
    auto *tip = new QLabel(QStringLiteral("3 new downloads are ready"));
    tip->setStyleSheet(QStringLiteral("color: %1; padding: 4px;")
                           .arg(ThemePalette::readableTextColor(ThemeColor::accentPressedColor()).name()));
    tip->setAlignment(Qt::AlignCenter);
    tip->resize(190, 34);
    std::unique_ptr<MAAttachedWindow> bubble;
    QTimer::singleShot(800, &app, [&] {
        const QPoint anchor = bar->mapTo(&window, bar->getItemFrame(download).center().toPoint() + QPoint(0, 30));
        bubble = MAAttachedWindow::create(tip, anchor, &window, AttachedWindowGeometry::Below, 2);
        bubble->setBackgroundColor(ThemeColor::accentPressedColor().colorWithAlphaComponent(0.92));
        bubble->setBorderColor(ThemeColor::hBFillOverTextColor());
        bubble->show();
    });
    QTimer::singleShot(2000, &app, [&] {
        QScreen *screen = QGuiApplication::primaryScreen();
        screen->grabWindow(0, 0, 0, 840, 580).save(out);
        app.quit();
    });
    return app.exec();
}
