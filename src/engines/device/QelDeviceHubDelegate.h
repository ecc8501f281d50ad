#pragma once

#include "IMobileDevice.h"

// Hears devices come and go, on a framework thread. Both messages are optional.
class QelDeviceHubDelegate
{
public:
    virtual ~QelDeviceHubDelegate() = default;
    virtual void mobileDeviceInserted(const IMobileDevicePtr &device) { (void)device; }
    virtual void mobileDeviceRemoved(const IMobileDevicePtr &device) { (void)device; }
};
