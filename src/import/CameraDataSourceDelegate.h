#pragma once

#include "IM_MediaItem.h"
#include "cameraMediaItem.h"

// What the camera data source tells its owner (the camera device manager), on the main thread.
class CameraDataSourceDelegate
{
public:
    virtual ~CameraDataSourceDelegate() = default;
    // A source finished loading, or was brought in again after it had loaded.
    virtual void cameraDataSourceAddItem(const CameraMediaItemPtr & /*source*/) { }
    // A source left the lists.
    virtual void cameraDataSourceDeleteItem(const CameraMediaItemPtr & /*source*/) { }
    virtual void notifyUpdataThumbnail(const CameraMediaItemPtr & /*source*/, const IM_MediaItemPtr & /*item*/) { }
    // The source being loaded went away.
    virtual void notifyCancelCameraLoading() { }
};
