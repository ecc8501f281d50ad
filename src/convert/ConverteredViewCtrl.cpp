/*
 * Keeps the list of finished conversions, newest first, and stores it as a keyed archive. A new
 * output path waits in m_waitLoadArray, is probed by the shared media loader one file at a time,
 * and becomes a record at the top of m_mediaItemArray; its picture arrives separately through
 * onThumbnailEnd. m_displayItemArray is derived from that full list by the search, and rows,
 * selection and playing position refer to it. Code that changes the full list therefore calls
 * refreshConvertedTableView and then saveFinishItem. Writes run on one serial queue, and a mutex
 * covers both reading and writing the file.
 */
#include "ConverteredViewCtrl.h"

#include "OutputFileName.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "CommonFunUI.h"
#include "ConvertDialogs.h"
#include "DamagedFileAside.h"
#include "FileFunctions.h"
#include "GolobFun.h"
#include "IM_ConvertTask.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "LocalizedPlural.h"
#include "Localizer.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "OwnFile.h"
#include "OwnImage.h"
#include "SerialQueue.h"
#include "ThumbnailCenter.h"
#include "ZQMediaLoader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace {

// Loads and saves of the list file never overlap, whichever list object does them.
std::mutex &finishItemLock()
{
    static std::mutex lock; // "ZQKPXLoadFinishItem"
    return lock;
}

// Every write of the list file goes through one queue, so a load always sees the last save.
SerialQueue &saveQueue()
{
    static SerialQueue queue(QStringLiteral("ConverterFinishItem"));
    return queue;
}

const QSize kFinishedThumbnailSize(240, 135);

// Case- and accent-insensitive form of a text for the search.
QString folded(const QString &text)
{
    // Decomposition splits an accented letter into its base letter and a combining mark, and the
    // loop drops the mark: "Café" becomes "cafe" after case folding. Both the search text and the
    // file names must go through here, or accented names would stop matching.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    }
    return out.toCaseFolded();
}

