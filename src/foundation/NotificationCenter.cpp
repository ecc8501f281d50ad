#include "NotificationCenter.h"

#include "MainThread.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct Observer
{
    quint64 id = 0;
    QString name;
    const void *object = nullptr;
    NotificationCenter::Handler fn;
    std::atomic<bool> alive {true};

    bool matches(const Notification &n) const
    {
        return (name.isEmpty() || name == n.name) && (!object || object == n.object);
    }
};

} // namespace

struct NotificationCenter::State
{
    std::mutex mutex;
    quint64 nextId = 1;
    // In registration order. Delivery works on a snapshot of shared pointers, so the list may change
    // while observers run.
    std::vector<std::shared_ptr<Observer>> observers;

    void remove(quint64 id)
    {
        std::shared_ptr<Observer> removed;
        {
            std::lock_guard lock(mutex);
            for (auto it = observers.begin(); it != observers.end(); ++it) {
                if ((*it)->id == id) {
                    removed = *it;
                    observers.erase(it);
                    break;
                }
            }
        }
        if (removed)
            removed->alive.store(false, std::memory_order_release);
        // The handler is released outside the lock: destroying what it captured may post or observe.
    }

    void post(const Notification &notification)
    {
        std::vector<std::shared_ptr<Observer>> targets;
        {
            std::lock_guard lock(mutex);
            for (const auto &observer : observers) {
                if (observer->matches(notification))
                    targets.push_back(observer);
            }
        }
        for (const auto &observer : targets) {
            if (observer->alive.load(std::memory_order_acquire))
                observer->fn(notification);
        }
    }
};

NotificationCenter::NotificationCenter()
    : m_state(std::make_shared<State>())
{
}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(const QString &name, const void *object, Handler fn)
{
    if (!fn)
        return {};
    auto observer = std::make_shared<Observer>();
    observer->name = name;
    observer->object = object;
    observer->fn = std::move(fn);
    quint64 id = 0;
    {
        std::lock_guard lock(m_state->mutex);
        id = m_state->nextId++;
        observer->id = id;
        m_state->observers.push_back(std::move(observer));
    }
    // The token may outlive the centre; then there is nothing left to remove.
    return ObserverToken([weak = std::weak_ptr<State>(m_state), id] {
        if (auto state = weak.lock())
            state->remove(id);
    });
}

void NotificationCenter::post(const Notification &notification)
{
    // Keeps the observers' list alive even if an observer destroys this centre.
    const auto state = m_state;
    state->post(notification);
}

void NotificationCenter::post(const QString &name, const void *object, const QVariantMap &userInfo)
{
    post(Notification {name, object, userInfo});
}

void NotificationCenter::postOnMainThread(const Notification &notification, bool waitUntilDone)
{
    if (isMainThread()) {
        post(notification);
        return;
    }
    if (waitUntilDone) {
        dispatchOnMainThreadBlocking([state = m_state, &notification] { state->post(notification); });
        return;
    }
    // A centre destroyed before the main thread gets to the post simply drops it.
    dispatchOnMainThread([weak = std::weak_ptr<State>(m_state), notification] {
        if (auto state = weak.lock())
            state->post(notification);
    });
}

void NotificationCenter::postNameOnMainThread(const QString &name, const void *object, const QVariantMap &userInfo,
                                              bool waitUntilDone)
{
    postOnMainThread(Notification {name, object, userInfo}, waitUntilDone);
}
