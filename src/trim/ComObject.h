#pragma once

#include "IM_MediaItem.h"

// The common root of the timeline's clips and tracks: the media item they belong to (shared with the
// conversion list, which reads the item's trim sections).
class ComObject
{
public:
    ComObject() = default;
    explicit ComObject(IM_MediaItemPtr item) // initWithMediaItem:
        : m_mediaItem(std::move(item))
    {
    }
    virtual ~ComObject() = default;

    const IM_MediaItemPtr &mediaItem() const { return m_mediaItem; }

protected:
    ComObject(const ComObject &) = default;
    ComObject &operator=(const ComObject &) = default;

private:
    IM_MediaItemPtr m_mediaItem;
};
