#pragma once

#include "MediaPlayerListDelegate.h"

class ConverteredViewCtrl;

// The converted list as the player window's play list: next and previous walk the shown entries
// (each file with the subtitle files found beside it), and an ended item goes on while entries follow.
class ConverteredPlayList : public MediaPlayerListDelegate
{
public:
    explicit ConverteredPlayList(ConverteredViewCtrl &list);

    std::optional<MediaPlayerItem> nextPlayItem() override;
    std::optional<MediaPlayerItem> previousItem() override;
    bool nextPlayItemEnabled() override;

    // Plays a file of the list in the shared player window with this play list.
    void play(const QString &filePath, const QStringList &externalSubtitles);

private:
    MediaPlayerItem itemFor(const QString &filePath) const;

    ConverteredViewCtrl &m_list;
};
