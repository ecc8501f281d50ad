#pragma once

#include "MediaMetaData.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class SplicedFile;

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
    // What a converted file takes over from its source, the same way in one rewrite, leaving every
    // other tag as it is: picture (JPEG or PNG as it is, any other picture as PNG) as its cover, and,
    // when both are MP4-family files, the source's atoms the file lacks: those the converter does not
    // carry (cast and crew, content rating, the TV-show atoms, media kind, freeform atoms). Atoms that
    // describe the source's own encoding (encoder, gapless and loudness data, HD flag) stay behind.
    // Either may be empty. True when nothing needed writing; false with a reason when nothing changed.
    static bool writeCarriedOver(const QString &path, const QByteArray &picture, const QString &source,
                                 QString *reason = nullptr);
    // The bytes the tag atoms of an MP4-family file take (its "ilst" box, cover included); 0 for a
    // file without them or of another kind. Blocking, but reads only the boxes' headers.
    static qint64 tagBytesOf(const QString &path);

    // Every tag of a file as another file takes them over: the tag library's property names (TITLE,
    // ARTIST, GENRE, TRACKNUMBER, PODCAST...) with all their values, lists kept as lists, and what
    // those names leave out.
    struct FileTags
    {
        QMap<QString, QStringList> properties;
        int mp4Kind = -1; // the MP4 media kind ("stik"), -1 for none
        QString purchaseDate; // MP4 only
        QString storeAccount; // MP4 only
        QByteArray artwork; // the front cover, else the first picture, as stored (JPEG or PNG)
        // Read only: the length (seconds) and rates of the sound.
        double duration = 0;
        int bitRate = 0;
        int sampleRate = 0;
    };
    // The tags of any file the tag library reads (MP4 and MPEG with their atoms and frames, FLAC, Ogg,
    // WMA... through the property names); nothing when it cannot read the file.
    static std::optional<FileTags> readFileTags(const QString &path);
    // The bytes of the file at path (MP4 family or MP3, by its extension) with tags put on it: each
    // property given replaces the file's own (an empty list removes it), a kind, date, account or
    // picture given replaces the file's; all else stays as the file has it. Only the part of the file
    // the tags live in is rewritten, into a scratch file in scratchFolder; the rest is read from the file
    // itself, so a large file costs no more than its head (or tail). The file is not changed.
    // Null with *reason empty when the tags change nothing (the file serves as it is); null with a
    // reason (for the log) when they cannot be put on it.
    static std::unique_ptr<SplicedFile> openTagged(const QString &path, const FileTags &tags,
                                                   const QString &scratchFolder, QString *reason = nullptr);
};
