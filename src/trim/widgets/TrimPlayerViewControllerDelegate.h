#pragma once

class TrimPlayerViewController;

// Told by the preview player as the play position changes and after each seek (seconds along the
// trim sections).
class TrimPlayerViewControllerDelegate
{
public:
    virtual ~TrimPlayerViewControllerDelegate() = default;
    virtual void playerViewCtrlChangedProgressTime(TrimPlayerViewController &player, double seconds) = 0;
};
