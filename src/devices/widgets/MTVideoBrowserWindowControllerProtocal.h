#pragma once

#include "IM_MediaItem.h"

// The owner of the camcorder sheet: receives the ticked clips of Load and hears when the sheet ends.
class MTVideoBrowserWindowControllerProtocal
{
public:
    virtual ~MTVideoBrowserWindowControllerProtocal() = default;
    // Copies of the ticked clips, newest recording day first; empty when none is ticked.
    virtual void loadItemsWithThumbmail(const IM_MediaItemList &items) { (void)items; }
    virtual void windowDidClose() { }
};
