/*
 * Decides whether a SQLite file can serve as the library and names what on disk stands in the way.
 * inspect queries an open connection and turns each failure into a Result through refuse.
 * findObstacle asks only the file system, never SQLite. openReadOnly joins the two worlds: it
 * checks file types, opens through a URI built by uriOf, then relies on inspect to accept or
 * refuse what was opened.
 */
#include "LibraryDatabaseCheck.h"

#include "LibraryBusyWait.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LibraryDatabaseCheck {

namespace {

// The columns every version of the Downloaded table has had.
const char *const kBaseDownloadedColumns[] = {"DownloadID", "PageURL", "FilePath",   "ThumbnailPath", "Time",
                                              "Size",       "Status",  "Resolution", "AddDate",       "CovertedPath"};

// SQLite ignores ASCII case in column names, so a table declared with "pageurl" still has PageURL.
// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
bool sameName(const std::string &a, const char *b)
{
    const std::string other(b);
    return a.size() == other.size()
        && std::equal(a.begin(), a.end(), other.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The first column of every row, or the failing result code.
int column(sqlite3 *db, const char *sql, std::vector<std::string> *values, int index = 0)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        // The loop ends with SQLITE_DONE after the last row or with an error code; rows read
        // before an error stay in values.
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
            // A NULL value comes back as a null pointer, from which no std::string may be built.
            values->push_back(text ? text : "");
        }
    }
    // Also reached after a failed prepare: the statement is then null, and finalizing null does
    // nothing.
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Takes the Result by value and changes only the refusal fields, so table flags found earlier
// survive.
Result refuse(Result result, int code, std::string message)
{
    result.ok = false;
    result.code = code;
    // Extended codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517
    // & 0xff is 5, SQLITE_BUSY.
    result.busy = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
    result.message = std::move(message);
    return result;
}

} // namespace

Result inspect(sqlite3 *db)
{
    Result result;
    // SQLite reads a file only when asked: ask now, so that a damaged or foreign file is refused
    // before anything is written to it.
    std::vector<std::string> tables;
    if (const int rc = column(db, "SELECT name FROM sqlite_master WHERE type = 'table'", &tables); rc != SQLITE_OK)
        return refuse(result, rc, sqlite3_errmsg(db));
    std::vector<std::string> verdict;
    if (const int rc = column(db, "PRAGMA quick_check", &verdict); rc != SQLITE_OK)
        return refuse(result, rc, sqlite3_errmsg(db));
    // A sound database answers with the single row "ok"; otherwise the rows describe problems, and
    // the first one goes into the message.
    if (verdict.empty() || verdict.front() != "ok")
        return refuse(result, SQLITE_CORRUPT,
                      "the library is damaged: " + (verdict.empty() ? std::string() : verdict.front()));

    result.hasDownloaded = std::find(tables.begin(), tables.end(), "Downloaded") != tables.end();
    result.hasDownloading = std::find(tables.begin(), tables.end(), "Downloading") != tables.end();
    // Either table is enough to recognise the library. A file without tables passes too, so only
    // tables that include neither name mark it as foreign.
    if (!result.hasDownloaded && !result.hasDownloading && !tables.empty()) {
        std::string names;
        for (const std::string &table : tables)
            names += (names.empty() ? "" : ", ") + table;
        return refuse(result, SQLITE_NOTADB, "not a library database (tables: " + names + ")");
    }
    if (result.hasDownloaded) {
        std::vector<std::string> columns;
        // Each row of table_info describes one column, with its name at index 1; index 0 is its
        // number.
        if (const int rc = column(db, "PRAGMA table_info(Downloaded)", &columns, 1); rc != SQLITE_OK)
            return refuse(result, rc, sqlite3_errmsg(db));
        // Only missing columns count, so a table with additional ones is accepted.
        for (const char *name : kBaseDownloadedColumns) {
            if (std::none_of(columns.begin(), columns.end(),
                             [name](const std::string &c) { return sameName(c, name); }))
                return refuse(result, SQLITE_NOTADB, std::string("the Downloaded table has no column ") + name);
        }
    }
    result.ok = true;
    return result;
}

const char *Obstacle::pattern() const
{
    switch (kind) {
    case Kind::None:
        return "";
    case Kind::FolderMissing:
        return "the folder %1 does not exist and cannot be made";
    case Kind::NotAFolder:
        return "%1 is not a folder";
    case Kind::FolderReadOnly:
        return "the folder %1 is read-only";
    case Kind::NotReadable:
        return "%1 is not readable";
    case Kind::ReadOnly:
        return "%1 is read-only";
    case Kind::IsFolder:
        return "%1 is a folder";
    case Kind::NotAFile:
        return "%1 is not a regular file";
    case Kind::DanglingLink:
        return "its file %2 is missing (%1 is a link to it: is the disk it is on mounted?)";
    case Kind::Refused:
        return "%1 cannot be written (%2)";
    }
    return "";
}

std::string Obstacle::text() const
{
    std::string words = pattern();
    // One pass: a path may itself hold "%2".
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A '%' before anything but 1 or 2 is copied as it stands.
        if (words[i] == '%' && i + 1 < words.size() && (words[i + 1] == '1' || words[i + 1] == '2')) {
            out += words[i + 1] == '1' ? path : detail;
            ++i;
        } else {
            out += words[i];
        }
    }
    return out;
}

