// The list's answers to the user's actions on rows: the context menu's choices, the play, edit,
// metadata and compress buttons of a row, the editors' results and the cutting of a trimmed item into
// rows. The windows themselves are the page's (ConvertRowActionOpener).
#include "ConvertingViewCtrl.h"

#include "ConvertRowActionOpener.h"
#include "ConverterStatus.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "Localizer.h"
#include "ThumbnailCenter.h"
#include "VCompressSettingModel.h"
#include "tagEncodeParamEx.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// A plain base-class opener stands in when the page has set none, so rowActions() can return a
// reference and its callers need no null check. Callers take an empty or false answer to mean that
// the window is not available.
ConvertRowActionOpener &noWindows()
{
    static ConvertRowActionOpener opener;
    return opener;
}

} // namespace

ConvertRowActionOpener &ConvertingViewCtrl::rowActions() const
{
    return m_rowActions ? *m_rowActions : noWindows();
}

void ConvertingViewCtrl::notAvailable(const QString &englishText) const
{
    showMessage(englishText);
}

// Walks the selection from its last entry back and returns the first one that is still listed, so
// entries for removed rows are passed over. The result is -1 when none is left; callers either
// test for that or hand it to rowAt() and test the row.
int ConvertingViewCtrl::selectedRow() const
{
    for (auto it = m_selection.crbegin(); it != m_selection.crend(); ++it) {
        const qsizetype index = indexOfRow(it->data());
        if (index >= 0)
            return int(index);
    }
    return -1;
}

// Cuts off a short suffix after a colon, as in "/d/a.iso:12", which becomes "/d/a.iso". Only a
// colon among the last four characters counts, so the drive colon in "C:/movie.mkv" stays. Use the
// result wherever the file itself is touched, because the full media path need not exist on disk.
QString ConvertingViewCtrl::playablePath(const QString &mediaPath)
{
    const qsizetype colon = mediaPath.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && colon >= mediaPath.size() - 4)
        return mediaPath.left(colon);
    return mediaPath;
}

void ConvertingViewCtrl::performMenuAction(ConvertListMenu::Action action)
{
    using Action = ConvertListMenu::Action;
    switch (action) {
    case Action::Separator:
        break;
    case Action::Play:
        playSelectItem();
        break;
    case Action::Convert:
        convertSelectItem();
        break;
    case Action::Pause:
        pauseSelectItems();
        break;
    case Action::Resume:
        resumeSelectItems();
        break;
    case Action::Remove:
        deleteSelectItems();
        break;
    case Action::RemoveAll:
        deleteAllItem();
        break;
    case Action::MediaInformation:
        infomaitonItem();
        break;
    case Action::FixVideoMetadata:
        fixMetadataItem();
        break;
    case Action::OpenSourceLocation:
        showSourceInFinderItem();
        break;
    case Action::OpenOutputLocation:
        showOutputInFinderItem();
        break;
    }
}

// --- context menu ----------------------------------------------------------------------------------

void ConvertingViewCtrl::playSelectItem()
{
    if (const MediaItemViewCtrPtr row = rowAt(selectedRow()))
        mediaItemwillPlay(*row);
}

void ConvertingViewCtrl::convertSelectItem()
{
    IM_Logger::debug(QStringLiteral("ConvertingViewCtrl::convertSelectItem Enter"));
    if (selectedRow() < 0)
        return;
    // When merging, the rows share one task, so a single row cannot be started: the whole run
    // starts, unless it is already going.
    if (m_blMegerVideo) {
        if (!m_isConvertAllRuning)
            startConverterAll();
        return;
    }
    // The rows are collected before the first one starts, because a removal during the loop would
    // shift the indexes.
    Rows rows;
    for (const int index : selectedRows())
        rows << rowAt(index);
    for (const auto &row : std::as_const(rows)) {
        // Starting one row may remove others (a refused output); only rows still listed go on.
        if (indexOfRow(row.get()) >= 0 && row->isStartable())
            mediaItemStartConverter(*row);
    }
}

