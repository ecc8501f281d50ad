/*
 * Checks the SQLite library of finished downloads by using it as the application does and then
 * looking at the result from outside. Tests write items built by sampleItem through a
 * DataBaseManager, then read them back through a second manager, a plain SQLite connection, the
 * sqlite3 program, file modes or the log. The library file, the log and the shared ID counter
 * outlive a manager, so tests close one manager, often by ending a block, before they judge what
 * reached the disk. Expected IDs such as 1 and 2 hold when neither a library nor a counter is
 * there at the start, and loops that need this remove both.
 */
#include "DataBaseManager.h"
#include "DownloadIDs.h"
#include "DownloadedItem.h"
#include "IM_Logger.h"
#include "LibraryBusyWait.h"
#include "NoFollow.h"
#include "SpecialFiles.h"
#include "TestHelpers.h"
#include "Unprivileged.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <thread>

#include <sys/stat.h>

namespace {

// Spelled out by hand instead of being asked of DataBaseManager, so that the first-launch test
// compares dataBasePath() with an independent value. The home folder is looked up on each call, so
// the path follows HOME.
QString workSpace()
{
    return QDir::homePath() + QStringLiteral("/.local/share/Pelliqo/Vantiqa");
}

// Composes the path and creates nothing. A test that writes the file itself has to make
// workSpace() first, since neither QFile nor SQLite creates missing folders.
QString dbPath()
{
    return workSpace() + QStringLiteral("/Library.db");
}

// An unreadable or missing file gives an empty array, while a file of zero bytes still gives a
// 32-byte hash. An empty result therefore means that nothing could be read, which callers must
// rule out before comparing two digests.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QString logText()
{
    // Flushed first, so that lines still held by the logger are in the file when it is read. The
    // result is the whole log so far, including entries from earlier rounds of a loop.
    IM_Logger::flush();
    QFile file(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs statements on a file with a plain SQLite connection, as another program would.
void runSql(const QString &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    // A fatal assertion leaves just the function it stands in, so after a failure here the calling
    // test goes on. Such assertions also need a function that returns void.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the connection is closed before
    // the result is asserted, so a failing statement leaves no open connection or lock behind for
    // the rest of the test.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives the column names in their declared order, or an empty list when the file or the table is
// missing. Opening read-only keeps the check from creating a file. The table name is pasted into
// the statement, so pass literals.
QStringList columnsOf(const QString &path, const char *table)
{
    sqlite3 *db = nullptr;
    QStringList columns;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        const std::string sql = std::string("PRAGMA table_info(") + table + ")";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            // In a row of table_info, column 0 is the position and column 1 the name.
            while (sqlite3_step(stmt) == SQLITE_ROW)
                columns.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))));
        }
        sqlite3_finalize(stmt);
    }
    // SQLite usually hands out a connection even when opening fails, so it is closed on both
    // paths; closing a null one does nothing.
    sqlite3_close(db);
    return columns;
}

// Builds an item with a different value in nearly every stored field, so that swapped columns show
// up on reading. The name goes into the page address and the paths, which keeps items apart. No ID
// is set: insertion gives it.
std::shared_ptr<DownloadedItem> sampleItem(const QString &name)
{
    auto item = std::make_shared<DownloadedItem>();
    item->setPageURL(QStringLiteral("https://video.example.org/watch?v=%1&list=\"x\"").arg(name));
    item->setFilePath(QDir::homePath() + QStringLiteral("/Videos/%1.mp4").arg(name));
    item->setThumbnailPath(workSpace() + QStringLiteral("/Thumbnail/%1.jpg").arg(name));
    // The fraction shows how durations are stored: 125.9 reads back as 125, so it is cut off and
    // not rounded to 126.
    item->setTime(125.9);
    // Larger than 2,147,483,647, so a size squeezed through a signed 32-bit integer anywhere on
    // the way would not read back the same.
    item->setVideoSize(3'000'000'123LL);
    item->setStatus(5);
    item->setResolution(1080);
    // Fixed in UTC, so that the stored text is 2024-05-06 07:08:09 +0000 whatever time zone the
    // machine is in.
    item->setAddDate(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc()));
    item->setCovertedFilePath(QDir::homePath() + QStringLiteral("/Videos/%1.mkv").arg(name));
    item->setWebIconPath(workSpace() + QStringLiteral("/Favicon/example.ico"));
    item->setSubtitlePath(QDir::homePath() + QStringLiteral("/Videos/%1.srt").arg(name));
    item->setPlaylistName(QStringLiteral("Road trip"));
    item->setPlaylistUId(QStringLiteral("PL-42"));
    item->setPlaylistIndex(3);
    return item;
}

// What the database keeps of an item, as one comparable text.
std::string stored(const DownloadedItem &item)
{
    // Dates are brought to UTC, so the same instant held in two zones compares equal. The ID is
    // part of the text, so an item matches its row only after insertion has written the new ID
    // back into it.
    return str(QStringList {QString::number(item.downloadID()), item.pageURL(), item.filePath(), item.thumbnailPath(),
                            QString::number(item.time()), QString::number(item.videoSize()),
                            QString::number(item.status()), QString::number(item.resolution()),
                            item.addDate().toUTC().toString(Qt::ISODateWithMs), item.covertedFilePath(),
                            item.webIconPath(), item.storedSubtitlePath(), item.playlistName(), item.playlistUId(),
                            QString::number(item.playlistIndex())}
                   .join(QStringLiteral(" | ")));
}

