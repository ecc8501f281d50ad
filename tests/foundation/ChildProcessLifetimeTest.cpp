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
        const auto cleanUp = qScopeGuard([&] { endBoth(probe, sleeper); });
        QElapsedTimer waited;
        waited.start();
        while (!probe.canReadLine() && probe.state() != QProcess::NotRunning && waited.elapsed() < 60000)
            probe.waitForReadyRead(1000);
        ASSERT_TRUE(probe.canReadLine()) << "the probe did not start its program";
        sleeper = probe.readLine().trimmed().toLongLong();
        ASSERT_GT(sleeper, 0);
        ASSERT_FALSE(processHasEnded(sleeper));

        EXPECT_TRUE(programEndsWhenItsStarterIsKilled(probe, sleeper))
            << "the program outlived the process that started it";
    }
}
