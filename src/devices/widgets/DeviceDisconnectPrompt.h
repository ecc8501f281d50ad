#pragma once

#include "ZQMobileDeviceItem.h"

#include <QRect>

// What the device pages do when a connected phone stops answering while it is still plugged in.
namespace DeviceDisconnectPrompt {

// The record of the framework device a disconnection names; null for an unknown or unplugged one.
ZQMobileDeviceItemPtr recordOfDisconnectedDevice(const void *device);
// Asks the user to unlock and reconnect the phone (a warning centred on the rectangle). True when the
// user agreed and the phone is still there: its longer screen time is then allowed.
bool askToReconnect(const ZQMobileDeviceItemPtr &record, const QRect &parentRect);

} // namespace DeviceDisconnectPrompt
