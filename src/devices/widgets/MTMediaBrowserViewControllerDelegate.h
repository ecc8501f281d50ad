#pragma once

#include "IM_MediaItem.h"

// What the clip grid's controller tells the camcorder sheet.
class MTMediaBrowserViewControllerDelegate
{
public:
    virtual ~MTMediaBrowserViewControllerDelegate() = default;
    // The last unticked clip was ticked again.
    virtual void allVideoDidSelected() { }
    // A clip was unticked.
    virtual void anyVideoDidDiselected() { }
    // A clip's play button was pressed.
    virtual void playMediaItem(const IM_MediaItemPtr &item) { (void)item; }
};
