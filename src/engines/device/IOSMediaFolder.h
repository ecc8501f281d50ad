#pragma once

#include "DeviceMediaFolder.h"

// A folder of an iOS device's media partition. New entries take a name no file there has yet.
class IOSMediaFolder : public DeviceMediaFolder
{
public:
    IOSMediaFolder(QString udid, QString path, int category);

    IMediaPtr addByName(const QString &fileName, int category) override;

private:
    const QString m_udid;
};
