#include "GlobalQueue.h"

#include "IM_Logger.h"
#include "MainThread.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <exception>
#include <mutex>
#include <unordered_map>

namespace {

struct Pool
{
    using Stop = std::shared_ptr<std::atomic<bool>>;

    std::mutex mutex;
    bool closed = false;
    // The stop flags of the queued and running jobs that may be stopped, by job number. Each flag is
    // shared with its job, so setting one never touches what a finished job left behind.
    std::unordered_map<quint64, Stop> stoppable;
    quint64 lastJob = 0;
    QThreadPool pool;

    ~Pool() { drain(); }

    void drain()
    {
        {
            std::lock_guard lock(mutex);
            closed = true;
            for (const auto &[job, stop] : stoppable)
                stop->store(true);
        }
        pool.clear();
        pool.waitForDone();
        std::lock_guard lock(mutex);
        stoppable.clear(); // the dropped jobs' flags
    }
};

Pool &pool()
{
    // Jobs log their failures: the logger's state is set up first so that it outlives the pool,
    // which waits for its jobs when it is destroyed.
    static const bool dependenciesReady = [] {
        IM_Logger::logFolder();
        return true;
    }();
    Q_UNUSED(dependenciesReady);
    static Pool p;
    return p;
}

void runGuarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        IM_Logger::error(QStringLiteral("Background job failed: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        IM_Logger::error(QStringLiteral("Background job failed"));
    }
}

// Runs inside the application object's destructor, before the process's statics go.
void applicationEnding()
{
    // Release jobs waiting for the main thread first: it will not serve them again, and it is about
    // to wait for them.
    closeMainThreadDispatch();
    GlobalQueue::shutdown();
}

void openPool()
{
    auto &p = pool();
    std::lock_guard lock(p.mutex);
    p.closed = false;
}

void applicationStarting()
{
    openMainThreadDispatch();
    openPool();
    qAddPostRoutine(applicationEnding);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(applicationStarting)

bool GlobalQueue::async(std::function<void()> fn)
{
    if (!fn)
        return false;
    auto &p = pool();
    std::lock_guard lock(p.mutex);
    if (p.closed)
        return false;
    p.pool.start([fn = std::move(fn)] { runGuarded(fn); });
    return true;
}

bool GlobalQueue::async(std::function<void()> fn, std::shared_ptr<std::atomic<bool>> stop)
{
    if (!fn || !stop)
        return false;
    auto &p = pool();
    std::lock_guard lock(p.mutex);
    if (p.closed)
        return false;
    const quint64 job = ++p.lastJob;
    p.stoppable.emplace(job, std::move(stop));
    p.pool.start([fn = std::move(fn), job, &p] {
        runGuarded(fn);
        std::lock_guard ended(p.mutex);
        p.stoppable.erase(job);
    });
    return true;
}

void GlobalQueue::shutdown()
{
    // A running job may be waiting for the main thread, which is about to wait for the job: on the
    // main thread, dispatch closes first, as it does when the application object goes.
    if (isMainThread())
        closeMainThreadDispatch();
    pool().drain();
}

void GlobalQueue::reopenForTesting()
{
    openMainThreadDispatch();
    openPool();
}
