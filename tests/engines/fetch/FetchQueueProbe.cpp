// The download engine in a process of its own, so that a test can kill it. Arguments: the library
// database, the download folder, the yt-dlp program, the running limit, then the page addresses to
// queue when the saved queue is empty. Prints "STATE <queued> <downloading> <finished>" whenever that
// changes; with "--exit-after N" it quits (keeping the queue) once N downloads finished.
#include "YtDlpTaskDispatcher.h"
#include "ZQMediaDownloadTaskDispatcherDelegate.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

class ProbeDelegate : public ZQMediaDownloadTaskDispatcherDelegate
{
public:
    int finished = 0;
    void mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &) override { ++finished; }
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
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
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
            std::printf("%s\n", qPrintable(state));
            std::fflush(stdout);
        }
        if (exitAfter >= 0 && delegate.finished >= exitAfter) {
            engine.cancelAllTasks();
            app.quit();
        }
    });
    timer.start(50);
    return app.exec();
}
