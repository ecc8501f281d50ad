#pragma once

#include <QString>

// The tag record of a media item: filled from the source's tags when it is probed, edited by the
// metadata editor and written into the output by the conversion engine. Lists (actors, directors,
// screenwriters) are texts separated by "|".
struct ID3Info
{
    QString title;
    QString releaseDate;
    QString genre;
    QString show;
    int season = 0;
    int episode = 0;
    QString actors;
    QString directors;
    QString screenwriters;
    QString tagline;
    QString description;
    QString comment;
    QString picturePath;
    int contentRating = 0;
    int definition = 0;
    int videoKind = 0; // the metadata editor's type tag; 1 is read as 9
    QString artist;
    QString album;
    QString albumArtist;
    int year = 0;
    QString trackNumber;
    QString trackCount;
    QString discNumber;
    QString discCount;
    int rating = 0;
    int bitrate = 0; // kb/s

    bool operator==(const ID3Info &) const = default;
};
