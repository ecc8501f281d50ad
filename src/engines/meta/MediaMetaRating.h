#pragma once

#include <QString>

// Content ratings as the editor's menu tags: 0 not rated, 1 G, 2 PG, 3 PG-13, 4 R, 5 NC-17, 6 Unrated,
// 7 TV-Y, 8 TV-Y7, 9 TV-G, 10 TV-PG, 11 TV-14, 12 TV-MA.
class MediaMetaRating
{
public:
    // The tag of a rating text (case and blanks ignored); 0 for an unknown or empty text.
    static int movieRatingFromStr(const QString &rating);
    // The text of a tag; empty for 0 and unknown tags.
    static QString movieRatingToStr(int tag);
    // True for the TV ratings (tags 7 to 12).
    static bool isTVRating(int tag) { return tag >= 7 && tag <= 12; }
};
