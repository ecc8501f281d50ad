/*
 * Represents one media file in an iOS device's media partition and moves its data over AFC
 * sessions opened inside background tasks. A write uploads through a working name and then updates
 * the size and the leftover name under m_mutex, which also guards the tags. A thumbnail is made
 * from a partial local copy that holds only the ranges DeviceThumbnail asks for.
 */
#include "IOSMedia.h"

#include "DeviceThumbnail.h"
#include "DeviceWorkingFiles.h"
#include "IOSAfcSession.h"
#include "ThreadAsyncTask.h"
#include "WorkingCopyName.h"

#include <QDir>
#include <QFileInfo>

IOSMedia::IOSMedia(QString udid, qint64 id, QString path, qint64 size, bool video)
    : m_udid(std::move(udid))
    , m_id(id)
    , m_path(std::move(path))
    , m_video(video)
    , m_size(size)
{
}

QString IOSMedia::title() const
{
    std::lock_guard lock(m_mutex);
    // Without a title tag the file name serves: "/a/Song.v2.mp3" gives "Song.v2".
    return m_tags.title.isEmpty() ? QFileInfo(m_path).completeBaseName() : m_tags.title;
}

qint64 IOSMedia::filesize() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

IAsyncTaskPtr IOSMedia::write(const QString &sourcePath, IAsyncTaskDelegate *delegate)
{
    if (!QFileInfo(sourcePath).isFile())
        return nullptr;
    {
        std::lock_guard lock(m_mutex);
        // Cleared at the start, so that unfinishedCopy does not report a leftover of an earlier
        // write.
        m_unfinished.clear();
    }
    std::shared_ptr<IOSMedia> self = shared_from_this();
    return ThreadAsyncTask::run(
        [self, sourcePath](const ThreadAsyncTask::Progress &progress) -> std::optional<int> {
            IOSAfcSession afc(self->m_udid);
            afc.makeDirectory(QFileInfo(self->m_path).path());
            const QString working = WorkingCopyName::forPath(self->m_path);
            // The working name is noted before the upload starts and marked done only when nothing
            // was left on the device, so that a later clean-up can still find a leftover.
            DeviceWorkingFiles::Copy copy(self->m_udid, working);
            QString leftover;
            const bool uploaded = afc.upload(sourcePath, self->m_path, working, progress, &leftover);
            if (leftover.isEmpty())
                copy.done();
            // Locked only after the transfer, so that title, filesize and tags do not wait for a
            // long upload.
            std::lock_guard lock(self->m_mutex);
            self->m_unfinished = leftover;
            if (!uploaded)
                return 0;
            self->m_size = QFileInfo(sourcePath).size();
            return std::nullopt;
        },
        delegate);
}

QString IOSMedia::unfinishedCopy() const
{
    std::lock_guard lock(m_mutex);
    return m_unfinished;
}

void IOSMedia::setTags(const MediaTags &tags)
{
    std::lock_guard lock(m_mutex);
    m_tags = tags;
}

MediaTags IOSMedia::tags() const
{
    std::lock_guard lock(m_mutex);
    return m_tags;
}

IAsyncTaskPtr IOSMedia::downloadThumbnail(const QString &picturePath, const QSize &size, IAsyncTaskDelegate *delegate)
{
    // Only the start and the end of the file are read through AFC, never the whole video.
    const QString udid = m_udid;
    // The task captures copies of the id and path, not the entry, so it does not depend on the
    // entry's lifetime.
    const QString path = m_path;
    return DeviceThumbnail::start(
        picturePath, size,
        [udid, path](const QString &scratchFolder, const DeviceThumbnail::Stopped &stopped) {
            const QString copy = QDir(scratchFolder).filePath(QStringLiteral("media.") + QFileInfo(path).suffix());
            IOSAfcSession afc(udid);
            // An unknown size counts as 0 and ends below in an empty result, as a failed partial
            // copy does.
            const qint64 fileSize = afc.fileSize(path).value_or(0);
            const DeviceThumbnail::ReadRange read
                = [&](qint64 offset, qint64 length) { return afc.readRange(path, offset, length, stopped); };
            if (fileSize <= 0 || !DeviceThumbnail::writePartialCopy(copy, fileSize, read, stopped))
                return DeviceThumbnail::Fetched {};
            return DeviceThumbnail::Fetched {copy, fileSize > DeviceThumbnail::HeadBytes};
        },
        delegate);
}
