// The list itself: creation, adding and removing rows, selection, list-level state, the default
// output format and the messages of the rows. The conversion driver, the format application, adding
// media and the test mode are in the ConvertingViewCtrl+*.cpp files.
#include "ConvertingViewCtrl.h"

#include "FormatItemFormatSelector.h"

#include "ConvertDialogs.h"
#include "ConvertDockProgress.h"
#include "ConverterStatus.h"
#include "ConvertingViewCtrlDelegate.h"
#include "EnCodecParamsManager.h"
#include "EncFormatMgr.h"
#include "FourCC.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "OutputTitle.h"
#include "QelTranscodeKit.h"
#include "SleepInhibitor.h"
#include "UserDefaults.h"
#include "ZQMediaFileInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

// The stored observer tokens belong to this list, and the handlers capture it directly, so a token
// must not outlive it. The two handlers that change rows pass on through dispatchOnMainThread with
// a QPointer, because the list may be gone by the time the call runs. The quit handler calls
// applicationWillQuit() directly, so the tasks are dealt with before the post returns.
ConvertingViewCtrl::ConvertingViewCtrl(int listType, QObject *parent)
    : QObject(parent)
    , m_listType(listType)
    , m_convertTaskManager(QelTranscodeKit::createConvertTaskManager(this))
{
    auto &center = NotificationCenter::defaultCenter();
    m_formatRemovedObserver = center.addObserver(
        QStringLiteral("CustomFormatItemDidRemoveNotification"), nullptr, [this](const Notification &n) {
            const int removed = n.userInfo.value(QStringLiteral("RemovedFormatItemId")).toInt();
            const int replacement = n.userInfo.value(QStringLiteral("DefaultFormatItemId")).toInt();
            QPointer<ConvertingViewCtrl> self(this);
            dispatchOnMainThread([self, removed, replacement] {
                if (self)
                    self->formatCustomDidDelete(removed, replacement);
            });
        });
    m_discEjectObserver = center.addObserver(
        QStringLiteral("AutoLoadDVDCtrDidDetectDVDQuitNotification"), nullptr, [this](const Notification &n) {
            const QString path = n.userInfo.value(QStringLiteral("path")).toString();
            QPointer<ConvertingViewCtrl> self(this);
            dispatchOnMainThread([self, path] {
                if (self)
                    self->deleteItemsForDVDQuitNofificaion(path);
            });
        });
    // Posted on the main thread while the application ends; handled inside the post.
    m_quitObserver = center.addObserver(QStringLiteral("AppWillQuitNotification"), nullptr,
                                        [this](const Notification &) { applicationWillQuit(); });
    // Called for its side effect: it loads the stored format into m_defaultFormatID, which
    // insertRow reads for every row outside the edit list.
    getDefaultFormatID();
}

ConvertingViewCtrl::~ConvertingViewCtrl()
{
    // The observers go first, so that no notification reaches a list that is already being taken
    // apart.
    m_formatRemovedObserver.reset();
    m_discEjectObserver.reset();
    m_quitObserver.reset();
    // Rows may outlive the list (someone still holds one): they must not call back into it.
    for (const auto &row : std::as_const(m_rows))
        row->setDelegate(nullptr);
    // The merge task is shared and may live on elsewhere, so the list has to withdraw as its
    // delegate here.
    if (m_mergerTask)
        m_mergerTask->removeDelegate(this);
    // The queue goes first; destroying the tasks it held stops their workers and removes partial
    // outputs.
    m_convertTaskManager.reset();
}

// Taking shared_ptr<const void> lets one method hold rows and tasks alike, each still destroyed by
// its own deleter. deleteTaskWithItem relies on it: the deletion may have been started by the row
// itself, whose method must be able to return before the row is freed.
void ConvertingViewCtrl::releaseLater(std::shared_ptr<const void> keep)
{
    // Whoever is still on the stack with this object finishes first.
    QTimer::singleShot(0, &m_releaseContext, [keep = std::move(keep)] { (void)keep; });
}

// Callers need no null test: without installed dialogs the silent set answers the questions.
ConvertDialogs &ConvertingViewCtrl::dialogs() const
{
    return m_dialogs ? *m_dialogs : ConvertDialogs::silent();
}

// The English text doubles as the lookup key for the translation, so the log stays in English
// whatever language the user sees.
void ConvertingViewCtrl::showMessage(const QString &englishText) const
{
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl message: %1").arg(englishText));
    dialogs().showMessage(Localizer::string(englishText));
}

void ConvertingViewCtrl::sendAnalytics(const QString &action, const QString &label) const
{
    if (m_analytics)
        m_analytics(ConvertAnalytics::kCategory, action, label, 0);
}

// Compares addresses, so it answers for this very row object. Null means the row is not listed,
// which the handlers use as their signal to do nothing. Holding the returned pointer also keeps
// the row alive while the caller takes it out of m_rows.
MediaItemViewCtrPtr ConvertingViewCtrl::rowPtr(const MediaItemViewCtr &row) const
{
    for (const auto &candidate : m_rows) {
        if (candidate.get() == &row)
            return candidate;
    }
    return nullptr;
}

// Null gives -1 like any unlisted row; selectedRows() counts on that for selected rows that have
// since been destroyed.
qsizetype ConvertingViewCtrl::indexOfRow(const MediaItemViewCtr *row) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).get() == row)
            return i;
    }
    return -1;
}

