#pragma once

#include <QString>

// The audio-capture driver (a virtual sound device other programs record from). It is a driver of
// another platform and does not exist on this one: it is never present, and removing it does
// nothing and reports failure, so that nobody is told a removal happened.
class AudioDriverInstaller
{
public:
    // The registry class name of the driver and the file name of its extension.
    static inline const QString kDriverClassName = QStringLiteral("ZoriruVudedOvozizuz");
    static inline const QString kDriverFileName = QStringLiteral("ZoriruVudedOvozizuz.kext");

    // Whether a driver of that class is loaded: never here.
    static bool isInstallAudioDeviceWithClassName(const QString &className);
    // Removes the driver; nothing is removed on this system, so the answer is false.
    static bool unInstallAudioDevice(const QString &fileName);
};
