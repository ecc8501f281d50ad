#pragma once

class EditBackgroundView;
class QEvent;

// Told when the pointer enters or leaves an editor background. Not owned.
class EditBackgroundViewDelegate
{
public:
    virtual ~EditBackgroundViewDelegate() = default;
    virtual void viewMouseEntered(EditBackgroundView *view, QEvent *event)
    {
        (void)view;
        (void)event;
    }
    virtual void viewMouseExited(EditBackgroundView *view, QEvent *event)
    {
        (void)view;
        (void)event;
    }
};