// Passes null as the default manager before and after a test, so that none is carried from one
// test to the next. The fixture removes no files: tests that need a fresh folder in mid-run clear
// it themselves.
class DataBaseManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { DataBaseManager::installDefaultForTesting(nullptr); }
    void TearDown() override { DataBaseManager::installDefaultForTesting(nullptr); }
};

TEST_F(DataBaseManagerTest, FirstLaunchCreatesPrivateFoldersAndBothTablesAndStartsAtOne)
{
    DataBaseManager db;
    ASSERT_TRUE(db.loadDataBase());
    EXPECT_EQ(str(db.dataBasePath()), str(dbPath()));
    const QStringList folders {workSpace(), workSpace() + QStringLiteral("/Thumbnail"),
                               workSpace() + QStringLiteral("/Favicon")};
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        ASSERT_TRUE(info.isDir()) << str(folder);
        // The six bits for group and others. One of them being set is enough to make the masked
        // value non-zero and fail the check; the owner's bits are not looked at.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_FALSE(info.permissions() & others) << str(folder);
    }
    // An empty library reports 0, and the next ID is one above the highest known, so the first
    // insertion gives 0 + 1 = 1.
    EXPECT_EQ(db.getMaxDownloadID(), 0);

    auto item = sampleItem(QStringLiteral("first"));
    EXPECT_EQ(db.insertDownloadedItem(*item), 1);
    EXPECT_EQ(item->downloadID(), 1);
    EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("second"))), 2);
}

// The download engine opens the same file with a connection of its own; at the first start both create
// their tables at once, and neither may give up on the other's write lock.
TEST_F(DataBaseManagerTest, OpeningWaitsForAnotherConnectionsWriteInsteadOfFailing)
{
    // The order of the rounds matters for the ID at the end: the new-file round uses up ID 1, and
    // the shared counter outlives the removed file, so the second round gets 2.
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "existing file" : "new file");
        QDir().mkpath(workSpace());
        QFile::remove(dbPath());
        if (exists) {
            // The block ends this manager, so its connection is gone before the other one asks for
            // the exclusive lock.
            DataBaseManager first;
            ASSERT_TRUE(first.loadDataBase());
        }
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(dbPath()).constData(), &other), SQLITE_OK);
        // EXCLUSIVE takes the write lock at once. A plain BEGIN would wait for the first statement
        // to take one, and the manager would then meet no lock at all.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The lock is held for about 300 ms while this thread opens the library. Loading can
        // succeed only by waiting or trying again after SQLite reports the file as busy.
        std::thread release([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        DataBaseManager db;
        // An expectation and not an assertion: leaving the test here would destroy a thread that
        // has not been joined, which ends the whole program.
        EXPECT_TRUE(db.loadDataBase());
        // Joined before the connection is closed, because the thread still uses that connection
        // for its COMMIT.
        release.join();
        sqlite3_close(other);
        // (A library made again under the same name goes on above the IDs the removed one gave.)
        EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("after"))), exists ? 2 : 1);
    }
}

TEST_F(DataBaseManagerTest, TablesAndColumnsAreExactlyTheLibraryLayout)
{
    DataBaseManager db;
    ASSERT_TRUE(db.loadDataBase());
    db.closeDataBase();
    // The comparison covers names and order, so a column that is added, renamed or moved fails
    // here. Spellings such as CovertedPath are part of the file layout: correcting one in the code
    // would no longer match the column in existing libraries.
    EXPECT_EQ(columnsOf(dbPath(), "Downloaded"),
              (QStringList {QStringLiteral("DownloadID"), QStringLiteral("PageURL"), QStringLiteral("FilePath"),
                            QStringLiteral("ThumbnailPath"), QStringLiteral("Time"), QStringLiteral("Size"),
                            QStringLiteral("Status"), QStringLiteral("Resolution"), QStringLiteral("AddDate"),
                            QStringLiteral("CovertedPath"), QStringLiteral("WebIconPath"),
                            QStringLiteral("SubtitlePath"), QStringLiteral("PlaylistTitle"),
                            QStringLiteral("PlaylistUID"), QStringLiteral("PlaylistIndex")}));
    EXPECT_EQ(columnsOf(dbPath(), "Downloading"),
              (QStringList {QStringLiteral("DownloadID"), QStringLiteral("PageURL"), QStringLiteral("DownURL"),
                            QStringLiteral("Title"), QStringLiteral("FilePath"), QStringLiteral("ThumbnailPath"),
                            QStringLiteral("WebIconPath"), QStringLiteral("ResumeData"), QStringLiteral("Status"),
                            QStringLiteral("Size"), QStringLiteral("DownloadSize"), QStringLiteral("AddDate"),
                            QStringLiteral("Resolution"), QStringLiteral("Cookie"), QStringLiteral("URLType"),
                            QStringLiteral("SubtitlePath"), QStringLiteral("OnlyAudio"), QStringLiteral("GUID")}));
}