void ConvertingViewCtrl::pauseSelectItems()
{
    if (selectedRow() < 0)
        return;
    // A merge has one task for the whole list. That task is paused whichever row is selected, and
    // the status goes to the row at m_mergerIndex, not to the selected one.
    if (m_blMegerVideo) {
        if (m_isConvertAllRuning && m_mergerTask && !m_mergerTask->isStop() && !m_mergerTask->isPaused()) {
            m_mergerTask->pause();
            if (const MediaItemViewCtrPtr row = rowAt(m_mergerIndex))
                row->setConverterStatus(ConverterStatus::Paused);
        }
        return;
    }
    const QList<int> selected = selectedRows();
    for (const int index : selected)
        mediaItemwillPause(*rowAt(index));
}

// Counterpart of pauseSelectItems: when merging, only a paused task is resumed, and the row at
// m_mergerIndex goes back to Converting.
void ConvertingViewCtrl::resumeSelectItems()
{
    if (selectedRow() < 0)
        return;
    if (m_blMegerVideo) {
        if (m_isConvertAllRuning && m_mergerTask && m_mergerTask->isPaused()) {
            m_mergerTask->resume();
            if (const MediaItemViewCtrPtr row = rowAt(m_mergerIndex))
                row->setConverterStatus(ConverterStatus::Converting);
        }
        return;
    }
    const QList<int> selected = selectedRows();
    for (const int index : selected)
        mediaItemwillResume(*rowAt(index));
}

void ConvertingViewCtrl::deleteSelectItems()
{
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::deleteSelectItems Enter"));
    if (selectedRow() < 0)
        return;
    // Shared pointers instead of indexes, since each deletion below moves the rows after it.
    Rows rows;
    for (const int index : selectedRows())
        rows << rowAt(index);
    // One waiting or active row is enough to bring up the question, and it is put once for the
    // whole selection. A refusal leaves all the rows, idle ones included. The deletions below pass
    // false because the asking is done by then.
    const bool busy = std::any_of(rows.cbegin(), rows.cend(), [](const MediaItemViewCtrPtr &row) {
        return row->isWaiting() || (row->converterItem() && row->converterItem()->isActive());
    });
    if (busy && !isDeleteByAskWhenRunning())
        return;
    for (const auto &row : std::as_const(rows))
        mediaItemWillDeleteAsk(*row, false);
}

void ConvertingViewCtrl::renameSelectItem()
{
    if (const MediaItemViewCtrPtr row = rowAt(selectedRow()))
        Q_EMIT renameRequested(row.get());
}

void ConvertingViewCtrl::infomaitonItem()
{
    const MediaItemViewCtrPtr row = rowAt(selectedRow());
    if (!row || !row->mediaItem())
        return;
    if (!rowActions().showMediaInformation(row->mediaItem()))
        notAvailable(QStringLiteral("The media information window is not available yet."));
}

void ConvertingViewCtrl::fixMetadataItem()
{
    if (const MediaItemViewCtrPtr row = rowAt(selectedRow()))
        mediaItemWillSearchMetaDataInfo(*row);
}

void ConvertingViewCtrl::showSourceInFinderItem()
{
    const MediaItemViewCtrPtr row = rowAt(selectedRow());
    if (row && row->mediaItem())
        rowActions().revealInFileManager({playablePath(row->mediaItem()->mediaPath())});
}

void ConvertingViewCtrl::showOutputInFinderItem()
{
    const MediaItemViewCtrPtr row = rowAt(selectedRow());
    if (!row)
        return;
    // A merge writes one file for all rows, so the selected row does not matter, and nothing is
    // shown until the task has succeeded.
    if (m_blMegerVideo) {
        if (m_mergerTask && m_mergerTask->state() == IM_ConvertTask::Succeeded)
            rowActions().revealInFileManager({m_mergerTask->outputFile()});
        return;
    }
    // A converted row shows the file its task wrote (the name may have been made free for the run).
    const IM_ConvertTaskPtr task = row->converterItem();
    // Without a successful task the path is worked out from the item, so the file it names may not
    // exist yet.
    if (task && task->state() == IM_ConvertTask::Succeeded && !task->outputFile().isEmpty())
        rowActions().revealInFileManager({task->outputFile()});
    else if (row->mediaItem())
        rowActions().revealInFileManager({Extended::outputFilePath(*row->mediaItem(), m_listType == 2)});
}

// --- row buttons -----------------------------------------------------------------------------------

