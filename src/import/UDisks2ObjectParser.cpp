/*
 * Turns the nested D-Bus answer into plain Qt maps, then picks the volumes out of them.
 * managedObjects walks the argument once and unwraps the property values; volumes then needs only
 * the maps, joining each block device to its drive by looking the drive's object path up in the
 * same map. The small helpers accept a value either still marshalled or already a plain Qt type,
 * so hand-built maps work as well as real answers.
 */
#include "UDisks2ObjectParser.h"

#include <QByteArrayList>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace UDisks2ObjectParser {

namespace {

const QString BlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString DriveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// A byte-string property ("ay") as text, without the closing NUL that UDisks2 sends.
QString byteString(const QVariant &value)
{
    // A compound value inside a variant can arrive as an unread QDBusArgument, while a simple one
    // is already converted, so both forms are handled. Text stops at the first NUL: the bytes
    // "/dev/sr0\0" give "/dev/sr0".
    QByteArray bytes;
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg >> bytes;
    } else {
        bytes = value.toByteArray();
    }
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

// An array of byte strings ("aay").
QStringList byteStrings(const QVariant &value)
{
    QByteArrayList list;
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QByteArray bytes;
            arg >> bytes;
            list << bytes;
        }
        arg.endArray();
    } else {
        list = value.value<QByteArrayList>();
    }
    QStringList out;
    for (const QByteArray &bytes : std::as_const(list)) {
        // Each entry goes through byteString as a plain QByteArray, which cuts its NUL. Empty
        // entries are dropped, so the first one in the result is a usable path.
        const QString text = byteString(bytes);
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

QString objectPath(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

// Removes one layer of QDBusVariant, so that later toString and toBool calls see the value itself
// and not its wrapper.
QVariant plain(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

ManagedObjects managedObjects(const QDBusArgument &argument)
{
    ManagedObjects objects;
    // Reading moves a cursor through the argument, so each begin call needs its matching end call
    // and a key must be read before its value. The outer loop reads object paths, the inner one
    // the interfaces of one object.
    argument.beginMap();
    while (!argument.atEnd()) {
        argument.beginMapEntry();
        QDBusObjectPath path;
        argument >> path;
        Interfaces interfaces;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            QString name;
            QVariantMap properties;
            argument >> name >> properties;
            for (auto it = properties.begin(); it != properties.end(); ++it)
                *it = plain(*it);
            interfaces.insert(name, properties);
            argument.endMapEntry();
        }
        argument.endMap();
        objects.insert(path.path(), interfaces);
        argument.endMapEntry();
    }
    argument.endMap();
    return objects;
}

QList<VolumeInfo> volumes(const ManagedObjects &objects)
{
    QList<VolumeInfo> out;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const Interfaces &interfaces = it.value();
        // The label, type and device come from the Block interface and the mount points from
        // Filesystem, so an object lacking either one is no volume here.
        if (!interfaces.contains(BlockInterface) || !interfaces.contains(FilesystemInterface))
            continue;
        const QVariantMap block = interfaces.value(BlockInterface);
        if (block.value(QStringLiteral("HintIgnore")).toBool())
            continue;
        VolumeInfo v;
        // The object path serves as the volume's id; UDisks2VolumeSource::eject later sends its
        // Unmount call to that path.
        v.id = it.key();
        v.device = byteString(block.value(QStringLiteral("PreferredDevice")));
        if (v.device.isEmpty())
            v.device = byteString(block.value(QStringLiteral("Device")));
        v.volumeName = block.value(QStringLiteral("IdLabel")).toString();
        v.fileSystem = block.value(QStringLiteral("IdType")).toString();
        const QStringList mounts
            = byteStrings(interfaces.value(FilesystemInterface).value(QStringLiteral("MountPoints")));
        // Only the first mount point is kept; value(0) gives an empty string when the list is
        // empty, which means not mounted.
        v.mountPath = mounts.value(0);

        const QString drivePath = objectPath(block.value(QStringLiteral("Drive")));
        // UDisks2 gives "/" for a block device without a drive. driveId then stays empty, which
        // eject takes as nothing to eject.
        if (!drivePath.isEmpty() && drivePath != QLatin1String("/")) {
            v.driveId = drivePath;
            // A drive path that is not among the objects gives an empty map here, so the fields
            // below come out empty or false while driveId stays set.
            const QVariantMap drive = objects.value(drivePath).value(DriveInterface);
            v.vendor = drive.value(QStringLiteral("Vendor")).toString().trimmed();
            v.model = drive.value(QStringLiteral("Model")).toString().trimmed();
            v.serial = drive.value(QStringLiteral("Serial")).toString();
            v.connectionBus = drive.value(QStringLiteral("ConnectionBus")).toString();
            v.media = drive.value(QStringLiteral("Media")).toString();
            v.optical = drive.value(QStringLiteral("Optical")).toBool();
            const QStringList compatible = drive.value(QStringLiteral("MediaCompatibility")).toStringList();
            // One compatible kind is enough: a drive listing "optical_dvd" counts as optical even
            // when its Optical property is false.
            for (const QString &kind : compatible)
                v.optical = v.optical || kind.startsWith(QLatin1String("optical"));
            v.removable = drive.value(QStringLiteral("MediaRemovable")).toBool()
                || drive.value(QStringLiteral("Removable")).toBool();
        }
        out << v;
    }
    return out;
}

} // namespace UDisks2ObjectParser
