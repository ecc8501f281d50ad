// Shows the Toolbox page on a real display and opens the GIF maker from its tile, with a few generated
// photos in its photo tab, so the tools can be looked at and used by hand: toolbox_gallery [folder]
// (photos are written to the folder, the current one by default). Run under Xvfb by hand; not a test.

#include "ControlAccessibility.h"
#include "GifMakerWindowCtrl.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "ToolBoxItemView.h"
#include "ToolBoxViewCtrl.h"
#include "UIManager.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTimer>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    ControlAccessibility::install();
    ThemeWindows::install();
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();

    ToolBoxViewCtrl page;
    page.setWindowTitle(QStringLiteral("Toolbox"));
    page.setGeometry(0, 0, 1000, 720);
    page.show();
    page.setup();

    QStringList photos;
    for (int i = 0; i < 6; ++i) {
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 50, 160, 220));
        QPainter painter(&photo);
        painter.setFont(QFont(QStringLiteral("Sans"), 120));
        painter.drawText(photo.rect(), Qt::AlignCenter, QString::number(i + 1));
        painter.end();
        photos << QDir(folder).filePath(QStringLiteral("gallery-photo-%1.png").arg(i + 1));
        photo.save(photos.last());
    }
    // Once the GIF maker runs (modally, from its tile), its photo tab gets the photos.
    QTimer fill;
    fill.setInterval(200);
    QObject::connect(&fill, &QTimer::timeout, &app, [&] {
        if (auto *maker = qobject_cast<GifMakerWindowCtrl *>(QApplication::activeModalWidget())) {
            fill.stop();
            maker->photoToGifAction();
            maker->addFiles(photos);
        }
    });
    fill.start();
    QTimer::singleShot(800, &app, [&] { page.toolItemClick(page.toolboxItem(1)); });
    return app.exec();
}
