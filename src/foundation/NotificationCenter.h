#pragma once

#include "Notification.h"
#include "ObserverToken.h"

#include <functional>
#include <memory>

// Process-wide broadcast of named notifications.
//
// Delivery is synchronous on the posting thread, to the matching observers in the order they were
// added. An observer added while a post is being delivered does not get that post; an observer
// removed during delivery (by itself, by another observer or by another thread) gets nothing after
// its removal. Removal does not wait for a call already running on another thread, so an observer
// used from several threads must keep what its function touches alive on its own.
//
// Registration and posting are safe from any thread.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    static NotificationCenter &defaultCenter();

    // An empty name matches every name; a null object matches every sender. The observation lasts as
    // long as the returned token.
    [[nodiscard]] ObserverToken addObserver(const QString &name, const void *object, Handler fn);

    void post(const Notification &notification);
    void post(const QString &name, const void *object = nullptr, const QVariantMap &userInfo = {});

    // Posts on the main thread. Called on the main thread, posts at once (so waiting never deadlocks
    // there); from another thread, hands the notification to the main thread and, when waitUntilDone
    // is set, returns only once every observer has run.
    void postOnMainThread(const Notification &notification, bool waitUntilDone);
    void postNameOnMainThread(const QString &name, const void *object, const QVariantMap &userInfo, bool waitUntilDone);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
