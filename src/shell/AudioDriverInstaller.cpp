/*
 * Answers both driver calls with a fixed false and changes nothing; only the removal call writes a
 * log line.
 */
#include "AudioDriverInstaller.h"

#include "IM_Logger.h"

bool AudioDriverInstaller::isInstallAudioDeviceWithClassName(const QString &className)
{
    (void)className;
    return false;
}

bool AudioDriverInstaller::unInstallAudioDevice(const QString &fileName)
{
    IM_Logger::info(QStringLiteral("uninstall script: %1 is not a driver of this system").arg(fileName));
    return false;
}