MediaItemViewCtrPtr ConvertingViewCtrl::findMediaItemByItem(const IM_MediaItem *item) const
{
    for (const auto &row : m_rows) {
        if (row->mediaItem().get() == item)
            return row;
    }
    return nullptr;
}

// The match is a case-sensitive substring test on the whole path, folder names included. An empty
// text therefore finds every row that has a media item.
ConvertingViewCtrl::Rows ConvertingViewCtrl::findItemsByFilePath(const QString &text) const
{
    Rows found;
    for (const auto &row : m_rows) {
        if (row->mediaItem() && row->mediaItem()->mediaPath().contains(text))
            found << row;
    }
    return found;
}

// --- adding rows -----------------------------------------------------------------------------------

void ConvertingViewCtrl::addMediaFiles(const IM_MediaItemList &items)
{
    insertMediaFiles(items, -1, false);
}

// Queues the items as one job and starts it only if no other job waits. With 25 items or fewer the
// job is completed before the call returns; with 60, the first turn makes at most 25 rows and
// timers bring in the rest.
void ConvertingViewCtrl::insertMediaFiles(const IM_MediaItemList &items, qsizetype index, bool hasEdited)
{
    // A list whose first entry is null counts as empty, while later null entries are just skipped.
    // With nothing to insert, the table is still refreshed and the last row selected, but
    // rowsInsertionFinished() is not emitted. If an earlier job is still going, its own end does
    // the refresh and selection.
    if (items.isEmpty() || !items.first()) {
        if (m_pendingInsertions.isEmpty()) {
            refreshConvertingTableview();
            updateSelectedRow(m_rows.size() - 1);
        }
        return;
    }

    // A deinterlace choice made for the list carries over to what joins it.
    auto &defaults = UserDefaults::standard();
    if (defaults.boolForKey(QStringLiteral("ApplyDeinterlaceToAll")) && !m_rows.isEmpty()
        && m_rows.first()->mediaItem()) {
        const int deinterlace = m_rows.first()->mediaItem()->effect().deinterlace;
        for (const auto &item : items) {
            if (item)
                item->effect().deinterlace = deinterlace;
        }
    }

    // An appending job keeps -1 rather than the present row count, so its rows go to the end as it
    // stands when each one is made.
    const bool append = index < 0 || index >= m_rows.size();
    m_pendingInsertions.append({items, 0, append ? -1 : index, hasEdited});
    // An insertion under way takes this one up after its own rows.
    if (m_pendingInsertions.size() == 1)
        insertPendingRows(items.size() <= kRowsPerTurn);
}

void ConvertingViewCtrl::insertPendingRows(bool all)
{
    // Read once per turn, so the rows made in one turn agree on whether metadata is allowed.
    const bool allowMeta = allowMetadata();
    qsizetype made = 0;
    QElapsedTimer clock;
    clock.start();
    // A turn ends after kRowsPerTurn rows or kRowTurnBudgetMs, whichever comes first: rows whose making
    // is slow (a source folder of hundreds of files looked through for subtitles, a loaded machine) come
    // fewer at a time.
    while (!m_pendingInsertions.isEmpty()
           && (all || (made < kRowsPerTurn && (made == 0 || clock.elapsed() < kRowTurnBudgetMs)))) {
        // The test on made == 0 in the loop condition guarantees at least one row per turn,
        // however slow it is; otherwise an exhausted budget could keep the insertion from
        // advancing.
        PendingInsertion &job = m_pendingInsertions.first();
        if (job.next >= job.items.size()) {
            m_pendingInsertions.removeFirst();
            continue;
        }
        // The cursor moves on before the row is made, so a null entry is passed over without being
        // looked at again. Null entries do not count towards the turn's limit.
        const IM_MediaItemPtr item = job.items.at(job.next++);
        if (!item)
            continue;
        // Rows removed meanwhile may have left the index past the end.
        if (job.position > m_rows.size())
            job.position = m_rows.size();
        insertRow(item, job.position, job.hasEdited, allowMeta);
        // Moving the position along keeps the items in their given order: three items inserted at
        // 2 land at 2, 3 and 4. An appending job stays at -1.
        if (job.position >= 0)
            ++job.position;
        ++made;
    }
    // Drop jobs whose rows are all in, so that "still inserting" means rows really wait.
    while (!m_pendingInsertions.isEmpty()
           && m_pendingInsertions.first().next >= m_pendingInsertions.first().items.size())
        m_pendingInsertions.removeFirst();
    // Runs after every turn, so the rows made so far show up while others still wait.
    refreshConvertingTableview();
    if (!m_pendingInsertions.isEmpty()) {
        // A timer rather than a posted call: the next chunk waits behind input, paints and other
        // timers instead of running in the same pass of the event loop.
        QTimer::singleShot(1, Qt::PreciseTimer, this, [this] { insertPendingRows(false); });
        return;
    }
    // The selection is set and the end announced only once no job is left, so several queued
    // insertions share one rowsInsertionFinished().
    if (!m_rows.isEmpty())
        updateSelectedRow(m_rows.size() - 1);
    Q_EMIT rowsInsertionFinished();
}

