#pragma once

#include "IM_ConvertTask.h"
#include "IM_ConvertTaskDelegate.h"

#include <QList>
#include <QSet>

class IM_ConvertTaskManagerDelegate;

// The conversion queue: tasks in the order they were added, at most `maxNumOfConvTasks` of them
// working at once (1 to 8; a paused task keeps its place). `start` runs every new task of the
// queue, `startWithSingleTask` only the given one (and whatever `start` already asked for). When a
// task ends, the next new task starts; once nothing works and nothing waits, the delegate hears
// `mediaConvertMgrEndAllTasks`.
//
// The queue holds its tasks (shared) until they are removed or the queue is cleared; it does not
// own its delegate. Main thread only.
class IM_ConvertTaskManager
{
public:
    static constexpr int kMinTasks = 1;
    static constexpr int kMaxTasks = 8;

    explicit IM_ConvertTaskManager(IM_ConvertTaskManagerDelegate *delegate = nullptr);
    ~IM_ConvertTaskManager();
    IM_ConvertTaskManager(const IM_ConvertTaskManager &) = delete;
    IM_ConvertTaskManager &operator=(const IM_ConvertTaskManager &) = delete;

    void setDelegate(IM_ConvertTaskManagerDelegate *delegate) { m_delegate = delegate; }
    IM_ConvertTaskManagerDelegate *delegate() const { return m_delegate; }

    // A task already queued is not added twice.
    void addTask(const IM_ConvertTaskPtr &task);
    // Takes a task out of the queue; a task still working is cancelled first.
    void removeTask(const IM_ConvertTaskPtr &task);
    // Clamped to 1 .. 8.
    void setMaxNumOfConvTasks(int count);
    int maxNumOfConvTasks() const { return m_max; }

    void start();
    void startWithSingleTask(const IM_ConvertTaskPtr &task);
    // Cancels every task that has not ended (working, paused or waiting).
    void cancel();
    // cancel(), waiting for each worker to stop (used when the application quits).
    void syncCancel();
    // Cancels what has not ended and empties the queue.
    void clear();

    QList<IM_ConvertTaskPtr> tasks() const { return m_tasks; }
    // Tasks working or paused (they hold a place).
    int runningCount() const;
    bool isRunning() const { return m_running; }

private:
    class Listener : public IM_ConvertTaskDelegate
    {
    public:
        explicit Listener(IM_ConvertTaskManager &manager)
            : m_manager(manager)
        {
        }
        void mediaConvertStartTask(IM_ConvertTask &task) override;
        void mediaConvertProgressTask(IM_ConvertTask &task) override;
        void mediaConvertEndTask(IM_ConvertTask &task) override;
        void mediaConvertCanceledTask(IM_ConvertTask &task) override;

    private:
        IM_ConvertTaskManager &m_manager;
    };

    void schedule();
    bool wanted(const IM_ConvertTask *task) const;

    IM_ConvertTaskManagerDelegate *m_delegate = nullptr;
    QList<IM_ConvertTaskPtr> m_tasks;
    QSet<const IM_ConvertTask *> m_singles; // asked for by startWithSingleTask
    int m_max = 2;
    bool m_runAll = false;
    bool m_running = false; // between start all and end all
    bool m_scheduling = false;
    Listener m_listener {*this};
};
