#pragma once

#include <QString>

// What a device tells about itself. OSPlatform: 1 Android, 2 iOS, 48 car device; 0 unknown.
struct DeviceInfo
{
    QString displayName;
    QString serialNumber;
    int OSPlatform = 0;
    QString OSVersion;
    QString brand;
};
