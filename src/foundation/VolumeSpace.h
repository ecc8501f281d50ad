#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The figures of the volume holding a path, asked of that path itself. A mount table can fail to name
// the volume (a chroot lists only what was mounted inside it), so nothing here goes through it.
struct VolumeSpace
{
    qint64 total = 0;
    qint64 available = 0; // what an unprivileged writer may still use
    bool readOnly = false;
};

// Empty when the path cannot be asked (it is not there, or may not be looked into): unknown, not full.
std::optional<VolumeSpace> volumeSpace(const QString &path);
