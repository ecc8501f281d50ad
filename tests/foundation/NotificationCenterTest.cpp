/*
 * Checks which observers a post reaches, in what order and on which thread. An observer registers
 * with a name and a sender, an empty name or null sender matching anything, and stays registered
 * for as long as its token is active. Callbacks write to local logs or counters that the tests
 * then compare. Posts run their observers directly on the calling thread unless they are sent to
 * the main thread, which must then process events for a worker's post to arrive.
 */
#include "NotificationCenter.h"

#include "MainThread.h"
#include "NotificationSenders.h"
#include "PumpEvents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// One delivery: which observer got which post.
struct Delivery
{
    int observer;
    int post;
    bool operator==(const Delivery &) const = default;
};

// Sits in the same namespace as Delivery so that gtest finds it through the argument's type and
// prints readable values when the vectors differ.
std::ostream &operator<<(std::ostream &os, const Delivery &d)
{
    return os << "{observer " << d.observer << ", post " << d.post << '}';
}

} // namespace

TEST(NotificationCenter, NotificationsReachTheMatchingObserversInRegistrationAndPostingOrder)
{
    NotificationCenter center;
    struct Filter
    {
        const char *name;
        const void *object;
    };
    const Filter filters[] = {
        {"Changed", nullptr}, // 0: one name, any sender
        {"", senderA}, // 1: any name from A
        {"Changed", senderB}, // 2: one name from B
        {"", nullptr}, // 3: everything
    };
    struct Post
    {
        const char *name;
        const void *object;
    };
    const Post posts[] = {{"Changed", senderA}, {"Other", senderA}, {"Changed", senderB}, {"Other", nullptr}};

    // Declared before the tokens and so destroyed after them: no registered callback outlives the
    // log it refers to.
    std::vector<Delivery> log;
    std::vector<ObserverToken> tokens;
    for (int i = 0; i < int(std::size(filters)); ++i) {
        // The token has to be stored, as losing it ends the registration. The callback copies i,
        // because a reference would dangle once the loop moves on.
        tokens.push_back(center.addObserver(QString::fromLatin1(filters[i].name), filters[i].object,
                                            [&log, i](const Notification &n) {
                                                log.push_back({i, n.userInfo.value(QStringLiteral("post")).toInt()});
                                            }));
    }
    for (int p = 0; p < int(std::size(posts)); ++p)
        center.post(QString::fromLatin1(posts[p].name), posts[p].object, {{QStringLiteral("post"), p}});

    // Post 0 (Changed from A) misses only observer 2, which wants B. Post 1 reaches 1 and 3, post
    // 2 reaches 0, 2 and 3, and post 3, with no sender, matches only the catch-all observer 3.
    const std::vector<Delivery> expected {{0, 0}, {1, 0}, {3, 0}, {1, 1}, {3, 1}, {0, 2}, {2, 2}, {3, 2}, {3, 3}};
    EXPECT_EQ(log, expected);
}

TEST(NotificationCenter, ARemovedObserverGetsNothingEvenWhenRemovedDuringDelivery)
{
    NotificationCenter center;
    std::vector<int> log;
    // Optionals let the first callback name tokens that are filled in later, and let the test
    // destroy a token at a chosen moment.
    std::optional<ObserverToken> first, second, third, late;
    first = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) {
        log.push_back(1);
        // The arrow calls the token's own reset, which ends the registration; the optional still
        // holds the inactive token.
        second->reset(); // a later observer of the same post
        // The callback goes on to use its captures after this, so the centre has to keep it alive
        // until it returns.
        first->reset(); // itself
        late = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { log.push_back(4); });
    });
    second = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { log.push_back(2); });
    third = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { log.push_back(3); });

    center.post(QStringLiteral("N"));
    // The observer added during the post waits for the next one.
    EXPECT_EQ(log, (std::vector<int> {1, 3}));

    log.clear();
    // The registration moves along with the token, so observer 3 still hears the next post.
    // Observer 4 registered later and follows it.
    ObserverToken moved = std::move(*third);
    third.reset(); // destroying a moved-from token removes nothing
    center.post(QStringLiteral("N"));
    EXPECT_EQ(log, (std::vector<int> {3, 4}));

    log.clear();
    moved.reset();
    late.reset();
    center.post(QStringLiteral("N"));
    EXPECT_TRUE(log.empty());
}

