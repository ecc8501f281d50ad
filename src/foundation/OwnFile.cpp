#include "OwnFile.h"

#include "AppPaths.h"
#include "IM_Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnFile {

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("not a regular file");
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Whether a thing left at path was told of before: it is told once a run, however often the name is
// opened (a log line for every attempt would come back here for the log itself, without end).
bool toldBefore(const QString &path)
{
    static std::mutex mutex;
    static QSet<QString> told;
    std::lock_guard lock(mutex);
    return !told.contains(path) ? (told.insert(path), false) : true;
}

// What is at path, in words for the log: its kind (following links), and whether it is a link.
QString describe(const QString &path, const QString &kind)
{
    struct stat link
    {
    };
    const bool linked = ::lstat(QFile::encodeName(path).constData(), &link) == 0 && S_ISLNK(link.st_mode);
    return linked ? QStringLiteral("a link to %1").arg(kind) : kind;
}

std::mutex &setAsideMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Guarded by setAsideMutex(). Things set aside are few (each one was a fault): kept for the run.
QList<SetAside> &setAsideSoFar()
{
    static QList<SetAside> list;
    return list;
}

// Moves the thing at path (described by what) out of the way under "<path>.<marker>-<time>", or leaves
// it (a folder, or when it cannot be moved); one log line either way. True when the name is free now.
bool setAside(const QString &path, const QString &what, bool folder,
              const QString &marker = QStringLiteral("not-a-file"))
{
    if (folder) {
        if (!toldBefore(path))
            IM_Logger::error(QStringLiteral("%1 is %2: left as it is").arg(path, what));
        return false;
    }
    // A link is moved as the link: what it names stays untouched.
    const QString aside = path + QLatin1Char('.') + marker + QLatin1Char('-')
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    int error = 0;
    {
        // The move and its note as one step: whoever finds the name free (another thread opening the
        // same file) finds the note too, once it asks.
        std::lock_guard lock(setAsideMutex());
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
            error = errno;
        else
            setAsideSoFar().append({path, aside, what});
    }
    if (error != 0) {
        if (!toldBefore(path))
            IM_Logger::error(QStringLiteral("%1 is %2: left as it is, as it cannot be set aside (%3)")
                                 .arg(path, what, errnoText(error)));
        return false;
    }
    IM_Logger::error(QStringLiteral("%1 was %2: set aside as %3").arg(path, what, aside));
    return true;
}

bool setAside(const QString &path, mode_t mode)
{
    return setAside(path, describe(path, kindOf(mode)) + QStringLiteral(", not a regular file"), S_ISDIR(mode));
}

// A file of ours that we may not open (error, from an open that failed) would stop every use of it for
// good: it is set aside (kept for the person to look into) and a new one may take its place. True when
// it was.
bool setAsideForbidden(const QString &path, int error)
{
    struct stat st
    {
    };
    return (error == EACCES || error == EPERM) && ::lstat(QFile::encodeName(path).constData(), &st) == 0
        && setAside(path, describe(path, QStringLiteral("a file that cannot be opened (%1)").arg(errnoText(error))),
                    false, QStringLiteral("no-permission"));
}

int openFlags(QIODevice::OpenMode mode)
{
    int flags = 0;
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags = O_RDWR | O_CREAT;
    else if (mode & QIODevice::WriteOnly)
        flags = O_WRONLY | O_CREAT;
    else
        flags = O_RDONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    // As QFile does: writing alone, not appending, replaces what was there.
    if ((mode & QIODevice::Truncate)
        || ((mode & QIODevice::WriteOnly) && !(mode & (QIODevice::ReadOnly | QIODevice::Append))))
        flags |= O_TRUNC;
    if (mode & QIODevice::ExistingOnly)
        flags &= ~O_CREAT;
    return flags;
}

} // namespace

bool clearSpecial(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return true; // nothing there
    // A link that names nothing (or nothing that can be reached) is no file either: a file created
    // through it would land wherever the link points, outside the app's folders.
    if (S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0) {
        const int error = errno;
        return setAside(
            path,
            QStringLiteral("a link to %1 that names no file (%2)").arg(QFile::symLinkTarget(path), errnoText(error)),
            false);
    }
    return S_ISREG(st.st_mode) || setAside(path, st.st_mode);
}

bool setAsideWhatever(const QString &path)
{
    // What is no regular file is dealt with as everywhere else; a regular file (or a link to one) is
    // what is left.
    if (!clearSpecial(path))
        return false;
    struct stat st
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) != 0
        || setAside(path, describe(path, QStringLiteral("a regular file")), false);
}

