#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// What the volume layer knows of one block device that may carry a file system: the device, where it
// is mounted, and the drive it sits in. A value type; the volume sources hand out copies.
struct VolumeInfo
{
    // Names of the fields, as reported in the changed keys of VolumeSource::volumeChanged.
    static inline const QString MountPathKey = QStringLiteral("mountPath");
    static inline const QString DeviceKey = QStringLiteral("device");
    static inline const QString VolumeNameKey = QStringLiteral("volumeName");
    static inline const QString MediaKey = QStringLiteral("media");
    static inline const QString DriveKey = QStringLiteral("drive");

    QString id; // stable key while the device exists (a UDisks2 object path, or the device node)
    QString device; // "/dev/sdb1"
    QString mountPath; // empty while not mounted
    QString volumeName; // the file system's label; may be empty
    QString fileSystem; // "vfat", "udf", ...; may be empty
    QString driveId; // the drive's key; empty when unknown
    QString vendor; // the drive's vendor; may be empty
    QString model; // the drive's model; may be empty
    QString serial; // the drive's serial number; may be empty
    QString connectionBus; // "usb", "sdio", ...; may be empty
    QString media; // the medium in the drive as UDisks2 names it ("optical_dvd", "flash_sd"...); may be empty
    bool optical = false; // the drive is an optical drive
    bool removable = false; // the medium or the drive can be removed
    bool network = false; // a network file system

    // The device name without "/dev/" ("sdb1"); empty without a device.
    QString bsdName() const;
    // A DVD medium: an optical drive holding a DVD (or, when the medium kind is unknown, a UDF or
    // ISO 9660 file system on an optical drive).
    bool isDVD() const;
    // The keys of the fields that differ between the two descriptions.
    static QStringList changedKeys(const VolumeInfo &before, const VolumeInfo &after);

    bool operator==(const VolumeInfo &) const = default;
};

Q_DECLARE_METATYPE(VolumeInfo)
