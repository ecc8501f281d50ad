#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class IM_MediaItem;

// The entries of an item's subtitle menu, in order, for the menu widgets to show: each entry is an
// item (title and represented object) or a separator.
//
// External-subtitle mode (a plain file without embedded subtitles): "No Subtitle" and "Load
// Subtitle" (each with its own localised title as represented object); then, when the item knows
// external files, a separator and one entry per file (the path as represented object) titled by its
// file name, "name -- folder" when two files share a name; a separator divides the files beside the
// media file from the others. Otherwise "No Subtitle" (represented object -1) and one entry per
// embedded subtitle with its index.
namespace Subtitle {

struct MenuEntry
{
    bool separator = false;
    QString title;
    QVariant representedObject;
};

QList<MenuEntry> appendSubtitleList(const IM_MediaItem &item);

} // namespace Subtitle