// Origin first, then size: a rectangle at 10, 20 measuring 300 by 40 gives {{10, 20}, {300, 40}}.
QString rectText(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

ConverteredViewCtrl::ConverteredViewCtrl(QObject *parent)
    : QObject(parent)
{
    // Done in the constructor so that it comes before any load or save made through this object.
    DownloadedItem::registerArchiveClasses();
}

ConverteredViewCtrl::~ConverteredViewCtrl()
{
    // The last save must reach the disk before the queue goes.
    waitForSaves();
}

ConvertDialogs &ConverteredViewCtrl::dialogs() const
{
    // Falls back to the silent dialogs when none were installed, so callers can use the reference
    // without a test.
    return m_dialogs ? *m_dialogs : ConvertDialogs::silent();
}

void ConverteredViewCtrl::sendAnalytics(const QString &label) const
{
    if (m_analytics)
        m_analytics(ConvertAnalytics::kCategory, QStringLiteral("ConvertedTab"), label, 0);
}

void ConverteredViewCtrl::reveal(const QString &path) const
{
    if (m_revealer)
        m_revealer(path);
    else
        CommonFunUI::showFileInFinder(path);
}

// Accepts a null node and may return null, so callers test the record before using it.
std::shared_ptr<DownloadedItem> ConverteredViewCtrl::recordOf(const Node &node)
{
    return node ? node->downloadItem() : nullptr;
}

// --- the file --------------------------------------------------------------------------------------

QString ConverteredViewCtrl::finishedPlistPath()
{
    return QDir(AppPaths::brandSupportFolder()).filePath(QStringLiteral("ConverterFinishItem.plist"));
}

QString ConverteredViewCtrl::thumbnailFolder()
{
    const QString folder = QDir(AppPaths::supportFolder()).filePath(QStringLiteral("Thumbnail"));
    // The folder is created on each request, so a caller can move a picture into it straight away.
    MakeSureFolderExist(folder);
    return folder;
}

namespace {

// A damaged list file is set aside (renamed, never copied) before the next save replaces it, so
// nothing of it is lost and no quit waits for it.
void keepDamagedFile(const QString &path, const QString &reason)
{
    IM_Logger::info(QStringLiteral("load wait transfer Item exception:%1").arg(reason));
    // An empty result from setDamagedFileAside is taken as failure. It is only logged, and the
    // reader goes on with an empty list.
    if (QFileInfo(path).isFile() && setDamagedFileAside(path, QStringLiteral("corrupt")).isEmpty())
        IM_Logger::error(QStringLiteral("ConverteredViewCtrl: could not set the damaged list %1 aside").arg(path));
}

// The records of the list file, in order; empty for a missing file. Any thread; the caller holds the
// list file's lock.
QList<std::shared_ptr<DownloadedItem>> readFinishItems(const QString &path)
{
    QList<std::shared_ptr<DownloadedItem>> records;
    // A missing file is the normal state before the first save, so it gives an empty list and
    // nothing is set aside.
    if (!OwnFile::present(path))
        return records;
    const KeyedUnarchiver::Result result = KeyedUnarchiver::unarchiveFile(path);
    // An archive that cannot be decoded, or whose root is not a list, condemns the whole file and
    // has it set aside. A single entry of the wrong kind is only skipped further down, and the
    // other records are still loaded.
    if (!result.ok) {
        keepDamagedFile(path, result.error);
        return records;
    }
    if (result.value.typeId() != QMetaType::QVariantList) {
        keepDamagedFile(path, QStringLiteral("the root is not an array"));
        return records;
    }
    for (const QVariant &element : result.value.toList()) {
        std::shared_ptr<DownloadedItem> record = keyedObjectCast<DownloadedItem>(element);
        if (!record) {
            // An entry may also be a plain FileInfoItem; it is converted into a DownloadedItem so
            // that the rest of the class deals with one record type.
            if (const auto plain = keyedObjectCast<FileInfoItem>(element))
                record = std::make_shared<DownloadedItem>(*plain);
        }
        if (!record) {
            IM_Logger::info(QStringLiteral("load wait transfer Item exception:an entry is not a record"));
            continue;
        }
        records << record;
    }
    return records;
}

} // namespace

QSet<QString> ConverteredViewCtrl::storedFiles()
{
    // Works from the list file and not from the lists in memory. The lock is needed for the read
    // alone; the records are local, so the paths are gathered after it is released.
    QList<std::shared_ptr<DownloadedItem>> records;
    {
        std::lock_guard lock(finishItemLock());
        records = readFinishItems(finishedPlistPath());
    }
    QSet<QString> files;
    for (const auto &record : std::as_const(records)) {
        for (const QString &path :
             {record->filePath(), record->storedSubtitlePath(), record->thumbnailPath(), record->iconFilePath()}) {
            if (!path.isEmpty())
                files.insert(path);
        }
    }
    return files;
}

void ConverteredViewCtrl::loadFinishItem()
{
    // Must come before the lock is taken: a queued save needs the same lock, so waiting for it
    // while holding the lock would never end.
    waitForSaves();
    QList<std::shared_ptr<DownloadedItem>> records;
    {
        std::lock_guard lock(finishItemLock());
        records = readFinishItems(finishedPlistPath());
    }
    // adoptFinishItems only appends, so the old entries go first; otherwise a second load would
    // list everything twice.
    m_mediaItemArray.clear();
    m_selection.clear();
    adoptFinishItems(records);
}

void ConverteredViewCtrl::loadFinishItemInBackground()
{
    // The object may be destroyed while the file is being read. The queue job only carries this
    // guarded pointer along, and it is tested on the main thread before use.
    QPointer<ConverteredViewCtrl> self(this);
    QThread *home = thread();
    // Raised before the job is queued, so a saveFinishItem called from now on is postponed until
    // the stored records have joined the list.
    ++m_loadsUnderWay;
    // On the save queue: the file is read after every save asked for so far.
    saveQueue().async([self, home, path = finishedPlistPath()] {
        QList<std::shared_ptr<DownloadedItem>> records;
        {
            std::lock_guard lock(finishItemLock());
            records = readFinishItems(path);
        }
        // The records were created on the queue's thread. A QObject can only be moved away by the
        // thread it lives on, so this happens here and not in the main-thread part.
        for (const auto &record : std::as_const(records))
            record->moveToThread(home);
        dispatchOnMainThread([self, records] {
            if (!self)
                return;
            // Lowered before adopting, because adoptFinishItems releases a postponed save only
            // when the count is 0.
            --self->m_loadsUnderWay;
            self->adoptFinishItems(records);
        });
    });
}

// Last step of both kinds of load. The records are appended in file order, which keeps the newest
// on top, and the list is refreshed before finishItemsLoaded so that receivers find the new rows.
void ConverteredViewCtrl::adoptFinishItems(const QList<std::shared_ptr<DownloadedItem>> &records)
{
    // Entries added while the file was being read stay on top of those read.
    for (const auto &record : records)
        m_mediaItemArray.append(DownloadNode::create(record));
    refreshConvertedTableView();
    // With two loads under way the first one to finish leaves the flag set, and the save goes out
    // after the second, when nothing stored is still outstanding.
    if (m_saveAfterLoad && m_loadsUnderWay == 0) {
        m_saveAfterLoad = false;
        saveFinishItem();
    }
    Q_EMIT finishItemsLoaded();
    askForMissingPictures(records);
}

void ConverteredViewCtrl::askForMissingPictures(const QList<std::shared_ptr<DownloadedItem>> &records)
{
    // An entry's picture is asked for once, as the file is added: one removed since, or set aside for
    // what lay in its place, would leave the entry without one for good.
    ThumbnailCenter::Entries entries;
    for (const auto &record : records) {
        if (record && !record->filePath().isEmpty())
            entries.append({record->filePath(), record->thumbnailPath()});
    }
    ThumbnailCenter::requestWhereWanted(
        entries,
        [](const QString &file, const QString &picture) {
            // A picture is wanted only if the media file still exists and no usable picture lies
            // at the recorded path; entries whose file is gone are left alone.
            return QFileInfo(file).isFile() && !OwnImage::presentOwnOrChosen(picture);
        },
        this, kFinishedThumbnailSize);
}

void ConverteredViewCtrl::saveFinishItem()
{
    // Until the file has been read, the list holds only what was added since: saving it now would
    // drop the rest. The save follows the read instead.
    if (m_loadsUnderWay > 0) {
        m_saveAfterLoad = true;
        return;
    }
    // The list is archived here, on the calling thread, so the saved state is the one at the time
    // of the call.
    QVariantList records;
    for (const auto &node : std::as_const(m_mediaItemArray)) {
        if (const auto record = recordOf(node))
            records << keyedObjectVariant(record);
    }
    QString error;
    const std::optional<QByteArray> data
        = KeyedArchiver::archivedData(QVariant(records), PropertyList::Format::Binary, &error);
    // If archiving fails, nothing is queued and the file on disk keeps its last saved content.
    if (!data) {
        IM_Logger::info(QStringLiteral("save wait transfer Item exception:%1").arg(error));
        return;
    }
    const QString path = finishedPlistPath();
    const bool empty = records.isEmpty();
    // The job holds its own path, bytes and flag and touches no member, so later changes to the
    // list do not reach it.
    saveQueue().async([path, bytes = *data, empty] {
        std::lock_guard lock(finishItemLock());
        if (empty && QFile::exists(path))
            QFile::remove(path);
        MakeSureFolderExist(QFileInfo(path).path());
        QString writeError;
        const bool ok = writeFileAtomically(path, bytes, &writeError);
        IM_Logger::info(QStringLiteral("saveTransferTask success : %1").arg(ok ? 1 : 0));
        if (!ok)
            IM_Logger::error(QStringLiteral("save wait transfer Item exception:%1").arg(writeError));
    });
}

void ConverteredViewCtrl::waitForSaves()
{
    // The queue runs its jobs in order, so an empty synchronous job returns once every earlier
    // save is done. Do not call this from a job on that queue or while holding finishItemLock:
    // either would block for good.
    saveQueue().sync([] {});
}

// --- showing ---------------------------------------------------------------------------------------

void ConverteredViewCtrl::setSearchText(const QString &text)
{
    m_searchText = text;
    refreshConvertedTableView();
}

std::optional<QString> ConverteredViewCtrl::getSearchStr() const
{
    // Spaces alone count as no search and show the whole list; " abc " searches for "abc". The
    // stored text stays as it was typed.
    const QString trimmed = m_searchText.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

void ConverteredViewCtrl::refreshConvertedTableView()
{
    // Rebuilds the shown list from the full one, in the same order. The needle is folded once,
    // before the loop. Under a search, nodes without a record drop out because they have no name
    // to compare.
    const std::optional<QString> search = getSearchStr();
    if (!search) {
        m_displayItemArray = m_mediaItemArray;
    } else {
        const QString needle = folded(*search);
        m_displayItemArray.clear();
        for (const auto &node : std::as_const(m_mediaItemArray)) {
            const auto record = recordOf(node);
            if (record && folded(record->fileName()).contains(needle))
                m_displayItemArray << node;
        }
    }
    // Has to follow the rebuild and precede listRefreshed, so that receivers asking for the next
    // item get a position that fits the new list.
    followPlayingEntry();
    m_stateInfo = m_displayItemArray.isEmpty() ? QString()
                                               : localizedPlural(QStringLiteral("%d items"), m_displayItemArray.size());
    Q_EMIT listRefreshed();
}

void ConverteredViewCtrl::followPlayingEntry()
{
    const qint64 count = m_displayItemArray.size();
    // While a node is followed, its position is looked up again after each rebuild, so an entry
    // inserted on top moves the index along with it.
    if (m_followsPlayingNode) {
        const Node playing = m_playingNode.lock();
        const qsizetype found = playing ? m_displayItemArray.indexOf(playing) : -1;
        if (found >= 0) {
            // Stepping back by one makes the next increment land on the successor. With five
            // entries and index 2 removed, min(2, 4) - 1 gives 1, and nextPlayItem then moves to
            // 2, where the former entry 3 now lies.
            m_playingIndex = found;
        } else {
            // The played entry was removed or filtered out: "next" goes on with the one after it.
            m_playingIndex = std::min(m_playingIndex, count) - 1;
            m_followsPlayingNode = false;
            m_playingNode.reset();
        }
    }
    // -1 means that nothing is at the playing position. An empty list makes both bounds -1, so the
    // result is always a valid index or -1.
    m_playingIndex = std::clamp<qint64>(m_playingIndex, -1, count - 1);
}

// --- adding ----------------------------------------------------------------------------------------

void ConverteredViewCtrl::addConvertedMediaTask(const IM_ConvertTask &task)
{
    addConvertedFile(task.outputFile());
}

void ConverteredViewCtrl::addConvertedFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // The path is queued even while another file loads; loadNextConvertedFile then returns at once
    // and the path waits its turn. The picture is requested independently of the probe, so either
    // may finish first.
    m_waitLoadArray.append(path);
    loadNextConvertedFile();
    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(path, this, kFinishedThumbnailSize);
}

void ConverteredViewCtrl::loadNextConvertedFile()
{
    // m_isLoading lets one request of this list run at a time. The path being loaded stays at the
    // front of m_waitLoadArray until mediaLoaderDidEndLoad removes it.
    if (m_waitLoadArray.isEmpty() || m_isLoading)
        return;
    m_isLoading = true;
    // The shared loader takes requests in order, so there is no need to wait for it to be idle.
    ZQMediaLoader::defaultMediaLoader().loadFiles(QStringList {m_waitLoadArray.first()}, ZQMediaLoader::LoadMediaFiles,
                                                  this);
}

void ConverteredViewCtrl::mediaLoaderDidStartLoad(ZQMediaLoader &, const QVariantMap &)
{
    if (!m_waitLoadArray.isEmpty()) {
        IM_Logger::info(QStringLiteral("mediaLoaderDidStartLoad:%1").arg(m_waitLoadArray.first()));
        ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(m_waitLoadArray.first(), this,
                                                                         kFinishedThumbnailSize);
    }
}

void ConverteredViewCtrl::mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo)
{
    IM_Logger::info(QStringLiteral("mediaLoaderDidEndLoad.............."));
    const IM_MediaItemList items = ZQMediaLoader::loadedItems(userInfo);
    // One path was requested, so only the first item counts. An empty result or a null first item
    // is handled as a failed load below.
    if (!items.isEmpty() && items.first()) {
        addConvertedMediaItem(*items.first());
        if (!m_waitLoadArray.isEmpty())
            m_waitLoadArray.removeFirst();
        m_isLoading = false;
        // The next request starts from the event loop, after this loader callback has returned.
        // m_isLoading must be cleared by then, or loadNextConvertedFile would do nothing.
        QTimer::singleShot(0, this, [this] { loadNextConvertedFile(); });
        return;
    }
    // A file that could not be loaded gets no entry and is not tried again; its path is dropped so
    // that it does not hold up those behind it.
    m_isLoading = false;
    if (!m_waitLoadArray.isEmpty()) {
        m_waitLoadArray.removeFirst();
        loadNextConvertedFile();
    }
    IM_Logger::info(QStringLiteral("==>>networkDidEndLoadFiles 失败了"));
}

