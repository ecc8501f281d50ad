#pragma once

#include "VolumeSource.h"

#include <QDBusConnection>

#include <memory>

class MountInfoVolumeSource;
class QDBusMessage;

// The volumes UDisks2 knows, over the system bus. Every signal UDisks2 sends about its objects
// (interfaces added or removed, properties changed) leads to one fresh asynchronous read of all its
// objects, whose difference from the last list is reported. When the bus or the service cannot be
// reached at the start, the source watches /proc/self/mountinfo instead.
class UDisks2VolumeSource : public VolumeSource
{
    Q_OBJECT
public:
    // bus: where UDisks2 is asked (the system bus; tests give a private one).
    explicit UDisks2VolumeSource(const QDBusConnection &bus = QDBusConnection::systemBus(), QObject *parent = nullptr);
    ~UDisks2VolumeSource() override;

    // Unmounts the file system, then ejects the drive's medium (or powers the drive off when it has
    // no ejectable medium). Only while UDisks2 serves the list.
    void eject(const QString &volumeId, std::function<void(bool)> done) override;

    // True once the source has fallen back to the mount table.
    bool usesMountTable() const { return m_fallback != nullptr; }

protected:
    void startWatching() override;

private Q_SLOTS:
    void onObjectsChanged(const QDBusMessage &message);

private:
    void refresh();
    void fallBack();
    // Calls a method asynchronously; done gets the reply (or error) on this object's thread.
    void callAsync(const QDBusMessage &call, std::function<void(const QDBusMessage &)> done);

    QDBusConnection m_bus;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    bool m_everAnswered = false;
    std::unique_ptr<MountInfoVolumeSource> m_fallback;
};
