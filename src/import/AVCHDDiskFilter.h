#pragma once

#include "DiskFilter.h"

// Passes on the volumes of camcorders and cameras: a mounted volume holding AVCHD/BDMV,
// PRIVATE/AVCHD/BDMV or DCIM as folders at its root.
class AVCHDDiskFilter : public DiskFilter
{
public:
    using DiskFilter::DiskFilter;

    bool isItemValid(const DiskItemPtr &item) const override;
};
