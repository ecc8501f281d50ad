#include "DownloadIDs.h"

#include "IM_Logger.h"
#include "NameHold.h"
#include "SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <chrono>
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

// A FIFO in place of the counter (or of the file its hold is taken on) would hold the reservation in its
// open for good, with the hold taken, so that every instance waits; a link to /dev/zero has no end. Each
// is set aside, and the IDs go on from the library's.
TEST(DownloadIDs, SomethingOtherThanAFileInPlaceOfTheCounterIsSetAside)
{
    const struct
    {
        const char *name;
        const char *suffix; // of the counter's name: the counter itself, or the file held
        bool fifo; // else a link to /dev/zero
    } cases[] = {
        {"FIFO as the counter", "", true},
        {"link to /dev/zero as the counter", "", false},
        {"FIFO as the held file", ".held", true},
        {"link to /dev/zero as the held file", ".held", false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString library = QDir::homePath() + QStringLiteral("/special%1/Library.db").arg(index++);
        const QString special = DownloadIDs::counterPath(library) + QLatin1String(c.suffix);
        ASSERT_TRUE(makeSpecialFile(special, c.fifo ? SpecialFile::Fifo : SpecialFile::LinkToZero));
        EXPECT_EQ(
            finishesWithin(std::chrono::seconds(20), c.name, [&] { return DownloadIDs::reserve(library, 41, 2); }), 41);
        EXPECT_EQ(DownloadIDs::reserve(library, 41), 43);
        EXPECT_TRUE(isOwnRegularFile(special));
        EXPECT_EQ(setAsideBeside(special).size(), 1);
    }
}

// The line that tells of a damaged counter shows what the counter held as it is, escaped where it is
// no text, whatever it holds ("%1" included), and the ID the reservations go on from.
TEST(DownloadIDs, TheDamagedCounterLineShowsTheTextAsItIsAndTheFloor)
{
    IM_Logger::setLogFolder({});
    const struct
    {
        QByteArray counter;
        const char *shown;
    } cases[] = {
        {QByteArray("zz\0\xff garbage -3", 15), R"(holds "zz\x00\xff garbage -3", not a number)"},
        {QByteArray("%1%2 50%3"), R"(holds "%1%2 50%3", not a number)"},
        {QByteArray("a\\b"), R"(holds "a\\b", not a number)"},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        const QString library = QDir::homePath() + QStringLiteral("/shown%1/Library.db").arg(index++);
        const QString counter = DownloadIDs::counterPath(library);
        {
            QFile file(counter);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.counter);
        }
        EXPECT_EQ(DownloadIDs::reserve(library, 41), 41);
        IM_Logger::flush();
        QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        QString line;
        for (const QString &l : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
            if (l.contains(counter + QStringLiteral(" holds")))
                line = l;
        EXPECT_TRUE(line.contains(QString::fromUtf8(c.shown))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral("; the IDs go on from 41"))) << line.toStdString();
    }
}

// Without a counter to share (the locks folder cannot be written: a file stands in its place here), the
// IDs this process hands out still never repeat: the download queue keeps a range ahead, and a finished
// download stored meanwhile takes the ID above that range, not one inside it that the queue will give
// to its next download.
TEST(DownloadIDs, WithoutACounterTheIDsOfOneProcessStayApart)
{
    const QString locks = NameHold::locksFolder();
    const QString aside = locks + QStringLiteral(".aside");
    ASSERT_TRUE(QDir().rename(locks, aside));
    {
        QFile blocker(locks);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const auto restore = qScopeGuard([&] {
        QFile::remove(locks);
        QDir().rename(aside, locks);
    });
    const QString library = QDir::homePath() + QStringLiteral("/unkept/Library.db");
    // The queue's range ahead, then the library's ID above its highest stored one (1), and so on.
    EXPECT_EQ(DownloadIDs::reserve(library, 1, 64), 1);
    EXPECT_EQ(DownloadIDs::reserve(library, 2), 65);
    EXPECT_EQ(DownloadIDs::reserve(library, 3, 64), 66);
    // A floor above everything handed out is kept.
    EXPECT_EQ(DownloadIDs::reserve(library, 500), 500);
    EXPECT_EQ(DownloadIDs::reserve(library, 2), 501);
    EXPECT_FALSE(QFileInfo::exists(DownloadIDs::counterPath(library)));
}
