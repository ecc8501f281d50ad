#pragma once

#include "MediaTags.h"

#include <QString>

#include <optional>

// The tags of one local media file, through TagLib: read from any file TagLib knows, written into MP4
// (mp4, m4v, m4a, m4b, mov) and MP3 files. Blocking file I/O: call it off the main thread.
class ID3MediaHandle
{
public:
    // format: the extension that says how the file is laid out, for a file whose own name does not
    // (the temporary copy of a file on its way to a device); the path's own extension when empty.
    explicit ID3MediaHandle(QString path, QString format = QString());

    // Everything the file's tags say, with its length and rates; nothing when it has no tags or cannot
    // be read.
    std::optional<MediaTags> fullMetaData() const;
    // Whether saveID3 can write the file's layout.
    bool canSave() const;
    // Writes the tags into the file itself (give it a copy, never the user's file): each field that
    // is set replaces the file's own, what the record leaves empty stays as it was, and the category
    // becomes the file's media kind. The file is read back; false with the reason (for the log) when
    // the tags could not be written or did not read back as written.
    bool saveID3(const MediaTags &tags, QString *reason = nullptr) const;

    // The device library's category for the tag library's media type (MediaTags::sourceMediaType);
    // 0 for a type that chooses none.
    static int categoryForMediaType(int mediaType);

private:
    QString m_path;
    QString m_format;
};
