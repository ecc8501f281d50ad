/*
 * Keeps two pending lists, one for each delayed style, behind one mutex, and empties them from
 * callbacks queued on the application's event loop. Enqueuing first drops the pending entries that
 * the new notification replaces, then appends it and schedules a flush only if that list has none
 * outstanding. A flush swaps its list out under the lock and posts after unlocking, so observers
 * may enqueue again. The callbacks hold only weak pointers to the shared state, so they do nothing
 * once it is gone.
 */
#include "NotificationQueue.h"

#include "MainThread.h"
#include "NotificationCenter.h"

#include <QCoreApplication>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

bool coalesces(const Notification &queued, const Notification &incoming, unsigned mask)
{
    // With no bits set both tests below would be skipped and everything queued would match, so
    // this case has to be ruled out first.
    if (mask == NotificationQueue::NoCoalescing)
        return false;
    if ((mask & NotificationQueue::OnName) && queued.name != incoming.name)
        return false;
    if ((mask & NotificationQueue::OnSender) && queued.object != incoming.object)
        return false;
    return true;
}

// Goes through the event queue even when called on the main thread, so a burst can gather and
// merge before the flush runs.
void runOnMainLoop(std::function<void()> fn)
{
    auto *app = QCoreApplication::instance();
    if (!app) {
        // Without an event loop there is nothing to wait for.
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

} // namespace

struct NotificationQueue::State : std::enable_shared_from_this<State>
{
    explicit State(NotificationCenter &c)
        : center(c)
    {
    }

    NotificationCenter &center;
    mutable std::mutex mutex;
    std::vector<Notification> asap;
    std::vector<Notification> idle;
    bool asapScheduled = false;
    bool idleScheduled = false;

    // The caller holds the mutex. Both lists are searched, so a new notification also replaces a
    // match queued under the other style, and waits by its own style from then on.
    void dropMatching(const Notification &incoming, unsigned mask)
    {
        const auto match = [&](const Notification &queued) { return coalesces(queued, incoming, mask); };
        asap.erase(std::remove_if(asap.begin(), asap.end(), match), asap.end());
        idle.erase(std::remove_if(idle.begin(), idle.end(), match), idle.end());
    }

    void flushAsap()
    {
        std::vector<Notification> batch;
        {
            std::lock_guard lock(mutex);
            // Cleared in the same locked step as the swap: a notification enqueued earlier is in
            // this batch, a later one schedules a flush of its own.
            asapScheduled = false;
            batch.swap(asap);
        }
        for (const auto &n : batch)
            center.post(n);
    }

    void flushIdle()
    {
        flushAsap();
        std::vector<Notification> batch;
        {
            std::lock_guard lock(mutex);
            idleScheduled = false;
            batch.swap(idle);
        }
        for (const auto &n : batch)
            center.post(n);
    }

    void scheduleAsap()
    {
        runOnMainLoop([weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->flushAsap();
        });
    }

    // Two trips through the event queue: the first lands behind everything already waiting, the
    // second behind whatever that work posted in turn.
    void scheduleIdle()
    {
        runOnMainLoop([weak = weak_from_this()] {
            runOnMainLoop([weak] {
                if (auto self = weak.lock())
                    self->flushIdle();
            });
        });
    }

    void enqueue(const Notification &notification, PostingStyle style, unsigned coalesceMask)
    {
        bool mustScheduleAsap = false;
        bool mustScheduleIdle = false;
        {
            std::lock_guard lock(mutex);
            dropMatching(notification, coalesceMask);
            switch (style) {
            case PostNow:
                break;
            case PostASAP:
                asap.push_back(notification);
                // The exchange yields the old flag: the first of a burst sees false and schedules,
                // the following ones see true and rely on that flush.
                mustScheduleAsap = !std::exchange(asapScheduled, true);
                break;
            case PostWhenIdle:
                idle.push_back(notification);
                mustScheduleIdle = !std::exchange(idleScheduled, true);
                break;
            }
        }
        // Done after unlocking: observers may enqueue in turn, and without an application object
        // scheduling flushes at once, which locks this same non-recursive mutex.
        if (style == PostNow)
            center.post(notification);
        else if (mustScheduleAsap)
            scheduleAsap();
        else if (mustScheduleIdle)
            scheduleIdle();
    }
};

NotificationQueue::NotificationQueue(NotificationCenter &center)
    : m_state(std::make_shared<State>(center))
{
}

NotificationQueue::~NotificationQueue() = default;

NotificationQueue &NotificationQueue::defaultQueue()
{
    static NotificationQueue queue(NotificationCenter::defaultCenter());
    return queue;
}

void NotificationQueue::enqueue(const Notification &notification, PostingStyle style, unsigned coalesceMask)
{
    m_state->enqueue(notification, style, coalesceMask);
}

void NotificationQueue::enqueueOnMainThread(const Notification &notification, PostingStyle style, unsigned coalesceMask)
{
    if (isMainThread()) {
        enqueue(notification, style, coalesceMask);
        return;
    }
    dispatchOnMainThread([weak = std::weak_ptr<State>(m_state), notification, style, coalesceMask] {
        if (auto state = weak.lock())
            state->enqueue(notification, style, coalesceMask);
    });
}

// A batch already swapped out for delivery is no longer counted.
int NotificationQueue::pendingCount() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->asap.size() + m_state->idle.size());
}