qint32 ConverteredViewCtrl::nextFreeIdentity() const
{
    // Goes through the full list, so entries hidden by the search count too. Identities 3 and 7
    // give 8, gaps are not filled, and an empty list gives 1.
    qint32 highest = 0;
    for (const auto &node : m_mediaItemArray) {
        if (const auto record = recordOf(node))
            highest = std::max(highest, record->fileID());
    }
    return highest + 1;
}

std::shared_ptr<DownloadedItem> ConverteredViewCtrl::iMMediaToDownloadNote(const IM_MediaItem &item) const
{
    auto record = std::make_shared<DownloadedItem>();
    const QString path = item.mediaPath();
    record->setFilePath(path);
    record->setTime(item.programInfo() ? item.programInfo()->mediaLength : item.length());
    // Set when the picture was ready before this entry existed; onThumbnailEnd keeps it under the
    // media path. A picture deleted in the meantime is not recorded.
    const QString thumbnail = m_thumbnailDic.value(path);
    if (!thumbnail.isEmpty() && QFileInfo::exists(thumbnail))
        record->setThumbnailPath(thumbnail);
    // The probed item is the output itself: its picture size is the output resolution.
    QString resolution = Extended::dstResolution(item);
    // A text starting with "0*" has a width of zero, so it is treated like an empty one and the
    // source resolution is used instead.
    if (resolution.isEmpty() || resolution.startsWith(QLatin1String("0*")))
        resolution = Extended::srcResolution(item);
    record->setResolution(GolobFun::covertStringToResolution(resolution));
    record->setStrResolution(resolution);
    // 0 is not one of the states 1, 2 and 4 that validateMenuItem treats as busy, so a new entry
    // can be deleted.
    record->setStatus(0);
    record->setVideoSize(qint64(getFileSize(path)));
    record->setAddDate(QDateTime::currentDateTime());
    return record;
}

