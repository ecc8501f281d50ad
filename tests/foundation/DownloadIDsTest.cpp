#include "DownloadIDs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <optional>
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

// The counter is a file in the cache, which the user may clear or edit and a disk may damage. One that is
// missing or simply behind the library goes on from the library's IDs; one that is damaged (would make
// every reservation fail, or use up the range) is set aside beside itself as it was, for inspection, and
// the IDs go on from the library's; one that is merely ahead of the library is kept.
TEST(DownloadIDs, ADamagedCounterIsSetAsideAndTheIDsGoOnFromTheLibrary)
{
    struct Case
    {
        const char *name;
        std::optional<QByteArray> counter; // none: no counter file
        qint32 expected; // the first ID reserved above the library's highest, 40
        bool damaged;
    };
    const Case cases[] = {
        {"missing", std::nullopt, 41, false},
        {"behind the library", "12", 41, false},
        {"ahead of the library", "300\n", 300, false},
        {"the last ID of the range", "2147483647", 41, true},
        {"past the 32-bit range", "5000000000", 41, true},
        {"negative", "-3", 41, true},
        {"zero", "0", 41, true},
        {"not a number", "x7f\x01", 41, true},
        {"a number and more", "120 130", 41, true},
        {"empty", "", 41, true},
        {"far above the library", "40000000", 41, true},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString library = QDir::homePath() + QStringLiteral("/damage%1/Library.db").arg(index++);
        const QString counter = DownloadIDs::counterPath(library);
        QFile::remove(counter);
        if (c.counter) {
            QFile file(counter);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.counter);
        }
        EXPECT_EQ(DownloadIDs::reserve(library, 41, 64), c.expected);
        // Reserved IDs are never given again.
        EXPECT_EQ(DownloadIDs::reserve(library, 41, 1), c.expected + 64);

        const QFileInfo counterFile(counter);
        const QStringList aside
            = counterFile.dir().entryList({counterFile.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), c.damaged ? 1 : 0);
        if (c.damaged) {
            QFile kept(counterFile.dir().filePath(aside.first()));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), *c.counter);
        }
    }
}
