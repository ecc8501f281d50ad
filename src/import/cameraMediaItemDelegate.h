#pragma once

#include "IM_MediaItem.h"

#include <memory>

class cameraMediaItem;

// What a camera source tells its owner (the data source), on the main thread.
class cameraMediaItemDelegate
{
public:
    virtual ~cameraMediaItemDelegate() = default;
    // The source's load ended (not after a cancel).
    virtual void notifyLoadVideoEnd(const std::shared_ptr<cameraMediaItem> & /*source*/) { }
    // A clip of the source got its thumbnail.
    virtual void notifyUpdataThumbnail(const std::shared_ptr<cameraMediaItem> & /*source*/,
                                       const IM_MediaItemPtr & /*item*/)
    {
    }
};
