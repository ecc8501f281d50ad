#pragma once

class AFSwitchControl;

// Hears about a switch's changes. Both calls are optional.
class AFSwitchControlDelegate
{
public:
    virtual ~AFSwitchControlDelegate() = default;

    // A click on the switch while it is off. Answer true to take the decision: the click then changes
    // nothing and the receiver turns the switch on itself (setState) when it agrees. The default answers
    // false and the click works as usual.
    virtual bool switchWillChangeStatus(AFSwitchControl & /*sender*/) { return false; }
    // The switch's value was set (by a click, a drag or setState).
    virtual void switchChangedStatus(AFSwitchControl & /*sender*/) { }
};