TEST(NotificationCenter, ATokenMayOutliveItsCentre)
{
    // Declared outside the block so that the centre is destroyed while the token is still active.
    ObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver({}, nullptr, [](const Notification &) {});
    }
    token.reset();
    EXPECT_FALSE(token.isActive());
}

TEST(NotificationCenter, RegistrationAndPostingFromManyThreadsAtOnce)
{
    NotificationCenter center;
    std::atomic<int> delivered {0};
    // Stays registered while other threads add and remove observers of the same name. Each of the
    // 2000 posts must reach it exactly once.
    auto steady = center.addObserver(QStringLiteral("Tick"), nullptr, [&](const Notification &) { ++delivered; });
    std::atomic<bool> stop {false};
    std::vector<std::thread> churn;
    for (int t = 0; t < 3; ++t)
        churn.emplace_back([&] {
            while (!stop) {
                auto token = center.addObserver(QStringLiteral("Tick"), nullptr, [](const Notification &) {});
                std::this_thread::yield();
            }
        });
    std::thread poster([&] {
        for (int i = 0; i < 2000; ++i)
            center.post(QStringLiteral("Tick"));
    });
    // The poster is joined before stop is set, so the churn threads keep registering until the
    // last post is done.
    poster.join();
    stop = true;
    for (auto &t : churn)
        t.join();
    EXPECT_EQ(delivered, 2000);
}

TEST(NotificationCenter, PostingOnTheMainThreadFromAWorkerRunsTheObserversThere)
{
    auto &center = NotificationCenter::defaultCenter();
    // Only the address matters: it keeps this observer apart from other posts in the shared
    // default centre.
    const int sender = 0;
    for (const bool wait : {true, false}) {
        SCOPED_TRACE(wait ? "waiting" : "not waiting");
        // The main thread and the worker both append to events, so each access before the join
        // takes the lock.
        std::mutex mutex;
        std::vector<QString> events;
        const auto record = [&](const QString &e) {
            std::lock_guard lock(mutex);
            events.push_back(e);
        };
        bool onMain = false;
        QVariantMap received;
        auto token = center.addObserver(QStringLiteral("Edited"), &sender, [&](const Notification &n) {
            onMain = isMainThread();
            received = n.userInfo;
            record(QStringLiteral("posted"));
        });
        std::atomic<bool> returned {false};
        std::thread worker([&] {
            center.postNameOnMainThread(QStringLiteral("Edited"), &sender, {{QStringLiteral("k"), 7}}, wait);
            record(QStringLiteral("returned"));
            returned = true;
        });
        // In the waiting round the worker is blocked until its post runs here, so joining it
        // before pumping would hang.
        ASSERT_TRUE(pumpEventsUntil([&] {
            std::lock_guard lock(mutex);
            return events.size() == 2;
        }));
        worker.join();
        EXPECT_TRUE(onMain);
        EXPECT_EQ(received.value(QStringLiteral("k")).toInt(), 7);
        // Without waiting, the worker may record its return before or after the post, so that
        // order is left unchecked.
        if (wait) {
            EXPECT_EQ(events, (std::vector<QString> {QStringLiteral("posted"), QStringLiteral("returned")}));
        }
    }
}

TEST(NotificationCenter, OnTheMainThreadBothFormsPostBeforeReturning)
{
    NotificationCenter center;
    int count = 0;
    auto token = center.addObserver(QStringLiteral("N"), nullptr, [&](const Notification &) { ++count; });
    for (const bool wait : {true, false}) {
        center.postOnMainThread(Notification {QStringLiteral("N"), nullptr, {}}, wait);
        center.postNameOnMainThread(QStringLiteral("N"), nullptr, {}, wait);
    }
    // Two calls for each of the two wait values make four. No events are processed in between, so
    // a post that was merely queued would be missing from the count.
    EXPECT_EQ(count, 4);
}
