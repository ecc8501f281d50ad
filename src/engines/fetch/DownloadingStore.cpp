/*
 * Keeps the download queue in a table of a SQLite file, working on one serial queue so that saving
 * and removing do not hold up the caller. A change first enters the pending map, then submit tries
 * to write the whole map to the file; what does not land goes to a journal beside the file and is
 * tried again by a timer. Opening replays the journal of an earlier run, reads the rows, merges
 * what still waits and hands the list to the main thread. The connection's state is used by jobs
 * on that queue, so it has no lock.
 */
#include "DownloadingStore.h"

#include "AtomicFile.h"
#include "DownloadIDs.h"
#include "IM_Logger.h"
#include "JsonJournal.h"
#include "LibraryBusyWait.h"
#include "LibraryDatabaseCheck.h"
#include "MainThread.h"
#include "OwnFile.h"
#include "SerialQueue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QTimeZone>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <optional>

namespace {

// The longest wait for a locked file, in milliseconds, during the last write in the destructor; a
// shorter busyMs wins.
constexpr int kQuitBusyMs = 1000;

// DownloadID must stay the primary key: save relies on the conflict it raises to replace a row.
// DownURL is written as empty text and not read back.
const char *const kCreateDownloadingTable
    = "CREATE TABLE IF NOT EXISTS Downloading(DownloadID int PRIMARY KEY,PageURL varchar,DownURL "
      "varchar,Title varchar,FilePath varchar,ThumbnailPath varchar,WebIconPath varchar,ResumeData BLOB,Status "
      "int,Size BIGINT,DownloadSize BIGINT,AddDate varchar,Resolution int,Cookie varchar NULL,URLType "
      "int,SubtitlePath varchar NULL,OnlyAudio int,GUID varchar)";

// Columns an older table may lack.
const char *const kDownloadingColumns[][2] = {
    {"Cookie", "ALTER TABLE Downloading ADD COLUMN Cookie varchar NULL"},
    {"URLType", "ALTER TABLE Downloading ADD COLUMN URLType int"},
    {"SubtitlePath", "ALTER TABLE Downloading ADD COLUMN SubtitlePath varchar NULL"},
    {"OnlyAudio", "ALTER TABLE Downloading ADD COLUMN OnlyAudio int"},
    {"GUID", "ALTER TABLE Downloading ADD COLUMN GUID varchar"},
};

// Gives UTC text to the whole second, and empty text for an invalid date. 10:00:00 in a zone two
// hours ahead is written as 08:00:00 +0000.
QString storeDateText(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000")) : QString();
}

// Takes the first 19 characters, the length of "yyyy-MM-dd HH:mm:ss", so the zone suffix is
// ignored. setTimeSpec then labels the clock time as UTC without shifting it, which fits what
// storeDateText writes. Empty or malformed text gives an invalid date.
QDateTime storeDateFromText(const QString &text)
{
    QDateTime date = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    date.setTimeSpec(Qt::UTC);
    return date;
}

// A NULL column gives an empty string, as in old rows whose column was added later.
QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text) : QString();
}

// SQLITE_TRANSIENT makes SQLite take its own copy; bytes is gone before the statement is stepped.
void bindStoreText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// The form a record has in the journal; the keys must match those in recordFromJson. The two
// 64-bit sizes travel as text because a JSON number held as a double is exact only up to 2^53.
QJsonObject recordToJson(const DownloadingRecord &r)
{
    return {{QStringLiteral("downloadID"), r.downloadID},
            {QStringLiteral("pageUrl"), r.pageUrl},
            {QStringLiteral("title"), r.title},
            {QStringLiteral("filePath"), r.filePath},
            {QStringLiteral("thumbnailPath"), r.thumbnailPath},
            {QStringLiteral("webIconPath"), r.webIconPath},
            {QStringLiteral("status"), r.status},
            {QStringLiteral("size"), QString::number(r.size)},
            {QStringLiteral("downloadSize"), QString::number(r.downloadSize)},
            {QStringLiteral("addDate"), storeDateText(r.addDate)},
            {QStringLiteral("resolution"), r.resolution},
            {QStringLiteral("cookie"), r.cookie},
            {QStringLiteral("urlType"), r.urlType},
            {QStringLiteral("subtitlePath"), r.subtitlePath},
            {QStringLiteral("onlyAudio"), r.onlyAudio},
            {QStringLiteral("guid"), r.guid},
            {QStringLiteral("resumeData"), QJsonObject::fromVariantMap(r.resumeData)}};
}

