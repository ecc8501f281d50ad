#pragma once

#include "IM_MediaItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// The subtitle choice of one conversion row as its subtitle window shows it: the "No Subtitle" and
// "Keep all subtitle track(s)" radio buttons, the export box, a table of the external subtitle entries
// (newest first) and the embedded tracks, and the title of the row's subtitle pull-down.
//
// Choices are written into the item as the conversion engine reads them: the embedded index, the
// external file in use, the keep-all flag, and the selected flags and language fields of the probe
// record's subtitle streams and external entries. The external entries of the probe record have a
// fixed capacity (MediaInfo::kMaxExternalSubtitles); files beyond it are not taken, and the caller is
// told how many so that it can tell the user.
class RowSubtitles
{
public:
    struct Row
    {
        QString title;
        bool external = false;
        int index = -1; // external entry index, or embedded track index
        bool checked = false;
    };

    // Subtitle codecs that can be written as text files and kept as tracks.
    static bool subtitleTrackCanExportWithFourCC(std::uint32_t fourCC);
    // A language for a subtitle file without one of its own: the second-to-last "."-separated part
    // of the file name when the name has at least three parts and that part is shorter than 4
    // characters ("Movie.en.srt" gives "en"); else empty.
    static QString languageFromFileName(const QString &path);
    // Languages of 10 characters or more are cut to 8 so that they fit the record's field.
    static QString fittedLanguage(const QString &language);
    // What the tip beside "Keep all subtitle track(s)" says for the item: picture subtitles (DVD, DVB,
    // Blu-ray) are kept in MKV only, and the tip says so where the item has any.
    static QString keepAllTip(const IM_MediaItem &item);

    // Sets up the row's subtitles for a new row. Returns the external files to read for their stream
    // information (the files beside the source), which the caller loads and hands to didEndLoad.
    QStringList init(IM_MediaItem &item, bool multiTrackFormat, bool merged);
    // Shows the item's current choice (after the row was refilled or the item changed).
    void refresh(const IM_MediaItem &item, bool multiTrackFormat, bool merged);

    // The radio buttons and the table. Each answers whether the item changed.
    bool selectNoSubtitle(IM_MediaItem &item);
    bool selectKeepAllSubtitle(IM_MediaItem &item);
    // A table row; out-of-range rows do nothing. `changedSelection` tells whether another entry than
    // the current one was chosen (the item then changed).
    bool selectRow(IM_MediaItem &item, int row, const QString &encodingName, bool *changedSelection = nullptr);

    // Paths of the item's external list that have no record entry yet (what an addition must read).
    static QStringList pathsWithoutEntry(const IM_MediaItem &item);
    // The user added a file through the open panel (false: the automatic load of a new row).
    void setAutoLoad(bool automatic) { m_autoLoad = automatic; }
    bool isAutoLoad() const { return m_autoLoad; }
    // Subtitle files were read: each new file gets an external entry. Answers the number of files
    // that did not fit the record (0 normally).
    int didEndLoad(IM_MediaItem &item, const IM_MediaItemList &loaded, bool multiTrackFormat, bool merged);

    QList<Row> rows(const IM_MediaItem &item) const;
    // The table row of the current choice, -1 for none.
    int selectedRow(const IM_MediaItem &item) const;

    QString title() const { return m_title; }
    bool noSubtitleOn() const { return m_noSubtitle; }
    bool keepAllOn() const { return m_keepAll; }
    bool keepAllEnabled() const { return m_keepAllEnabled; }
    bool exportEnabled() const { return m_exportEnabled; }
    bool editEnabled() const { return m_editEnabled; }
    bool pullDownEnabled() const { return m_pullDownEnabled; }
    bool hasSubtitles() const { return m_hasSubtitles; }

private:
    static bool anyExportable(const MediaInfo &info);
    void showTracksKeptUnasked(const IM_MediaItem &item, bool merged);
    static void clearFlags(MediaInfo &info);

    QString m_title;
    bool m_noSubtitle = true;
    bool m_keepAll = false;
    bool m_keepAllEnabled = false;
    bool m_exportEnabled = false;
    bool m_editEnabled = true;
    bool m_pullDownEnabled = true;
    bool m_hasSubtitles = false;
    bool m_autoLoad = false;
};
