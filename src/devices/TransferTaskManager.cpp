/*
 * Queues transfer jobs and hands them on one after another. addItem hooks each job's completion so
 * that its end posts runNextTask to the main thread, which takes the first job in list order whose
 * state is below Running, marks it and starts it. The list is read and changed under m_mutex,
 * while jobs are started and stopped after that lock is released.
 */
#include "TransferTaskManager.h"

#include "MainThread.h"
#include "TransferMediaTask.h"

TransferTaskManager::TransferTaskManager() = default;

TransferTaskManager::~TransferTaskManager() = default;

void TransferTaskManager::addItem(const std::shared_ptr<TransferMediaTask> &job)
{
    if (!job)
        return;
    std::weak_ptr<int> alive = m_alive;
    // Called on the job's thread, perhaps after the queue is gone. The weak pointer is tested
    // inside the main-thread call, so a queue destroyed on the main thread cannot vanish between
    // the test and runNextTask.
    job->setConverterCompleted([this, alive](TransferMediaTask &) {
        dispatchOnMainThread([this, alive] {
            if (alive.lock())
                runNextTask();
        });
    });
    std::lock_guard lock(m_mutex);
    m_jobs << job;
}

void TransferTaskManager::startTask(const std::shared_ptr<TransferMediaTask> &job)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_jobs.contains(job))
            return;
    }
    if (isCanStartTask(job)) {
        // Marked as the queue's own runs are, so that the end of an earlier job (whose call to run
        // the next one may come after this) does not start it a second time.
        job->setState(TransferMediaTask::Running);
        job->start();
    }
}

bool TransferTaskManager::isCanStartTask(const std::shared_ptr<TransferMediaTask> &job) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &other : m_jobs) {
        // States 0, 1 and 3 block alike, so a listed job that was never started also holds the
        // others back.
        if (other != job && other->state() < TransferMediaTask::Ended)
            return false;
    }
    return true;
}

std::shared_ptr<TransferMediaTask> TransferTaskManager::nextTransferTask() const
{
    std::lock_guard lock(m_mutex);
    for (const auto &job : m_jobs) {
        // Skips jobs already marked Running, which is why the mark is set before start().
        if (job->state() < TransferMediaTask::Running)
            return job;
    }
    return nullptr;
}

void TransferTaskManager::runNextTask()
{
    if (std::shared_ptr<TransferMediaTask> job = nextTransferTask()) {
        job->setState(TransferMediaTask::Running);
        job->start();
    }
}

void TransferTaskManager::deleteItem(const std::shared_ptr<TransferMediaTask> &job)
{
    std::lock_guard lock(m_mutex);
    m_jobs.removeOne(job);
}

void TransferTaskManager::stopAllItem()
{
    QList<std::shared_ptr<TransferMediaTask>> jobs;
    {
        std::lock_guard lock(m_mutex);
        // The list is emptied before any job is stopped, so the end of a stopped job finds no
        // waiting job to start.
        jobs = std::exchange(m_jobs, {});
    }
    for (const auto &job : jobs)
        job->stop();
}

QList<std::shared_ptr<TransferMediaTask>> TransferTaskManager::takeJobsOf(const IMobileDevicePtr &device)
{
    QList<std::shared_ptr<TransferMediaTask>> taken;
    std::lock_guard lock(m_mutex);
    for (auto job = m_jobs.begin(); job != m_jobs.end();) {
        if ((*job)->destDevice() == device) {
            taken << *job;
            // erase returns the following position, so only the other branch advances.
            job = m_jobs.erase(job);
        } else {
            ++job;
        }
    }
    return taken;
}

bool TransferTaskManager::haveRuningTask() const
{
    std::lock_guard lock(m_mutex);
    for (const auto &job : m_jobs) {
        // A New job does not count here, though it does in isCanStartTask.
        if (job->state() >= TransferMediaTask::Filled && job->state() <= TransferMediaTask::Running)
            return true;
    }
    return false;
}

QList<std::shared_ptr<TransferMediaTask>> TransferTaskManager::jobs() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs;
}
