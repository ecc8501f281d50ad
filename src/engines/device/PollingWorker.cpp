/*
 * Repeats a step on one thread, waiting on a condition variable between runs so that stop() can
 * cut the wait short.
 */
#include "PollingWorker.h"

PollingWorker::~PollingWorker()
{
    stop();
}

void PollingWorker::start(std::function<void()> step, int intervalMs)
{
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread([this, step = std::move(step), intervalMs] {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            // Unlocked during the step, so stop() can raise the flag meanwhile.
            lock.unlock();
            step();
            lock.lock();
            m_wake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_stopping; });
        }
    });
}

void PollingWorker::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joins the thread, so the step itself must not call stop().
    if (m_thread.joinable())
        m_thread.join();
}
