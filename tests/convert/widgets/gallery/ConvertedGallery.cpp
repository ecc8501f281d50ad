// Shows the converted list with a few entries (one of them missing from disk, one row under the mouse,
// one selected) and saves a picture of it, so that the look can be checked by eye:
// converted_gallery <output.png> [light] (the dark theme unless "light"). Runs on any Qt platform,
// offscreen included; everything it writes goes to a temporary home. Not a test.

#include "ConverteredListView.h"
#include "ConverteredViewCtrl.h"
#include "DownloadedItem.h"
#include "FinishedListFiles.h"
#include "MGSearchField.h"
#include "ThemeColor.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"
#include "ZQCustomTableView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Draws a thumbnail: a diagonal gradient with a text in its middle. The font is sized in pixels,
// so it does not depend on the screen's resolution.
QImage picture(const QColor &from, const QColor &to, const QString &text)
{
    QImage image(240, 135, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 240, 135);
    fill.setColorAt(0, from);
    fill.setColorAt(1, to);
    p.fillRect(image.rect(), fill);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(28);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Creates the files of the sample entries with their thumbnails and stores the records as the
// finished list, from which the view controller loads them later.
void writeList(const QString &folder)
{
    struct Entry
    {
        // The names are read as UTF-8 when the path is built.
        const char *name;
        QColor from, to;
        double seconds;
        qint64 size;
        qint32 resolution;
        bool onDisk;
    };
    // An entry with invalid colours gets no thumbnail, as the audio file here, which also has
    // resolution 0. The overlong name shows how the row copes with text that does not fit.
    const Entry entries[] = {
        {"Holiday in Lisbon.mp4", QColor(230, 120, 40), QColor(120, 40, 160), 754, 48'200'000, 1080, true},
        {"Interview - final cut.mkv", QColor(30, 140, 200), QColor(20, 40, 90), 1863, 312'400'000, 720, true},
        {"Podcast episode 12.mp3", QColor(), QColor(), 2710, 43'100'000, 0, true},
        {"Old export that was moved away.avi", QColor(60, 160, 90), QColor(20, 60, 40), 95, 8'700'000, 480, false},
        {"A rather long title for a converted file that will not fit in its field at all.mp4", QColor(200, 60, 80),
         QColor(60, 20, 40), 12, 1'900'000, 360, true},
    };
    QList<std::shared_ptr<DownloadedItem>> records;
    qint32 id = 0;
    for (const Entry &e : entries) {
        auto item = std::make_shared<DownloadedItem>();
        const QString path = QDir(folder).filePath(QString::fromUtf8(e.name));
        // An entry not on disk still gets its record and its thumbnail; only the file itself is
        // left out.
        if (e.onDisk) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("converted");
        }
        item->setFilePath(path);
        item->setTime(e.seconds);
        // The recorded size is independent of the file, which holds just nine bytes: the first
        // entry is listed with 48,200,000.
        item->setVideoSize(e.size);
        item->setResolution(e.resolution);
        // The id is raised before use, so ids run from 1 to 5, and the thumbnail drawn below shows
        // the same number.
        item->setFileID(++id);
        if (e.from.isValid()) {
            const QString thumb = path + QStringLiteral(".png");
            picture(e.from, e.to, QString::number(id)).save(thumb);
            item->setThumbnailPath(thumb);
        }
        records << item;
    }
    FinishedListFiles::writeList(records);
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing of the user's own home is read or written.
    QTemporaryDir home;
    // This comes before the list is written or loaded, so both steps work on the temporary home.
    FinishedListFiles::useHome(home.path());
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_TEST_RESOURCE_DIR);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantiqa"));
    QApplication::setOrganizationName(QStringLiteral("Pelliqo"));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("converted-gallery.png");
    const bool light = argc > 2 && qstrcmp(argv[2], "light") == 0;
    ThemeWindows::install();
    ThemeManager::share().setTheme(light ? ThemeManager::lightTheme() : ThemeManager::darkTheme());
    UIManager::reloadConfigs();

    const QString media = home.filePath(QStringLiteral("Videos"));
    QDir().mkpath(media);
    // The list has to be written before loadFinishItem reads it.
    writeList(media);
    // Declared before the window, so it outlives the view that is built on it and deleted with the
    // window.
    ConverteredViewCtrl list;
    list.loadFinishItem();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Converted"));
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, ThemeColor::backgroundColor().resolvedThemeColor());
    pal.setColor(QPalette::WindowText, ThemeColor::commonTextColor().resolvedThemeColor());
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 8, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 0, 12, 0);
    auto *state = new QLabel(&window);
    auto *search = new MGSearchField(&window);
    search->setFixedWidth(220);
    bar->addWidget(state);
    bar->addStretch();
    bar->addWidget(search);
    column->addLayout(bar);
    // The search field and the state label sit in the bar above and are handed to the view, which
    // is built after them.
    auto *view = new ConverteredListView(list, &window);
    view->setSearchFeild(search);
    view->setStateInfoLable(state);
    column->addWidget(view);
    window.resize(1000, 500);
    window.show();

    // The selection and the action view, which stands in for the mouse over a row, are set once
    // the window has been up for a while. Rows count from 0, so these are the third and the second
    // row.
    QTimer::singleShot(600, &app, [&] {
        view->tableView()->selectRow(2);
        view->showActionViewForRow(1);
    });
    // Both timers start together, so the picture is taken about 600 ms after the row states were
    // set, with time to repaint in between.
    QTimer::singleShot(1200, &app, [&] {
        window.grab().save(out);
        app.quit();
    });
    return app.exec();
}
