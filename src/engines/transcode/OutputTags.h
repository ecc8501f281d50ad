#pragma once

#include "MediaMetaData.h"

#include <QStringList>

class IM_MediaItem;

// The tags a conversion writes into its output: those the user kept on the item (the metadata
// editor's OK). Tags that were only read from the source are left to the keep-metadata setting.
namespace OutputTags {

// Marks the item's tag record as kept for the output.
void setDataInfoToEncoding(IM_MediaItem &item);
bool isKeptForEncoding(const IM_MediaItem &item);

// The "-metadata key=value" arguments of the kept tags (none when they are not kept). Given after
// "-map_metadata", they stand over whatever the source's tags say.
QStringList arguments(const IM_MediaItem &item);

// The kept tags as the tag writer puts them into an output at outputPath after the conversion: the
// fields the worker's arguments cannot carry there (cover art, cast, content rating, the TV-show and
// media-kind atoms). Null when nothing is kept or the output's type takes no such tags.
MediaMetaDataPtr fileTags(const IM_MediaItem &item, const QString &outputPath);

} // namespace OutputTags
