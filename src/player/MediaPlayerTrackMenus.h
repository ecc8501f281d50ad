#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rows of the player window's subtitle and audio menus, which row is selected when a menu opens,
// and what a clicked row chooses. Titles are given already localised ("No Subtitle", "No Audio").
class MediaPlayerTrackMenus
{
public:
    // --- Subtitles of a probed media item: external files (by file name) in reverse order, then the
    // embedded descriptions in reverse order, then "No Subtitle".
    static QStringList itemSubtitleRows(const QStringList &externalFiles, const QStringList &descriptions,
                                        const QString &noSubtitle);
    // The selected row for an external index (-1 none) and an embedded index (-1 none).
    static int itemSubtitleSelectedRow(int externalCount, int descriptionCount, int externalIndex, int subtitleIndex);
    struct SubtitleChoice
    {
        int externalIndex = -1;
        int subtitleIndex = -1;
    };
    static SubtitleChoice itemSubtitleChoice(int externalCount, int descriptionCount, int row);

    // --- Subtitles of a plain file: external files (by file name), the engine's embedded tracks,
    // then "No Subtitle".
    static QStringList fileSubtitleRows(const QStringList &externalFiles, const QStringList &innerNames,
                                        const QString &noSubtitle);
    static int fileSubtitleSelectedRow(const QStringList &externalFiles, int innerCount, int innerId,
                                       const QString &chosenExternal);
    struct FileSubtitleChoice
    {
        int innerId = -1;
        QString externalFile;
    };
    static FileSubtitleChoice fileSubtitleChoice(const QStringList &externalFiles, int innerCount, int row);

    // --- Audio: the descriptions, then "No Audio".
    static QStringList audioRows(const QStringList &descriptions, const QString &noAudio);
    // The selected row: 0 without descriptions; else the selected stream, or the "No Audio" row for -1.
    static int audioSelectedRow(int descriptionCount, int selectedStream);
};
