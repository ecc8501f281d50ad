/*
 * Holds the subtitle choice of one row and mirrors it into the item and its probe record. init
 * sets the row up and returns the external paths; didEndLoad later turns the loaded files into
 * record entries, and the three select functions apply the user's choice. "No Subtitle", "keep
 * all" and a single chosen track exclude one another, so each select function resets the state of
 * the other two. rows is rebuilt from the item on each call, and selectRow and selectedRow both
 * index into that list, so a row number holds only until the entries change.
 */
#include "RowSubtitles.h"

#include "ConvertArgumentBuilder.h"
#include "FourCC.h"
#include "Localizer.h"
#include "SubtitleChoice.h"

#include <QFileInfo>

namespace {

QString noSubtitleTitle()
{
    return Localizer::string(QStringLiteral("No Subtitle"));
}

QString keepAllTitle()
{
    return Localizer::string(QStringLiteral("Keep all subtitle track(s)"));
}

bool hasSubtitleSources(const IM_MediaItem &item)
{
    return item.mediaInfo().subtitleStreamCount() > 0 || !item.externalSubtitlePathArray().isEmpty();
}

} // namespace

bool RowSubtitles::subtitleTrackCanExportWithFourCC(std::uint32_t fourCC)
{
    static const QStringList text {QStringLiteral("SRT"), QStringLiteral("ASS"), QStringLiteral("TX3G"),
                                   QStringLiteral("VTT"), QStringLiteral("SAMI")};
    return text.contains(FourCCToString(fourCC));
}

// The language is the part before the extension, if it is shorter than four characters:
// "movie.en.srt" gives "en", "movie.srt" has too few parts, and "my.film.srt" gives nothing
// because "film" has four characters.
QString RowSubtitles::languageFromFileName(const QString &path)
{
    const QStringList parts = QFileInfo(path).fileName().split(QLatin1Char('.'));
    if (parts.size() < 3)
        return {};
    const QString part = parts.at(parts.size() - 2);
    return part.size() < 4 ? part : QString();
}

// Ten characters or more are cut to eight, not to nine: "Portuguese" becomes "Portugue", while
// "Ukrainian" with nine stays whole.
QString RowSubtitles::fittedLanguage(const QString &language)
{
    return language.size() >= 10 ? language.left(8) : language;
}

QString RowSubtitles::keepAllTip(const IM_MediaItem &item)
{
    const MediaInfo &info = item.mediaInfo();
    bool pictures = false;
    for (int i = 0; i < info.subtitleStreamCount() && !pictures; ++i)
        pictures = !subtitleTrackCanExportWithFourCC(info.subtitleStream(i).fourCC);
    // An external entry with fourCC 0 has no known kind, so it does not count as a picture
    // subtitle and does not change the tip. The embedded tracks above have no such exception.
    for (int i = 0; i < info.externalSubtitleCount() && !pictures; ++i) {
        const std::uint32_t fourCC = info.externalSubtitleEntry(i).fourCC;
        pictures = fourCC != 0 && !subtitleTrackCanExportWithFourCC(fourCC);
    }
    if (!pictures)
        return Localizer::string(
            QStringLiteral("When choose mp4 or mov, all the subtitles will be saved for internal subtitles."));
    return Localizer::string(QStringLiteral("When you choose MP4 or MOV, the text subtitles are saved as internal "
                                            "subtitles. Picture subtitles (DVD, DVB, Blu-ray) are kept in MKV only: "
                                            "choose one below to print it on video."));
}

// One text track, embedded or external, is enough; this decides whether "keep all" can be offered
// at all.
bool RowSubtitles::anyExportable(const MediaInfo &info)
{
    for (int i = 0; i < info.subtitleStreamCount(); ++i) {
        if (subtitleTrackCanExportWithFourCC(info.subtitleStream(i).fourCC))
            return true;
    }
    for (int i = 0; i < info.externalSubtitleCount(); ++i) {
        if (subtitleTrackCanExportWithFourCC(info.externalSubtitleEntry(i).fourCC))
            return true;
    }
    return false;
}

// Only the per-track flags are cleared. multiTrack is left alone, since the audio choice of the
// row uses the same field.
void RowSubtitles::clearFlags(MediaInfo &info)
{
    for (int i = 0; i < info.subtitleStreamCount(); ++i)
        info.setSubtitleStreamSelected(i, false);
    for (int i = 0; i < info.externalSubtitleCount(); ++i)
        info.setExternalSubtitleSelected(i, false);
}

