// Starts `sleep` the way the application starts its programs, prints the sleeper's process id and
// waits to be killed. "main": started on the main thread; "worker": started on a thread that waits
// for the program's end, as the blocking helpers do.

#include "ChildProcessLifetime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// Starts the sleeper and says its id; false when it could not be started.
bool startSleeper(QProcess &sleeper)
{
    sleeper.setProgram(QStandardPaths::findExecutable(QStringLiteral("sleep")));
    sleeper.setArguments({QStringLiteral("600")});
    endWithThisProcess(sleeper);
    sleeper.start();
    if (!sleeper.waitForStarted(30000))
        return false;
    std::printf("%lld\n", static_cast<long long>(sleeper.processId()));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool onWorker = argc > 1 && QByteArray(argv[1]) == "worker";
    if (onWorker) {
        std::thread worker([] {
            QProcess sleeper;
            if (startSleeper(sleeper))
                sleeper.waitForFinished(-1);
        });
        worker.detach();
        for (;;)
            ::pause();
    }
    QProcess sleeper;
    if (!startSleeper(sleeper))
        return 1;
    for (;;)
        ::pause();
}