TEST_F(DataBaseManagerTest, TheSqliteCommandLineToolReadsTheFile)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (tool.isEmpty())
        GTEST_SKIP() << "the sqlite3 program is not installed";
    {
        // The manager lives in a block of its own, so the library is closed before the other
        // program reads it.
        DataBaseManager db;
        ASSERT_TRUE(db.loadDataBase());
        ASSERT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("it's \"quoted\""))), 1);
    }
    QProcess process;
    // The tool runs the arguments after the path in turn and then exits. No shell is involved, so
    // spaces and quotes need no escaping.
    process.start(
        tool,
        {dbPath(), QStringLiteral(".schema"), QStringLiteral("SELECT DownloadID, FilePath, AddDate FROM Downloaded;")});
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("CREATE TABLE Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,")))
        << str(out);
    // The type name vachar is matched as it stands in the files. SQLite takes any word as a type,
    // and one containing CHAR gives the column text affinity, so it behaves like varchar.
    EXPECT_TRUE(out.contains(QStringLiteral("AddDate vachar NOT NULL,CovertedPath varchar"))) << str(out);
    EXPECT_TRUE(out.contains(QStringLiteral("CREATE TABLE Downloading(DownloadID int PRIMARY KEY,"))) << str(out);
    // The tool's default output puts a bar between the columns and leaves quotes in the text as
    // they are. This row therefore also shows that the apostrophe and the double quotes were
    // stored literally, without escape characters.
    EXPECT_TRUE(
        out.contains(QStringLiteral("1|%1/Videos/it's \"quoted\".mp4|2024-05-06 07:08:09 +0000").arg(QDir::homePath())))
        << str(out);
}

TEST_F(DataBaseManagerTest, RecordsReadBackIdenticallyAfterARestart)
{
    QList<std::shared_ptr<DownloadedItem>> written;
    written << sampleItem(QStringLiteral("plain"));
    // Quotes, apostrophes, SQL text and other scripts in every text column.
    auto tricky = sampleItem(QStringLiteral("Robert'); DROP TABLE Downloaded;--"));
    tricky->setPlaylistName(QStringLiteral("\"Best of\" l'été 日本"));
    tricky->setPlaylistUId(QStringLiteral("%s %d ?"));
    written << tricky;
    // Empty texts, no date (the current one is given), no playlist.
    auto bare = std::make_shared<DownloadedItem>();
    bare->setFilePath(QStringLiteral("/media/usb/clip.webm"));
    bare->setStatus(5);
    written << bare;
    {
        DataBaseManager db;
        // There is no call to loadDataBase here or for the reading below: both insertion and
        // listing open the library when it is not open yet.
        for (const auto &item : written)
            ASSERT_GT(db.insertDownloadedItem(*item), 0);
    }
    // Insertion writes the date it chose back into the item. The comparison below goes down to
    // milliseconds, so that date has to be the same instant that reading the file returns.
    EXPECT_TRUE(bare->addDate().isValid());
    // Durations are kept in whole seconds.
    written[0]->setTime(125);
    written[1]->setTime(125);

    DataBaseManager reopened;
    const auto read = reopened.getAllDownloadedItems();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), written.size());
    // Rows are compared by position, so this also checks that they are listed in the order in
    // which they were inserted.
    for (qsizetype i = 0; i < written.size(); ++i)
        EXPECT_EQ(stored(*read->at(i)), stored(*written[i])) << "row " << i;
    EXPECT_TRUE(reopened.isTheFileInDataBase(tricky->filePath()));
}

TEST_F(DataBaseManagerTest, OnlyFinishedStatusesAreKept)
{
    struct Case
    {
        qint32 status;
        qint32 readBack;
    };
    // Both 5 and 6 come back as 5. The other values, including 7 just above the pair and -1 below
    // zero, come back as 0.
    const Case cases[] = {{5, 5}, {6, 5}, {3, 0}, {0, 0}, {-1, 0}, {7, 0}};
    DataBaseManager db;
    for (const Case &c : cases) {
        auto item = sampleItem(QStringLiteral("status%1").arg(c.status));
        item->setStatus(c.status);
        ASSERT_GT(db.insertDownloadedItem(*item), 0);
    }
    const auto read = db.getAllDownloadedItems();
    ASSERT_TRUE(read.has_value());
    // Items with another status are still stored as rows; what is lost is their status, not the
    // item.
    ASSERT_EQ(read->size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(read->at(qsizetype(i))->status(), cases[i].readBack) << "stored status " << cases[i].status;
}

TEST_F(DataBaseManagerTest, IdentifiersAreUniqueAcrossBothTables)
{
    {
        // Opened just to create the tables, so that the plain INSERT below finds a Downloading
        // table, and closed again before it runs.
        DataBaseManager db;
        ASSERT_TRUE(db.loadDataBase());
    }
    runSql(dbPath(), "INSERT INTO Downloading (DownloadID, PageURL) VALUES (7, 'https://a.example/')");
    DataBaseManager db;
    ASSERT_TRUE(db.loadDataBase());
    // The highest ID is taken over both tables: Downloaded is empty and Downloading holds 7, so
    // the next item gets 8.
    EXPECT_EQ(db.getMaxDownloadID(), 7);
    EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("a"))), 8);

    // The download engine adds its own rows while the library is open.
    runSql(dbPath(), "INSERT INTO Downloading (DownloadID, PageURL) VALUES (12, 'https://b.example/')");
    // The highest ID is looked up again at insertion and not remembered from loading: the tables
    // now hold 8 and 12, so the item gets 13.
    EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("b"))), 13);
    EXPECT_EQ(db.maxDownloadedID(), 13);
    EXPECT_EQ(db.maxDownloadingID(), 12);
}

