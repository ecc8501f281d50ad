#include "UDisks2VolumeSource.h"
#include "CameraTestSupport.h"

#include <QByteArrayList>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace CameraTestSupport;

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using Objects = QMap<QDBusObjectPath, Interfaces>;

const QString Service = QStringLiteral("org.freedesktop.UDisks2");
const QString Root = QStringLiteral("/org/freedesktop/UDisks2");
const QString CardPath = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1");
// The card's block object names this path in its Drive property, which links the card to the
// vendor and to the object that is ejected.
const QString DrivePath = QStringLiteral("/org/freedesktop/UDisks2/drives/Camco");
const QString BlockIface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FsIface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString DriveIface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// A private message bus for one test, ended with it.
class PrivateBus
{
public:
    // The daemon prints its address to standard output, where it is read as one line. --nofork
    // keeps it a direct child of this process, so the destructor can end it. If it does not start
    // or print in time, the address stays empty, which the tests check first.
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine().trimmed());
    }
    ~PrivateBus()
    {
        // Qt keeps a named connection until it is disconnected by name, so the names are released
        // here, before the daemon ends.
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    // Different names give separate connections to the same daemon, which lets one process act as
    // both service and client.
    QDBusConnection connect(const QString &name)
    {
        m_connections << name;
        return QDBusConnection::connectToBus(address, name);
    }
    QString address;

private:
    QProcess m_daemon;
    QStringList m_connections;
};

// Serves UDisks2's object manager, the unmount and the eject from a list the test changes.
class FakeUDisks2 : public QDBusVirtualObject
{
public:
    explicit FakeUDisks2(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }
    Objects objects;
    QStringList calls;

    QString introspect(const QString &) const override { return {}; }
    // Records the call as "path member" and answers it. Only GetManagedObjects gets content; other
    // calls, Unmount and Eject included, get an empty reply, which the caller sees as success.
    // Returning true tells QtDBus that the message has been dealt with.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        calls << message.path() + QLatin1Char(' ') + message.member();
        QDBusMessage reply = message.createReply();
        if (message.member() == QLatin1String("GetManagedObjects"))
            reply << QVariant::fromValue(objects);
        connection.send(reply);
        return true;
    }
    // The signal carries just an object path and no new values, so the source can learn what
    // changed only by asking for the objects again. Change the object list before calling this.
    void emitSignal(const QString &path, const QString &interface, const QString &name)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, name);
        signal << QVariant::fromValue(QDBusObjectPath(path));
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
};

// Device and mount paths end in a zero byte, so their length is given explicitly: "/dev/sdb1" has
// 9 characters, 10 with the zero. An empty mount list describes a file system that is present but
// not mounted.
Interfaces card(const QByteArrayList &mounts)
{
    return {{BlockIface,
             {{QStringLiteral("Device"), QByteArray("/dev/sdb1\0", 10)},
              {QStringLiteral("IdLabel"), QStringLiteral("CARD")},
              {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(DrivePath))}}},
            {FsIface, {{QStringLiteral("MountPoints"), QVariant::fromValue(mounts)}}}};
}

} // namespace