// Builds a row completely before it enters m_rows. Until then the title search does not count it,
// and handlers that look the row up with rowPtr() ignore its messages. It neither refreshes the
// table nor selects anything; insertPendingRows does that once per turn.
void ConvertingViewCtrl::insertRow(const IM_MediaItemPtr &item, qsizetype position, bool hasEdited, bool allowMeta)
{
    // The title comes from the first source that is not empty: the output title, the display name,
    // then the file name without its last suffix ("a.b.mkv" gives "a.b"). Cleaning comes before
    // the search for a free title, since two different titles may become equal once cleaned.
    QString title = item->dstTitle();
    if (title.isEmpty())
        title = item->displayName();
    if (title.isEmpty())
        title = QFileInfo(item->mediaPath()).completeBaseName();
    title = getUnUsedTitle(OutputTitle::sanitized(title));
    item->setDstTitle(title);

    auto row = MediaItemViewCtr::create(item);
    // Only the conversion list can offer metadata; the edit and burn lists switch it off whatever
    // allowMeta says.
    if (m_listType == 2) {
        row->setIsEdit(true);
        row->setAllowMetadata(false);
    } else if (m_listType == 1) {
        row->setIsBurn(true);
        row->setAllowMetadata(false);
    } else {
        row->setIsBurn(false);
        row->setAllowMetadata(allowMeta);
    }
    item->setValue(QStringLiteral("IsBurn"), m_listType == 1);
    row->setDelegate(this);
    if (m_listType == 0)
        row->setMergerAll(m_blMegerVideo);

    if (!row->isInitSubtitle()) {
        row->initSubtitleStreams();
        // The subtitle kind is reported only for the conversion list and only when a load type is
        // set. Files with neither internal nor external subtitles send nothing.
        if (!m_strLoadType.isEmpty() && m_listType == 0) {
            const bool inner = item->mediaInfo().subtitleStreamCount() > 0;
            const bool outer = !item->externalSubtitlePathArray().isEmpty();
            if (inner || outer)
                sendAnalytics(QStringLiteral("LoadSubtitleType"),
                              inner && outer ? QStringLiteral("Both")
                                             : (inner ? QStringLiteral("Internal") : QStringLiteral("External")));
        }
    }

    int formatID = m_defaultFormatID;
    // The edit list picks a format to suit each file instead of using the list's default. A
    // negative result means none was found, and the fallback then depends on whether the item has
    // video.
    if (m_listType == 2) {
        formatID = smartFitFormatID(*row);
        if (formatID < 0) {
            IM_Logger::error(QStringLiteral("ConvertingViewCtrl::insertMediaFiles GetSmartFitFormat Failed!"));
            formatID = item->hasVideo() ? EncFormatMgr::kDefaultFormatID : EncFormatMgr::kAudioFallbackFormatID;
        }
        IM_Logger::info(QStringLiteral("ConvertingViewCtrl::insertMediaFiles Use SmartFit FormatID:%1").arg(formatID));
    }
    setConverterFormat(*row, formatID);
    // Written again after the format has been applied, so that the title found free above is the
    // one that stands.
    OutputTitle::setTitle(*item, title);

    row->setMergerAll(m_blMegerVideo);
    if (hasEdited)
        row->setHasEdited();
    // An item that already has a picture keeps it; otherwise a thumbnail path remembered for the
    // same media path is reused.
    if (item->image().isNull()) {
        const QString thumbnail = m_thumbnailDic.value(item->mediaPath());
        if (!thumbnail.isEmpty()) {
            row->setThunmbnailPath(thumbnail);
            item->setThumbnailPath(thumbnail);
        }
    }
    if (position < 0 || position >= m_rows.size())
        m_rows.append(row);
    else
        m_rows.insert(position, row);
    sendInsertAnalytics(*item);
}

QString ConvertingViewCtrl::getUnUsedTitle(const QString &title) const
{
    return getUnUsedTitleForRow(title, nullptr);
}

// The given row is left out of the comparison, so a row may keep the title it already has. With
// null every listed row counts, as is right for a row not yet in the list.
QString ConvertingViewCtrl::getUnUsedTitleForRow(const QString &title, const MediaItemViewCtr *row) const
{
    return OutputTitle::unusedTitle(
        title, [this, row](const QString &candidate) { return existsOutputFileTitle(candidate, row); });
}

// Compares with the display names of the rows, exactly and case-sensitively. It does not look at
// files on disk.
bool ConvertingViewCtrl::existsOutputFileTitle(const QString &title, const MediaItemViewCtr *row) const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const MediaItemViewCtrPtr &other) {
        return other.get() != row && other->displayName() == title;
    });
}

