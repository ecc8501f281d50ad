#pragma once

#include "IM_MediaItem.h"

#include <optional>

class PlayerViewController;

// What the preview player controller tells its owner. Every message is optional.
class PlayerViewControllerDelegate
{
public:
    virtual ~PlayerViewControllerDelegate() = default;

    // The user asked for another item of the list (previous or next). true lets the controller switch;
    // std::nullopt (not answered) means nothing happens.
    virtual std::optional<bool> playerViewCtrlChangedMediaItem(PlayerViewController &controller,
                                                               const IM_MediaItemPtr &item)
    {
        (void)controller;
        (void)item;
        return std::nullopt;
    }
    virtual void playerViewCtrlDidStartPlay(PlayerViewController &controller) { (void)controller; }
    virtual void playerViewCtrlChangedProgressTime(PlayerViewController &controller, double seconds)
    {
        (void)controller;
        (void)seconds;
    }
    // A frame step was asked for (direction +1 or -1). An owner that steps by frames of its own
    // answers true, and the engine's own step is left out.
    virtual bool playerViewCtrlStepFrame(PlayerViewController &controller, int direction)
    {
        (void)controller;
        (void)direction;
        return false;
    }
};
