#pragma once

class IM_ConvertTask;
class IM_ConvertTaskManager;

// Receives the reports of a conversion queue, on the main thread. Every message is optional.
// Order in one run: start all, then per task start, progress..., and end (failed or succeeded) or
// cancelled, and finally end all once no task is left to run.
class IM_ConvertTaskManagerDelegate
{
public:
    virtual ~IM_ConvertTaskManagerDelegate() = default;

    virtual void mediaConvertMgrStartAllTasks(IM_ConvertTaskManager &manager) { (void)manager; }
    virtual void mediaConvertMgrStartTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task)
    {
        (void)manager;
        (void)task;
    }
    virtual void mediaConvertMgrProgressTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task)
    {
        (void)manager;
        (void)task;
    }
    virtual void mediaConvertMgrEndTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task)
    {
        (void)manager;
        (void)task;
    }
    virtual void mediaConvertMgrCanceledTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task)
    {
        (void)manager;
        (void)task;
    }
    virtual void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager &manager) { (void)manager; }
};