// A download queue (of this instance or of another one on the same file) takes its IDs before its rows
// reach the file: a stored item never gets one of them, though the file does not show them yet.
TEST_F(DataBaseManagerTest, IdentifiersTakenByADownloadQueueAreNotReused)
{
    DataBaseManager db;
    ASSERT_TRUE(db.loadDataBase());
    EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("a"))), 1);
    // Takes three IDs in a row, 2, 3 and 4, and returns the first of them. No row is written for
    // them, so the file still shows 1 as its highest ID.
    const qint32 queued = DownloadIDs::reserve(dbPath(), 1, 3);
    EXPECT_EQ(queued, 2);
    // The item skips 2 to 4 and gets 5. The reservation below then gets 6 although it passes 1
    // again: the shared counter wins when it is ahead of the number the caller gives.
    EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("b"))), 5);
    // Another spelling of the same file's path shares the same IDs.
    EXPECT_EQ(DownloadIDs::reserve(workSpace() + QStringLiteral("/../Vantiqa/./Library.db"), 1), 6);
}

// The shared ID counter is a file in the cache, open to damage and hand edits. Finished downloads are
// stored all the same, above the IDs the library holds, and are there when the library is read again.
TEST_F(DataBaseManagerTest, ADamagedIDCounterKeepsNoFinishedDownloadOutOfTheLibrary)
{
    // In turn: a number too large for a signed 32-bit ID, a negative one, plain text, and one that
    // fits but lies just 647 below the 32-bit limit. The last shows that a readable number is not
    // believed merely because it fits.
    const char *damages[] = {"5000000000", "-12", "not a number", "2147483000"};
    // Serves both as the next ID and as the number of rows, since the library is kept from round
    // to round and gains one item in each.
    qint32 expected = 0;
    for (const char *damage : damages) {
        SCOPED_TRACE(damage);
        QFile counter(DownloadIDs::counterPath(dbPath()));
        {
            DataBaseManager db;
            ASSERT_TRUE(db.loadDataBase());
            // The counter is damaged after the library was opened, so it is the insertion that
            // meets the bad content, not the opening.
            ASSERT_TRUE(counter.open(QIODevice::WriteOnly | QIODevice::Truncate));
            counter.write(damage);
            counter.close();
            EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QString::fromLatin1(damage))), ++expected);
        }
        DataBaseManager again;
        const auto items = again.getAllDownloadedItems();
        ASSERT_TRUE(items);
        ASSERT_EQ(items->size(), expected);
        // Rows are listed by rising age of entry, the newest last, so the last one has to be the
        // item stored in this round.
        EXPECT_EQ(items->last()->filePath(),
                  QDir::homePath() + QStringLiteral("/Videos/%1.mp4").arg(QString::fromLatin1(damage)));
    }
}

TEST_F(DataBaseManagerTest, OlderFilesGainTheMissingColumnsAndKeepTheirRows)
{
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(workSpace());
    // A file from before the icon, subtitle, playlist and download-engine columns.
    runSql(dbPath(),
           "CREATE TABLE Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath varchar,"
           "ThumbnailPath varchar,Time BIGINT,Size BIGINT,Status int,Resolution int,AddDate vachar NOT "
           "NULL,CovertedPath varchar);"
           "CREATE TABLE Downloading(DownloadID int PRIMARY KEY,PageURL varchar,DownURL varchar,Title "
           "varchar,FilePath varchar,ThumbnailPath varchar,WebIconPath varchar,ResumeData BLOB,Status "
           "int,Size BIGINT,DownloadSize BIGINT,AddDate varchar,Resolution int);"
           "INSERT INTO Downloaded VALUES (4, 'https://old.example/', '/old/clip.mp4', '', 61, 1000, 5, "
           "720, '2019-01-02 03:04:05 +0000', '');");

    DataBaseManager db;
    ASSERT_TRUE(db.loadDataBase());
    const auto read = db.getAllDownloadedItems();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1);
    // The added columns hold no value for this row. Reading has to turn that into empty texts and
    // a playlist index of 0, and still keep the row's own ID and date.
    const auto &old = read->first();
    EXPECT_EQ(old->downloadID(), 4);
    EXPECT_EQ(str(old->filePath()), "/old/clip.mp4");
    EXPECT_EQ(old->addDate(), QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
    EXPECT_TRUE(old->playlistName().isEmpty());
    EXPECT_TRUE(old->playlistUId().isEmpty());
    EXPECT_EQ(old->playlistIndex(), 0);
    EXPECT_TRUE(old->webIconPath().isEmpty());

    // New rows use the added columns, the index included (declared varchar there).
    auto fresh = sampleItem(QStringLiteral("new"));
    // The ID follows on from the old row: 4 + 1 = 5, though this library never went through the
    // shared counter before.
    EXPECT_EQ(db.insertDownloadedItem(*fresh), 5);
    const auto again = db.getAllDownloadedItems();
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->size(), 2);
    EXPECT_EQ(again->at(1)->playlistIndex(), 3);
    EXPECT_EQ(str(again->at(1)->playlistName()), "Road trip");
    db.closeDataBase();

    const QStringList downloading = columnsOf(dbPath(), "Downloading");
    for (const char *column : {"Cookie", "URLType", "SubtitlePath", "OnlyAudio", "GUID"})
        EXPECT_TRUE(downloading.contains(QString::fromLatin1(column))) << column;
    // One message for each table: WebIconPath was missing from the old Downloaded table alone, and
    // Cookie from Downloading.
    EXPECT_TRUE(logText().contains(QStringLiteral("==>>ADD COLUMN WebIconPath SUCCESS")));
    EXPECT_TRUE(logText().contains(QStringLiteral("==>>ADD COLUMN Cookie SUCCESS")));
}

