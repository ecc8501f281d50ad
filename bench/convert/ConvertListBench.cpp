// Hundreds of files dropped on the conversion list, as a user would: the convert page is shown
// (offscreen unless a platform is chosen), the files go through the page's real loader, and the run
// measures
//   - the time until every row is in the list with its details and thumbnail, and the rows on screen
//     show them;
//   - the longest turns of main-thread work while they arrive (each event the application delivers,
//     timed in the main thread's processor time; a smooth list keeps every turn under 16 ms), and the
//     longest stalls (a timer ticking every 5 ms records the largest gaps between its ticks, and how
//     much of each the main thread worked: several turns may follow each other in one gap); the same
//     while the list is then scrolled from top to bottom a page at a time;
//   - resident memory per row (RSS after the load minus before, divided by the number of rows).
// Usage: bench_convert_list <media folder> [rows]   (default 500; the folder's files are taken in
// name order, repeated until there are that many). bench/convert/list.sh makes the media and runs it.
#include "ConvertViewCtrl.h"
#include "ConverterTableView.h"
#include "ConvertingListView.h"
#include "ConvertingViewCtrl.h"
#include "DefaultValueConfiger.h"
#include "IM_MediaItem.h"
#include "MediaItemView.h"
#include "MediaItemViewCtr.h"
#include "ThemeManager.h"
#include "ThemeWindows.h"
#include "UIManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The processor time the calling thread has used, in microseconds.
qint64 threadCpuUs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Ticks every 5 ms on the main thread and keeps the largest gaps between ticks: any work that holds
// the event loop shows as a gap. Each gap also says how much of it the main thread spent working; on a
// loaded machine the rest is time the thread waited for a processor.
class StallMeter
{
public:
    struct Gap
    {
        qint64 atMs;
        qint64 lengthMs;
        qint64 workMs;
        qsizetype rows;
    };

    explicit StallMeter(std::function<qsizetype()> rows)
        : m_rows(std::move(rows))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_gaps.clear();
        m_clock.start();
        m_last = 0;
        m_lastCpuUs = threadCpuUs();
        m_over50 = 0;
        m_longestWorkMs = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    qint64 longestMs() const { return m_gaps.empty() ? 0 : m_gaps.front().lengthMs; }
    void print(const char *phase) const
    {
        std::printf("  %s: longest stall %lld ms, %d stalls over 50 ms, longest main-thread work in one stall "
                    "%lld ms; worst:",
                    phase, qlonglong(longestMs()), m_over50, qlonglong(m_longestWorkMs));
        for (const Gap &gap : m_gaps)
            std::printf(" %lld ms (%lld ms working) at %lld ms (%lld rows);", qlonglong(gap.lengthMs),
                        qlonglong(gap.workMs), qlonglong(gap.atMs), qlonglong(gap.rows));
        std::printf("\n");
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        const qint64 gap = now - m_last;
        m_last = now;
        const qint64 cpuUs = threadCpuUs();
        const qint64 workMs = (cpuUs - m_lastCpuUs) / 1000;
        m_lastCpuUs = cpuUs;
        m_longestWorkMs = std::max(m_longestWorkMs, workMs);
        if (gap > 50)
            ++m_over50;
        m_gaps.push_back({now - gap, gap, workMs, m_rows()});
        std::sort(m_gaps.begin(), m_gaps.end(), [](const Gap &a, const Gap &b) { return a.lengthMs > b.lengthMs; });
        if (m_gaps.size() > 5)
            m_gaps.pop_back();
    }

    std::function<qsizetype()> m_rows;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_lastCpuUs = 0;
    qint64 m_longestWorkMs = 0;
    int m_over50 = 0;
    std::vector<Gap> m_gaps;
};

// Measures every turn of main-thread work: each event the application delivers from the event loop
// (nested deliveries count in the one that holds them), in processor time of the main thread, so that
// a loaded machine's waits for a processor do not count. Keeps the longest turns with what they were.
class TurnMeter
{
public:
    struct Turn
    {
        qint64 atMs;
        qint64 workUs;
        QByteArray what;
        double startS; // on the monotonic clock, to find the turn in a profile taken with that clock
    };

