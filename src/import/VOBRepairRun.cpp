/*
 * Makes repaired copies of the VOB and VRO files in a list and reports back a list of the same
 * length, in which a file with a usable copy is replaced by that copy's path. start prepares
 * everything on the calling thread, then one worker takes the files in turn, reusing copies whose
 * stamp still matches the source. Progress and the result return through the main thread. cancel,
 * or the destructor, wakes the worker and stops the repairer at work; the shared state outlives
 * the run object so that late reports can be recognised and dropped.
 */
#include "VOBRepairRun.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "OwnFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

// Held jointly by the run, its worker and the reports still queued for the main thread, so a late
// report can read alive after the run object is gone. Each start makes a new one, which also
// clears an earlier cancel.
struct VOBRepairRun::Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> cancelled {false};
    bool finished = false; // the current file's repair ended (guarded by mutex)
    // The repairer at work, guarded by its own lock so that stopping it never waits for its callback.
    std::mutex currentMutex;
    VOBRepairer *current = nullptr;
    std::atomic<bool> alive {true}; // read and written on the main thread only
};

namespace {

QString stampPath(const QString &copy)
{
    return copy + QStringLiteral(".source");
}

// Size and modification time identify the source: 2048 bytes changed 5000 ms after the epoch give
// "2048 5000" and a newline. A missing source gives an empty stamp, which isCopyCurrent never
// accepts.
QByteArray sourceStamp(const QString &source)
{
    const QFileInfo info(source);
    if (!info.exists())
        return {};
    return QByteArray::number(info.size()) + ' ' + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
}

void removeCopy(const QString &copy)
{
    QFile::remove(copy);
    QFile::remove(stampPath(copy));
}

} // namespace

VOBRepairRun::~VOBRepairRun()
{
    // The order matters: reports are silenced first, then the repair is told to stop, and only
    // then is the worker joined, which would otherwise last until all files were done.
    if (m_shared)
        m_shared->alive = false;
    cancel();
    if (m_worker.joinable())
        m_worker.join();
}

QString VOBRepairRun::repairFolder() const
{
    return m_folder.isEmpty() ? QDir(AppPaths::temporaryFolder()).filePath(QStringLiteral("VOBRepair")) : m_folder;
}

bool VOBRepairRun::isRepairKind(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("vob") || suffix == QLatin1String("vro");
}

bool VOBRepairRun::needsRepair(const QStringList &paths)
{
    return std::any_of(paths.cbegin(), paths.cend(), [](const QString &path) { return isRepairKind(path); });
}

QString VOBRepairRun::copyPath(const QString &source) const
{
    // The source's full path is repeated under the folder, so files of the same name from
    // different places do not collide: with folder /r, /media/d/a.vob becomes /r/media/d/a.vob,
    // cleanPath folding the double slash.
    return QDir::cleanPath(repairFolder() + QLatin1Char('/') + QFileInfo(source).absoluteFilePath());
}

bool VOBRepairRun::isCopyCurrent(const QString &source, const QString &copy)
{
    if (!QFileInfo(copy).isFile())
        return false;
    // A stamp is a line of a few dozen bytes; anything else is no stamp of ours.
    const std::optional<QByteArray> stamp = OwnFile::read(stampPath(copy), 4096);
    if (!stamp)
        return false;
    const QByteArray expected = sourceStamp(source);
    return !expected.isEmpty() && *stamp == expected;
}

