/*
 * Handles media files on a mounted device through ordinary file calls and copies local files onto
 * it. A write runs as a task: the data goes to a temporary file, is flushed and renamed into place
 * without replacing anything, and then the folder is flushed. The outcome is gathered in a
 * CopyReport that the entry keeps for its getters, and a refused name leads to a second try under
 * a fitting one. Temporary files being written are registered in state shared by the process, so
 * that removeLeftoverCopies passes over them.
 */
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

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// State shared by the copies of the process; mutex guards the other fields. An empty sync or
// create function means the real system calls are used.
struct Copies
{
    std::mutex mutex;
    MountedMedia::SyncFunction sync;
    MountedMedia::CreateFunction create;
    QSet<QString> underWay; // temporary files being written now
};

Copies &copies()
{
    static Copies c;
    return c;
}

int syncToDisk(const QString &path, bool folder)
{
    // The function is copied out so that the lock is not held during a flush, which can take long
    // and would hold up every copy that starts or ends meanwhile.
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

// Creates the file for writing, never over an existing one: its descriptor, or -1 with errno set.
int createNew(const QString &path)
{
    MountedMedia::CreateFunction create;
    {
        std::lock_guard lock(copies().mutex);
        create = copies().create;
    }
    if (create) {
        // The replacement function answers 0 to let the real creation go on, or an errno value to
        // fail with.
        if (const int refused = create(path)) {
            errno = refused;
            return -1;
        }
    }
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Whether the file system that holds path (or its nearest existing folder) is mounted read-only.
bool onReadOnlyMount(const QString &path)
{
    QFileInfo at(path);
    // The target may not exist yet, so the walk goes up: for "/media/card/new/a.mp3" without a
    // "new" folder, "/media/card" is asked. A failing statvfs counts as not read-only.
    while (!at.exists() && !at.isRoot() && at.absolutePath() != at.absoluteFilePath())
        at = QFileInfo(at.absolutePath());
    struct statvfs volume
    {
    };
    return ::statvfs(QFile::encodeName(at.absoluteFilePath()).constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY);
}

// Gives both sides of the underWay lookup one spelling: "/card/x/../a" becomes "/card/a". Symbolic
// links are not resolved.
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
    return QFileInfo(path()).completeBaseName();
}

qint64 MountedMedia::filesize() const
{
    return QFileInfo(path()).size();
}

double MountedMedia::duration() const
{
    if (!m_video)
        return 0;
    // Measured on the first call and then kept for the entry's lifetime; call_once makes other
    // threads wait for that one result.
    std::call_once(m_durationOnce, [this] { m_duration = DeviceThumbnail::lengthOf(path()); });
    return m_duration;
}

QDateTime MountedMedia::modifiedTime() const
{
    return QFileInfo(path()).lastModified();
}

// Starts the copy and returns its task, or null when the source is not a file. The task ends with
// no value on success, with 4 when cancelled and with 0 on any other failure.
IAsyncTaskPtr MountedMedia::write(const QString &sourcePath, IAsyncTaskDelegate *delegate)
{
    if (!QFileInfo(sourcePath).isFile())
        return nullptr;
    std::shared_ptr<MountedMedia> self = shared_from_this();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    CopySource copySource;
    {
        // Taken once under the lock, so a setCopySource during the copy only affects a later
        // write. Clearing the report keeps an earlier failure from being read as this write's.
        std::lock_guard lock(m_mutex);
        copySource = m_copySource;
        m_lastReport = {};
    }
    return ThreadAsyncTask::run(
        [self, sourcePath, cancelled, copySource](const ThreadAsyncTask::Progress &progress) -> std::optional<int> {
            CopyReport report;
            const QString wanted = self->path();
            bool copied = copyFile(sourcePath, wanted, progress, cancelled.get(), copySource, &report);
            if (!copied && report.refusedName && !*cancelled) {
                // A name the card's file system cannot hold (a FAT card and a ":" in it): the file goes
                // under the nearest name it can hold, and the entry takes that name.
                report.refusedPath = wanted;
                const QString fitting = fittingPath(wanted);
                // fittingPath gives back the same path when there is nothing to change; then no
                // second try is made and the first report stands.
                if (fitting != wanted) {
                    CopyReport second;
                    copied = copyFile(sourcePath, fitting, progress, cancelled.get(), copySource, &second);
                    // A suspected refusal is the name's only when the fitting name goes through.
                    second.refusedName = copied || !report.refusedNameSuspected;
                    // After EINVAL the refusal is certain and stays reported even if the second
                    // copy fails. After EPERM a failed second copy clears both fields, and the
                    // write counts as an ordinary failure.
                    second.refusedPath = second.refusedName ? wanted : QString();
                    if (copied) {
                        second.savedAs = fitting;
                        IM_Logger::info(
                            QStringLiteral("%1 was saved as %2: the device cannot hold its name").arg(wanted, fitting));
                    }
                    report = second;
                }
            }
            {
                std::lock_guard lock(self->m_mutex);
                self->m_lastReport = report;
                // savedAs is set only when the second copy succeeded, so the entry never moves to
                // a name that was not written.
                if (!report.savedAs.isEmpty())
                    self->m_path = report.savedAs;
            }
            if (!copied)
                return *cancelled ? 4 : 0;
            return std::nullopt;
        },
        delegate, cancelled);
}

QString MountedMedia::path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

QString MountedMedia::fittingPath(const QString &path)
{
    const QFileInfo info(path);
    // What FAT file systems refuse in a name: these characters, control characters, and dots or blanks
    // at its end.
    static const QString kRefused = QStringLiteral("\"*/:<>?\\|");
    // Only the part before the last dot is changed: "Live: who?.mp3" becomes "Live_ who_.mp3".
    QString base = info.completeBaseName();
    for (QChar &c : base) {
        if (kRefused.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    // "Intro...mp3" has the base "Intro.." and becomes "Intro.mp3"; a base of nothing but dots
    // ends up empty and is replaced by "_" below.
    while (base.endsWith(QLatin1Char('.')) || base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("_");
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString fitting = info.dir().filePath(base + suffix);
    // With "a_b.mp3" and "a_b (1).mp3" already there, the result is "a_b (2).mp3". A path that
    // needed no change is returned as it is, even when its file exists.
    for (int n = 1; QFileInfo::exists(fitting) && fitting != path; ++n)
        fitting = info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
    return fitting;
}

bool MountedMedia::setCopySource(CopySource source)
{
    std::lock_guard lock(m_mutex);
    m_copySource = std::move(source);
    return true;
}

// Describes the last finished write; write empties it at the start, so during a copy the getters
// below report nothing.
MountedMedia::CopyReport MountedMedia::lastReport() const
{
    std::lock_guard lock(m_mutex);
    return m_lastReport;
}

QString MountedMedia::writeNote() const
{
    return lastReport().note;
}

bool MountedMedia::writeRanOutOfSpace() const
{
    return lastReport().noSpace;
}

bool MountedMedia::writeFoundNameTaken() const
{
    return lastReport().nameTaken;
}

bool MountedMedia::writeFoundReadOnly() const
{
    return lastReport().readOnly;
}

QString MountedMedia::writeRefusedName() const
{
    return lastReport().refusedPath;
}

QString MountedMedia::writeSavedAs() const
{
    return lastReport().savedAs;
}

namespace {

// Writes all of data to the descriptor: 0, or the errno value of the failure.
int writeAll(int fd, const char *data, qint64 size)
{
    // write may take fewer bytes than offered: if 600 of 1000 are taken, the next round offers the
    // remaining 400. An interrupted call is repeated with the same bytes.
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

// Returns true only once the data and the new name are both flushed. progress may be empty, and
// stop and report may be null; the reasons for a failure then go only to the log.
bool MountedMedia::copyFile(const QString &source, const QString &dest, const std::function<void(int)> &progress,
                            const std::atomic<bool> *stop, const CopySource &copySource, CopyReport *report)
{
    CopyReport ignored;
    CopyReport &said = report ? *report : ignored;
    std::unique_ptr<QIODevice> in;
    if (copySource)
        in = copySource(source, &said.note);
    // Without a copy source, or when it returns null, the plain file is read. A device it returns
    // may already be open.
    if (!in)
        in = std::make_unique<QFile>(source);
    if (!in->isOpen() && !in->open(QIODevice::ReadOnly))
        return false;
    if (!QDir().mkpath(QFileInfo(dest).path())) {
        said.readOnly = onReadOnlyMount(dest);
        IM_Logger::error(QStringLiteral("Could not make the folder of %1%2")
                             .arg(dest, said.readOnly ? QStringLiteral(": it is on a read-only mount") : QString()));
        return false;
    }
    const QString partial = WorkingCopyName::forPath(dest);
    // Registered before the file exists, so that a clean-up running at the same time finds it
    // listed. The registration ends when the function returns, after the file was removed or
    // renamed.
    const UnderWay underWay(partial);
    QFile out;
    const int fd = createNew(partial);
    if (fd < 0) {
        // Saved at once, because the logging that follows may change errno.
        const int error = errno;
        IM_Logger::error(
            QStringLiteral("Could not create %1: %2").arg(partial, QString::fromLocal8Bit(std::strerror(error))));
        said.readOnly = error == EROFS || onReadOnlyMount(partial);
        // The kernel's FAT driver refuses a name it cannot hold with EINVAL; drivers that run as a user
        // program (a FAT card mounted through FUSE) answer EPERM, which may as well mean the folder is
        // closed: the name is then only suspected, when it holds what such cards refuse.
        said.refusedNameSuspected = error == EPERM && !said.readOnly && fittingPath(dest) != dest;
        said.refusedName = error == EINVAL || said.refusedNameSuspected;
        return false;
    }
    // On success out owns the descriptor and closes it; on failure it is closed by hand.
    // Unbuffered fits the loop below, which writes straight to the handle and not through QFile.
    if (!out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(partial);
        return false;
    }
    // Ends a copy whose temporary file already exists. An error of 0 stands for causes other than
    // a failed write or flush and leaves noSpace false.
    const auto abandon = [&out, &partial, &said](int error) {
        said.noSpace = isOutOfSpace(error);
        out.close();
        QFile::remove(partial);
        return false;
    };
    const qint64 size = in->size();
    // At least 1, so that a source announcing size 0 cannot cause a division by zero. A 3 MiB file
    // read in blocks of 1 MiB reports 33, 66 and 100.
    const qint64 total = std::max<qint64>(size, 1);
    qint64 done = 0;
    int lastPercent = -1;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 n = in->read(buffer.data(), buffer.size());
        // The stop flag is looked at once per block, so a cancel takes effect after at most one
        // more block is read.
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
    // A source that grew or was cut short since its size was taken must not be put in place as a
    // whole file.
    if (done != size)
        return abandon(0);
    // Flushed before the rename, so that after a power loss the final name does not stand for
    // contents that never reached the disk.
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
        // Only EEXIST means the name was taken; the temporary file is removed whatever the reason.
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
    // Hidden and system entries are asked for because the iterator would otherwise leave out names
    // that start with a dot.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isTemporaryName(it.fileName()))
            continue;
        {
            std::lock_guard lock(copies().mutex);
            // A working name alone does not prove a leftover: a copy still running in this process
            // has its file listed here, and deleting it would break that copy.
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

// An empty function brings the real flush back. A flush that has already fetched its function goes
// on with the old one.
void MountedMedia::setSyncFunctionForTesting(SyncFunction sync)
{
    std::lock_guard lock(copies().mutex);
    copies().sync = std::move(sync);
}

void MountedMedia::setCreateFunctionForTesting(CreateFunction create)
{
    std::lock_guard lock(copies().mutex);
    copies().create = std::move(create);
}

IAsyncTaskPtr MountedMedia::downloadThumbnail(const QString &picturePath, const QSize &size,
                                              IAsyncTaskDelegate *delegate)
{
    // The device's file is readable where it is mounted.
    const QString path = this->path();
    // The path is captured by value, so the task does not need the entry. A file that is gone
    // gives an empty path; the flag is false, as no partial copy is made here.
    return DeviceThumbnail::start(
        picturePath, size,
        [path](const QString &, const DeviceThumbnail::Stopped &) {
            return DeviceThumbnail::Fetched {QFileInfo(path).isFile() ? path : QString(), false};
        },
        delegate);
}
