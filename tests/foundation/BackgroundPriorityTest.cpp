/*
 * Checks that a worker thread's nice value rises once by five while the main thread's stays put.
 */
#include "BackgroundPriority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

int ownNice()
{
    // Linux keeps nice values per thread, so the thread id selects the caller alone.
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
}

} // namespace

TEST(BackgroundPriority, LowersOnlyTheCallingThreadAndOnlyOnce)
{
    const int mainBefore = ownNice();
    int first = 0, second = 0, before = 0;
    std::thread worker([&] {
        before = ownNice();
        lowerThreadPriorityForBackgroundWork();
        first = ownNice();
        lowerThreadPriorityForBackgroundWork();
        second = ownNice();
    });
    worker.join();
    // 19 is the highest nice value: 0 becomes 5, 17 becomes 19.
    EXPECT_EQ(first, std::min(before + 5, 19));
    EXPECT_EQ(second, first);
    EXPECT_EQ(ownNice(), mainBefore);
}
