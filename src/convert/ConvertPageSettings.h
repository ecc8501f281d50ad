#pragma once

#include <QString>

// The convert page's own settings and the rules of its bottom bar, apart from the widgets that show
// them: the merge and high-speed switches, and the output-folder choice ("Same As Source Folder", the
// remembered folder, "Other...").
//
// Keys: "MegerConvertOneMode" (merge switch), "SpeedUpConvert" (high-speed conversion),
// "ConvertSameAsSource" (outputs beside their sources) and the remembered folder "convertedPath".
namespace ConvertPageSettings {

// The output pop-up's items, by tag.
// ConvertedFolderItem: the default folder, offered beside a folder chosen under "Other...".
enum OutputItemTag {
    DefaultFolderItem = 101,
    SameAsSourceItem = 102,
    OtherFolderItem = 103,
    ConvertedFolderItem = 104
};

bool mergeMode();
void setMergeMode(bool on);

bool highSpeed();
// Flips the high-speed setting and writes the settings; returns the new value.
bool toggleHighSpeed();

bool sameAsSource();
void setSameAsSource(bool on);

// The remembered output folder, else the default one ("~/Movies/Pelliqo Vantiqa/Converted" here:
// the videos folder).
QString outputFolder();

// What the output pop-up shows: the folder item's title, which item is ticked, and whether the
// open-folder button shows (it hides while outputs go beside their sources).
struct OutputMenuState
{
    QString folderTitle;
    int checkedTag = DefaultFolderItem;
    bool openButtonHidden = false;
    // While another folder is remembered the default one stays offered, under its own name.
    bool convertedFolderShown = false;
    QString convertedFolderTitle;
};
OutputMenuState outputMenuState();

// The user chose a folder under "Other...": a writable folder is remembered and outputs stop going
// beside their sources; true then. An unwritable or missing folder changes nothing: false.
bool chooseOutputFolder(const QString &folder);

// The user went back to the default folder: it is remembered and outputs stop going beside their
// sources. False when it cannot be made.
bool chooseDefaultOutputFolder();

// The folder "open output" reveals; empty while outputs go beside their sources.
QString folderToReveal();

} // namespace ConvertPageSettings
