/*
 * Runs closures one after another on a single worker thread that takes them from a deque guarded
 * by a mutex. async() only adds a job, while sync() adds one with a SyncWait and sleeps until
 * finish() marks it as run or dropped. The stopping flag and the deque change under the same
 * mutex, so a job is either refused, run by the worker or taken out by shutdown().
 */
#include "SerialQueue.h"

#include "IM_Logger.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

// Shared by the caller of sync() and its job. Shared ownership matters because finish() notifies
// after unlocking: the caller may already have woken and returned, and the job's share keeps the
// condition variable alive.
struct SyncWait
{
    std::mutex mutex;
    std::condition_variable done;
    // Tells a real end from a spurious wake-up; ran then says whether the job was run (true) or
    // dropped by shutdown() (false).
    bool finished = false;
    bool ran = false;
    std::exception_ptr error;
};

struct Job
{
    std::function<void()> fn;
    std::shared_ptr<SyncWait> wait; // set for sync() jobs
};

void finish(SyncWait &wait, bool ran, std::exception_ptr error)
{
    {
        std::lock_guard lock(wait.mutex);
        wait.finished = true;
        wait.ran = ran;
        wait.error = std::move(error);
    }
    wait.done.notify_all();
}

} // namespace

struct SerialQueue::State
{
    QString name;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread worker;
    // A copy of the thread's id, since worker.get_id() no longer names the thread once it is
    // detached; isCurrent() must still work for the rest of that job.
    std::thread::id workerId;

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                // Checked before the deque is touched, so stopping wins over jobs still waiting.
                if (stopping)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // The lock is released by now, so a job can call async() or shutdown() on its own
            // queue without deadlock.
            std::exception_ptr error;
            try {
                job.fn();
            } catch (const std::exception &e) {
                error = std::current_exception();
                if (!job.wait)
                    IM_Logger::error(
                        QStringLiteral("Job on queue %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
            } catch (...) {
                error = std::current_exception();
                if (!job.wait)
                    IM_Logger::error(QStringLiteral("Job on queue %1 failed").arg(name));
            }
            if (job.wait)
                finish(*job.wait, true, std::move(error));
        }
    }
};

SerialQueue::SerialQueue(const QString &name)
    : m_state(std::make_shared<State>())
{
    m_state->name = name;
    // The worker shares the state, so a queue shut down from one of its own jobs stays valid until
    // that job returns.
    m_state->worker = std::thread([state = m_state] { state->run(); });
    m_state->workerId = m_state->worker.get_id();
    // Thread names are limited to 15 bytes; they only help a debugger.
    pthread_setname_np(m_state->worker.native_handle(), name.toUtf8().left(15).constData());
}

SerialQueue::~SerialQueue()
{
    shutdown();
}

QString SerialQueue::name() const
{
    return m_state->name;
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_state->workerId;
}

bool SerialQueue::async(std::function<void()> fn)
{
    if (!fn)
        return false;
    {
        // Testing the flag and adding the job under one lock keeps a job from slipping in after
        // shutdown() has emptied the deque, where nobody would run it.
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping)
            return false;
        m_state->jobs.push_back(Job {std::move(fn), nullptr});
    }
    m_state->wake.notify_one();
    return true;
}

bool SerialQueue::sync(const std::function<void()> &fn)
{
    if (!fn)
        return false;
    // Inline, fn runs ahead of the jobs already queued, even while the queue is stopping, and its
    // exceptions reach the caller directly.
    if (isCurrent()) {
        fn();
        return true;
    }
    auto wait = std::make_shared<SyncWait>();
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping)
            return false;
        // fn outlives the job: this call does not return before the job has run or been dropped.
        m_state->jobs.push_back(Job {[&fn] { fn(); }, wait});
    }
    m_state->wake.notify_one();
    std::unique_lock lock(wait->mutex);
    wait->done.wait(lock, [&] { return wait->finished; });
    if (wait->error)
        std::rethrow_exception(wait->error);
    return wait->ran;
}

void SerialQueue::shutdown()
{
    // Swapped out so that the dropped closures are destroyed without the lock; what they captured
    // may call back into the queue as it goes.
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        dropped.swap(m_state->jobs);
    }
    m_state->wake.notify_all();
    // Without this, threads blocked in sync() on a dropped job would wait forever; they wake with
    // ran false, and sync() returns false.
    for (auto &job : dropped) {
        if (job.wait)
            finish(*job.wait, false, nullptr);
    }
    dropped.clear();
    // After a join or detach the thread is no longer joinable, so the destructor can follow an
    // explicit shutdown().
    if (m_state->worker.joinable()) {
        if (isCurrent())
            m_state->worker.detach(); // shut down from one of its own jobs: it stops after that job
        else
            m_state->worker.join();
    }
}
