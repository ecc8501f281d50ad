#pragma once

#include "IMedia.h"

#include <QList>
#include <QString>

#include <memory>

// A folder or album of a device's media manager.
class IMediaFolder
{
public:
    virtual ~IMediaFolder() = default;

    virtual QString title() const = 0;
    virtual QString path() const = 0;
    virtual int category() const { return 0; }
    virtual int subClass() const { return 0; }
    virtual QList<IMediaPtr> items() const = 0;
    // A new entry for a file at that device path (Android) or of that name (iOS); null when the
    // device cannot take one.
    virtual IMediaPtr addByPath(const QString &devicePath) = 0;
    virtual IMediaPtr addByName(const QString &fileName, int category) = 0;
};

using IMediaFolderPtr = std::shared_ptr<IMediaFolder>;