// Sends nothing unless a sender is installed, a load type is set and this is the conversion list.
// It reads the item's final title, so insertRow calls it last.
void ConvertingViewCtrl::sendInsertAnalytics(const IM_MediaItem &item)
{
    if (!m_analytics || m_strLoadType.isEmpty() || m_listType != 0)
        return;
    const bool dvd = m_strLoadType == QLatin1String("DVD");
    const QString path = item.mediaPath();
    const ZQProgramInfo *program = item.programInfo();

    // The codec names of new sources are only gathered in the first week after an install or update.
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    // The age is taken from the executable's modification time; 604800 seconds are seven days.
    if (executable.exists() && executable.lastModified().secsTo(QDateTime::currentDateTime()) < 604800) {
        // The label grows from left to right: suffix in capitals, video codec, audio codec, title.
        // A stream kind the file lacks leaves its part out, and only the first stream of each kind
        // is named.
        QString label = dvd ? QStringLiteral("DVD") : QFileInfo(path).suffix().toUpper();
        if (program && !program->videoStreamInfos.isEmpty())
            label += QLatin1Char('_') + FourCCToString(program->videoStreamInfos.first().fourCC);
        if (program && !program->audioStreamInfos.isEmpty())
            label += QLatin1Char('_') + FourCCToString(program->audioStreamInfos.first().fourCC);
        QString title = item.dstTitle();
        if (dvd && title.count(QLatin1Char('_')) >= 3) {
            // Cuts a disc title at its third underscore from the end: "Disc_A_1_2_3" becomes
            // "Disc_A". Each search starts one character before the last hit, and the count of
            // three checked above ensures that every search finds one.
            qsizetype at = title.size();
            for (int i = 0; i < 3; ++i)
                at = title.lastIndexOf(QLatin1Char('_'), at - 1);
            title = title.left(at);
        }
        sendAnalytics(QStringLiteral("ConvertFileCodeName"), label + QLatin1Char('_') + title);
    }

    QString state = m_strLoadType;
    qint64 bytes = 0;
    if (dvd) {
        state += QStringLiteral("_D_DVD");
        bytes = QFileInfo(QFileInfo(path).path()).size();
    } else {
        state += (item.hasVideo() ? QStringLiteral("_V_") : QStringLiteral("_A_")) + QFileInfo(path).suffix().toLower();
        bytes = QFileInfo(path).size();
    }
    // The size class is chosen from mebibytes: 734003200 bytes are passed as 700.0.
    sendAnalytics(QStringLiteral("LoadTypeState"),
                  state + ConvertAnalytics::sizeClass(double(bytes) / 1024.0 / 1024.0) + QStringLiteral("_S"));
    const int audioStreams = program ? int(program->audioStreamInfos.size()) : 0;
    if (audioStreams > 0)
        sendAnalytics(QStringLiteral("LoadAudioType"), QString::number(audioStreams));
}

// --- removing rows ---------------------------------------------------------------------------------

void ConvertingViewCtrl::mediaItemWillDelete(MediaItemViewCtr &row)
{
    mediaItemWillDeleteAsk(row, true);
}

// Decides how a row may leave. During a merge run it stays; with a started task it is marked and
// cancelled, and leaves later; otherwise it goes at once through mediaItemDidDelete. A row that is
// not in the list is ignored.
void ConvertingViewCtrl::mediaItemWillDeleteAsk(MediaItemViewCtr &row, bool ask)
{
    const MediaItemViewCtrPtr keep = rowPtr(row);
    if (!keep)
        return;
    if (m_blMegerVideo) {
        // The merge cursor walks the rows by index: none may leave while the merge runs.
        if (m_mergerTask && !m_mergerTask->isStop()) {
            IM_Logger::info(
                QStringLiteral("ConvertingViewCtrl::mediaItemWillDelete a merge is running; the row stays"));
            return;
        }
        mediaItemDidDelete(row);
        return;
    }
    const IM_ConvertTaskPtr task = row.converterItem();
    // A task still in Created has not begun, so there is no cancellation to wait for. Its row
    // takes the direct way out below, and deleteTaskWithItem takes the task off the queue.
    if (task && !task->isStop() && task->state() != IM_ConvertTask::Created) {
        IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaItemWillDelete Will delete item after stop"));
        // Only an active task needs the user's yes; a paused one is cancelled without a question.
        if (task->isActive() && ask && !isDeleteByAskWhenRunning())
            return;
        // The state is read afresh here because the task may have moved on while the question was
        // open. A task neither active nor paused leaves the row where it is.
        if (!task->isActive() && !task->isPaused()) {
            IM_Logger::error(QStringLiteral("ConvertingViewCtrl::mediaItemWillDelete Task Convert State:%1 is error!")
                                 .arg(task->state()));
            return;
        }
        // Both marks are set before cancel(), so they are in place whenever the engine's report
        // arrives.
        row.setWillDelete();
        row.setConverterStatus(ConverterStatus::Deleting);
        // The row leaves when the engine reports the cancellation (mediaConvertMgrCanceledTask).
        task->cancel();
        return;
    }
    // A waiting row leaves without going through the cancellation above, so the dock progress is
    // told here that one item fewer is to come.
    if (row.isWaiting() && m_dock)
        m_dock->dockFinishOneWithEndWhenAllFinished();
    mediaItemDidDelete(row);
}

// Removes the row at once and settles the selection: other selected rows stay selected, and if
// there are none, a neighbour is chosen. Running tasks should come through mediaItemWillDeleteAsk,
// which cancels them first.
void ConvertingViewCtrl::mediaItemDidDelete(MediaItemViewCtr &row)
{
    const MediaItemViewCtrPtr keep = rowPtr(row);
    if (!keep)
        return;
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaItemDidDelete Enter mediaItem:%1")
                        .arg(row.mediaItem() ? row.mediaItem()->mediaPath() : QString()));
    // Collected before the removal, leaving out rows that have been destroyed in the meantime.
    QList<QPointer<MediaItemViewCtr>> others;
    for (const auto &selected : std::as_const(m_selection)) {
        if (selected && selected.data() != &row)
            others << selected;
    }
    if (others.isEmpty()) {
        // The index has to be read while the row is still listed. After the removal the same index
        // names the row that followed; if the last of five rows goes, index 4 is clamped to 3.
        const qsizetype formerIndex = indexOfRow(&row);
        deleteTaskWithItem(row);
        updateSelectedRow(formerIndex);
        refreshConvertingTableview();
        IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaItemDidDelete Leave 1"));
    } else {
        deleteTaskWithItem(row);
        m_selection = others;
        // Needed here because m_selection is assigned directly; in the other branch
        // updateSelectedRow emits the signal through setSelectedRows.
        Q_EMIT selectionChanged();
        refreshConvertingTableview();
        IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaItemDidDelete Leave 2"));
    }
}

