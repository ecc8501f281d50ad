#pragma once

#include "MetaDataFields.h"

#include <QString>

#include <optional>

class IM_MediaItem;
class MediaMetaData;
struct ID3Info;

// Fills the metadata editor's fields from the two tag sources (a conversion item's tag record, the
// tags of a file or an online result) and writes them back, with the small conversions on the way.
class MetaDataFieldMapping
{
public:
    // From the item's tag record; empty texts of the record stay empty. Also picks the type menu's set
    // (video or music) and a type tag that belongs to it.
    static void updateDetailsWithIMMediaItem(MetaDataFields &fields, const IM_MediaItem &item);
    // From a file's tags or an online result. The type tag is left as it is.
    static void updataDetailsWithMetadata(MetaDataFields &fields, const MediaMetaData &meta);
    // Into the item's tag record; picturePath is where the artwork view keeps its picture.
    static void collectDetailsWithIMMediaItem(const MetaDataFields &fields, IM_MediaItem &item,
                                              const QString &picturePath);
    // Into a file's tags.
    static void collectDetailsWithMetadata(const MetaDataFields &fields, MediaMetaData &meta,
                                           const QString &picturePath);

    // The item's new name from the fields; empty for none. A TV episode without an episode name is
    // named show_season_episode and the show is kept in record (when given). The name is safe as a
    // file name: online texts may hold path separators and control characters.
    static QString generateFileName(const MetaDataFields &fields, ID3Info *record = nullptr);

    static QString getLocalizedGenre(const QString &genre);
    // "W*H": 2 full HD, 1 HD, 0 SD; defaultTag when the text is not of that form.
    static int tagForResolutionString(const QString &resolution, int defaultTag);
    static std::optional<QString> filterDVDTitle(const QString &name);
    static int mediaMetaTypeForVKind(int typeTag);
    // The type tag for a loaded file's media type and file type.
    static int typeTagForMetaData(int mediaType, int fileType);
    // A text with path separators and control characters replaced, trimmed of blanks and leading dots.
    static QString safeFileName(const QString &name);
};
