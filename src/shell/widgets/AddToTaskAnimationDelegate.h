#pragma once

// Told by an AddToTaskAnimationWnd each time one of its pictures has arrived.
class AddToTaskAnimationDelegate
{
public:
    virtual ~AddToTaskAnimationDelegate() = default;
    virtual void animationWindowDidStop() { }
};
