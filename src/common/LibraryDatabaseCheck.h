#pragma once

#include <string>

struct sqlite3;

// The one check of a Library.db, made by whoever opens it (the library or the download engine)
// before anything is written to it: a damaged file, or another program's database, is refused and
// left exactly as it is. Reads only.
namespace LibraryDatabaseCheck {

struct Result
{
    bool ok = false;
    bool busy = false; // another connection held the file locked beyond the busy timeout
    int code = 0; // SQLite's result code for the refusal
    std::string message; // why it was refused
    bool hasDownloaded = false; // which of the library's tables the file holds
    bool hasDownloading = false;
};

// The connection's busy timeout governs how long a locked file is waited for. An empty file is
// fine (it holds no table yet).
Result inspect(sqlite3 *db);

} // namespace LibraryDatabaseCheck