void ConverteredViewCtrl::addConvertedMediaItem(const IM_MediaItem &item)
{
    const auto record = iMMediaToDownloadNote(item);
    // The identity is taken before the record joins the list, so it is one above those already
    // there.
    record->setFileID(nextFreeIdentity());
    m_mediaItemArray.insert(0, DownloadNode::create(record));
    refreshConvertedTableView();
    saveFinishItem();
}

void ConverteredViewCtrl::onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int)
{
    const QString picture
        = ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(mediaPath, thumbnailTime, -1);
    if (picture.size() < 2 || !QFileInfo::exists(picture))
        return;
    QString target = QDir(thumbnailFolder()).filePath(QFileInfo(picture).fileName());
    // A picture already in the thumbnail folder stays where it is. If moving another one fails,
    // the record points at its present place, so the entry still has its picture.
    if (QFileInfo(target).absoluteFilePath() != QFileInfo(picture).absoluteFilePath()) {
        if (!OwnImage::moveInto(picture, target))
            target = picture;
    }
    // Entries are matched by their current file path, and the first match takes the picture.
    for (const auto &node : std::as_const(m_mediaItemArray)) {
        const auto record = recordOf(node);
        if (record && record->filePath() == mediaPath) {
            record->setThumbnailPath(target);
            Q_EMIT entryChanged(node);
            saveFinishItem();
            return;
        }
    }
    IM_Logger::info(QStringLiteral("thumbnailPath = %1,videoPath =  %2").arg(target, mediaPath));
    // No entry has this path yet, which happens when the picture is done before the probe. It is
    // kept here until iMMediaToDownloadNote builds the record.
    m_thumbnailDic.insert(mediaPath, target);
}

