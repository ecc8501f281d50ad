#pragma once

#include "MediaMetaData.h"

// The tags of a song.
class AudioMediaMetaData : public MediaMetaData
{
public:
    AudioMediaMetaData()
    {
        fileType = FileTypeAudio;
        mediaType = MediaTypeMusic;
    }
    MediaMetaDataPtr clone() const override { return std::make_shared<AudioMediaMetaData>(*this); }

    QString artist;
    QString album;
    QString albumArtist;
    QString comment;
    QString artworkUrl; // artwork: a local path or an http(s) address
    QString artworkPath; // where the artwork to write into the file is
    int year = 0;
    int trackNumber = 0;
    int trackCount = 0;
    int discNumber = 0;
    int discCount = 0;
    int bitrate = 0; // kb/s, read only
    int rating = 0; // 0 to 5
};
