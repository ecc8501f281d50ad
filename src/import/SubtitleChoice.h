#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IM_MediaItem;

// Which subtitle one media item carries into its conversion or preview: none, one embedded track or
// one external file. This is the logic behind the subtitle menu: the menu's entries for an item and
// what choosing each entry does to the item. Main thread, like the item.
//
// The item records the choice in its own fields: the embedded index (-1 none), the use-external flag
// with the external path and its index in the item's external list, and "isNoSubtitleKey" (true after
// "No Subtitle", false after a track or a file).
class SubtitleChoice
{
public:
    struct Entry
    {
        enum Kind { NoSubtitle, Embedded, External, Separator, AddFile };
        Kind kind = Separator;
        QString title;
        int tag = -1; // -1 for "No Subtitle" and "Add Subtitles"; 0, 1, ... for embedded tracks
        QString path; // external files: the full path
        bool checked = false;
    };

    // The menu of an item with video (empty for an item without): "No Subtitle" and the embedded
    // tracks, the external files (behind a separator when the item has embedded tracks), a separator
    // and "Add Subtitles". The entry of the item's current choice is ticked. Reads the external list
    // with externalSubtitles(), which may fill it.
    static QList<Entry> menuEntries(IM_MediaItem &item);

    // The item's external subtitle files. An empty list is filled once from the source's folder: files
    // of a supported subtitle extension (compared in lower case) whose name starts with the source's
    // name without extension (case-sensitive), sorted case-insensitively.
    static QStringList externalSubtitles(IM_MediaItem &item);
    // Looks through the folders of these sources for subtitle files ahead of externalSubtitles(), which
    // then finds them known: a folder of hundreds of files takes a while to list, better spent on a
    // worker thread than on the rows' making. Safe on any thread.
    static void listFoldersOf(const QStringList &mediaPaths);

    // "No Subtitle".
    static void chooseNoSubtitle(IM_MediaItem &item);
    // An embedded track by its menu tag; -1 is "No Subtitle".
    static void chooseEmbedded(IM_MediaItem &item, int tag);
    // An external file, read with the given encoding name (empty: guess). False, and nothing changed,
    // when the file is missing or cannot be taken.
    static bool chooseExternal(IM_MediaItem &item, const QString &path, const QString &encodingName);

    enum class FileOutcome {
        Refused, // missing or unreadable file, nothing changed
        AlreadyInUse, // the file already in use: nothing changed
        Selected, // a file already in the item's list, now in use
        Added, // a new file, added to the list and in use
    };
    // A file the user picked in the open panel.
    static FileOutcome takeFile(IM_MediaItem &item, const QString &path, const QString &encodingName);

    // The folder the open panel starts in: the stored one when it exists, else the videos folder.
    static QString openPanelFolder();
    // Remembers the folder of a picked file for the next panel.
    static void rememberFolderOf(const QString &path);
};