// --- selection and operations ----------------------------------------------------------------------

QList<ConverteredViewCtrl::Node> ConverteredViewCtrl::selectedNodes() const
{
    QList<Node> nodes;
    // The selection holds weak references: removed entries fall away, and those hidden by the
    // search are passed over but not forgotten, so they are selected again once the search shows
    // them.
    for (const auto &weak : m_selection) {
        const Node node = weak.lock();
        if (node && m_displayItemArray.contains(node))
            nodes << node;
    }
    // Display order, whatever order the rows were selected in, so "the first selected" means the
    // topmost one for play, locate and rename.
    std::sort(nodes.begin(), nodes.end(), [this](const Node &a, const Node &b) {
        return m_displayItemArray.indexOf(a) < m_displayItemArray.indexOf(b);
    });
    return nodes;
}

QList<int> ConverteredViewCtrl::selectedRows() const
{
    QList<int> rows;
    for (const auto &node : selectedNodes())
        rows << int(m_displayItemArray.indexOf(node));
    return rows;
}

void ConverteredViewCtrl::setSelectedRows(const QList<int> &rows)
{
    // Rows outside the shown list are ignored. Nodes are stored instead of row numbers, so the
    // selection stays on its entries when rows shift.
    m_selection.clear();
    for (const int row : rows) {
        if (row >= 0 && row < m_displayItemArray.size())
            m_selection << m_displayItemArray.at(row);
    }
}

