#pragma once

#include "IM_MediaItem.h"
#include "cameraMediaItem.h"

// Follows the list of camera sources (the device-import windows, the camera menu). Every method has
// an empty default. Called on the main thread.
class CameraDeviceManagerDelegate
{
public:
    virtual ~CameraDeviceManagerDelegate() = default;
    // A source was loaded, or brought in again.
    virtual void notifyMediaVideoAddItem(const CameraMediaItemPtr & /*source*/) { }
    // A source was removed.
    virtual void notifyMediaVideoDeleteItem(const CameraMediaItemPtr & /*source*/) { }
    // A clip of a source got its thumbnail.
    virtual void notifyUpdataThumbnail(const CameraMediaItemPtr & /*source*/, const IM_MediaItemPtr & /*item*/) { }
};
