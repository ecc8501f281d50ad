#include "MainThread.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace {

struct Dispatch
{
    std::mutex mutex;
    std::condition_variable changed; // a blocking call finished, or dispatch closed
    bool closed = false;
};

Dispatch &dispatch()
{
    // Never destroyed: a worker may still post while the process's statics are being destroyed.
    static Dispatch *const d = new Dispatch;
    return *d;
}

bool dispatchClosed()
{
    auto &d = dispatch();
    std::lock_guard lock(d.mutex);
    return d.closed;
}

// The thread the process started on, whether or not an application object exists.
bool isProcessMainThread()
{
    return ::gettid() == ::getpid();
}

struct EndHooks
{
    std::mutex mutex;
    std::vector<std::function<void()>> hooks; // registered with the current application object
};

EndHooks &endHooks()
{
    static EndHooks *const h = new EndHooks;
    return *h;
}

void runEndHooks()
{
    auto &h = endHooks();
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(h.mutex);
        hooks.swap(h.hooks);
    }
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        (*it)();
}

} // namespace

bool isMainThread()
{
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void dispatchOnMainThread(std::function<void()> fn)
{
    if (!fn)
        return;
    auto *app = QCoreApplication::instance();
    if (app ? isMainThread() : isProcessMainThread()) {
        fn();
        return;
    }
    // No event loop will run it: dropping it is the only safe answer, as running it here would touch
    // main-thread objects from a worker.
    if (!app || dispatchClosed())
        return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void dispatchOnMainThreadBlocking(const std::function<void()> &fn)
{
    if (!fn)
        return;
    auto *app = QCoreApplication::instance();
    if (app ? isMainThread() : isProcessMainThread()) {
        fn();
        return;
    }
    if (!app || dispatchClosed())
        return;

    struct Call
    {
        bool finished = false;
        bool abandoned = false;
    };
    auto call = std::make_shared<Call>();
    auto &d = dispatch();
    QMetaObject::invokeMethod(
        app,
        [call, &fn, &d] {
            {
                std::lock_guard lock(d.mutex);
                if (call->abandoned)
                    return;
            }
            fn();
            {
                std::lock_guard lock(d.mutex);
                call->finished = true;
            }
            d.changed.notify_all();
        },
        Qt::QueuedConnection);
    // The main thread may be waiting for this very worker while it closes (the background pool is
    // drained then): stop waiting when dispatch closes, and make sure fn never runs afterwards.
    std::unique_lock lock(d.mutex);
    d.changed.wait(lock, [&] { return call->finished || d.closed; });
    call->abandoned = !call->finished;
}

void closeMainThreadDispatch()
{
    auto &d = dispatch();
    {
        std::lock_guard lock(d.mutex);
        d.closed = true;
    }
    d.changed.notify_all();
}

void openMainThreadDispatch()
{
    auto &d = dispatch();
    std::lock_guard lock(d.mutex);
    d.closed = false;
}

void runWhenTheApplicationEnds(std::function<void()> fn)
{
    if (!fn || !QCoreApplication::instance())
        return;
    auto &h = endHooks();
    std::lock_guard lock(h.mutex);
    // The application object forgets its post routines as it runs them, and runEndHooks empties the
    // list then: an empty list is one not registered with the current object.
    if (h.hooks.empty())
        qAddPostRoutine(runEndHooks);
    h.hooks.push_back(std::move(fn));
}
