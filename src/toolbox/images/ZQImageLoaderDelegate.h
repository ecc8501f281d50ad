#pragma once

#include "IM_ImageItem.h"

#include <QList>
#include <QString>

class ZQImageLoader;

// What one load ended with, in the order of the paths.
struct ZQImageLoadResult
{
    struct Failure
    {
        QString name; // the file's path
        int errorType = 0;
        QString reason; // what is wrong with the file (English, to be localized)
    };
    QList<IM_ImageItemPtr> loadedItems;
    QList<Failure> failedFiles;
    QList<IM_ImageItemPtr> cancelledItems; // skipped because the load was cancelled
    bool isCancel = false;
};

// The loader's reports, both on the main thread. Every accepted load reports its end exactly once.
class ZQImageLoaderDelegate
{
public:
    virtual ~ZQImageLoaderDelegate() = default;
    virtual void mediaLoaderDidStartLoad(ZQImageLoader &loader) { (void)loader; }
    virtual void mediaLoaderDidEndLoad(ZQImageLoader &loader, const ZQImageLoadResult &result)
    {
        (void)loader;
        (void)result;
    }
};
