/*
 * Keeps the process-wide list of device items and the item currently chosen. Devices enter through
 * addDeviceItem or transferTargets and leave through removeObject, which also clears the current
 * item when that is the one leaving. Methods here call one another while holding m_mutex, so it
 * has to be a recursive mutex. Lists are handed out as copies, so a caller can walk one while
 * devices come and go.
 */
#include "ZQMobileDeviceDataSource.h"

ZQMobileDeviceDataSource &ZQMobileDeviceDataSource::share()
{
    static ZQMobileDeviceDataSource instance;
    return instance;
}

void ZQMobileDeviceDataSource::resetForTesting()
{
    // The instance lives as long as the process, so it is emptied in place instead of being made
    // anew.
    ZQMobileDeviceDataSource &source = share();
    std::lock_guard lock(source.m_mutex);
    source.m_dataSource.clear();
    source.m_curDeviceItem.reset();
}

int ZQMobileDeviceDataSource::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_dataSource.size());
}

ZQMobileDeviceItemPtr ZQMobileDeviceDataSource::deviceAtIndex(int index) const
{
    std::lock_guard lock(m_mutex);
    // The range is tested under the same lock as the read, since a count() taken earlier may be
    // out of date; a bad index gives null.
    return index >= 0 && index < m_dataSource.size() ? m_dataSource[index] : nullptr;
}

QList<ZQMobileDeviceItemPtr> ZQMobileDeviceDataSource::allItems() const
{
    std::lock_guard lock(m_mutex);
    return m_dataSource;
}

QList<ZQMobileDeviceItemPtr> ZQMobileDeviceDataSource::allExceptCarItems() const
{
    std::lock_guard lock(m_mutex);
    QList<ZQMobileDeviceItemPtr> items;
    for (const auto &item : m_dataSource) {
        // The exact complement of carItems: each listed item is in one of the two results.
        if (item->platform() != IMobileDevice::Car)
            items << item;
    }
    return items;
}

QList<ZQMobileDeviceItemPtr> ZQMobileDeviceDataSource::carItems() const
{
    std::lock_guard lock(m_mutex);
    QList<ZQMobileDeviceItemPtr> items;
    for (const auto &item : m_dataSource) {
        if (item->platform() == IMobileDevice::Car)
            items << item;
    }
    return items;
}

ZQMobileDeviceItemPtr ZQMobileDeviceDataSource::findDevicesItem(const IMobileDevice *device) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &item : m_dataSource) {
        // Devices are matched by object address, so a second object for the same phone would count
        // as another device.
        if (item->mobileDevice().get() == device)
            return item;
    }
    return nullptr;
}

ZQMobileDeviceItemPtr ZQMobileDeviceDataSource::addDeviceItem(const IMobileDevicePtr &device)
{
    if (!device)
        return nullptr;
    std::lock_guard lock(m_mutex);
    // Look-up and append share one lock, so two threads adding the same device get the same item.
    if (ZQMobileDeviceItemPtr known = findDevicesItem(device.get()))
        return known;
    auto item = std::make_shared<ZQMobileDeviceItem>(device);
    m_dataSource << item;
    return item;
}

QList<ZQMobileDeviceItemPtr> ZQMobileDeviceDataSource::transferTargets(const QList<IMobileDevicePtr> &present)
{
    std::lock_guard lock(m_mutex);
    for (const IMobileDevicePtr &device : present) {
        // Adding a device already listed changes nothing, so repeated calls create no duplicates.
        if (device && !device->isiPodDevice() && !device->IsDeviceRemoved())
            addDeviceItem(device);
    }
    QList<ZQMobileDeviceItemPtr> targets;
    for (const auto &item : std::as_const(m_dataSource)) {
        const IMobileDevicePtr device = item->mobileDevice();
        // Tested again because the list may hold devices that are not in present or that have been
        // removed since. The result follows the list's order, not that of present.
        if (device && present.contains(device) && !device->isiPodDevice() && !device->IsDeviceRemoved())
            targets << item;
    }
    return targets;
}

void ZQMobileDeviceDataSource::removeDeviceItem(const IMobileDevice *device)
{
    std::lock_guard lock(m_mutex);
    // An unknown device gives a null item, which removeObject ignores.
    removeObject(findDevicesItem(device));
}

void ZQMobileDeviceDataSource::removeObject(const ZQMobileDeviceItemPtr &item)
{
    if (!item)
        return;
    std::lock_guard lock(m_mutex);
    m_dataSource.removeOne(item);
    // Without this, switchDeviceItem would go on returning the item that was taken out.
    if (m_curDeviceItem == item)
        m_curDeviceItem.reset();
}

ZQMobileDeviceItemPtr ZQMobileDeviceDataSource::getFirstCanUseDviceItem() const
{
    std::lock_guard lock(m_mutex);
    for (const auto &item : m_dataSource) {
        // A listed device may already be gone, so being in the list is not enough.
        if (item->mobileDevice() && !item->mobileDevice()->IsDeviceRemoved())
            return item;
    }
    return nullptr;
}

ZQMobileDeviceItemPtr ZQMobileDeviceDataSource::switchDeviceItem()
{
    std::lock_guard lock(m_mutex);
    // An existing choice is kept, even when it is a car. Otherwise the first item that is not a
    // car is chosen and remembered; with none the result is null and the next call tries again.
    if (m_curDeviceItem)
        return m_curDeviceItem;
    const QList<ZQMobileDeviceItemPtr> phones = allExceptCarItems();
    if (!phones.isEmpty())
        m_curDeviceItem = phones.first();
    return m_curDeviceItem;
}

ZQMobileDeviceItemPtr ZQMobileDeviceDataSource::curDeviceItem() const
{
    std::lock_guard lock(m_mutex);
    return m_curDeviceItem;
}

void ZQMobileDeviceDataSource::setCurDeviceItem(const ZQMobileDeviceItemPtr &item)
{
    std::lock_guard lock(m_mutex);
    // The item is not checked against the list, and null clears the choice.
    m_curDeviceItem = item;
}
