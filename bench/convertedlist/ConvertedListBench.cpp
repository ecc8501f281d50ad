// How the converted list holds up with many entries: a generated "ConverterFinishItem.plist" of N
// entries (1000 unless told; each with a small file and a thumbnail) is opened in the list's view (the
// file read in the background, as the page does),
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
#include <ctime>
#include <functional>

namespace {

constexpr double kStallMs = 50;

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Wall time is what the user waits; the main thread's own CPU time is the work itself, without the
// time the machine gave to other programs meanwhile.
struct Phase
{
    QList<double> times;
    QList<double> cpu;
    void add(double ms, double cpuMs)
    {
        times << ms;
        cpu << cpuMs;
    }
    static double longest(const QList<double> &list)
    {
        return list.isEmpty() ? 0 : *std::max_element(list.cbegin(), list.cend());
    }
    static double median(QList<double> list)
    {
        if (list.isEmpty())
            return 0;
        std::sort(list.begin(), list.end());
        return list.at(list.size() / 2);
    }
    static int over(const QList<double> &list)
    {
        return int(std::count_if(list.cbegin(), list.cend(), [](double t) { return t > kStallMs; }));
    }
};

QMap<QString, Phase> phases;

double timed(const QString &phase, const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = threadCpuMs();
    work();
    const double ms = clock.nsecsElapsed() / 1e6;
    phases[phase].add(ms, threadCpuMs() - cpuStart);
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

    // The application is running when the list opens: its window is up, the fonts and the skin are
    // in use. A first window pays for that here, outside the measurement.
    {
        QLineEdit warmUp(QStringLiteral("Vantiqa"));
        warmUp.show();
        warmUp.repaint();
        // The skin decodes a sheet the first time one of its slices is asked for.
        UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-332_"));
        UIManager::sliceNamedInIllustration(QStringLiteral("illustration-38_"));
    }
    ConverteredViewCtrl list;
    QLineEdit search;
    std::unique_ptr<ConverteredListView> view;
    // As the page opens the list: the view at once, the entries as soon as the file is read.
    bool loaded = false;
    QObject::connect(&list, &ConverteredViewCtrl::finishItemsLoaded, &app, [&] { loaded = true; });
    QElapsedTimer opening;
    opening.start();
    timed(QStringLiteral("open: start reading the file"), [&] { list.loadFinishItemInBackground(); });
    timed(QStringLiteral("open: build the view"), [&] {
        view = std::make_unique<ConverteredListView>(list);
        view->setSearchFeild(&search);
        view->resize(1000, 700);
    });
    timed(QStringLiteral("open: show the view"), [&] {
        view->show();
        view->tableView()->viewport()->repaint();
    });
    while (!loaded)
        timed(QStringLiteral("event loop turns"), [] { QApplication::processEvents(QEventLoop::AllEvents, 5); });
    std::printf("the %d entries were on screen %lld ms after opening\n", int(list.mediaItemArray().size()),
                static_cast<long long>(opening.elapsed()));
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
    std::printf("%-30s %6s | %s | %s\n", "main-thread work", "count", "wall: median longest >50ms",
                "thread CPU: median longest >50ms");
    double worstWall = 0, worstCpu = 0;
    for (auto it = phases.cbegin(); it != phases.cend(); ++it) {
        const Phase &p = it.value();
        std::printf("%-30s %6d | %8.2f %8.2f %5d | %8.2f %8.2f %5d\n", qPrintable(it.key()), int(p.times.size()),
                    Phase::median(p.times), Phase::longest(p.times), Phase::over(p.times), Phase::median(p.cpu),
                    Phase::longest(p.cpu), Phase::over(p.cpu));
        worstWall = std::max(worstWall, Phase::longest(p.times));
        worstCpu = std::max(worstCpu, Phase::longest(p.cpu));
    }
    std::printf("longest main-thread stall: %.2f ms wall, %.2f ms of the main thread's own CPU time\n", worstWall,
                worstCpu);
    view.reset();
    list.waitForSaves();
    return worstCpu > kStallMs ? 1 : 0;
}
