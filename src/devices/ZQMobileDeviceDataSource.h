#pragma once

#include "ZQMobileDeviceItem.h"

#include <QList>

#include <memory>
#include <mutex>

// The process's list of connected devices, in the order they were added, with the device the user
// works with. One record per framework device, matched by identity. Safe from any thread.
class ZQMobileDeviceDataSource
{
public:
    static ZQMobileDeviceDataSource &share();
    // Tests: an empty list again.
    static void resetForTesting();

    int count() const;
    ZQMobileDeviceItemPtr deviceAtIndex(int index) const;
    QList<ZQMobileDeviceItemPtr> allItems() const;
    QList<ZQMobileDeviceItemPtr> allExceptCarItems() const;
    QList<ZQMobileDeviceItemPtr> carItems() const;
    ZQMobileDeviceItemPtr findDevicesItem(const IMobileDevice *device) const;
    ZQMobileDeviceItemPtr addDeviceItem(const IMobileDevicePtr &device);
    // The records of the devices a file can be sent to, given those the device hub finds present: every
    // present device that is not an iPod, connected or not (a card mounted a moment ago, or mounted
    // again), in the list's order as the device switchers show them. A present device without a record
    // yet (found before any page followed the hub) gets one; records of devices that went are left out.
    QList<ZQMobileDeviceItemPtr> transferTargets(const QList<IMobileDevicePtr> &present);
    void removeDeviceItem(const IMobileDevice *device);
    void removeObject(const ZQMobileDeviceItemPtr &item);
    ZQMobileDeviceItemPtr getFirstCanUseDviceItem() const;
    ZQMobileDeviceItemPtr switchDeviceItem();
    ZQMobileDeviceItemPtr curDeviceItem() const;
    void setCurDeviceItem(const ZQMobileDeviceItemPtr &item);

private:
    mutable std::recursive_mutex m_mutex;
    QList<ZQMobileDeviceItemPtr> m_dataSource;
    ZQMobileDeviceItemPtr m_curDeviceItem;
};