// Takes out the row with its task, play position, test folder and selection entries. It emits no
// signal and does not refresh, so callers must do both afterwards; that lets the disc removal drop
// many rows with one refresh.
void ConvertingViewCtrl::deleteTaskWithItem(MediaItemViewCtr &row)
{
    const MediaItemViewCtrPtr keep = rowPtr(row);
    if (!keep)
        return;
    if (!deleteConvertTaskWithItem(row)) {
        // A row never leaves with its conversion still going: stop it and take it off the queue.
        if (const IM_ConvertTaskPtr task = row.converterItem()) {
            // The row stops listening before the task leaves the queue, so reports caused by the
            // removal no longer reach it. The task itself is released on a later turn, as its own
            // code may still be on the stack.
            task->removeDelegate(&row);
            row.setConverterItem(nullptr);
            m_convertTaskManager->removeTask(task);
            releaseLater(task);
        }
    }
    const qsizetype index = indexOfRow(&row);
    // Keeps m_playIndex on the same row: with row 3 playing, removing row 1 makes it 2. If the
    // playing row itself goes, the index steps back by one, so nextMediaItem() moves on to the row
    // that followed it.
    if (index < m_playIndex) {
        --m_playIndex;
    } else if (index == m_playIndex) {
        m_playIndex = index - 1;
        m_deletePlayingItem = true;
    }
    m_rows.removeAt(index);
    // The table is keyed by the item's address. The entry must go with the row, or a later item
    // created at the same address would find it.
    if (row.mediaItem())
        m_autoTestOutputDir.remove(row.mediaItem().get());
    m_selection.removeAll(QPointer<MediaItemViewCtr>(&row));
    if (m_seleteItemCtrl == &row)
        m_seleteItemCtrl.clear();
    // The row lives on until the event loop's next turn, or longer if someone holds it, and must
    // not send messages to the list meanwhile.
    row.setDelegate(nullptr);
    releaseLater(keep);
}

// Asks at most once, then removes each row without a further question. Rows with a started task
// are only cancelled here, so the list may not be empty on return.
void ConvertingViewCtrl::deleteAllItem()
{
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::deleteAllItem Enter"));
    const bool busy = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const MediaItemViewCtrPtr &row) {
        return row->isWaiting() || (row->converterItem() && row->converterItem()->isActive());
    });
    if (busy
        && dialogs().question(Localizer::string(QStringLiteral("Are you sure you want to delete all item(s)?")),
                              Localizer::string(QStringLiteral("Delete")), Localizer::string(QStringLiteral("Cancel")))
            != 1)
        return;
    // A copy is walked because each removal changes m_rows.
    const Rows rows = m_rows;
    for (const auto &row : rows)
        mediaItemWillDeleteAsk(*row, false);
}

// Unlike mediaItemWillDeleteAsk, this removes the matching rows directly and does not wait for a
// cancellation report. At most one question covers them all, and a refusal keeps every row.
void ConvertingViewCtrl::deleteItemsForDVDQuitNofificaion(const QString &discPath)
{
    if (discPath.isEmpty())
        return;
    // Only what lies on that disc: "/media/DISC" must not take "/media/DISC2" with it.
    const QString prefix = discPath.endsWith(QLatin1Char('/')) ? discPath : discPath + QLatin1Char('/');
    Rows matching;
    for (const auto &row : std::as_const(m_rows)) {
        const QString path = row->mediaItem() ? row->mediaItem()->mediaPath() : QString();
        if (path == discPath || path.startsWith(prefix))
            matching << row;
    }
    if (matching.isEmpty())
        return;
    const bool busy = std::any_of(matching.cbegin(), matching.cend(), [](const MediaItemViewCtrPtr &row) {
        return ConverterStatus::isBusy(row->converterStatus());
    });
    if (busy && !isDeleteByAskWhenRunning())
        return;
    // Both are recorded before any row goes: the indexes say where the selection was, the pointers
    // which rows were selected.
    const QList<int> formerSelection = selectedRows();
    QList<QPointer<MediaItemViewCtr>> remembered = m_selection;
    for (const auto &row : matching) {
        deleteTaskWithItem(*row);
        remembered.removeAll(QPointer<MediaItemViewCtr>(row.get()));
    }
    remembered.removeAll(QPointer<MediaItemViewCtr>());
    if (!m_rows.isEmpty()) {
        // Exactly one row is selected afterwards if possible: the first remembered one that is
        // still listed, else the row now at the first former index. With five rows and row 2
        // selected, removing rows 2 and 3 selects the former row 4. If that index is now past the
        // end, nothing is selected.
        if (!remembered.isEmpty()) {
            m_selection = {remembered.first()};
        } else if (!formerSelection.isEmpty() && formerSelection.first() < m_rows.size()) {
            m_selection = {QPointer<MediaItemViewCtr>(m_rows.at(formerSelection.first()).get())};
        }
        Q_EMIT selectionChanged();
    }
    refreshConvertingTableview();
}

