#pragma once

#include "MediaPlayerListDelegate.h"

#include <QStringList>

// A plain play list of files for the player window: next and previous walk the list (wrapping at its
// ends), and the list goes on after an item ends until its last one. The downloaded library and other
// callers that have only paths use it with MediaPlayerWinCtrl::playFiles.
class MediaPlayerFileList : public MediaPlayerListDelegate
{
public:
    MediaPlayerFileList(const QStringList &files, int index);

    std::optional<MediaPlayerItem> nextPlayItem() override;
    std::optional<MediaPlayerItem> previousItem() override;
    bool nextPlayItemEnabled() override;

    int currentIndex() const { return m_index; }
    MediaPlayerItem currentItem() const;

private:
    QStringList m_files;
    int m_index;
};
