#pragma once

#include "VolumeInfo.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

// The machine's volumes as the import code sees them: the current list, and a signal for each volume
// that appears, changes or goes away. The real sources are UDisks2VolumeSource (which falls back to
// MountInfoVolumeSource when UDisks2 cannot be reached); tests publish their own lists.
//
// A source lives on the main thread and never blocks it: it learns of changes asynchronously and
// reports them from its own thread's event loop. A subclass hands each complete new list to publish(),
// which reports the differences in order: removals, changes, then additions.
class VolumeSource : public QObject
{
    Q_OBJECT
public:
    explicit VolumeSource(QObject *parent = nullptr);
    ~VolumeSource() override;

    // The real source of this machine (not started).
    static std::unique_ptr<VolumeSource> createSystemVolumeSource();
    // The same, made on a worker thread (opening the system bus connection can take a while) and
    // handed to ready on the main thread, living there. Call on the main thread.
    static void createSystemVolumeSourceInBackground(std::function<void(std::unique_ptr<VolumeSource>)> ready);

    // Starts watching; does nothing when already started. The first list arrives later, through
    // volumeAdded for each volume present.
    void start();
    bool isStarted() const { return m_started; }

    // The volumes known now, in the order they were first seen.
    QList<VolumeInfo> volumes() const;

    // Unmounts the volume and ejects its medium (or powers its drive off); done(true) on success.
    // The default answers false: the source cannot eject.
    virtual void eject(const QString &volumeId, std::function<void(bool)> done);

Q_SIGNALS:
    void volumeAdded(const VolumeInfo &volume);
    void volumeChanged(const VolumeInfo &volume, const QStringList &changedKeys);
    void volumeRemoved(const VolumeInfo &volume);

protected:
    virtual void startWatching() = 0;
    // Replaces the known list by a complete new one and reports the differences.
    void publish(const QList<VolumeInfo> &volumes);

private:
    bool m_started = false;
    QList<VolumeInfo> m_volumes;
};