// An answer of 1 stands for "Delete"; any other answer keeps the rows.
bool ConvertingViewCtrl::isDeleteByAskWhenRunning()
{
    return dialogs().question(
               Localizer::string(QStringLiteral("Are you sure you want to delete the item(s) from the list?")),
               Localizer::string(QStringLiteral("Delete")), Localizer::string(QStringLiteral("Cancel")))
        == 1;
}

// --- selection -------------------------------------------------------------------------------------

QList<int> ConvertingViewCtrl::selectedRows() const
{
    QList<int> indexes;
    for (const auto &row : m_selection) {
        const qsizetype index = indexOfRow(row.data());
        if (index >= 0)
            indexes << int(index);
    }
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void ConvertingViewCtrl::setSelectedRows(const QList<int> &rows)
{
    // Indexes outside the list are ignored, and the given order is kept in m_selection. The signal
    // is sent even when the selection ends up the same.
    m_selection.clear();
    for (const int index : rows) {
        if (index >= 0 && index < m_rows.size())
            m_selection << QPointer<MediaItemViewCtr>(m_rows.at(index).get());
    }
    Q_EMIT selectionChanged();
}

void ConvertingViewCtrl::updateSelectedRow(qsizetype index)
{
    // The check must come before the clamp: with no rows the upper bound would be -1, below the
    // lower one, which std::clamp does not allow.
    if (m_rows.isEmpty())
        return;
    index = std::clamp<qsizetype>(index, 0, m_rows.size() - 1);
    setSelectedRows({int(index)});
}

namespace {

// One matching row is enough, so a mixed selection can allow several actions at once, such as
// pause and resume. An empty selection allows none.
template<typename Pred> bool anySelected(const ConvertingViewCtrl &list, Pred pred)
{
    for (const int index : list.selectedRows()) {
        if (pred(*list.rowAt(index)))
            return true;
    }
    return false;
}

} // namespace

// In the edit list a row must also have been edited. A row without a task qualifies as it is; one
// with a task must be startable again.
bool ConvertingViewCtrl::isSelectItemsCanConvert() const
{
    const bool editList = m_listType == 2;
    return anySelected(*this, [editList](const MediaItemViewCtr &row) {
        return !(editList && !row.hasEdited()) && (!row.converterItem() || row.isStartable());
    });
}

// A queued task that has not started yet can be paused too, as long as it is neither stopped nor
// paused.
bool ConvertingViewCtrl::isSelectItemsCanPause() const
{
    return anySelected(*this, [](const MediaItemViewCtr &row) {
        const auto task = row.converterItem();
        return task && !task->isStop() && !task->isPaused();
    });
}

bool ConvertingViewCtrl::isSelectItemsCanResume() const
{
    return anySelected(*this, [](const MediaItemViewCtr &row) {
        const auto task = row.converterItem();
        return task && task->isPaused();
    });
}

// Any task bars renaming, including that of a finished row, until the task has been taken off the
// row.
bool ConvertingViewCtrl::isSelectItemsCanRename() const
{
    return anySelected(*this, [](const MediaItemViewCtr &row) { return !row.converterItem(); });
}

bool ConvertingViewCtrl::isSelectItemsHasFinished() const
{
    return anySelected(*this, [](const MediaItemViewCtr &row) {
        const auto task = row.converterItem();
        return task && task->state() == IM_ConvertTask::Succeeded;
    });
}

// --- list state ------------------------------------------------------------------------------------

bool ConvertingViewCtrl::isHasTask() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const MediaItemViewCtrPtr &row) {
        return row->isWaiting() || row->isRunning() || row->isPaused();
    });
}

// Waiting and paused rows hold the notification back just as running ones do; finished rows do
// not.
void ConvertingViewCtrl::checkAndSendTasksHaveFinished()
{
    if (isHasTask())
        return;
    IM_Logger::info(QStringLiteral("postNotificationName:TimeForScheduledTask"));
    NotificationCenter::defaultCenter().post(QStringLiteral("TimeForScheduledTask"));
}

// The edit list keeps this choice under a key of its own, apart from the other lists.
bool ConvertingViewCtrl::isSamePathAsSource() const
{
    return UserDefaults::standard().boolForKey(m_listType == 2 ? QStringLiteral("ConvertEditedSameAsSource")
                                                               : QStringLiteral("ConvertSameAsSource"));
}

bool ConvertingViewCtrl::isHaveDiscDVDItem() const
{
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const MediaItemViewCtrPtr &row) {
        const auto *ifo = row->mediaItem() ? row->mediaItem()->ifoFileInfo() : nullptr;
        return ifo && ifo->isDiskDVD;
    });
}

// Metadata is allowed unless a switch is installed and says otherwise.
bool ConvertingViewCtrl::allowMetadata() const
{
    return !(m_riskSwitch && m_riskSwitch());
}

// The flag also decides whether mediaitemShouldChange lets rows be changed; passing it to each row
// keeps them in step with it.
void ConvertingViewCtrl::setIsConvertingOrBurn(bool running)
{
    IM_Logger::info(QStringLiteral("isConvertingOrBurn == %1").arg(running ? 1 : 0));
    m_isConvertAllRuning = running;
    for (const auto &row : std::as_const(m_rows))
        row->setIsConvertOrBurn(running);
}

