#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QFile;

// The files the application keeps for itself (its log, settings, library, counters, lists and caches)
// are opened through here, so that something else found under one of their names cannot stop it. A
// FIFO blocks whoever opens it until a writer or reader comes, and a link to a device (/dev/zero) has
// no end to read: either would stop a start, a thread holding a lock, or the quit that waits for it.
//
// So a name is opened without blocking and used only when it is a regular file (a link to a regular
// file is followed, as a person who keeps a file elsewhere expects). Anything else but a folder is set
// aside under "<name>.not-a-file-<time>", with one log line, and the name is free for a new file: a
// link that names nothing included (a file created through it would land outside the app's folders).
// A file the app may not open is set aside too, as "<name>.no-permission-<time>". A folder, or a thing
// that cannot be moved, is left alone (one log line too) and the call fails. What is read is read
// within a bound. What was set aside is remembered for the run, for the page that tells the person.
namespace OwnFile {

// Sets aside what is at path when it is neither a regular file nor a folder (following links; a link
// that names nothing is set aside as well). True when the path is now free or a regular file (a
// folder there gives false).
bool clearSpecial(const QString &path);

// Sets aside whatever is at path, a regular file too (a folder is left, with one log line, as above).
// For a name the app keeps something other than a file under (a socket): what else lies there is set
// aside rather than removed. True when the name is free now.
bool setAsideWhatever(const QString &path);

// The same, a folder too: for a name under which the app never keeps a folder and where one left would
// stop it for good (its single-instance socket). True when the name is free now.
bool setAsideEvenAFolder(const QString &path);

// Whether something is at path for a read of a file the app keeps only when it is there: what is
// neither a regular file nor a folder is set aside first, as the read would, so that a link that names
// nothing (to which QFileInfo::exists() says no) is not left in place for good. So is a file that may
// not be opened, as the read would set it aside.
bool present(const QString &path);

// As clearSpecial() for an SQLite database at path and the files SQLite keeps beside it ("-journal",
// "-wal", "-shm"), which it opens itself, blocking. A regular file among them that may not be read is
// left for the library to report, and so is a link at path to a database that cannot be reached (a
// library kept on a disk that is not mounted). True when the database's own name is usable.
bool clearSpecialDatabase(const QString &path);

// Opens path (mode as for QFile; WriteOnly creates a missing file, private to the user) once it is a
// regular file; null with *error otherwise. A non-regular thing there is dealt with as above first.
std::unique_ptr<QFile> open(const QString &path, QIODevice::OpenMode mode, QString *error = nullptr);

// As open(), as a descriptor (flags as for ::open; O_NONBLOCK is cleared again once it is a regular
// file); -1 with errno set otherwise (ENODEV when the thing there is not a regular file).
int openDescriptor(const QString &path, int flags, unsigned mode = 0600);

// The whole file, when it is a regular file of at most limit bytes; nullopt with *error otherwise
// (a missing file included: *missing tells that case apart, and so it tells when what was there was
// set aside).
std::optional<QByteArray> read(const QString &path, qint64 limit, QString *error = nullptr, bool *missing = nullptr);

// A file that is not the app's own (one the person chose): read as read() does, without blocking and
// within the bound, but anything other than a regular file is refused and left where it is and as it
// is; *error says why.
std::optional<QByteArray> readOther(const QString &path, qint64 limit, QString *error = nullptr);

// A path read back from stored data (a record, a list, a journal, a setting) is a claim: a record carried
// over from another machine, damaged or edited may name any file of the person's. What such a path names
// is removed or moved only here, and only inside the app's own folders (AppPaths::isOwnPath), or inside
// within when the caller names a folder of its own it keeps elsewhere (a download's partial folder); and
// only when no folder between that bound and the thing is a link (one laid there would lead the act out
// of them). Anything else is left where it is and as it is, with one log line. A link is acted on as the
// link, never through it. What the person asks to delete goes to the Trash instead (FileOperations).

// Whether what path names is the app's to remove or move, as above (one log line when not).
bool storedPathIsOwn(const QString &path, const QString &within = QString());

// Removes what is at path (a file, a link, a FIFO, anything but a folder, which is left with one log
// line). True when nothing is there now.
bool removeStored(const QString &path, const QString &within = QString());

// Removes the folder at path with everything in it (what lies in it is removed, links as links, never
// followed). True when nothing is there now.
bool removeStoredFolder(const QString &path, const QString &within = QString());

// Removes the folder at path when it is empty. True when nothing is there now.
bool removeStoredEmptyFolder(const QString &path, const QString &within = QString());

// Moves what is at from (a stored path, bounded as above) to the name to, never over anything there.
// True when it was moved.
bool moveStoredOut(const QString &from, const QString &to, const QString &within = QString());

// Renames from to to, unless something is at to already (false with errno EEXIST then), also on a file
// system that cannot refuse to replace.
bool renameNew(const QString &from, const QString &to);

// Something set aside in place of one of the app's files: where it was, where it is kept now, and what
// it was (in the log's words).
struct SetAside
{
    QString path;
    QString keptAs;
    QString what;
};

// What was set aside this run from a name that starts with prefix, in the order it was set aside.
QList<SetAside> setAsideThisRun(const QString &prefix);

// Tells of a file of the app's set aside by other means (a damaged one), as this layer's own.
void noteSetAside(const SetAside &what);

} // namespace OwnFile
