#include "DownloadIDs.h"

#include <QDir>
#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// Instances on one library reserve IDs at the same moment (each thread here stands for one: every
// reservation holds the counter through a file of its own, as another process would): no ID is given
// twice, the ranges asked for come whole, none is below the floor asked for, and another library counts
// on its own.
TEST(DownloadIDs, ConcurrentReservationsNeverShareAnID)
{
    const QString library = QDir::homePath() + QStringLiteral("/Library.db");
    std::mutex mutex;
    std::multiset<qint32> given;
    std::vector<std::thread> instances;
    for (int instance = 0; instance < 4; ++instance) {
        instances.emplace_back([&, instance] {
            for (int i = 0; i < 100; ++i) {
                const qint32 count = 1 + (i + instance) % 3;
                const qint32 first = DownloadIDs::reserve(library, 10, count);
                std::lock_guard lock(mutex);
                for (qint32 id = first; id < first + count; ++id)
                    given.insert(id);
            }
        });
    }
    for (std::thread &t : instances)
        t.join();
    std::size_t asked = 0;
    for (int instance = 0; instance < 4; ++instance)
        for (int i = 0; i < 100; ++i)
            asked += 1 + (i + instance) % 3;
    ASSERT_EQ(given.size(), asked);
    EXPECT_EQ(*given.begin(), 10);
    EXPECT_EQ(*given.rbegin(), qint32(10 + asked - 1));
    EXPECT_EQ(std::set<qint32>(given.begin(), given.end()).size(), given.size());

    EXPECT_EQ(DownloadIDs::reserve(library, 5000), 5000);
    EXPECT_EQ(DownloadIDs::reserve(library, 1), 5001);
    EXPECT_EQ(DownloadIDs::reserve(QDir::homePath() + QStringLiteral("/Other.db"), 1), 1);
    EXPECT_EQ(DownloadIDs::reserve(library, std::numeric_limits<qint32>::max(), 2), -1);
}
