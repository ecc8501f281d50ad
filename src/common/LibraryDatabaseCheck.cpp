#include "LibraryDatabaseCheck.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace LibraryDatabaseCheck {

namespace {

// The columns every version of the Downloaded table has had.
const char *const kBaseDownloadedColumns[] = {"DownloadID", "PageURL", "FilePath",   "ThumbnailPath", "Time",
                                              "Size",       "Status",  "Resolution", "AddDate",       "CovertedPath"};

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
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
            values->push_back(text ? text : "");
        }
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Result refuse(Result result, int code, std::string message)
{
    result.ok = false;
    result.code = code;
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
    if (verdict.empty() || verdict.front() != "ok")
        return refuse(result, SQLITE_CORRUPT,
                      "the library is damaged: " + (verdict.empty() ? std::string() : verdict.front()));

    result.hasDownloaded = std::find(tables.begin(), tables.end(), "Downloaded") != tables.end();
    result.hasDownloading = std::find(tables.begin(), tables.end(), "Downloading") != tables.end();
    if (!result.hasDownloaded && !result.hasDownloading && !tables.empty()) {
        std::string names;
        for (const std::string &table : tables)
            names += (names.empty() ? "" : ", ") + table;
        return refuse(result, SQLITE_NOTADB, "not a library database (tables: " + names + ")");
    }
    if (result.hasDownloaded) {
        std::vector<std::string> columns;
        if (const int rc = column(db, "PRAGMA table_info(Downloaded)", &columns, 1); rc != SQLITE_OK)
            return refuse(result, rc, sqlite3_errmsg(db));
        for (const char *name : kBaseDownloadedColumns) {
            if (std::none_of(columns.begin(), columns.end(),
                             [name](const std::string &c) { return sameName(c, name); }))
                return refuse(result, SQLITE_NOTADB, std::string("the Downloaded table has no column ") + name);
        }
    }
    result.ok = true;
    return result;
}

} // namespace LibraryDatabaseCheck
