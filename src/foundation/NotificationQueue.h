#pragma once

#include "Notification.h"

#include <memory>

class NotificationCenter;

// Delays and merges notifications before they reach a NotificationCenter.
//
// Queued notifications are posted from the main thread's event loop: "as soon as possible" ones once
// the loop gets back to its queue, "when idle" ones after the loop has worked through what was
// already waiting (and after any as-soon-as-possible ones). Coalescing removes the queued
// notifications that match the new one (by name, by sender or both) before it is queued, so a burst
// of the same change is posted once. PostNow coalesces, then posts at once on the calling thread.
//
// Safe to use from any thread.
class NotificationQueue
{
public:
    enum PostingStyle { PostWhenIdle = 1, PostASAP = 2, PostNow = 3 };
    enum CoalesceMask : unsigned { NoCoalescing = 0, OnName = 1, OnSender = 2 };

    // Posts through the given centre, which must outlive the queue.
    explicit NotificationQueue(NotificationCenter &center);
    ~NotificationQueue();
    NotificationQueue(const NotificationQueue &) = delete;
    NotificationQueue &operator=(const NotificationQueue &) = delete;

    // The queue of the main thread, posting through NotificationCenter::defaultCenter().
    static NotificationQueue &defaultQueue();

    void enqueue(const Notification &notification, PostingStyle style, unsigned coalesceMask = OnName | OnSender);

    // On the main thread the same as enqueue(); from another thread the notification is handed to the
    // main thread without waiting and enqueued there (so PostNow posts on the main thread).
    void enqueueOnMainThread(const Notification &notification, PostingStyle style,
                             unsigned coalesceMask = OnName | OnSender);

    // How many notifications wait in the queue.
    int pendingCount() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
