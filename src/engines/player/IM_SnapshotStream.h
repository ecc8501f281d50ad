#pragma once

#include "IM_MediaItem.h"

#include <QImage>
#include <QMap>
#include <QSize>

#include <atomic>
#include <memory>

// The thumbnail strip of one media item at one picture size: pictures decoded on request on a
// background thread, kept by time (on a 40 ms grid) and handed out on the main thread. When a decode
// asked for finishes, "ThumbnailDataChanged" is posted on the main thread so that views redraw.
//
// Main thread only; made and owned by IM_SnapshotStreamMgr.
class IM_SnapshotStream
{
public:
    IM_SnapshotStream(IM_MediaItemPtr item, const QSize &size);
    ~IM_SnapshotStream();
    IM_SnapshotStream(const IM_SnapshotStream &) = delete;
    IM_SnapshotStream &operator=(const IM_SnapshotStream &) = delete;

    const IM_MediaItemPtr &mediaItem() const { return m_item; }
    QSize thumbSize() const { return m_size; }

    // The picture at timeMs of the item (milliseconds), or the nearest decoded one within searchRange
    // ms when it is closer than one grid step; a null image when none is decoded yet. With
    // startThread, a missing picture is decoded in the background (one request at a time).
    QImage thumbnailAtTime(qint64 timeMs, qint64 searchRange, bool startThread);
    bool isDecoding() const { return m_decoding; }
    int decodedCount() const { return int(m_pictures.size()); }

private:
    IM_MediaItemPtr m_item;
    QSize m_size;
    QMap<qint64, QImage> m_pictures;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_decoding = false;
};