void ConvertingViewCtrl::mediaItemwillPlay(MediaItemViewCtr &row)
{
    // The source must exist under its playable path: for "/d/a.iso:12" the check is made on
    // "/d/a.iso".
    const IM_MediaItemPtr item = row.mediaItem();
    const qsizetype index = indexOfRow(&row);
    if (!item || index < 0 || !QFileInfo::exists(playablePath(item->mediaPath())))
        return;
    // Both fields are set before the opener is called, so code that runs while the player opens
    // already sees the right row.
    m_playIndex = index;
    m_deletePlayingItem = false;
    IM_Logger::info(QStringLiteral("playWillStart:%1").arg(index));
    if (!rowActions().playMediaItem(item))
        notAvailable(QStringLiteral("The player is not available yet."));
}

void ConvertingViewCtrl::mediaItemWillSearchMetaDataInfo(MediaItemViewCtr &row)
{
    // Holds the row while the editor is open, since the list may drop it meanwhile; the
    // indexOfRow() test afterwards tells whether it is still listed. rowPtr() gives null for a row
    // that is not in the list, and then nothing is opened.
    const MediaItemViewCtrPtr keep = rowPtr(row);
    if (!keep)
        return;
    if (!row.mediaItem()) {
        IM_Logger::info(QStringLiteral("Empty mediaItem when click media item..."));
        return;
    }
    const std::optional<QString> name = rowActions().openMetadataEditor(row);
    if (!name) {
        notAvailable(QStringLiteral("The metadata editor is not available yet."));
        return;
    }
    // After OK the row takes the editor's name when it is free and valid; a cancelled editing leaves
    // the row as it was.
    if (!name->isEmpty() && indexOfRow(&row) >= 0 && row.mediaItem())
        mediaitemDidChangeDisplayName(row, *name);
}

void ConvertingViewCtrl::mediaItemWillCompress(MediaItemViewCtr &row)
{
    const MediaItemViewCtrPtr keep = rowPtr(row);
    if (!keep || m_blMegerVideo || !row.mediaItem())
        return;
    // The dialog works on a copy of the row's settings. They are written back only on result 1 and
    // only if the row is still listed, so any other result leaves the row untouched.
    QVariantMap settings = row.compressParam();
    const std::optional<int> result = rowActions().runCompressDialog(row.mediaItem(), settings);
    if (!result) {
        notAvailable(QStringLiteral("The compression window is not available yet."));
        return;
    }
    if (*result == 1 && indexOfRow(&row) >= 0)
        setCompressionInfo(row, settings);
}

// Type 0 opens the trim window and concerns this row alone; types 1 to 3 open the effect window,
// which may change several items. Either way, changed rows have their format applied again and are
// marked as edited.
void ConvertingViewCtrl::mediaItemwillEditType(MediaItemViewCtr &row, int type)
{
    const MediaItemViewCtrPtr keep = rowPtr(row);
    const IM_MediaItemPtr item = row.mediaItem();
    IM_Logger::debug(QStringLiteral("ConvertingViewCtrl::mediaItemwillEditType Enter type:%1 file:%2")
                         .arg(type)
                         .arg(item ? item->mediaPath() : QString()));
    // The upper bound also protects the lookup in kWindowTypes, which has four entries.
    if (!keep || !item || type < 0 || type > 3)
        return;
    const bool editList = m_listType == 2;
    if (type == 0) {
        const std::optional<int> result = rowActions().runTrimWindow(item, editList);
        if (!result) {
            notAvailable(QStringLiteral("The trim window is not available yet."));
            return;
        }
        // Result 0 changes nothing, 1 keeps the item as one row with its new trim, and 2 cuts it
        // into one row per section.
        if (*result == 0 || indexOfRow(&row) < 0)
            return;
        if (*result == 1) {
            // A whole second is asked for, matching the comparison in onThumbnailEnd. An item that
            // still begins at 0 keeps the picture it has.
            const double begin = std::trunc(item->trimBegin());
            if (begin > 0)
                ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPathLevel(item->mediaPath(), this, 0,
                                                                                      begin);
        } else if (*result == 2) {
            cutTrimsMediaItem(row);
        }
        // Copied before the format is applied again, then put back on top of it. In the opposite
        // order the format's parameters would be applied over the compression.
        QVariantMap compression = row.compressParam();
        // The kept bit rate decides the size of the trimmed output, not the size chosen for the whole.
        compression.remove(QString::fromLatin1(VCompressSettingModel::kFileSizeKey));
        setConverterFormat(row, item->formatId());
        if (!compression.isEmpty())
            setCompressionInfo(row, compression);
        row.updateMediaItem();
        row.setHasEdited();
        refreshConvertingTableview();
        return;
    }
    // Type 0 has returned above, so in practice types 1, 2 and 3 open windows 1, 2 and 4.
    static constexpr int kWindowTypes[] = {0, 1, 2, 4};
    // The editor is given every usable video item of the list, not just this one, so its answer
    // decides which rows are refreshed. No value means that there is no window; an empty list
    // means that nothing changed.
    const std::optional<IM_MediaItemList> changed
        = rowActions().runEffectWindow(kWindowTypes[type], item, getEffectMediaItemArray(), editList);
    if (!changed) {
        notAvailable(QStringLiteral("The video editor is not available yet."));
        return;
    }
    // A copy, so the iteration holds even if updating a row alters the list.
    const Rows rows = m_rows;
    for (const auto &other : rows) {
        const IM_MediaItemPtr otherItem = other->mediaItem();
        if (!otherItem || !changed->contains(otherItem))
            continue;
        setConverterFormat(*other, otherItem->formatId());
        other->updateMediaItem();
        other->setHasEdited();
    }
    refreshConvertingTableview();
}

