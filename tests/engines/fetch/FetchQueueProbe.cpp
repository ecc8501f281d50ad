// The download engine in a process of its own, so that a test can kill it. Arguments: the library
// database, the download folder, the yt-dlp program, the running limit, then the page addresses to
// queue when the saved queue is empty. Prints "STATE <queued> <downloading> <finished>" whenever that
// changes; with "--exit-after N" it quits (keeping the queue) once N downloads finished; with "--stamp"
// each line starts with the wall clock time in seconds, for the benchmark script.
#include "YtDlpTaskDispatcher.h"
#include "ZQMediaDownloadTaskDispatcherDelegate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

class ProbeDelegate : public ZQMediaDownloadTaskDispatcherDelegate
{
public:
    int finished = 0;
    std::function<void()> onFinished;
    void mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &) override
    {
        ++finished;
        if (onFinished)
            onFinished();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int exitAfter = -1;
    if (const qsizetype i = args.indexOf(QStringLiteral("--exit-after")); i >= 0 && i + 1 < args.size()) {
        exitAfter = args[i + 1].toInt();
        args.remove(i, 2);
    }
    const bool stamp = args.removeAll(QStringLiteral("--stamp")) > 0;
    if (args.size() < 4)
        return 2;
    ProbeDelegate delegate;
    YtDlpTaskDispatcher engine(args[2], QString());
    engine.setDelegate(&delegate);
    engine.setObjectForPreferenceKey(args[1], QStringLiteral("download-directory"));
    engine.setObjectForPreferenceKey(args[3].toInt(), QStringLiteral("download-max-tasks"));
    engine.loadMediaDownloadTasksCompatibleDatabase(args[0]);
    const QStringList pages = args.mid(4);
    bool added = false;
    QString last;
    QTimer timer;
    const auto report = [&] {
        if (!engine.isLoaded())
            return;
        if (!added) {
            added = true;
            if (engine.tasks().isEmpty())
                for (const QString &page : pages)
                    engine.addMediaDownloadTask(page, {});
        }
        int downloading = 0;
        for (const auto &task : engine.tasks())
            if (task->downloadStatus() == ZQMediaDownloadTask::Downloading && task->downloadedSize() > 0)
                ++downloading;
        const QString state
            = QStringLiteral("STATE %1 %2 %3").arg(engine.tasks().size()).arg(downloading).arg(delegate.finished);
        if (state != last) {
            last = state;
            if (stamp)
                std::printf("%.6f ", QDateTime::currentMSecsSinceEpoch() / 1000.0);
            std::printf("%s\n", qPrintable(state));
            std::fflush(stdout);
        }
        if (exitAfter >= 0 && delegate.finished >= exitAfter) {
            timer.stop();
            engine.cancelAllTasks();
            app.quit();
        }
    };
    // The benchmark times this process: the last finish is acted on when it is reported, and the
    // short period only bounds how late the loaded queue and the state lines are seen.
    delegate.onFinished = [&] { QTimer::singleShot(0, &app, report); };
    QObject::connect(&timer, &QTimer::timeout, &app, report);
    timer.start(5);
    return app.exec();
}
