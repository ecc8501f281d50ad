#pragma once

#include "DiskItem.h"
#include "VolumeInfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class DiskListenerDelegate;
class QThread;
class VolumeSource;

// Keeps one DiskItem per volume of a VolumeSource and tells its delegates, on a thread of its own,
// when a disk appears, changes or goes away. The delegates' work (a volume search, say) therefore
// never holds up the main thread. Volumes present when the listener starts are reported like new ones.
//
// Start, stop and destroy the listener on the thread of its source (the main thread). Delegates are
// not owned; removeDelegate waits for a report in progress, so a delegate may go away once it has
// removed itself.
class DiskListener : public QObject
{
    Q_OBJECT
public:
    explicit DiskListener(VolumeSource &source, QObject *parent = nullptr);
    ~DiskListener() override;

    void startListener();
    void stopListener();
    bool isStarted() const;

    // Null is ignored; a delegate already listed is not added again.
    void addDelegate(DiskListenerDelegate *delegate);
    void removeDelegate(DiskListenerDelegate *delegate);
    std::vector<DiskListenerDelegate *> delegates() const;

    QList<DiskItemPtr> diskItems() const;
    DiskItemPtr diskItemForVolume(const QString &volumeId) const;

    // Kept for callers that ask; volumes present at the start are always reported.
    bool autoAddPerviousDisk() const { return m_autoAddPreviousDisk; }
    void setAutoAddPerviousDisk(bool on) { m_autoAddPreviousDisk = on; }

    // The listener thread (null while stopped).
    QThread *listenerThread() const { return m_thread.get(); }

    // Runs fn on the listener thread after the given time, like a report: never at the same time as
    // one, and not once the listener has stopped. With onlyWhileListed, fn runs only while that
    // delegate is still listed (so a delegate that removed itself is never called back). Call it on
    // the listener thread.
    void runLater(std::chrono::milliseconds delay, std::function<void()> fn,
                  const DiskListenerDelegate *onlyWhileListed = nullptr);

private:
    void diskAdded(const VolumeInfo &volume);
    void diskRemoved(const VolumeInfo &volume);
    void diskDescriptionUpdated(const VolumeInfo &volume, const QStringList &keys);
    template<typename Fn> void tellDelegates(Fn fn);

    VolumeSource &m_source;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_worker; // lives on m_thread and receives the source's reports
    bool m_autoAddPreviousDisk = false;

    mutable std::mutex m_delegatesMutex;
    std::vector<DiskListenerDelegate *> m_delegates;
    // Held while delegates are told, so that removeDelegate waits for a report in progress.
    std::recursive_mutex m_reportMutex;

    mutable std::mutex m_itemsMutex;
    QList<DiskItemPtr> m_items;
};
