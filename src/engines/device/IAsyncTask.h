#pragma once

#include <memory>
#include <optional>

// A slow device operation in progress (a load, a copy, a write, a commit). waitDone blocks until it
// ends; result is its outcome once ended: no value for plain success, else a code of the operation
// (for writes: 0 or 2 failed, 3 ended early, 4 cancelled on the device, 5 no change).
class IAsyncTask
{
public:
    virtual ~IAsyncTask() = default;
    virtual void waitDone() = 0;
    virtual bool isDone() const = 0;
    virtual std::optional<int> result() const = 0;
    // Asks the operation to stop early. A write that stops leaves nothing of the file on the device
    // and ends with 4; operations that cannot stop run on.
    virtual void cancel() { }
};

using IAsyncTaskPtr = std::shared_ptr<IAsyncTask>;
