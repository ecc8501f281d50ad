#include "MainThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(MainThread, WorkPostedFromAWorkerRunsOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::atomic<bool> allOnMain{true};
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
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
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
    std::atomic<bool> done{false};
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
