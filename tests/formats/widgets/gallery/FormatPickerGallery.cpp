// Shows the format picker's content three times in one window (a category with a custom format, the
// Recently tab, a search that finds nothing) and saves a picture of it, so that the look can be
// checked by eye: format_picker_gallery <output.png> [light] (the dark theme unless "light"). Run by
// hand (offscreen or under Xvfb); not a test.

#include "EncFormatMgr.h"
#include "FormatSelectViewCtrl.h"
#include "MGSearchField.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"
#include "tagEncodeParamEx.h"

#include "TempHome.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char **argv)
{
    // Settings and custom formats of this run stay in a scratch home.
    TempHome::enter();
    const QString homePath = QString::fromStdString(TempHome::path());
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("format-picker-gallery.png");
    const bool light = argc > 2 && qstrcmp(argv[2], "light") == 0;
    ThemeWindows::install();
    ThemeManager::share().setTheme(light ? ThemeManager::lightTheme() : ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    EncFormatMgr::installSharedManagerForTesting(std::make_unique<EncFormatMgr>(
        QStringLiteral(VANTIQA_SOURCE_CATALOGUE), QDir(homePath).filePath(QStringLiteral("custom.plist"))));
    EncFormatMgr *catalogue = EncFormatMgr::sharedManager();

    // A custom format beside the catalogue's own, and a few recently used formats.
    const FormatItemPtr base = catalogue->formatItemForID(47);
    FormatItemPtr custom;
    if (base) {
        tagEncodeParamEx record {};
        base->getDefaultSettings(&record);
        record.VideoParam.VideoWidth = 1280;
        record.VideoParam.VideoHeight = 720;
        custom = catalogue->addCustomFormatFromItem(base, QStringLiteral("My 720p clip"), record, {});
    }
    const QList<FormatItemPtr> all = catalogue->formatItems();
    for (int i = 0; i < all.size() && i < 40; i += 7)
        catalogue->setRecentlyFormatForID(all.at(i)->iD());

    QWidget window;
    window.setWindowTitle(QStringLiteral("Format picker"));
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, ThemeColor::backgroundColor().resolvedThemeColor());
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *category = new FormatSelectViewCtrl(catalogue, &window);
    category->setFormatItemID(custom ? custom->iD() : 47);
    auto *recently = new FormatSelectViewCtrl(catalogue, &window);
    recently->setFormatItemID(-1);
    auto *nothing = new FormatSelectViewCtrl(catalogue, &window);
    nothing->setFormatItemID(70);
    nothing->searchField()->setText(QStringLiteral("zzz"));
    for (QWidget *view :
         {static_cast<QWidget *>(category), static_cast<QWidget *>(recently), static_cast<QWidget *>(nothing)})
        layout->addWidget(view);

    window.show();
    QTimer::singleShot(500, &app, [&] {
        window.grab().save(out);
        app.quit();
    });
    const int rc = app.exec();
    EncFormatMgr::installSharedManagerForTesting(nullptr);
    TempHome::leave();
    return rc;
}
