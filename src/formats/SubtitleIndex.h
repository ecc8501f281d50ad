#pragma once

class IM_MediaItem;

// Index conversions of the external-subtitle menu. The menu holds "No Subtitle" (0), "Load Subtitle"
// (1), a separator (2) and then the external subtitle files; when k of the files (k =
// Extended::externalSubtitleCountInTheSameDirOfMedia) lie beside the media file and others elsewhere,
// one more separator sits between the two groups.
namespace SubtitleIndex {

// The position in the item's external path list of a menu index (-1 and below stay as they are).
int esMenuIndexToDataIndex(int menuIndex, const IM_MediaItem &item);
// The menu index of a position in the external path list (negative stays as it is).
int esDataIndexToMenuIndex(int dataIndex, const IM_MediaItem &item);

} // namespace SubtitleIndex