    void start()
    {
        m_turns.clear();
        m_over16 = 0;
        m_count = 0;
        m_clock.start();
        m_on = true;
    }
    void stop() { m_on = false; }
    bool on() const { return m_on; }
    // The receiver may be gone after the delivery (a single-shot timer deletes itself): what it was is
    // taken before.
    void record(qint64 workUs, double startS, const char *className, const QString &objectName, int eventType)
    {
        ++m_count;
        if (workUs > 16000)
            ++m_over16;
        if (m_turns.size() >= 5 && workUs <= m_turns.back().workUs)
            return;
        QByteArray what = className;
        if (!objectName.isEmpty())
            what += " \"" + objectName.toUtf8() + '"';
        what += " event " + QByteArray::number(eventType);
        m_turns.push_back({m_clock.elapsed(), workUs, what, startS});
        std::sort(m_turns.begin(), m_turns.end(), [](const Turn &a, const Turn &b) { return a.workUs > b.workUs; });
        if (m_turns.size() > 5)
            m_turns.pop_back();
    }
    void print(const char *phase) const
    {
        std::printf("  %s: %lld turns of main-thread work, longest %.1f ms, %d over 16 ms; longest:", phase,
                    qlonglong(m_count), m_turns.empty() ? 0.0 : double(m_turns.front().workUs) / 1000, m_over16);
        for (const Turn &turn : m_turns)
            std::printf(" %.1f ms at %lld ms (%s, from %.4f s monotonic);", double(turn.workUs) / 1000,
                        qlonglong(turn.atMs), turn.what.constData(), turn.startS);
        std::printf("\n");
    }

private:
    bool m_on = false;
    int m_over16 = 0;
    qint64 m_count = 0;
    QElapsedTimer m_clock;
    std::vector<Turn> m_turns;
};

class MeteredApplication : public QApplication
{
public:
    using QApplication::QApplication;
    TurnMeter turns;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0 || !turns.on())
            return deliver(receiver, event);
        const char *className = receiver->metaObject()->className();
        const QString objectName = receiver->objectName();
        const int eventType = int(event->type());
        const qint64 before = threadCpuUs();
        timespec start {};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const bool handled = deliver(receiver, event);
        turns.record(threadCpuUs() - before, double(start.tv_sec) + double(start.tv_nsec) / 1e9, className, objectName,
                     eventType);
        return handled;
    }

private:
    bool deliver(QObject *receiver, QEvent *event)
    {
        struct Depth
        {
            int &depth;
            explicit Depth(int &d)
                : depth(++d)
            {
            }
            ~Depth() { --depth; }
        } depth(m_depth);
        return QApplication::notify(receiver, event);
    }
    int m_depth = 0;
};

// Every row is in the list with its details (a probed item) and, for a source with pictures, its
// thumbnail; the row widgets that exist show a picture (an illustration only for sound).
bool everyRowShown(ConvertViewCtrl &page, qsizetype expected)
{
    const auto rows = page.convertingList().getMediaNodeArray();
    if (rows.size() != expected)
        return false;
    for (const auto &row : rows) {
        const IM_MediaItemPtr item = row->mediaItem();
        if (!item)
            return false;
        if (item->hasVideo() && row->thunmbnailPath().isEmpty())
            return false;
    }
    ConverterTableView *table = page.convertingView().tableView();
    if (table->hasPendingRowWidgets())
        return false;
    for (const MediaItemView *view : table->viewport()->findChildren<MediaItemView *>()) {
        if (view->thumbnailImage().isNull())
            return false;
        if (view->row().mediaItem() && view->row().mediaItem()->hasVideo() && !view->thumbnailIllustration().isEmpty())
            return false;
    }
    return true;
}

