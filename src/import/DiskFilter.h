#pragma once

#include "DiskListenerDelegate.h"

#include <QList>

#include <mutex>

class DiskListener;

// Stands between a DiskListener and one client and passes on only the disks that qualify
// (isItemValid): here, any disk with a mount path. Reports reach the client on the listener thread.
// A disk that qualifies only later (mounted after it appeared) is reported as added then; one that
// stops qualifying is reported as removed.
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

private:
    bool contains(const DiskItemPtr &item) const;

    DiskListener &m_listener;
    DiskListenerDelegate &m_delegate;
    mutable std::mutex m_itemsMutex;
    QList<DiskItemPtr> m_items;
};
