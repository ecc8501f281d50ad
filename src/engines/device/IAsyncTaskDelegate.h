#pragma once

#include <optional>

class IAsyncTask;

// Follows a device task. Called on the task's own thread; every message is optional.
class IAsyncTaskDelegate
{
public:
    virtual ~IAsyncTaskDelegate() = default;
    virtual void asyncTaskProgressChanged(IAsyncTask &task, int percent)
    {
        (void)task;
        (void)percent;
    }
    virtual void asyncTaskFinished(IAsyncTask &task, std::optional<int> result)
    {
        (void)task;
        (void)result;
    }
};
