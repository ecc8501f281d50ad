#pragma once

#include "ZQMediaDownloadTask.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// What the dispatcher asks and tells its owner, always on the main thread. The "Could" questions
// answer yes by default.
class ZQMediaDownloadTaskDispatcherDelegate
{
public:
    virtual ~ZQMediaDownloadTaskDispatcherDelegate() = default;

    // Whether a page asked for as a playlist may be analysed as one (else it is one video).
    virtual bool isPlaylistCouldAnalyst(const QString &url, const QVariantMap &params)
    {
        (void)url;
        (void)params;
        return true;
    }
    virtual bool mediaDownloadTaskCouldAdd(ZQMediaDownloadTask &) { return true; }
    virtual void mediaDownloadTaskDidAdded(const ZQMediaDownloadTaskPtr &) { }
    virtual bool mediaDownloadTasksCouldAdd(const QList<ZQMediaDownloadTaskPtr> &) { return true; }
    virtual void mediaDownloadTasksDidAdd(const QList<ZQMediaDownloadTaskPtr> &) { }
    virtual bool mediaDownloadTaskCouldLoad(ZQMediaDownloadTask &) { return true; }
    virtual void mediaDownloadTaskDidLoad(const ZQMediaDownloadTaskPtr &) { }
    virtual void mediaDownloadTaskWillbeRemoved(const ZQMediaDownloadTaskPtr &) { }
    virtual void mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &) { }
    // The downloader program was replaced by another version while we ran. info: "program" (its
    // path), "oldVersion" and "version".
    virtual void qelFetchKitUpdateDidComplete2(const QVariantMap &info) { (void)info; }
    // Changes of the queue have not reached the library file for a while (why); they are kept and
    // retried, and land at the next start at the latest.
    virtual void mediaDownloadTasksSaveDidFail(const QString &reason) { (void)reason; }
};
