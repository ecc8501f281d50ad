#include "GlobalQueue.h"

#include "MainThread.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include <unistd.h>

TEST(GlobalQueue, RunsEveryJobAndShutdownWaitsForTheRunningOnes)
{
    constexpr int jobs = 64;
    std::atomic<int> done {0};
    for (int i = 0; i < jobs; ++i)
        ASSERT_TRUE(GlobalQueue::async([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++done;
        }));
    std::promise<void> started;
    std::atomic<bool> slowFinished {false};
    ASSERT_TRUE(GlobalQueue::async([&] {
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        slowFinished = true;
    }));
    started.get_future().wait();
    GlobalQueue::async([] { throw std::runtime_error("logged, not fatal"); });
    GlobalQueue::shutdown();
    EXPECT_TRUE(slowFinished) << "shutdown returned while a job was still running";
    EXPECT_FALSE(GlobalQueue::async([] {}));

    GlobalQueue::reopenForTesting();
    std::promise<void> ran;
    ASSERT_TRUE(GlobalQueue::async([&] { ran.set_value(); }));
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

// Work that only makes something to look at is told to stop when the pool shuts down, so a quit does
// not wait for it; the other jobs are still waited for, and a job's owner may stop it on its own.
TEST(GlobalQueue, ShutdownStopsTheJobsThatMayStopAndStillWaitsForTheOthers)
{
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    auto sawStop = std::make_shared<std::atomic<bool>>(false);
    std::promise<void> started;
    ASSERT_TRUE(GlobalQueue::async(
        [stopped, sawStop, &started] {
            started.set_value();
            for (int i = 0; i < 6000 && !*stopped; ++i) // a minute's work unless stopped
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            *sawStop = stopped->load();
        },
        stopped));
    started.get_future().wait();
    std::promise<void> plainStarted;
    std::atomic<bool> plainFinished {false};
    ASSERT_TRUE(GlobalQueue::async([&] {
        plainStarted.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        plainFinished = true;
    }));
    plainStarted.get_future().wait();

    const auto before = std::chrono::steady_clock::now();
    GlobalQueue::shutdown();
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_LT(took, std::chrono::seconds(10)) << "shutdown waited for work it could stop";
    EXPECT_TRUE(*sawStop);
    EXPECT_TRUE(plainFinished) << "shutdown returned while a job that cannot stop was still running";
    auto late = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(GlobalQueue::async([] {}, late));
    EXPECT_FALSE(*late);

    GlobalQueue::reopenForTesting();
    // The owner's stop ends its job alone, and the pool goes on.
    auto mine = std::make_shared<std::atomic<bool>>(false);
    std::promise<void> ended;
    std::promise<void> ran;
    ASSERT_TRUE(GlobalQueue::async(
        [mine, &ended] {
            while (!*mine)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ended.set_value();
        },
        mine));
    mine->store(true);
    EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_TRUE(GlobalQueue::async([&] { ran.set_value(); }));
    EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

// Quitting while a job waits for the main thread (a transfer's cancelled conversion, a phone import):
// the main thread drains the pool, so it must release that job rather than wait for it for ever.
TEST(GlobalQueue, ShutdownOnTheMainThreadReleasesAJobWaitingForIt)
{
    std::promise<void> waiting;
    std::atomic<bool> ranOnMain {false};
    ASSERT_TRUE(GlobalQueue::async([&] {
        waiting.set_value();
        dispatchOnMainThreadBlocking([&] { ranOnMain = true; });
    }));
    waiting.get_future().wait();
    // Should shutdown hang, a watchdog releases it so that the test fails instead of the program.
    std::atomic<bool> returned {false};
    std::atomic<bool> rescued {false};
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!returned) {
            rescued = true;
            closeMainThreadDispatch();
        }
    });
    GlobalQueue::shutdown();
    returned = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "shutdown waited for a job that waited for the main thread";
    EXPECT_FALSE(ranOnMain) << "main-thread work ran after the pool was shut down";

    GlobalQueue::reopenForTesting();
    std::promise<void> served;
    ASSERT_TRUE(GlobalQueue::async([&] { dispatchOnMainThreadBlocking([&] { served.set_value(); }); }));
    auto future = served.get_future();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready
           && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(future.wait_for(std::chrono::milliseconds(0)), std::future_status::ready)
        << "main-thread work is not served again after the pool reopened";
}

namespace {

constexpr char exitChildVariable[] = "VANTIQA_TEST_EXIT_CHILD";

// Straight to the descriptor: the child's streams may be gone by the time it speaks.
void say(const char *line)
{
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, line, std::strlen(line));
}

std::atomic<bool> applicationEnding {false};

void reportWhereMainThreadWorkRuns()
{
    const auto report = [] {
        say(::gettid() == ::getpid() ? "main-thread work ran on the main thread\n"
                                     : "main-thread work ran on a worker\n");
    };
    dispatchOnMainThread(report);
    dispatchOnMainThreadBlocking(report);
}

// Leaves a job running past the end of the test, with nobody calling GlobalQueue::shutdown(), as a
// program that forgets to would. The job waits until the application object is being destroyed and
// then some more, and then asks for main-thread work both ways.
void leaveAJobRunningAtExit()
{
    auto started = std::make_shared<std::promise<void>>();
    auto startedFuture = started->get_future();
    ASSERT_TRUE(GlobalQueue::async([started] {
        started->set_value();
        for (int i = 0; i < 1000 && !applicationEnding; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Whatever the process does next without waiting for this job happens now.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reportWhereMainThreadWorkRuns();
        say("job finished\n");
    }));
    startedFuture.wait();
    // Made after the pool, so torn down before it: the job's view of the process's statics.
    struct StaticsWatch
    {
        ~StaticsWatch()
        {
            say("statics destroyed\n");
            // The application object is gone by now: a worker asking for the main thread is not served.
            std::thread(reportWhereMainThreadWorkRuns).join();
        }
    };
    static StaticsWatch watch;
    // Registered after the pool's own hook, so it runs first when the application object goes.
    qAddPostRoutine([] { applicationEnding = true; });
    runWhenTheApplicationEnds(
        [] { say(::gettid() == ::getpid() ? "end hook ran on the main thread\n" : "end hook ran on a worker\n"); });
}

} // namespace

TEST(GlobalQueue, BackgroundWorkEndsWithTheApplicationObjectBeforeTheProcessTearsDown)
{
    if (qEnvironmentVariableIsSet(exitChildVariable)) {
        leaveAJobRunningAtExit();
        return;
    }
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(exitChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()))});
    ASSERT_TRUE(child.waitForFinished(60000)) << "the child hung at exit";
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    const auto finished = output.indexOf("job finished");
    const auto torndown = output.indexOf("statics destroyed");
    ASSERT_GE(finished, 0) << output.toStdString();
    ASSERT_GE(torndown, 0) << output.toStdString();
    EXPECT_LT(finished, torndown) << "the job ran on while the process destroyed its statics";
    const auto hook = output.indexOf("end hook ran on the main thread");
    EXPECT_GE(hook, 0) << output.toStdString();
    EXPECT_LT(hook, torndown);
    // The application's event loop is gone: main-thread work is dropped, never run by the worker.
    EXPECT_FALSE(output.contains("main-thread work ran")) << output.toStdString();
}
