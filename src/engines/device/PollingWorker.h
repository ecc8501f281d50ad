#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs a step at once and then every interval on a thread of its own until stopped (the watchers of
// adb and of the mount table).
class PollingWorker
{
public:
    PollingWorker() = default;
    ~PollingWorker();
    PollingWorker(const PollingWorker &) = delete;
    PollingWorker &operator=(const PollingWorker &) = delete;

    // Nothing when already running.
    void start(std::function<void()> step, int intervalMs);
    // Returns once the thread has ended; no step runs after it.
    void stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};
