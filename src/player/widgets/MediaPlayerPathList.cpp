/*
 * Adapts a set of callbacks to the player's play list interface. play registers this object with
 * the shared player; next and previous turn a callback's path into an item, and an unset one of
 * these two counts as an empty path.
 */
#include "MediaPlayerPathList.h"

#include "MediaPlayerWinCtrl.h"

MediaPlayerPathList::MediaPlayerPathList(Source source)
    : m_source(std::move(source))
{
}

MediaPlayerPathList::~MediaPlayerPathList()
{
    // Clears the player's pointer to this object just when it is still the one registered, so a
    // list set later is left alone.
    if (MediaPlayerWinCtrl *player = MediaPlayerWinCtrl::sharedIfExists(); player && player->listDelegate() == this)
        player->setListDelegate(nullptr);
}

MediaPlayerItem MediaPlayerPathList::itemFor(const QString &filePath) const
{
    if (filePath.isEmpty())
        return {};
    return MediaPlayerItem::playItemWithFilePath(filePath,
                                                 m_source.subtitles ? m_source.subtitles(filePath) : QStringList());
}

std::optional<MediaPlayerItem> MediaPlayerPathList::nextPlayItem()
{
    return itemFor(m_source.next ? m_source.next() : QString());
}

std::optional<MediaPlayerItem> MediaPlayerPathList::previousItem()
{
    return itemFor(m_source.previous ? m_source.previous() : QString());
}

bool MediaPlayerPathList::nextPlayItemEnabled()
{
    return m_source.enabled && m_source.enabled();
}

void MediaPlayerPathList::play(const QString &filePath, const QStringList &externalSubtitles)
{
    MediaPlayerWinCtrl &player = MediaPlayerWinCtrl::shared();
    // Registered first, so the new item starts with this list in place.
    player.setListDelegate(this);
    player.setCastPlayBtnHidden(true);
    player.playItem(MediaPlayerItem::playItemWithFilePath(filePath, externalSubtitles));
}
