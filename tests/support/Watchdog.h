#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// For work that must run on the main thread (widgets), where finishesWithin() cannot move it to another
// thread: while a Watchdog lives, a thread of its own waits; should the work still be held after the
// bound (a FIFO opened as it is never returns), the test program ends at once, failed, saying what held
// it, instead of hanging the suite.
class Watchdog
{
public:
    Watchdog(std::chrono::seconds bound, const char *what)
        : m_thread([this, bound, what] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, bound, [this] { return m_finished; })) {
                std::fprintf(stderr, "held for %lld s: %s\n", static_cast<long long>(bound.count()), what);
                std::fflush(nullptr);
                std::_Exit(1);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread; // last: started once the rest is made
};
