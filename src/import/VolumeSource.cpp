/*
 * Keeps the last published volume list and turns each complete new list into removed, changed and
 * added signals, matching volumes by id. A subclass begins watching once, through start, and feeds
 * its lists to publish. The source itself can be built directly or on a worker and then handed to
 * the main thread.
 */
#include "VolumeSource.h"

#include "GlobalQueue.h"
#include "MainThread.h"
#include "UDisks2VolumeSource.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

VolumeSource::VolumeSource(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<VolumeInfo>();
}

VolumeSource::~VolumeSource() = default;

std::unique_ptr<VolumeSource> VolumeSource::createSystemVolumeSource()
{
    return std::make_unique<UDisks2VolumeSource>();
}

void VolumeSource::createSystemVolumeSourceInBackground(std::function<void(std::unique_ptr<VolumeSource>)> ready)
{
    QThread *const mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    GlobalQueue::async([mainThread, ready = std::move(ready)] {
        // Held through a shared slot so that the hand-over can travel as a copyable job.
        auto made = std::make_shared<std::unique_ptr<VolumeSource>>(createSystemVolumeSource());
        // An object can only be moved away by the thread it lives in, so the worker does it before
        // the hand-over.
        if (mainThread)
            (*made)->moveToThread(mainThread);
        dispatchOnMainThread([made, ready] {
            if (ready)
                ready(std::move(*made));
        });
    });
}

void VolumeSource::start()
{
    if (m_started)
        return;
    m_started = true;
    startWatching();
}

QList<VolumeInfo> VolumeSource::volumes() const
{
    return m_volumes;
}

void VolumeSource::eject(const QString & /*volumeId*/, std::function<void(bool)> done)
{
    // The answer comes from the event loop, not from inside this call, and is dropped if the
    // source is destroyed first.
    if (done)
        QTimer::singleShot(0, this, [done = std::move(done)] { done(false); });
}

void VolumeSource::publish(const QList<VolumeInfo> &volumes)
{
    // With a duplicate id the last entry wins here, which is the one compared with a known volume.
    QHash<QString, VolumeInfo> fresh;
    for (const VolumeInfo &v : volumes)
        fresh.insert(v.id, v);

    QList<VolumeInfo> removed;
    QList<std::pair<VolumeInfo, QStringList>> changed;
    QList<VolumeInfo> kept;
    for (const VolumeInfo &old : std::as_const(m_volumes)) {
        const auto it = fresh.constFind(old.id);
        if (it == fresh.constEnd()) {
            removed << old;
            continue;
        }
        const QStringList keys = VolumeInfo::changedKeys(old, *it);
        if (!keys.isEmpty())
            changed.append({*it, keys});
        // The iterator points into fresh, so the copy is taken before the removal. Ids left in
        // fresh after this loop are new ones.
        kept << *it;
        fresh.remove(old.id);
    }
    QList<VolumeInfo> added;
    for (const VolumeInfo &v : volumes) {
        if (fresh.contains(v.id)) {
            added << v;
            fresh.remove(v.id); // a duplicate id counts once
        }
    }
    // Stored before any signal, so a slot that calls volumes() sees the new list. Known A, B and
    // incoming C, B give B, C.
    m_volumes = kept + added;

    for (const VolumeInfo &v : std::as_const(removed))
        Q_EMIT volumeRemoved(v);
    for (const auto &[v, keys] : std::as_const(changed))
        Q_EMIT volumeChanged(v, keys);
    for (const VolumeInfo &v : std::as_const(added))
        Q_EMIT volumeAdded(v);
}
