#pragma once

#include "IAsyncTask.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class IAsyncTaskDelegate;

// A device task that runs a function on a thread of its own. The function reports progress through
// the given callback and returns the task's result. The delegate (not owned, may be null) hears the
// progress and the end on that thread; it must outlive the task's run, which waitDone (or the
// destructor) guarantees. The thread is joined by the destructor.
class ThreadAsyncTask : public IAsyncTask, public std::enable_shared_from_this<ThreadAsyncTask>
{
public:
    using Progress = std::function<void(int percent)>;
    using Work = std::function<std::optional<int>(const Progress &progress)>;

    // cancelled: the flag cancel() raises, which the work watches (none: the work cannot stop early).
    static std::shared_ptr<ThreadAsyncTask> run(Work work, IAsyncTaskDelegate *delegate = nullptr,
                                                std::shared_ptr<std::atomic<bool>> cancelled = nullptr);
    // A task that has already ended with this result (and told nobody).
    static std::shared_ptr<ThreadAsyncTask> finished(std::optional<int> result = std::nullopt);
    ~ThreadAsyncTask() override;

    void waitDone() override;
    bool isDone() const override;
    std::optional<int> result() const override;
    void cancel() override;

private:
    ThreadAsyncTask() = default;

    mutable std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
    std::optional<int> m_result;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
