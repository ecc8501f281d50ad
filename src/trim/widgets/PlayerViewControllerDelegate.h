#pragma once

class PlayerViewController;

// Told by the preview player as the play position changes and after each seek (seconds along the
// trim sections).
class PlayerViewControllerDelegate
{
public:
    virtual ~PlayerViewControllerDelegate() = default;
    virtual void playerViewCtrlChangedProgressTime(PlayerViewController &player, double seconds) = 0;
};
