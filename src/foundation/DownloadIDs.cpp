#include "DownloadIDs.h"

#include "AtomicFile.h"
#include "IM_Logger.h"
#include "NameHold.h"
#include "OwnFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace DownloadIDs {

namespace {

// How far the counter may lie above the library's stored IDs before it counts as damaged. It runs
// ahead of them by the ranges instances reserved and did not use (a few dozen a start) and by the IDs of
// downloads removed since; a million is far beyond that. Going on from the stored IDs is safe even then:
// what running instances hold lies just below the old counter, a million IDs away.
constexpr qint64 kFarAbove = 1 << 20;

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

// What a counter holds, as a person can read it in one line: printable ASCII as it is, any other byte
// (and the backslash) as an escape.
QString escapedBytes(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            text += QLatin1String("\\\\");
        else if (byte >= 0x20 && byte < 0x7f)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

// A counter holds a number of ten digits at most; more than this is damage whatever it holds.
constexpr qint64 kCounterReadLimit = 64;

// The next ID the counter at path gives out; 0 when it has none yet. A counter that is not what this
// code writes (damage, a hand edit) would stop every reservation or waste the range: one that is no
// whole number, lies outside the 32-bit range, or far above what the library holds (lowest, the first
// ID above its stored ones) is set aside beside itself for inspection, and the IDs go on from lowest.
qint64 readCounter(const QString &path, qint64 lowest)
{
    if (!QFileInfo::exists(path))
        return 0;
    // Never anything but a regular file: a FIFO would hold this thread, and the counter's hold with
    // it, for good. Anything else is set aside by the open, and the counter starts again.
    QString error;
    const std::unique_ptr<QFile> file = OwnFile::open(path, QIODevice::ReadOnly, &error);
    if (!file && !QFileInfo::exists(path))
        return 0;
    QByteArray text;
    qint64 next = 0;
    QString damage;
    if (!file) {
        damage = QStringLiteral("cannot be read (%1)").arg(error);
    } else {
        bool number = false;
        text = file->read(kCounterReadLimit).trimmed();
        next = text.toLongLong(&number);
        if (!number || !file->atEnd())
            damage = QStringLiteral("not a number");
        else if (next < 1 || next > qint64(std::numeric_limits<qint32>::max()) + 1)
            damage = QStringLiteral("outside the range of IDs");
        else if (next - lowest > kFarAbove)
            damage = QStringLiteral("far above the library's IDs (from %1)").arg(lowest);
    }
    if (damage.isEmpty())
        return next;
    const QString aside = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QFile damaged(path);
    const QString kept = damaged.rename(aside)
        ? QStringLiteral("kept as %1").arg(aside)
        : QStringLiteral("replaced, as it cannot be set aside (%1)").arg(damaged.errorString());
    // One pass over the pattern: the counter's text may itself hold "%1".
    IM_Logger::error(QStringLiteral("Download IDs: the counter %1 holds \"%2\", %3; %4; the IDs go on from %5")
                         .arg(path, escapedBytes(text.left(32)), damage, kept, QString::number(lowest)));
    return 0;
}

// Where the counter cannot be held or kept (the locks folder is not writable), the ranges this process
// handed out would be handed out again (the download queue keeps one ahead, the library takes IDs above
// its stored ones): until the counter is kept again, the IDs go on above every range this process
// reserved for the library, whatever the file says.
class ReservedHere
{
public:
    // The first ID of a range of count at least first, and above the ranges handed out here while the
    // counter was not kept.
    qint64 take(const QString &counter, qint64 first, qint32 count, bool kept)
    {
        std::lock_guard lock(m_mutex);
        Entry &entry = m_entries[counter];
        if (entry.unkept || !kept)
            first = std::max(first, entry.above);
        if (first + count - 1 <= std::numeric_limits<qint32>::max())
            entry.above = std::max(entry.above, first + count);
        entry.unkept = !kept;
        return first;
    }
    // The counter did not take what was just reserved.
    void notKept(const QString &counter)
    {
        std::lock_guard lock(m_mutex);
        m_entries[counter].unkept = true;
    }

private:
    struct Entry
    {
        qint64 above = 0;
        bool unkept = false;
    };
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};

ReservedHere &reservedHere()
{
    static ReservedHere instance;
    return instance;
}

} // namespace

QString counterPath(const QString &databasePath)
{
    return NameHold::locksFolder() + QLatin1Char('/') + counterName(databasePath);
}

qint32 reserve(const QString &databasePath, qint32 floor, qint32 count)
{
    constexpr qint64 kLimit = std::numeric_limits<qint32>::max();
    count = std::max(count, 1);
    const qint64 lowest = std::max<qint64>(floor, 1);
    const auto range = [&](qint64 first) { return first + count - 1 <= kLimit ? qint32(first) : -1; };

    const QString counterPath = DownloadIDs::counterPath(databasePath);
    // Held only while the counter is read and written: another instance waits that long at most. The
    // file held stays (a lock file that its holder removes could be held by two at once, each on its
    // own copy), and it is not a ".lock" file, which the sweep of the locks folder would remove.
    const int fd = OwnFile::openDescriptor(counterPath + QStringLiteral(".held"), O_RDWR | O_CREAT);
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
        return range(reservedHere().take(counterPath, lowest, count, false));
    }
    const qint64 first
        = reservedHere().take(counterPath, std::max(lowest, readCounter(counterPath, lowest)), count, true);
    const qint32 result = range(first);
    if (result < 0) {
        IM_Logger::error(QStringLiteral("Download IDs: no ID left above %1").arg(first));
        return -1;
    }
    QString error;
    if (!writeFileAtomically(counterPath, QByteArray::number(first + count), &error)) {
        IM_Logger::error(QStringLiteral("Download IDs: cannot keep the counter %1: %2").arg(counterPath, error));
        reservedHere().notKept(counterPath);
    }
    return result;
}

} // namespace DownloadIDs
