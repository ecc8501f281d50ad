#pragma once

#include "IM_MediaItem.h"

class DeviceMediaLoadWndCtrl;

// Receives the media the device import window adds to the conversion list.
class DeviceMediaLoadDelegate
{
public:
    virtual ~DeviceMediaLoadDelegate() = default;
    virtual void deviceMediaNeedAdd(DeviceMediaLoadWndCtrl & /*window*/, const IM_MediaItemList & /*medias*/) { }
};
