/*
 * Runs a function on a thread of its own and lets others wait for its end, read its result or
 * raise its cancel flag. The worker stores the result, tells the delegate, then sets m_done and
 * wakes the waiters, so waitDone returns only after the delegate's last call. One mutex guards the
 * result and m_done.
 */
#include "ThreadAsyncTask.h"

#include "IAsyncTaskDelegate.h"

std::shared_ptr<ThreadAsyncTask> ThreadAsyncTask::run(Work work, IAsyncTaskDelegate *delegate,
                                                      std::shared_ptr<std::atomic<bool>> cancelled)
{
    std::shared_ptr<ThreadAsyncTask> task(new ThreadAsyncTask);
    // Set before the thread starts and not changed later, so cancel() reads the pointer without
    // the lock.
    task->m_cancelled = std::move(cancelled);
    // The thread keeps the task alive until its end; when it drops the last reference itself, the
    // destructor runs on the thread and detaches it.
    task->m_thread = std::thread([self = task, work = std::move(work), delegate]() mutable {
        ThreadAsyncTask *raw = self.get();
        const Progress progress = [raw, delegate](int percent) {
            if (delegate)
                delegate->asyncTaskProgressChanged(*raw, percent);
        };
        const std::optional<int> result = work(progress);
        {
            // The lock is released before the delegate is called, so the delegate can call
            // result() and see this value; isDone() is still false then.
            std::lock_guard lock(raw->m_mutex);
            raw->m_result = result;
        }
        if (delegate)
            delegate->asyncTaskFinished(*raw, result);
        {
            std::lock_guard lock(raw->m_mutex);
            raw->m_done = true;
        }
        raw->m_doneChanged.notify_all();
        self.reset();
    });
    return task;
}

std::shared_ptr<ThreadAsyncTask> ThreadAsyncTask::finished(std::optional<int> result)
{
    std::shared_ptr<ThreadAsyncTask> task(new ThreadAsyncTask);
    task->m_done = true;
    task->m_result = result;
    return task;
}

ThreadAsyncTask::~ThreadAsyncTask()
{
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach(); // the thread itself dropped the last reference
        else
            m_thread.join();
    }
}

void ThreadAsyncTask::cancel()
{
    if (m_cancelled)
        *m_cancelled = true;
}

void ThreadAsyncTask::waitDone()
{
    std::unique_lock lock(m_mutex);
    // Must not be called from the delegate: m_done is set only after it returns.
    m_doneChanged.wait(lock, [this] { return m_done; });
}

bool ThreadAsyncTask::isDone() const
{
    std::lock_guard lock(m_mutex);
    return m_done;
}

std::optional<int> ThreadAsyncTask::result() const
{
    std::lock_guard lock(m_mutex);
    return m_result;
}
