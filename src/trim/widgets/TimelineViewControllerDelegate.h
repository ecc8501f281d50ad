#pragma once

// What the timeline tells the trim window: zoom changes, whether Cut may be used, and finished trims.
class TimelineViewControllerDelegate
{
public:
    virtual ~TimelineViewControllerDelegate() = default;
    virtual void timelineScaleValueChanged() { }
    virtual void timelineScaleMinValueChanged(double minimum) { (void)minimum; }
    virtual void timelineUpdateSplitEnabled(bool enabled) { (void)enabled; }
    virtual void timelineUpdateTrimed() { }
};
