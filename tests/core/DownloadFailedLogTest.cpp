/*
 * Checks the log of failed downloads, which keeps an address together with the text of the task's
 * core log, and the small settings file handled by GolobFun. Tests first write a core log, then
 * add a failure, and then read the property list from disk, so they see what was really saved and
 * not just what the log object reports. The later tests cover concurrent additions, the settings
 * file with its copies of damaged versions, and the placeholder images. Nothing in the fixture
 * clears old entries, so each test relies on starting with empty data folders.
 */
#include "DownloadFailedLog.h"
#include "AppPaths.h"
#include "GolobFun.h"
#include "PropertyList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class FailureLog : public ::testing::Test
{
protected:
    // A core log for id, as the download engine leaves it.
    static void writeCoreLog(const QString &id, const QByteArray &text)
    {
        const QString folder = DownloadFailedLog::coreLogFolder();
        // A failed ASSERT leaves this helper but not the test that called it, which goes on
        // without the core log.
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + QLatin1Char('/') + id + QStringLiteral("-core.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QVariantList fileEntries()
    {
        // A file that cannot be read and one whose top level is not a list both come out as an
        // empty list.
        const PlistResult read = PropertyList::read(DownloadFailedLog::logFilePath());
        return read.ok ? read.value.toList() : QVariantList();
    }
    // An entry without an address adds an empty string, so the result has as many items as the
    // file has entries.
    static QStringList fileUrls()
    {
        QStringList urls;
        for (const QVariant &e : fileEntries())
            urls << e.toMap().value(QStringLiteral("FailedURL")).toString();
        return urls;
    }
    static QString url(int i) { return QStringLiteral("https://example.org/video/%1").arg(i); }
};

} // namespace

TEST_F(FailureLog, KeepsTheLastSixAddressesOnceEach)
{
    DownloadFailedLog &log = DownloadFailedLog::shared();
    EXPECT_TRUE(log.lastFailedUrls().isNull()) << "an empty log has no text";
    for (int i = 1; i <= 7; ++i) {
        // The core log must be there before add(), which records nothing for a task without a
        // usable one.
        writeCoreLog(QStringLiteral("task%1").arg(i), "core log text number " + QByteArray::number(i));
        log.add(QStringLiteral("task%1").arg(i), url(i));
    }
    // Seven additions go into six places: url(1), the oldest, drops out and the rest stay in order
    // of arrival.
    EXPECT_EQ(fileUrls(), (QStringList {url(2), url(3), url(4), url(5), url(6), url(7)}));
    EXPECT_EQ(fileEntries().first().toMap().value(QStringLiteral("core")).toString(),
              QStringLiteral("core log text number 2"));

    // The same address again moves to the end; nothing else is dropped.
    log.add(QStringLiteral("task1"), url(4));
    // Entries are matched by address and not by task id: task1 takes over url(4), which leaves its
    // place between 3 and 5. The count stays at six, so url(2) is not pushed out.
    EXPECT_EQ(fileUrls(), (QStringList {url(2), url(3), url(5), url(6), url(7), url(4)}));
    EXPECT_EQ(GolobFun::getLastFailedURLS(), QStringLiteral("Failed URL:\n") + fileUrls().join(QLatin1Char('\n')));
}

TEST_F(FailureLog, EntriesWithoutAddressOrUsableCoreLog)
{
    DownloadFailedLog &log = DownloadFailedLog::shared();
    writeCoreLog(QStringLiteral("short"), "0123456789"); // 10 characters: not enough
    log.add(QStringLiteral("short"), url(1));
    log.add(QStringLiteral("missing"), url(2));
    // The "../" in this id would lead out of the core log folder. It must leave no entry, like the
    // id without a core log above.
    log.add(QStringLiteral("../escape"), url(3));
    EXPECT_TRUE(log.lastFailedUrls().isNull());
    // Rejected entries do not even create the file.
    EXPECT_FALSE(QFile::exists(DownloadFailedLog::logFilePath()));
    EXPECT_TRUE(GolobFun::createDowbloadFailedInfo(QStringLiteral("short"), url(1)).isEmpty());

    // Eleven characters, one more than the rejected text above, is the shortest core log that
    // counts.
    writeCoreLog(QStringLiteral("ok"), "01234567890");
    const QVariantMap info = GolobFun::createDowbloadFailedInfo(QStringLiteral("ok"), QString());
    // Without an address the map has no FailedURL key at all, rather than an empty one.
    EXPECT_EQ(info, (QVariantMap {{QStringLiteral("core"), QStringLiteral("01234567890")}}));
    log.add(QStringLiteral("ok"), QString());
    // A log with an entry but no address gives the bare heading, while an empty log gives a null
    // string.
    EXPECT_EQ(log.lastFailedUrls(), QStringLiteral("Failed URL:"));
    log.add(QStringLiteral("ok"), QString());
    EXPECT_EQ(fileEntries().size(), 2) << "entries without address are not merged";
}

TEST_F(FailureLog, ADamagedLogIsLeftAloneAndAMissingFolderIsCreated)
{
    writeCoreLog(QStringLiteral("t"), "a long enough core log");
    QFile damaged(DownloadFailedLog::logFilePath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // This is a well-formed property list, but its top level is a dictionary where the log expects
    // a list.
    damaged.write("<plist><dict><key>not</key><string>a list</string></dict></plist>");
    damaged.close();
    const QByteArray before = [] {
        QFile f(DownloadFailedLog::logFilePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    DownloadFailedLog::shared().add(QStringLiteral("t"), url(1));
    EXPECT_TRUE(GolobFun::getLastFailedURLS().isNull());
    QFile after(DownloadFailedLog::logFilePath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Comparing the bytes shows that add() gave up without rewriting the file, so its content can
    // still be recovered.
    EXPECT_EQ(after.readAll(), before);
    after.close();

    // Once the file is gone the log works again, and its folder is made when missing.
    ASSERT_TRUE(QDir(AppPaths::brandSupportFolder()).removeRecursively());
    // The core log written at the top is still needed here, so it has to lie outside the folder
    // just removed.
    DownloadFailedLog::shared().add(QStringLiteral("t"), url(1));
    EXPECT_EQ(fileUrls(), QStringList {url(1)});
}

TEST_F(FailureLog, SimultaneousFailuresFromManyThreadsAreAllKept)
{
    for (int i = 0; i < 6; ++i)
        writeCoreLog(QStringLiteral("t%1").arg(i), "core log of a failed task");
    std::vector<std::thread> threads;
    // 120 threads, 20 for each of the six addresses. An unguarded read, change and write of the
    // file would lose entries or leave duplicates.
    for (int round = 0; round < 20; ++round)
        for (int i = 0; i < 6; ++i)
            threads.emplace_back([i] { DownloadFailedLog::shared().add(QStringLiteral("t%1").arg(i), url(i)); });
    // Every thread must be joined before the file is read, and destroying a joinable std::thread
    // would end the program.
    for (std::thread &t : threads)
        t.join();
    QStringList urls = fileUrls();
    // The order in which the threads get their turn is not fixed, so the addresses are sorted
    // before comparing.
    urls.sort();
    EXPECT_EQ(urls, (QStringList {url(0), url(1), url(2), url(3), url(4), url(5)}));

    // The public entry returns at once and records on the global queue.
    writeCoreLog(QStringLiteral("later"), "core log of a later failure");
    GolobFun::addDowbloadFailedLog(QStringLiteral("later"), url(9));
    QElapsedTimer timer;
    timer.start();
    // The entry is written on another thread, so the file is polled for up to five seconds instead
    // of being checked once.
    while (!fileUrls().contains(url(9)) && timer.elapsed() < 5000)
        QThread::msleep(10);
    // The new address is the seventh, so one of the six older ones has made room for it.
    EXPECT_EQ(fileUrls().size(), 6);
    EXPECT_EQ(fileUrls().last(), url(9));
}

TEST_F(FailureLog, SettingsFileInTheDataFolder)
{
    // A key that was never set gives an invalid value, which callers can tell from a stored false,
    // as checked further down.
    EXPECT_FALSE(GolobFun::infoValueForKey(QStringLiteral("DownAndConvertOneMode")).isValid());
    EXPECT_TRUE(GolobFun::setInfoValue(true, QStringLiteral("DownAndConvertOneMode")));
    EXPECT_TRUE(GolobFun::setInfoValue(QStringLiteral("x"), QStringLiteral("Other")));
    const QString file = AppPaths::supportFolder() + QStringLiteral("/custom.plist");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(GolobFun::infoValueForKey(QStringLiteral("DownAndConvertOneMode")), QVariant(true));
    EXPECT_EQ(GolobFun::infoValueForKey(QStringLiteral("Other")).toString(), QStringLiteral("x"));
    GolobFun::setInfoValue(false, QStringLiteral("DownAndConvertOneMode"));
    EXPECT_EQ(GolobFun::infoValueForKey(QStringLiteral("DownAndConvertOneMode")), QVariant(false));
    GolobFun::removeCustomPlist();
    EXPECT_FALSE(QFile::exists(file));
    // Removing the file a second time, when it is already gone, must do no harm.
    GolobFun::removeCustomPlist();
    EXPECT_FALSE(GolobFun::infoValueForKey(QStringLiteral("Other")).isValid());
}

// An unreadable settings file is not replaced by one holding only the new key before a copy of it is
// kept; each damaged version is kept once.
TEST_F(FailureLog, ADamagedSettingsFileIsKeptAsideBeforeItIsReplaced)
{
    const QString file = AppPaths::supportFolder() + QStringLiteral("/custom.plist");
    // Replaces the whole file; the bytes are on disk when the lambda returns, because its QFile
    // closes itself there.
    const auto damage = [&](const QByteArray &bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    const auto copies = [&] {
        return QDir(AppPaths::supportFolder())
            .entryList({QStringLiteral("custom.plist.damaged*")}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    // The first sample breaks off before its closing tags; the second starts like a binary
    // property list but is none.
    const QByteArray first("<plist><dict><key>Kept</key><string>one</string>");
    const QByteArray second("bplist00 not really");
    damage(first);
    EXPECT_TRUE(GolobFun::setInfoValue(true, QStringLiteral("DownAndConvertOneMode")));
    EXPECT_EQ(GolobFun::infoValueForKey(QStringLiteral("DownAndConvertOneMode")), QVariant(true));
    ASSERT_EQ(copies().size(), 1);
    QFile kept(AppPaths::supportFolder() + QLatin1Char('/') + copies().first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), first);
    // The mask covers the group and other bits: the copy may hold private settings, so just its
    // owner has access.
    EXPECT_EQ(kept.permissions() & 0077, 0);

    // The same damage again keeps no second copy of it; another damage gets its own.
    damage(first);
    EXPECT_TRUE(GolobFun::setInfoValue(QStringLiteral("x"), QStringLiteral("Other")));
    EXPECT_EQ(copies().size(), 1);
    damage(second);
    EXPECT_TRUE(GolobFun::setInfoValue(QStringLiteral("y"), QStringLiteral("Other")));
    EXPECT_EQ(copies().size(), 2);
    GolobFun::removeCustomPlist();
}

TEST_F(FailureLog, PlaceholderImagesComeFromTheResources)
{
    EXPECT_FALSE(GolobFun::defaultThumbnail().isNull());
    EXPECT_FALSE(GolobFun::defaultWebIcon().isNull());
    // Comparing the widths would show the two images being swapped, which the null checks cannot.
    EXPECT_GT(GolobFun::defaultThumbnail().width(), GolobFun::defaultWebIcon().width());
}