TEST(UDisks2VolumeSource, FollowsTheServiceObjectsAndEjects)
{
    // QtDBus can marshal these nested types only once they are registered, so this precedes the
    // first message that holds them.
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<Objects>();
    // Declared before the service and the source, and so destroyed after them.
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection serviceSide = bus.connect(QStringLiteral("udisks-service"));
    QDBusConnection clientSide = bus.connect(QStringLiteral("udisks-client"));
    ASSERT_TRUE(serviceSide.isConnected() && clientSide.isConnected());
    FakeUDisks2 service(serviceSide);
    service.objects[QDBusObjectPath(CardPath)] = card({QByteArray("/media/u/CARD\0", 14)});
    service.objects[QDBusObjectPath(DrivePath)]
        = Interfaces {{DriveIface,
                       {{QStringLiteral("Vendor"), QStringLiteral("Camco")},
                        {QStringLiteral("ConnectionBus"), QStringLiteral("usb")}}}};
    // SubPath sends calls for all paths below Root to the same object, so those to the card and
    // the drive arrive there too. The object is registered before the service name, so a client
    // that sees the name finds the object ready.
    ASSERT_TRUE(serviceSide.registerVirtualObject(Root, &service, QDBusConnection::SubPath));
    ASSERT_TRUE(serviceSide.registerService(Service));

    UDisks2VolumeSource source(clientSide);
    QStringList events;
    // Declared after events and so destroyed before it, which cuts the connections while the list
    // the handlers write to still exists.
    QObject context;
    QObject::connect(&source, &VolumeSource::volumeAdded, &context, [&](const VolumeInfo &v) {
        events << QStringLiteral("+") + v.device + QLatin1Char(' ') + v.mountPath;
    });
    QObject::connect(&source, &VolumeSource::volumeChanged, &context,
                     [&](const VolumeInfo &v, const QStringList &keys) {
                         events << QStringLiteral("~") + v.device + QLatin1Char(' ') + keys.join(QLatin1Char(','));
                     });
    QObject::connect(&source, &VolumeSource::volumeRemoved, &context,
                     [&](const VolumeInfo &v) { events << QStringLiteral("-") + v.device; });
    // Started only once the handlers are connected, so the card that is already there is reported
    // to them.
    source.start();
    ASSERT_TRUE(waitUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events.at(0), QStringLiteral("+/dev/sdb1 /media/u/CARD"));
    EXPECT_FALSE(source.usesMountTable());
    // The vendor is a property of the drive object, not of the card, so this shows that the link
    // between them was followed.
    EXPECT_EQ(source.volumes().value(0).vendor, QStringLiteral("Camco"));

    // Unmounted: a property change; then the file system goes away.
    service.objects[QDBusObjectPath(CardPath)] = card({});
    service.emitSignal(CardPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                       QStringLiteral("PropertiesChanged"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.at(1), QStringLiteral("~/dev/sdb1 mountPath"));
    service.objects.remove(QDBusObjectPath(CardPath));
    // The signal names Root and not the card, so the removal has to be found by comparing the new
    // object list with the known volumes.
    service.emitSignal(Root, QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("InterfacesRemoved"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events.at(2), QStringLiteral("-/dev/sdb1"));

    // Mounted again and ejected: unmount, then the drive's eject.
    service.objects[QDBusObjectPath(CardPath)] = card({QByteArray("/media/u/CARD\0", 14)});
    service.emitSignal(Root, QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("InterfacesAdded"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }));
    // Drops the calls made so far, so the list compared below starts with the eject.
    service.calls.clear();
    // Stays empty until the callback runs, which keeps "no answer yet" apart from an answer of
    // false.
    std::optional<bool> ejected;
    source.eject(CardPath, [&](bool ok) { ejected = ok; });
    ASSERT_TRUE(waitUntil([&] { return ejected.has_value(); }));
    EXPECT_TRUE(*ejected);
    // The order counts: the card's file system is unmounted before its drive is ejected.
    EXPECT_EQ(service.calls,
              (QStringList {CardPath + QStringLiteral(" Unmount"), DrivePath + QStringLiteral(" Eject")}));
}

// No one registers the UDisks2 name on this bus, so the source has to notice that the service is
// absent.
TEST(UDisks2VolumeSource, FallsBackToTheMountTableWithoutTheService)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    UDisks2VolumeSource source(bus.connect(QStringLiteral("no-udisks")));
    source.start();
    ASSERT_TRUE(waitUntil([&] { return source.usesMountTable(); }));
    std::optional<bool> ejected;
    // Ejecting an unknown device must still call back, with false; otherwise a caller waiting for
    // the result would never go on.
    source.eject(QStringLiteral("/dev/none"), [&](bool ok) { ejected = ok; });
    ASSERT_TRUE(waitUntil([&] { return ejected.has_value(); }));
    EXPECT_FALSE(*ejected);
}
