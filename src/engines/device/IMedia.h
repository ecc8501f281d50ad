#pragma once

#include "IAsyncTask.h"
#include "MediaTags.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class IAsyncTaskDelegate;

// One media file on a device (or a new entry made for a file about to be written).
class IMedia
{
public:
    virtual ~IMedia() = default;

    virtual qint64 Id() const = 0;
    virtual QString UID() const { return QString::number(Id()); }
    virtual QString title() const = 0;
    // The path on the device.
    virtual QString path() const = 0;
    virtual qint64 filesize() const = 0;
    // The size the device's library records; 0 for an entry the library does not know.
    virtual qint64 dbSize() const { return filesize(); }
    // Seconds; 0 when unknown or not a video.
    virtual double duration() const { return 0; }
    virtual QDateTime modifiedTime() const { return {}; }
    virtual int attributes() const { return 0; }
    virtual int category() const { return 0; }
    virtual bool isVideo() const { return false; }
    virtual bool isPhoto() const { return false; }
    virtual bool isLivePhoto() const { return false; }

    // Copies the local file into this entry on the device; null when no write can be made. The
    // delegate (not owned) hears progress and the end on the task's thread.
    virtual IAsyncTaskPtr write(const QString &sourcePath, IAsyncTaskDelegate *delegate) = 0;
    // A picture of the file (a frame of a video, read through the device) fitted into size, written
    // to picturePath; an existing picture there is used as it is. Runs off the caller's thread; the
    // delegate (not owned, may be null) hears the end. The result is empty when the picture is there.
    virtual IAsyncTaskPtr downloadThumbnail(const QString &picturePath, const QSize &size, IAsyncTaskDelegate *delegate)
    {
        (void)picturePath;
        (void)size;
        (void)delegate;
        return nullptr;
    }
    virtual void setTags(const MediaTags &tags) { (void)tags; }
    virtual MediaTags tags() const { return {}; }

    // Work done on the finished copy of the next write before it takes its name on the device (its
    // tags, say); a false answer, with the reason in the user's words, fails the write and leaves
    // nothing in its place. False when the entry's copy is not a local file it could be done on.
    using CopyFinisher = std::function<bool(const QString &copyPath, QString *reason)>;
    virtual bool setCopyFinisher(CopyFinisher finisher)
    {
        (void)finisher;
        return false;
    }
    // Why the last write failed, in the user's words; empty when the entry does not know.
    virtual QString writeFailure() const { return {}; }
};

using IMediaPtr = std::shared_ptr<IMedia>;
