// Downloads one page address through the app's download engine and prints, on one line, the wall
// time in seconds and this process's resident memory (kB) at the start, at its peak and at the end,
// sampled every 100 ms while the download runs. Usage: bench_fetch <url> <download folder> <database>
#include "FetchToolPaths.h"
#include "YtDlpTaskDispatcher.h"
#include "ZQMediaDownloadTaskDispatcherDelegate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {

// Takes the number out of the VmRSS line: "VmRSS:   51200 kB" loses its six-character label, then
// its padding, and the first field gives 51200. Returns 0 if the file can't be opened or has no
// such line.
qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

class BenchDelegate : public ZQMediaDownloadTaskDispatcherDelegate
{
public:
    // Null until the engine reports a finished download. The callback only stores the task; the
    // timer in main polls this pointer and ends the program.
    ZQMediaDownloadTaskPtr finished;
    void mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &task) override { finished = task; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_fetch <url> <download folder> <database>\n");
        return 2;
    }
    QElapsedTimer wall;
    // Started before the engine exists, so the printed time includes loading the database and the
    // wait for the next timer tick.
    wall.start();
    BenchDelegate delegate;
    YtDlpTaskDispatcher engine(FetchToolPaths::resolve(QString(), QStringLiteral("yt-dlp")),
                               FetchToolPaths::resolve(QString(), QStringLiteral("ffmpeg")));
    engine.setDelegate(&delegate);
    engine.setObjectForPreferenceKey(args[1], QStringLiteral("download-directory"));
    engine.loadMediaDownloadTasksCompatibleDatabase(args[2]);
    const qint64 start = residentKilobytes();
    qint64 peak = start;
    bool added = false;
    int status = 1;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        peak = std::max(peak, residentKilobytes());
        // A download can be added only once the database is loaded, which is polled here; the flag
        // keeps later ticks from adding it again.
        if (!added && engine.isLoaded()) {
            added = true;
            if (!engine.addMediaDownloadTask(args[0], {{QStringLiteral("Contents"), 2}}))
                app.exit(1);
        }
        const auto tasks = engine.tasks();
        // The delegate tells only of success, so failure is read from the first task's status. The
        // list may still be empty, hence the check before tasks[0].
        if (delegate.finished
            || (added && !tasks.isEmpty() && ZQMediaDownloadTask::isFailed(tasks[0]->downloadStatus()))) {
            status = delegate.finished ? 0 : 1;
            // The last figure is a fresh reading, taken after this tick's peak sample, so it can
            // be slightly above the peak.
            std::printf("%.3f %lld %lld %lld %s\n", double(wall.elapsed()) / 1000.0, start, peak, residentKilobytes(),
                        delegate.finished ? qPrintable(delegate.finished->targetFileName()) : "FAILED");
            app.exit(status);
        }
    });
    timer.start(100);
    return app.exec();
}
