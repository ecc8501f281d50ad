// A program the application starts ends when the application is killed outright (SIGKILL, which no
// handler of its own sees), whether it was started on the main thread or on a worker that waits for it.

#include "ProcessEnded.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

TEST(ChildProcessLifetime, AProgramStartedByAKilledProcessEndsWithIt)
{
    for (const char *thread : {"main", "worker"}) {
        SCOPED_TRACE(thread);
        QProcess probe;
        probe.start(QStringLiteral(VANTIQA_CHILD_LIFETIME_PROBE), {QString::fromLatin1(thread)});
        qint64 sleeper = 0;
        const auto cleanUp = qScopeGuard([&] {
            probe.kill();
            probe.waitForFinished(10000);
            if (sleeper > 0 && !processHasEnded(sleeper))
                ::kill(pid_t(sleeper), SIGKILL);
        });
        QElapsedTimer waited;
        waited.start();
        while (!probe.canReadLine() && probe.state() != QProcess::NotRunning && waited.elapsed() < 60000)
            probe.waitForReadyRead(1000);
        ASSERT_TRUE(probe.canReadLine()) << "the probe did not start its program";
        sleeper = probe.readLine().trimmed().toLongLong();
        ASSERT_GT(sleeper, 0);
        ASSERT_FALSE(processHasEnded(sleeper));

        ::kill(pid_t(probe.processId()), SIGKILL);
        ASSERT_TRUE(probe.waitForFinished(30000));
        waited.restart();
        while (!processHasEnded(sleeper) && waited.elapsed() < 30000)
            QThread::msleep(20);
        EXPECT_TRUE(processHasEnded(sleeper)) << "the program outlived the process that started it";
    }
}
