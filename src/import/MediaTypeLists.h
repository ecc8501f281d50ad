#pragma once

#include <QString>
#include <QStringList>

// The file kinds the importer accepts, by extension (lower case, no dot): the video and audio lists of
// the "MediaType" resource (keys "VideoTypeKey" and "AudioTypeKey"), read once; the media list is the
// video list followed by the audio list; the image list is what the image reader can read. Without the
// resource the converter's own input lists stand in.
class MediaTypeLists
{
public:
    static const QStringList &videoList();
    static const QStringList &audioList();
    static const QStringList &mediaList();
    static const QStringList &imageList();

    // True when the path's extension, lower-cased, is in the list (entries are compared as stored).
    static bool isMediaFile(const QString &path, const QStringList &filterArray);
    // The path's extension in lower case ("" for none).
    static QString lowerSuffix(const QString &path);
};
