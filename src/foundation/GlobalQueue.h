#pragma once

#include <functional>

// The shared pool for independent background work (its own QThreadPool, one thread per core).
// Jobs run in no particular order and in parallel. A job that throws is logged.
class GlobalQueue
{
public:
    // Queues fn. False after shutdown() (fn is not run).
    static bool async(std::function<void()> fn);

    // Drops the jobs that have not started, waits for the running ones and refuses new work.
    // Called once when the application quits.
    static void shutdown();

    // Accepts work again after shutdown(), so tests can shut the pool down and go on.
    static void reopenForTesting();
};
