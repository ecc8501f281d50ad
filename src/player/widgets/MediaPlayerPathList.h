#pragma once

#include "MediaPlayerListDelegate.h"

#include <QString>
#include <QStringList>

#include <functional>

// A list of files as the player window's play list: next and previous ask the list for a path (empty
// ends the play list), each file played with the subtitle files the list finds for it, and an ended
// item goes on while the list says so. The converted list and the download library use it.
class MediaPlayerPathList : public MediaPlayerListDelegate
{
public:
    struct Source
    {
        std::function<QString()> next;
        std::function<QString()> previous;
        std::function<bool()> enabled;
        // The subtitles played with a file that next or previous gave (none when unset).
        std::function<QStringList(const QString &path)> subtitles;
    };

    explicit MediaPlayerPathList(Source source);
    // The player window forgets a play list that goes away.
    ~MediaPlayerPathList() override;

    std::optional<MediaPlayerItem> nextPlayItem() override;
    std::optional<MediaPlayerItem> previousItem() override;
    bool nextPlayItemEnabled() override;

    // Plays a file of the list in the shared player window with this play list.
    void play(const QString &filePath, const QStringList &externalSubtitles);

private:
    MediaPlayerItem itemFor(const QString &filePath) const;

    Source m_source;
};
