/*
 * Turns paths chosen by the converted list into player items. play() registers this object with
 * the shared player window before starting the file, so the window can ask it for neighbouring
 * items.
 */
#include "ConverteredPlayList.h"

#include "ConverteredViewCtrl.h"
#include "MediaPlayerWinCtrl.h"

ConverteredPlayList::ConverteredPlayList(ConverteredViewCtrl &list)
    : m_list(list)
{
}

MediaPlayerItem ConverteredPlayList::itemFor(const QString &filePath) const
{
    // An empty path gives a default item, so nextPlayItem() and previousItem() return an optional
    // holding that item, never std::nullopt.
    if (filePath.isEmpty())
        return {};
    return MediaPlayerItem::playItemWithFilePath(filePath, ConverteredViewCtrl::getExternalSubtitleWithFile(filePath));
}

std::optional<MediaPlayerItem> ConverteredPlayList::nextPlayItem()
{
    return itemFor(m_list.nextPlayItem());
}

std::optional<MediaPlayerItem> ConverteredPlayList::previousItem()
{
    return itemFor(m_list.previousItem());
}

bool ConverteredPlayList::nextPlayItemEnabled()
{
    return m_list.nextPlayItemEnabled();
}

void ConverteredPlayList::play(const QString &filePath, const QStringList &externalSubtitles)
{
    MediaPlayerWinCtrl &player = MediaPlayerWinCtrl::shared();
    player.setListDelegate(this);
    player.setCastPlayBtnHidden(true);
    player.playItem(MediaPlayerItem::playItemWithFilePath(filePath, externalSubtitles));
}
