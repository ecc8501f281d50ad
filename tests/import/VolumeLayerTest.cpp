/*
 * These tests check how volume data from three places ends up as VolumeInfo values and signals.
 * Parser tests feed data built in memory, a UDisks2 object tree or the text of a mount table,
 * straight to a parsing function and compare the list that comes back. Another test lets a source
 * read its table from a real file and waits for the signal. The last one hands whole lists to a
 * fake source and records the signals that the difference between two lists produces.
 */
#include "CameraTestSupport.h"
#include "MountInfoVolumeSource.h"
#include "UDisks2ObjectParser.h"
#include "VolumeSource.h"

#include <QByteArrayList>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

using namespace CameraTestSupport;

namespace {

// UDisks2 sends device and mount paths as byte arrays that include the closing NUL.
// QByteArray(text) stops before it, so it is appended: "/dev/sr0" becomes 9 bytes. The tests
// expect paths without that byte, so the parser has to drop it.
QByteArray nulTerminated(const char *text)
{
    return QByteArray(text) + '\0';
}

// The map goes from object path to interface name to properties. A block device names its drive by
// object path, so the "Drive" value must match the key of a drive entry exactly, or the vendor,
// model and bus could not be joined to the volume. Of the five block devices here, sdb1, sr0 and
// loop0 count as volumes.
UDisks2ObjectParser::ManagedObjects cannedObjects()
{
    using namespace UDisks2ObjectParser;
    ManagedObjects objects;
    const QString block = QStringLiteral("org.freedesktop.UDisks2.Block");
    const QString fs = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
    const QString drive = QStringLiteral("org.freedesktop.UDisks2.Drive");

    // A camcorder card on USB, mounted at a path with a blank.
    objects[QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1")] = Interfaces {
        {block,
         {{QStringLiteral("Device"), nulTerminated("/dev/sdb1")},
          {QStringLiteral("PreferredDevice"), nulTerminated("/dev/sdb1")},
          {QStringLiteral("IdLabel"), QStringLiteral("CAM CARD")},
          {QStringLiteral("IdType"), QStringLiteral("vfat")},
          {QStringLiteral("Drive"),
           QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/drives/Camco_HD_1")))}}},
        {fs,
         {{QStringLiteral("MountPoints"), QVariant::fromValue(QByteArrayList {nulTerminated("/media/u/CAM CARD")})}}}};
    // The blank at the end of the vendor is deliberate: the test expects "Camco", so it shows that
    // the padding is trimmed.
    objects[QStringLiteral("/org/freedesktop/UDisks2/drives/Camco_HD_1")]
        = Interfaces {{drive,
                       {{QStringLiteral("Vendor"), QStringLiteral("Camco ")},
                        {QStringLiteral("Model"), QStringLiteral("HD-1")},
                        {QStringLiteral("Serial"), QStringLiteral("A1B2")},
                        {QStringLiteral("ConnectionBus"), QStringLiteral("usb")},
                        {QStringLiteral("MediaRemovable"), true},
                        {QStringLiteral("Optical"), false}}}};
    // A DVD in an optical drive, mounted.
    objects[QStringLiteral("/org/freedesktop/UDisks2/block_devices/sr0")] = Interfaces {
        {block,
         {{QStringLiteral("Device"), nulTerminated("/dev/sr0")},
          {QStringLiteral("IdLabel"), QStringLiteral("MOVIE")},
          {QStringLiteral("IdType"), QStringLiteral("udf")},
          {QStringLiteral("Drive"),
           QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/drives/DVDRW")))}}},
        {fs, {{QStringLiteral("MountPoints"), QVariant::fromValue(QByteArrayList {nulTerminated("/media/u/MOVIE")})}}}};
    objects[QStringLiteral("/org/freedesktop/UDisks2/drives/DVDRW")]
        = Interfaces {{drive,
                       {{QStringLiteral("Media"), QStringLiteral("optical_dvd")},
                        {QStringLiteral("MediaCompatibility"),
                         QStringList {QStringLiteral("optical_cd"), QStringLiteral("optical_dvd")}},
                        {QStringLiteral("Optical"), true}}}};
    // A file system that is not mounted, without a drive.
    objects[QStringLiteral("/org/freedesktop/UDisks2/block_devices/loop0")]
        = Interfaces {{block,
                       {{QStringLiteral("Device"), nulTerminated("/dev/loop0")},
                        {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))}}},
                      {fs, {{QStringLiteral("MountPoints"), QVariant::fromValue(QByteArrayList {})}}}};
    // A partition table (no file system) and an ignored file system: not volumes.
    objects[QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb")]
        = Interfaces {{block, {{QStringLiteral("Device"), nulTerminated("/dev/sdb")}}}};
    // The ignore hint is what rules this one out: it has the file system interface, and having no
    // mount point would not exclude it, as loop0 shows.
    objects[QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda3")] = Interfaces {
        {block, {{QStringLiteral("Device"), nulTerminated("/dev/sda3")}, {QStringLiteral("HintIgnore"), true}}},
        {fs, {}}};
    return objects;
}

} // namespace

TEST(UDisks2ObjectParser, ReadsFileSystemsWithTheirMountPointsAndDrives)
{
    const QList<VolumeInfo> volumes = UDisks2ObjectParser::volumes(cannedObjects());
    ASSERT_EQ(volumes.size(), 3);
    // Looking volumes up by device keeps the checks free of the parser's output order. A device
    // that is missing yields a default VolumeInfo.
    QHash<QString, VolumeInfo> byDevice;
    for (const VolumeInfo &v : volumes)
        byDevice.insert(v.device, v);

    const VolumeInfo card = byDevice.value(QStringLiteral("/dev/sdb1"));
    EXPECT_EQ(card.bsdName(), QStringLiteral("sdb1"));
    EXPECT_EQ(card.mountPath, QStringLiteral("/media/u/CAM CARD"));
    EXPECT_EQ(card.volumeName, QStringLiteral("CAM CARD"));
    EXPECT_EQ(card.vendor, QStringLiteral("Camco"));
    EXPECT_EQ(card.model, QStringLiteral("HD-1"));
    EXPECT_EQ(card.connectionBus, QStringLiteral("usb"));
    EXPECT_TRUE(card.removable);
    EXPECT_FALSE(card.isDVD());

    const VolumeInfo dvd = byDevice.value(QStringLiteral("/dev/sr0"));
    EXPECT_TRUE(dvd.optical);
    EXPECT_TRUE(dvd.isDVD());
    EXPECT_EQ(dvd.mountPath, QStringLiteral("/media/u/MOVIE"));

    const VolumeInfo loop = byDevice.value(QStringLiteral("/dev/loop0"));
    // An empty mount point list still gives a volume, just one without a path.
    EXPECT_TRUE(loop.mountPath.isEmpty());
    // UDisks2 writes "/" where a block device has no drive, so it must not be kept as an id.
    EXPECT_TRUE(loop.driveId.isEmpty());
}

// Six of the ten lines become volumes. The proc mount, the second mount of /dev/sdb1, the tmpfs on
// /dev/shm and the malformed line are dropped.
TEST(MountInfoVolumeSource, ParsesMountedDevicesOnce)
{
    // The optional fields before the lone "-" vary: some lines have "shared:N", others nothing, so
    // the type and device can be found only from that separator. A blank inside a path is written
    // as octal 040, hence "CAM\040CARD" for "CAM CARD".
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "23 22 0:21 / /proc rw - proc proc rw\n"
                             "40 22 8:17 / /media/u/CAM\\040CARD rw,nosuid shared:5 - vfat /dev/sdb1 rw\n"
                             "41 22 8:17 /DCIM /mnt/bind rw - vfat /dev/sdb1 rw\n"
                             "42 22 11:0 / /media/u/MOVIE ro - udf /dev/sr0 ro\n"
                             "43 22 0:50 / /net/share rw - nfs4 server:/export rw\n"
                             "44 22 0:60 / /dev/shm rw - tmpfs tmpfs rw\n"
                             "45 22 0:61 / /media/CAM rw - tmpfs tmpfs rw\n"
                             "46 22 0:62 / /run/media/u/CARD2 rw - tmpfs tmpfs rw\n"
                             "garbage line\n";
    const QList<VolumeInfo> volumes = MountInfoVolumeSource::parse(table);
    ASSERT_EQ(volumes.size(), 6);
    // A memory file system counts in the removable-media folders only, each told by its mount point.
    EXPECT_EQ(volumes.at(4).mountPath, QStringLiteral("/media/CAM"));
    EXPECT_EQ(volumes.at(4).id, QStringLiteral("/media/CAM"));
    // There is no device node behind a tmpfs, yet a name must still be given.
    EXPECT_FALSE(volumes.at(4).bsdName().isEmpty());
    EXPECT_EQ(volumes.at(5).id, QStringLiteral("/run/media/u/CARD2"));
    EXPECT_EQ(volumes.at(0).mountPath, QStringLiteral("/"));
    // Volumes keep the order of the table, and the first mount of a device wins: /dev/sdb1 is
    // reported at its card folder, not at /mnt/bind.
    EXPECT_EQ(volumes.at(1).mountPath, QStringLiteral("/media/u/CAM CARD"));
    EXPECT_EQ(volumes.at(1).volumeName, QStringLiteral("CAM CARD"));
    EXPECT_EQ(volumes.at(1).bsdName(), QStringLiteral("sdb1"));
    EXPECT_TRUE(volumes.at(2).isDVD());
    EXPECT_TRUE(volumes.at(3).network);
    EXPECT_FALSE(volumes.at(1).optical);
}

// The table is a stand-alone file given to the constructor, so the result does not depend on what
// the machine has mounted.
TEST(MountInfoVolumeSource, ReportsTheMountsOfTheTableItWatches)
{
    // The process id in the name keeps test processes running at the same time from sharing a
    // table.
    const QString table = QDir::temp().filePath(QStringLiteral("mountinfo-%1").arg(QCoreApplication::applicationPid()));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("40 22 8:17 / /media/u/CARD rw - vfat /dev/sdb1 rw\n");
    // Closing flushes the line to disk before the source reads the file.
    file.close();
    MountInfoVolumeSource source(table);
    QList<VolumeInfo> added;
    // Connected before start(), so that a volume reported during that call is not missed.
    QObject::connect(&source, &VolumeSource::volumeAdded, &source, [&](const VolumeInfo &v) { added << v; });
    source.start();
    ASSERT_TRUE(waitUntil([&] { return added.size() == 1; }));
    EXPECT_EQ(added.at(0).mountPath, QStringLiteral("/media/u/CARD"));
    QFile::remove(table);
}

// Each set() is compared with the list before it. From {a, b} to {c, b mounted, c}, a is gone, b
// has a new mountPath and c is new, which gives "-a", "~b:mountPath" and "+c" in that order. The
// repeated c is announced once.
TEST(VolumeSource, PublishReportsRemovalsChangesAndAdditionsInOrder)
{
    FakeVolumeSource source;
    std::vector<QString> events;
    // Declared after the event list, so it is destroyed first and takes the connections with it
    // before the lambdas' captured list goes.
    QObject context;
    QObject::connect(&source, &VolumeSource::volumeAdded, &context,
                     [&](const VolumeInfo &v) { events.push_back(QStringLiteral("+") + v.id); });
    QObject::connect(&source, &VolumeSource::volumeRemoved, &context,
                     [&](const VolumeInfo &v) { events.push_back(QStringLiteral("-") + v.id); });
    QObject::connect(&source, &VolumeSource::volumeChanged, &context,
                     [&](const VolumeInfo &v, const QStringList &keys) {
                         events.push_back(QStringLiteral("~") + v.id + QLatin1Char(':') + keys.join(QLatin1Char(',')));
                     });

    const VolumeInfo a = volume(QStringLiteral("a"), QStringLiteral("/m/a"));
    const VolumeInfo b = volume(QStringLiteral("b"), QString());
    const VolumeInfo c = volume(QStringLiteral("c"), QStringLiteral("/m/c"));
    source.set({a, b});
    // The copy keeps the id "b", which makes this a change of a known volume rather than a removal
    // and an addition.
    VolumeInfo bMounted = b;
    bMounted.mountPath = QStringLiteral("/m/b");
    source.set({c, bMounted, c});
    source.set({c, bMounted}); // nothing new

    const std::vector<QString> expected {QStringLiteral("+a"), QStringLiteral("+b"), QStringLiteral("-a"),
                                         QStringLiteral("~b:mountPath"), QStringLiteral("+c")};
    EXPECT_EQ(events, expected);
    ASSERT_EQ(source.volumes().size(), 2);
    // The volume that stayed comes before the new one, although the last list named c first.
    EXPECT_EQ(source.volumes().at(0).id, QStringLiteral("b"));
}