// Files that are not a usable library: each is refused, logged, and left byte for byte as it was.
TEST_F(DataBaseManagerTest, DamagedOrForeignFilesAreRefusedAndLeftUntouched)
{
    struct Case
    {
        const char *name;
        // Called with the folder in place and no library in it, and has to leave a file at
        // dbPath(). A fatal assertion inside leaves just the lambda, so the loop checks for itself
        // that a file came out.
        std::function<void()> make;
    };
    const Case cases[] = {
        {"random bytes",
         [] {
             QFile file(dbPath());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             QByteArray junk(8192, '\0');
             // A fixed pattern that begins 13, 252, 235, so each run tests the same bytes and the
             // file does not start with SQLite's header text.
             for (int i = 0; i < junk.size(); ++i)
                 junk[i] = char((i * 7919 + 13) & 0xff);
             file.write(junk);
         }},
        {"another program's database",
         [] { runSql(dbPath(), "CREATE TABLE notes(id int, body text); INSERT INTO notes VALUES (1, 'keep me');"); }},
        {"a table of that name without the library's columns",
         [] {
             // The table's name alone does not make a library. An older table that lacks just the
             // later columns is extended instead, as the test above shows, so the check has to
             // tell these two cases apart.
             runSql(dbPath(), "CREATE TABLE Downloaded(id int, body text); INSERT INTO Downloaded VALUES (1, 'x');");
         }},
        {"a library cut short",
         [] {
             {
                 // With 300 rows the file reaches well past the area damaged below. The manager is
                 // closed first, so that the rows are in the main file and not in a write-ahead
                 // log beside it.
                 DataBaseManager db;
                 for (int i = 0; i < 300; ++i)
                     ASSERT_GT(db.insertDownloadedItem(*sampleItem(QStringLiteral("row%1").arg(i))), 0);
             }
             QFile file(dbPath());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Keep the header, damage the pages after it.
             file.seek(4096 * 3);
             file.write(QByteArray(4096 * 4, char(0x5a)));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the whole folder and not just the library, so that no journal or log of the
        // previous case is applied to the next file.
        QDir(workSpace()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(workSpace()));
        c.make();
        const QByteArray before = digest(dbPath());
        // Without this, a case that failed to make its file would give two empty digests, and the
        // comparison at the end would pass.
        ASSERT_FALSE(before.isEmpty());

        DataBaseManager db;
        EXPECT_FALSE(db.loadDataBase());
        EXPECT_FALSE(db.isOpen());
        // After a refused opening the calls report failure in their own way: -1, no value or
        // false. Since they open the library on demand, they must not create or repair one here
        // either.
        EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("x"))), -1);
        EXPECT_FALSE(db.getAllDownloadedItems().has_value());
        EXPECT_FALSE(db.isTheFileInDataBase(QStringLiteral("/x")));
        EXPECT_FALSE(db.updateDownloadedItem(*sampleItem(QStringLiteral("x"))));
        db.closeDataBase();

        // Compared after closing, so that a write delayed until then would be noticed too.
        EXPECT_EQ(digest(dbPath()), before);
        EXPECT_FALSE(QFileInfo::exists(dbPath() + QStringLiteral("-wal")));
        EXPECT_TRUE(logText().contains(QStringLiteral("==>>SQLite open failed"))) << str(logText());
    }
}

// The library and the files SQLite keeps beside it are the user's alone (0600): when it is created,
// and when a library readable by others is opened again.
TEST_F(DataBaseManagerTest, TheLibraryIsPrivateWhetherNewOrLeftReadableByOthers)
{
    // Returns -1 when the file does not exist, so a missing file fails the comparison with 0600
    // instead of passing unnoticed. The mask keeps the set-user-ID, set-group-ID and sticky bits
    // as well as the nine permission bits.
    const auto modeOf = [](const QString &path) {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // Has to be called while a manager is open and has written something: SQLite normally removes
    // the -wal and -shm files when the last connection closes. The empty suffix stands for the
    // library itself.
    const auto expectPrivate = [&](const char *when) {
        SCOPED_TRACE(when);
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString path = dbPath() + QLatin1String(suffix);
            EXPECT_EQ(modeOf(path), 0600) << str(path);
        }
    };
    {
        DataBaseManager db;
        ASSERT_TRUE(db.loadDataBase());
        ASSERT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("a"))), 1);
        expectPrivate("new");
    }
    // Left readable by everyone by an earlier version; SQLite gives the files it makes beside a
    // library the library's own mode.
    ASSERT_TRUE(QFile::setPermissions(
        dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        DataBaseManager db;
        // The library's mode has to be narrowed before SQLite makes the files beside it, otherwise
        // they would take over the wider one.
        ASSERT_TRUE(db.loadDataBase());
        ASSERT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("b"))), 2);
        expectPrivate("opened again");
    }
}

// To SQLite a file of zero bytes is a valid database without tables, so it is filled like a new
// library and not refused like the foreign files above.
TEST_F(DataBaseManagerTest, AnEmptyFileBecomesALibrary)
{
    ASSERT_TRUE(QDir().mkpath(workSpace()));
    QFile file(dbPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    DataBaseManager db;
    ASSERT_TRUE(db.loadDataBase());
    EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("a"))), 1);
}

