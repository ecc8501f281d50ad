#pragma once

#include "DiskItem.h"

// Told about disks by a DiskListener (or a DiskFilter), on the listener thread. Every method has an
// empty default.
class DiskListenerDelegate
{
public:
    virtual ~DiskListenerDelegate() = default;
    virtual void didAddDisk(const DiskItemPtr & /*item*/) { }
    virtual void didRemoveDisk(const DiskItemPtr & /*item*/) { }
    virtual void didUpdateDisk(const DiskItemPtr & /*item*/) { }
};
