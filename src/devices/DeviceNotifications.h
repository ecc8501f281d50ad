#pragma once

#include <QString>

// Names of the notifications about devices and transfers.
namespace DeviceNotifications {

// Object: the ZQMobileDeviceItem of the connected device; posted on the main thread.
inline const QString MobileDeviceConnectSuccessed = QStringLiteral("MobileDeviceConnectSuccessed");
// Object: the framework device (IMobileDevice); posted on the framework's thread.
inline const QString MobileDeviceDisConnected = QStringLiteral("MobileDeviceDisConnected");
inline const QString MobileDeviceConnectEndAndFailed = QStringLiteral("MobileDeviceConnectEndAndFailed");
// User info "deviceName": the name of the device that connected while the Transfer page was hidden.
inline const QString MobileDeviceConnectBubbleNotification = QStringLiteral("MobileDeviceConnectBubbleNotification");
inline const QString kAppWillQuitNotification = QStringLiteral("AppWillQuitNotification");

} // namespace DeviceNotifications
