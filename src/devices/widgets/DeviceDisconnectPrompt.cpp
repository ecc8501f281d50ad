/*
 * Finds the record behind a disconnected device and asks the user to reconnect it, treating a
 * device that reports itself removed as nothing to reconnect.
 */
#include "DeviceDisconnectPrompt.h"

#include "Localizer.h"
#include "MGMessageBox.h"
#include "ZQMobileDeviceDataSource.h"

namespace DeviceDisconnectPrompt {

ZQMobileDeviceItemPtr recordOfDisconnectedDevice(const void *device)
{
    ZQMobileDeviceItemPtr record;
    // The pointer is only compared, never dereferenced. The loop runs to the end, so the last
    // match wins.
    for (const ZQMobileDeviceItemPtr &item : ZQMobileDeviceDataSource::share().allItems()) {
        if (item->mobileDevice().get() == device)
            record = item;
    }
    if (!record || record->mobileDevice()->IsDeviceRemoved())
        return nullptr;
    return record;
}

bool askToReconnect(const ZQMobileDeviceItemPtr &record, const QRect &parentRect)
{
    const int answer = MGMessageBox::warning(
        Localizer::string(QStringLiteral("Your phone is disconnected. Please unlock your phone and re-connect it.")),
        Localizer::string(QStringLiteral("Warning")), QString(), Localizer::string(QStringLiteral("OK")), QImage(),
        parentRect);
    // The removal check comes after the prompt because the phone may be unplugged while the
    // warning is open.
    if (answer != 1 || !record || record->mobileDevice()->IsDeviceRemoved())
        return false;
    record->settingDeviceScreenOffUserDefaults();
    return true;
}

} // namespace DeviceDisconnectPrompt
