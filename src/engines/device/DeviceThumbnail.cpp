/*
 * Makes picture files from media on a device. start looks for an existing picture, then runs a
 * task that fetches the media, has the installed frame maker draw from it and removes the scratch
 * folder. writePartialCopy lets a fetch read only the two ends of a large file. The frame maker
 * and length reader are shared by the whole process behind g_makerMutex, and g_stopped reaches
 * running tasks as well as new starts.
 */
#include "DeviceThumbnail.h"

#include "AppPaths.h"
#include "IM_Logger.h"
#include "OwnFile.h"
#include "TemporaryFolders.h"
#include "ThreadAsyncTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_stopped {false};
std::mutex g_makerMutex;
DeviceThumbnail::FrameMaker g_maker;
DeviceThumbnail::LengthReader g_lengthReader;

DeviceThumbnail::FrameMaker frameMaker()
{
    std::lock_guard lock(g_makerMutex);
    return g_maker;
}

} // namespace

void DeviceThumbnail::setFrameMaker(FrameMaker maker)
{
    std::lock_guard lock(g_makerMutex);
    g_maker = std::move(maker);
}

void DeviceThumbnail::setLengthReader(LengthReader reader)
{
    std::lock_guard lock(g_makerMutex);
    g_lengthReader = std::move(reader);
}

double DeviceThumbnail::lengthOf(const QString &mediaFile)
{
    // Copied out so that the reader runs unlocked and a slow file holds up no other caller.
    LengthReader reader;
    {
        std::lock_guard lock(g_makerMutex);
        reader = g_lengthReader;
    }
    return reader ? reader(mediaFile) : 0;
}

bool DeviceThumbnail::hasFrameMaker()
{
    std::lock_guard lock(g_makerMutex);
    return bool(g_maker);
}

void DeviceThumbnail::stopAll()
{
    g_stopped = true;
}

void DeviceThumbnail::allowAgain()
{
    g_stopped = false;
}

bool DeviceThumbnail::isStopped()
{
    return g_stopped.load();
}

bool DeviceThumbnail::writePartialCopy(const QString &copyPath, qint64 fileSize, const ReadRange &read,
                                       const Stopped &stopped)
{
    QFile out(copyPath);
    // A working copy of the app's own: a FIFO or a link to a device left there is set aside first.
    if (!read || !OwnFile::clearSpecial(copyPath) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The ranges, each from a block's start; a small file is read whole, once.
    QList<std::pair<qint64, qint64>> ranges {{0, HeadBytes}};
    // Past 8 MiB the tail is read too, from a block's start and never inside the head. For
    // 20,000,000 bytes, 17,902,848 rounds down to 17,891,328, leaving 2,108,672 bytes to read; for
    // 9 MiB the start is raised from 7 to 8 MiB.
    if (fileSize > HeadBytes) {
        const qint64 tailStart = std::max(HeadBytes, (fileSize - TailBytes) / ReadBlock * ReadBlock);
        ranges << std::pair {tailStart, fileSize - tailStart};
    }
    bool ok = true;
    for (const auto &[offset, length] : std::as_const(ranges)) {
        if (stopped && stopped()) {
            ok = false;
            break;
        }
        const std::optional<QByteArray> bytes = read(offset, length);
        // Seeking past the head leaves the hole. A read shorter than asked passes, since a small
        // file ends before HeadBytes; an empty one fails the copy.
        ok = bytes && !bytes->isEmpty() && out.seek(offset) && out.write(*bytes) == bytes->size();
        if (!ok)
            break;
    }
    // The hole between the two reads: the file has the device file's size, as its index expects.
    if (ok && fileSize > out.size())
        ok = out.resize(fileSize);
    out.close();
    if (!ok)
        QFile::remove(copyPath);
    return ok;
}

IAsyncTaskPtr DeviceThumbnail::start(const QString &picturePath, const QSize &size, Fetch fetch,
                                     IAsyncTaskDelegate *delegate)
{
    if (picturePath.isEmpty())
        return ThreadAsyncTask::finished(0);
    // A picture file of zero bytes does not count and is made again.
    if (QFileInfo(picturePath).size() > 0)
        return ThreadAsyncTask::finished(); // made before
    // Taken once here, so the task keeps this maker even if another is installed meanwhile.
    FrameMaker maker = frameMaker();
    if (!maker || !fetch || isStopped())
        return ThreadAsyncTask::finished(0);
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    return ThreadAsyncTask::run(
        [picturePath, size, fetch = std::move(fetch), maker = std::move(maker),
         cancelled](const ThreadAsyncTask::Progress &) -> std::optional<int> {
            // Joins this task's own cancel with stopAll, so a fetch has one thing to ask.
            const Stopped stopped = [cancelled] { return cancelled->load() || isStopped(); };
            const QString scratchFolder = AppPaths::newTemporaryFolder();
            if (scratchFolder.isEmpty())
                return 0;
            // source.file may lie in scratchFolder, so the folder goes only after the maker has
            // run, whether or not a picture came of it.
            const Fetched source = fetch(scratchFolder, stopped);
            QDir().mkpath(QFileInfo(picturePath).absolutePath());
            // A partial copy holds the start of the file: its frame is taken there.
            const bool made = !source.file.isEmpty() && !stopped()
                && maker(source.file, picturePath, size, source.partial ? 0.0 : -1.0);
            // The copy was only read for its frame.
            TemporaryFolders::remove(scratchFolder);
            if (!made) {
                IM_Logger::info(QStringLiteral("No thumbnail for %1").arg(picturePath));
                return 0;
            }
            return std::nullopt;
        },
        delegate, cancelled);
}
