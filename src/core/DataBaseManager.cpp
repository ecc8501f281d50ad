/*
 * Keeps the user's finished downloads in an SQLite file, Library.db, and hands them out as
 * DownloadedItem objects. Opening goes through loadLocked, which creates the file, opens and
 * upgrades it, or falls back to a read-only connection and records the obstacle. The operations on
 * rows take m_mutex, call ensureOpen to load the library on demand, and the writing ones then stop
 * if the connection is read-only. A new row gets its ID inside a write transaction, because
 * another connection adds rows to the second table of the same file. Public methods call each
 * other with the lock held, so m_mutex has to be recursive.
 */
#include "DataBaseManager.h"

#include "AppPaths.h"
#include "DownloadIDs.h"
#include "DownloadedItem.h"
#include "IM_Logger.h"
#include "LibraryDatabaseCheck.h"
#include "OwnFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace {

// How long a statement waits for the download engine (or another program) holding the file.
constexpr int kBusyWaitMs = 2000;

// The column type is "int PRIMARY KEY", not "INTEGER PRIMARY KEY", so SQLite does not assign IDs
// itself and each insert must supply one. The spellings "CovertedPath" and "vachar" are part of
// files on disk: the statements below use the first, and the second still gives text affinity
// because it contains "char".
const char *const kCreateDownloaded
    = "CREATE TABLE IF NOT EXISTS Downloaded(DownloadID int PRIMARY KEY,PageURL varchar,FilePath "
      "varchar,ThumbnailPath varchar,Time BIGINT,Size BIGINT,Status int,Resolution int,AddDate vachar NOT "
      "NULL,CovertedPath varchar,WebIconPath varchar NULL,SubtitlePath varchar NULL,PlaylistTitle varchar "
      "NULL,PlaylistUID varchar NULL,PlaylistIndex int)";
// Created here as well, so that the query for the greatest DownloadID can be prepared even if no
// download has been queued yet. The code below reads nothing else from this table.
const char *const kCreateDownloading
    = "CREATE TABLE IF NOT EXISTS Downloading(DownloadID int PRIMARY KEY,PageURL varchar,DownURL "
      "varchar,Title varchar,FilePath varchar,ThumbnailPath varchar,WebIconPath varchar,ResumeData BLOB,Status "
      "int,Size BIGINT,DownloadSize BIGINT,AddDate varchar,Resolution int,Cookie varchar NULL,URLType "
      "int,SubtitlePath varchar NULL,OnlyAudio int,GUID varchar)";

// One column upgrade, applied by addTableColumn when the probe shows that the column is missing.
struct Migration
{
    // Only compiled, never stepped: SQLite refuses to prepare a query that names an unknown
    // column, which is the whole test.
    const char *probe;
    // Run once the probe has failed. Rows that already exist read NULL in the new column.
    const char *statement;
    // Logged only after the statement has succeeded.
    const char *log;
};

// Columns that older files lack, added in this order.
const Migration kMigrations[] = {
    {"SELECT Cookie From Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN Cookie varchar NULL;",
     "==>>ADD COLUMN Cookie SUCCESS"},
    {"SELECT WebIconPath FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN WebIconPath varchar NULL;",
     "==>>ADD COLUMN WebIconPath SUCCESS"},
    {"SELECT URLType FROM Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN URLType int;",
     "==>>ADD COLUMN URLType SUCCESS"},
    {"SELECT SubtitlePath FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN SubtitlePath varchar NULL;",
     "==>>ADD COLUMN SubtitlePath SUCCESS"},
    {"SELECT SubtitlePath FROM Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN SubtitlePath varchar NULL;",
     "==>>ADD COLUMN SubtitlePath SUCCESS"},
    {"SELECT OnlyAudio FROM Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN OnlyAudio int;",
     "==>>ADD COLUMN OnlyAudio SUCCESS"},
    {"SELECT GUID FROM Downloading LIMIT 1;", "ALTER TABLE Downloading ADD COLUMN GUID varchar;",
     "==>>ADD COLUMN GUID SUCCESS"},
    {"SELECT PlaylistTitle FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN PlaylistTitle varchar;",
     "==>>ADD COLUMN GUID SUCCESS"},
    {"SELECT PlaylistUID FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN PlaylistUID varchar;",
     "==>>ADD COLUMN GUID SUCCESS"},
    {"SELECT PlaylistIndex FROM Downloaded LIMIT 1;", "ALTER TABLE Downloaded ADD COLUMN PlaylistIndex varchar;",
     "==>>ADD COLUMN GUID SUCCESS"},
};