namespace {

bool can(const std::string &path, int mode)
{
    // AT_EACCESS tests with the effective user and group, the ones that opening a file uses;
    // without it the real ones would count.
    return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

// Where the link at path points, made absolute.
std::string linkTarget(const std::string &path)
{
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0)
        return path;
    // readlink writes no terminating NUL, so its return value sets the length.
    target.resize(std::size_t(length));
    const std::size_t slash = path.rfind('/');
    // A relative target counts from the link's own folder: "/a/lib.db" pointing to "../b/lib.db"
    // becomes "/a/../b/lib.db".
    if (target.front() != '/' && slash != std::string::npos)
        target = path.substr(0, slash + 1) + target;
    return target;
}

// What stands at path, when it is something SQLite cannot use as its file; none when nothing is there.
Obstacle fileObstacle(const std::string &path)
{
    using Kind = Obstacle::Kind;
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    // lstat describes the link itself. When stat succeeds it overwrites st, so the type tests
    // below judge the file the link leads to.
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        // These two errors mean that the target is absent; others, such as a loop of links, do not
        // show that.
        if (error != ENOENT && error != ENOTDIR)
            return {Kind::NotReadable, path, {}};
        return {Kind::DanglingLink, path, linkTarget(path)};
    }
    if (S_ISDIR(st.st_mode))
        return {Kind::IsFolder, path, {}};
    if (!S_ISREG(st.st_mode))
        return {Kind::NotAFile, path, {}};
    if (!can(path, R_OK))
        return {Kind::NotReadable, path, {}};
    if (!can(path, W_OK))
        return {Kind::ReadOnly, path, {}};
    return {};
}

// Percent-encodes every byte that could have a meaning in a URI, since a bare '?' or '#' would end
// the path early. "/a b?.db" with "mode=ro" becomes "file:/a%20b%3F.db?mode=ro".
std::string uriOf(const std::string &path, const char *query)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || byte == '/' || byte == '-' || byte == '_' || byte == '.' || byte == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    return uri + "?" + query;
}

} // namespace

Obstacle findObstacle(const std::string &databasePath)
{
    using Kind = Obstacle::Kind;
    const std::size_t slash = databasePath.rfind('/');
    const std::string folder
        = slash == std::string::npos ? "." : databasePath.substr(0, std::max<std::size_t>(slash, 1));
    struct stat st
    {
    };
    // The folder has to be tested first: fileObstacle takes a path it cannot lstat for a file not
    // made yet, so a missing folder would pass there.
    if (::stat(folder.c_str(), &st) != 0)
        return {Kind::FolderMissing, folder, {}};
    if (!S_ISDIR(st.st_mode))
        return {Kind::NotAFolder, folder, {}};
    // SQLite makes and removes its journal beside the file at every write.
    if (!can(folder, W_OK | X_OK))
        return {errno == ENOENT ? Kind::FolderMissing : Kind::FolderReadOnly, folder, {}};
    if (Obstacle file = fileObstacle(databasePath))
        return file;
    // An absent side file is no obstacle; one that exists must pass the same tests as the
    // database.
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        if (Obstacle side = fileObstacle(databasePath + suffix))
            return side;
    }
    return {};
}

Result openReadOnly(const std::string &databasePath, sqlite3 **db, LibraryBusyWait &wait)
{
    *db = nullptr;
    // Anything but a regular file could hold the open for good (a FIFO).
    struct stat st
    {
    };
    // stat follows links, so a link to a regular file is accepted.
    if (::stat(databasePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return refuse(Result(), SQLITE_CANTOPEN, "not a regular file");
    bool sideFilesUsable = true;
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = databasePath + suffix;
        // A link to nothing counts as unusable as well: lstat finds it while stat fails. One bad
        // side file rules out the "mode=ro" attempt.
        if (::lstat(side.c_str(), &st) == 0 && (::stat(side.c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
            sideFilesUsable = false;
    }
    Result result = refuse(Result(), SQLITE_CANTOPEN, "not opened");
    // As it stands first (a read-only file, a read-only folder whose journal files are there), then as
    // it was last written whole: no journal, write-ahead log or shared memory is looked at.
    const struct
    {
        const char *query;
        bool readsSideFiles;
    } ways[] = {{"mode=ro", true}, {"immutable=1", false}};
    for (const auto &way : ways) {
        if (way.readsSideFiles && !sideFilesUsable)
            continue;
        *db = nullptr;
        const std::string uri = uriOf(databasePath, way.query);
        if (sqlite3_open_v2(uri.c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            // Installed before inspect, whose queries may already meet a lock.
            wait.install(*db);
            result = inspect(*db);
            if (result.ok)
                return result;
        } else {
            // A failed open usually still yields a handle that carries the error. It is null only
            // when memory ran out, and sqlite3_errcode then answers SQLITE_NOMEM.
            result = refuse(Result(), sqlite3_errcode(*db), *db ? sqlite3_errmsg(*db) : "out of memory");
        }
        // A failed open needs closing too. The message was copied into result beforehand, because
        // SQLite's own text goes away with the connection.
        sqlite3_close_v2(*db);
        *db = nullptr;
        if (result.busy)
            break; // held by a writer: read as it was last written whole, it could be half a change
    }
    // Holds the refusal of the last attempt made.
    return result;
}

} // namespace LibraryDatabaseCheck
