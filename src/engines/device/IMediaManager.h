#pragma once

#include "IAsyncTask.h"
#include "IMediaFolder.h"

#include <QList>

#include <memory>

// The music, video, photo or media library of a device.
class IMediaManager
{
public:
    virtual ~IMediaManager() = default;

    // 2 once loaded.
    virtual int syncState() const = 0;
    // Reads the library from the device; null when there is nothing to wait for.
    virtual IAsyncTaskPtr load() = 0;
    virtual QList<IMediaFolderPtr> folders() const = 0;
    virtual QList<IMediaFolderPtr> favorites() const { return {}; }
    // The folder at that device path, or a new one made there; null when there is none / none can be made.
    virtual IMediaFolderPtr findByPath(const QString &devicePath) const = 0;
    virtual IMediaFolderPtr addByPath(const QString &devicePath, int category) = 0;
    // The list new audio entries go into.
    virtual IMediaFolderPtr musics() = 0;

    // Bit value 4: the library groups writes into transactions.
    virtual int supportSyncMethods() const { return 0; }
    virtual void beginTransaction() { }
    virtual IAsyncTaskPtr commit() { return nullptr; }
};

using IMediaManagerPtr = std::shared_ptr<IMediaManager>;
