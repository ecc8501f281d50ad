/*
 * Keeps thumbnail streams in one list, finds or makes them by a linear search on item and size,
 * and erases an item's streams together.
 */
#include "IM_SnapshotStreamMgr.h"

#include <algorithm>

IM_SnapshotStreamMgr &IM_SnapshotStreamMgr::commonSnapshotStreamMgr()
{
    static IM_SnapshotStreamMgr manager;
    return manager;
}

IM_SnapshotStream *IM_SnapshotStreamMgr::snapshotStreamOfMediaItem(const IM_MediaItemPtr &item, const QSize &size)
{
    if (!item)
        return nullptr;
    for (const auto &stream : m_streams)
        if (stream->mediaItem() == item && stream->thumbSize() == size)
            return stream.get();
    m_streams.push_back(std::make_unique<IM_SnapshotStream>(item, size));
    // Streams are held by pointer, so this address survives growth of the list; it dangles once
    // the item's streams are erased.
    return m_streams.back().get();
}

void IM_SnapshotStreamMgr::UninitThumbDecodeOfMediaItem(const IM_MediaItemPtr &item)
{
    std::erase_if(m_streams, [&](const auto &stream) { return stream->mediaItem() == item; });
}
