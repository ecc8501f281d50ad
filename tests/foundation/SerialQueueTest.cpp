/*
 * Exercises SerialQueue's order, its single worker thread, its handling of exceptions and its
 * shutdown. Jobs write to the tests' local variables by reference, so a test reads the plain ones
 * only after sync() has returned, and those that several threads may touch at once are atomic. The
 * shutdown test uses Gate to hold a job at a known point instead of relying on timing.
 */
#include "SerialQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A gate a job waits at until the test opens it.
class Gate
{
public:
    void open()
    {
        {
            // The flag changes under the lock so that a waiter cannot see it closed and then miss
            // the notification before it sleeps.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    // Returns at once when the gate is already open; it never closes again, so open() may come
    // first.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

} // namespace

TEST(SerialQueue, RunsJobsOneAtATimeInOrderOnItsOwnThread)
{
    SerialQueue queue(QStringLiteral("test.fifo"));
    EXPECT_EQ(queue.name(), QStringLiteral("test.fifo"));
    std::vector<int> order; // touched only by the worker until sync() returns
    std::vector<std::thread::id> threads;
    std::atomic<int> running {0};
    std::atomic<bool> overlapped {false};
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(queue.async([&, i] {
            // The count exceeds 1 only if another job has started and not yet reached its
            // decrement.
            if (++running > 1)
                overlapped = true;
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            --running;
        }));
    }
    bool ranLast = false;
    ASSERT_TRUE(queue.sync([&] { ranLast = order.size() == 200 && queue.isCurrent(); }));
    EXPECT_TRUE(ranLast) << "sync() runs after everything queued before it, on the worker";
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    // All 200 jobs share one thread id, and the check above shows it is not the test's.
    EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 200);
}

TEST(SerialQueue, SyncFromItsOwnJobRunsInlineAndErrorsReachTheRightCaller)
{
    SerialQueue queue(QStringLiteral("test.nested"));
    bool innerRan = false;
    // If the inner job were queued, the worker would wait for a job that only it can run.
    queue.sync([&] { queue.sync([&] { innerRan = true; }); });
    EXPECT_TRUE(innerRan);

    EXPECT_THROW(queue.sync([] { throw std::runtime_error("bad job"); }), std::runtime_error);
    // A throwing async job is logged and the queue goes on.
    queue.async([] { throw std::runtime_error("bad background job"); });
    bool after = false;
    EXPECT_TRUE(queue.sync([&] { after = true; }));
    EXPECT_TRUE(after);
}

TEST(SerialQueue, ShutdownDropsPendingJobsWaitsForTheRunningOneAndRefusesMore)
{
    auto queue = std::make_unique<SerialQueue>(QStringLiteral("test.shutdown"));
    // The first gate tells the test that the job is running, the second keeps it running until the
    // test lets go.
    Gate started, release;
    std::atomic<bool> firstFinished {false};
    std::atomic<int> laterRan {0};
    queue->async([&] {
        started.open();
        release.wait();
        firstFinished = true;
    });
    // Without this wait the first job might still be pending when shutdown begins and be dropped
    // with the others.
    started.wait();
    for (int i = 0; i < 3; ++i)
        queue->async([&] { ++laterRan; });
    // Blocks its caller, hence a thread of its own. Whether shutdown drops the job or refuses it,
    // the result is false.
    auto waitingSync = std::async(std::launch::async, [&] { return queue->sync([&] { ++laterRan; }); });

    auto shutdown = std::async(std::launch::async, [&] { queue->shutdown(); });
    // The queue refuses work as soon as shutdown has begun.
    while (queue->async([] {}))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(shutdown.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "shutdown must wait for the running job";
    release.open();
    // Shutdown has returned after this, so the flag and the counter are final.
    shutdown.get();
    EXPECT_TRUE(firstFinished);
    EXPECT_FALSE(waitingSync.get()) << "a sync() caller whose job was dropped is told so";
    EXPECT_EQ(laterRan, 0);
    EXPECT_FALSE(queue->sync([] {}));
    queue.reset(); // a second shutdown in the destructor is harmless
}

TEST(SerialQueue, DestroyingAQueueWithPendingWorkJoinsItsThread)
{
    // Declared outside the block so that it outlives the queue and its worker.
    std::atomic<int> ran {0};
    {
        SerialQueue queue(QStringLiteral("test.destroy"));
        for (int i = 0; i < 1000; ++i)
            queue.async([&] {
                // A thousand jobs of at least 50 microseconds take 50 milliseconds or more, so the
                // destructor should find many still pending.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
                ++ran;
            });
    }
    const int atDestruction = ran;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ran, atDestruction) << "no job runs after the queue is gone";
    // Fewer than 1000 shows that pending jobs are dropped, not worked off.
    EXPECT_LT(atDestruction, 1000);
}
