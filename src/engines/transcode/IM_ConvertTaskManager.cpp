/*
 * Starts queued tasks up to the limit and relays their reports to one delegate. Whatever may free
 * a place or add work calls schedule, which starts wanted tasks in queue order and closes the run
 * when none is left. The listener hears every queued task and calls schedule after relaying an end
 * or a cancel, so one task's end starts the next. m_runAll and m_singles decide which tasks a run
 * may start, and m_scheduling makes nested calls to schedule return at once.
 */
#include "IM_ConvertTaskManager.h"

#include "IM_ConvertTaskManagerDelegate.h"

#include <algorithm>

void IM_ConvertTaskManager::Listener::mediaConvertStartTask(IM_ConvertTask &task)
{
    if (m_manager.m_delegate)
        m_manager.m_delegate->mediaConvertMgrStartTask(m_manager, task);
}

void IM_ConvertTaskManager::Listener::mediaConvertProgressTask(IM_ConvertTask &task)
{
    if (m_manager.m_delegate)
        m_manager.m_delegate->mediaConvertMgrProgressTask(m_manager, task);
}

void IM_ConvertTaskManager::Listener::mediaConvertEndTask(IM_ConvertTask &task)
{
    // A cancelled task is reported once, as cancelled (its cancel report follows this one).
    if (task.state() == IM_ConvertTask::Cancelled)
        return;
    if (m_manager.m_delegate)
        m_manager.m_delegate->mediaConvertMgrEndTask(m_manager, task);
    // After the delegate has heard of this end, so that message comes before the next task's start
    // or the end of the run.
    m_manager.schedule();
}

void IM_ConvertTaskManager::Listener::mediaConvertCanceledTask(IM_ConvertTask &task)
{
    if (m_manager.m_delegate)
        m_manager.m_delegate->mediaConvertMgrCanceledTask(m_manager, task);
    m_manager.schedule();
}

IM_ConvertTaskManager::IM_ConvertTaskManager(IM_ConvertTaskManagerDelegate *delegate)
    : m_delegate(delegate)
{
}

IM_ConvertTaskManager::~IM_ConvertTaskManager()
{
    // The tasks live on with their other holders; they only stop reporting here.
    for (const auto &task : std::as_const(m_tasks))
        task->removeDelegate(&m_listener);
}

void IM_ConvertTaskManager::addTask(const IM_ConvertTaskPtr &task)
{
    if (!task || m_tasks.contains(task))
        return;
    m_tasks.append(task);
    task->addDelegate(&m_listener);
    // In an idle queue the task just waits. During a run begun with startWithSingleTask it waits
    // too, unless start was also called.
    if (m_running)
        schedule();
}

void IM_ConvertTaskManager::removeTask(const IM_ConvertTaskPtr &task)
{
    if (!task || !m_tasks.contains(task))
        return;
    // A new or ended task has no work to stop. The listener is still attached here, so the
    // delegate hears of the cancel.
    if (!task->isStop() && task->state() != IM_ConvertTask::Created)
        task->syncCancel();
    task->removeDelegate(&m_listener);
    m_tasks.removeAll(task);
    // The set holds raw pointers; one left behind could match a later task created at the same
    // address.
    m_singles.remove(task.get());
    if (m_running)
        schedule();
}

void IM_ConvertTaskManager::setMaxNumOfConvTasks(int count)
{
    // 0 becomes 1 and 12 becomes 8. Lowering the limit stops no task; it only holds back new
    // starts.
    m_max = std::clamp(count, kMinTasks, kMaxTasks);
    if (m_running)
        schedule();
}

int IM_ConvertTaskManager::runningCount() const
{
    return int(std::count_if(m_tasks.cbegin(), m_tasks.cend(), [](const IM_ConvertTaskPtr &task) {
        // A task paused before it started is not counted, as it has no worker and takes no place.
        const int state = task->state();
        return state == IM_ConvertTask::Preparing || state == IM_ConvertTask::Converting
            || state == IM_ConvertTask::Paused;
    }));
}

bool IM_ConvertTaskManager::wanted(const IM_ConvertTask *task) const
{
    return m_runAll || m_singles.contains(task);
}

void IM_ConvertTaskManager::start()
{
    // Set even when a run is in progress, which widens a run of single tasks to the whole queue.
    m_runAll = true;
    if (!m_running) {
        // Set before the delegate is told, so a start called from that message does not announce
        // the run again.
        m_running = true;
        if (m_delegate)
            m_delegate->mediaConvertMgrStartAllTasks(*this);
    }
    schedule();
}

void IM_ConvertTaskManager::startWithSingleTask(const IM_ConvertTaskPtr &task)
{
    if (!task)
        return;
    addTask(task);
    m_singles.insert(task.get());
    if (!m_running) {
        m_running = true;
        if (m_delegate)
            m_delegate->mediaConvertMgrStartAllTasks(*this);
    }
    schedule();
}

void IM_ConvertTaskManager::schedule()
{
    // Starting a task can end it at once (a failure reported synchronously), which comes back here.
    if (m_scheduling)
        return;
    m_scheduling = true;
    // Delegates may add or remove tasks while one starts, so the loop walks a copy and checks
    // membership again.
    const auto snapshot = m_tasks;
    for (const auto &task : snapshot) {
        // Counted afresh each turn: with a limit of 2 and one task working, one more starts, but a
        // task that fails at once frees its place for the next.
        if (runningCount() >= m_max)
            break;
        if (m_tasks.contains(task) && task->state() == IM_ConvertTask::Created && wanted(task.get()))
            task->start();
    }
    m_scheduling = false;

    if (!m_running || runningCount() > 0)
        return;
    const auto any = [this](auto predicate) { return std::any_of(m_tasks.cbegin(), m_tasks.cend(), predicate); };
    if (any([this](const IM_ConvertTaskPtr &t) { return t->state() == IM_ConvertTask::Created && wanted(t.get()); })) {
        // A task was added while starting the others: give it its turn.
        schedule();
        return;
    }
    // A task paused before it started still belongs to this run.
    if (any([](const IM_ConvertTaskPtr &t) { return t->state() == IM_ConvertTask::PausedBeforeStart; }))
        return;
    // Cleared before the delegate is told, so it can start a new run from within the message.
    m_running = false;
    m_runAll = false;
    m_singles.clear();
    if (m_delegate)
        m_delegate->mediaConvertMgrEndAllTasks(*this);
}

void IM_ConvertTaskManager::cancel()
{
    m_runAll = false;
    m_singles.clear();
    m_scheduling = true; // one end-of-run report after every task has been told
    const auto snapshot = m_tasks;
    for (const auto &task : snapshot) {
        if (!task->isStop())
            task->cancel();
    }
    m_scheduling = false;
    // Tasks whose workers are still stopping keep the run open; the last cancel report then closes
    // it through the listener.
    schedule();
}

void IM_ConvertTaskManager::syncCancel()
{
    m_runAll = false;
    m_singles.clear();
    m_scheduling = true;
    // Each end may reach a delegate that changes the queue, hence the copy.
    const auto snapshot = m_tasks;
    for (const auto &task : snapshot) {
        if (!task->isStop())
            task->syncCancel();
    }
    m_scheduling = false;
    schedule();
}

void IM_ConvertTaskManager::clear()
{
    // Must come before the listeners are removed, or the delegate would not hear of the cancels
    // and the end of the run.
    syncCancel();
    for (const auto &task : std::as_const(m_tasks))
        task->removeDelegate(&m_listener);
    m_tasks.clear();
    m_singles.clear();
}