// Runs the event loop until done() holds or the time is up; true when it held.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_convert_list <media folder> [rows]\n");
        return 2;
    }
    // Settings, caches and thumbnails of this run stay in a scratch home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(var, QDir(home.path()).filePath(QString::fromLatin1(var)).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VANTIQA_RESOURCE_DIR"))
        qputenv("VANTIQA_RESOURCE_DIR", VANTIQA_BENCH_RESOURCE_DIR);

    MeteredApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication::setApplicationName(QStringLiteral("Vantiqa"));
    QApplication::setOrganizationName(QStringLiteral("Pelliqo"));
    std::setlocale(LC_NUMERIC, "C");
    DefaultValueConfiger::initDefaultValues();
    UIManager::reloadConfigs();
    ThemeManager::share().applyLastOrDefaultTheme();
    ThemeWindows::install();
    DefaultValueConfiger::initDefaultProductFolder();

    const QDir media(QString::fromLocal8Bit(argv[1]));
    const QStringList names = media.entryList(QDir::Files, QDir::Name);
    const qsizetype count = argc > 2 ? QByteArray(argv[2]).toLongLong() : 500;
    if (names.isEmpty() || count <= 0) {
        std::fprintf(stderr, "no media in %s\n", argv[1]);
        return 2;
    }
    QStringList paths;
    for (qsizetype i = 0; i < count; ++i)
        paths << media.filePath(names.at(i % names.size()));

    ConvertViewCtrl page;
    page.resize(1000, 650);
    page.show();
    page.startShowView();
    runUntil([] { return false; }, 300); // the page settles (first paint, theme) before measuring

    const auto rowCount = [&page] { return page.convertingList().getMediaNodeArray().size(); };
    StallMeter meter(rowCount);
    const qint64 rssBefore = residentKiB();
    QElapsedTimer clock;
    meter.start();
    app.turns.start();
    clock.start();
    page.convertingList().loaderDragFiles(paths);
    qint64 firstRowMs = -1;
    const bool shown = runUntil(
        [&] {
            if (firstRowMs < 0 && rowCount() > 0)
                firstRowMs = clock.elapsed();
            return everyRowShown(page, count);
        },
        60000);
    const qint64 loadMs = clock.elapsed();
    meter.stop();
    app.turns.stop();
    const qint64 rssAfter = residentKiB();

    std::printf("%lld files (%lld distinct) dropped on the conversion list\n", qlonglong(count),
                qlonglong(names.size()));
    if (!shown) {
        qsizetype noDetails = 0, noThumbnail = 0, illustrated = 0;
        for (const auto &row : page.convertingList().getMediaNodeArray()) {
            const IM_MediaItemPtr item = row->mediaItem();
            noDetails += !item;
            noThumbnail += item && item->hasVideo() && row->thunmbnailPath().isEmpty();
        }
        for (const MediaItemView *view : page.convertingView().tableView()->viewport()->findChildren<MediaItemView *>())
            illustrated += !view->thumbnailIllustration().isEmpty();
        std::printf("  NOT every row shown after %lld ms: %lld rows in the list, %lld without details, %lld video "
                    "rows without a thumbnail, %lld row widgets showing an illustration\n",
                    qlonglong(loadMs), qlonglong(rowCount()), qlonglong(noDetails), qlonglong(noThumbnail),
                    qlonglong(illustrated));
    }
    std::printf("  first row after %lld ms; every row with details and thumbnail after %lld ms\n",
                qlonglong(firstRowMs), qlonglong(loadMs));
    meter.print("while loading");
    app.turns.print("while loading");
    std::printf("  resident memory: %lld KiB before, %lld KiB after, %.1f KiB per row; %lld row widgets\n",
                qlonglong(rssBefore), qlonglong(rssAfter), double(rssAfter - rssBefore) / double(count),
                qlonglong(page.convertingView().tableView()->viewport()->findChildren<MediaItemView *>().size()));

    // A user then looks through the list: a page down every 16 ms, from the top to the bottom.
    ConverterTableView *table = page.convertingView().tableView();
    QScrollBar *bar = table->verticalScrollBar();
    bar->setValue(0);
    runUntil([] { return false; }, 200);
    meter.start();
    app.turns.start();
    clock.restart();
    QTimer scroller;
    QObject::connect(&scroller, &QTimer::timeout, [bar] { bar->setValue(bar->value() + bar->pageStep()); });
    scroller.start(16);
    runUntil([&] { return bar->value() >= bar->maximum() && !table->hasPendingRowWidgets(); }, 120000);
    scroller.stop();
    const qint64 scrollMs = clock.elapsed();
    meter.stop();
    app.turns.stop();
    std::printf("  scrolled through in %lld ms\n", qlonglong(scrollMs));
    meter.print("while scrolling");
    app.turns.print("while scrolling");
    std::fflush(stdout);
    return shown ? 0 : 1;
}
