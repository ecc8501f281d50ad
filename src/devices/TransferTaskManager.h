#pragma once

#include "IMobileDevice.h"

#include <QList>

#include <memory>
#include <mutex>

class TransferMediaTask;

// The transfer page's queue of jobs: one runs at a time; a job added while another is unfinished
// waits, and each job that ends starts the next waiting one (on the main thread). Ended jobs stay in
// the list until stopAllItem empties it. Jobs to several devices share the queue; a device that goes
// takes only its own jobs out. Main thread, except stopAllItem and takeJobsOf (any thread).
class TransferTaskManager
{
public:
    TransferTaskManager();
    ~TransferTaskManager();
    TransferTaskManager(const TransferTaskManager &) = delete;
    TransferTaskManager &operator=(const TransferTaskManager &) = delete;

    void addItem(const std::shared_ptr<TransferMediaTask> &job);
    // Starts the job when it is listed and no other listed job is unfinished.
    void startTask(const std::shared_ptr<TransferMediaTask> &job);
    bool isCanStartTask(const std::shared_ptr<TransferMediaTask> &job) const;
    std::shared_ptr<TransferMediaTask> nextTransferTask() const;
    void runNextTask();
    void deleteItem(const std::shared_ptr<TransferMediaTask> &job);
    // Stops every job and empties the list.
    void stopAllItem();
    // Takes the jobs that write to the device out of the list (unstopped: the caller decides what
    // their rows become first). The other jobs stay; the next waiting one starts when a running one
    // taken out ends.
    QList<std::shared_ptr<TransferMediaTask>> takeJobsOf(const IMobileDevicePtr &device);
    bool haveRuningTask() const;
    QList<std::shared_ptr<TransferMediaTask>> jobs() const;

private:
    mutable std::mutex m_mutex; // guards the list
    QList<std::shared_ptr<TransferMediaTask>> m_jobs;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // lets ended jobs find a destroyed queue gone
};