bool setAsideEvenAFolder(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return setAside(path, kindOf(st.st_mode), false);
    return setAsideWhatever(path);
}

bool present(const QString &path)
{
    clearSpecial(path);
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) != 0)
        return false;
    // A file that may not be opened is set aside by the read that follows, after the caller was told it
    // is there: a picture made again only when one is missing would then never be made. It is set aside
    // here instead, as the read would, and counts as nothing there.
    if (::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        else if (setAsideForbidden(path, errno))
            return false;
    }
    return true;
}

bool clearSpecialDatabase(const QString &path)
{
    // A regular file among them that may not be read stays where it is: the library holds the person's
    // records, which a file set aside would hide from them for good. The library tells on screen why it
    // cannot be read or saved, and everything comes back once the cause (a permission, a disk mounted
    // read-only) is mended.
    for (const char *companion : {"-journal", "-wal", "-shm"})
        clearSpecial(path + QLatin1String(companion));
    // So does a link to a library that cannot be reached: it is how a library kept on another disk looks
    // while that disk is not mounted. Set aside, it would be replaced by an empty library, and the
    // person's would not come back with the disk. Nothing is created through it either (SQLite is not
    // let open it while the library names its file missing).
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
        return false;
    return clearSpecial(path);
}

int openDescriptor(const QString &path, int flags, unsigned mode)
{
    const QByteArray native = QFile::encodeName(path);
    // A few times at most: something set aside may be put back at once by another program.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Looked at before it is opened, so that no device is opened at all; checked again on the
        // descriptor, as the name may change in between.
        if (!clearSpecial(path)) {
            errno = ENODEV;
            return -1;
        }
        // A missing file is created only where nothing is, not even a link: one laid there meanwhile
        // would have the file made wherever it points (O_EXCL never follows a link).
        const bool create = (flags & O_CREAT) && !(flags & O_EXCL);
        int fd = ::open(native.constData(), (create ? flags & ~O_CREAT : flags) | O_NONBLOCK | O_CLOEXEC, mode);
        if (fd < 0 && errno == ENOENT && create)
            fd = ::open(native.constData(), flags | O_EXCL | O_NONBLOCK | O_CLOEXEC, mode);
        if (fd < 0) {
            const int error = errno;
            // A FIFO or socket put there meanwhile refuses a non-blocking writer (ENXIO), and a link
            // or file may have come between the two opens: look again.
            if (error == ENXIO || (create && error == EEXIST) || setAsideForbidden(path, error))
                continue;
            errno = error;
            return -1;
        }
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        ::close(fd);
    }
    errno = ENODEV;
    return -1;
}

std::unique_ptr<QFile> open(const QString &path, QIODevice::OpenMode mode, QString *error)
{
    const int fd = openDescriptor(path, openFlags(mode));
    if (fd < 0) {
        const int why = errno;
        if (error)
            *error = why == ENODEV ? QStringLiteral("not a regular file") : errnoText(why);
        return nullptr;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = file->errorString();
        ::close(fd);
        return nullptr;
    }
    return file;
}

namespace {

// The whole file open at fd (taken over), when it is at most limit bytes; nullopt with *error otherwise.
std::optional<QByteArray> readWhole(int fd, qint64 limit, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(limit);
    if (file.size() > limit)
        return fail(tooLarge);
    // The file may grow while it is read: never past the bound.
    QByteArray data;
    while (data.size() <= limit) {
        const QByteArray chunk = file.read(std::min<qint64>(64 * 1024, limit + 1 - data.size()));
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (data.size() > limit)
        return fail(tooLarge);
    return data;
}

} // namespace

std::optional<QByteArray> read(const QString &path, qint64 limit, QString *error, bool *missing)
{
    if (missing)
        *missing = false;
    const int fd = openDescriptor(path, O_RDONLY);
    if (fd < 0) {
        const int why = errno;
        if (missing)
            *missing = why == ENOENT;
        if (error)
            *error = why == ENODEV ? QStringLiteral("not a regular file") : errnoText(why);
        return std::nullopt;
    }
    return readWhole(fd, limit, error);
}

void noteSetAside(const SetAside &what)
{
    std::lock_guard lock(setAsideMutex());
    setAsideSoFar().append(what);
}

QList<SetAside> setAsideThisRun(const QString &prefix)
{
    std::lock_guard lock(setAsideMutex());
    QList<SetAside> found;
    for (const SetAside &what : std::as_const(setAsideSoFar())) {
        if (what.path.startsWith(prefix))
            found.append(what);
    }
    return found;
}

std::optional<QByteArray> readOther(const QString &path, qint64 limit, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QByteArray native = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(native.constData(), &st) != 0)
        return fail(errnoText(errno));
    // Looked at before it is opened, so that no device is opened at all; checked again on the
    // descriptor, as the name may change in between.
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("%1, not a regular file").arg(describe(path, kindOf(st.st_mode))));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errnoText(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return readWhole(fd, limit, error);
}