TEST_F(DataBaseManagerTest, PathsAreFoundExactlyWhateverTheyContain)
{
    DataBaseManager db;
    // Both kinds of quote, the LIKE wildcards % and _, a piece of SQL and text outside ASCII. They
    // are found again only if the path is compared as a plain value and not as part of a statement
    // or a pattern.
    const QStringList paths {QStringLiteral("/v/a \"quoted\" name.mp4"), QStringLiteral("/v/it's.mp4"),
                             QStringLiteral("/v/100%_done.mp4"), QStringLiteral("/v/x' OR '1'='1"),
                             QStringLiteral("/v/ünï ☃.mkv")};
    for (const QString &path : paths) {
        auto item = sampleItem(QStringLiteral("p"));
        item->setFilePath(path);
        ASSERT_GT(db.insertDownloadedItem(*item), 0) << str(path);
    }
    for (const QString &path : paths)
        EXPECT_TRUE(db.isTheFileInDataBase(path)) << str(path);
    // The start of a stored path is no match, nor is the same path in capitals. A LIKE comparison
    // would accept the second, since it ignores the case of ASCII letters.
    EXPECT_FALSE(db.isTheFileInDataBase(QStringLiteral("/v/it")));
    EXPECT_FALSE(db.isTheFileInDataBase(QStringLiteral("/V/IT'S.MP4")));
    EXPECT_FALSE(db.isTheFileInDataBase(QString()));
}

TEST_F(DataBaseManagerTest, UpdateWritesTheFileColumnsOnly)
{
    DataBaseManager db;
    auto item = sampleItem(QStringLiteral("u"));
    ASSERT_EQ(db.insertDownloadedItem(*item), 1);
    // Kept from before the changes, because the item's own address is overwritten below while the
    // row must keep the old one.
    const QString page = item->pageURL();

    item->setFilePath(QStringLiteral("/v/converted.mkv"));
    item->setThumbnailPath(QStringLiteral("/t/new.jpg"));
    item->setTime(42.7);
    item->setVideoSize(77);
    item->setStatus(6);
    item->setResolution(480);
    item->setCovertedFilePath(QStringLiteral("/v/converted.mkv"));
    // The address and the playlist name are changed in the item alone: the update leaves their
    // columns as they were, and the checks below expect the old values.
    item->setPageURL(QStringLiteral("https://changed.example/"));
    item->setPlaylistName(QStringLiteral("changed"));
    ASSERT_TRUE(db.updateDownloadedItem(*item));

    const auto read = db.getAllDownloadedItems();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1);
    const auto &row = read->first();
    EXPECT_EQ(str(row->filePath()), "/v/converted.mkv");
    EXPECT_EQ(str(row->thumbnailPath()), "/t/new.jpg");
    // Updating follows the same rules as insertion: 42.7 seconds become 42, and status 6 reads
    // back as 5.
    EXPECT_EQ(row->time(), 42.0);
    EXPECT_EQ(row->videoSize(), 77);
    EXPECT_EQ(row->status(), 5);
    EXPECT_EQ(row->resolution(), 480);
    EXPECT_EQ(str(row->covertedFilePath()), "/v/converted.mkv");
    EXPECT_EQ(str(row->pageURL()), str(page));
    EXPECT_EQ(str(row->playlistName()), "Road trip");

    // The row is found by its ID, so an item with a negative one is refused and logged.
    item->setDownloadID(-1);
    EXPECT_FALSE(db.updateDownloadedItem(*item));
    EXPECT_TRUE(logText().contains(QStringLiteral("downloadedItem downloadID is invalid: -1 == NULL")));
}

TEST_F(DataBaseManagerTest, DeleteRemovesTheRowButNotTheFiles)
{
    DataBaseManager db;
    auto item = sampleItem(QStringLiteral("d"));
    item->setFilePath(QDir::homePath() + QStringLiteral("/keep.mp4"));
    // A real file at the item's path, so that the test can tell removing a row from removing the
    // media.
    QFile file(item->filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("media");
    file.close();
    ASSERT_EQ(db.insertDownloadedItem(*item), 1);
    ASSERT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("other"))), 2);

    EXPECT_TRUE(db.deleteDownloadedItem(*item));
    EXPECT_FALSE(db.isTheFileInDataBase(item->filePath()));
    EXPECT_TRUE(QFileInfo::exists(item->filePath()));
    const auto read = db.getAllDownloadedItems();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 1);
    EXPECT_EQ(read->first()->downloadID(), 2);

    item->setDownloadID(-3);
    EXPECT_FALSE(db.deleteDownloadedItem(*item));
    EXPECT_TRUE(logText().contains(QStringLiteral("deleteDownloadedItem downloadID is invalid: -3 == NULL")));
    // A removed ID is not handed out again while a higher one exists.
    EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("next"))), 3);
}

