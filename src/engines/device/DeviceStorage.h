#pragma once

#include <QString>

// One storage of a device: sizes in bytes, whether it takes new files, and its root path on the
// device.
struct DeviceStorage
{
    qint64 total = 0;
    qint64 used = 0;
    bool canWrite = true;
    QString StoreMediumrootPath;

    qint64 freeSize() const { return total - used; }
};
