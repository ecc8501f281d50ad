#pragma once

#include <QtGlobal>

// Told how a countdown of TimingAlertWnd ended. Both are optional.
class TimingAlertWndDelegate
{
public:
    virtual ~TimingAlertWndDelegate() = default;
    // The time ran out or the user pressed the commit button: carry the action out now.
    virtual void excuteTaskRightNowByCode(qint64 code) { (void)code; }
    // The user cancelled; the choice stays for the next end of tasks.
    virtual void cancelTimingTask() { }
};
