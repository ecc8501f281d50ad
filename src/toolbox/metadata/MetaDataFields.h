#pragma once

#include <QString>
#include <QStringList>

// The values of the metadata editor's fields, as the window shows them. The window reads and writes
// its controls through this record; the mapping to and from the tag sources works on it.
struct MetaDataFields
{
    int typeTag = 9; // 9 movies, 10 TV shows, 0 home videos, 8 music
    int fileType = 2; // the type menu's set: 1 music only, 2 the three video types
    QString name; // the show name field
    QString releaseDate;
    QString genre;

    // Video.
    QString episodeName;
    QString season;
    QString episode;
    QStringList actors;
    QStringList directors;
    QStringList screenwriters;
    QString tagline;
    QString description;
    QString comment;
    int contentRating = 0;
    int definition = 0; // 0 SD, 1 HD
    QString artworkPath; // the artwork view's path or address

    // Music.
    QString artist;
    QString album;
    QString albumArtist;
    QString year;
    QString trackNumber;
    QString trackCount;
    QString discNumber;
    QString discCount;
    QString audioComment;
    int rating = 0;
    int audioBitRate = 0;
    QString bitRateText;

    bool isMusic() const { return typeTag == 8; }
    bool operator==(const MetaDataFields &) const = default;
};
