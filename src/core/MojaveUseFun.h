#pragma once

#include <QString>

// Privacy permissions and settings panes. Linux asks the user for none of these permissions, so
// every question is answered "granted" at once and the panes have nothing to open.
class MojaveUseFun
{
public:
    static void openPreferencesGeneral();
    static void openPreferencesAutomation();
    static void openPreferencesMicrophone();
    static void openPreferencesScreenCapture();

    static bool isItunessAutomatePermissionByUser();
    static bool isAutomatePermissionByUser(const QString &bundleId);
    static bool isMicrophoneAuthByUser();
    static bool canRecordScreen();
};