// Sets up the row's state from the item and drops any earlier track index. The external files must
// be gathered before hasSubtitleSources is asked, or an item whose only subtitles lie beside it
// would count as having none.
QStringList RowSubtitles::init(IM_MediaItem &item, bool multiTrackFormat, bool merged)
{
    if (!item.hasVideo()) {
        m_title = noSubtitleTitle();
        m_pullDownEnabled = false;
        m_hasSubtitles = false;
        return {};
    }
    m_pullDownEnabled = true;
    // The files beside the source join the item's list here, as the subtitle menu finds them.
    SubtitleChoice::externalSubtitles(item);
    item.setIndexOfSelectedSubtitle(-1);
    item.setExternalSubtitlePathIndexInArray(-1);
    m_hasSubtitles = hasSubtitleSources(item);
    if (m_hasSubtitles) {
        // An item not marked as "No Subtitle" has its state read by refresh; otherwise the row
        // starts at "No Subtitle" and the record's languages are filled in here.
        if (!item.isNoSubtitle()) {
            refresh(item, multiTrackFormat, merged);
        } else {
            MediaInfo &info = item.mediaInfo();
            // The language field gets the stream's language (never its menu description), cut to fit.
            const ZQProgramInfo *program = item.programInfo();
            for (int i = 0; i < info.subtitleStreamCount(); ++i) {
                QString language = info.subtitleStream(i).language;
                // The programme's stream list may be shorter than the record's, so the record's
                // own language is the fallback for the tracks beyond it.
                if (program && i < program->subPicStreamInfos.size())
                    language = program->subPicStreamInfos.at(i).languageDesc;
                info.setSubtitleStreamLanguage(i, fittedLanguage(language));
                info.setSubtitleStreamSelected(i, false);
            }
            m_exportEnabled = anyExportable(info);
            m_keepAllEnabled = multiTrackFormat && !merged && m_exportEnabled;
            m_noSubtitle = true;
            m_keepAll = false;
            m_title = noSubtitleTitle();
            // Runs last because it may replace the "No Subtitle" state set just above.
            showTracksKeptUnasked(item, merged);
        }
    } else {
        m_noSubtitle = true;
        m_keepAll = false;
        m_editEnabled = false;
        m_title = noSubtitleTitle();
    }
    // While this is set, didEndLoad adds files to the record without choosing one of them.
    m_autoLoad = true;
    return item.externalSubtitlePathArray();
}

// Recomputes what the row shows without changing the item. The title is settled in rising order of
// priority: external file or embedded track first, then "No Subtitle", then "keep all", each
// overwriting the one before.
void RowSubtitles::refresh(const IM_MediaItem &item, bool multiTrackFormat, bool merged)
{
    const MediaInfo &info = item.mediaInfo();
    m_keepAllEnabled = multiTrackFormat && !merged && anyExportable(info);
    // Once true this stays true through refresh and didEndLoad; only init's "No Subtitle" path
    // sets it afresh.
    m_exportEnabled = m_exportEnabled || anyExportable(info);
    m_hasSubtitles = hasSubtitleSources(item);
    m_editEnabled = m_hasSubtitles;
    if (item.useExternalSubtitle() && !item.externalSubtitlePath().isEmpty()) {
        m_title = QFileInfo(item.externalSubtitlePath()).completeBaseName();
    } else {
        // The index can be -1 or lie past the descriptions, and both cases show "No Subtitle".
        const int selected = item.indexOfSelectedSubtitle();
        const QStringList descriptions = item.subtitleDescriptions();
        m_title = selected >= 0 && selected < descriptions.size() ? descriptions.at(selected) : noSubtitleTitle();
    }
    m_noSubtitle = item.isNoSubtitle();
    if (m_noSubtitle)
        m_title = noSubtitleTitle();
    if (item.isKeepAllSubtitle()) {
        m_keepAll = !merged;
        // A merged row cannot keep all tracks, so an item still marked that way is shown as "No
        // Subtitle" there.
        m_noSubtitle = merged;
        m_title = merged ? noSubtitleTitle() : keepAllTitle();
    } else {
        m_keepAll = false;
        showTracksKeptUnasked(item, merged);
    }
}

void RowSubtitles::showTracksKeptUnasked(const IM_MediaItem &item, bool merged)
{
    // Where the output keeps the source's tracks although nothing was chosen, the row says so: it
    // must not promise "No Subtitle" for a file that comes out with subtitles.
    if (merged || !ConvertArgumentBuilder::keepsSourceSubtitles(item))
        return;
    m_noSubtitle = false;
    m_keepAll = true;
    m_title = keepAllTitle();
}

// Returns false, with nothing touched, when the item already stands at "No Subtitle" and its
// output would keep no tracks by itself.
bool RowSubtitles::selectNoSubtitle(IM_MediaItem &item)
{
    // Tracks kept without a choice are dropped only by choosing "No Subtitle" for real.
    if (item.isNoSubtitle() && !item.isKeepAllSubtitle() && !ConvertArgumentBuilder::keepsSourceSubtitles(item))
        return false;
    m_keepAll = false;
    m_noSubtitle = true;
    m_title = noSubtitleTitle();
    SubtitleChoice::chooseNoSubtitle(item);
    item.setIndexOfSelectedSubtitle(-1);
    item.setExternalSubtitlePathIndexInArray(-1);
    item.setIsKeepAllSubtitle(false);
    clearFlags(item.mediaInfo());
    return true;
}