// m_blMegerVideo is set first, so that a row calling back sees the new mode. The loop runs over a
// copy, which a change to m_rows during such a call cannot disturb.
void ConvertingViewCtrl::setMergerAll(bool merge)
{
    m_blMegerVideo = merge;
    const Rows rows = m_rows;
    for (const auto &row : rows)
        row->setMergerAll(merge);
}

void ConvertingViewCtrl::dataCollectConvertCount()
{
    sendAnalytics(QStringLiteral("ConvertFileCount"), QString::number(m_nConvertCount));
}

void ConvertingViewCtrl::refreshConvertingTableview()
{
    const qsizetype count = m_rows.size();
    // Tells each row its place: 3 for the only row, 0 for the first, 2 for the last and 1 for
    // those between. Four rows get 0, 1, 1, 2. It has to be worked out again after each change,
    // because a neighbour's place can change too.
    for (qsizetype i = 0; i < count; ++i)
        m_rows.at(i)->setMediaItemType(count == 1 ? 3 : (i == 0 ? 0 : (i == count - 1 ? 2 : 1)));
    Q_EMIT rowsRefreshed();
    if (m_delegate)
        m_delegate->convertingViewRefreshed(*this);
}

// --- player navigation -----------------------------------------------------------------------------

bool ConvertingViewCtrl::nextPlayItemEnabled() const
{
    return !m_rows.isEmpty() && m_playIndex >= 0 && m_playIndex < m_rows.size() - 1;
}

IM_MediaItemPtr ConvertingViewCtrl::nextMediaItem()
{
    if (m_rows.isEmpty()) {
        IM_Logger::error(QStringLiteral("nextMediaItem nextMediaItem:the list is empty"));
        return nullptr;
    }
    // With three rows, 2 leads to 3 and wraps to 0, and the initial -1 leads to 0. The new index
    // is stored, so each call moves on by one. The range check also covers an index set from
    // outside.
    qint64 index = m_playIndex + 1;
    if (index >= m_rows.size() || index < 0)
        index = 0;
    m_playIndex = index;
    return m_rows.at(index)->mediaItem();
}

IM_MediaItemPtr ConvertingViewCtrl::prevMediaItem()
{
    if (m_rows.isEmpty()) {
        IM_Logger::error(QStringLiteral("prevMediaItem prevMediaItem:the list is empty"));
        return nullptr;
    }
    // With three rows, 0 leads to -1 and wraps to 2. From -1, when nothing has been played, it
    // also goes to the last row.
    qint64 index = m_playIndex - 1;
    if (index < 0 || index >= m_rows.size())
        index = m_rows.size() - 1;
    m_playIndex = index;
    return m_rows.at(index)->mediaItem();
}

// --- default format --------------------------------------------------------------------------------

QString ConvertingViewCtrl::lastUsedFormatKey()
{
    return EnCodecParamsManager::lastUsedFormatIDKey();
}

QString ConvertingViewCtrl::convertAllFormatKey()
{
    return EnCodecParamsManager::keyPrefix() + QStringLiteral("/ConvertAllFormatID");
}

// Reads the settings, checks the result against the catalogue and stores it in m_defaultFormatID.
// A fallback is not written back to the settings.
int ConvertingViewCtrl::getDefaultFormatID()
{
    auto &defaults = UserDefaults::standard();
    int formatID = EncFormatMgr::kDefaultFormatID;
    // The list's own key: the shared last-used format also moves when a format's settings are edited
    // for one row. Settings written before the list had its own key hold only the shared one.
    for (const QString &key : {convertAllFormatKey(), lastUsedFormatKey()}) {
        // The first key that holds a value decides. If its format is unknown to the catalogue, the
        // built-in default is used and the second key is not tried.
        if (defaults.objectForKey(key).isValid()) {
            formatID = int(defaults.integerForKey(key));
            break;
        }
    }
    const auto *catalogue = EncFormatMgr::sharedManager();
    if (!catalogue || !catalogue->formatItemForID(formatID))
        formatID = EncFormatMgr::kDefaultFormatID;
    m_defaultFormatID = formatID;
    return formatID;
}

// Stores the id without checking it against the catalogue and leaves the existing rows as they
// are; applying the format to them is up to the caller. For an unknown id the notification carries
// an empty name.
void ConvertingViewCtrl::saveDefaultFormatID(int formatID)
{
    m_defaultFormatID = formatID;
    UserDefaults::standard().setObject(convertAllFormatKey(), formatID);
    // The format picker opens on the shared last-used format.
    UserDefaults::standard().setObject(lastUsedFormatKey(), formatID);
    const auto *catalogue = EncFormatMgr::sharedManager();
    const auto format = catalogue ? catalogue->formatItemForID(formatID) : nullptr;
    NotificationCenter::defaultCenter().post(
        QStringLiteral("ConvertAllFormatChanged"), this,
        {{QStringLiteral("FormatName"), format ? FormatItemFormatSelector::displayName(*format) : QString()}});
}

// Returns the format's display name, not a file extension. It uses the format in memory and does
// not read the settings again.
QString ConvertingViewCtrl::getDefaultFormatExt()
{
    const int formatID = m_defaultFormatID;
    const auto *catalogue = EncFormatMgr::sharedManager();
    const auto format = catalogue ? catalogue->formatItemForID(formatID) : nullptr;
    return format ? FormatItemFormatSelector::displayName(*format) : QString();
}

