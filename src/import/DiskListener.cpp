/*
 * Turns volume signals into DiskItem changes and delegate calls on a worker thread. Signals and
 * the initial snapshot are queued to m_worker, whose event loop runs diskAdded, diskRemoved and
 * diskDescriptionUpdated one at a time; these bring the item or the list up to date first and then
 * go through tellDelegates. m_reportMutex covers a whole round of calls, while the two other
 * mutexes guard just their lists. Where both are needed, m_reportMutex is taken before
 * m_delegatesMutex, and a new method has to keep that order.
 */
#include "DiskListener.h"

#include "DiskListenerDelegate.h"
#include "IM_Logger.h"
#include "VolumeSource.h"

#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>

DiskListener::DiskListener(VolumeSource &source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
}

DiskListener::~DiskListener()
{
    stopListener();
}

bool DiskListener::isStarted() const
{
    return m_thread != nullptr;
}

void DiskListener::startListener()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("DiskListener"));
    m_worker = std::make_unique<QObject>();
    m_worker->moveToThread(m_thread.get());
    m_thread->start();

    // Connected before the snapshot is taken, on the source's thread: every report made after the
    // snapshot reaches the worker after the snapshot's own.
    QObject *worker = m_worker.get();
    // With the worker as context, each lambda is queued to the worker's thread although the source
    // emits on its own.
    connect(&m_source, &VolumeSource::volumeAdded, worker, [this](const VolumeInfo &v) { diskAdded(v); });
    connect(&m_source, &VolumeSource::volumeRemoved, worker, [this](const VolumeInfo &v) { diskRemoved(v); });
    connect(&m_source, &VolumeSource::volumeChanged, worker,
            [this](const VolumeInfo &v, const QStringList &keys) { diskDescriptionUpdated(v, keys); });
    // A volume may arrive both here and as a signal; diskAdded drops the second report by its id.
    for (const VolumeInfo &v : m_source.volumes())
        QMetaObject::invokeMethod(
            worker, [this, v] { diskAdded(v); }, Qt::QueuedConnection);
    m_source.start();
}

void DiskListener::stopListener()
{
    if (!m_thread)
        return;
    // The order matters: reports are cut off, the event loop ends and is waited for, and only then
    // is the worker deleted, when its thread no longer runs. Calls still queued for the worker go
    // with it.
    disconnect(&m_source, nullptr, m_worker.get(), nullptr);
    m_thread->quit();
    m_thread->wait();
    m_worker.reset();
    m_thread.reset();
}

void DiskListener::addDelegate(DiskListenerDelegate *delegate)
{
    if (!delegate)
        return;
    std::lock_guard lock(m_delegatesMutex);
    if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
        m_delegates.push_back(delegate);
}

void DiskListener::removeDelegate(DiskListenerDelegate *delegate)
{
    // Taken first, so this waits for a round in progress on another thread. The mutex is
    // recursive, so a delegate can remove itself from within its own report.
    std::lock_guard report(m_reportMutex);
    std::lock_guard lock(m_delegatesMutex);
    std::erase(m_delegates, delegate);
}

std::vector<DiskListenerDelegate *> DiskListener::delegates() const
{
    std::lock_guard lock(m_delegatesMutex);
    return m_delegates;
}

QList<DiskItemPtr> DiskListener::diskItems() const
{
    std::lock_guard lock(m_itemsMutex);
    return m_items;
}

DiskItemPtr DiskListener::diskItemForVolume(const QString &volumeId) const
{
    std::lock_guard lock(m_itemsMutex);
    for (const DiskItemPtr &item : m_items) {
        if (item->volumeId() == volumeId)
            return item;
    }
    return nullptr;
}

void DiskListener::runLater(std::chrono::milliseconds delay, std::function<void()> fn,
                            const DiskListenerDelegate *onlyWhileListed)
{
    if (!m_worker || !fn)
        return;
    // The worker is the timer's context: fn runs on its thread, and a timer still pending when the
    // worker is destroyed does not fire.
    QTimer::singleShot(delay, m_worker.get(), [this, fn = std::move(fn), onlyWhileListed] {
        std::lock_guard report(m_reportMutex);
        if (onlyWhileListed) {
            std::lock_guard lock(m_delegatesMutex);
            if (std::find(m_delegates.begin(), m_delegates.end(), onlyWhileListed) == m_delegates.end())
                return;
        }
        try {
            fn();
        } catch (const std::exception &e) {
            IM_Logger::error(QStringLiteral("Disk follow-up failed: %1").arg(QString::fromUtf8(e.what())));
        }
    });
}

template<typename Fn> void DiskListener::tellDelegates(Fn fn)
{
    std::lock_guard report(m_reportMutex);
    // Loops over a copy, so delegates may be added or removed during the round; one added
    // meanwhile is first told in the next.
    for (DiskListenerDelegate *delegate : delegates()) {
        // A delegate removed by an earlier one in this round is not told.
        {
            std::lock_guard lock(m_delegatesMutex);
            if (std::find(m_delegates.begin(), m_delegates.end(), delegate) == m_delegates.end())
                continue;
        }
        // Caught per delegate, so a std::exception from one neither keeps the others from being
        // told nor reaches the event loop.
        try {
            fn(*delegate);
        } catch (const std::exception &e) {
            IM_Logger::error(QStringLiteral("Disk report failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }
}

void DiskListener::diskAdded(const VolumeInfo &volume)
{
    if (diskItemForVolume(volume.id))
        return;
    const DiskItemPtr item = DiskItem::diskWithDescription(volume);
    if (!item)
        return;
    {
        std::lock_guard lock(m_itemsMutex);
        m_items << item;
    }
    tellDelegates([&](DiskListenerDelegate &d) { d.didAddDisk(item); });
}

void DiskListener::diskRemoved(const VolumeInfo &volume)
{
    const DiskItemPtr item = diskItemForVolume(volume.id);
    if (!item)
        return;
    {
        // Unlisted before the delegates are told, so diskItems no longer shows the disk during the
        // report; the local pointer keeps the item alive.
        std::lock_guard lock(m_itemsMutex);
        m_items.removeAll(item);
    }
    tellDelegates([&](DiskListenerDelegate &d) { d.didRemoveDisk(item); });
}

void DiskListener::diskDescriptionUpdated(const VolumeInfo &volume, const QStringList &keys)
{
    const DiskItemPtr item = diskItemForVolume(volume.id);
    if (!item) {
        diskAdded(volume);
        return;
    }
    // Changes to other keys are not reported and leave the stored description as it was.
    if (!keys.contains(VolumeInfo::MountPathKey) && !keys.contains(VolumeInfo::DeviceKey))
        return;
    // Set before the report, because delegates such as DiskFilter read the mount path back from
    // the item.
    item->setDescription(volume);
    tellDelegates([&](DiskListenerDelegate &d) { d.didUpdateDisk(item); });
}