// Marks every text track, embedded and external, to be kept. The single-track choice is undone
// first, so that no file or index competes with the flags; returns false when the item is already
// in this state.
bool RowSubtitles::selectKeepAllSubtitle(IM_MediaItem &item)
{
    if (item.isKeepAllSubtitle())
        return false;
    m_noSubtitle = false;
    m_keepAll = true;
    m_title = keepAllTitle();
    item.setUseExternalSubtitle(false);
    item.setExternalSubtitlePath(QString());
    item.setIndexOfSelectedSubtitle(-1);
    item.setExternalSubtitlePathIndexInArray(-1);
    item.setIsKeepAllSubtitle(true);
    // The "No Subtitle" mark has to go as well, or the next refresh would find both marks on the
    // item.
    item.setValue(QStringLiteral("isNoSubtitleKey"), false);
    MediaInfo &info = item.mediaInfo();
    bool flagged = false;
    for (int i = 0; i < info.subtitleStreamCount(); ++i) {
        // Picture tracks are left unflagged, so with one SRT and one picture track only the SRT is
        // flagged.
        const bool exportable = subtitleTrackCanExportWithFourCC(info.subtitleStream(i).fourCC);
        info.setSubtitleStreamSelected(i, exportable);
        flagged = flagged || exportable;
    }
    for (int i = 0; i < info.externalSubtitleCount(); ++i) {
        const bool exportable = subtitleTrackCanExportWithFourCC(info.externalSubtitleEntry(i).fourCC);
        info.setExternalSubtitleSelected(i, exportable);
        flagged = flagged || exportable;
    }
    // Raised only when at least one track was flagged, and not lowered otherwise, because the
    // audio tracks may need it.
    if (flagged)
        info.multiTrack = true;
    return true;
}

// Applies a click on an entry of rows(item). The return value and changedSelection both tell
// whether the item got a new subtitle; an index outside the list gives false and leaves the item
// alone.
bool RowSubtitles::selectRow(IM_MediaItem &item, int row, const QString &encodingName, bool *changedSelection)
{
    if (changedSelection)
        *changedSelection = false;
    const QList<Row> all = rows(item);
    if (row < 0 || row >= all.size())
        return false;
    const Row &chosen = all.at(row);
    bool changed = false;
    // Clicking the row already in use skips the choice, yet the code below still clears the flags
    // and both radio states.
    if (row != selectedRow(item)) {
        if (chosen.external) {
            const QString path = item.mediaInfo().externalSubtitleEntry(chosen.index).path;
            // Choosing a file can fail, and then the title keeps its former text. Choosing an
            // embedded track has no such result to check.
            changed = SubtitleChoice::chooseExternal(item, path, encodingName);
            if (changed)
                m_title = QFileInfo(path).completeBaseName();
        } else {
            SubtitleChoice::chooseEmbedded(item, chosen.index);
            item.setExternalSubtitlePathIndexInArray(-1);
            m_title = chosen.title;
            changed = true;
        }
        if (changedSelection)
            *changedSelection = changed;
    }
    if (changed || item.isKeepAllSubtitle())
        item.setIsKeepAllSubtitle(false);
    clearFlags(item.mediaInfo());
    m_noSubtitle = false;
    m_keepAll = false;
    return changed;
}

// Compares by exact path and keeps the order of the item's list.
QStringList RowSubtitles::pathsWithoutEntry(const IM_MediaItem &item)
{
    const MediaInfo &info = item.mediaInfo();
    QStringList missing;
    for (const QString &path : item.externalSubtitlePathArray()) {
        bool stored = false;
        for (int i = 0; i < info.externalSubtitleCount() && !stored; ++i)
            stored = info.externalSubtitleEntry(i).path == path;
        if (!stored)
            missing << path;
    }
    return missing;
}

