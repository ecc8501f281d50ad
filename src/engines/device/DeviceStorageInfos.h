#pragma once

#include "DeviceStorage.h"

#include <optional>

// The storages of a device: its main card, a removable card and its built-in memory, each absent when
// the device has none.
struct DeviceStorageInfos
{
    std::optional<DeviceStorage> card;
    std::optional<DeviceStorage> externalCard;
    std::optional<DeviceStorage> memory;
};
