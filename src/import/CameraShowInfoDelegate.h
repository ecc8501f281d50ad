#pragma once

#include "cameraMediaItem.h"

#include <QString>

// Opens and closes the camera loading sheet and shows a source's clips (the main window, or a
// device-import window while it is open). Every method has an empty default. Called on the main thread.
class CameraShowInfoDelegate
{
public:
    virtual ~CameraShowInfoDelegate() = default;
    // A search found videos; their loading is about to be queued.
    virtual void notifyStartCameraLoader() { }
    // A source finished loading (or was brought in again).
    virtual void notifyShowCameraInfomation(const CameraMediaItemPtr & /*source*/) { }
    // The camera menu asks to show the source of that identity.
    virtual void notifyShowCameraInfoForID(const QString & /*serialNumber*/) { }
    // The source being loaded went away.
    virtual void notifyCancelCameraLoader() { }
};
