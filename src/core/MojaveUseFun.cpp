/*
 * Answers permission questions with a constant true and turns each request to open a settings pane
 * into a debug log line. No state is kept and no permission is looked up, so callers can go
 * straight on after asking.
 */
#include "MojaveUseFun.h"

#include "IM_Logger.h"

namespace {
void noPane(const char *section)
{
    IM_Logger::debug(
        QStringLiteral("MojaveUseFun: no privacy settings pane \"%1\" on this system").arg(QLatin1String(section)));
}
} // namespace

void MojaveUseFun::openPreferencesGeneral()
{
    noPane("General");
}

void MojaveUseFun::openPreferencesAutomation()
{
    noPane("Privacy_Automation");
}

void MojaveUseFun::openPreferencesMicrophone()
{
    noPane("Privacy_Microphone");
}

void MojaveUseFun::openPreferencesScreenCapture()
{
    noPane("Privacy_ScreenCapture");
}

bool MojaveUseFun::isItunessAutomatePermissionByUser()
{
    return true;
}

// The bundle identifier is ignored.
bool MojaveUseFun::isAutomatePermissionByUser(const QString &)
{
    return true;
}

bool MojaveUseFun::isMicrophoneAuthByUser()
{
    return true;
}

bool MojaveUseFun::canRecordScreen()
{
    return true;
}
