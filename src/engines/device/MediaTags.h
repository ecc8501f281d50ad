#pragma once

#include <QString>

// The tags put on a new library entry of a device: texts, numbers, and the entry's kind
// (mediaType: 1 audio, 2 video, 4 other, 16 book; category bits of the device's library).
struct MediaTags
{
    int mediaType = 0;
    int category = 0;
    QString title;
    QString album;
    QString artist;
    QString albumArtist;
    QString composer;
    QString genre;
    QString comment;
    int year = 0;
    int trackNumber = 0;
    int trackCount = 0;
    int discNumber = 0;
    int discCount = 0;
    double duration = 0;
    int bitRate = 0;
    int sampleRate = 0;
    qint64 fileSize = 0;
    QString albumSort;
    QString artistSort;
    QString albumArtistSort;
    QString composerSort;
    QString titleSort;
};
