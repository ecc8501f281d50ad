#pragma once

#include <atomic>
#include <functional>
#include <memory>

// The shared pool for independent background work (its own QThreadPool, one thread per core).
// Jobs run in no particular order and in parallel. A job that throws is logged.
//
// The pool lives with the application object: when that object is destroyed, main-thread dispatch
// closes, the jobs that have not started are dropped and the running ones are waited for, so no job
// outlives the objects it reports to. Without an application object the same happens when the
// process's statics are destroyed. A job must still own (share) what it reads rather than rely on
// the order in which the process tears down.
class GlobalQueue
{
public:
    // Queues fn. False after shutdown() (fn is not run).
    static bool async(std::function<void()> fn);
    // Queues fn as work that only makes something to look at (a picture, a sound picture), which a
    // quit need not wait for: fn watches stop and returns soon after it is set. shutdown() sets it
    // for every such job, queued or running, before it waits. Its owner may set it too. False after
    // shutdown() (fn is not run).
    static bool async(std::function<void()> fn, std::shared_ptr<std::atomic<bool>> stop);

    // Drops the jobs that have not started, tells the running ones that can stop to stop, waits for
    // the running ones and refuses new work.
    // Done by itself when the application object goes away; callers may do it earlier. Called on the
    // main thread it closes main-thread dispatch first (see closeMainThreadDispatch()), so that a
    // job waiting for the main thread is released rather than waited for for ever.
    static void shutdown();

    // Accepts work again after shutdown() (main-thread dispatch too), so tests can shut the pool
    // down and go on.
    static void reopenForTesting();
};
