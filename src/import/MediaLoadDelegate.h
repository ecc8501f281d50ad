#pragma once

#include "IM_MediaItem.h"

#include <QStringList>
#include <QVariantList>

class MediaLoadInBackground;

// What the background loader tells its delegate, on the main thread.
class MediaLoadDelegate
{
public:
    virtual ~MediaLoadDelegate() = default;
    // The paths that will be loaded (the accepted ones, in the order given; may be empty).
    virtual void mediaLoadDidStart(MediaLoadInBackground &loader, const QStringList &supportFiles)
    {
        (void)loader;
        (void)supportFiles;
    }
    // The loaded items and the failed files (paths, or maps with "name" and "ErrorType").
    virtual void mediaLoadDidFinished(MediaLoadInBackground &loader, const IM_MediaItemList &successFiles,
                                      const QVariantList &failedFiles)
    {
        (void)loader;
        (void)successFiles;
        (void)failedFiles;
    }
};
