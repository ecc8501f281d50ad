#pragma once

#include <QString>

#include <memory>

// The tags of one media file or of one online search result. A file is a music file (fileType 1) or a
// video file (2); the media type says what it holds: 1 music, 9 movie, 10 TV show, 25 anything else.
// The two kinds are VideoMediaMetaData and AudioMediaMetaData.
class MediaMetaData
{
public:
    enum FileType { FileTypeAudio = 1, FileTypeVideo = 2 };
    enum MediaType { MediaTypeMusic = 1, MediaTypeMovie = 9, MediaTypeTVShow = 10, MediaTypeOther = 25 };

    // The media type the editor's type tag stands for (8 music, 9 movie, 10 TV show).
    static int mediaTypeForKindTag(int tag)
    {
        switch (tag) {
        case 8:
            return MediaTypeMusic;
        case 9:
            return MediaTypeMovie;
        case 10:
            return MediaTypeTVShow;
        default:
            return MediaTypeOther;
        }
    }

    virtual ~MediaMetaData() = default;
    virtual std::shared_ptr<MediaMetaData> clone() const = 0;

    int fileType = FileTypeVideo;
    int mediaType = MediaTypeOther;
    QString title;
    QString genre;
    QString releaseDate;
    // The provider's identifier of a search result (empty for a file's tags).
    QString identifier;
};
using MediaMetaDataPtr = std::shared_ptr<MediaMetaData>;
