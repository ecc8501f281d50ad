#include "MountedStorageBackend.h"
#include "ReportedMountPoints.h"
#include "UDisks2ObjectParser.h"
#include "UDisksMountReporter.h"
#include "VolumeSource.h"

#include <QByteArrayList>
#include <QDBusObjectPath>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

// Phones and cards mounted outside the removable-media folders (a card mounted by hand under /mnt)
// are found through what UDisks2 reports; without it the mount table alone is read.

namespace {

class CannedVolumes : public VolumeSource
{
public:
    void set(const QList<VolumeInfo> &volumes) { publish(volumes); }

protected:
    void startWatching() override { }
};

QByteArray nulTerminated(const QString &text)
{
    return text.toUtf8() + '\0';
}

// What UDisks2 answers for a file system on a drive: mounted at mountPoint (not mounted when empty).
void addFileSystem(UDisks2ObjectParser::ManagedObjects &objects, const QString &name, const QString &mountPoint,
                   const QVariantMap &drive)
{
    using namespace UDisks2ObjectParser;
    const QString drivePath = QStringLiteral("/org/freedesktop/UDisks2/drives/") + name;
    QByteArrayList mounts;
    if (!mountPoint.isEmpty())
        mounts << nulTerminated(mountPoint);
    objects[QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + name]
        = Interfaces {{QStringLiteral("org.freedesktop.UDisks2.Block"),
                       {{QStringLiteral("Device"), nulTerminated(QStringLiteral("/dev/") + name)},
                        {QStringLiteral("IdType"), QStringLiteral("vfat")},
                        {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drivePath))}}},
                      {QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                       {{QStringLiteral("MountPoints"), QVariant::fromValue(mounts)}}}};
    objects[drivePath] = Interfaces {{QStringLiteral("org.freedesktop.UDisks2.Drive"), drive}};
}

const QVariantMap kCardReader {{QStringLiteral("ConnectionBus"), QStringLiteral("sdio")},
                               {QStringLiteral("Removable"), true},
                               {QStringLiteral("MediaRemovable"), true}};
const QVariantMap kInternalDisk {{QStringLiteral("ConnectionBus"), QStringLiteral("")},
                                 {QStringLiteral("Removable"), false}};

QString folderWithCameraFiles(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(path + QStringLiteral("/DCIM"));
    return path;
}

// The devices a mount watcher announces, by mount point (the watcher runs on its own thread).
struct Announced
{
    std::mutex mutex;
    QStringList present;
    QStringList snapshot()
    {
        std::lock_guard lock(mutex);
        return present;
    }
};

} // namespace

TEST(DeviceMounts, ACardMountedOutsideMediaIsFoundThroughUDisks2)
{
    QTemporaryDir dir;
    const QString card = folderWithCameraFiles(dir, QStringLiteral("mnt/card")); // as if under /mnt
    const QString internal = folderWithCameraFiles(dir, QStringLiteral("home")); // a fixed disk with a DCIM
    const QString emptyTable = dir.filePath(QStringLiteral("mountinfo"));
    QFile(emptyTable).open(QIODevice::WriteOnly);

    auto reported = std::make_shared<ReportedMountPoints>();
    Announced announced;
    MountedStorageBackend backend(emptyTable, 20, reported);
    backend.start(
        [&](const IMobileDevicePtr &device) {
            std::lock_guard lock(announced.mutex);
            announced.present << device->deviceInfo().displayName;
        },
        [&](const IMobileDevicePtr &device) {
            std::lock_guard lock(announced.mutex);
            announced.present.removeAll(device->deviceInfo().displayName);
        });

    UDisks2ObjectParser::ManagedObjects objects;
    addFileSystem(objects, QStringLiteral("mmcblk0p1"), card, kCardReader);
    addFileSystem(objects, QStringLiteral("sda2"), internal, kInternalDisk);
    auto volumes = std::make_unique<CannedVolumes>();
    CannedVolumes *source = volumes.get();
    auto reporter = std::make_unique<UDisksMountReporter>(std::move(volumes), reported);
    source->set(UDisks2ObjectParser::volumes(objects));

    // The card on the removable reader is a device; the fixed disk is not, whatever it holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced.snapshot() == QStringList {QStringLiteral("card")}; }, 10000))
        << announced.snapshot().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(reported->points(), std::optional<QStringList>(QStringList {card}));

    // Unmounted: UDisks2 reports the file system without a mount point, and the device goes.
    UDisks2ObjectParser::ManagedObjects unmounted;
    addFileSystem(unmounted, QStringLiteral("mmcblk0p1"), QString(), kCardReader);
    source->set(UDisks2ObjectParser::volumes(unmounted));
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced.snapshot().isEmpty(); }, 10000));

    // Without UDisks2 the report is withdrawn: the mount table alone is read again.
    reporter.reset();
    EXPECT_EQ(reported->points(), std::nullopt);
    backend.stop();
}

TEST(DeviceMounts, TheDefaultReporterIsStartedOnce)
{
    int made = 0;
    CannedVolumes *source = nullptr;
    const auto make = [&](const std::function<void(std::unique_ptr<VolumeSource>)> &ready) {
        ++made;
        auto volumes = std::make_unique<CannedVolumes>();
        source = volumes.get();
        ready(std::move(volumes));
    };
    UDisksMountReporter::startDefaultWith(make);
    UDisksMountReporter::startDefaultWith(make);
    EXPECT_EQ(made, 1);

    // The one reporter made reports to the default hub's watcher.
    VolumeInfo card;
    card.id = QStringLiteral("sdc1");
    card.mountPath = QStringLiteral("/mnt/card");
    card.removable = true;
    ASSERT_TRUE(source);
    source->set({card});
    EXPECT_EQ(ReportedMountPoints::shared()->points(), std::optional<QStringList>(QStringList {card.mountPath}));
    // The reporter stays until the application ends: later cases find the mount table alone again.
    source->set({});
    ReportedMountPoints::shared()->withdraw();
}
