#pragma once

#include "MediaMetaData.h"

#include <QStringList>

// The tags of a movie, TV episode or home video.
class VideoMediaMetaData : public MediaMetaData
{
public:
    VideoMediaMetaData() { fileType = FileTypeVideo; }
    MediaMetaDataPtr clone() const override { return std::make_shared<VideoMediaMetaData>(*this); }

    QString tvname;
    QStringList actors;
    QStringList directors;
    QStringList screenWriters;
    QString tagLine;
    QString overview;
    QString comment;
    QString banner; // artwork: a local path or an http(s) address
    QString artworkPath;
    QString season;
    QString episode;
    QString contentRating; // "PG-13", "TV-MA"...; empty for none
    int hdVideo = 0; // 0 SD, 1 HD (720p), 2 full HD
};
