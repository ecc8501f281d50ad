// How the converted list holds up with many entries: a generated "ConverterFinishItem.plist" of N
// entries (1000 unless told; each with a small file and a thumbnail) is opened in the list's view,
// scrolled from top to bottom and back, searched letter by letter and hovered row by row. Every piece
// of main-thread work is timed (the work and the repaint it causes), and so is every turn of the
// event loop in between (thumbnails arriving); the longest of each is printed. A stall is any one of
// them over 50 ms. Runs on the offscreen platform; everything it writes goes to a temporary home.
//
// converted_list_bench [entries]

#include "ConverteredListView.h"
#include "ConverteredViewCtrl.h"
#include "DownloadedItem.h"
#include "FinishedListFiles.h"
#include "ThemeManager.h"
#include "UIManager.h"
#include "ZQCustomTableView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kStallMs = 50;

struct Phase
{
    QList<double> times;
    void add(double ms) { times << ms; }
    double longest() const { return times.isEmpty() ? 0 : *std::max_element(times.cbegin(), times.cend()); }
    double median() const
    {
        if (times.isEmpty())
            return 0;
        QList<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(sorted.size() / 2);
    }
    int stalls() const
    {
        return int(std::count_if(times.cbegin(), times.cend(), [](double t) { return t > kStallMs; }));
    }
};

QMap<QString, Phase> phases;

double timed(const QString &phase, const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    const double ms = clock.nsecsElapsed() / 1e6;
    phases[phase].add(ms);
    return ms;
}

// Lets queued work (thumbnails arriving, deferred repaints) run, one timed turn at a time.
void drainEvents(int forMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < forMs)
        timed(QStringLiteral("event loop turns"), [] { QApplication::processEvents(QEventLoop::AllEvents, 5); });
}

void writeList(const QString &folder, int count)
{
    static const char *words[] = {"Holiday", "Interview",    "Lecture",  "Concert", "Wedding",
                                  "Trailer", "Cafe\xcc\x81", "Birthday", "Match",   "Tutorial"};
    QList<std::shared_ptr<DownloadedItem>> records;
    QImage thumb(240, 135, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<DownloadedItem>();
        const QString name = QStringLiteral("%1 %2.mp4").arg(QString::fromUtf8(words[i % 10])).arg(i);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("converted");
        thumb.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        const QString thumbPath = path + QStringLiteral(".jpg");
        thumb.save(thumbPath, "JPG", 80);
        item->setFilePath(path);
        item->setThumbnailPath(thumbPath);
        item->setTime(30 + i % 3000);
        item->setVideoSize(1'000'000 + qint64(i) * 12345);
        item->setResolution(i % 2 ? 720 : 1080);
        item->setFileID(i + 1);
        records << item;
    }
    FinishedListFiles::writeList(records);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    FinishedListFiles::useHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_BENCH_RESOURCE_DIR);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantiqa"));
    QApplication::setOrganizationName(QStringLiteral("Pelliqo"));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();

    const QString media = home.filePath(QStringLiteral("Videos"));
    QDir().mkpath(media);
    QElapsedTimer generating;
    generating.start();
    writeList(media, count);
    std::printf("generated %d entries (files, thumbnails, list file) in %lld ms\n", count,
                static_cast<long long>(generating.elapsed()));

    ConverteredViewCtrl list;
    QLineEdit search;
    std::unique_ptr<ConverteredListView> view;
    timed(QStringLiteral("open: read the list file"), [&] { list.loadFinishItem(); });
    timed(QStringLiteral("open: build and show the view"), [&] {
        view = std::make_unique<ConverteredListView>(list);
        view->setSearchFeild(&search);
        view->resize(1000, 700);
        view->show();
        view->tableView()->viewport()->repaint();
    });
    drainEvents(1500);

    QScrollBar *bar = view->tableView()->verticalScrollBar();
    const int step = 3 * 27; // three wheel notches
    for (int pass = 0; pass < 2; ++pass) {
        for (int value = pass ? bar->maximum() : 0; pass ? value >= 0 : value <= bar->maximum();
             value += pass ? -step : step) {
            timed(QStringLiteral("scroll one wheel step"), [&] {
                bar->setValue(value);
                view->tableView()->viewport()->repaint();
            });
            timed(QStringLiteral("event loop turns"), [] { QApplication::processEvents(); });
        }
    }
    drainEvents(500);

    for (int row = 0; row < 8; ++row)
        timed(QStringLiteral("hover a row"), [&] {
            view->showActionViewForRow(row);
            view->tableView()->viewport()->repaint();
        });

    const QString typed = QStringLiteral("cafe 12");
    for (int letters = 1; letters <= typed.size(); ++letters)
        timed(QStringLiteral("search: type a letter"), [&] {
            search.setText(typed.left(letters));
            view->tableView()->viewport()->repaint();
        });
    const int found = view->tableView()->model()->rowCount();
    timed(QStringLiteral("search: clear"), [&] {
        search.clear();
        view->tableView()->viewport()->repaint();
    });
    drainEvents(500);
    QThreadPool::globalInstance()->waitForDone();

    std::printf("search \"%s\" shows %d of %d entries\n", qPrintable(typed), found, int(list.mediaItemArray().size()));
    std::printf("%-34s %6s %10s %10s %8s\n", "main-thread work", "count", "median ms", "longest ms", "> 50 ms");
    double worst = 0;
    for (auto it = phases.cbegin(); it != phases.cend(); ++it) {
        std::printf("%-34s %6d %10.2f %10.2f %8d\n", qPrintable(it.key()), int(it.value().times.size()),
                    it.value().median(), it.value().longest(), it.value().stalls());
        worst = std::max(worst, it.value().longest());
    }
    std::printf("longest main-thread stall: %.2f ms (%s)\n", worst, worst > kStallMs ? "over 50 ms" : "within 50 ms");
    view.reset();
    list.waitForSaves();
    return worst > kStallMs ? 1 : 0;
}
