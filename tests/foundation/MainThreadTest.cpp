#include "MainThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

TEST(MainThread, WorkPostedFromAWorkerRunsOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::atomic<bool> allOnMain {true};
    std::thread worker([&] {
        EXPECT_FALSE(isMainThread());
        for (int i = 0; i < 5; ++i)
            dispatchOnMainThread([&, i] {
                allOnMain = allOnMain && isMainThread();
                order.push_back(i);
            });
    });
    worker.join();
    EXPECT_TRUE(order.empty()); // queued, not run on the worker
    QElapsedTimer t;
    t.start();
    while (order.size() < 5 && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int> {0, 1, 2, 3, 4}));
    EXPECT_TRUE(allOnMain);
}

TEST(MainThread, OnTheMainThreadWorkRunsAtOnceEvenWhenBlocking)
{
    bool ran = false;
    dispatchOnMainThread([&] { ran = true; });
    EXPECT_TRUE(ran);
    ran = false;
    dispatchOnMainThreadBlocking([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(MainThread, BlockingFormWaitsForTheMainThread)
{
    std::atomic<bool> done {false};
    bool ranOnMain = false;
    std::thread worker([&] {
        dispatchOnMainThreadBlocking([&] { ranOnMain = isMainThread(); });
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    worker.join();
    EXPECT_TRUE(ranOnMain);
}

// When the main thread stops serving posted work (its application object is going away), a worker
// waiting for it is let go, and the work it posted never runs, not even once events flow again.
TEST(MainThread, ABlockedCallerIsReleasedWhenDispatchClosesAndItsWorkNeverRuns)
{
    std::atomic<bool> ran {false};
    std::promise<void> returned;
    std::thread worker([&] {
        dispatchOnMainThreadBlocking([&] { ran = true; });
        returned.set_value();
    });
    // Give the worker time to post and start waiting; closing first is as good a case.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    closeMainThreadDispatch();
    const bool released = returned.get_future().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    openMainThreadDispatch();
    if (!released) {
        // Let the worker go so that the test can end.
        QElapsedTimer t;
        t.start();
        while (!ran && t.elapsed() < 5000)
            QCoreApplication::processEvents();
    }
    worker.join();
    EXPECT_TRUE(released) << "the worker waited for a main thread that had closed";
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}