bool VOBRepairRun::start(const QStringList &paths, Progress progress, Done done)
{
    if (m_running)
        return false;
    // The previous worker has already queued its result by now, so this waits only for its last
    // steps. A joinable thread must be joined before m_worker is assigned again.
    if (m_worker.joinable())
        m_worker.join();
    m_running = true;
    if (m_shared)
        m_shared->alive = false;
    m_shared = std::make_shared<Shared>();
    auto shared = m_shared;
    const QString root = repairFolder();
    VOBRepairer::Factory factory = m_factory ? m_factory : VOBRepairer::Factory(&VOBRepairer::makeDefault);

    // Reports hop to the main thread and are dropped once the run object is gone.
    auto report = [shared, progress](double value) {
        dispatchOnMainThread([shared, progress, value] {
            if (shared->alive && progress)
                progress(value);
        });
    };
    // The run object is touched only on the main thread and after the alive test, so the worker
    // itself never uses it.
    auto finish = [this, shared, done](const QStringList &result) {
        dispatchOnMainThread([this, shared, done, result] {
            if (!shared->alive)
                return;
            m_running = false;
            if (done)
                done(result);
        });
    };

    // Runs parallel to paths; an empty entry marks a file that is passed through unrepaired.
    QStringList copies;
    for (const QString &path : paths)
        copies << (isRepairKind(path) ? copyPath(path) : QString());

    m_worker = std::thread([shared, paths, copies, root, factory, report, finish] {
        QStringList result = paths;
        AppPaths::ensurePrivateFolder(root);
        // Counted beforehand so that each file to be repaired gets an equal share of the 100
        // percent.
        int toRepair = 0;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            if (!copies.at(i).isEmpty() && !isCopyCurrent(paths.at(i), copies.at(i)))
                ++toRepair;
        }
        int total = 0;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString &copy = copies.at(i);
            if (copy.isEmpty())
                continue;
            const QString source = paths.at(i);
            const QString parent = QFileInfo(copy).path();
            if (!QFileInfo(parent).isDir()) {
                QDir().mkpath(parent);
                IM_Logger::info(QStringLiteral("create source path:%1").arg(parent));
            }
            IM_Logger::info(QStringLiteral("get temp sourcePath %1").arg(copy));
            if (isCopyCurrent(source, copy)) {
                result[i] = copy;
                continue;
            }
            report(total);
            int last = 0;
            // Taken before the repair, so a source that changes meanwhile no longer matches the
            // stamp and is repaired again next time.
            const QByteArray stamp = sourceStamp(source);
            IM_Logger::info(QStringLiteral("init repair  %1 -- %2").arg(source, copy));
            std::unique_ptr<VOBRepairer> repairer = factory(source, copy);
            bool started = false;
            if (repairer) {
                // The callback borrows last by reference, which holds because the repairer is
                // destroyed before this round of the loop ends. Message 1 ends the wait and
                // message 0 carries a percentage.
                repairer->setCallBack([shared, report, &last, total, toRepair](int message, int percentage) {
                    std::lock_guard lock(shared->mutex);
                    if (message == 1) {
                        shared->finished = true;
                        shared->changed.notify_all();
                    } else if (message == 0 && percentage != last) {
                        last = std::min(percentage, 100);
                        // With three files to repair, the second one at 50 percent reports 33 + 50
                        // / 3, about 49.7.
                        report(total + double(last) / toRepair);
                    }
                });
                {
                    std::lock_guard lock(shared->mutex);
                    shared->finished = false;
                }
                {
                    // The repairer is made known before the cancelled flag is read, while cancel
                    // sets the flag before it looks for a repairer, so at least one side notices
                    // the other.
                    std::lock_guard lock(shared->currentMutex);
                    shared->current = repairer.get();
                }
                // A cancel that came before the repairer existed stops it here.
                started = !shared->cancelled && repairer->startRepair();
            }
            if (started) {
                std::unique_lock lock(shared->mutex);
                // The test comes before the sleep, so a repair that ended before this line is not
                // waited for. A repair that never started skips the wait, as nothing would end it.
                shared->changed.wait(lock, [&] { return shared->finished || shared->cancelled; });
            }
            {
                // Cleared before the repairer is destroyed, so cancel cannot reach a dead object;
                // the lock also waits for a stopRepair call in progress.
                std::lock_guard lock(shared->currentMutex);
                shared->current = nullptr;
            }
            repairer.reset(); // waits for the repair's own thread
            IM_Logger::info(QStringLiteral("doRepairVOB end"));
            // Also catches a repair that ended just as the cancel came. The result keeps the
            // source paths for this file and the ones after it, and is still delivered.
            if (shared->cancelled) {
                // What the stopped repair may have left is not a whole copy.
                removeCopy(copy);
                IM_Logger::info(QStringLiteral("Cancel VobRepairing"));
                break;
            }
            // The stamp is written last, and if that fails the result keeps the source path, since
            // the copy could not be recognised later.
            if (QFileInfo(copy).isFile() && !stamp.isEmpty() && writeFileAtomically(stampPath(copy), stamp))
                result[i] = copy;
            // The share is cut to a whole number, so three files advance the total to 33, 66 and
            // 99.
            total = int(total + 100.0 / toRepair);
        }
        finish(result);
    });
    return true;
}

void VOBRepairRun::cancel()
{
    if (!m_shared)
        return;
    {
        // The flag is set under the mutex, otherwise a worker between its test and its sleep could
        // miss the wake-up. This lock is released before stopRepair, because the repairer's
        // callback takes it too.
        std::lock_guard lock(m_shared->mutex);
        m_shared->cancelled = true;
        m_shared->changed.notify_all();
    }
    std::lock_guard lock(m_shared->currentMutex);
    if (m_shared->current)
        m_shared->current->stopRepair();
}