TEST_F(DataBaseManagerTest, DatesAreReadInTheirCommonWritings)
{
    const QDateTime expected(QDate(2024, 5, 6), QTime(7, 8, 9), QTimeZone::utc());
    struct Case
    {
        const char *text;
        QDateTime date;
    };
    // The offset is applied, so 09:08:09 +0200 and 02:08:09 -0500 both mean 07:08:09 UTC. A text
    // without an offset is taken as UTC, and milliseconds are kept. Empty text, words, and a month
    // 13 give an invalid date.
    const Case cases[] = {
        {"2024-05-06 07:08:09 +0000", expected},
        {"2024-05-06 09:08:09 +0200", expected},
        {"2024-05-06 02:08:09 -0500", expected},
        {"2024-05-06T07:08:09Z", expected},
        {"2024-05-06 07:08:09", expected},
        {"2024-05-06T07:08:09.250+00:00", expected.addMSecs(250)},
        {"", QDateTime()},
        {"yesterday-ish", QDateTime()},
        {"2024-13-45 07:08:09 +0000", QDateTime()},
    };
    for (const Case &c : cases) {
        const QDateTime read = DataBaseManager::dateFromText(QString::fromLatin1(c.text));
        EXPECT_EQ(read.isValid(), c.date.isValid()) << c.text;
        // Values are compared just for valid dates; for the others, being invalid is the whole
        // expectation.
        if (c.date.isValid()) {
            EXPECT_EQ(read, c.date) << c.text;
        }
    }
    EXPECT_EQ(str(DataBaseManager::dateText(expected)), "2024-05-06 07:08:09 +0000");
}

} // namespace

// SQLite opens whatever is at the library's name and beside it (its journal, its write-ahead log and
// the log's index) and would wait in a FIFO for good, or take a link to /dev/zero for an empty library
// that loses every row. Each such thing is set aside: the library opens at once, a library file that
// is there keeps its rows, and a new one is made in place of a thing that was never one.
TEST_F(DataBaseManagerTest, SomethingOtherThanAFileInPlaceOfTheLibraryOrBesideItIsSetAside)
{
    const struct
    {
        const char *name;
        const char *suffix; // after "Library.db"
        SpecialFile kind;
    } cases[] = {
        {"FIFO as the library", "", SpecialFile::Fifo},
        {"link to /dev/zero as the library", "", SpecialFile::LinkToZero},
        {"FIFO as the write-ahead log", "-wal", SpecialFile::Fifo},
        {"link to /dev/zero as the journal", "-journal", SpecialFile::LinkToZero},
        {"FIFO as the log's index", "-shm", SpecialFile::Fifo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(workSpace()).removeRecursively();
        // The counter lies outside the workspace, so clearing that folder does not reset it. Left
        // in place, it would raise the IDs expected below.
        QFile::remove(DownloadIDs::counterPath(dbPath()));
        // With an empty suffix the special file takes the place of the library itself, so there
        // can be no earlier rows. With the others a real library with one row is made first, and
        // closing it frees the name beside it.
        const bool existing = *c.suffix != '\0';
        if (existing) {
            DataBaseManager db;
            ASSERT_TRUE(db.loadDataBase());
            ASSERT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("kept"))), 1);
        }
        const QString special = dbPath() + QLatin1String(c.suffix);
        ASSERT_TRUE(makeSpecialFile(special, c.kind));
        {
            DataBaseManager db;
            // The failure being tested is a call that does not return, as when opening a FIFO with
            // no one at the other end, so the loading gets a limit of 20 seconds.
            ASSERT_TRUE(finishesWithin(std::chrono::seconds(20), c.name, [&] { return db.loadDataBase(); }));
            EXPECT_EQ(db.getMaxDownloadID(), existing ? 1 : 0);
            EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("new"))), existing ? 2 : 1);
        }
        EXPECT_EQ(setAsideBeside(special).size(), 1);
        EXPECT_TRUE(isOwnRegularFile(dbPath()));
        // Reading through a new manager shows that the rows reached a real file: the kept one and
        // the new one, or the new one alone when the library itself was replaced.
        DataBaseManager reopened;
        ASSERT_TRUE(reopened.loadDataBase());
        const auto rows = reopened.getAllDownloadedItems();
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->size(), existing ? 2 : 1);
    }
}

// A library SQLite cannot write as it stands (a folder where it keeps a journal file; its files are
// set aside by nothing, as a folder may hold anything) still lists what it holds: it is opened read-only,
// every change fails, the cause is named (once in the log, however often it is met), nothing is
// deleted, and it is a library like any other once the cause is gone.
TEST_F(DataBaseManagerTest, ALibraryThatCannotBeWrittenIsListedReadOnlyWithItsCause)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        QDir(workSpace()).removeRecursively();
        QFile::remove(DownloadIDs::counterPath(dbPath()));
        std::string before;
        {
            DataBaseManager db;
            ASSERT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("kept"))), 1);
            before = stored(*db.getAllDownloadedItems().value().first());
        }
        const QString blocker = dbPath() + QLatin1String(suffix);
        // The folder gets something inside it, so that it cannot be removed as an empty one, and
        // the inner folder's survival shows that nothing was deleted.
        ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/inside")));
        const QString cause = blocker + QStringLiteral(" is a folder");
        {
            DataBaseManager db;
            // Loading succeeds even though nothing can be saved, so its result does not tell
            // whether writing is possible; isReadOnly() and obstacle() do.
            ASSERT_TRUE(db.loadDataBase());
            EXPECT_TRUE(db.isReadOnly());
            const LibraryDatabaseCheck::Obstacle obstacle = db.obstacle();
            EXPECT_EQ(obstacle.kind, LibraryDatabaseCheck::Obstacle::Kind::IsFolder);
            EXPECT_EQ(obstacle.text(), str(cause));
            const auto rows = db.getAllDownloadedItems();
            ASSERT_TRUE(rows);
            ASSERT_EQ(rows->size(), 1);
            EXPECT_EQ(stored(*rows->first()), before);
            EXPECT_TRUE(db.isTheFileInDataBase(rows->first()->filePath()));
            EXPECT_EQ(db.getMaxDownloadID(), 1);
            EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("new"))), -1);
            EXPECT_FALSE(db.updateDownloadedItem(*rows->first()));
            EXPECT_FALSE(db.deleteDownloadedItem(*rows->first()));
            ASSERT_TRUE(db.loadDataBase()); // met again
        }
        // The whole log is counted, but the cause contains the path with its suffix, so the rounds
        // do not add to one another's count. Loading twice in a round must still leave a single
        // entry.
        EXPECT_EQ(logText().count(QStringLiteral("The library cannot be saved: ") + cause), 1) << str(logText());
        EXPECT_TRUE(QFileInfo::exists(blocker + QStringLiteral("/inside")));

        ASSERT_TRUE(QDir(blocker).removeRecursively());
        DataBaseManager db;
        ASSERT_TRUE(db.loadDataBase());
        EXPECT_FALSE(db.isReadOnly());
        EXPECT_FALSE(db.obstacle());
        // The ID is 2 and not 3: the insertion refused above did not use one up.
        EXPECT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("new"))), 2);
        EXPECT_EQ(db.getAllDownloadedItems().value_or(QList<std::shared_ptr<DownloadedItem>>()).size(), 2);
    }
}