// A prepared statement: one of its own, finalised when it goes out of scope, or a cached one that is
// reset for its next use.
class Statement
{
public:
    // On failure m_stmt stays null and m_rc keeps the code; finalising a null statement later does
    // nothing.
    Statement(sqlite3 *db, const char *sql) { m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    // Borrows a statement owned by m_statements. Only one such object per SQL text may be alive at
    // a time, since two would step and bind the same sqlite3_stmt.
    Statement(sqlite3_stmt *cached, int rc)
        : m_stmt(cached)
        , m_rc(rc)
        , m_cached(true)
    {
    }
    // The reset of a cached statement ends the read it may still hold after one row, and SQLite
    // rejects new bindings on a statement that was stepped and not reset. Clearing the bindings
    // also drops the texts of the last insert instead of keeping them until the next one.
    ~Statement()
    {
        if (!m_cached) {
            sqlite3_finalize(m_stmt);
        } else if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    // A copy would finalise or reset the same statement twice.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Both parts count. Callers pass cachedStatement(sql, &rc) and rc in one argument list, whose
    // evaluation order C++ leaves open, so m_rc may still be the initial SQLITE_OK after a failed
    // preparation; the null pointer then tells.
    bool prepared() const { return m_rc == SQLITE_OK && m_stmt; }
    int prepareCode() const { return m_rc; }
    sqlite3_stmt *get() const { return m_stmt; }

    // Texts are bound as UTF-8; a null text is stored as the empty text.
    void bindText(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone when this method returns,
        // before the statement is stepped. Parameter indexes start at 1, while the column indexes
        // of text() and int64() start at 0.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void bindInt64(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }
    int step() { return sqlite3_step(m_stmt); }

    QString text(int column) const
    {
        // The text must be asked for before its length: this call converts the value to UTF-8, and
        // sqlite3_column_bytes then gives the size of that form. The pointer lasts only until the
        // next step or reset, hence the copy into a QString. A NULL column gives a null string.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        if (!data)
            return QString();
        return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
    }
    // SQLite converts as needed: NULL reads as 0, and a PlaylistIndex of 7, held as the text "7"
    // in a migrated file where that column is a varchar, reads as 7 again.
    qint64 int64(int column) const { return sqlite3_column_int64(m_stmt, column); }

private:
    // Owned by this object unless m_cached is set, in which case m_statements owns it.
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_ERROR;
    bool m_cached = false;
};

// Only finished downloads (5) and finished conversions (6) keep their status.
qint64 storedStatus(qint32 status)
{
    // Both are written as 5, so a status of 6 comes back as 5, and a status such as 3 becomes 0.
    // The same mapping is applied on reading, which also covers rows that hold some other value.
    return (status == 5 || status == 6) ? 5 : 0;
}

// Drops the fraction towards zero: 12.9 gives 12 and -12.9 gives -12.
qint64 wholeSeconds(double seconds)
{
    // NaN and the infinities have no integer value, and converting them would be undefined
    // behaviour.
    if (!std::isfinite(seconds))
        return 0;
    // The limit lies a little under 2^63 (about 9.223e18), so each value that reaches the cast
    // below fits in a qint64.
    if (seconds >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (seconds <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(seconds);
}

// SQLite integers have 64 bits and the item fields 32: 3000000000 becomes 2147483647 instead of
// wrapping to a negative number.
qint32 clampToInt32(qint64 value)
{
    return static_cast<qint32>(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// The library lists what the user downloaded: the database and the files SQLite keeps beside it are
// the user's alone, whatever mode an earlier run or another program left them with.
void makePrivate(const QString &dataBasePath)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString path = dataBasePath + QLatin1String(suffix);
        // The empty suffix stands for the database itself, which is always tried so that a failure
        // gets logged. The side files come and go with SQLite's journal mode, so a missing one is
        // normal.
        if (*suffix && !QFileInfo::exists(path))
            continue;
        if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            IM_Logger::error(QStringLiteral("==>>Cannot make %1 private to the user").arg(path));
    }
}

// SQLite leaves the handle null only when it could not allocate one. The message belongs to the
// last call on the connection, so fetch it before making another.
QString errorText(sqlite3 *db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

// Guards defaultSlot(). Being a static inside a function, it is constructed at first use, whatever
// the initialisation order of other globals.
std::mutex &defaultSlotMutex()
{
    static std::mutex m;
    return m;
}

// To be touched only with defaultSlotMutex() held.
std::unique_ptr<DataBaseManager> &defaultSlot()
{
    static std::unique_ptr<DataBaseManager> instance;
    return instance;
}

} // namespace

// Builds the shared manager at the first call; the library file is not opened until something
// loads it. The reference outlives the lock but not the manager: it dangles once
// installDefaultForTesting has replaced the slot.
DataBaseManager &DataBaseManager::defaultManager()
{
    std::lock_guard lock(defaultSlotMutex());
    auto &slot = defaultSlot();
    if (!slot)
        slot = std::make_unique<DataBaseManager>();
    return *slot;
}

// Takes ownership of the manager. Passing null empties the slot, and the next defaultManager()
// call builds a fresh one.
void DataBaseManager::installDefaultForTesting(std::unique_ptr<DataBaseManager> manager)
{
    // Declared outside the locked block so that the previous manager is destroyed, and its
    // database closed, after the slot mutex has been released.
    std::unique_ptr<DataBaseManager> old;
    {
        std::lock_guard lock(defaultSlotMutex());
        old = std::exchange(defaultSlot(), std::move(manager));
    }
}

// Only remembers the request. The folders are worked out and the file opened by loadDataBase, or
// by the first operation that calls ensureOpen.
DataBaseManager::DataBaseManager(const QString &workSpaceDir)
    : m_requestedWorkSpace(workSpaceDir)
    , m_busyWait(kBusyWaitMs)
{
}

DataBaseManager::~DataBaseManager()
{
    closeDataBase();
}

// Reports the folder chosen by the last load, not the one requested from the constructor.
QString DataBaseManager::workSpaceDir() const
{
    std::lock_guard lock(m_mutex);
    return m_workSpaceDir;
}

QString DataBaseManager::thumbnailDir() const
{
    std::lock_guard lock(m_mutex);
    return m_thumbnailDir;
}

QString DataBaseManager::webIconDir() const
{
    std::lock_guard lock(m_mutex);
    return m_webIconDir;
}

// A null string while no work space has been chosen, rather than the misleading path
// "/Library.db".
QString DataBaseManager::dataBasePath() const
{
    std::lock_guard lock(m_mutex);
    return m_workSpaceDir.isEmpty() ? QString() : m_workSpaceDir + QStringLiteral("/Library.db");
}

// True for a read-only connection too; isReadOnly tells the two apart.
bool DataBaseManager::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_dataBase != nullptr;
}

// Reloads even when the library is already open, which is also the way to try for write access
// again after a read-only load.
bool DataBaseManager::loadDataBase()
{
    std::lock_guard lock(m_mutex);
    return loadLocked();
}

// Needs m_mutex held. Returns true when the library is open, if only for reading; on false
// m_dataBase is null, so the next ensureOpen tries again.
bool DataBaseManager::loadLocked()
{
    // Drops the old connection and its cached statements first, as the path may change and the
    // open calls below overwrite m_dataBase.
    closeLocked();
    m_readOnly = false;
    m_workSpaceDir = m_requestedWorkSpace.isEmpty() ? AppPaths::brandSupportFolder() : m_requestedWorkSpace;
    m_thumbnailDir = m_workSpaceDir + QStringLiteral("/Thumbnail");
    m_webIconDir = m_workSpaceDir + QStringLiteral("/Favicon");
    const QString path = m_workSpaceDir + QStringLiteral("/Library.db");
    const std::string nativePath = QFile::encodeName(path).toStdString();
    // The library lists what the user downloaded: its folders are the user's alone. One that cannot
    // be made so (a disk mounted read-only, another user's folder) is at most read.
    QString folderError;
    // Only a failure on the work space folder restricts the library. Trouble with the thumbnail or
    // icon folder is logged and the load goes on.
    for (const QString &folder : {m_workSpaceDir, m_thumbnailDir, m_webIconDir}) {
        QString error;
        if (!AppPaths::ensurePrivateFolder(folder, &error)) {
            IM_Logger::error(QStringLiteral("==>>Cannot create the library folder %1: %2").arg(folder, error));
            if (folder == m_workSpaceDir)
                folderError = error;
        }
    }
    // Without the folder there is no file to fall back on, so the read-only attempt is skipped.
    if (!folderError.isEmpty() && !QFileInfo(m_workSpaceDir).isDir()) {
        noteObstacle(LibraryDatabaseCheck::findObstacle(nativePath), false);
        return false;
    }

    // SQLite opens whatever is there, and waits for good on a FIFO: what is not a regular file is set
    // aside first (the library then starts empty).
    if (folderError.isEmpty())
        OwnFile::clearSpecialDatabase(path);
    LibraryDatabaseCheck::Obstacle obstacle = LibraryDatabaseCheck::findObstacle(nativePath);
    // The file itself looks usable but its folder could not be made private: this obstacle skips
    // the writing branch below and leads to the read-only one.
    if (!obstacle && !folderError.isEmpty())
        obstacle = {LibraryDatabaseCheck::Obstacle::Kind::Refused, nativePath, folderError.toStdString()};
    const QFileInfo file(path);
    // exists() follows links and is false for a link whose target is missing; isSymLink() catches
    // that case, so that the link is not taken for an absent library.
    const bool exists = file.exists() || file.isSymLink();
    if (!obstacle) {
        if (!exists) {
            // A new library has no stored IDs, so a maximum left from an earlier load must not
            // carry over.
            m_maxDownloadID = 0;
            noteObstacle({}, true);
            return createDataBase(path);
        }
        // openExisting has already closed the connection for the two outcomes other than Yes.
        // Refused ends the load here, while NotForWriting goes on to the read-only attempt.
        switch (openExisting(path)) {
        case Opened::Yes:
            noteObstacle({}, true);
            addTableColumn();
            getMaxDownloadID();
            return true;
        case Opened::Refused:
            return false;
        case Opened::NotForWriting:
            break;
        }
        // Nothing on disk says why: SQLite's words do.
        obstacle = LibraryDatabaseCheck::findObstacle(nativePath);
        // m_openError was set by openExisting or checkLibrary just before.
        if (!obstacle)
            obstacle = {LibraryDatabaseCheck::Obstacle::Kind::Refused, nativePath, m_openError.toStdString()};
    }
    // What the library holds is still listed, as it is, while it cannot be written.
    sqlite3 *readOnly = nullptr;
    const LibraryDatabaseCheck::Result read = exists
        ? LibraryDatabaseCheck::openReadOnly(nativePath, &readOnly, m_busyWait)
        : LibraryDatabaseCheck::Result();
    if (!read.ok) {
        noteObstacle(obstacle, false);
        if (exists)
            IM_Logger::error(QStringLiteral("==>>SQLite open failed %1 : %2")
                                 .arg(read.code)
                                 .arg(QString::fromStdString(read.message)));
        return false;
    }
    // From here the manager owns this connection and closeLocked closes it. No columns are added
    // to it, so an old file may lack some; getAllDownloadedItems copes with that.
    m_dataBase = readOnly;
    m_readOnly = true;
    noteObstacle(obstacle, true);
    getMaxDownloadID();
    return true;
}

// Records why the library cannot be written and whether its content can be listed. An empty
// obstacle clears the record, so the same trouble coming back after a good load is logged again.
void DataBaseManager::noteObstacle(const LibraryDatabaseCheck::Obstacle &obstacle, bool listed)
{
    // Compared before the members are overwritten. A change of listed alone also counts as news,
    // for example when a library that could be read no longer can.
    const bool same = obstacle.kind == m_obstacle.kind && obstacle.path == m_obstacle.path && listed == m_listed;
    m_obstacle = obstacle;
    m_listed = listed;
    if (!obstacle || same)
        return;
    // Once for each cause: every operation tries to open the library again while it cannot be read.
    IM_Logger::error(QStringLiteral("The library cannot be saved: %1; %2")
                         .arg(QString::fromStdString(obstacle.text()),
                              listed ? QStringLiteral("what it holds is listed read-only; its downloads do not resume "
                                                      "and new ones are not kept in it")
                                     : QStringLiteral("what it holds cannot be listed")));
}

// Leaves m_dataBase set only for Yes. For the other results the connection is closed again, so a
// non-null m_dataBase means a library that passed the check.
DataBaseManager::Opened DataBaseManager::openExisting(const QString &path)
{
    // Never create or replace an existing file here: whatever it holds stays untouched when refused.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_dataBase, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails; it holds the message, and must
        // still be closed.
        m_openError = errorText(m_dataBase);
        IM_Logger::error(QStringLiteral("==>>SQLite open failed %1 : %2").arg(rc).arg(m_openError));
        closeLocked();
        return Opened::NotForWriting;
    }
    // Before the first statement: the download engine may be creating its table in the same file.
    m_busyWait.install(m_dataBase);
    // A successful open proves little, as SQLite reads the file's content only with the first
    // statement and may settle for read-only access to a write-protected file.
    const Opened checked = checkLibrary();
    if (checked != Opened::Yes) {
        closeLocked();
        return checked;
    }
    // Comes before the switch to write-ahead logging, since SQLite gives the files it creates
    // beside a database the mode of the database itself.
    makePrivate(path);
    configureConnection();
    return Opened::Yes;
}

// Expects an open connection in m_dataBase and leaves closing it to the caller. For NotForWriting
// it also fills m_openError, which loadLocked may show as the reason.
DataBaseManager::Opened DataBaseManager::checkLibrary()
{
    // The download engine makes the same check before it writes to the file.
    const LibraryDatabaseCheck::Result check = LibraryDatabaseCheck::inspect(m_dataBase);
    if (!check.ok) {
        IM_Logger::error(QStringLiteral("==>>SQLite open failed %1 : %2")
                             .arg(check.code)
                             .arg(QString::fromStdString(check.message)));
        m_openError = QString::fromStdString(check.message);
        // A damaged or foreign file is refused as it is; one SQLite cannot read or write as it stands
        // (no journal can be made beside it, a folder in its place) is still read.
        const int code = check.code & 0xff;
        // The low byte of an extended SQLite code is its primary code: 779 (SQLITE_CORRUPT_INDEX)
        // & 0xff is 11, SQLITE_CORRUPT. A busy file is refused too rather than opened read-only:
        // the lock may soon pass, and with no connection kept the next operation tries again.
        return check.busy || code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Opened::Refused : Opened::NotForWriting;
    }
    const bool hasDownloaded = check.hasDownloaded;
    const bool hasDownloading = check.hasDownloading;
    // An empty file, or one that lost a table, gets the missing tables.
    if (!hasDownloaded && !exec(kCreateDownloaded)) {
        IM_Logger::error(QStringLiteral("==>>CreateTableDownloaded Faild!"));
        m_openError = errorText(m_dataBase);
        return Opened::NotForWriting;
    }
    if (!hasDownloading && !exec(kCreateDownloading)) {
        IM_Logger::error(QStringLiteral("==>>CreateTableDownloading Faild!"));
        m_openError = errorText(m_dataBase);
        return Opened::NotForWriting;
    }
    return Opened::Yes;
}

// The results are not checked: if a setting is not accepted, the connection goes on with the one
// it had. The journal mode is stored in the file, whereas synchronous belongs to the connection
// and has to be set at each open.
void DataBaseManager::configureConnection()
{
    // Write-ahead logging commits without waiting for the disk at each statement, yet a crash or a
    // power cut never leaves the file damaged (at worst the last commits are lost).
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
}

// Called by loadLocked with m_mutex already held. After a failure the file may stay behind without
// all its tables; the next load then takes the path for existing files, where checkLibrary adds
// them.
bool DataBaseManager::createDataBase(const QString &path)
{
    std::lock_guard lock(m_mutex);
    closeLocked();
    // Made private from its first byte: an empty file is an empty database to SQLite.
    if (const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        fd >= 0)
        ::close(fd);
    // If another process made the file in the meantime, the exclusive open above fails without
    // harm, and this call opens that file. The IF NOT EXISTS in both table statements then leaves
    // its tables alone.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_dataBase,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        IM_Logger::error(QStringLiteral("==>>Create DB failed!"));
        closeLocked();
        return false;
    }
    // Before the first statement: the download engine may be creating its table in the same file.
    m_busyWait.install(m_dataBase);
    makePrivate(path);
    if (!exec(kCreateDownloaded)) {
        IM_Logger::error(QStringLiteral("==>>CreateTableDownloaded Faild!"));
        closeLocked();
        return false;
    }
    if (!exec(kCreateDownloading)) {
        IM_Logger::error(QStringLiteral("==>>CreateTableDownloading Faild!"));
        closeLocked();
        return false;
    }
    configureConnection();
    return true;
}

// Can be run on each load: columns already present are skipped, so an up-to-date file is not
// changed.
void DataBaseManager::addTableColumn()
{
    std::lock_guard lock(m_mutex);
    if (!m_dataBase || m_readOnly)
        return;
    for (const Migration &migration : kMigrations) {
        // The temporary statement is finalised at the end of this condition, before the table is
        // altered.
        if (Statement(m_dataBase, migration.probe).prepared())
            continue;
        if (exec(migration.statement))
            IM_Logger::info(QString::fromLatin1(migration.log));
    }
}

void DataBaseManager::closeDataBase()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
}

// Needs m_mutex held, and does nothing when already closed. m_readOnly and the obstacle keep their
// values; loadLocked sets them anew.
void DataBaseManager::closeLocked()
{
    // Statements belong to their connection: sqlite3_close_v2 would keep it alive, and the file
    // open, until the last of them is finalised.
    for (const auto &entry : m_statements)
        sqlite3_finalize(entry.second);
    m_statements.clear();
    if (m_dataBase) {
        sqlite3_close_v2(m_dataBase);
        m_dataBase = nullptr;
    }
}

// Call it after ensureOpen, as callers do with "!ensureOpen() || refusedWhileReadOnly(...)": the
// load is what decides m_readOnly.
bool DataBaseManager::refusedWhileReadOnly(const char *operation)
{
    if (!m_readOnly)
        return false;
    IM_Logger::error(QStringLiteral("==>>%1: the library cannot be saved: %2")
                         .arg(QString::fromLatin1(operation), QString::fromStdString(m_obstacle.text())));
    return true;
}

bool DataBaseManager::isReadOnly() const
{
    std::lock_guard lock(m_mutex);
    return m_readOnly;
}

LibraryDatabaseCheck::Obstacle DataBaseManager::obstacle() const
{
    std::lock_guard lock(m_mutex);
    return m_obstacle;
}

// Needs m_mutex held. A read-only connection counts as open, so write access is not tried again
// here; a closed library gets a full load at each call.
bool DataBaseManager::ensureOpen()
{
    return m_dataBase || loadLocked();
}

bool DataBaseManager::exec(const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_dataBase, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        IM_Logger::debug(QStringLiteral("SQLite: %1 failed %2 : %3")
                             .arg(QString::fromUtf8(sql))
                             .arg(rc)
                             .arg(QString::fromUtf8(message ? message : "")));
    }
    // SQLite allocated the message, so its own function has to free it; null is accepted.
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// The pointer stays owned by m_statements and dies in closeLocked, so wrap it in a cached
// Statement and do not keep it. A failed preparation returns null and is not stored, so the next
// call prepares it again.
sqlite3_stmt *DataBaseManager::cachedStatement(const char *sql, int *rc)
{
    // The statements of every insert are prepared once per connection.
    const auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        *rc = SQLITE_OK;
        return found->second;
    }
    sqlite3_stmt *stmt = nullptr;
    *rc = sqlite3_prepare_v3(m_dataBase, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (*rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

// Runs a cached statement without parameters to its end; used for BEGIN, COMMIT and ROLLBACK. The
// Statement resets it on return, ready for the next transaction.
bool DataBaseManager::run(const char *sql)
{
    int rc = SQLITE_OK;
    Statement statement(cachedStatement(sql, &rc), rc);
    if (!statement.prepared())
        return false;
    while ((rc = statement.step()) == SQLITE_ROW) { }
    return rc == SQLITE_DONE;
}

// 0 stands both for an empty table, where MAX gives one row holding NULL, and for a library that
// cannot be read.
qint32 DataBaseManager::maxID(const char *sql)
{
    if (!ensureOpen())
        return 0;
    int rc = SQLITE_OK;
    Statement query(cachedStatement(sql, &rc), rc);
    if (!query.prepared() || query.step() != SQLITE_ROW)
        return 0;
    return clampToInt32(query.int64(0));
}

qint32 DataBaseManager::maxDownloadedID()
{
    std::lock_guard lock(m_mutex);
    return maxID("SELECT MAX(DownloadID) FROM Downloaded");
}

qint32 DataBaseManager::maxDownloadingID()
{
    std::lock_guard lock(m_mutex);
    return maxID("SELECT MAX(DownloadID) FROM Downloading");
}

// Sets m_maxDownloadID from the file, even if that lowers it: with 12 in Downloaded and 15 in
// Downloading it becomes 15. loadLocked calls this only once m_dataBase is set; otherwise maxID
// would start another load from inside the first.
qint32 DataBaseManager::getMaxDownloadID()
{
    std::lock_guard lock(m_mutex);
    m_maxDownloadID = std::max(maxDownloadedID(), maxDownloadingID());
    return m_maxDownloadID;
}

// Returns the new ID, or -1 with no row stored. The item's download ID changes only after the
// commit has succeeded.
qint32 DataBaseManager::insertDownloadedItem(DownloadedItem &item)
{
    std::lock_guard lock(m_mutex);
    if (!ensureOpen() || refusedWhileReadOnly("insertDownloadedItem"))
        return -1;
    // One write transaction from choosing the ID to storing the row: the download engine adds rows to
    // "Downloading" through its own connection, and the new ID must be unique across both tables.
    if (!run("BEGIN IMMEDIATE")) {
        // IMMEDIATE takes the write lock at once. A plain BEGIN would take it only at the INSERT,
        // leaving time for another connection to add a row after the maximum was read.
        IM_Logger::error(
            QStringLiteral("==>>insertDownloadedItem: the library is busy: %1").arg(errorText(m_dataBase)));
        return -1;
    }
    const qint32 newID = insertLocked(item);
    // A COMMIT that fails can leave the transaction open, so the ROLLBACK serves both failures;
    // without it the next BEGIN would be refused.
    if (newID < 0 || !run("COMMIT")) {
        run("ROLLBACK");
        return -1;
    }
    m_maxDownloadID = newID;
    item.setDownloadID(newID);
    return newID;
}

// Must run inside the transaction begun by insertDownloadedItem, which also undoes its work when
// this returns -1.
qint32 DataBaseManager::insertLocked(DownloadedItem &item)
{
    // m_maxDownloadID counts as well, so an ID is not reused when the row holding the maximum has
    // been deleted. With 7 remembered and 5 and 9 in the tables, current is 9 and the reservation
    // starts from 10. At the largest qint32 nothing is reserved, as current + 1 would overflow.
    const qint32 current = std::max({m_maxDownloadID, maxID("SELECT MAX(DownloadID) FROM Downloaded"),
                                     maxID("SELECT MAX(DownloadID) FROM Downloading")});
    // Above every stored ID, and never one that a download queue (of this or another instance) has
    // taken for a row it has not written yet.
    const qint32 newID = current == std::numeric_limits<qint32>::max()
        ? -1
        : DownloadIDs::reserve(m_workSpaceDir + QStringLiteral("/Library.db"), current + 1);
    if (newID < 0) {
        IM_Logger::error(QStringLiteral("==>>insertDownloadedItem: no download ID left"));
        return -1;
    }

    int prepared = SQLITE_OK;
    // Goes out of scope on return, so the cached statement is reset before the caller commits or
    // rolls back.
    Statement insert(
        cachedStatement("INSERT INTO Downloaded (DownloadID, PageURL, FilePath, ThumbnailPath, Time, Size, Status, "
                        "Resolution, AddDate, CovertedPath, WebIconPath, SubtitlePath, PlaylistTitle ,PlaylistUID,"
                        "PlaylistIndex) VALUES(?,?,?,?, ?,?,?,?, ?,?,?,?,?,?,?)",
                        &prepared),
        prepared);
    if (!insert.prepared()) {
        IM_Logger::error(QStringLiteral("==>>insertDownloadedItem: sqlite3_prepare failed"));
        return -1;
    }
    // The stored date keeps whole seconds; the item keeps the same, so it reads back identically.
    QDateTime date = item.addDate().isValid() ? item.addDate() : QDateTime::currentDateTimeUtc();
    // An added date of 07:08:09.750 becomes 07:08:09. The item is changed even if the insert fails
    // afterwards.
    date = QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
    item.setAddDate(date);

    // The numbers follow the order of the column list in the SQL above; a column added there needs
    // its place here too.
    insert.bindInt64(1, newID);
    insert.bindText(2, item.pageURL());
    insert.bindText(3, item.filePath());
    insert.bindText(4, item.thumbnailPath());
    insert.bindInt64(5, wholeSeconds(item.time()));
    insert.bindInt64(6, item.videoSize());
    insert.bindInt64(7, storedStatus(item.status()));
    insert.bindInt64(8, item.resolution());
    insert.bindText(9, dateText(date));
    insert.bindText(10, item.covertedFilePath());
    insert.bindText(11, item.webIconPath());
    insert.bindText(12, item.storedSubtitlePath());
    insert.bindText(13, item.playlistName());
    insert.bindText(14, item.playlistUId());
    insert.bindInt64(15, item.playlistIndex());
    const int rc = insert.step();
    if (rc != SQLITE_DONE) {
        IM_Logger::error(QStringLiteral("==>>insertDownloadedItem: sqlite3_step failed: %1").arg(rc));
        return -1;
    }
    return newID;
}

// nullopt means the library could not be read, while an empty list means it holds nothing. The
// query sets no order, so callers should not rely on one.
std::optional<QList<std::shared_ptr<DownloadedItem>>> DataBaseManager::getAllDownloadedItems()
{
    std::lock_guard lock(m_mutex);
    if (!ensureOpen())
        return std::nullopt;
    Statement query(m_dataBase, "SELECT * FROM Downloaded");
    if (!query.prepared()) {
        IM_Logger::error(QStringLiteral("==>>getAllDownloadedItems: sqlite3_prepare failed."));
        return std::nullopt;
    }
    // Columns by name: a migrated file has them in another order than a new one could.
    QHash<QString, int> index;
    for (int i = 0, n = sqlite3_column_count(query.get()); i < n; ++i)
        index.insert(QString::fromUtf8(sqlite3_column_name(query.get(), i)).toLower(), i);
    // Both sides are lower-cased because SQLite keeps the case used when the column was made. -1
    // marks a column the file lacks, as in an old library opened read-only; naming the columns in
    // the SELECT would make the whole query fail there.
    const auto column = [&index](const char *name) { return index.value(QString::fromLatin1(name).toLower(), -1); };
    const int cID = column("DownloadID"), cPage = column("PageURL"), cFile = column("FilePath"),
              cThumb = column("ThumbnailPath"), cTime = column("Time"), cSize = column("Size"),
              cStatus = column("Status"), cResolution = column("Resolution"), cDate = column("AddDate"),
              cConverted = column("CovertedPath"), cIcon = column("WebIconPath"), cSubtitle = column("SubtitlePath"),
              cTitle = column("PlaylistTitle"), cUID = column("PlaylistUID"), cIndex = column("PlaylistIndex");
    // A missing column reads as a null text, or as 0 in the lambda below.
    const auto text = [&query](int c) { return c < 0 ? QString() : query.text(c); };
    const auto number = [&query](int c) { return c < 0 ? qint64(0) : query.int64(c); };

    QList<std::shared_ptr<DownloadedItem>> items;
    int rc;
    while ((rc = query.step()) == SQLITE_ROW) {
        auto item = std::make_shared<DownloadedItem>();
        item->setDownloadID(clampToInt32(number(cID)));
        item->setPageURL(text(cPage));
        item->setFilePath(text(cFile));
        item->setThumbnailPath(text(cThumb));
        item->setTime(double(number(cTime)));
        item->setVideoSize(number(cSize));
        item->setStatus(qint32(storedStatus(clampToInt32(number(cStatus)))));
        item->setResolution(clampToInt32(number(cResolution)));
        item->setAddDate(dateFromText(text(cDate)));
        item->setCovertedFilePath(text(cConverted));
        item->setWebIconPath(text(cIcon));
        item->setSubtitlePath(text(cSubtitle));
        item->setPlaylistName(text(cTitle));
        item->setPlaylistUId(text(cUID));
        item->setPlaylistIndex(number(cIndex));
        if (!item->playlistName().isEmpty())
            IM_Logger::debug(QStringLiteral("===%1  %2").arg(item->playlistName(), item->playlistUId()));
        items.append(std::move(item));
    }
    if (rc != SQLITE_DONE) {
        // A damaged page part way: keep what could be read.
        IM_Logger::error(QStringLiteral("==>>getAllDownloadedItems: sqlite3_step failed: %1 : %2")
                             .arg(rc)
                             .arg(errorText(m_dataBase)));
    }
    return items;
}

// Writes only the seven columns listed; page address, added date, icon, subtitle and playlist keep
// their stored values. True means that the statement ran, even if no row has this ID.
bool DataBaseManager::updateDownloadedItem(const DownloadedItem &item)
{
    std::lock_guard lock(m_mutex);
    if (item.downloadID() < 0) {
        IM_Logger::error(QStringLiteral("downloadedItem downloadID is invalid: %1 == NULL").arg(item.downloadID()));
        return false;
    }
    if (!ensureOpen() || refusedWhileReadOnly("updateDownloadedItem"))
        return false;
    Statement update(m_dataBase,
                     "UPDATE Downloaded SET FilePath = ?,ThumbnailPath = ?, Time = ?,Size = ?,Status = "
                     "?,Resolution = ?,CovertedPath = ? WHERE DownloadID = ?");
    if (!update.prepared()) {
        IM_Logger::error(QStringLiteral("updateDownloadedItem: sqlite3_prepare failed"));
        return false;
    }
    update.bindText(1, item.filePath());
    update.bindText(2, item.thumbnailPath());
    update.bindInt64(3, wholeSeconds(item.time()));
    update.bindInt64(4, item.videoSize());
    update.bindInt64(5, storedStatus(item.status()));
    update.bindInt64(6, item.resolution());
    update.bindText(7, item.covertedFilePath());
    update.bindInt64(8, item.downloadID());
    const int rc = update.step();
    if (rc != SQLITE_DONE) {
        IM_Logger::error(QStringLiteral("updateDownloadedItem: sqlite3_step failed: %1").arg(rc));
        return false;
    }
    return true;
}

// Looks for exactly this text, without normalising the path. A null path is never found, and false
// can also mean that the library could not be opened.
bool DataBaseManager::isTheFileInDataBase(const QString &path)
{
    std::lock_guard lock(m_mutex);
    if (path.isNull() || !ensureOpen())
        return false;
    Statement query(m_dataBase, "SELECT * FROM Downloaded WHERE FilePath = ?");
    if (!query.prepared())
        return false;
    query.bindText(1, path);
    // One row is enough, so the query is not stepped further.
    return query.step() == SQLITE_ROW;
}

// Removes the row alone; the files it names are not touched here. As with the update, true does
// not prove that a row had this ID.
bool DataBaseManager::deleteDownloadedItem(const DownloadedItem &item)
{
    std::lock_guard lock(m_mutex);
    if (item.downloadID() < 0) {
        IM_Logger::error(
            QStringLiteral("deleteDownloadedItem downloadID is invalid: %1 == NULL").arg(item.downloadID()));
        return false;
    }
    if (!ensureOpen() || refusedWhileReadOnly("deleteDownloadedItem"))
        return false;
    Statement remove(m_dataBase, "DELETE FROM Downloaded WHERE DownloadID = ?");
    if (!remove.prepared()) {
        IM_Logger::error(QStringLiteral("deleteDownloadedItem: sqlite3_prepare failed"));
        return false;
    }
    remove.bindInt64(1, item.downloadID());
    const int rc = remove.step();
    if (rc != SQLITE_DONE) {
        IM_Logger::error(QStringLiteral("deleteDownloadedItem: sqlite3_step failed: %1").arg(rc));
        return false;
    }
    return true;
}

// A date of 09:08:09 at +02:00 on 2024-05-06 gives "2024-05-06 07:08:09 +0000". The fixed suffix
// is right because the date is converted to UTC first. The 25 characters are what the quick path
// of dateFromText looks for.
QString DataBaseManager::dateText(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

// Returns a UTC date, or an invalid one when the text is empty or not understood.
QDateTime DataBaseManager::dateFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDateTime();
    // The form this library writes, read without the general parser below (a library is read whole
    // at every start).
    if (trimmed.size() == 25 && trimmed.endsWith(QStringLiteral(" +0000"))) {
        const auto number = [&trimmed](int from, int length) {
            int value = 0;
            for (int i = from; i < from + length; ++i) {
                const QChar c = trimmed.at(i);
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return -1;
                value = value * 10 + (c.unicode() - '0');
            }
            return value;
        };
        const QDate day(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        // Length and suffix alone do not settle the form: "2024-05-06T07:08:09 +0000" also has 25
        // characters, but the "T" at position 10 sends it on to the pattern below.
        if (trimmed.at(4) == QLatin1Char('-') && trimmed.at(7) == QLatin1Char('-') && trimmed.at(10) == QLatin1Char(' ')
            && trimmed.at(13) == QLatin1Char(':') && trimmed.at(16) == QLatin1Char(':') && day.isValid()
            && time.isValid())
            return QDateTime(day, time, Qt::UTC);
    }
    // "2024-05-06 07:08:09 +0000", and the same with a "T", fractions, "+01:00", "Z", "UTC" or no zone
    // (read as UTC).
    static const QRegularExpression stamp(
        QStringLiteral(
            R"(^(\d{4})-(\d{1,2})-(\d{1,2})[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?\s*(?:(Z|UTC|GMT)|([+-])(\d{2}):?(\d{2}))?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = stamp.match(trimmed);
    if (match.hasMatch()) {
        const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        int ms = 0;
        // Pads or cuts the fraction to three digits: "5" becomes "500", thus 500 ms, and "123456"
        // becomes 123 ms, cut and not rounded.
        if (!match.captured(7).isEmpty())
            ms = QString(match.captured(7) + QStringLiteral("00")).left(3).toInt();
        // Absent seconds are captured as an empty text, which toInt() turns into 0.
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), ms);
        int offset = 0;
        if (!match.captured(9).isEmpty()) {
            // For "07:08:09 -05:30" this gives 19800 and then -19800 seconds, so the result is
            // 12:38:09 UTC. With "Z", "UTC", "GMT" or no zone the offset stays 0.
            offset = match.captured(10).toInt() * 3600 + match.captured(11).toInt() * 60;
            if (match.captured(9) == QStringLiteral("-"))
                offset = -offset;
        }
        // A text of the right shape with an impossible value, such as month 13, ends here and is
        // not offered to the formats below.
        if (!day.isValid() || !time.isValid())
            return QDateTime();
        return QDateTime(day, time, QTimeZone(offset)).toUTC();
    }
    // Last resort for texts the pattern does not match; the first format that gives a valid date
    // wins.
    for (Qt::DateFormat format : {Qt::ISODateWithMs, Qt::RFC2822Date, Qt::TextDate}) {
        const QDateTime date = QDateTime::fromString(trimmed, format);
        if (date.isValid())
            return date.toUTC();
    }
    return QDateTime();
}
