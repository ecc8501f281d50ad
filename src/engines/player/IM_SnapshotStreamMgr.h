#pragma once

#include "IM_SnapshotStream.h"

#include <memory>
#include <vector>

// The process-wide keeper of thumbnail strips: one stream per item and picture size, made on first
// request and dropped when the item's decoding is no longer needed. Main thread only.
class IM_SnapshotStreamMgr
{
public:
    static IM_SnapshotStreamMgr &commonSnapshotStreamMgr();

    // The stream of the item at that size (made when missing); null without an item.
    IM_SnapshotStream *snapshotStreamOfMediaItem(const IM_MediaItemPtr &item, const QSize &size);
    // Forgets every stream of the item (a decode under way is cancelled and reports nothing).
    void UninitThumbDecodeOfMediaItem(const IM_MediaItemPtr &item);
    int streamCount() const { return int(m_streams.size()); }

private:
    std::vector<std::unique_ptr<IM_SnapshotStream>> m_streams;
};
