#include "MountedMedia.h"

#include "DeviceThumbnail.h"
#include "DurableRename.h"
#include "IM_Logger.h"
#include "ThreadAsyncTask.h"
#include "WorkingCopyName.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

struct Copies
{
    std::mutex mutex;
    MountedMedia::SyncFunction sync;
    QSet<QString> underWay; // temporary files being written now
};

Copies &copies()
{
    static Copies c;
    return c;
}

int syncToDisk(const QString &path, bool folder)
{
    MountedMedia::SyncFunction sync;
    {
        std::lock_guard lock(copies().mutex);
        sync = copies().sync;
    }
    if (sync)
        return sync(path, folder);
    const std::string native = QFile::encodeName(path).toStdString();
    return folder ? DurableRename::syncFolderOf(native) : DurableRename::syncFile(native);
}

QString canonicalName(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Names the temporary file of a copy while it is written, so that a clean-up leaves it alone.
class UnderWay
{
public:
    explicit UnderWay(const QString &path)
        : m_path(canonicalName(path))
    {
        std::lock_guard lock(copies().mutex);
        copies().underWay.insert(m_path);
    }
    ~UnderWay()
    {
        std::lock_guard lock(copies().mutex);
        copies().underWay.remove(m_path);
    }
    UnderWay(const UnderWay &) = delete;
    UnderWay &operator=(const UnderWay &) = delete;

private:
    const QString m_path;
};

} // namespace

MountedMedia::MountedMedia(qint64 id, QString path, bool video)
    : m_id(id)
    , m_path(std::move(path))
    , m_video(video)
{
}

QString MountedMedia::title() const
{
    return QFileInfo(m_path).completeBaseName();
}

qint64 MountedMedia::filesize() const
{
    return QFileInfo(m_path).size();
}

double MountedMedia::duration() const
{
    if (!m_video)
        return 0;
    std::call_once(m_durationOnce, [this] { m_duration = DeviceThumbnail::lengthOf(m_path); });
    return m_duration;
}

QDateTime MountedMedia::modifiedTime() const
{
    return QFileInfo(m_path).lastModified();
}

IAsyncTaskPtr MountedMedia::write(const QString &sourcePath, IAsyncTaskDelegate *delegate)
{
    if (!QFileInfo(sourcePath).isFile())
        return nullptr;
    std::shared_ptr<MountedMedia> self = shared_from_this();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    CopySource copySource;
    {
        std::lock_guard lock(m_mutex);
        copySource = m_copySource;
        m_lastReport = {};
    }
    return ThreadAsyncTask::run(
        [self, sourcePath, cancelled, copySource](const ThreadAsyncTask::Progress &progress) -> std::optional<int> {
            CopyReport report;
            const bool copied = copyFile(sourcePath, self->m_path, progress, cancelled.get(), copySource, &report);
            {
                std::lock_guard lock(self->m_mutex);
                self->m_lastReport = report;
            }
            if (!copied)
                return *cancelled ? 4 : 0;
            return std::nullopt;
        },
        delegate, cancelled);
}

bool MountedMedia::setCopySource(CopySource source)
{
    std::lock_guard lock(m_mutex);
    m_copySource = std::move(source);
    return true;
}

QString MountedMedia::writeNote() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReport.note;
}

bool MountedMedia::writeRanOutOfSpace() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReport.noSpace;
}

bool MountedMedia::writeFoundNameTaken() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReport.nameTaken;
}

namespace {

// Writes all of data to the descriptor: 0, or the errno value of the failure.
int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}

bool isOutOfSpace(int error)
{
    // A full disk, a quota, or a file larger than the file system (or the process) allows.
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

} // namespace

bool MountedMedia::copyFile(const QString &source, const QString &dest, const std::function<void(int)> &progress,
                            const std::atomic<bool> *stop, const CopySource &copySource, CopyReport *report)
{
    CopyReport ignored;
    CopyReport &said = report ? *report : ignored;
    std::unique_ptr<QIODevice> in;
    if (copySource)
        in = copySource(source, &said.note);
    if (!in)
        in = std::make_unique<QFile>(source);
    if (!in->isOpen() && !in->open(QIODevice::ReadOnly))
        return false;
    if (!QDir().mkpath(QFileInfo(dest).path()))
        return false;
    const QString partial = WorkingCopyName::forPath(dest);
    const UnderWay underWay(partial);
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return false;
    const auto abandon = [&out, &partial, &said](int error) {
        said.noSpace = isOutOfSpace(error);
        out.close();
        QFile::remove(partial);
        return false;
    };
    const qint64 size = in->size();
    const qint64 total = std::max<qint64>(size, 1);
    qint64 done = 0;
    int lastPercent = -1;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = in->read(buffer.data(), buffer.size());
        if (n < 0 || (stop && stop->load()))
            return abandon(0);
        if (n == 0)
            break;
        if (const int error = writeAll(out.handle(), buffer.constData(), n)) {
            IM_Logger::error(
                QStringLiteral("Could not write %1: %2").arg(partial, QString::fromLocal8Bit(std::strerror(error))));
            return abandon(error);
        }
        done += n;
        const int percent = int(done * 100 / total);
        if (percent != lastPercent && progress)
            progress(percent);
        lastPercent = percent;
    }
    if (done != size)
        return abandon(0);
    if (const int syncError = syncToDisk(partial, false)) {
        IM_Logger::error(
            QStringLiteral("Could not flush %1: %2").arg(partial, QString::fromLocal8Bit(std::strerror(syncError))));
        return abandon(syncError);
    }
    out.close();
    // Never over a file that took the name while the copy ran: that one is somebody else's.
    if (const int renameError = DurableRename::renameNoReplace(QFile::encodeName(partial).toStdString(),
                                                               QFile::encodeName(dest).toStdString())) {
        IM_Logger::error(QStringLiteral("Could not put %1 in place: %2")
                             .arg(dest, QString::fromLocal8Bit(std::strerror(renameError))));
        said.nameTaken = renameError == EEXIST;
        QFile::remove(partial);
        return false;
    }
    // Until its folder is flushed the new name may not survive the card being pulled.
    if (const int syncError = syncToDisk(dest, true)) {
        IM_Logger::error(QStringLiteral("Could not flush the folder of %1: %2")
                             .arg(dest, QString::fromLocal8Bit(std::strerror(syncError))));
        return false;
    }
    return true;
}

bool MountedMedia::isTemporaryName(const QString &fileName)
{
    return WorkingCopyName::isWorkingName(fileName);
}

int MountedMedia::removeLeftoverCopies(const QString &root)
{
    int removed = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isTemporaryName(it.fileName()))
            continue;
        {
            std::lock_guard lock(copies().mutex);
            if (copies().underWay.contains(canonicalName(path)))
                continue;
        }
        if (QFile::remove(path)) {
            ++removed;
            IM_Logger::info(QStringLiteral("Removed %1, left by a copy that did not end").arg(path));
        }
    }
    return removed;
}

void MountedMedia::setSyncFunctionForTesting(SyncFunction sync)
{
    std::lock_guard lock(copies().mutex);
    copies().sync = std::move(sync);
}

IAsyncTaskPtr MountedMedia::downloadThumbnail(const QString &picturePath, const QSize &size,
                                              IAsyncTaskDelegate *delegate)
{
    // The device's file is readable where it is mounted.
    const QString path = m_path;
    return DeviceThumbnail::start(
        picturePath, size,
        [path](const QString &, const DeviceThumbnail::Stopped &) {
            return DeviceThumbnail::Fetched {QFileInfo(path).isFile() ? path : QString(), false};
        },
        delegate);
}
