#pragma once

// Told which button of the hover action view was pressed: 1 delete, 2 pause, 3 retry, 4 resume,
// 5 stop.
class DownloadingActionDelegate
{
public:
    virtual ~DownloadingActionDelegate() = default;
    virtual void downloadingActionChangedWithType(int type) = 0;
};
