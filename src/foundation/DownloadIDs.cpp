#include "DownloadIDs.h"

#include "AtomicFile.h"
#include "IM_Logger.h"
#include "NameHold.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace DownloadIDs {

namespace {

// One name per library file, the same for every instance that opens it under any spelling of its path.
QString counterName(const QString &databasePath)
{
    const QFileInfo file(databasePath);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString path = (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') + file.fileName();
    return QStringLiteral("download-ids-")
        + QString::fromLatin1(
               QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex().left(24));
}

} // namespace

qint32 reserve(const QString &databasePath, qint32 floor, qint32 count)
{
    constexpr qint64 kLimit = std::numeric_limits<qint32>::max();
    count = std::max(count, 1);
    const qint64 lowest = std::max<qint64>(floor, 1);
    const auto range = [&](qint64 first) { return first + count - 1 <= kLimit ? qint32(first) : -1; };

    const QString counterPath = NameHold::locksFolder() + QLatin1Char('/') + counterName(databasePath);
    // Held only while the counter is read and written: another instance waits that long at most. The
    // file held stays (a lock file that its holder removes could be held by two at once, each on its
    // own copy), and it is not a ".lock" file, which the sweep of the locks folder would remove.
    const int fd = ::open(QFile::encodeName(counterPath + QStringLiteral(".held")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const struct Close
    {
        int fd;
        ~Close()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer {fd};
    int locked = -1;
    while (fd >= 0 && (locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) { }
    if (locked != 0) {
        IM_Logger::error(QStringLiteral("Download IDs: cannot hold the counter %1").arg(counterPath));
        return range(lowest);
    }
    QFile file(counterPath);
    bool read = false;
    const qint64 next = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong(&read) : 0;
    const qint64 first = std::max(lowest, read ? next : 0);
    const qint32 result = range(first);
    if (result < 0) {
        IM_Logger::error(QStringLiteral("Download IDs: no ID left above %1").arg(first));
        return -1;
    }
    QString error;
    if (!writeFileAtomically(counterPath, QByteArray::number(first + count), &error))
        IM_Logger::error(QStringLiteral("Download IDs: cannot keep the counter %1: %2").arg(counterPath, error));
    return result;
}

} // namespace DownloadIDs
