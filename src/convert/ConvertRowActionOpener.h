#pragma once

#include "IM_MediaItem.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

class MediaItemViewCtr;

// The windows a row of the conversion list opens: the player, the media-information window, the trim
// window, the video editor, the compression dialog and the metadata editor, plus the file manager. The
// convert page installs one (ConvertingViewCtrl::setRowActionOpener); the list decides when to open
// what and applies the results to its rows.
//
// Every window is optional: the defaults answer "not available" (false or std::nullopt) and the list
// then tells the user so instead of doing nothing. Calls come on the main thread; a window that runs
// modally returns its result, the others return once they are shown.
class ConvertRowActionOpener
{
public:
    virtual ~ConvertRowActionOpener() = default;

    // Plays the item in the player window (the list has made it the played row). False: no player.
    virtual bool playMediaItem(const IM_MediaItemPtr &item)
    {
        (void)item;
        return false;
    }
    // Shows the item's media information. False: no such window.
    virtual bool showMediaInformation(const IM_MediaItemPtr &item)
    {
        (void)item;
        return false;
    }
    // Runs the trim window on the item: 0 cancelled, 1 trimmed, 2 trimmed into separate outputs (the
    // item's trim sections then become one row each). editList: the edited-files list asks.
    virtual std::optional<int> runTrimWindow(const IM_MediaItemPtr &item, bool editList)
    {
        (void)item;
        (void)editList;
        return std::nullopt;
    }
    // Runs the video editor on the item, on the page of windowType (1 crop, 2 effect, 4 subtitle), with
    // the other items it may apply its settings to. Returns the items it changed.
    virtual std::optional<IM_MediaItemList> runEffectWindow(int windowType, const IM_MediaItemPtr &item,
                                                            const IM_MediaItemList &editableItems, bool editList)
    {
        (void)windowType;
        (void)item;
        (void)editableItems;
        (void)editList;
        return std::nullopt;
    }
    // Runs the compression dialog with the row's settings (empty: not compressed): 1 when the user
    // confirmed, with the new settings in settings; any other code leaves the row as it is.
    virtual std::optional<int> runCompressDialog(const IM_MediaItemPtr &item, QVariantMap &settings)
    {
        (void)item;
        (void)settings;
        return std::nullopt;
    }
    // Opens the metadata editor of the toolbox on the row's item and returns once it closed: the name
    // the row takes after OK, empty after Cancel; no value: no editor.
    virtual std::optional<QString> openMetadataEditor(MediaItemViewCtr &row)
    {
        (void)row;
        return std::nullopt;
    }
    // Shows the files selected in a file-manager window (default: FileOperations).
    virtual void revealInFileManager(const QStringList &paths);
};