bool ConverteredViewCtrl::validateMenuItem(MenuAction action) const
{
    const QList<Node> selected = selectedNodes();
    const auto busyStatus = [](const std::shared_ptr<DownloadedItem> &r) {
        return r && (r->status() == 1 || r->status() == 2 || r->status() == 4);
    };
    if (selected.size() <= 1) {
        // Without a selection every action is disabled, including DeleteAll, which does not act on
        // the selection.
        if (m_displayItemArray.isEmpty() || selected.isEmpty())
            return false;
        const auto record = recordOf(selected.first());
        const bool taskBusy = record && record->taskStatus() != 0;
        if (action == MenuAction::AddToTransfer && taskBusy)
            return false;
        if (action == MenuAction::AddToBurn && (taskBusy || (record && record->isAudioFile())))
            return false;
        if ((action == MenuAction::Delete || action == MenuAction::DeleteAll) && busyStatus(record))
            return false;
    } else {
        // Play stays enabled for several rows because playVideo takes the first of them, while
        // showing in the file manager needs a single row.
        if (action == MenuAction::Play)
            return true;
        if (action == MenuAction::ShowInFinder)
            return false;
        const bool anyTask = std::any_of(selected.cbegin(), selected.cend(), [](const Node &n) {
            const auto r = recordOf(n);
            return r && r->taskStatus() != 0;
        });
        // Burning is refused only when all the selected entries are audio; one video among them is
        // enough to allow it. A single audio entry is refused in the branch above.
        const bool allAudio = std::all_of(selected.cbegin(), selected.cend(), [](const Node &n) {
            const auto r = recordOf(n);
            return r && r->isAudioFile();
        });
        if (action == MenuAction::AddToBurn && (anyTask || allAudio))
            return false;
        if ((action == MenuAction::Delete || action == MenuAction::AddToTransfer) && anyTask)
            return false;
    }
    // deleteAll removes every shown entry, so one busy row anywhere in the shown list disables it,
    // selected or not.
    if (action == MenuAction::DeleteAll
        && std::any_of(m_displayItemArray.cbegin(), m_displayItemArray.cend(),
                       [&](const Node &n) { return busyStatus(recordOf(n)); }))
        return false;
    return true;
}

bool ConverteredViewCtrl::hasTransferTask() const
{
    // Looks at the shown entries and at task states 1 to 3 only, while validateMenuItem reacts to
    // any state other than 0.
    return std::any_of(m_displayItemArray.cbegin(), m_displayItemArray.cend(), [](const Node &n) {
        const auto r = recordOf(n);
        return r && r->taskStatus() >= 1 && r->taskStatus() <= 3;
    });
}

void ConverteredViewCtrl::playVideo()
{
    const QList<Node> selected = selectedNodes();
    if (!selected.isEmpty())
        playWillStart(selected.first());
}

void ConverteredViewCtrl::playWillStart(const Node &node)
{
    // The position is set before the file is checked, so next and previous continue from this
    // entry even if its file turns out to be missing. A node that is not shown gives -1.
    m_playingIndex = m_displayItemArray.indexOf(node);
    m_playingNode = node;
    m_followsPlayingNode = true;
    IM_Logger::info(QStringLiteral("playWillStart:%1").arg(m_playingIndex));
    if (!checkSelectedFilesExist(node))
        return;
    const auto record = recordOf(node);
    if (record && m_player)
        m_player(record->filePath(), getExternalSubtitleWithFile(record->filePath()));
}

bool ConverteredViewCtrl::checkSelectedFilesExist(const Node &node)
{
    // Returns true only when the file exists. On the other paths the user may have been asked and
    // the entry may be gone from the lists, so callers stop on false and do not reuse earlier row
    // numbers.
    const auto record = recordOf(node);
    if (!record)
        return false;
    if (QFileInfo::exists(record->filePath()))
        return true;
    // With several rows selected a missing file is passed over without a question.
    if (selectedNodes().size() > 1)
        return false;
    const auto answer = dialogs().askAboutMissingFile(record->fileName());
    if (answer == ConvertDialogs::MissingFileChoice::Cancel)
        return false;
    if (answer == ConvertDialogs::MissingFileChoice::Remove) {
        removeEntries({node}, false);
        refreshConvertedTableView();
        saveFinishItem();
        return false;
    }
    // "Locate", or the box closed: show where the file was.
    reveal(QFileInfo(record->filePath()).path());
    return false;
}

void ConverteredViewCtrl::locateFile()
{
    const QList<Node> selected = selectedNodes();
    if (selected.isEmpty())
        return;
    if (checkSelectedFilesExist(selected.first()))
        reveal(recordOf(selected.first())->filePath());
    sendAnalytics(QStringLiteral("ShowinFinder"));
}

ConverteredViewCtrl::Node ConverteredViewCtrl::renameTitle()
{
    const QList<Node> selected = selectedNodes();
    if (selected.isEmpty())
        return nullptr;
    sendAnalytics(QStringLiteral("Rename"));
    // Only decides whether editing may begin, and on which entry; the new name comes back through
    // changeDidEnd. Null means that there is nothing to edit.
    return checkSelectedFilesExist(selected.first()) ? selected.first() : nullptr;
}

QString ConverteredViewCtrl::rightFileNameLength(const QString &name)
{
    // Counts UTF-16 units, not bytes; the limit in bytes is applied later by fitTitle in
    // changeDidEnd.
    return name.size() > 200 ? name.left(200) : name;
}

