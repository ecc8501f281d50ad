#include "DownloadingStore.h"
#include "LibraryBusyWait.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Another program's connection to the file.
class OtherConnection
{
public:
    explicit OtherConnection(const QString &path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~OtherConnection() { sqlite3_close_v2(m_db); }
    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    int rows()
    {
        sqlite3_stmt *s = nullptr;
        int count = -1;
        if (sqlite3_prepare_v2(m_db, "SELECT count(*) FROM Downloading", -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            count = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return count;
    }

private:
    sqlite3 *m_db = nullptr;
};

DownloadingRecord record(qint32 id)
{
    DownloadingRecord r;
    r.downloadID = id;
    r.pageUrl = u"http://127.0.0.1:9/page-%1"_s.arg(id);
    r.title = u"title %1"_s.arg(id);
    r.cookie = u"k=v"_s;
    r.status = 5;
    r.size = 1234567890123;
    r.resumeData = {{u"order"_s, id}, {u"workDir"_s, u"/dl/.vantiqa-partial/%1"_s.arg(id)}};
    return r;
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

class DownloadingStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &t = DownloadingStore::timing();
        t.busyMs = 100;
        t.retryMs = 50;
        t.reportAfterMs = 0;
    }
    void TearDown() override
    {
        auto &t = DownloadingStore::timing();
        t.busyMs = 5000;
        t.retryMs = 2000;
        t.reportAfterMs = 30000;
    }

    // Opens the store and waits for its rows.
    QList<DownloadingRecord> open(DownloadingStore &store)
    {
        std::optional<QList<DownloadingRecord>> loaded;
        store.open(db(), [&](const QList<DownloadingRecord> &records, qint32) { loaded = records; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.has_value(); }, 20000));
        return loaded.value_or(QList<DownloadingRecord>());
    }

    QString db() const { return dir.filePath(u"Library.db"_s); }
    QString journal() const { return db() + u".unsaved"_s; }

    QTemporaryDir dir;
};

} // namespace

// A file held locked by another program delays the queue's writes; none is lost, whether the lock
// ends while this run goes on or only after it ended (even killed: the journal is on disk first).
TEST_F(DownloadingStoreTest, WritesToALockedFileLandOnceItIsFree)
{
    OtherConnection other(db());
    {
        DownloadingStore store;
        QStringList problems;
        store.setWriteProblemHandler([&](const QString &why) { problems << why; });
        EXPECT_TRUE(open(store).isEmpty());

        ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
        store.save(record(1));
        store.save(record(2));
        store.remove(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(journal()); }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !problems.isEmpty(); }, 20000));
        EXPECT_TRUE(store.hasUnsavedChanges());
        EXPECT_EQ(QFile::permissions(journal()) & 0077, 0) << "the journal holds cookies";

        // Freed while the store runs: the retry lands the writes and the journal goes.
        ASSERT_TRUE(other.exec("COMMIT"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(journal()); }, 20000));
        EXPECT_FALSE(store.hasUnsavedChanges());
        EXPECT_EQ(other.rows(), 1);

        // Locked again, and the run ends before the lock does.
        ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
        store.save(record(3));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(journal()); }, 20000));
    }
    EXPECT_TRUE(QFile::exists(journal()));
    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_EQ(other.rows(), 1);

    // The next start writes what the last one could not, and lists it.
    DownloadingStore store;
    const QList<DownloadingRecord> rows = open(store);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].downloadID, 1);
    EXPECT_EQ(rows[1].downloadID, 3);
    EXPECT_EQ(rows[1].size, 1234567890123);
    EXPECT_EQ(rows[1].cookie, u"k=v"_s);
    EXPECT_EQ(rows[1].resumeData.value(u"workDir"_s).toString(), u"/dl/.vantiqa-partial/3"_s);
    store.flush();
    EXPECT_EQ(other.rows(), 2);
    EXPECT_FALSE(QFile::exists(journal()));
}

