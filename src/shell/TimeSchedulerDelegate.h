#pragma once

class TimeSchedulerModel;

// What a page that shows the after-tasks choice on its schedule buttons is told after every choice.
class TimeSchedulerDelegate
{
public:
    virtual ~TimeSchedulerDelegate() = default;
    virtual void timeSchedulerValueDidChange(TimeSchedulerModel &scheduler) { (void)scheduler; }
};