// Appends the loaded files to the record and returns how many could not be taken. Null items,
// items without a path and files already in the record are passed over and not counted.
int RowSubtitles::didEndLoad(IM_MediaItem &item, const IM_MediaItemList &loaded, bool multiTrackFormat, bool merged)
{
    MediaInfo &info = item.mediaInfo();
    const int stored = info.externalSubtitleCount();
    int n = stored;
    int notTaken = 0;
    for (const auto &file : loaded) {
        if (!file)
            continue;
        const QString path = file->mediaPath();
        if (path.isEmpty())
            continue;
        bool known = false;
        // The search runs to n rather than to stored, so it also covers the entries written
        // earlier in this loop.
        for (int i = 0; i < n && !known; ++i)
            known = info.externalSubtitleEntry(i).path == path;
        if (known)
            continue;
        // The loop goes on when the record is full so that each further new file is counted for
        // the return value.
        if (n >= MediaInfo::kMaxExternalSubtitles) {
            ++notTaken;
            continue;
        }
        MediaInfo::ExternalSubtitle entry;
        entry.path = path;
        entry.programId = file->mediaInfo().programId;
        const ZQProgramInfo *program = file->programInfo();
        if (program && !program->subPicStreamInfos.isEmpty()) {
            const ZQStreamInfo &stream = program->subPicStreamInfos.first();
            entry.streamId = stream.ID;
            entry.fourCC = stream.fourCC;
            entry.selected = false;
            // The language the file itself declares goes first; its name is consulted only when
            // that is empty.
            entry.language = stream.languageDesc.isEmpty() ? languageFromFileName(path) : stream.languageDesc;
        } else {
            entry.language = languageFromFileName(path);
        }
        entry.language = fittedLanguage(entry.language);
        // n moves on only after a successful write, so a refused file leaves no gap and the next
        // one gets the same slot.
        if (!info.setExternalSubtitleEntry(n, entry)) {
            // A path longer than the record's field: the file cannot be described to the engine.
            ++notTaken;
            continue;
        }
        ++n;
    }
    // The count is published once, after all entries are written. With 2 stored and 3 taken it
    // becomes 5; if nothing was added, the present choice stays.
    if (n > stored) {
        info.setExternalSubtitleCount(n);
        item.setIndexOfSelectedSubtitle(-1);
        if (m_autoLoad) {
            item.setExternalSubtitlePathIndexInArray(-1);
            m_title = noSubtitleTitle();
            m_noSubtitle = true;
            m_keepAll = false;
        } else {
            // Outside automatic loading the row shows the last file added, at index n - 1. Its
            // position is looked up in the item's path list because that list and the record need
            // not share indices.
            const QString path = info.externalSubtitleEntry(n - 1).path;
            item.setExternalSubtitlePathIndexInArray(int(item.externalSubtitlePathArray().indexOf(path)));
            m_title = QFileInfo(path).completeBaseName();
            m_noSubtitle = false;
            m_keepAll = false;
        }
        m_hasSubtitles = true;
        m_editEnabled = true;
    }
    // This happens even when no file was added, so flags set by an earlier "keep all" do not
    // outlast a load.
    clearFlags(info);
    const bool exportable = anyExportable(info);
    m_keepAllEnabled = multiTrackFormat && !merged && exportable;
    m_exportEnabled = m_exportEnabled || exportable;
    return notTaken;
}

// Lists external files before embedded tracks, each group from last to first. With 2 files and 3
// tracks the row indices are 1, 0, then 2, 1, 0, so Row::index, not the position in the list, is
// what addresses the record.
QList<RowSubtitles::Row> RowSubtitles::rows(const IM_MediaItem &item) const
{
    QList<Row> list;
    const MediaInfo &info = item.mediaInfo();
    const int external = info.externalSubtitleCount();
    // While "No Subtitle" or "keep all" is on, no row is checked, even if the item still names a
    // file or a track.
    const bool radioOn = m_noSubtitle || m_keepAll;
    const bool usesFile = item.useExternalSubtitle();
    const QString inUse = item.externalSubtitlePath();
    for (int r = 0; r < external; ++r) {
        Row row;
        row.external = true;
        row.index = external - 1 - r;
        const QString path = info.externalSubtitleEntry(row.index).path;
        row.title = QFileInfo(path).completeBaseName();
        row.checked = !radioOn && item.indexOfSelectedSubtitle() < 0 && usesFile && path == inUse;
        list << row;
    }
    const QStringList descriptions = item.subtitleDescriptions();
    for (int k = int(descriptions.size()) - 1; k >= 0; --k) {
        Row row;
        row.index = k;
        row.title = descriptions.at(k);
        row.checked = !radioOn && item.indexOfSelectedSubtitle() == k;
        list << row;
    }
    return list;
}

// Finds the row the item itself points to and, unlike the checked mark, ignores the two radio
// states. After "keep all" no file is in use and the track index is -1, so the result is -1 and a
// click on any row counts as a new choice.
int RowSubtitles::selectedRow(const IM_MediaItem &item) const
{
    const QList<Row> all = rows(item);
    const bool usesFile = item.useExternalSubtitle();
    const QString inUse = item.externalSubtitlePath();
    for (int r = 0; r < all.size(); ++r) {
        const Row &row = all.at(r);
        // A file in use rules out the embedded rows, so a leftover track index cannot match
        // alongside it.
        if (row.external ? (usesFile && item.mediaInfo().externalSubtitleEntry(row.index).path == inUse)
                         : (!usesFile && item.indexOfSelectedSubtitle() == row.index))
            return r;
    }
    return -1;
}
