#pragma once

#include <QString>

// The names pages post to reach the main window (it observes them from any sender), and the keys of
// their user info.
namespace MainWindowNotifications {

inline const QString AddToConverterNotification = QStringLiteral("AddToConverterNotification");
inline const QString AddToTransferNotification = QStringLiteral("AddToTransferNotification");
inline const QString AddMediaItemFromMobileDevicesNotification
    = QStringLiteral("AddMediaItemFromMobileDevicesNotification");
inline const QString AddMediaItemFromCamerDevicesNotification
    = QStringLiteral("AddMediaItemFromCamerDevicesNotification");
inline const QString TimeForScheduledTask = QStringLiteral("TimeForScheduledTask");
inline const QString MobileDeviceConnectBubbleNotification = QStringLiteral("MobileDeviceConnectBubbleNotification");
inline const QString kAppThemeDidChange = QStringLiteral("kAppThemeDidChange");
// Requests for pages this build does not have: nobody observes them, so a post has no effect.
inline const QString AddToBurnNotification = QStringLiteral("AddToBurnNotification");
inline const QString AddToEditNotification = QStringLiteral("AddToEditNotification");

// User info of the two add-to-page requests: the finished-media records (a list of keyed objects)
// and the rectangle the fly animation starts from, as "{{x, y}, {w, h}}" in window coordinates.
inline const QString itemsKey = QStringLiteral("Items");
inline const QString animationFrameKey = QStringLiteral("AminFrame");

// The toolbar tags the fly animation heads for.
constexpr int convertPageTag = 0;
constexpr int transferPageTag = 3;

} // namespace MainWindowNotifications
