#pragma once

#include "IAsyncTask.h"
#include "MediaTags.h"

#include <QDateTime>
#include <QIODevice>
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

    // Gives the bytes the next write puts on the device in place of the source file's own (the file with
    // its tags brought up to date, say), made before anything reaches the device. A null answer writes
    // the file as it is; a note with it, in the user's words, says what the write could not do and is
    // kept as writeNote(). False when the entry writes no local copy it could take them from.
    using CopySource = std::function<std::unique_ptr<QIODevice>(const QString &sourcePath, QString *note)>;
    virtual bool setCopySource(CopySource source)
    {
        (void)source;
        return false;
    }
    // What the last write, done all the same, left undone (in the user's words); empty for nothing.
    virtual QString writeNote() const { return {}; }
    // The last write failed because the device ran out of space.
    virtual bool writeRanOutOfSpace() const { return false; }
    // The last write failed because a file took its name on the device while it ran (the write keeps
    // that file and leaves nothing of its own).
    virtual bool writeFoundNameTaken() const { return false; }
    // The last write found the device mounted read-only.
    virtual bool writeFoundReadOnly() const { return false; }
    // The device path whose name the device's file system could not hold in the last write (empty for
    // none), and the device path the file went under in its place (empty when it was not saved).
    virtual QString writeRefusedName() const { return {}; }
    virtual QString writeSavedAs() const { return {}; }
    // The device path of what the last write left on the device under its working name and could not
    // remove (the device went away in the middle of it); empty when it left nothing. Only that write
    // made the file: removing it later touches nothing of anyone else's.
    virtual QString unfinishedCopy() const { return {}; }
};

using IMediaPtr = std::shared_ptr<IMedia>;