namespace {

// Whether the cleaned path lies inside the bound: the app's own folders, or the folder within.
bool insideBound(const QString &clean, const QString &within)
{
    if (within.isEmpty())
        return AppPaths::isOwnPath(clean);
    const QString folder = QDir::cleanPath(within);
    return QDir::isAbsolutePath(folder) && folder != QLatin1String("/") && clean.startsWith(folder + QLatin1Char('/'));
}

// Whether what a stored path names may be removed or moved (see removeStored()); one log line when not.
bool mayActOn(const QString &path, const QString &within)
{
    const QString clean = QDir::cleanPath(path);
    QString why;
    if (!QDir::isAbsolutePath(clean) || !insideBound(clean, within)) {
        why = QStringLiteral("it lies outside the app's own folders");
    } else {
        // The bound itself may be a link (a folder the person keeps on another disk); nothing below it.
        for (QString folder = clean.section(QLatin1Char('/'), 0, -2); insideBound(folder, within);
             folder = folder.section(QLatin1Char('/'), 0, -2)) {
            struct stat st
            {
            };
            if (::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
                why = QStringLiteral("%1 on its way is a link").arg(folder);
                break;
            }
        }
    }
    if (why.isEmpty())
        return true;
    if (!toldBefore(path))
        IM_Logger::error(QStringLiteral("%1, named by the app's stored data, is left as it is: %2").arg(path, why));
    return false;
}

// Removes everything in the folder open at fd (taken over), links and other things as themselves.
bool emptyFolder(int fd)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool emptied = true;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st
        {
        };
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int inner = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            emptied = inner >= 0 && emptyFolder(inner) && ::unlinkat(fd, name, AT_REMOVEDIR) == 0 && emptied;
        } else {
            emptied = ::unlinkat(fd, name, 0) == 0 && emptied;
        }
    }
    ::closedir(dir);
    return emptied;
}

// Whether nothing is at a stored path, so that there is nothing to act on. A relative path is never
// looked up: it would name something in whatever folder the process is in, and mayActOn() refuses it
// with its log line instead.
bool storedThingMissing(const QString &path, struct stat *st)
{
    return path.isEmpty() || (QDir::isAbsolutePath(path) && ::lstat(QFile::encodeName(path).constData(), st) != 0);
}

void tellNotRemoved(const QString &path, int error)
{
    IM_Logger::error(QStringLiteral("Cannot remove %1: %2").arg(path, errnoText(error)));
}

} // namespace

bool storedPathIsOwn(const QString &path, const QString &within)
{
    return mayActOn(path, within);
}

bool removeStored(const QString &path, const QString &within)
{
    struct stat st
    {
    };
    if (storedThingMissing(path, &st))
        return true;
    if (!mayActOn(path, within))
        return false;
    if (S_ISDIR(st.st_mode)) {
        if (!toldBefore(path))
            IM_Logger::error(QStringLiteral("%1 is a folder where a file was kept: left as it is").arg(path));
        return false;
    }
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    tellNotRemoved(path, errno);
    return false;
}

bool removeStoredFolder(const QString &path, const QString &within)
{
    struct stat st
    {
    };
    if (storedThingMissing(path, &st))
        return true;
    if (!mayActOn(path, within))
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (!S_ISDIR(st.st_mode))
        return ::unlink(native.constData()) == 0 || errno == ENOENT;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !emptyFolder(fd) || ::rmdir(native.constData()) != 0) {
        tellNotRemoved(path, errno);
        return false;
    }
    return true;
}

bool removeStoredEmptyFolder(const QString &path, const QString &within)
{
    struct stat st
    {
    };
    if (storedThingMissing(path, &st))
        return true;
    return mayActOn(path, within) && S_ISDIR(st.st_mode) && ::rmdir(QFile::encodeName(path).constData()) == 0;
}

bool moveStoredOut(const QString &from, const QString &to, const QString &within)
{
    struct stat st
    {
    };
    if (storedThingMissing(from, &st) || !mayActOn(from, within))
        return false;
    return renameNew(from, to);
}

bool renameNew(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // A file system that cannot refuse to replace: looked at first instead.
    struct stat st
    {
    };
    if (::lstat(target.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

} // namespace OwnFile
