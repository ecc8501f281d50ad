/*
 * Keeps the volume list in step with UDisks2 by rereading everything after a signal instead of
 * applying the signal's contents. startWatching subscribes and starts the first read, refresh runs
 * one read at a time, and the parser's result goes to publish. If the bus is not connected, or a
 * read fails before any has succeeded, fallBack hands the list over to a MountInfoVolumeSource for
 * the rest of this object's life. Ejecting is a chain of asynchronous calls, unmount first and
 * then the drive.
 */
#include "UDisks2VolumeSource.h"

#include "IM_Logger.h"
#include "MountInfoVolumeSource.h"
#include "UDisks2ObjectParser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString Service = QStringLiteral("org.freedesktop.UDisks2");
const QString RootPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString ObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

UDisks2VolumeSource::UDisks2VolumeSource(const QDBusConnection &bus, QObject *parent)
    : VolumeSource(parent)
    , m_bus(bus)
{
}

void UDisks2VolumeSource::callAsync(const QDBusMessage &call, std::function<void(const QDBusMessage &)> done)
{
    // The watcher is a child of this object, so destroying the source also drops the pending call
    // and done is then never run. It is released with deleteLater because the handler runs inside
    // the watcher's own signal.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->reply());
    });
}

// Defined here because the unique_ptr member needs the complete MountInfoVolumeSource type to
// destroy it, and the header only declares that class.
UDisks2VolumeSource::~UDisks2VolumeSource() = default;

void UDisks2VolumeSource::startWatching()
{
    if (!m_bus.isConnected()) {
        fallBack();
        return;
    }
    // The subscriptions come before the first read, so a change that happens while the read is
    // under way still leads to another one.
    m_bus.connect(Service, RootPath, ObjectManager, QStringLiteral("InterfacesAdded"), this,
                  SLOT(onObjectsChanged(QDBusMessage)));
    m_bus.connect(Service, RootPath, ObjectManager, QStringLiteral("InterfacesRemoved"), this,
                  SLOT(onObjectsChanged(QDBusMessage)));
    // Every object's property changes (an empty path matches all paths of the service).
    m_bus.connect(Service, QString(), Properties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onObjectsChanged(QDBusMessage)));
    refresh();
}

void UDisks2VolumeSource::onObjectsChanged(const QDBusMessage & /*message*/)
{
    // Once the mount table supplies the list, a late UDisks2 signal must not start a read whose
    // result would replace it.
    if (!m_fallback)
        refresh();
}

void UDisks2VolumeSource::refresh()
{
    // Signals that arrive during a read are folded into one more read: five of them set the same
    // flag and cost a single extra call.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    const QDBusMessage call
        = QDBusMessage::createMethodCall(Service, RootPath, ObjectManager, QStringLiteral("GetManagedObjects"));
    callAsync(call, [this](const QDBusMessage &reply) {
        m_refreshing = false;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            IM_Logger::info(QStringLiteral("UDisks2 unavailable: %1").arg(reply.errorMessage()));
            // Only a service that has never answered is given up. After an earlier success the
            // last published list stays, and a later signal starts the next read.
            if (!m_everAnswered)
                fallBack();
            return;
        }
        m_everAnswered = true;
        const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
        publish(UDisks2ObjectParser::volumes(UDisks2ObjectParser::managedObjects(argument)));
        // m_refreshing is already false at this point, so this call really starts a read and does
        // not just set the flag again.
        if (m_refreshAgain) {
            m_refreshAgain = false;
            refresh();
        }
    });
}

void UDisks2VolumeSource::fallBack()
{
    if (m_fallback)
        return;
    m_bus.disconnect(Service, RootPath, ObjectManager, QStringLiteral("InterfacesAdded"), this,
                     SLOT(onObjectsChanged(QDBusMessage)));
    m_bus.disconnect(Service, RootPath, ObjectManager, QStringLiteral("InterfacesRemoved"), this,
                     SLOT(onObjectsChanged(QDBusMessage)));
    m_bus.disconnect(Service, QString(), Properties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(onObjectsChanged(QDBusMessage)));
    m_fallback = std::make_unique<MountInfoVolumeSource>();
    // Whichever signal the mount table source sends, its whole list is published again, so the
    // signal's arguments are not needed. The connections are made before start so that nothing it
    // reports while starting is missed.
    const auto forward = [this] { publish(m_fallback->volumes()); };
    connect(m_fallback.get(), &VolumeSource::volumeAdded, this, forward);
    connect(m_fallback.get(), &VolumeSource::volumeChanged, this, forward);
    connect(m_fallback.get(), &VolumeSource::volumeRemoved, this, forward);
    m_fallback->start();
}

void UDisks2VolumeSource::eject(const QString &volumeId, std::function<void(bool)> done)
{
    VolumeInfo volume;
    bool known = false;
    for (const VolumeInfo &v : volumes()) {
        if (v.id == volumeId) {
            volume = v;
            known = true;
        }
    }
    if (m_fallback || !known) {
        VolumeSource::eject(volumeId, std::move(done));
        return;
    }
    const QVariantMap noOptions;
    // The volume is copied into the step because the list may be replaced while the unmount is
    // under way.
    auto ejectDrive = [this, volume, done](const QDBusMessage &unmounted) {
        if (unmounted.type() == QDBusMessage::ErrorMessage && !volume.mountPath.isEmpty()) {
            IM_Logger::error(QStringLiteral("Unmount %1 failed: %2").arg(volume.device, unmounted.errorMessage()));
            if (done)
                done(false);
            return;
        }
        // Without a drive there is nothing to eject, so the unmount alone counts as success.
        if (volume.driveId.isEmpty()) {
            if (done)
                done(true);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            Service, volume.driveId, QStringLiteral("org.freedesktop.UDisks2.Drive"), QStringLiteral("Eject"));
        call << QVariantMap();
        callAsync(call, [done](const QDBusMessage &reply) {
            if (done)
                done(reply.type() == QDBusMessage::ReplyMessage);
        });
    };
    if (volume.mountPath.isEmpty()) {
        // A default-made message is of the invalid type, not an error, so an unmounted volume goes
        // straight on to the eject.
        ejectDrive(QDBusMessage());
        return;
    }
    QDBusMessage unmount = QDBusMessage::createMethodCall(
        Service, volume.id, QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QStringLiteral("Unmount"));
    unmount << noOptions;
    callAsync(unmount, std::move(ejectDrive));
}
