/*
 * Tracks which disks pass isItemValid and turns the listener's reports into add, remove and update
 * calls for one client. A disk that passes is kept in m_items; a mounted one that does not waits
 * in m_waiting, where a chain of timers on the listener thread tests it again until it passes or
 * its time runs out. m_itemsMutex guards m_items alone and is released before the client is
 * called, so the client may call filteredItems from its report.
 */
#include "DiskFilter.h"

#include "DiskListener.h"

#include <algorithm>
#include <utility>

DiskFilter::DiskFilter(DiskListener &listener, DiskListenerDelegate &delegate)
    : m_listener(listener)
    , m_delegate(delegate)
{
    m_listener.addDelegate(this);
}

DiskFilter::~DiskFilter()
{
    m_listener.removeDelegate(this);
}

QList<DiskItemPtr> DiskFilter::filteredItems() const
{
    std::lock_guard lock(m_itemsMutex);
    return m_items;
}

bool DiskFilter::isItemValid(const DiskItemPtr &item) const
{
    return item && !item->volumeURL().isEmpty();
}

bool DiskFilter::contains(const DiskItemPtr &item) const
{
    std::lock_guard lock(m_itemsMutex);
    return m_items.contains(item);
}

void DiskFilter::didAddDisk(const DiskItemPtr &item)
{
    if (contains(item))
        return;
    if (!isItemValid(item)) {
        keepWaiting(item);
        return;
    }
    std::erase_if(m_waiting, [&](const Waiting &w) { return w.item == item; });
    {
        std::lock_guard lock(m_itemsMutex);
        m_items << item;
    }
    m_delegate.didAddDisk(item);
}

void DiskFilter::didRemoveDisk(const DiskItemPtr &item)
{
    std::erase_if(m_waiting, [&](const Waiting &w) { return w.item == item; });
    {
        std::lock_guard lock(m_itemsMutex);
        // A disk that never qualified was not reported as added, so its removal is not passed on
        // either.
        if (!m_items.removeOne(item))
            return;
    }
    m_delegate.didRemoveDisk(item);
}

void DiskFilter::didUpdateDisk(const DiskItemPtr &item)
{
    if (!contains(item)) {
        didAddDisk(item);
        return;
    }
    if (isItemValid(item))
        m_delegate.didUpdateDisk(item);
    else
        didRemoveDisk(item);
}

// The check inside names DiskFilter explicitly, so it bypasses an override of isItemValid and asks
// only for a mount path.
void DiskFilter::keepWaiting(const DiskItemPtr &item)
{
    // Only a mounted volume can get its folders later; one without a mount path is tested again
    // when its description changes.
    if (!DiskFilter::isItemValid(item))
        return;
    const auto known
        = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Waiting &w) { return w.item == item; });
    // A volume already waiting keeps its first deadline, so repeated reports do not extend the
    // minute.
    if (known == m_waiting.end())
        m_waiting.push_back({item, QDeadlineTimer(RecheckPatience)});
    scheduleRecheck();
}

void DiskFilter::scheduleRecheck()
{
    if (m_recheckScheduled || m_waiting.empty())
        return;
    m_recheckScheduled = true;
    m_listener.runLater(
        RecheckInterval, [this] { recheckWaiting(); }, this);
}

void DiskFilter::recheckWaiting()
{
    m_recheckScheduled = false;
    // Taken out first, because didAddDisk erases from m_waiting and would upset a loop running
    // over it.
    const std::vector<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &w : waiting) {
        if (isItemValid(w.item))
            didAddDisk(w.item);
        else if (!w.until.hasExpired())
            m_waiting.push_back(w);
    }
    scheduleRecheck();
}
