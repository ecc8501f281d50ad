/*
 * Hands jobs to one thread through a mutex-guarded queue: post appends and wakes it, run takes the
 * front job.
 */
#include "SerialWorker.h"

#include "BackgroundPriority.h"

// The thread may enter run at once, so m_thread is declared last, after the members run uses.
SerialWorker::SerialWorker()
    : m_thread([this] { run(); })
{
}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialWorker::run()
{
    // Probing and thumbnails yield to the main thread on a busy machine.
    lowerThreadPriorityForBackgroundWork();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Called without the lock, so a job may itself post.
        job();
    }
}
