#pragma once

#include "DelegateToken.h"

#include <memory>

class DiskItem;

// Told about the volume video search of a DiskItem, on the main thread.
class DiskItemDelegate : public DelegateToken
{
public:
    // The search found at least one video.
    virtual void requestLoadDiveceVideo(const std::shared_ptr<DiskItem> & /*item*/) { }
};
