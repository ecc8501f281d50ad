#pragma once

#include <string>

class LibraryBusyWait;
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

// What on disk keeps the library from being written: its folder, the file, or one of the files SQLite
// keeps beside it ("-journal", "-wal", "-shm").
struct Obstacle
{
    enum class Kind {
        None,
        FolderMissing, // the folder is not there, and cannot be made
        NotAFolder, // something else stands where the folder belongs
        FolderReadOnly, // nothing can be made or renamed in the folder
        NotReadable,
        ReadOnly,
        IsFolder,
        NotAFile, // a FIFO, a socket, a device
        DanglingLink, // a symbolic link to nothing (detail says where it points)
        Refused, // SQLite refused to write the file for a reason not seen on disk (detail says which)
    };
    Kind kind = Kind::None;
    std::string path; // the folder or file named
    std::string detail; // SQLite's words, for Refused; where the link points, for DanglingLink

    explicit operator bool() const { return kind != Kind::None; }
    // The words, in English, with "%1" standing for the path and "%2" for the detail: the log writes
    // them as they are, the screen shows them translated.
    const char *pattern() const;
    std::string text() const;
};

// Looks at the folder, the file and the files beside it, in that order; the first obstacle found.
// A file that does not exist yet is none (it will be made) unless its folder is not writable.
Obstacle findObstacle(const std::string &databasePath);

// Opens the library at databasePath for reading only, leaving every file as it is: a file SQLite
// cannot read as it stands (no journal or shared memory can be made beside it, or a folder is in
// their place) is read as it was last written whole. On success *db is an open connection the caller
// closes, waiting for a held file by wait; the result says what inspect found (on failure *db is
// null).
Result openReadOnly(const std::string &databasePath, sqlite3 **db, LibraryBusyWait &wait);

} // namespace LibraryDatabaseCheck
