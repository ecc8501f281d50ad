#pragma once

// Told by the timeline model after a split (with the caller's playing flag) and after a delete.
class CommonTimelineDelegate
{
public:
    virtual ~CommonTimelineDelegate() = default;
    virtual void commonTimelineDataChanged(bool isPlaying) = 0;
};
