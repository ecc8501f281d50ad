/*
 * Copies a video clip and answers for its pictures: thumbnails come from the shared snapshot
 * stream manager, looked up by media item and size, and the original size from the item itself.
 */
#include "VideoClip.h"

#include "IM_SnapshotStreamMgr.h"

std::shared_ptr<CommonClip> VideoClip::copy() const
{
    return std::shared_ptr<CommonClip>(new VideoClip(*this));
}

QSize VideoClip::thumbnailRealSize(const QSize &)
{
    return QSize(79, 49);
}

QImage VideoClip::thumbnailOfTime(qint64 timeMs, QSize *thumbSize, qint64 searchRange, bool startThread) const
{
    // A null or empty thumbSize falls back to 79 x 49.
    const QSize size = thumbSize && !thumbSize->isEmpty() ? *thumbSize : thumbnailRealSize({});
    IM_SnapshotStream *stream
        = IM_SnapshotStreamMgr::commonSnapshotStreamMgr().snapshotStreamOfMediaItem(mediaItem(), size);
    return stream ? stream->thumbnailAtTime(timeMs, searchRange, startThread) : QImage();
}

void VideoClip::UninitThumbDecode() const
{
    IM_SnapshotStreamMgr::commonSnapshotStreamMgr().UninitThumbDecodeOfMediaItem(mediaItem());
}

QSize VideoClip::getOriginSize() const
{
    // Without an item the result is an invalid QSize, not 0 x 0.
    return mediaItem() ? QSize(mediaItem()->width(), mediaItem()->height()) : QSize();
}
