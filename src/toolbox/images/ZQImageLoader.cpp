/*
 * Loads a list of image files in parallel on the shared default pool and reports the start and the
 * sorted results to a delegate on the main thread. loadFiles creates a Run and queues one job per
 * path; the job that finishes last sends finish to the main thread. The jobs share ownership of
 * the Run, so it outlives the loader when necessary. Cancelling only sets a flag that each job
 * reads before loading, so the end is still reported as long as the loader exists.
 */
#include "ZQImageLoader.h"

#include "IM_Logger.h"
#include "MainThread.h"
#include "YYDispatchQueuePool.h"

#include <QCoreApplication>
#include <QMutex>

#include <atomic>

// The state one load shares with its jobs. The jobs keep it alive; the loader only points at it.
struct ZQImageLoader::Run
{
    ZQImageLoader *loader = nullptr; // cleared (main thread) when the loader goes away
    ZQImageLoaderDelegate *delegate = nullptr;
    QMutex lock; // guards items, finished and startReported
    QList<IM_ImageItemPtr> items;
    qint64 finished = 0;
    qint64 total = 0;
    bool startReported = false;
    std::atomic<bool> cancel {false};
    std::atomic<int> state {Idle};
};

ZQImageLoader::ZQImageLoader() = default;

// Does not wait for the jobs. Clearing the pointers silences later reports, and this must happen
// on the main thread, where the reports read them without a lock. The cancel flag makes jobs not
// yet loading skip their image.
ZQImageLoader::~ZQImageLoader()
{
    if (m_run) {
        m_run->loader = nullptr;
        m_run->delegate = nullptr;
        m_run->cancel = true;
    }
}

// Idle only before the first load; afterwards the last run's state remains, so it stays Finished
// until another load starts.
int ZQImageLoader::mediaLoadState() const
{
    return m_run ? m_run->state.load() : Idle;
}

bool ZQImageLoader::loadFiles(const QStringList &paths, int fastLoadType, ZQImageLoaderDelegate *delegate)
{
    (void)fastLoadType;
    if (mediaLoadState() == Loading) {
        IM_Logger::debug(QStringLiteral("Checked ZQImageLoader's state == %1,operation rejected.").arg(int(Loading)));
        return false;
    }
    IM_Logger::debug(QStringLiteral("start loaded File count:%1").arg(paths.size()));
    auto run = std::make_shared<Run>();
    run->loader = this;
    run->delegate = delegate;
    run->state = Loading;
    run->total = paths.size();
    for (const QString &path : paths)
        run->items << std::make_shared<IM_ImageItem>(path);
    m_run = run;

    // With no paths there is no job to notice that the count has reached the total, so finish has
    // to be queued here.
    if (paths.isEmpty()) {
        // Nothing to read: the end is reported all the same, from the event loop like any other end.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [run] { finish(run); }, Qt::QueuedConnection);
        return true;
    }
    YYDispatchQueuePool &pool = YYDispatchQueuePool::defaultPoolForQOS(4);
    for (const IM_ImageItemPtr &item : std::as_const(run->items)) {
        pool.queue().async([run, item] {
            bool reportStart = false;
            {
                QMutexLocker lock(&run->lock);
                // Test and set happen under one lock, so exactly one job reports the start. It
                // does so before counting itself finished, which puts the start ahead of the end.
                reportStart = !run->startReported;
                run->startReported = true;
            }
            if (reportStart) {
                dispatchOnMainThread([run] {
                    if (run->loader && run->delegate)
                        run->delegate->mediaLoaderDidStartLoad(*run->loader);
                });
            }
            // A skipped item still counts below; otherwise a cancelled run would never reach its
            // total and would stay in Loading.
            if (!run->cancel.load())
                item->load();
            bool last = false;
            {
                QMutexLocker lock(&run->lock);
                // Counting and comparing under the same lock lets exactly one job see the total,
                // so the end is sent once.
                last = ++run->finished == run->total;
            }
            if (last)
                dispatchOnMainThread([run] { finish(run); });
        });
    }
    return true;
}

void ZQImageLoader::finish(const std::shared_ptr<Run> &run)
{
    if (run->state.load() == Finished) {
        IM_Logger::debug(
            QStringLiteral("Checked ZQMediaLoader state = Media_Load_finshed,discard loadItemsAllFinshed action"));
        return;
    }
    ZQImageLoadResult result;
    {
        QMutexLocker lock(&run->lock);
        for (const IM_ImageItemPtr &item : std::as_const(run->items)) {
            // An item that is neither valid nor in error was not loaded, so it counts as
            // cancelled.
            if (item->valid())
                result.loadedItems << item;
            else if (item->error())
                result.failedFiles << ZQImageLoadResult::Failure {item->imagePath(), 0, item->errorReason()};
            else
                result.cancelledItems << item;
        }
    }
    // Can be true even when every item was loaded, if the cancel came after the last job had read
    // the flag.
    result.isCancel = run->cancel.load();
    // Set before the delegate is called, so that it can start another load from within the
    // callback without being rejected.
    run->state = Finished;
    if (run->loader && run->delegate)
        run->delegate->mediaLoaderDidEndLoad(*run->loader, result);
    IM_Logger::debug(QStringLiteral("loadItemsAllFinshed"));
}

// Returns at once and leaves the state at Loading; an image already being read is completed, and a
// new load is refused until finish has run.
void ZQImageLoader::cancelLoads()
{
    if (m_run && m_run->state.load() == Loading)
        m_run->cancel = true;
}
