#include "GlobalQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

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
