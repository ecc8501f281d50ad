#pragma once

#include "IM_MediaItem.h"
#include "MediaPlayerItem.h"

#include <optional>

// What a list implements to drive the player window's play list. The window asks one question per
// click of next or previous: the media-item form when the list answers it (a value, possibly null),
// else the file form. std::nullopt means "not answered by this list"; a null item or an empty
// MediaPlayerItem ends the play list.
class MediaPlayerListDelegate
{
public:
    virtual ~MediaPlayerListDelegate() = default;

    virtual std::optional<MediaPlayerItem> nextPlayItem() { return std::nullopt; }
    virtual std::optional<MediaPlayerItem> previousItem() { return std::nullopt; }
    virtual std::optional<IM_MediaItemPtr> nextMediaItem() { return std::nullopt; }
    virtual std::optional<IM_MediaItemPtr> prevMediaItem() { return std::nullopt; }
    // Whether the play list goes on after an item ends.
    virtual bool nextPlayItemEnabled() = 0;
};
