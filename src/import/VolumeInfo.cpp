/*
 * Derives answers from the plain fields of a VolumeInfo; VolumeSource::publish uses the field
 * comparison to decide whether a volume that stays is reported as changed.
 */
#include "VolumeInfo.h"

QString VolumeInfo::bsdName() const
{
    static const QString prefix = QStringLiteral("/dev/");
    if (device.startsWith(prefix))
        return device.mid(prefix.size());
    return device;
}

bool VolumeInfo::isDVD() const
{
    if (!optical)
        return false;
    // A known medium kind decides alone: "optical_cd" with a "udf" file system gives false.
    if (!media.isEmpty())
        return media.startsWith(QLatin1String("optical_dvd"));
    return fileSystem == QLatin1String("udf") || fileSystem == QLatin1String("iso9660");
}

QStringList VolumeInfo::changedKeys(const VolumeInfo &before, const VolumeInfo &after)
{
    QStringList keys;
    if (before.mountPath != after.mountPath)
        keys << MountPathKey;
    if (before.device != after.device)
        keys << DeviceKey;
    if (before.volumeName != after.volumeName)
        keys << VolumeNameKey;
    // Several fields share one key, so a change of fileSystem alone yields "media". The id is
    // never compared.
    if (before.media != after.media || before.optical != after.optical || before.fileSystem != after.fileSystem)
        keys << MediaKey;
    if (before.driveId != after.driveId || before.vendor != after.vendor || before.model != after.model
        || before.serial != after.serial || before.connectionBus != after.connectionBus
        || before.removable != after.removable || before.network != after.network)
        keys << DriveKey;
    return keys;
}
