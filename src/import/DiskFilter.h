#pragma once

#include "DiskListenerDelegate.h"

#include <QDeadlineTimer>
#include <QList>

#include <chrono>

#include <mutex>
#include <vector>

class DiskListener;

// Stands between a DiskListener and one client and passes on only the disks that qualify
// (isItemValid): here, any disk with a mount path. Reports reach the client on the listener thread.
// A disk that qualifies only later (mounted after it appeared) is reported as added then; one that
// stops qualifying is reported as removed. A mounted volume that does not qualify yet is tested again
// every half second for a minute after it appeared: a card whose folders are written just after it was
// mounted is reported as added once they are there.
//
// Neither the listener nor the client is owned; both must outlive the filter. The filter adds itself
// to the listener's delegates and removes itself when destroyed.
class DiskFilter : public DiskListenerDelegate
{
public:
    DiskFilter(DiskListener &listener, DiskListenerDelegate &delegate);
    ~DiskFilter() override;
    DiskFilter(const DiskFilter &) = delete;
    DiskFilter &operator=(const DiskFilter &) = delete;

    QList<DiskItemPtr> filteredItems() const;
    virtual bool isItemValid(const DiskItemPtr &item) const;

    void didAddDisk(const DiskItemPtr &item) override;
    void didRemoveDisk(const DiskItemPtr &item) override;
    void didUpdateDisk(const DiskItemPtr &item) override;

    // How often and for how long a mounted volume that does not qualify is tested again.
    static constexpr std::chrono::milliseconds RecheckInterval {500};
    static constexpr std::chrono::milliseconds RecheckPatience {60000};

private:
    struct Waiting
    {
        DiskItemPtr item;
        QDeadlineTimer until;
    };

    bool contains(const DiskItemPtr &item) const;
    // Keeps a mounted volume that does not qualify yet, and tests the kept ones again later.
    void keepWaiting(const DiskItemPtr &item);
    void scheduleRecheck();
    void recheckWaiting();

    DiskListener &m_listener;
    DiskListenerDelegate &m_delegate;
    mutable std::mutex m_itemsMutex;
    QList<DiskItemPtr> m_items;
    // Touched on the listener thread only.
    std::vector<Waiting> m_waiting;
    bool m_recheckScheduled = false;
};
