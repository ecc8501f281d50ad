// The conversion driver of the list: output folder and its checks, output naming, starting and
// cancelling runs, merge runs, the engine's reports and the end of a run.
#include "ConvertingViewCtrl.h"

#include "AppPaths.h"
#include "CommonFunUI.h"
#include "ConvertAnalytics.h"
#include "ConvertDialogs.h"
#include "ConvertDockProgress.h"
#include "ConverterStatus.h"
#include "ConvertingViewCtrlDelegate.h"
#include "EncFormatMgr.h"
#include "FileFunctions.h"
#include "FinishedSound.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "KPXGaCollectManager.h"
#include "Localizer.h"
#include "MainThread.h"
#include "OutputFolder.h"
#include "OutputTitle.h"
#include "PowerManager.h"
#include "QelTranscodeKit.h"
#include "SleepInhibitor.h"
#include "TextFormatting.h"
#include "UserDefaults.h"
#include "ZQMediaFileInfo.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

using namespace ConverterStatus;

namespace {

// Tells the progress badge how far the queue's running conversions have come together.
void reportRunningProgress(ConvertDockProgress *dock, const IM_ConvertTaskManager &manager)
{
    if (!dock)
        return;
    double done = 0;
    for (const IM_ConvertTaskPtr &task : manager.tasks()) {
        // Paused tasks keep their share, so the badge does not drop on a pause: one task at 50
        // percent and a paused one at 25 give 0.75. The clamp keeps an out-of-range percentage
        // from counting as less than nothing or more than one file.
        if (task->isActive() || task->isPaused())
            done += std::clamp(task->progressPercent(), 0, 100) / 100.0;
    }
    dock->dockRunningProgress(done);
}

bool setting(const char *key)
{
    return UserDefaults::standard().boolForKey(QString::fromLatin1(key));
}

QString joinPath(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

// "<folder>/<title>.<ext>", or without the dot when there is no extension.
// The path of the output named title.ext, as the title is fitted when it is set.
QString titledPath(const QString &folder, const QString &title, const QString &ext)
{
    // The extension is handed over with its dot, as autoRenameMediaItemView does in its own test,
    // so that both judge the same final file name.
    const QString dotExt = ext.isEmpty() ? QString() : QLatin1Char('.') + ext;
    return joinPath(folder, OutputTitle::fitted(title, dotExt) + dotExt);
}

// The row's output was made and nothing about it changed since: a change resets the row to ready
// (mediaItemWillResetWhenFinish). Rows made as part of a merge keep no task of their own, so the
// status is what tells.
// The catalogue's events of a conversion that starts: what it converts, and that it started.
void collectTaskStart(const IM_ConvertTask &task, int listType)
{
    const IM_MediaItemPtr item = task.mediaItem();
    if (!item)
        return;
    const int scene = ConvertAnalytics::sceneOfList(listType);
    KPXGaCollectManager::collectConvertInfo(ConvertAnalytics::convertFacts(*item), scene);
    KPXGaCollectManager::collectConvertState(0, scene);
}

// A failed hand-over to iTunes counts as made just like a success, so neither kind of row is
// converted again until its status goes back to ready.
bool isAlreadyMade(const MediaItemViewCtr &row)
{
    return row.converterStatus() == Successful || row.converterStatus() == AddToiTunesFailed;
}

// Whether a Convert of the row would write its output, as addConvertTaskWithItem decides: a row
// already made, one being converted now or one whose task succeeded writes nothing new.
bool willWriteOutput(const MediaItemViewCtr &row, int listType)
{
    // These tests mirror the refusals in addConvertTaskWithItem and must change together with
    // them; otherwise the space check would count outputs that are not written, or miss some that
    // are.
    if (!row.mediaItem() || (listType == 2 && !row.hasEdited()) || isAlreadyMade(row))
        return false;
    const IM_ConvertTaskPtr task = row.converterItem();
    if (!task)
        return true;
    // A failed or cancelled task counts because addConvertTaskWithItem drops it and makes a new
    // one; a created or paused task still has its output ahead of it. Running and succeeded tasks
    // fall to the default and add nothing.
    switch (task->state()) {
    case IM_ConvertTask::Created:
    case IM_ConvertTask::PausedBeforeStart:
    case IM_ConvertTask::Paused:
    case IM_ConvertTask::Cancelled:
    case IM_ConvertTask::Failed:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- output folder ---------------------------------------------------------------------------------

QString ConvertingViewCtrl::outputPathForSourceFile(const QString &sourcePath) const
{
    // List type 2 has a preference and a default folder of its own, so edited files and plain
    // conversions can go to different places under the same rules.
    if (m_listType == 2) {
        const QString preferred
            = AppPaths::expandTilde(CommonFunUI::dirForPreferencesKey(QStringLiteral("editedPath")));
        return OutputFolder::forSource(sourcePath, isSamePathAsSource(), preferred, Extended::defaultEditedFolder());
    }
    const QString preferred = AppPaths::expandTilde(CommonFunUI::dirForPreferencesKey(QStringLiteral("convertedPath")));
    return OutputFolder::forSource(sourcePath, isSamePathAsSource(), preferred, Extended::defaultConvertedFolder());
}

// In automatic test mode the folder registered for this very item wins, looked up by address; a
// copy of the item would not be found and would get the ordinary folder.
QString ConvertingViewCtrl::outputFolderForItem(const IM_MediaItem &item) const
{
    if (m_bAutoTest) {
        const auto it = m_autoTestOutputDir.constFind(&item);
        if (it != m_autoTestOutputDir.constEnd())
            return it.value();
    }
    return outputPathForSourceFile(item.mediaPath());
}

QString ConvertingViewCtrl::outputFileForItem(const IM_MediaItem &item) const
{
    if (m_bAutoTest) {
        if (const auto path = autoTestOutputPath(item))
            return *path;
    }
    return joinPath(outputPathForSourceFile(item.mediaPath()), item.dstName());
}

void ConvertingViewCtrl::setSelectedItem(const QString &folder)
{
    // The default folders are ours to make; a folder the user chose is never created behind their back.
    const QString moviesSub = joinPath(QFileInfo(AppPaths::moviesFolder()).canonicalFilePath().isEmpty()
                                           ? AppPaths::moviesFolder()
                                           : QFileInfo(AppPaths::moviesFolder()).canonicalFilePath(),
                                       CommonFunUI::bundleDisplayName());
    // Both sides of the comparisons are cleaned, so a trailing slash or a ".." in the chosen path
    // does not hide that it is a default folder. An empty display name is ruled out because the
    // joined path would then be the movies folder itself.
    const QString cleaned = QDir::cleanPath(folder);
    const bool ours = cleaned == QDir::cleanPath(Extended::defaultConvertedFolder())
        || cleaned == QDir::cleanPath(Extended::defaultEditedFolder())
        || (!CommonFunUI::bundleDisplayName().isEmpty() && cleaned == QDir::cleanPath(moviesSub));
    if (ours && !QFileInfo::exists(cleaned))
        MakeSureFolderExist(cleaned);
}

int ConvertingViewCtrl::getFoldStatus(const QString &folder)
{
    return OutputFolder::folderStatus(folder);
}

float ConvertingViewCtrl::getLocalDeviceSize(const QString &path)
{
    return OutputFolder::freeSpaceMiB(path);
}

// Sums over the whole list, including rows already converted, whereas spaceCheck takes only the
// rows it is given. A row with a compress target counts with that size, the others with the
// estimate from their media item.
qint64 ConvertingViewCtrl::getEstimateSize() const
{
    qint64 total = 0;
    for (const auto &row : m_rows) {
        if (row->mediaItem())
            total += row->compressTargetSize() > 0 ? row->compressTargetSize()
                                                   : Extended::estimatedSize(*row->mediaItem());
    }
    return total;
}

bool ConvertingViewCtrl::checkSelectedPath()
{
    IM_Logger::info(QStringLiteral("Running in checkSelectedPath"));
    // An empty source path asks for the folder that applies without regard to a particular file.
    const QString folder = outputPathForSourceFile({});
    if (folder.isEmpty())
        return false;
    // With "same as source" there is no single folder to test, since each output goes beside its
    // own source.
    if (isSamePathAsSource())
        return true;
    // This has to come before the status test: it creates a missing default folder, which would
    // otherwise be reported to the user as not existing.
    setSelectedItem(folder);
    switch (getFoldStatus(folder)) {
    case OutputFolder::Usable:
        return true;
    case OutputFolder::Missing:
        showMessage(QStringLiteral("The target directory does not exist, please specify a new directory."));
        return false;
    default:
        showMessage(QStringLiteral("No write privilege for the target directory, please specify a new directory."));
        return false;
    }
}

// Estimates are added up per volume and then compared with the free space there. Rows of 300 MB
// and 500 MB bound for one volume need 800 MB together, even if each would fit alone; on two
// volumes they are checked separately. The first volume that falls short shows the message and
// ends the check.
bool ConvertingViewCtrl::spaceCheck(const Rows &rows, bool singleRowRounding)
{
    if (!checkSelectedPath())
        return false;
    // Only what this Convert writes counts: outputs may go to several volumes (the sources' own
    // folders), and each volume must hold what goes to it.
    struct Volume
    {
        QString folder;
        qint64 bytes = 0;
    };
    // The key is the volume's identity, not the folder. Of several folders on one volume the last
    // is kept, which will do because it serves only to ask for the free space.
    QHash<quint64, Volume> volumes;
    qint64 unplaced = 0;
    QString mergeFolder;
    for (const auto &row : rows) {
        const IM_MediaItemPtr item = row->mediaItem();
        if (!item)
            continue;
        QString folder = outputFolderForItem(*item);
        // A merge writes one file, beside the first source's output.
        if (m_blMegerVideo) {
            // The first row with a media item sets the folder for the whole merge, so later
            // sources on other volumes add their size to that one place.
            if (mergeFolder.isEmpty())
                mergeFolder = folder;
            folder = mergeFolder;
        }
        const qint64 estimate
            = row->compressTargetSize() > 0 ? row->compressTargetSize() : Extended::estimatedSize(*item);
        if (const auto volume = OutputFolder::volumeOf(folder)) {
            Volume &v = volumes[*volume];
            v.folder = folder;
            v.bytes += estimate;
        } else {
            // Outputs whose folder has no known volume are gathered into one extra check with an
            // empty folder name, for which the free space is taken as 0.
            unplaced += estimate;
        }
    }
    QList<Volume> checks = volumes.values();
    if (unplaced > 0)
        checks.append(Volume {QString(), unplaced});
    for (const Volume &v : std::as_const(checks)) {
        const float free = v.folder.isEmpty() ? 0.0f : getLocalDeviceSize(v.folder);
        if (!OutputFolder::hasRoomFor(v.bytes, free, singleRowRounding)) {
            // The amount shown is a fifth above the estimate: for 1000 MB the user is asked to
            // free 1200 MB. The figure is the whole need of that volume, not the part still
            // lacking.
            const QString size = convertSizeToMacOSString(qint64(quint64(double(v.bytes) * 1.2)));
            const QString text = Localizer::string(
                QStringLiteral("No enough space available for the output file(s),please free up %@ disk space."));
            IM_Logger::info(QStringLiteral("ConvertingViewCtrl: not enough space in %1").arg(v.folder));
            dialogs().showMessage(QString(text).replace(QStringLiteral("%@"), size));
            return false;
        }
    }
    return true;
}

bool ConvertingViewCtrl::checkAllSelectedPathOkOrNot()
{
    // A merge encodes every row again into its one output.
    if (m_blMegerVideo)
        return spaceCheck(m_rows, false);
    // Rows that would write nothing are left out, so finished rows in the list do not make a new
    // run fail for lack of space.
    Rows writing;
    for (const auto &row : std::as_const(m_rows)) {
        if (willWriteOutput(*row, m_listType))
            writing.append(row);
    }
    return spaceCheck(writing, false);
}

bool ConvertingViewCtrl::checkSelectedPathWithItem(MediaItemViewCtr &row)
{
    // If the row is not in the list or has nothing to write, the rows stay empty, yet spaceCheck
    // still runs and can refuse because of the output folder.
    Rows writing;
    if (const MediaItemViewCtrPtr kept = rowPtr(row); kept && willWriteOutput(row, m_listType))
        writing.append(kept);
    return spaceCheck(writing, true);
}

// Returns true when the row comes from a disc and "same as source" was therefore switched off. The
// preference belongs to the list, not to the row, so one such row moves the output of all the
// others as well. Titles and chapters without disc information, or not read from a disc, leave the
// setting alone.
bool ConvertingViewCtrl::checkDVDOutPutIsSameAsSource(MediaItemViewCtr &row)
{
    const IM_MediaItemPtr item = row.mediaItem();
    if (!item
        || (item->mediaType() != IM_MediaItem::MediaTypeDVDTitle
            && item->mediaType() != IM_MediaItem::MediaTypeDVDChapter))
        return false;
    const auto *ifo = item->ifoFileInfo();
    if (!ifo || !ifo->isDiskDVD)
        return false;
    // A read-only disc cannot take the output.
    UserDefaults::standard().setObject(
        m_listType == 2 ? QStringLiteral("ConvertEditedSameAsSource") : QStringLiteral("ConvertSameAsSource"), false);
    if (m_delegate)
        m_delegate->convertingViewConvertSameAsSource(*this);
    return true;
}

void ConvertingViewCtrl::checkDVDOutPutIsSameAsSourceAllItems()
{
    // The loop runs over a copy because the delegate is called from within it and may change the
    // list. One hit is enough, as the setting is then already off.
    const Rows rows = m_rows;
    for (const auto &row : rows) {
        if (checkDVDOutPutIsSameAsSource(*row))
            break;
    }
}

bool ConvertingViewCtrl::currentFormatIsHttpMP4(int formatID)
{
    return OutputFolder::isWebVideoFormat(formatID);
}

// --- naming ----------------------------------------------------------------------------------------

bool ConvertingViewCtrl::isSameAsSourcePathName(const IM_MediaItem &item) const
{
    // The folder, title and extension are joined as the output would be and compared as plain
    // text, so a match means the conversion would write over its own source.
    const QString path = QStringLiteral("%1/%2.%3")
                             .arg(outputPathForSourceFile(item.mediaPath()), item.dstTitle(),
                                  OutputTitle::extensionOf(item.dstName()));
    return path == item.mediaPath();
}

bool ConvertingViewCtrl::existsOutputFileTitleInMediaArray(const QString &title, const Rows &rows,
                                                           const MediaItemViewCtr *row) const
{
    // The row itself is left out; otherwise its present title would count as taken and it would be
    // renamed for nothing.
    return std::any_of(rows.cbegin(), rows.cend(), [&](const MediaItemViewCtrPtr &other) {
        return other.get() != row && other->mediaItem() && other->mediaItem()->existsOutputFileTitle(title);
    });
}

void ConvertingViewCtrl::autoRenameMediaItemView(MediaItemViewCtr &row)
{
    const IM_MediaItemPtr item = row.mediaItem();
    // A row with a task keeps its name: the output path was passed to the task when it was made,
    // and a new title would no longer match the file being written.
    if (!item || row.converterItem())
        return;
    // The mark is added before the search for a free name, since the marked title is the one that
    // has to be unique.
    if (isSamePathAsSource() || isSameAsSourcePathName(*item))
        OutputTitle::setTitle(*item, OutputTitle::withConvertedSuffix(item->dstTitle()));
    const QString title = item->dstTitle();
    const QString ext = OutputTitle::extensionOf(item->dstName());
    const QString folder = outputFolderForItem(*item);
    // A candidate is shortened just as setTitle will shorten it before it is compared. Two long
    // names that differ only in the part cut off would otherwise both seem free and end up as the
    // same file. The title must be unused in the list as well as on disk, because rows not yet
    // converted have no file to find.
    const auto isTaken = [&](const QString &candidate) {
        const QString fittedTitle = OutputTitle::fitted(candidate, ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
        return existsOutputFileTitleInMediaArray(fittedTitle, m_rows, &row)
            || QFileInfo::exists(titledPath(folder, candidate, ext));
    };
    OutputTitle::setTitle(*item, OutputTitle::unusedTitle(title, isTaken));
    Q_EMIT row.displayChanged();
}

void ConvertingViewCtrl::autoRenameAllItem(const Rows &rows)
{
    for (const auto &row : rows)
        autoRenameMediaItemView(*row);
}

bool ConvertingViewCtrl::autoRenameMegerItem(IM_MediaItem &mergeItem)
{
    // The merged output always carries a counter, so joining twice never overwrites.
    const QString base = OutputTitle::baseTitle(mergeItem.dstTitle());
    // Counting starts at 1 and goes on until no such file exists: with "clip(1)" and "clip(2)" in
    // the folder, base "clip" becomes "clip(3)". The loop has no other way out, so the result is
    // true whenever it returns.
    const QString folder = outputPathForSourceFile(mergeItem.mediaPath());
    const QString ext = OutputTitle::extensionOf(mergeItem.dstName());
    for (qint64 n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1(%2)").arg(base).arg(n);
        if (!QFileInfo::exists(titledPath(folder, candidate, ext))) {
            OutputTitle::setTitle(mergeItem, candidate);
            return true;
        }
    }
}

void ConvertingViewCtrl::dealWithSameASSourcePath()
{
    // Undoes the mark that autoRenameMediaItemView added, so the row shows its plain title again
    // and the next run starts from it.
    if (!isSamePathAsSource())
        return;
    for (const auto &row : std::as_const(m_rows)) {
        const IM_MediaItemPtr item = row->mediaItem();
        if (!item)
            continue;
        const QString title = item->dstTitle();
        const QString sourceName = QFileInfo(item->mediaPath()).completeBaseName();
        // A title equal to the source's own name is left alone even if it ends with the mark: a
        // source called "a_converted.mp4" had that ending before any run, and cutting it would
        // change the user's name.
        if (title != sourceName && OutputTitle::hasConvertedSuffix(title)) {
            OutputTitle::setTitle(*item, title.chopped(OutputTitle::kConvertedSuffix.size()));
            Q_EMIT row->displayChanged();
        }
    }
}

void ConvertingViewCtrl::addVRSuffix2MediaItemView(MediaItemViewCtr &row)
{
    const IM_MediaItemPtr item = row.mediaItem();
    if (!item || !Extended::shouldHandleVRSuffix(*item))
        return;
    // The current title is saved before it is replaced, for removeVRSuffix2AllItem to put back
    // after the run. Callers rename first, so the saved title is the one already made unique.
    item->setOriginTitleForVR(item->dstTitle());
    OutputTitle::setTitle(*item, Extended::dstVRTitle(*item));
    Q_EMIT row.displayChanged();
}

void ConvertingViewCtrl::addVRSuffix2AllItem(const Rows &rows)
{
    for (const auto &row : rows) {
        // Rows with a task are passed over, as their output path is already settled.
        if (row->mediaItem() && !row->converterItem())
            addVRSuffix2MediaItemView(*row);
    }
}

void ConvertingViewCtrl::removeVRSuffix2AllItem(const Rows &rows)
{
    for (const auto &row : rows) {
        const IM_MediaItemPtr item = row->mediaItem();
        // Only titles that were given a suffix: an empty saved title would wipe the output title.
        if (!item || !Extended::shouldHandleVRSuffix(*item) || item->originTitleForVR().isEmpty())
            continue;
        OutputTitle::setTitle(*item, item->originTitleForVR());
        // Emptying the saved title marks the suffix as removed, so a second call passes this row
        // by and cannot undo a title the user has typed since.
        item->setOriginTitleForVR({});
        Q_EMIT row->displayChanged();
    }
}

void ConvertingViewCtrl::renameReplaceConfirm(Rows &rows)
{
    // The choice is fixed before the loop, because rows are removed on the way and the count could
    // drop to one while an answer for the remaining rows still makes sense.
    const bool offerApplyToAll = rows.size() != 1;
    bool skipExisting = false;
    bool replaceAll = false;
    // The index moves on only when a row stays. After a removal the next row has slipped into the
    // same place and would be missed by an increment.
    for (qsizetype i = 0; i < rows.size();) {
        MediaItemViewCtr &row = *rows.at(i);
        const IM_MediaItemPtr item = row.mediaItem();
        if (!item || row.converterItem()) {
            ++i;
            continue;
        }
        if (isSamePathAsSource() || isSameAsSourcePathName(*item))
            OutputTitle::setTitle(*item, OutputTitle::withConvertedSuffix(item->dstTitle()));
        // After "Replace" for all, the remaining rows are kept without asking, but they still get
        // their "_converted" mark so that no output lands on its own source.
        if (replaceAll || !QFileInfo::exists(joinPath(outputFolderForItem(*item), item->dstName()))) {
            ++i;
            continue;
        }
        if (skipExisting) {
            rows.removeAt(i);
            continue;
        }
        const QString message = Localizer::string(QStringLiteral(
            "An item named \"%@\" with extension \"%@\" already exists in Output Folder. Do you want to replace it?"));
        QString text = message;
        text.replace(text.indexOf(QStringLiteral("%@")), 2, item->dstTitle());
        text.replace(text.indexOf(QStringLiteral("%@")), 2, OutputTitle::extensionOf(item->dstName()));
        // Answer 0 gives up the whole request by emptying the rows, 1 skips this row, 2 replaces
        // this and all later files, and 3 replaces this one. Any other answer skips this row and
        // later ones whose output exists. The caller converts what is left in rows.
        switch (dialogs().replaceConfirm(text, offerApplyToAll)) {
        case 0:
            rows.clear();
            return;
        case 1:
            rows.removeAt(i);
            break;
        case 2:
            replaceAll = true;
            ++i;
            break;
        case 3:
            ++i;
            break;
        default: // 4
            rows.removeAt(i);
            skipExisting = true;
            break;
        }
    }
}

// True means go on: either no file is in the way, or the user gave any answer but 0.
bool ConvertingViewCtrl::renameMegerItemConfirm(IM_MediaItem &mergeItem)
{
    if (!QFileInfo::exists(joinPath(outputPathForSourceFile(mergeItem.mediaPath()), mergeItem.dstName())))
        return true;
    QString text = Localizer::string(QStringLiteral(
        "An item named \"%@\" with extension \"%@\" already exists in Output Folder. Do you want to replace it?"));
    text.replace(text.indexOf(QStringLiteral("%@")), 2, mergeItem.dstTitle());
    text.replace(text.indexOf(QStringLiteral("%@")), 2, OutputTitle::extensionOf(mergeItem.dstName()));
    return dialogs().replaceConfirm(text, false) != 0;
}

// --- runs ------------------------------------------------------------------------------------------

int ConvertingViewCtrl::parallelLimit() const
{
    // Edited items and lists holding a disc item run one at a time, whatever the preference says.
    if (m_listType == 2 || isHaveDiscDVDItem())
        return 1;
    // A stored number from 1 to 8 is used as it is; anything else, such as 0 for a preference
    // never set or 12, gives 2.
    const qint64 wanted = UserDefaults::standard().integerForKey(QStringLiteral("ConvertTaskNumber"));
    return wanted >= 1 && wanted <= 8 ? int(wanted) : 2;
}

void ConvertingViewCtrl::preventSleep(bool prevent)
{
    // The inhibitor lasts as long as the object is held. Repeated requests keep the one already
    // there, so calls need not be paired: a single false ends it however many times true was asked
    // for.
    if (prevent && !m_sleepInhibitor)
        m_sleepInhibitor = PowerManager::shared().inhibitSleep(QStringLiteral("Converting media files"));
    else if (!prevent)
        m_sleepInhibitor.reset();
}

void ConvertingViewCtrl::startConverterAll()
{
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::startConverterAll Enter"));
    // addConvertTaskWithItem looks at this flag to avoid reporting each row of the run as a single
    // conversion.
    m_isClickConvertAll = true;
    // This goes before the space check because it can switch "same as source" off, which changes
    // the folders and volumes that have to be checked.
    if (isSamePathAsSource())
        checkDVDOutPutIsSameAsSourceAllItems();
    // The space check runs with "same as source" too: then each source's volume must hold its output.
    if (!checkAllSelectedPathOkOrNot()) {
        IM_Logger::info(QStringLiteral("checkAllSelectedPathOkOrNot return no"));
        return;
    }
    if (m_blMegerVideo) {
        // The test for an empty list is needed because all_of is true for no rows at all. If even
        // one row is not made yet, the whole merge is done again.
        if (!m_rows.isEmpty() && std::all_of(m_rows.cbegin(), m_rows.cend(), [](const MediaItemViewCtrPtr &row) {
                return isAlreadyMade(*row);
            })) {
            IM_Logger::info(QStringLiteral("ConvertingViewCtrl::startConverterAll every row is already merged"));
            return;
        }
        // Tasks of earlier runs go first, both those of the rows and the last merge, so that no
        // late report from them reaches rows that are about to take part in the new merge.
        clearConvertTaskManager();
        clearMergerConvertTask();
        const IM_MediaItemPtr parent = getParentItemFormMegerAllItem(m_rows);
        if (parent) {
            autoRenameMegerItem(*parent);
            megerVideosConverting(m_rows, parent);
        }
    } else {
        IM_Logger::info(QStringLiteral("no meger video mode"));
        clearMergerConvertTask();
        // A copy is passed on because videosCommonConverting removes the rows it cannot queue, and
        // those must stay in the list. Renaming comes before queuing, as a task receives its
        // output path when it is made.
        Rows work = m_rows;
        autoRenameAllItem(work);
        addVRSuffix2AllItem(work);
        // Nothing was queued, so mediaConvertAllEnd will not come to restore the names; the marks
        // and suffixes just added are taken off here instead.
        if (!videosCommonConverting(work) || work.isEmpty()) {
            dealWithSameASSourcePath();
            removeVRSuffix2AllItem(m_rows);
        }
    }
    sendAnalytics(QStringLiteral("Convert_All"), QStringLiteral("Convert_All"));
}

// False means no rows were given. If rows were given but none could be queued, the result is true
// with rows left empty, so a caller has to look at both to learn whether a run began.
bool ConvertingViewCtrl::videosCommonConverting(Rows &rows)
{
    IM_Logger::info(QStringLiteral("Running in videosCommonConverting cnt = %1").arg(rows.size()));
    if (rows.isEmpty())
        return false;
    for (qsizetype i = 0; i < rows.size();) {
        if (addConvertTaskWithItem(*rows.at(i), false))
            ++i;
        else
            rows.removeAt(i);
    }
    if (rows.isEmpty())
        return true;
    m_convertTaskManager->setMaxNumOfConvTasks(parallelLimit());
    // The run is marked before the queue starts: a start can end at once (a task failing to start),
    // and the end of the run must find the marks to undo.
    setIsConvertingOrBurn(true);
    setOperationLimitforConverting(true);
    setMergeEnabledToDelegate(false);
    preventSleep(true);
    // The copy keeps the rows alive through start(), during which a task may end and its row leave
    // the list. The index test below then passes over rows that are gone.
    const Rows queued = rows;
    m_convertTaskManager->start();
    // Rows whose task was paused keep that task: it goes on with the run.
    for (const auto &row : queued) {
        const IM_ConvertTaskPtr task = row->converterItem();
        if (task && task->isPaused() && indexOfRow(row.get()) >= 0) {
            // A resumed task need not convert at once, so the row changes to converting only if
            // the task says so and otherwise stays waiting.
            task->resume();
            if (task->state() == IM_ConvertTask::Converting)
                row->setConverterStatus(Converting);
        }
    }
    return true;
}

// Prepares a row for the queue and returns whether it has a task ready to run; starting is left to
// the caller. With askRename the disc, space and naming steps are done here for this one row. A
// run over the whole list has done them beforehand for its rows and passes false.
bool ConvertingViewCtrl::addConvertTaskWithItem(MediaItemViewCtr &row, bool askRename)
{
    // The pointer keeps the row alive during the dialogs and delegate calls below, and a null one
    // means the row is no longer in the list.
    const MediaItemViewCtrPtr keep = rowPtr(row);
    const IM_MediaItemPtr item = row.mediaItem();
    if (!keep || !item)
        return false;
    if (m_listType == 2 && !row.hasEdited())
        return false;
    if (askRename) {
        if (isSamePathAsSource())
            checkDVDOutPutIsSameAsSource(row);
        if (!checkSelectedPathWithItem(row))
            return false;
    }
    row.setSmartConvertHidden(!setting("SpeedUpConvert"));

    // A task that failed or was cancelled is not used again. It is detached and the row made
    // ready, so the code below goes on to create a fresh one.
    if (IM_ConvertTaskPtr task = row.converterItem();
        task && (task->state() == IM_ConvertTask::Cancelled || task->state() == IM_ConvertTask::Failed)) {
        IM_Logger::info(
            QStringLiteral("ConvertingViewCtrl::addConvertTaskWithItem Reset failed or cancel convertItem"));
        if (deleteConvertTaskWithItem(row))
            row.setConverterStatus(Ready);
    }
    if (const IM_ConvertTaskPtr task = row.converterItem()) {
        IM_Logger::info(QStringLiteral("ConvertingViewCtrl::addConvertTaskWithItem has exists ConvertTask(state:%1)")
                            .arg(task->state()));
        // What happens to a task still attached depends on its state: a running one is refused, so
        // the row is not queued twice; a paused one is kept and resumed later by the caller; a
        // created one is already queued and simply accepted; a succeeded one is refused.
        if (task->isActive()) {
            IM_Logger::error(
                QStringLiteral("ConvertingViewCtrl::addConvertTaskWithItem MediaItemViewCtr task isActive!"));
            return false;
        }
        if (task->isPaused()) {
            row.setConverterStatus(Waiting);
            return true;
        }
        return task->state() == IM_ConvertTask::Created;
    }
    // Rows converted in a merge have no task of their own, so only the status shows here that
    // their output exists.
    if (isAlreadyMade(row)) {
        IM_Logger::info(QStringLiteral("ConvertingViewCtrl::addConvertTaskWithItem row already converted"));
        return false;
    }

    if (askRename) {
        autoRenameMediaItemView(row);
        addVRSuffix2MediaItemView(row);
    }
    if (row.hasCompressParam())
        sendAnalytics(QStringLiteral("Convert_Tools"), QStringLiteral("EnableCompress"));

    // The path is taken after renaming and suffixing; taken earlier, it would point to the old
    // name.
    const QString output = outputFileForItem(*item);

    const QString source = item->mediaPath();
    const bool dvdFolder = isDVDFolder(QFileInfo(source).path()) || isDVDFolder(source);
    const QString sourceKind = dvdFolder ? QStringLiteral("DVD") : QFileInfo(source).suffix().toUpper();
    const qint64 sourceBytes = dvdFolder ? QFileInfo(QFileInfo(source).path()).size() : Extended::getFileSize(source);
    // The size goes into the label in units of 1048576 bytes, so 5242880 bytes are given as 5.
    sendAnalytics(QStringLiteral("ConvertFileFormatInfo"),
                  ConvertAnalytics::formatInfoLabel(sourceKind, QFileInfo(output).suffix().toUpper(),
                                                    double(sourceBytes) / 1048576.0, item->length()));
    if (!m_isClickConvertAll)
        sendAnalytics(QStringLiteral("Convert_All"), QStringLiteral("Convert_Single"));

    // A compressed row is sized: the file lands just under the size the user chose.
    const qint64 target = row.compressTargetSize();
    const IM_ConvertTaskPtr task = target > 0 ? QelTranscodeKit::createSizedConvertTask(item, output, target, &row)
                                              : QelTranscodeKit::createConvertTask(item, output, &row, true);
    if (!task) {
        // Nothing can convert this row: say so on the row instead of leaving it waiting for ever.
        IM_Logger::error(
            QStringLiteral("ConvertingViewCtrl::addConvertTaskWithItem createConvertTask Failed! outputPath:%1")
                .arg(output));
        // The row shows the failure but has no task, so it is tried afresh the next time Convert
        // is asked for.
        row.setConverterStatus(Failed);
        return false;
    }
    task->setAccelerateDisabled(!setting("SpeedUpConvert"));
    task->setHttpMp4Repair(currentFormatIsHttpMP4(item->formatId()));
    task->setExportSubtitle(row.isExportSubtitle());
    m_convertTaskManager->addTask(task);
    row.setConverterItem(task);
    row.setConverterStatus(Waiting);
    if (m_dock)
        m_dock->dockAddNumber(1);
    return true;
}

void ConvertingViewCtrl::startSingleRow(MediaItemViewCtr &row)
{
    // Expects addConvertTaskWithItem to have given the row its task; without one nothing is
    // started or marked.
    const IM_ConvertTaskPtr task = row.converterItem();
    if (!task)
        return;
    m_convertTaskManager->setMaxNumOfConvTasks(parallelLimit());
    setMergeEnabledToDelegate(false);
    // The marks are set before the start for the same reason as in videosCommonConverting: the
    // task may end at once, and mediaConvertMgrEndTask must find them to take back. Here only this
    // row is marked, not the whole list.
    row.setIsConvertOrBurn(true);
    preventSleep(true);
    if (task->isPaused()) {
        task->resume();
        if (task->state() == IM_ConvertTask::Converting)
            row.setConverterStatus(Converting);
    }
    m_convertTaskManager->startWithSingleTask(task);
}

bool ConvertingViewCtrl::deleteConvertTaskWithItem(MediaItemViewCtr &row)
{
    const IM_ConvertTaskPtr task = row.converterItem();
    // No task means nothing to detach, which counts as success.
    if (!task)
        return true;
    // A task that is running or paused is refused and stays attached; it has to be cancelled
    // first. One that was created but never started can be taken away directly.
    if (!task->isStop() && task->state() != IM_ConvertTask::Created) {
        IM_Logger::error(
            QStringLiteral("ConvertingViewCtrl::deleteConvertTaskWithItem IM_ConvertTask is not stop, state:%1")
                .arg(task->state()));
        return false;
    }
    // The row lets go of the task before the queue does, and the delegate is removed so that the
    // task no longer reports to the row. The local pointer holds the task until it is handed to
    // releaseLater.
    row.setConverterItem(nullptr);
    task->removeDelegate(&row);
    m_convertTaskManager->removeTask(task);
    releaseLater(task);
    return true;
}

void ConvertingViewCtrl::cancelConverterAll()
{
    IM_Logger::info(
        QStringLiteral("ConvertingViewCtrl::cancelConverterAll Enter _isConvertAllRuning:%1 _blMegerVideo:%2")
            .arg(int(m_isConvertAllRuning))
            .arg(int(m_blMegerVideo)));
    // A merge runs outside the queue, so cancelling the queue would not touch it. Either way the
    // rows are not changed here; their status follows from the reports that the cancel brings.
    if (m_blMegerVideo) {
        if (m_mergerTask)
            m_mergerTask->cancel();
    } else {
        m_convertTaskManager->cancel();
    }
}

void ConvertingViewCtrl::applicationWillQuit()
{
    IM_Logger::info(
        QStringLiteral("ConvertingViewCtrl::applicationWillQuit running:%1").arg(m_convertTaskManager->runningCount()));
    // The synchronous cancel is used because the application is about to end and reports arriving
    // later would find nobody to handle them. The merge task needs its own call, as the queue does
    // not know it.
    if (m_mergerTask && (m_mergerTask->isActive() || m_mergerTask->isPaused()))
        m_mergerTask->syncCancel();
    m_convertTaskManager->syncCancel();
}

void ConvertingViewCtrl::clearConvertTaskManager()
{
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::clearConvertTaskManager Enter"));
    for (const auto &row : std::as_const(m_rows)) {
        // Rows without a task keep their status. One whose task succeeded becomes ready again
        // along with the rest, so its output counts as not made from here on.
        if (const IM_ConvertTaskPtr task = row->converterItem()) {
            row->setConverterItem(nullptr);
            row->setConverterStatus(Ready);
            task->removeDelegate(row.get());
            releaseLater(task);
        }
    }
    m_convertTaskManager->clear();
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::clearConvertTaskManager Leave"));
}

void ConvertingViewCtrl::clearMergerConvertTask()
{
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::clearMergerConvertTask Enter"));
    if (m_mergerTask) {
        m_mergerTask->removeDelegate(this);
        // The member is already null when the old task is passed on, and the mediaConvert… reports
        // compare against it, so anything the old task still sends is ignored.
        releaseLater(std::exchange(m_mergerTask, nullptr));
    }
    m_mergerIndex = 0;
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::clearMergerConvertTask Leave"));
}

void ConvertingViewCtrl::resetMediaItemViewListStatus()
{
    for (const auto &row : std::as_const(m_rows)) {
        // Waiting rows are those the run never reached, for instance after a cancel; finished,
        // failed and cancelled rows keep what they show.
        if (row->isWaiting())
            row->setConverterStatus(Ready);
    }
}

void ConvertingViewCtrl::setOperationLimitforConverting(bool limit)
{
    if (m_delegate)
        m_delegate->convertingViewChangeConvertState(*this, limit);
}

void ConvertingViewCtrl::setMergeEnabledToDelegate(bool enabled)
{
    // Turning merge on is refused while a row's task is running or paused, since starting a merge
    // drops the rows' tasks. Turning it off needs no test and always goes through.
    if (enabled) {
        const bool unfinished = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const MediaItemViewCtrPtr &row) {
            const auto task = row->converterItem();
            return task && (task->isActive() || task->isPaused());
        });
        if (unfinished) {
            IM_Logger::info(QStringLiteral(
                "ConvertingViewCtrl::setMergeEnabledToDelegate ConvertLit has not finish/cancel task need convert"));
            return;
        }
    }
    if (m_delegate)
        m_delegate->convertingViewChangeMergeEnabled(*this, enabled);
}

// --- merge -----------------------------------------------------------------------------------------

IM_MediaItemPtr ConvertingViewCtrl::getParentItemFormMegerAllItem(const Rows &rows)
{
    // The first row with a media item supplies the media information, format and title of the
    // merged file; rows without one are passed over, and null comes back if there is none.
    IM_MediaItemPtr first;
    for (const auto &row : rows) {
        if (row->mediaItem()) {
            first = row->mediaItem();
            break;
        }
    }
    if (!first)
        return nullptr;
    auto parent = IM_MediaItem::create(first->mediaInfo(), IM_MediaItem::MediaTypeFile);
    parent->setFormatId(first->formatId());
    OutputTitle::setTitle(*parent, first->dstTitle() + OutputTitle::kMergeSuffix);
    for (const auto &row : rows) {
        // The merge has one task for all sources, so the rows give up theirs. Status reports then
        // go to them by position through m_mergerIndex.
        row->setConverterItem(nullptr);
        if (row->mediaItem())
            parent->addChild(row->mediaItem());
    }
    return parent;
}

void ConvertingViewCtrl::megerVideosConverting(const Rows &rows, const IM_MediaItemPtr &parent)
{
    if (!parent || rows.isEmpty())
        return;
    // The path is built from the title the parent has now, so autoRenameMegerItem must have run
    // before.
    const QString output = joinPath(outputPathForSourceFile(parent->mediaPath()), parent->dstName());
    m_mergerTask = QelTranscodeKit::createConvertTask(parent, output, this, true);
    if (!m_mergerTask) {
        IM_Logger::error(
            QStringLiteral("ConvertingViewCtrl::megerVideosConverting createConvertTask Failed! outputPath:%1")
                .arg(output));
        // No run starts: the rows stay as they were and the user learns why nothing happens.
        for (const auto &row : rows) {
            if (row->isWaiting())
                row->setConverterStatus(Ready);
        }
        showMessage(QStringLiteral("The files could not be merged into one file."));
        return;
    }
    m_mergerTask->setHttpMp4Repair(currentFormatIsHttpMP4(parent->formatId()));
    m_mergerTask->setAccelerateDisabled(!setting("SpeedUpConvert"));

    // The whole merge copies its streams only when every source can, with the same kinds of streams.
    bool lossless = true;
    const IM_MediaItemPtr firstItem = rows.first()->mediaItem();
    for (qsizetype i = 0; i < rows.size() && lossless; ++i) {
        const IM_MediaItemPtr item = rows.at(i)->mediaItem();
        if (!item) {
            lossless = false;
            break;
        }
        // One source that cannot be copied, in video or in audio, makes the whole merge encode,
        // because the result is a single file.
        const MediaInfo &info = item->mediaInfo();
        if (!info.videoCopied || !info.audioCopied) {
            lossless = false;
            break;
        }
        if (i > 0 && firstItem) {
            const MediaInfo &first = firstItem->mediaInfo();
            // Only presence is compared, not the number of streams. A first source with video and
            // a later one with indicator 0 cannot be copied together, while two audio streams in
            // the first and one in a later source still match.
            const bool videoMatches = first.videoIndicator > 0 ? info.videoIndicator != 0 : info.videoIndicator <= 0;
            const bool audioMatches
                = first.audioStreamCount() > 0 ? info.audioStreamCount() != 0 : info.audioStreamCount() <= 0;
            lossless = videoMatches && audioMatches;
        }
    }
    IM_Logger::info(
        QStringLiteral("ConvertingViewCtrl::megerVideosConverting DecStreamLossless:%1").arg(int(lossless)));
    // Video and audio get the same answer, so a merge copies both or encodes both. The parent must
    // have these values before start().
    parent->mediaInfo().videoCopied = lossless;
    parent->mediaInfo().audioCopied = lossless;
    // All rows wait at first; mediaConvertStartTask moves the first to converting, and
    // mediaConvertFinishOneFile passes that on from row to row.
    for (const auto &row : rows) {
        row->setConverterStatus(Waiting);
        row->setIsSmartCovert(lossless);
        row->setSmartConvertHidden(!setting("SpeedUpConvert"));
    }
    sendAnalytics(QStringLiteral("Convert_Tools"), QStringLiteral("MergeAll"));
    // The index counts the sources finished so far and is also the position of the row being
    // worked on, which holds as long as the list keeps its order during the merge.
    m_mergerIndex = 0;
    // Marked before the start, which may end the task at once.
    setIsConvertingOrBurn(true);
    setOperationLimitforConverting(true);
    setMergeEnabledToDelegate(false);
    preventSleep(true);
    if (m_dock)
        m_dock->dockReadyWithTotalTaskNumber(int(rows.size()));
    // A second pointer holds the task through start(): the run may end within the call, and its
    // end may let go of m_mergerTask.
    const IM_ConvertTaskPtr task = m_mergerTask;
    task->start();
}

// True means the call came from another thread and has been posted to the main one, so the report
// must return at once. The replayed call gets false and does the work. Neither the task nor the
// list is kept alive by the posting; if either is gone by then, the report is dropped.
bool ConvertingViewCtrl::replayOnMainThread(IM_ConvertTask &task, void (ConvertingViewCtrl::*report)(IM_ConvertTask &))
{
    if (isMainThread())
        return false;
    std::weak_ptr<IM_ConvertTask> weakTask = task.weak_from_this();
    QPointer<ConvertingViewCtrl> self(this);
    dispatchOnMainThread([self, weakTask, report] {
        if (const auto strong = weakTask.lock(); self && strong)
            (self.data()->*report)(*strong);
    });
    return true;
}

void ConvertingViewCtrl::mediaConvertStartTask(IM_ConvertTask &task)
{
    // The order of the two tests matters: off the main thread the first one returns before
    // m_mergerTask is read. The second drops reports of a merge that has been replaced or cleared.
    if (replayOnMainThread(task, &ConvertingViewCtrl::mediaConvertStartTask) || &task != m_mergerTask.get())
        return;
    collectTaskStart(task, m_listType);
    const IM_MediaItemPtr item = task.mediaItem();
    // Remembering the format as recently used is a side matter, so a failure is logged and the
    // conversion goes on.
    if (auto *catalogue = EncFormatMgr::sharedManager();
        item && catalogue && !catalogue->setRecentlyFormatForID(item->formatId()))
        IM_Logger::error(
            QStringLiteral("ConvertingViewCtrl::mediaConvertStartTask setRecentlyFormatForID:%1 return NULL")
                .arg(item->formatId()));
    IM_Logger::info(
        QStringLiteral("ConvertingViewCtrl::mediaConvertStartTask Enter MergerIndex:%1 mediaViewArr count:%2")
            .arg(m_mergerIndex)
            .arg(m_rows.size()));
    if (m_mergerIndex >= 0 && m_mergerIndex < m_rows.size())
        m_rows.at(m_mergerIndex)->setConverterStatus(Converting);
    else
        IM_Logger::error(
            QStringLiteral(
                "ConvertingViewCtrl::mediaConvertStartTask _mergerIndex:%1 Out of Range mediaViewArr count:%2")
                .arg(m_mergerIndex)
                .arg(m_rows.size()));
}

void ConvertingViewCtrl::mediaConvertProgressTask(IM_ConvertTask &task)
{
    if (replayOnMainThread(task, &ConvertingViewCtrl::mediaConvertProgressTask) || &task != m_mergerTask.get())
        return;
    // Once the last source is finished the index equals the row count, and progress arriving after
    // that has no row to go to.
    if (m_mergerIndex < 0 || m_mergerIndex >= m_rows.size()) {
        IM_Logger::error(
            QStringLiteral(
                "ConvertingViewCtrl::mediaConvertProgressTask _mergerIndex:%1 Out of Range mediaViewArr count:%2")
                .arg(m_mergerIndex)
                .arg(m_rows.size()));
        return;
    }
    // The row shows the percentage of the whole merge, while the badge gets what lies beyond the
    // finished sources: with 3 rows, 50 percent and one source finished, 0.5 * 3 - 1 = 0.5 of a
    // file.
    MediaItemViewCtr &row = *m_rows.at(m_mergerIndex);
    row.updateConvertProgress(task.progressPercent(), task.tmRemain());
    // The merge's progress is over all its sources: past the finished ones, the rest is the share of
    // the source being joined, so the launcher entry moves with the merge instead of by whole files.
    if (m_dock)
        m_dock->dockRunningProgress(
            std::max(task.progressPercent() / 100.0 * double(m_rows.size()) - double(m_mergerIndex), 0.0));
    // Whether acceleration is in use may become known only while the task runs, so the mark is set
    // here afterwards. It is never taken back here, and rows with several tracks do not get it.
    if (!row.isSmartCovert() && task.isAccelerate() && row.mediaItem() && !row.mediaItem()->mediaInfo().multiTrack)
        row.setIsSmartCovert(true);
}

void ConvertingViewCtrl::mediaConvertFinishOneFile(IM_ConvertTask &task)
{
    if (replayOnMainThread(task, &ConvertingViewCtrl::mediaConvertFinishOneFile) || &task != m_mergerTask.get())
        return;
    IM_Logger::info(
        QStringLiteral("ConvertingViewCtrl::mediaConvertFinishOneFile Enter MergerIndex:%1 mediaViewArr count:%2")
            .arg(m_mergerIndex)
            .arg(m_rows.size()));
    if (m_mergerIndex < 0 || m_mergerIndex >= m_rows.size()) {
        IM_Logger::error(
            QStringLiteral(
                "ConvertingViewCtrl::mediaConvertFinishOneFile _mergerIndex:%1 Out of Range mediaViewArr count:%2")
                .arg(m_mergerIndex)
                .arg(m_rows.size()));
        return;
    }
    // The finished row is kept before the index moves on. After the last source the index is one
    // past the end, which mediaConvertEndTask takes as a sign that no source was left unfinished.
    const MediaItemViewCtrPtr left = m_rows.at(m_mergerIndex);
    ++m_mergerIndex;
    left->setConverterStatus(Successful);
    if (m_mergerIndex < m_rows.size())
        m_rows.at(m_mergerIndex)->setConverterStatus(Converting);
    if (m_dock)
        m_dock->dockFinishOneTask();
    if (m_bAutoTest)
        IM_Logger::debug(
            QStringLiteral("AutoTest Log:%1 convert %2")
                .arg(task.outputFile(),
                     task.state() == IM_ConvertTask::Succeeded ? QStringLiteral("Success") : QStringLiteral("Failed")));
}

void ConvertingViewCtrl::mediaConvertEndTask(IM_ConvertTask &task)
{
    if (replayOnMainThread(task, &ConvertingViewCtrl::mediaConvertEndTask) || &task != m_mergerTask.get())
        return;
    // The task arrives as a reference, and this pointer keeps it valid to the end of the method
    // even if the delegate or deleteAllItem leads to m_mergerTask being cleared.
    const IM_ConvertTaskPtr keepTask = m_mergerTask;
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaConvertEndTask Enter MergerIndex:%1 mediaViewArr count:%2")
                        .arg(m_mergerIndex)
                        .arg(m_rows.size()));
    ++m_nConvertCount;
    if (task.isSupportAccelerate())
        IM_Logger::error(
            QStringLiteral("ConvertingViewCtrl::mediaConvertEndTask Merge Support Accelerate, And Accelerate is %1")
                .arg(task.isAccelerate() ? QStringLiteral("Successed") : QStringLiteral("Failed")));
    sendTaskEndEvents(task);
    // An index still in range means the merge stopped at that source, so that row takes its status
    // from how the task ended. Rows before it stay successful, and waiting ones after it are made
    // ready by mediaConvertAllEnd.
    if (m_mergerIndex >= 0 && m_mergerIndex < m_rows.size()) {
        IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaConvertEndTask Merger Over"));
        m_rows.at(m_mergerIndex)->setConverterStatus(fromMergeTaskState(task.state()));
    }
    switch (task.state()) {
    case IM_ConvertTask::Succeeded:
        sendResultEvent(task, QStringLiteral("Success"));
        if (m_delegate)
            m_delegate->convertingViewConverterFinish(*this, task);
        break;
    case IM_ConvertTask::Failed:
        sendResultEvent(task, QStringLiteral("Failed"));
        break;
    case IM_ConvertTask::Cancelled:
        sendResultEvent(task, QStringLiteral("Cancel"));
        break;
    default:
        break;
    }
    if (m_dock)
        m_dock->dockFinishAllTask();
    mediaConvertAllEnd();
    if (m_dock)
        m_dock->dockEndConvert();
    setMergeEnabledToDelegate(true);
    // The rows are deleted last, since the steps before still go through the list to restore
    // titles and states.
    if (task.state() == IM_ConvertTask::Succeeded) {
        checkAndSendTasksHaveFinished();
        if (setting("ConvertRemoveSrcFileItem"))
            deleteAllItem();
    }
}

// --- queue reports ---------------------------------------------------------------------------------

void ConvertingViewCtrl::mediaConvertMgrStartAllTasks(IM_ConvertTaskManager &) { }

void ConvertingViewCtrl::mediaConvertMgrStartTask(IM_ConvertTaskManager &, IM_ConvertTask &task)
{
    collectTaskStart(task, m_listType);
    const IM_MediaItemPtr item = task.mediaItem();
    if (auto *catalogue = EncFormatMgr::sharedManager();
        item && catalogue && !catalogue->setRecentlyFormatForID(item->formatId()))
        IM_Logger::error(
            QStringLiteral("ConvertingViewCtrl::mediaConvertMgrStartTask setRecentlyFormatForID:%1 return NULL")
                .arg(item->formatId()));
}

void ConvertingViewCtrl::mediaConvertMgrProgressTask(IM_ConvertTaskManager &manager, IM_ConvertTask &)
{
    reportRunningProgress(m_dock, manager);
}

void ConvertingViewCtrl::mediaConvertMgrEndTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task)
{
    if (task.isSupportAccelerate())
        IM_Logger::error(
            QStringLiteral("ConvertingViewCtrl::mediaConvertMgrEndTask Support Accelerate, And Accelerate is %1")
                .arg(task.isAccelerate() ? QStringLiteral("Successed") : QStringLiteral("Failed")));
    ++m_nConvertCount;
    sendTaskEndEvents(task);
    // A merge is reported through the mediaConvert… methods. The counter and usage events above
    // have been handled by now, but no row or badge is touched.
    if (m_blMegerVideo) {
        IM_Logger::error(
            QStringLiteral("ConvertingViewCtrl::mediaConvertMgrEndTask Merge don't use IM_ConvertTaskManager!"));
        return;
    }
    const MediaItemViewCtrPtr row = getMediaItemViewCtrlByTask(&task);
    // After a run of a single row the mark is taken off that row alone and merging is offered
    // again. In a run over the whole list this waits for mediaConvertMgrEndAllTasks, as other rows
    // may still be converting.
    if (!m_isConvertAllRuning) {
        if (row)
            row->setIsConvertOrBurn(false);
        setMergeEnabledToDelegate(true);
    }
    const int state = task.state();
    // Cancelled tasks are left to mediaConvertMgrCanceledTask, which makes the same call; counting
    // them here too would tell the badge about one task twice.
    if (state != IM_ConvertTask::Cancelled && m_dock)
        m_dock->dockFinishOneWithEndWhenAllFinished();
    reportRunningProgress(m_dock, manager);
    if (state == IM_ConvertTask::Succeeded) {
        sendResultEvent(task, QStringLiteral("Success"));
        // The delegate hears of the finished file before the row is removed below, so it still
        // finds the row in the list.
        if (m_delegate)
            m_delegate->convertingViewConverterFinish(*this, task);
        checkAndSendTasksHaveFinished();
        if (row && (setting("ConvertRemoveSrcFileItem") || m_listType == 2))
            mediaItemWillDeleteAsk(*row, false);
    } else if (state == IM_ConvertTask::Failed) {
        sendResultEvent(task, QStringLiteral("Failed"));
    }
    // A row deleted while it ran waits for its cancel; one whose output took its name before the cancel
    // reached it (listed as converted above), or that failed, ends otherwise: it leaves now.
    if (row && row->isWillDelete())
        mediaItemWillDelete(*row);
    // The row may have left the list by now, but the local pointer still holds it and its media
    // item for these events.
    if (row && row->hasCompressParam()) {
        if (state == IM_ConvertTask::Succeeded) {
            sendAnalytics(QStringLiteral("Comvert_Compress"), QStringLiteral("Success"));
            // The label joins the extension, the item's size, the encoded size and the two
            // bitrates: an item of 1920 by 1080 made into an MP4 of 1280 by 720, with rates 8000
            // and 2000, gives "MP4_1920*1080-1280*720_8000-2000". Without file information the
            // first rate is 0.
            const IM_MediaItemPtr item = row->mediaItem();
            if (item) {
                const tagEncodeParamEx &out = *item->encodeParam();
                const qint64 sourceRate = item->mediaFileInfo() ? item->mediaFileInfo()->bitrate : 0;
                sendAnalytics(
                    QStringLiteral("compress_info"),
                    OutputTitle::extensionOf(item->dstName()).toUpper()
                        + QStringLiteral("_%1*%2").arg(item->width()).arg(item->height())
                        + QStringLiteral("-%1*%2").arg(out.VideoParam.VideoWidth).arg(out.VideoParam.VideoHeight)
                        + QStringLiteral("_%1").arg(sourceRate)
                        + QStringLiteral("-%1").arg(out.VideoParam.VideoBitrate));
            }
        } else if (state == IM_ConvertTask::Failed) {
            sendAnalytics(QStringLiteral("Comvert_Compress"), QStringLiteral("Failed"));
        }
    }
}

void ConvertingViewCtrl::mediaConvertMgrCanceledTask(IM_ConvertTaskManager &manager, IM_ConvertTask &task)
{
    IM_Logger::debug(
        QStringLiteral("ConvertingViewCtrl::mediaConvertMgrCanceledTask Enter task state:%1").arg(task.state()));
    const MediaItemViewCtrPtr row = getMediaItemViewCtrlByTask(&task);
    if (row) {
        // A row whose deletion was asked for while it ran could not leave until its task stopped;
        // now it goes. Any other row stays and shows that it was cancelled.
        if (row->isWillDelete())
            mediaItemWillDelete(*row);
        else
            row->setConverterStatus(Canceled);
    }
    if (m_dock)
        m_dock->dockFinishOneWithEndWhenAllFinished();
    reportRunningProgress(m_dock, manager);
    sendResultEvent(task, QStringLiteral("Cancel"));
    if (row && row->hasCompressParam())
        sendAnalytics(QStringLiteral("Comvert_Compress"), QStringLiteral("Cancel"));
}

void ConvertingViewCtrl::mediaConvertMgrEndAllTasks(IM_ConvertTaskManager &)
{
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaConvertMgrEndAllTasks Enter"));
    // The end of the run comes first, so that merging is offered only after titles and marks are
    // back to normal.
    mediaConvertAllEnd();
    setMergeEnabledToDelegate(true);
}

void ConvertingViewCtrl::mediaConvertAllEnd()
{
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaConvertAllEnd Enter"));
    // The VR suffix was added last and so comes off first. "clip" became "clip_converted" and then
    // the VR title; this call brings back "clip_converted", and only then can
    // dealWithSameASSourcePath recognise the ending and cut it to "clip".
    removeVRSuffix2AllItem(m_rows);
    setIsConvertingOrBurn(false);
    resetMediaItemViewListStatus();
    setOperationLimitforConverting(false);
    dealWithSameASSourcePath();
    // Every run ends here, whatever its outcome: the system may sleep again.
    preventSleep(false);
    // The sound follows the end of a run whatever its result, also after a cancel. A player set
    // from outside replaces the built-in one.
    if (setting("GeneralAlertSound")) {
        if (m_playSound)
            m_playSound();
        else
            FinishedSound::play();
    }
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaConvertAllEnd Leave"));
}

MediaItemViewCtrPtr ConvertingViewCtrl::mediaItemViewCtrlForTask(const IM_ConvertTask *task) const
{
    if (!task)
        return nullptr;
    // Tasks are compared by address. A row that has given up its task, or a merge whose rows have
    // none, gives null, and callers must allow for it.
    for (const auto &row : m_rows) {
        if (row->converterItem().get() == task)
            return row;
    }
    return nullptr;
}

MediaItemViewCtrPtr ConvertingViewCtrl::getMediaItemViewCtrlByTask(const IM_ConvertTask *task) const
{
    if (!task)
        return nullptr;
    MediaItemViewCtrPtr row = mediaItemViewCtrlForTask(task);
    // The search itself is silent; this variant logs a miss, for reports where a row is expected.
    if (!row)
        IM_Logger::error(
            QStringLiteral("ConvertingViewCtrl::getMediaItemViewCtrlByTask Not find mediaItemViewCtrl with task:%1")
                .arg(task->outputFile()));
    return row;
}

// --- usage events ----------------------------------------------------------------------------------

void ConvertingViewCtrl::sendTaskEndEvents(const IM_ConvertTask &task)
{
    const IM_MediaItemPtr item = task.mediaItem();
    // Without a sender the events would go nowhere, so they are not even put together.
    if (!item || !m_analytics)
        return;
    for (const auto &[action, label] : ConvertAnalytics::usageEvents(*item, task.isAccelerate()))
        sendAnalytics(action, label);
}

void ConvertingViewCtrl::sendResultEvent(const IM_ConvertTask &task, const QString &label)
{
    const IM_MediaItemPtr item = task.mediaItem();
    sendAnalytics(ConvertAnalytics::resultAction(item.get()), label);
    // Success is 1, failure 2 and any other label 3, which here means cancelled; collectTaskStart
    // sends 0 when a conversion begins. A new label would count as a cancel unless it is added
    // here.
    const int state = label == QLatin1String("Success") ? 1 : (label == QLatin1String("Failed") ? 2 : 3);
    KPXGaCollectManager::collectConvertStateDesMediaExtension(
        state, item ? OutputTitle::extensionOf(item->dstName()) : QString(), ConvertAnalytics::sceneOfList(m_listType));
}
