#pragma once

#include "IM_MediaItem.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

// One clip of the camcorder browser's grid: the clip as the camera source loaded it, and whether the
// user ticks it for loading (every entry starts ticked). Entries are shared and compared by identity.
class MTMediaItem
{
public:
    explicit MTMediaItem(IM_MediaItemPtr item)
        : m_mediaItem(std::move(item))
    {
    }

    IM_MediaItemPtr mediaItem() const { return m_mediaItem; }
    void setMediaItem(IM_MediaItemPtr item) { m_mediaItem = std::move(item); }
    bool checked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }

private:
    IM_MediaItemPtr m_mediaItem;
    bool m_checked = true;
};

using MTMediaItemPtr = std::shared_ptr<MTMediaItem>;
// The clips of one camcorder by recording day: "yyyy-MM-dd" -> the day's entries in the camcorder's
// clip order.
using MTMediaItemsByDate = QMap<QString, QList<MTMediaItemPtr>>;
using MTMediaItemsByDatePtr = std::shared_ptr<MTMediaItemsByDate>;
