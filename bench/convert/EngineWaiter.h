#pragma once

#include "IM_ConvertTask.h"
#include "IM_ConvertTaskManager.h"
#include "IM_ConvertTaskManagerDelegate.h"

#include <QEventLoop>

#include <cstdio>

// Waits (in its own event loop) for a conversion queue to end, and counts the tasks that failed.
class EngineWaiter : public IM_ConvertTaskManagerDelegate
{
public:
    QEventLoop loop;
    int failed = 0;
    void mediaConvertMgrEndTask(IM_ConvertTaskManager &, IM_ConvertTask &task) override
    {
        if (task.state() != IM_ConvertTask::Succeeded) {
            ++failed;
            std::fprintf(stderr, "engine task failed: %s\n", qPrintable(task.failureReason()));
        }
    }
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager &) override { loop.quit(); }
};
