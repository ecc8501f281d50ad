#pragma once

class MGAnimationView;

// Hears when a frame animation starts and stops. Both calls are optional.
class MGAnimationViewDelegate
{
public:
    virtual ~MGAnimationViewDelegate() = default;
    virtual void animationDidStart(MGAnimationView & /*view*/) { }
    // finished: the repeats ran out (false when it was stopped or restarted).
    virtual void animationDidStop(MGAnimationView & /*view*/, bool /*finished*/) { }
};
