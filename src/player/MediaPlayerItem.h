#pragma once

#include <QString>
#include <QStringList>

// One playable file as a list hands it to the player window.
class MediaPlayerItem
{
public:
    // Source types.
    static constexpr int SourceFile = 1;
    static constexpr int SourceDVD = 3;

    // A plain file with its external subtitle files: nothing chosen, default programme and audio.
    static MediaPlayerItem playItemWithFilePath(const QString &filePath, const QStringList &exSubtitles = {});

    QString filePath;
    // Subtitle files offered beside the file's own streams.
    QStringList externalSubtitles;
    // The chosen embedded subtitle track (-1 none) and external file (empty none).
    int selectedInnerSubtitleId = -1;
    QString selectedExternalSubtitle;
    int sourceType = SourceFile;
    // The programme and audio track to open (-1 the default).
    int programID = -1;
    int audioStreamID = -1;

    bool isNull() const { return filePath.isEmpty(); }
};