// Only items whose video is present and not disabled, and whose source still exists, are offered
// to the effect window. The order is that of the rows.
IM_MediaItemList ConvertingViewCtrl::getEffectMediaItemArray() const
{
    IM_MediaItemList items;
    for (const auto &row : m_rows) {
        const IM_MediaItemPtr item = row->mediaItem();
        if (item && item->hasVideo() && item->encodeParam()->VideoDisable == 0
            && QFileInfo::exists(playablePath(item->mediaPath())))
            items << item;
    }
    return items;
}

// The row keeps its first section, and each further section becomes a new row directly below it.
// With three sections on row 4, row 4 keeps section 0 while sections 1 and 2 are inserted from row
// 5 on. A single section gives no new rows.
void ConvertingViewCtrl::cutTrimsMediaItem(MediaItemViewCtr &row, const QList<QImage> &thumbnails)
{
    const IM_MediaItemPtr item = row.mediaItem();
    const qsizetype index = indexOfRow(&row);
    if (!item || index < 0 || item->trimSections().isEmpty())
        return;
    // Kept in a list of its own, because the item's sections are removed below while first() is
    // still needed.
    const QList<TrimSectionPtr> sections = item->trimSections();
    IM_Logger::info(
        QStringLiteral("ConvertingViewCtrl::cutTrimsMediaItem MediaItem split to %1 mediaItem.").arg(sections.size()));
    auto &thumbnailCenter = ThumbnailCenter::defaultThumbnailCenter();
    // Uses the picture supplied for section i if there is one, otherwise asks the thumbnail center
    // for one at the section's beginning. A section that begins within the first second keeps the
    // picture the item already had.
    const auto givePicture = [&](IM_MediaItem &target, qsizetype i) {
        const double begin = std::trunc(target.trimBegin());
        if (begin <= 0)
            return;
        if (i < thumbnails.size())
            target.setImage(thumbnails.at(i));
        else
            thumbnailCenter.thumbnailWithMediaPathLevel(target.mediaPath(), this, 0, begin);
    };

    IM_MediaItemList pieces;
    for (qsizetype i = 1; i < sections.size(); ++i) {
        // The copy brings all of the item's sections with it, so they are removed before the piece
        // gets its own.
        IM_MediaItemPtr piece = item->copy();
        piece->id3Info().videoKind = piece->hasVideo() ? 9 : 1;
        piece->removeAllTrimSections();
        piece->addTrimSection(sections.at(i));
        givePicture(*piece, i);
        pieces << piece;
    }
    item->removeAllTrimSections();
    item->addTrimSection(sections.first());
    givePicture(*item, 0);
    if (!pieces.isEmpty())
        insertMediaFiles(pieces, index + 1, true);
}