// The library kept on another disk through a link, while the disk is not mounted: the queue is not
// listed, the link stays and nothing is made where it points. With the disk back, the queue it holds is
// listed again.
TEST_F(DownloadingStoreTest, ALibraryOnADiskThatIsNotMountedIsLeftAndListedWithTheDiskBack)
{
    const QString disk = dir.filePath(u"disk"_s);
    const QString away = dir.filePath(u"disk-unmounted"_s);
    const QString elsewhere = disk + u"/Library.db"_s;
    ASSERT_TRUE(QDir().mkpath(disk));
    {
        DownloadingStore onDisk;
        std::optional<qint32> opened;
        onDisk.open(elsewhere, [&](const QList<DownloadingRecord> &, qint32 maxID) { opened = maxID; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 20000));
        onDisk.save(record(7));
        onDisk.flush();
    }
    ASSERT_TRUE(QFile::link(elsewhere, db()));
    ASSERT_TRUE(QDir().rename(disk, away));
    {
        DownloadingStore store;
        EXPECT_TRUE(open(store).isEmpty());
        store.save(record(8));
    }
    EXPECT_EQ(QFile::symLinkTarget(db()), elsewhere);
    EXPECT_FALSE(QFileInfo::exists(disk)) << "something was made where the link points";

    ASSERT_TRUE(QDir().rename(away, disk));
    DownloadingStore store;
    const QList<DownloadingRecord> rows = open(store);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].downloadID, 7);
    EXPECT_EQ(rows[1].downloadID, 8);
}

// A journal damaged after its first change (a disk error, a copy cut short) is not taken for an empty
// one: the change it holds whole is written and listed, and the file is set aside as damaged, whole,
// rather than written over or removed.
TEST_F(DownloadingStoreTest, ADamagedJournalIsSetAsideAndTheChangesItHoldsWholeAreWritten)
{
    OtherConnection other(db());
    {
        DownloadingStore store;
        EXPECT_TRUE(open(store).isEmpty());
        ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
        store.save(record(1));
        store.save(record(2));
    }
    ASSERT_TRUE(other.exec("COMMIT"));
    QByteArray bytes;
    {
        QFile journalFile(journal());
        ASSERT_TRUE(journalFile.open(QIODevice::ReadWrite));
        bytes = journalFile.readAll();
        const qsizetype second = bytes.indexOf("page-2");
        ASSERT_GT(second, bytes.indexOf("page-1"));
        bytes = bytes.left(second) + QByteArray("\0\xff garbage", 10);
        ASSERT_TRUE(journalFile.resize(0));
        ASSERT_TRUE(journalFile.seek(0));
        ASSERT_EQ(journalFile.write(bytes), bytes.size());
    }

    DownloadingStore store;
    const QList<DownloadingRecord> rows = open(store);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].downloadID, 1);
    store.flush();
    EXPECT_EQ(other.rows(), 1);
    const QStringList aside
        = QDir(dir.path()).entryList({u"Library.db.unsaved.damaged-*"_s}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
    EXPECT_FALSE(QFile::exists(journal()));
}

// While the file stays locked, the changes that follow a refused try join the waiting ones for the
// retry instead of each waiting for the lock in turn: a download's status changes come many at a time,
// and the quit waits for every one queued before it (half a minute with the library held). Nothing of
// them is lost.
TEST_F(DownloadingStoreTest, ChangesWhileTheFileIsLockedDoNotEachWaitForIt)
{
    auto &t = DownloadingStore::timing();
    // Each change waiting for the lock would take 8 x 3 s; joining the waiting changes takes none of
    // that, so the bound below is far from both on a busy machine.
    t.busyMs = 3000;
    t.retryMs = 600000;
    OtherConnection other(db());
    {
        DownloadingStore store;
        EXPECT_TRUE(open(store).isEmpty());
        ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
        store.save(record(1));
        store.flush(); // refused, after waiting for the lock once
        QElapsedTimer clock;
        clock.start();
        for (qint32 id = 2; id <= 9; ++id)
            store.save(record(id));
        store.flush();
        EXPECT_LT(clock.elapsed(), 12000) << "8 changes each waited for the lock";
        EXPECT_TRUE(store.hasUnsavedChanges());
    }
    ASSERT_TRUE(other.exec("COMMIT"));
    DownloadingStore store;
    EXPECT_EQ(open(store).size(), 9);
}

