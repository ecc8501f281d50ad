// Programs let go by the download engine are waited for off the owner's thread, and the owner going
// away waits for them only for a while.
#include "ProcessReaper.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

std::unique_ptr<QProcess> killedSleeper()
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
    EXPECT_TRUE(process->waitForStarted(10000));
    process->kill();
    return process;
}

} // namespace

TEST(ProcessReaper, EndsAreCollectedAndFollowedUpOffTheCallersThread)
{
    ProcessReaper reaper;
    std::atomic<bool> followed {false};
    std::atomic<bool> onCaller {true};
    const QThread *caller = QThread::currentThread();
    reaper.reap(killedSleeper(), [&] {
        onCaller = QThread::currentThread() == caller;
        followed = true;
    });
    EXPECT_TRUE(reaper.waitForAll(20000));
    EXPECT_TRUE(followed);
    EXPECT_FALSE(onCaller);
    EXPECT_EQ(reaper.pending(), 0);
}

// What follows an end can hang as a program stuck in the kernel does (a follow-up removing files on
// a disk that stopped answering stands for it here): the owner's end waits only its patience, and the
// thread left behind still ends, and is cleaned up, when the hang does.
TEST(ProcessReaper, GoingAwayWaitsOnlyForAWhile)
{
    std::atomic<bool> release {false};
    std::atomic<bool> followed {false};
    auto reapingThread = std::make_shared<QPointer<QThread>>();
    std::atomic<bool> threadKnown {false};
    QElapsedTimer clock;
    {
        ProcessReaper reaper(200);
        reaper.reap(killedSleeper(), [&, reapingThread] {
            *reapingThread = QThread::currentThread();
            threadKnown = true;
            QDeadlineTimer bound(30000);
            while (!release && !bound.hasExpired())
                QThread::msleep(5);
            followed = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return threadKnown.load(); }, 20000));
        EXPECT_EQ(reaper.pending(), 1);
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), 10000) << "the owner's end waited for the hung follow-up";
    EXPECT_FALSE(followed);

    release = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return followed.load(); }, 20000));
    // The thread object left behind goes once its thread has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reapingThread->isNull(); }, 20000));
}
