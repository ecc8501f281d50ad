#pragma once

#include "MediaMetaData.h"

#include <QString>

// Reads and writes the tags of one media file through TagLib: the MP4/M4V atoms (title, dates, genre,
// the TV-show atoms, media kind, HD flag, content rating, cast, artwork...) and the ID3v2 frames of
// MP3 files. Blocking file I/O: call it off the main thread.
//
// A write never edits the user's file in place: the file is copied beside itself, the copy is tagged,
// read back and checked, and only then renamed over the original. Any failure leaves the original
// untouched and removes the copy.
class MediaTagFile
{
public:
    enum Error { NoError = -1, ErrorNotFound = 1, ErrorUnsupported = 2, ErrorSave = 4 };

    // True for the extensions this class can tag.
    static bool isSupported(const QString &path);
    // The tags of the file; null with *error set (ErrorNotFound, ErrorUnsupported) when it cannot be
    // read. Embedded artwork is extracted into artworkFolder (private, made when missing) and named in
    // banner / artworkUrl.
    static MediaMetaDataPtr read(const QString &path, const QString &artworkFolder, int *error = nullptr);
    // Writes meta into the file (see above). False with a reason in *reason when nothing changed.
    static bool write(const QString &path, const MediaMetaData &meta, QString *reason = nullptr);
};