bool ConverteredViewCtrl::isRightFileName(const QString &name)
{
    // Null, empty and all-space names are refused. remove() works in place, hence the copy.
    if (name.isNull() || QString(name).remove(QLatin1Char(' ')).isEmpty())
        return false;
    static const QString forbidden = QStringLiteral("*|:\"<>?\\/");
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return forbidden.contains(c); });
}

void ConverteredViewCtrl::changeDidEnd(const Node &node, const QString &text)
{
    const auto record = recordOf(node);
    if (!record)
        return;
    const QString name = rightFileNameLength(text);
    if (isRightFileName(name)) {
        // The folder and suffix come from the present file and only the title changes: "trip"
        // typed for /a/clip.mp4 gives /a/trip.mp4.
        const QString folder = QFileInfo(record->filePath()).path();
        const QString suffix = record->fileSuffix();
        const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
        // The file system limits a name in bytes: a long name in a script of several bytes a character
        // is cut at a character boundary to fit, rather than failing the move.
        const QString newPath = folder + QLatin1Char('/') + OutputFileName::fitTitle(name, extension, 0) + extension;
        if (newPath != record->filePath()) {
            if (QFileInfo::exists(newPath)) {
                dialogs().showWarning(
                    Localizer::string(QStringLiteral("The file with the name you specified already exists.")),
                    Localizer::string(QStringLiteral("Please choose a different name.")));
            } else if (QFile::rename(record->filePath(), newPath)) {
                // The record takes the new path only after the rename on disk succeeded; after a
                // failure it still names the existing file.
                record->setFilePath(newPath);
            }
        }
    } else if (!name.isNull() && !QString(name).remove(QLatin1Char(' ')).isEmpty()) {
        dialogs().showWarning(
            Localizer::string(
                QStringLiteral("A file name cannot contain any of the following characters:? \\ * | \u201c < > : /")),
            Localizer::string(QStringLiteral("Invalid filename")));
    }
    // Sent whatever the outcome, so that a view still showing the typed text can return to the
    // stored name. The refresh is needed because the new name may no longer match the search, or
    // may match it now.
    Q_EMIT entryChanged(node);
    refreshConvertedTableView();
    saveFinishItem();
}

// Takes its own copy: callers may hand in one of the lists it removes from (delete all passes the
// shown list), which would otherwise drop the node being read from under the loop.
void ConverteredViewCtrl::removeEntries(QList<Node> nodes, bool deleteThumbnails)
{
    // Takes the nodes out of both lists but neither refreshes nor saves; the callers do that once,
    // after the whole batch.
    for (const auto &node : nodes) {
        m_displayItemArray.removeAll(node);
        m_mediaItemArray.removeAll(node);
        if (deleteThumbnails) {
            const auto record = recordOf(node);
            // The entry's picture is the app's own only where the app keeps its files: a record
            // carried over or edited may name a picture of the person's, which stays.
            if (record && !record->thumbnailPath().isEmpty())
                OwnFile::removeStored(record->thumbnailPath());
        }
    }
}

void ConverteredViewCtrl::deleteItem()
{
    const QList<Node> selected = selectedNodes();
    if (selected.isEmpty()) {
        saveFinishItem();
        return;
    }
    if (!dialogs().confirmDeleteItems())
        return;
    // The converted files themselves stay where they are.
    removeEntries(selected, true);
    m_selection.clear();
    refreshConvertedTableView();
    sendAnalytics(QStringLiteral("Delete"));
    saveFinishItem();
}

void ConverteredViewCtrl::downloadedItemWillDelete(const Node &node)
{
    const qsizetype index = m_displayItemArray.indexOf(node);
    if (index < 0)
        return;
    // Replaces the selection with this one row so that deleteItem does the asking and the cleaning
    // up. The row stays selected if the user declines.
    setSelectedRows({int(index)});
    deleteItem();
}

void ConverteredViewCtrl::deleteAll()
{
    if (!dialogs().confirmDeleteAllItems())
        return;
    // Only the shown entries go: with a search active, those it hides stay in the list and in the
    // file.
    removeEntries(m_displayItemArray, true);
    m_selection.clear();
    refreshConvertedTableView();
    sendAnalytics(QStringLiteral("DeleteAll"));
    saveFinishItem();
}

