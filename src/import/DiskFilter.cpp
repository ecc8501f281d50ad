#include "DiskFilter.h"

#include "DiskListener.h"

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
    if (!isItemValid(item) || contains(item))
        return;
    {
        std::lock_guard lock(m_itemsMutex);
        m_items << item;
    }
    m_delegate.didAddDisk(item);
}

void DiskFilter::didRemoveDisk(const DiskItemPtr &item)
{
    {
        std::lock_guard lock(m_itemsMutex);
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