// A file that is not the library's, or is damaged, is never written: not switched to another journal
// mode, not given a table. The queue's changes wait beside it instead.
TEST_F(DownloadingStoreTest, AForeignOrDamagedFileIsLeftAsItIs)
{
    const auto foreign = [this] {
        OtherConnection(db()).exec("CREATE TABLE notes(id int, body text); INSERT INTO notes VALUES (1, 'keep');");
    };
    const auto damaged = [this] {
        QFile file(db());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray junk(8192, '\0');
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 7919 + 13) & 0xff);
        file.write(junk);
    };
    const auto wrongTable = [this] { OtherConnection(db()).exec("CREATE TABLE Downloaded(id int, body text);"); };
    for (const auto &make :
         {std::function<void()>(foreign), std::function<void()>(damaged), std::function<void()>(wrongTable)}) {
        QFile::remove(db());
        QFile::remove(journal());
        make();
        const QByteArray before = digest(db());
        ASSERT_FALSE(before.isEmpty());
        {
            DownloadingStore store;
            EXPECT_TRUE(open(store).isEmpty());
            store.save(record(1));
            store.flush();
            EXPECT_TRUE(store.hasUnsavedChanges());
        }
        EXPECT_EQ(digest(db()), before);
        EXPECT_FALSE(QFile::exists(db() + u"-wal"_s));
        EXPECT_TRUE(QFile::exists(journal()));
    }
}

// A file SQLite cannot write as it stands (here a folder stands where it keeps its write-ahead log or
// journal) is read as it was last written whole: the queue it holds is listed, the store says it is
// read-only, the file is not touched, and the queue's changes wait beside it for the next start.
TEST_F(DownloadingStoreTest, AFileThatCannotBeWrittenIsListedAndItsChangesWait)
{
    for (const char *suffix : {"-wal", "-journal"}) {
        SCOPED_TRACE(suffix);
        QFile::remove(db());
        QFile::remove(journal());
        {
            DownloadingStore store;
            open(store);
            store.save(record(1));
            store.save(record(2));
            store.flush();
            EXPECT_FALSE(store.isReadOnly());
        }
        const QString blocker = db() + QLatin1String(suffix);
        ASSERT_TRUE(QDir().mkpath(blocker));
        const QByteArray before = digest(db());
        {
            DownloadingStore store;
            const QList<DownloadingRecord> rows = open(store);
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[1].cookie, u"k=v"_s);
            EXPECT_TRUE(store.isReadOnly());
            store.save(record(3));
            store.remove(1);
            store.flush();
            EXPECT_TRUE(store.hasUnsavedChanges());
        }
        EXPECT_EQ(digest(db()), before);
        EXPECT_TRUE(QFile::exists(journal()));

        ASSERT_TRUE(QDir(blocker).removeRecursively());
        DownloadingStore store;
        const QList<DownloadingRecord> rows = open(store);
        EXPECT_FALSE(store.isReadOnly());
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].downloadID, 2);
        EXPECT_EQ(rows[1].downloadID, 3);
        store.flush();
        EXPECT_EQ(OtherConnection(db()).rows(), 2);
    }
}

// A quit while another program holds the file: what is still queued gets one try, and the quit waits
// about a second for all of it, not the usual wait of each write; what did not land waits in the
// journal for the next start.
TEST_F(DownloadingStoreTest, AQuitWithTheFileHeldWaitsAboutASecond)
{
    auto &t = DownloadingStore::timing();
    t.busyMs = 10000;
    t.retryMs = 600000;
    const auto lift = qScopeGuard([] { LibraryBusyWait::liftEndOfWaits(); });
    OtherConnection other(db());
    QElapsedTimer clock;
    {
        DownloadingStore store;
        EXPECT_TRUE(open(store).isEmpty());
        ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
        store.save(record(1)); // waits for the lock on the store's thread meanwhile
        QTest::qWait(200);
        clock.start();
        LibraryBusyWait::endAllWaitsForQuit();
        store.save(record(2));
        store.flush();
    }
    EXPECT_LT(clock.elapsed(), 5000) << "the quit waited for the file as long as any write would";
    EXPECT_TRUE(QFile::exists(journal()));
    ASSERT_TRUE(other.exec("COMMIT"));
    LibraryBusyWait::liftEndOfWaits();
    DownloadingStore store;
    EXPECT_EQ(open(store).size(), 2);
}