void ConverteredViewCtrl::collateFile()
{
    // Answer 2 stands for the second button, Collate; any other answer leaves the list alone.
    if (dialogs().question(
            Localizer::string(QStringLiteral(
                "Collating will clear all unavailable tracks that the original files could not be found.")),
            Localizer::string(QStringLiteral("Cancel")), Localizer::string(QStringLiteral("Collate")))
        != 2)
        return;
    // Collected first and removed afterwards, because removeEntries changes the very list this
    // loop walks. Only shown entries are checked, and their pictures are kept.
    QList<Node> missing;
    for (const auto &node : std::as_const(m_displayItemArray)) {
        const auto record = recordOf(node);
        if (record && !QFileInfo::exists(record->filePath()))
            missing << node;
    }
    removeEntries(missing, false);
    refreshConvertedTableView();
    saveFinishItem();
}

void ConverteredViewCtrl::downloadedItemAddToTransfer(const Node &node, const QRectF &animationStart)
{
    const auto record = recordOf(node);
    if (!record)
        return;
    // Items is a list even for a single record, so receivers read it the same way as the one from
    // addToTransferItem, which sends no AminFrame.
    NotificationCenter::defaultCenter().post(QStringLiteral("AddToTransferNotification"), this,
                                             {{QStringLiteral("Items"), QVariantList {keyedObjectVariant(record)}},
                                              {QStringLiteral("AminFrame"), rectText(animationStart)}});
}

void ConverteredViewCtrl::addToTransferItem()
{
    QVariantList records;
    for (const auto &node : selectedNodes()) {
        if (const auto record = recordOf(node))
            records << keyedObjectVariant(record);
    }
    NotificationCenter::defaultCenter().post(QStringLiteral("AddToTransferNotification"), this,
                                             {{QStringLiteral("Items"), records}});
    sendAnalytics(QStringLiteral("AddtoTransfer"));
}

// --- player navigation -----------------------------------------------------------------------------

bool ConverteredViewCtrl::nextPlayItemEnabled() const
{
    // The size is cast to a signed type so that an empty list gives -1 < -1, which is false. With
    // one entry and nothing played yet, -1 < 0 enables the button.
    return m_playingIndex < qint64(m_displayItemArray.size()) - 1;
}

QString ConverteredViewCtrl::nextPlayItem()
{
    if (m_displayItemArray.isEmpty()) {
        IM_Logger::error(QStringLiteral("nextPlayItem nextPlayItem:the list is empty"));
        return {};
    }
    // Wraps at the end: with three entries, 2 becomes 3 and then 0. From -1 it starts at the first
    // entry.
    ++m_playingIndex;
    if (m_playingIndex >= m_displayItemArray.size() || m_playingIndex < 0)
        m_playingIndex = 0;
    m_playingNode = m_displayItemArray.at(m_playingIndex);
    // Following is switched on again, so later refreshes keep the index on this entry when rows
    // move.
    m_followsPlayingNode = true;
    const auto record = recordOf(m_displayItemArray.at(m_playingIndex));
    return record ? record->filePath() : QString();
}

QString ConverteredViewCtrl::previousItem()
{
    if (m_displayItemArray.isEmpty()) {
        IM_Logger::error(QStringLiteral("previousItem nextPlayItem:the list is empty"));
        return {};
    }
    // Wraps at the start: 0 becomes -1 and then the last index. From -1, with nothing played, it
    // also goes to the last entry.
    --m_playingIndex;
    if (m_playingIndex < 0 || m_playingIndex >= m_displayItemArray.size())
        m_playingIndex = m_displayItemArray.size() - 1;
    m_playingNode = m_displayItemArray.at(m_playingIndex);
    m_followsPlayingNode = true;
    const auto record = recordOf(m_displayItemArray.at(m_playingIndex));
    return record ? record->filePath() : QString();
}

QString ConverteredViewCtrl::foldedForSearch(const QString &text)
{
    // Gives other code the same folding as the list search, so that both find the same names.
    return folded(text);
}

QStringList ConverteredViewCtrl::getExternalSubtitleWithFile(const QString &mediaPath)
{
    const QFileInfo media(mediaPath);
    // Everything before the last dot: "movie.part1.mp4" gives "movie.part1".
    const QString base = media.completeBaseName();
    const QStringList extensions = IM_MediaItem::arrayOfSupportedExternalSubtitleExtensions();
    QStringList found;
    const QDir folder = media.dir();
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        // The prefix test also finds subtitles with a language tag: "movie.en.srt" has the base
        // name "movie.en" and belongs to "movie.mp4". The extension is compared in lower case, so
        // "movie.SRT" matches too, while the base name is case-sensitive.
        if (extensions.contains(entry.suffix().toLower()) && entry.completeBaseName().startsWith(base))
            found << entry.absoluteFilePath();
    }
    // Sorted by path without regard to case, so the player receives the files in a steady order.
    std::sort(found.begin(), found.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return found;
}
