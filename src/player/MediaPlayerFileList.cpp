/*
 * Steps an index through a fixed list of paths and builds a player item for the file it lands on.
 */
#include "MediaPlayerFileList.h"

#include <algorithm>

MediaPlayerFileList::MediaPlayerFileList(const QStringList &files, int index)
    : m_files(files)
    , m_index(files.isEmpty() ? -1 : std::clamp(index, 0, int(files.size()) - 1))
{
}

MediaPlayerItem MediaPlayerFileList::currentItem() const
{
    if (m_index < 0)
        return {};
    return MediaPlayerItem::playItemWithFilePath(m_files.at(m_index));
}

std::optional<MediaPlayerItem> MediaPlayerFileList::nextPlayItem()
{
    if (m_files.isEmpty())
        return MediaPlayerItem();
    m_index = (m_index + 1) % int(m_files.size());
    return currentItem();
}

std::optional<MediaPlayerItem> MediaPlayerFileList::previousItem()
{
    if (m_files.isEmpty())
        return MediaPlayerItem();
    // The size is added first because -1 % 3 is -1 in C++; from 0 of 3 files this gives 2.
    m_index = (m_index - 1 + int(m_files.size())) % int(m_files.size());
    return currentItem();
}

bool MediaPlayerFileList::nextPlayItemEnabled()
{
    // False on the last file, although nextPlayItem would wrap to the first.
    return m_index >= 0 && m_index < int(m_files.size()) - 1;
}
