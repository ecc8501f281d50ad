#include "GlobalQueue.h"

#include "IM_Logger.h"

#include <QThreadPool>

#include <exception>
#include <mutex>

namespace {

struct Pool
{
    std::mutex mutex;
    bool closed = false;
    QThreadPool pool;
};

Pool &pool()
{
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

} // namespace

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

void GlobalQueue::shutdown()
{
    auto &p = pool();
    {
        std::lock_guard lock(p.mutex);
        p.closed = true;
    }
    p.pool.clear();
    p.pool.waitForDone();
}

void GlobalQueue::reopenForTesting()
{
    auto &p = pool();
    std::lock_guard lock(p.mutex);
    p.closed = false;
}
