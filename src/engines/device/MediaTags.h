#pragma once

#include <QByteArray>
#include <QString>

// The tags put on a new library entry of a device: texts, numbers, and the entry's kind
// (mediaType: 1 audio, 2 video, 4 other, 16 book; category bits of the device's library).
struct MediaTags
{
    int mediaType = 0;
    int category = 0;
    // What the file's own tags say it holds, as the tag library names it: 1 music, 2 audiobook,
    // 6 music video, 9 movie, 10 TV show, 23 lecture, 24 podcast, 25 other video; 0 when they say
    // nothing. It chooses the category.
    int sourceMediaType = 0;
    QString title;
    QString album;
    QString artist;
    QString albumArtist;
    QString composer;
    QString genre;
    QString grouping;
    QString comment;
    QString rights;
    int year = 0;
    int trackNumber = 0;
    int trackCount = 0;
    int discNumber = 0;
    int discCount = 0;
    double duration = 0;
    int bitRate = 0;
    int sampleRate = 0;
    qint64 fileSize = 0;
    // TV: the show, its season, the episode's number and its identifier ("S02E05", a production code).
    QString tvShow;
    int season = 0;
    int tvEpisode = 0;
    QString episodeId;
    // Podcasts: the feed's address and the episode's identifier in it.
    QString feedUrl;
    QString podcastIdentifier;
    QString storeAccount;
    // As the tags write them: "2021", "2021-05-06" or a full time stamp.
    QString releasedDate;
    QString purchasedDate;
    // The first picture, as stored in the file (JPEG or PNG); empty for none.
    QByteArray artwork;
    QString albumSort;
    QString artistSort;
    QString albumArtistSort;
    QString composerSort;
    QString titleSort;
};
