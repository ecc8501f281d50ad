#include "NameHold.h"

#include "AppPaths.h"
#include "OwnFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kLockSuffix = QStringLiteral(".lock");
constexpr QDir::Filters kEverything = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden;

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

} // namespace

NameHold::~NameHold()
{
    release();
}

NameHold::NameHold(NameHold &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path))
    , m_exclusive(other.m_exclusive)
{
}

NameHold &NameHold::operator=(NameHold &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_exclusive = other.m_exclusive;
    }
    return *this;
}

QString NameHold::locksFolder()
{
    const QString folder = QFileInfo(AppPaths::temporaryFolder()).absolutePath() + QStringLiteral("/Locks");
    AppPaths::ensurePrivateFolder(folder);
    return folder;
}

NameHold NameHold::tryTake(const QString &name, Kind kind, Failure *failure)
{
    if (!isPlainName(name)) {
        if (failure)
            *failure = Failure::CannotHold;
        return {};
    }
    const QString folder = locksFolder();
    return onFile(folder + QLatin1Char('/') + name + kLockSuffix, kind, false, failure);
}

NameHold NameHold::onFile(const QString &path, Kind kind, bool wait, Failure *failure)
{
    const auto fail = [failure](Failure why) {
        if (failure)
            *failure = why;
        return NameHold();
    };
    const QByteArray native = QFile::encodeName(path);
    const int operation = (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
    // A lock taken on a file that an exclusive holder unlinked meanwhile holds nothing: then the
    // file is opened again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Only a regular file is held: a FIFO put there would stop the open for good.
        int fd = OwnFile::openDescriptor(path, O_RDWR | O_CREAT);
        // A folder that takes no new file may still hold the lock file of a live holder.
        if (fd < 0 && errno != ENODEV)
            fd = OwnFile::openDescriptor(path, O_RDONLY);
        if (fd < 0)
            return fail(Failure::CannotHold);
        if (::flock(fd, operation) != 0) {
            const int error = errno;
            ::close(fd);
            return fail(error == EWOULDBLOCK ? Failure::HeldByAnother : Failure::CannotHold);
        }
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev) {
            NameHold hold;
            hold.m_fd = fd;
            hold.m_path = path;
            hold.m_exclusive = kind == Kind::Exclusive;
            if (failure)
                *failure = Failure::None;
            return hold;
        }
        ::close(fd);
    }
    // Replaced each time by another holder's new file: someone else is at it.
    return fail(Failure::HeldByAnother);
}

void NameHold::release()
{
    if (m_fd < 0)
        return;
    // Only an exclusive holder knows nobody else holds the file it removes.
    if (m_exclusive)
        QFile::remove(m_path);
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

int NameHold::removeUnheldLocks()
{
    const QDir folder(locksFolder());
    int removed = 0;
    // Whatever else lies under a lock's name (a FIFO, a link that names nothing, a folder) is met too:
    // the hold sets it aside, or tells of a folder.
    for (const QString &name : folder.entryList({QStringLiteral("*") + kLockSuffix}, kEverything)) {
        NameHold hold = onFile(folder.filePath(name), Kind::Exclusive, false);
        if (hold) {
            hold.release();
            ++removed;
        }
    }
    return removed;
}