// A missing key, or one of the wrong type, leaves zero, false or empty text. The caller drops a
// record whose pageUrl came out empty.
DownloadingRecord recordFromJson(const QJsonObject &o)
{
    DownloadingRecord r;
    r.downloadID = o.value(QStringLiteral("downloadID")).toInt();
    r.pageUrl = o.value(QStringLiteral("pageUrl")).toString();
    r.title = o.value(QStringLiteral("title")).toString();
    r.filePath = o.value(QStringLiteral("filePath")).toString();
    r.thumbnailPath = o.value(QStringLiteral("thumbnailPath")).toString();
    r.webIconPath = o.value(QStringLiteral("webIconPath")).toString();
    r.status = o.value(QStringLiteral("status")).toInt();
    r.size = o.value(QStringLiteral("size")).toString().toLongLong();
    r.downloadSize = o.value(QStringLiteral("downloadSize")).toString().toLongLong();
    r.addDate = storeDateFromText(o.value(QStringLiteral("addDate")).toString());
    r.resolution = o.value(QStringLiteral("resolution")).toInt();
    r.cookie = o.value(QStringLiteral("cookie")).toString();
    r.urlType = o.value(QStringLiteral("urlType")).toInt();
    r.subtitlePath = o.value(QStringLiteral("subtitlePath")).toString();
    r.onlyAudio = o.value(QStringLiteral("onlyAudio")).toBool();
    r.guid = o.value(QStringLiteral("guid")).toString();
    r.resumeData = o.value(QStringLiteral("resumeData")).toObject().toVariantMap();
    return r;
}

// Records without an "order" count as 0 and come before positive ones; equal orders keep the
// sequence they arrived in. Orders 2, none, 1 become none, 1, 2.
void sortByQueueOrder(QList<DownloadingRecord> &records)
{
    std::stable_sort(records.begin(), records.end(), [](const DownloadingRecord &a, const DownloadingRecord &b) {
        return a.resumeData.value(QStringLiteral("order")).toLongLong()
            < b.resumeData.value(QStringLiteral("order")).toLongLong();
    });
}

} // namespace

// Queued jobs hold this by shared_ptr, so it lives until the last of them is done. While db is
// null, changes still gather in pending and can reach the journal.
struct DownloadingStore::Connection
{
    sqlite3 *db = nullptr;
    QString path; // of the file, once open was asked for
    LibraryBusyWait busyWait {DownloadingStore::timing().busyMs.load()};
    // Why the file cannot be written, when it is open for reading only.
    LibraryDatabaseCheck::Obstacle readOnly;

    ~Connection()
    {
        if (db)
            sqlite3_close_v2(db);
    }

