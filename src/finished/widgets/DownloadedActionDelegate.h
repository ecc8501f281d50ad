#pragma once

class DownloadedActionViewCtrl;

// Told which button of an action strip was pressed, as an action code: 1 Delete, 2 Converter,
// 3 transfer, 4 resume, 5 pause, 6 stop the task. Optional: the default ignores every code.
class DownloadedActionDelegate
{
public:
    virtual ~DownloadedActionDelegate() = default;
    virtual void downloadedActionChangedWithType(DownloadedActionViewCtrl &strip, int type)
    {
        (void)strip;
        (void)type;
    }
};
