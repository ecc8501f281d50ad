#pragma once

// What the VR mode chooser tells its owner. Every operation is optional.
class VideoModeSettingViewControllerDelegate
{
public:
    virtual ~VideoModeSettingViewControllerDelegate() = default;

    // A mode is now shown (after a click, a reset or setMode).
    virtual void notifyChangeVideoMode(int mode) { (void)mode; }
    // "Apply to all": the mode, and in the player's style the projection too.
    virtual void applyVideoModeToAllItem(int mode) { (void)mode; }
    virtual void applyProjectionToAllItem(int projection) { (void)projection; }
};
