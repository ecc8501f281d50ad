#pragma once

#include "ZQMediaNode.h"

// What the thumbnail browser asks of its controller.
class DeviceImageBrowserViewDelegate
{
public:
    virtual ~DeviceImageBrowserViewDelegate() = default;
    // The play mark of a thumbnail was clicked.
    virtual void shouldPlayMediaItem(const ZQMediaNodePtr & /*node*/) { }
};