// What the library decides on for the database args names: the obstacle it names (said), 1 when its row
// is listed, 2 when a change is refused.
const Unprivileged::Body
    kLookAtLibrary("DataBaseManager.lookAtLibrary", [](const Unprivileged::Arguments &args, std::string &out) {
        // Runs as another user, so it looks at the file through LibraryDatabaseCheck and plain
        // SQLite, and hands back its findings as the text in out and a number.
        const std::string &native = args.at(0);
        out = LibraryDatabaseCheck::findObstacle(native).text();
        LibraryBusyWait wait(2000);
        sqlite3 *db = nullptr;
        if (!LibraryDatabaseCheck::openReadOnly(native, &db, wait).ok)
            return 0;
        sqlite3_stmt *rows = nullptr;
        // Starts at -1, so a query that fails or returns no row is not mistaken for the row with
        // ID 1.
        int listed = -1;
        if (sqlite3_prepare_v2(db, "SELECT DownloadID FROM Downloaded", -1, &rows, nullptr) == SQLITE_OK
            && sqlite3_step(rows) == SQLITE_ROW)
            listed = sqlite3_column_int(rows, 0);
        sqlite3_finalize(rows);
        // A real attempt to delete the rows, which has to fail on a connection opened read-only.
        // The caller checks afterwards that the row is still there.
        const bool refused = sqlite3_exec(db, "DELETE FROM Downloaded", nullptr, nullptr, nullptr) != SQLITE_OK;
        sqlite3_close_v2(db);
        // The two findings are added: 3 means that the row was listed and the change refused, 2
        // that just the change was refused. A library that could not be opened has already
        // returned 0.
        return (listed == 1 ? 1 : 0) + (refused ? 2 : 0);
    });

// A folder the user cannot write in (another user's, or on a disk mounted read-only), a read-only
// file, an unreadable file: the cause is named, and what can be read is read, without a change. Root
// passes every permission check, so the library is looked at as another user here.
TEST_F(DataBaseManagerTest, PermissionsThatStopWritingAreNamedAndWhatCanBeReadIsListed)
{
    const struct
    {
        const char *name;
        bool folderHandedOver; // else the folder stays root's: the user only passes through it
        // An empty set leaves no permission at all, not even for the owner.
        QFileDevice::Permissions file;
        const char *cause;
        bool listed;
    } cases[] = {
        {"a folder of another user", false, QFileDevice::ReadOwner | QFileDevice::WriteOwner, "folder", true},
        {"a read-only file", true, QFileDevice::ReadOwner, " is read-only", true},
        {"an unreadable file", true, {}, " is not readable", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of another user needs one; without root the case cannot be made.
        if (!c.folderHandedOver && ::geteuid() != 0)
            continue;
        NoFollow::remove(QFile::encodeName(workSpace()).toStdString());
        QFile::remove(DownloadIDs::counterPath(dbPath()));
        {
            DataBaseManager db;
            ASSERT_EQ(db.insertDownloadedItem(*sampleItem(QStringLiteral("kept"))), 1);
        }
        // For the first case the file alone changes hands. The user may then write the file but
        // not create a journal beside it in root's folder, so the folder is named as the cause.
        Unprivileged::handOver(QFile::encodeName(c.folderHandedOver ? workSpace() : dbPath()).toStdString());
        ASSERT_TRUE(QFile::setPermissions(dbPath(), c.file));
        const std::string expected
            = c.folderHandedOver ? str(dbPath()) + c.cause : "the folder " + str(workSpace()) + " is read-only";
        const Unprivileged::Result run = Unprivileged::run(kLookAtLibrary, {QFile::encodeName(dbPath()).toStdString()});
        EXPECT_EQ(run.output, expected);
        // A listed library gives 1 + 2 = 3. The unreadable file cannot be opened at all and gives
        // 0.
        EXPECT_EQ(run.status, c.listed ? 1 + 2 : 0);
        // The owner's rights are restored first, since without root this process could not open
        // the file either. The row count then shows that the attempted deletion changed nothing.
        ASSERT_TRUE(QFile::setPermissions(dbPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        DataBaseManager db;
        EXPECT_EQ(db.getAllDownloadedItems().value_or(QList<std::shared_ptr<DownloadedItem>>()).size(), 1);
    }
}
