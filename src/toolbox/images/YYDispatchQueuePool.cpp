/*
 * Builds fixed sets of serial queues and deals them out round robin through an atomic counter. The
 * shared pools are made lazily, one per quality class, while create makes a separate pool that the
 * caller owns. The choice ignores how busy a queue is, so a job can wait behind a long one while
 * another queue is idle.
 */
#include "YYDispatchQueuePool.h"

#include <QThread>

#include <algorithm>
#include <array>
#include <mutex>

std::unique_ptr<YYDispatchQueuePool> YYDispatchQueuePool::create(const QString &name, int count)
{
    if (count < 1 || count > maxQueueCount)
        return nullptr;
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<YYDispatchQueuePool>(new YYDispatchQueuePool(name, count));
}

YYDispatchQueuePool::YYDispatchQueuePool(const QString &name, int count)
    : m_name(name)
{
    m_queues.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        m_queues.push_back(std::make_unique<SerialQueue>(name));
}

QString YYDispatchQueuePool::nameForQOS(int qos)
{
    switch (qos) {
    case 0:
        return QStringLiteral("com.dorlane.yykit.user-interactive");
    case 1:
        return QStringLiteral("com.dorlane.yykit.user-initiated");
    case 2:
        return QStringLiteral("com.dorlane.yykit.utility");
    case 3:
        return QStringLiteral("com.dorlane.yykit.background");
    default:
        return QStringLiteral("com.dorlane.yykit.default");
    }
}

int YYDispatchQueuePool::defaultQueueCount()
{
    // The result always lies in the range create accepts, which defaultPoolForQOS relies on when
    // it dereferences the pool.
    return std::clamp(QThread::idealThreadCount(), 1, maxQueueCount);
}

YYDispatchQueuePool &YYDispatchQueuePool::defaultPoolForQOS(int qos)
{
    // Classes 4 and above share the default pool. The pools live until the process ends; their
    // destructors stop the workers after the jobs that are running.
    static std::array<std::unique_ptr<YYDispatchQueuePool>, 5> pools;
    static std::array<std::once_flag, 5> made;
    const std::size_t index = std::size_t(std::clamp(qos, 0, 4));
    // Each class has its own flag, so simultaneous first callers get one pool and different
    // classes do not wait for each other.
    std::call_once(made[index], [index] { pools[index] = create(nameForQOS(int(index)), defaultQueueCount()); });
    return *pools[index];
}

SerialQueue &YYDispatchQueuePool::queue()
{
    // Each caller draws its own number, so relaxed order is enough. With 4 queues a fresh pool
    // gives 1, 2, 3, 0.
    const unsigned value = m_counter.fetch_add(1, std::memory_order_relaxed) + 1;
    return *m_queues[value % m_queues.size()];
}

int YYDispatchQueuePool::nextQueueIndex() const
{
    // Only a snapshot: another thread may take this queue before the caller does.
    return int((m_counter.load(std::memory_order_relaxed) + 1) % m_queues.size());
}
