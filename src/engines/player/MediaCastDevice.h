#pragma once

#include <QString>
#include <QVariant>

// A device the engine player can cast to: its name for the user and the engine's handle of it. No
// device is discovered on this platform; the type keeps the casting contract of the engine player.
struct MediaCastDevice
{
    QString deviceName;
    QVariant deviceHandle;
};
