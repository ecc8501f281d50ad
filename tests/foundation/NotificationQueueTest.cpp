/*
 * Checks that queued notifications wait for the event loop, merge with matching ones and are then
 * posted to a centre. Each test sets up a Recorder before enqueuing, lets events run and compares
 * the recorded strings in order. In a merge the latest entry replaces the earlier ones.
 * As-soon-as-possible entries go ahead of idle ones, and PostNow posts within the call itself when
 * made on the main thread.
 */
#include "NotificationQueue.h"

#include "MainThread.h"
#include "NotificationCenter.h"
#include "NotificationSenders.h"
#include "PumpEvents.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Records what a centre delivers as "name:sender" ("A", "B" or "-").
class Recorder
{
public:
    // The callback holds this, so a Recorder has to stay where it was built; a moved one would
    // leave the callback writing to the old object.
    explicit Recorder(NotificationCenter &center)
        : m_token(center.addObserver({}, nullptr, [this](const Notification &n) {
            const char *sender = n.object == senderA ? "A" : n.object == senderB ? "B" : "-";
            m_log.push_back(n.name.toStdString() + ':' + sender);
            // One delivery on another thread turns this false for good.
            m_allOnMain = m_allOnMain && isMainThread();
        }))
    {
    }
    const std::vector<std::string> &log() const { return m_log; }
    bool allOnMain() const { return m_allOnMain; }

private:
    std::vector<std::string> m_log;
    bool m_allOnMain = true;
    // Declared last so that it is built after the log and the flag its callback writes, and ends
    // the registration before they are destroyed.
    ObserverToken m_token;
};

Notification note(const char *name, const void *sender)
{
    return Notification {QString::fromLatin1(name), sender, {}};
}

} // namespace

TEST(NotificationQueue, QueuedNotificationsArePostedFromTheEventLoopAndCoalesced)
{
    using Q = NotificationQueue;
    struct Enqueued
    {
        const char *name;
        const void *sender;
        Q::PostingStyle style;
        // Flags joined with | must all match. N from A and N from B stay apart under OnName |
        // OnSender but merge under OnName alone.
        unsigned mask;
    };
    struct Case
    {
        const char *what;
        std::vector<Enqueued> enqueued;
        std::vector<std::string> posted;
    };
    const Case cases[] = {
        {"the same change three times is posted once",
         {{"N", senderA, Q::PostASAP, Q::OnName | Q::OnSender},
          {"N", senderA, Q::PostASAP, Q::OnName | Q::OnSender},
          {"N", senderA, Q::PostASAP, Q::OnName | Q::OnSender}},
         {"N:A"}},
        {"without coalescing every one is posted",
         {{"N", senderA, Q::PostASAP, Q::NoCoalescing}, {"N", senderA, Q::PostASAP, Q::NoCoalescing}},
         {"N:A", "N:A"}},
        {"by name and sender, other senders stay",
         {{"N", senderA, Q::PostASAP, Q::OnName | Q::OnSender}, {"N", senderB, Q::PostASAP, Q::OnName | Q::OnSender}},
         {"N:A", "N:B"}},
        {"by name only, the last sender wins",
         {{"N", senderA, Q::PostASAP, Q::OnName}, {"N", senderB, Q::PostASAP, Q::OnName}},
         {"N:B"}},
        {"by sender only, other names are dropped",
         {{"N", senderA, Q::PostASAP, Q::OnSender}, {"M", senderA, Q::PostASAP, Q::OnSender}},
         {"M:A"}},
        {"as soon as possible comes before when idle",
         {{"Idle", senderA, Q::PostWhenIdle, Q::NoCoalescing}, {"Soon", senderA, Q::PostASAP, Q::NoCoalescing}},
         {"Soon:A", "Idle:A"}},
        {"an idle one is coalesced with an as-soon-as-possible one",
         {{"N", senderA, Q::PostWhenIdle, Q::OnName}, {"N", senderA, Q::PostASAP, Q::OnName}},
         {"N:A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // New objects for each case keep entries from carrying over. They are destroyed in reverse
        // order, so the recorder and the queue go before the centre they use.
        NotificationCenter center;
        NotificationQueue queue(center);
        Recorder recorder(center);
        for (const Enqueued &e : c.enqueued)
            queue.enqueue(note(e.name, e.sender), e.style, e.mask);
        EXPECT_TRUE(recorder.log().empty()) << "posted before the event loop ran";
        EXPECT_TRUE(pumpEventsUntil([&] { return queue.pendingCount() == 0; }));
        // An empty queue does not prove that nothing more will be delivered, so a surplus post
        // gets its chance to show up before the comparison.
        drainEvents();
        EXPECT_EQ(recorder.log(), c.posted);
    }
}

TEST(NotificationQueue, PostNowDropsTheQueuedDuplicatesAndPostsAtOnce)
{
    NotificationCenter center;
    NotificationQueue queue(center);
    Recorder recorder(center);
    queue.enqueue(note("N", senderA), NotificationQueue::PostASAP);
    queue.enqueue(note("N", senderA), NotificationQueue::PostWhenIdle);
    queue.enqueue(note("Other", senderA), NotificationQueue::PostASAP);
    // No mask is given, yet both queued N entries go, whatever their style. Other has the same
    // sender and stays, so a shared sender alone is not enough to merge by default.
    queue.enqueue(note("N", senderA), NotificationQueue::PostNow);
    EXPECT_EQ(recorder.log(), (std::vector<std::string> {"N:A"}));
    drainEvents();
    EXPECT_EQ(recorder.log(), (std::vector<std::string> {"N:A", "Other:A"}));
}

TEST(NotificationQueue, EnqueuedFromAWorkerForTheMainThreadIsCoalescedAndPostedThere)
{
    // The default queue posts to the default centre, so the recorder has to listen there.
    auto &center = NotificationCenter::defaultCenter();
    Recorder recorder(center);
    std::thread worker([] {
        // All five share a name and a sender, so they end up as one Progress post.
        for (int i = 0; i < 5; ++i)
            NotificationQueue::defaultQueue().enqueueOnMainThread(note("Progress", senderB),
                                                                  NotificationQueue::PostASAP);
        NotificationQueue::defaultQueue().enqueueOnMainThread(note("Done", senderB), NotificationQueue::PostNow);
    });
    // Joining before any events are pumped works because enqueueOnMainThread hands its work over
    // without waiting, even for PostNow. If it waited for the main thread, this line would hang.
    worker.join();
    EXPECT_TRUE(pumpEventsUntil([&] { return recorder.log().size() >= 2; }));
    drainEvents();
    // PostNow ran on the main thread right when its hand-over arrived, before the queued flush.
    EXPECT_EQ(recorder.log(), (std::vector<std::string> {"Done:B", "Progress:B"}));
    EXPECT_TRUE(recorder.allOnMain());
}

TEST(NotificationQueue, AQueueDestroyedBeforeTheEventLoopRunsPostsNothing)
{
    NotificationCenter center;
    Recorder recorder(center);
    {
        // The queue is destroyed with one entry of each style still pending. The centre and the
        // recorder outlive it, so a late post would appear in the log.
        NotificationQueue queue(center);
        queue.enqueue(note("N", senderA), NotificationQueue::PostASAP);
        queue.enqueue(note("M", senderA), NotificationQueue::PostWhenIdle);
    }
    drainEvents();
    EXPECT_TRUE(recorder.log().empty());
}