// --- row messages ----------------------------------------------------------------------------------

void ConvertingViewCtrl::mediaItemStartConverter(MediaItemViewCtr &row)
{
    const MediaItemViewCtrPtr keep = rowPtr(row);
    if (!keep)
        return;
    m_isClickConvertAll = false;
    IM_Logger::info(QStringLiteral("ConvertingViewCtrl::mediaItemStartConverter Enter converterstatus_:%1")
                        .arg(row.converterStatus()));
    if (!addConvertTaskWithItem(row, true))
        return;
    startSingleRow(row);
}

// Changes the status only when the task could really be paused, so a stopped or already paused row
// keeps what it shows.
void ConvertingViewCtrl::mediaItemwillPause(MediaItemViewCtr &row)
{
    const IM_ConvertTaskPtr task = row.converterItem();
    IM_Logger::debug(QStringLiteral("ConvertingViewCtrl::mediaItemwillPause Enter convertTask state:%1")
                         .arg(task ? task->state() : -1));
    if (task && !task->isPaused() && !task->isStop()) {
        task->pause();
        row.setConverterStatus(ConverterStatus::Paused);
    }
}

void ConvertingViewCtrl::mediaItemwillResume(MediaItemViewCtr &row)
{
    const IM_ConvertTaskPtr task = row.converterItem();
    IM_Logger::debug(QStringLiteral("ConvertingViewCtrl::mediaItemwillResume Enter convertTask state:%1")
                         .arg(task ? task->state() : -1));
    if (task && task->isPaused()) {
        task->resume();
        // A task paused before it ever started goes back to waiting for its turn.
        row.setConverterStatus(task->state() == IM_ConvertTask::Created ? ConverterStatus::Waiting
                                                                        : ConverterStatus::Converting);
    }
}

void ConvertingViewCtrl::mediaItemwillCancel(MediaItemViewCtr &row)
{
    const IM_ConvertTaskPtr task = row.converterItem();
    IM_Logger::debug(QStringLiteral("ConvertingViewCtrl::mediaItemwillCancel Enter convertTask state:%1")
                         .arg(task ? task->state() : -1));
    if (task) {
        // The report of the cancellation may lead to the row's removal; the pointer keeps it alive
        // until this method is done.
        const MediaItemViewCtrPtr keep = rowPtr(row);
        row.setConverterStatus(ConverterStatus::Canceling);
        task->cancel();
    }
}

void ConvertingViewCtrl::mediaItemWillChangeFormat(MediaItemViewCtr &row)
{
    changeConverterFormatWithFormat(row);
}

// Only a finished row is reset, and its status returns to Ready only if its task could be removed.
// For other rows the call does nothing, so callers need not check first.
void ConvertingViewCtrl::mediaItemWillResetWhenFinish(MediaItemViewCtr &row)
{
    if (row.isFinished() && deleteConvertTaskWithItem(row))
        row.setConverterStatus(ConverterStatus::Ready);
}

void ConvertingViewCtrl::mediaItemDidChangeSubtitle(MediaItemViewCtr &row)
{
    // The finished task is removed first, so that the format is then applied to a row that is
    // ready to be converted again.
    mediaItemWillResetWhenFinish(row);
    if (row.mediaItem())
        setConverterFormat(row, row.mediaItem()->formatId());
}

// Applies the row's own format once more, not the list's default, so a format chosen for this row
// is kept.
void ConvertingViewCtrl::mediaItemTrackDidChange(MediaItemViewCtr &row)
{
    if (row.mediaItem())
        setConverterFormat(row, row.mediaItem()->formatId());
}

// While a run over the whole list is on, the answer is no for every row, including those not yet
// started.
std::optional<bool> ConvertingViewCtrl::mediaitemShouldChange(MediaItemViewCtr &)
{
    return !m_isConvertAllRuning;
}

// Refuses blank titles silently, and forbidden characters or titles in use with a message. True
// means that the title has been taken over exactly as typed, with any outer spaces.
std::optional<bool> ConvertingViewCtrl::mediaitemDidChangeDisplayName(MediaItemViewCtr &row, const QString &title)
{
    if (title.trimmed().isEmpty())
        return false;
    if (title.contains(QLatin1Char(':')) || title.contains(QLatin1Char('/'))) {
        showMessage(QStringLiteral("Warning: Invalid characters in file name! \":\" \"/\"are not allowed!"));
        return false;
    }
    // The row itself is not counted, so confirming an unchanged title succeeds.
    if (existsOutputFileTitle(title, &row)) {
        showMessage(QStringLiteral("This output title has already been used!"));
        return false;
    }
    row.setDisplayName(title);
    // The finished conversion belongs to the old title; dropping its task lets the row be
    // converted again under the new one.
    mediaItemWillResetWhenFinish(row);
    refreshConvertingTableview();
    return true;
}

// Every row counts here, so the current title of a listed row is treated as taken. The variant
// below leaves out the given row and can return its title unchanged.
std::optional<QString> ConvertingViewCtrl::getUnUsedName(const QString &title)
{
    return getUnUsedTitle(title);
}

std::optional<QString> ConvertingViewCtrl::getUnUsedTitleForMediaItemViewCtr(const QString &title,
                                                                             const MediaItemViewCtr &row)
{
    return getUnUsedTitleForRow(title, &row);
}
