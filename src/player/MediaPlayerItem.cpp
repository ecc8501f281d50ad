/*
 * Builds an item from a path and subtitle files, leaving other fields at their defaults.
 */
#include "MediaPlayerItem.h"

MediaPlayerItem MediaPlayerItem::playItemWithFilePath(const QString &filePath, const QStringList &exSubtitles)
{
    MediaPlayerItem item;
    item.filePath = filePath;
    item.externalSubtitles = exSubtitles;
    return item;
}
