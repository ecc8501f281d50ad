/*
 * Converts between menu rows and path positions by arithmetic alone, taking the group size k
 * afresh from the item on each call.
 */
#include "SubtitleIndex.h"

#include "IM_MediaItem.h"
#include "IM_MediaItemExtended.h"

int SubtitleIndex::esMenuIndexToDataIndex(int menuIndex, const IM_MediaItem &item)
{
    const int k = Extended::externalSubtitleCountInTheSameDirOfMedia(item);
    const int m = menuIndex;
    if (k >= 1) {
        if (m <= k + 3)
            return m < 1 ? m : m - 3;
        return m - 4;
    }
    return m < 3 ? m : m - 3;
}

int SubtitleIndex::esDataIndexToMenuIndex(int dataIndex, const IM_MediaItem &item)
{
    if (dataIndex < 0)
        return dataIndex;
    const int k = Extended::externalSubtitleCountInTheSameDirOfMedia(item);
    int menu = dataIndex + 3;
    // With k = 2 of 3 files, position 2 becomes row 2 + 3 + 1 = 6.
    if (dataIndex >= k && k > 0 && k < item.externalSubtitlePathArray().size())
        ++menu;
    return menu;
}
