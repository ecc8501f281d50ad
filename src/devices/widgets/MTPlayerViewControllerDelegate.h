#pragma once

// The owner of a preview player: told when playback ends without moving on to another clip (the
// close button, a clip that cannot be played), so it can show its browsing content again.
class MTPlayerViewControllerDelegate
{
public:
    virtual ~MTPlayerViewControllerDelegate() = default;
    virtual void playDidStop() { }
};