    // For statements whose rows nobody needs. SQLite allocates the message, so it is released with
    // sqlite3_free.
    bool exec(const char *sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            IM_Logger::error(QStringLiteral("Downloading table: %1").arg(QString::fromUtf8(message ? message : "")));
            sqlite3_free(message);
            return false;
        }
        return true;
    }

    // table_info gives one row per column of the table, with the name at index 1. False also when
    // the query fails; the ALTER TABLE that follows then only logs its own failure.
    bool hasColumn(const char *name)
    {
        sqlite3_stmt *statement = nullptr;
        bool found = false;
        if (sqlite3_prepare_v2(db, "PRAGMA table_info(Downloading)", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                if (columnText(statement, 1) == QLatin1String(name))
                    found = true;
        }
        sqlite3_finalize(statement);
        return found;
    }

    // max() over an empty table gives a NULL, which reads as 0. A missing table fails in prepare
    // and leaves 0 too.
    qint32 maxID(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        qint32 value = 0;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    // The highest download ID of both tables (the library's may not exist yet), and of the rows
    // waiting to be written.
    qint32 highestID()
    {
        qint32 highest = 0;
        if (db) {
            highest = std::max(maxID("SELECT max(DownloadID) FROM Downloading"),
                               maxID("SELECT max(DownloadID) FROM Downloaded"));
        }
        // Waiting removals count as well, so the ID of a row that is still in the file is not
        // handed out again.
        for (const auto &entry : pending)
            highest = std::max(highest, entry.first);
        return highest;
    }

    // count IDs in a row, above every ID the file and the waiting rows hold and at least floor.
    qint32 reserveIDs(qint32 floor, qint32 count)
    {
        // Gives -1 before open has set the path, or when highest + 1 would overflow. With 9 as the
        // highest ID, a floor of 5 asks for IDs from 10 and a floor of 20 asks from 20.
        const qint32 highest = highestID();
        return path.isEmpty() || highest == std::numeric_limits<qint32>::max()
            ? -1
            : DownloadIDs::reserve(path, std::max(floor, highest + 1), count);
    }

    void close()
    {
        sqlite3_close_v2(db);
        db = nullptr;
    }

    // True means the rows can be read, not that they can be written: when readOnly is set,
    // writePending leaves the file alone. Writing is tried first unless an obstacle is already
    // known; an empty refusal ends the attempt without the read-only fallback.
    bool open(const QString &path)
    {
        OwnFile::clearSpecialDatabase(path);
        const std::string native = QFile::encodeName(path).toStdString();
        LibraryDatabaseCheck::Obstacle obstacle = LibraryDatabaseCheck::findObstacle(native);
        if (!obstacle) {
            QString refusal;
            if (openForWriting(path, &refusal))
                return true;
            if (refusal.isEmpty())
                return false; // damaged, foreign, or held: left as it is
            // The failed attempt may have a cause that can be found now; if not, SQLite's own
            // words serve as the obstacle.
            obstacle = LibraryDatabaseCheck::findObstacle(native);
            if (!obstacle)
                obstacle = {LibraryDatabaseCheck::Obstacle::Kind::Refused, native, refusal.toStdString()};
        }
        // The queue it holds is still listed: nothing of it can be written, so none of it resumes.
        const QString why = QString::fromStdString(obstacle.text());
        if (!LibraryDatabaseCheck::openReadOnly(native, &db, busyWait).ok) {
            IM_Logger::error(QStringLiteral("Downloading table: %1 cannot be opened: %2").arg(path, why));
            return false;
        }
        // Set only once the file is open, so a file that could not be opened at all does not count
        // as read-only.
        readOnly = obstacle;
        IM_Logger::error(
            QStringLiteral("Downloading table: %1 cannot be saved: %2; the downloads it holds are listed read-only")
                .arg(path, why));
        return true;
    }

    // refusal: SQLite's words when the file could not be opened for writing although it may be read.
    bool openForWriting(const QString &path, QString *refusal)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK) {
            *refusal = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
            IM_Logger::error(QStringLiteral("Downloading table: cannot open %1: %2").arg(path, *refusal));
            // SQLite usually hands back a handle even when opening fails, and it has to be closed.
            // It also leaves db null for the read-only attempt.
            close();
            return false;
        }
        // The library side may hold the file open too.
        busyWait.install(db);
        // A foreign or damaged file is left exactly as it is: checked before anything is written. A
        // file locked by another program is waited for a while.
        LibraryDatabaseCheck::Result check = LibraryDatabaseCheck::inspect(db);
        // Up to five more checks, and only while the file is busy; any other failure ends the loop
        // at once.
        for (int attempt = 1; !check.ok && check.busy && attempt < 6; ++attempt)
            check = LibraryDatabaseCheck::inspect(db);
        if (!check.ok) {
            IM_Logger::error(QStringLiteral("Downloading table: %1 is refused: %2")
                                 .arg(path, QString::fromStdString(check.message)));
            // The low byte is the primary code: the extended code 267 (256 + 11) becomes 11,
            // SQLITE_CORRUPT. Busy, corrupt and non-database files leave refusal empty, so open
            // does not go on to the read-only fallback.
            const int code = check.code & 0xff;
            if (!check.busy && code != SQLITE_CORRUPT && code != SQLITE_NOTADB)
                *refusal = QString::fromStdString(check.message);
            close();
            return false;
        }
        // These two may fail without ending the open; exec logs it. In WAL mode readers can go on
        // during a write, and with NORMAL a power loss may undo the latest commits but does not
        // damage the file.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        // On failure the message is fetched before close(), since it belongs to the handle.
        if (!exec(kCreateDownloadingTable)) {
            *refusal = QString::fromUtf8(sqlite3_errmsg(db));
            close();
            return false;
        }
        // Rows already there get NULL in an added column, which readAll turns into 0, false or
        // empty text.
        for (const auto &column : kDownloadingColumns)
            if (!hasColumn(column[0]))
                exec(column[1]);
        return true;
    }

    // Column numbers below count from 0 in the order of this SELECT, so the two must change
    // together. A statement that cannot be prepared gives an empty list.
    QList<DownloadingRecord> readAll()
    {
        QList<DownloadingRecord> records;
        sqlite3_stmt *statement = nullptr;
        const char *sql = "SELECT DownloadID,PageURL,Title,FilePath,ThumbnailPath,WebIconPath,ResumeData,Status,Size,"
                          "DownloadSize,AddDate,Resolution,Cookie,URLType,SubtitlePath,OnlyAudio,GUID FROM Downloading";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return records;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            DownloadingRecord r;
            r.downloadID = sqlite3_column_int(statement, 0);
            r.pageUrl = columnText(statement, 1);
            r.title = columnText(statement, 2);
            r.filePath = columnText(statement, 3);
            r.thumbnailPath = columnText(statement, 4);
            r.webIconPath = columnText(statement, 5);
            // Copies the blob, whose memory SQLite may reuse at the next step. A NULL or malformed
            // value parses to an empty object and so to an empty map.
            const QByteArray resume(static_cast<const char *>(sqlite3_column_blob(statement, 6)),
                                    sqlite3_column_bytes(statement, 6));
            r.resumeData = QJsonDocument::fromJson(resume).object().toVariantMap();
            r.status = sqlite3_column_int(statement, 7);
            r.size = sqlite3_column_int64(statement, 8);
            r.downloadSize = sqlite3_column_int64(statement, 9);
            r.addDate = storeDateFromText(columnText(statement, 10));
            r.resolution = sqlite3_column_int(statement, 11);
            r.cookie = columnText(statement, 12);
            r.urlType = sqlite3_column_int(statement, 13);
            r.subtitlePath = columnText(statement, 14);
            r.onlyAudio = sqlite3_column_int(statement, 15) != 0;
            r.guid = columnText(statement, 16);
            // A row without a page URL is left out of the queue but stays in the table, where
            // highestID still counts it.
            if (!r.pageUrl.isEmpty())
                records.append(r);
        }
        sqlite3_finalize(statement);
        return records;
    }

    // Replaces the whole row that has the same DownloadID, so every column is named here: one left
    // out would lose its value. Parameters are numbered from 1 in the order of the column list.
    bool save(const DownloadingRecord &r)
    {
        sqlite3_stmt *statement = nullptr;
        const char *sql = "INSERT OR REPLACE INTO Downloading(DownloadID,PageURL,DownURL,Title,FilePath,ThumbnailPath,"
                          "WebIconPath,ResumeData,Status,Size,DownloadSize,AddDate,Resolution,Cookie,URLType,"
                          "SubtitlePath,OnlyAudio,GUID) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            IM_Logger::error(QStringLiteral("Downloading table: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
            return false;
        }
        const QByteArray resume
            = QJsonDocument(QJsonObject::fromVariantMap(r.resumeData)).toJson(QJsonDocument::Compact);
        sqlite3_bind_int(statement, 1, r.downloadID);
        bindStoreText(statement, 2, r.pageUrl);
        bindStoreText(statement, 3, QString());
        bindStoreText(statement, 4, r.title);
        bindStoreText(statement, 5, r.filePath);
        bindStoreText(statement, 6, r.thumbnailPath);
        bindStoreText(statement, 7, r.webIconPath);
        sqlite3_bind_blob(statement, 8, resume.constData(), int(resume.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 9, r.status);
        sqlite3_bind_int64(statement, 10, r.size);
        sqlite3_bind_int64(statement, 11, r.downloadSize);
        bindStoreText(statement, 12, storeDateText(r.addDate));
        sqlite3_bind_int(statement, 13, r.resolution);
        bindStoreText(statement, 14, r.cookie);
        sqlite3_bind_int(statement, 15, r.urlType);
        bindStoreText(statement, 16, r.subtitlePath);
        sqlite3_bind_int(statement, 17, r.onlyAudio ? 1 : 0);
        bindStoreText(statement, 18, r.guid);
        // No transaction is open, so the step commits by itself. A true result therefore means the
        // row is in the file and writePending may forget it.
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        if (!done)
            IM_Logger::error(QStringLiteral("Downloading table: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_finalize(statement);
        return done;
    }

    // Deleting an ID that has no row also ends in SQLITE_DONE, so removing a download that was
    // never written counts as success.
    bool remove(qint32 id)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "DELETE FROM Downloading WHERE DownloadID = ?", -1, &statement, nullptr)
            != SQLITE_OK) {
            IM_Logger::error(QStringLiteral("Downloading table: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
            return false;
        }
        sqlite3_bind_int(statement, 1, id);
        const bool done = sqlite3_step(statement) == SQLITE_DONE;
        if (!done)
            IM_Logger::error(QStringLiteral("Downloading table: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_finalize(statement);
        return done;
    }

    // --- Writes that have not landed yet ---------------------------------------------------------
    // The latest write of each row waits here until the file takes it (another program may hold
    // the file locked for a while). Meanwhile the journal beside the file holds them, so that they
    // land at the next start even when this run ends first, however it ends.

    std::map<qint32, std::optional<DownloadingRecord>> pending; // none: the row is removed
    // Set by the first open and kept from then on; while it is empty no journal is written.
    QString journalPath;
    // pending has changed since the journal was last brought up to date.
    bool journalStale = false;
    bool journalHoldsPending = true; // the last write of the journal held every pending change
    bool journalLeft = false; // an earlier run's journal that could not be read is there: never written over
    QDateTime failingSince; // when the oldest pending write first failed
    std::chrono::steady_clock::time_point lastFailure; // of the latest try that left writes pending
    // The problem handler has been told of the present run of failures; cleared when everything
    // has landed.
    bool reported = false;
    QString lastError;

    // One entry per ID, and the latest wins: a save followed by a removal leaves only the removal,
    // so the file never sees the row in between.
    void enqueue(qint32 id, std::optional<DownloadingRecord> record)
    {
        pending[id] = std::move(record);
        journalStale = true;
    }

    // Writes what is pending, in one go; false when some of it did not land.
    bool writePending()
    {
        if (pending.empty())
            return true;
        // With no writable file the loop below is skipped, but the changes stay in pending and
        // still go to the journal.
        if (!db)
            lastError = QStringLiteral("the library file is not open");
        else if (readOnly)
            lastError = QString::fromStdString(readOnly.text());
        // Goes through the IDs in rising order and stops at the first failure. With 3, 5 and 8
        // waiting and 5 failing, 3 is dropped from pending, 8 is not tried, and the journal then
        // holds 5 and 8.
        for (auto it = pending.begin(); db && !readOnly && it != pending.end();) {
            if (!(it->second ? save(*it->second) : remove(it->first))) {
                lastError = QString::fromUtf8(sqlite3_errmsg(db));
                break; // the file is locked or unwritable: the rest would wait the same
            }
            it = pending.erase(it);
            journalStale = true;
        }
        // Comes after the attempts on the file, so when everything lands at once this only removes
        // the journal instead of writing one first.
        if (journalStale)
            writeJournal();
        // Ends the run of failures: the next one gets a start time of its own and may be reported
        // again.
        if (pending.empty()) {
            failingSince = {};
            reported = false;
            return true;
        }
        // Keeps the time of the first failure, from which the delay before reporting is measured,
        // while lastFailure moves with each try.
        if (!failingSince.isValid())
            failingSince = QDateTime::currentDateTimeUtc();
        lastFailure = std::chrono::steady_clock::now();
        return false;
    }

    // While the file refuses writes, a change made within a retry's pause of the last try joins the
    // waiting ones for the retry: each try may wait for the lock, and the quit waits for them all.
    bool triedJustNow() const
    {
        // With retryMs at 2000, for example, a change 500 ms after the last failed try only joins
        // the journal, and one after 2500 ms tries the file again.
        return !pending.empty() && failingSince.isValid()
            && std::chrono::steady_clock::now() - lastFailure < std::chrono::milliseconds(timing().retryMs.load());
    }

    void writeJournal()
    {
        journalStale = false;
        if (journalPath.isEmpty())
            return;
        // This run's changes are then held in memory only, so the journal counts as complete only
        // while none are waiting.
        if (journalLeft) {
            journalHoldsPending = pending.empty();
            return;
        }
        // A journal left behind would be replayed at the next start and put old values over rows
        // saved since.
        if (pending.empty()) {
            QFile::remove(journalPath);
            return;
        }
        QJsonArray entries;
        // A removal is an object with the single key "removed", which recordToJson does not use,
        // so readJournal can tell the two kinds apart.
        for (const auto &[id, record] : pending)
            entries.append(record ? recordToJson(*record) : QJsonObject {{QStringLiteral("removed"), id}});
        QString error;
        journalHoldsPending
            = writeFileAtomically(journalPath, QJsonDocument(entries).toJson(QJsonDocument::Compact), &error);
        // Once written, the file is limited to its owner, as the records in it include cookies.
        if (!journalHoldsPending)
            IM_Logger::error(QStringLiteral("Downloading table: cannot keep the unsaved queue: %1").arg(error));
        else
            QFile::setPermissions(journalPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Entries go through enqueue like fresh changes and would replace a waiting change of the same
    // ID, so open has to come before the first save or remove.
    void readJournal()
    {
        // A regular file only, and within a bound far beyond any queue: anything else never ends. A
        // damaged one is set aside, and what it held whole before the damage is written again; one
        // that cannot be read is left as it is, and this run keeps no journal over it.
        const JsonJournal::Read journal
            = JsonJournal::read(journalPath, 64 * 1024 * 1024, QStringLiteral("Downloading table"));
        journalLeft = !journal.writable;
        for (const QJsonValue &entry : journal.records) {
            const QJsonObject object = entry.toObject();
            if (object.contains(QStringLiteral("removed")))
                enqueue(object.value(QStringLiteral("removed")).toInt(), std::nullopt);
            else if (const DownloadingRecord r = recordFromJson(object); !r.pageUrl.isEmpty())
                enqueue(r.downloadID, r);
        }
        IM_Logger::info(
            QStringLiteral("Downloading table: %1 unsaved changes of the queue recovered").arg(pending.size()));
    }
};

// Create the store on the main thread: the timer belongs to the creating thread, and submit starts
// it from the main one. The handler sits behind a shared pointer, so jobs already queued see one
// that is set later.
DownloadingStore::DownloadingStore()
    : m_connection(std::make_shared<Connection>())
    , m_queue(std::make_unique<SerialQueue>(QStringLiteral("DownloadingStore")))
    , m_retry(std::make_unique<QTimer>())
    , m_problem(std::make_shared<WriteProblemFn>())
    , m_readOnly(std::make_shared<std::atomic<bool>>(false))
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(timing().retryMs.load());
    // An empty change means only a retry. The timer fires once; submit starts it again if writes
    // are still waiting.
    QObject::connect(m_retry.get(), &QTimer::timeout, [this] { submit({}); });
}

// Stops the timer first so that no retry is added, then runs the last write behind the jobs
// already queued, and shuts the queue down last.
DownloadingStore::~DownloadingStore()
{
    m_retry->stop();
    m_queue->sync([connection = m_connection] {
        // One last try, waiting a little for a file another program holds: the quit goes on either way.
        connection->busyWait.setTimeout(std::min(timing().busyMs.load(), kQuitBusyMs));
        if (connection->writePending())
            return;
        // The path is checked too because the flag starts out true and stays so when no journal
        // was ever set up.
        if (connection->journalHoldsPending && !connection->journalPath.isEmpty())
            IM_Logger::error(QStringLiteral("Downloading table: %1 changes of the queue could not be saved (%2); "
                                            "they are kept in %3 for the next start")
                                 .arg(connection->pending.size())
                                 .arg(connection->lastError, connection->journalPath));
        else
            IM_Logger::error(QStringLiteral("Downloading table: %1 changes of the queue could not be saved (%2), "
                                            "nor kept for the next start (the journal %3 cannot be written)")
                                 .arg(connection->pending.size())
                                 .arg(connection->lastError, connection->journalPath));
    });
    m_queue->shutdown();
}

// One set of values for all stores. busyMs is first read when a store is created, as is the
// timer's interval, so changes to these should come before that; the other uses read the value at
// the time.
DownloadingStore::Timing &DownloadingStore::timing()
{
    static Timing values;
    return values;
}

// Call it on the main thread: submit reads the handler there, without a lock.
void DownloadingStore::setWriteProblemHandler(WriteProblemFn handler)
{
    *m_problem = std::move(handler);
}

// Returns at once; loaded is called later on the main thread, also when the file cannot be opened,
// and then gets just the changes that are waiting.
void DownloadingStore::open(const QString &path, LoadedFn loaded)
{
    m_queue->async([connection = m_connection, path, loaded = std::move(loaded), readOnly = m_readOnly] {
        QList<DownloadingRecord> records;
        qint32 maxID = 0;
        // Read once, before the table, so that its changes can be written before the rows are
        // listed.
        if (connection->journalPath.isEmpty()) {
            connection->journalPath = path + QStringLiteral(".unsaved");
            connection->readJournal();
        }
        connection->path = path;
        if (!connection->db && connection->open(path)) {
            // What an earlier run could not write goes first: its rows are part of the queue.
            connection->writePending();
            records = connection->readAll();
            maxID = connection->highestID();
        }
        // Copied to an atomic so that isReadOnly can answer from another thread without waiting
        // for the queue.
        readOnly->store(bool(connection->readOnly));
        // Rows still waiting to be written belong to the queue as well.
        for (const auto &[id, record] : connection->pending) {
            // The waiting change wins over the row read from the file. With rows 1, 2 and 3 in the
            // file and 2 changed, 3 removed and 4 new, the list becomes 1, the new 2, and 4.
            records.erase(std::remove_if(records.begin(), records.end(),
                                         [id = id](const DownloadingRecord &r) { return r.downloadID == id; }),
                          records.end());
            if (record)
                records.append(*record);
            maxID = std::max(maxID, id);
        }
        // Sorted after the merge, since waiting records were added at the end whatever their
        // order.
        sortByQueueOrder(records);
        dispatchOnMainThread([loaded, records, maxID] { loaded(records, maxID); });
    });
    // The job above does not start the retry timer. This one tries again what is still waiting and
    // starts it on failure.
    submit({});
}

// Shares the serial queue with open, so a request made after open sees the path and rows it
// loaded. The answer comes on the main thread, with -1 when no IDs could be given.
void DownloadingStore::reserveIDs(qint32 floor, qint32 count, std::function<void(qint32 first)> reserved)
{
    m_queue->async([connection = m_connection, floor, count, reserved = std::move(reserved)] {
        const qint32 first = connection->reserveIDs(floor, count);
        dispatchOnMainThread([reserved, first] { reserved(first); });
    });
}

// Blocks the caller until the jobs queued earlier are done, including any wait for a locked file.
qint32 DownloadingStore::reserveIDsNow(qint32 floor, qint32 count)
{
    qint32 first = -1;
    m_queue->sync([&] { first = m_connection->reserveIDs(floor, count); });
    return first;
}

// Takes a copy of the record and returns before it is written; a failure shows later through the
// problem handler or hasUnsavedChanges.
void DownloadingStore::save(const DownloadingRecord &record)
{
    submit([record](Connection &connection) { connection.enqueue(record.downloadID, record); });
}

void DownloadingStore::remove(qint32 downloadID)
{
    submit([downloadID](Connection &connection) { connection.enqueue(downloadID, std::nullopt); });
}

// Applies the change on the queue, tries to write all that waits, and on failure arranges a retry
// and perhaps a report. An empty change skips the pause check and so tries the file whenever
// something is pending.
void DownloadingStore::submit(std::function<void(Connection &)> change)
{
    // The timer may be gone by the time the main thread gets the result; the QPointer is then
    // null. It is only tested there, where the timer lives.
    QPointer<QTimer> retry(m_retry.get());
    m_queue->async([connection = m_connection, change = std::move(change), retry, problem = m_problem] {
        if (change)
            change(*connection);
        // So soon after a failure the change goes to the journal alone, then continues below so
        // that the retry timer is sure to run.
        if (change && connection->triedJustNow()) {
            connection->writeJournal();
        } else if (connection->writePending()) {
            return;
        }
        const Timing &t = timing();
        // Reported once per run of failures, and only when it has lasted long enough: with
        // reportAfterMs at 10000, a failure that began 12 seconds ago is reported and one of 3
        // seconds is not. failingSince is valid on both ways to this point.
        const bool report = !connection->reported
            && connection->failingSince.msecsTo(QDateTime::currentDateTimeUtc()) >= t.reportAfterMs.load();
        if (report)
            connection->reported = true;
        // Built here because pending and lastError belong to the queue, not to the main thread.
        const QString why = QStringLiteral("%1 changes of the download queue could not be saved to the library: %2")
                                .arg(connection->pending.size())
                                .arg(connection->lastError);
        dispatchOnMainThread([retry, problem, report, why] {
            if (!retry)
                return; // the store is gone, and with it whoever asked to hear of this
            // A running timer is not started anew, or a steady flow of changes would keep putting
            // off the retry.
            if (!retry->isActive())
                retry->start();
            if (report) {
                IM_Logger::error(QStringLiteral("Downloading table: %1").arg(why));
                if (*problem)
                    (*problem)(why);
            }
        });
    });
}

// An empty job waits for those queued before it. Changes the file refused may still be pending
// afterwards.
void DownloadingStore::flush()
{
    m_queue->sync([] {});
}

// False until the job queued by open has run.
bool DownloadingStore::isReadOnly() const
{
    return m_readOnly->load();
}

// Asked on the queue, so changes submitted earlier have been handled first and true means some
// have still not reached the file.
bool DownloadingStore::hasUnsavedChanges()
{
    bool unsaved = false;
    m_queue->sync([&] { unsaved = !m_connection->pending.empty(); });
    return unsaved;
}
