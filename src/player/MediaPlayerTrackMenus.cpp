/*
 * Converts between track indices and menu rows for three menus, using arithmetic on list sizes and
 * no stored state. Each menu has a row builder and a function that finds the selected row; the
 * subtitle menus also have one that turns a clicked row back into a choice. These must agree on
 * the row order, so a change to one needs the same change in the others.
 */
#include "MediaPlayerTrackMenus.h"

#include <QFileInfo>

namespace {

QStringList trackMenuFileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

} // namespace

QStringList MediaPlayerTrackMenus::itemSubtitleRows(const QStringList &externalFiles, const QStringList &descriptions,
                                                    const QString &noSubtitle)
{
    QStringList rows;
    const QStringList names = trackMenuFileNames(externalFiles);
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        rows << *it;
    for (auto it = descriptions.crbegin(); it != descriptions.crend(); ++it)
        rows << *it;
    rows << noSubtitle;
    return rows;
}

int MediaPlayerTrackMenus::itemSubtitleSelectedRow(int externalCount, int descriptionCount, int externalIndex,
                                                   int subtitleIndex)
{
    // An external file wins when both indices are valid. With 2 external files and 3 descriptions,
    // external index 0 gives row 2 - 1 - 0 = 1.
    if (externalIndex >= 0 && externalIndex < externalCount)
        return externalCount - 1 - externalIndex;
    // With the same counts, subtitle index 0 gives row 2 + 3 - 1 - 0 = 4.
    if (subtitleIndex >= 0 && subtitleIndex < descriptionCount)
        return externalCount + descriptionCount - 1 - subtitleIndex;
    return externalCount + descriptionCount;
}

MediaPlayerTrackMenus::SubtitleChoice MediaPlayerTrackMenus::itemSubtitleChoice(int externalCount, int descriptionCount,
                                                                                int row)
{
    SubtitleChoice choice;
    if (row >= 0 && row < externalCount)
        choice.externalIndex = externalCount - 1 - row;
    else if (row >= externalCount && row < externalCount + descriptionCount)
        choice.subtitleIndex = externalCount + descriptionCount - 1 - row;
    // Both indices stay -1 for the last row and for a row out of range.
    return choice;
}

QStringList MediaPlayerTrackMenus::fileSubtitleRows(const QStringList &externalFiles, const QStringList &innerNames,
                                                    const QString &noSubtitle)
{
    return trackMenuFileNames(externalFiles) + innerNames + QStringList {noSubtitle};
}

int MediaPlayerTrackMenus::fileSubtitleSelectedRow(const QStringList &externalFiles, int innerCount, int innerId,
                                                   const QString &chosenExternal)
{
    const int noSubtitleRow = int(externalFiles.size()) + innerCount;
    if (innerId < 0) {
        // The match is on the full path, not the file name shown; a path absent from the list
        // falls back to the last row.
        const int row = chosenExternal.isEmpty() ? -1 : int(externalFiles.indexOf(chosenExternal));
        return row >= 0 ? row : noSubtitleRow;
    }
    // An id past the embedded tracks selects no row. With 2 external files and 3 tracks, id 1
    // gives row 3.
    return innerId < innerCount ? int(externalFiles.size()) + innerId : -1;
}

MediaPlayerTrackMenus::FileSubtitleChoice MediaPlayerTrackMenus::fileSubtitleChoice(const QStringList &externalFiles,
                                                                                    int innerCount, int row)
{
    FileSubtitleChoice choice;
    const int externalCount = int(externalFiles.size());
    if (row >= 0 && row < externalCount)
        choice.externalFile = externalFiles.at(row);
    else if (row >= externalCount && row < externalCount + innerCount)
        choice.innerId = row - externalCount;
    return choice;
}

QStringList MediaPlayerTrackMenus::audioRows(const QStringList &descriptions, const QString &noAudio)
{
    return descriptions + QStringList {noAudio};
}

int MediaPlayerTrackMenus::audioSelectedRow(int descriptionCount, int selectedStream)
{
    if (descriptionCount == 0)
        return 0;
    return selectedStream >= 0 && selectedStream < descriptionCount ? selectedStream : descriptionCount;
}
