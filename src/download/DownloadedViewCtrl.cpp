/*
 * Keeps the list of finished downloads and carries each one from the finished task to its row in
 * the library. A new file waits in m_measuring, is probed by the shared media loader, gets a node
 * in m_downloadedNodeArr and a row through m_store, and is then converted when the one-mode
 * preference is on. m_downloadedNodeArr holds the records' nodes and m_playlistNodeArray groups
 * them; refreshDownloadedTableView derives the shown list m_displayNodeArr from both, so it has to
 * run after nodes are added or removed. Database writes and the exchange of a converted file
 * happen on the store's queue, and their answers change the live records on the main thread.
 * Callbacks hold weak references, since a record or this object may be gone when an answer
 * arrives.
 */
#include "DownloadedViewCtrl.h"

#include "AppPaths.h"
#include "ConvertDialogs.h"
#include "ConvertFormatApplication.h"
#include "ConvertTaskLinkAdapter.h"
#include "ConverteredViewCtrl.h"
#include "DataBaseManager.h"
#include "DownloadedStore.h"
#include "DownloadedUI.h"
#include "DownloadedViewCtrlDelegate.h"
#include "DownloadingTexts.h"
#include "EncFormatMgr.h"
#include "FileOperations.h"
#include "GlobalQueue.h"
#include "IM_ConvertTaskManager.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "KeyedArchiver.h"
#include "LibraryBusyWait.h"
#include "Localizer.h"
#include "MainThread.h"
#include "NotificationCenter.h"
#include "OwnFile.h"
#include "OwnImage.h"
#include "QelTranscodeKit.h"
#include "ThumbnailCenter.h"
#include "UserDefaults.h"
#include "ZQMediaLoader.h"
#include "tagEncodeParamEx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

namespace {

const QString kOneModeKey = QStringLiteral("values.DownAndConvertOneMode");
const QString kOneModeParamKey = QStringLiteral("OneModeConvertSetingParam");
const QString kMergeSubtitleKey = QStringLiteral("AutoDownloadMergeSubtitle");
// The preference "Remove resource file after conversion".
const QString kSortByKey = QStringLiteral("SortByKey");
const QString kSortByOrder = QStringLiteral("SortByOrder");
// Posted once a measured download has been dealt with, when a failed measurement leaves nothing
// waiting, and when a converted file has taken the download's place, so a listener can look again
// at what is still running.
const QString kScheduledTask = QStringLiteral("TimeForScheduledTask");

// Gives a rectangle as nested braces, origin first and size second: x 10, y 20, width 300 and
// height 40 become "{{10, 20}, {300, 40}}". postItems sends this text as the start frame of the
// animation.
QString libraryRectText(const QRectF &rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A replacement for the disk check, set through setFileCheckForTesting. The mutex is needed
// because libraryFileExists runs on the store's queue while the library is read, and on the main
// thread elsewhere.
struct FileCheck
{
    std::mutex mutex;
    std::function<bool(const QString &)> check;
};

FileCheck &fileCheckForTesting()
{
    static FileCheck instance;
    return instance;
}

// picture: a record's picture, which is the app's own when it lies in the app's folders (what is there
// in its place and is no file is set aside then), and the person's, left as it is, anywhere else.
bool libraryFileExists(const QString &path, bool picture = false)
{
    // An empty path is answered before the hook is looked at, so a replacement check does not get
    // asked about records without a file.
    if (path.isEmpty())
        return false;
    {
        // The replacement runs while the lock is held, and std::mutex cannot be locked twice by
        // one thread: a check must not call libraryFileExists or setFileCheckForTesting itself.
        // The lock is released before the real disk check, so a slow disk does not hold up other
        // threads here.
        auto &hook = fileCheckForTesting();
        std::lock_guard lock(hook.mutex);
        if (hook.check)
            return hook.check(path);
    }
    return picture ? OwnImage::presentOwnOrChosen(path) : QFileInfo::exists(path);
}

} // namespace

// The store is created here, but no record is read until loadLibrary is called. The timer is bound
// to this object, so it does not fire if the page is destroyed within the ten seconds.
DownloadedViewCtrl::DownloadedViewCtrl(QObject *parent)
    : QObject(parent)
    , m_store(std::make_unique<DownloadedStore>())
{
    // Thumbnails of records stored without one are made a little after the page opens, so the first
    // moments belong to the user.
    QTimer::singleShot(10000, this, &DownloadedViewCtrl::delayGetThumbnail);
}

DownloadedViewCtrl::~DownloadedViewCtrl()
{
    // Records are shared and can outlive this object, while they know their delegates by plain
    // pointer. Both the node and this object are taken off each record, or a later progress report
    // would reach freed memory.
    for (const auto &node : std::as_const(m_downloadedNodeArr)) {
        if (const auto item = recordOf(node)) {
            item->removeDelegate(node.get());
            item->removeDelegate(this);
        }
    }
    if (m_converterTaskManager)
        m_converterTaskManager->setDelegate(nullptr);
    // The self pointers in the callbacks are cleared only by QObject's destructor, which runs
    // after this body, so their checks still pass here. This list's hold on the links is therefore
    // given up before the store those callbacks use is destroyed.
    m_links.clear();
    m_store.reset();
}

// Falls back to the silent set when no dialogs were given, so callers can ask a question without
// testing for null and must cope with whatever answer comes back.
ConvertDialogs &DownloadedViewCtrl::dialogs() const
{
    return m_dialogs ? *m_dialogs : ConvertDialogs::silent();
}

// Null both for a null node and for a playlist's group node, which addDownloadNodeWithItem creates
// without a record. Callers test the result before they use it.
std::shared_ptr<DownloadedItem> DownloadedViewCtrl::recordOf(const Node &node)
{
    return node ? node->downloadItem() : nullptr;
}

// --- The library ---------------------------------------------------------------------------------------

void DownloadedViewCtrl::loadLibrary()
{
    // Reading goes in two steps. The prepare function runs on the store's queue and does the disk
    // work; the second function then fills the list on the main thread. What the first learns
    // reaches the second through the shared objects below, which need no lock because the steps
    // run one after the other.
    IM_Logger::info(QStringLiteral("Get Downloaded Item"));
    m_loadingLibrary = true;
    QPointer<DownloadedViewCtrl> self(this);
    // Thumbnails that an older version kept in a folder of its own in the home folder move to the
    // per-user data folder, on the store's queue, before the list sees the records.
    // Which unmeasured records have their files is asked there too: one disk check per record would
    // hold the main thread on a large library.
    const QString from = legacyThumbnailFolder(), to = thumbnailFolder();
    // The set serves only to recognise records by address. The pointers stay valid because the
    // list handed to the second step owns the same records.
    auto measurable = std::make_shared<QSet<const DownloadedItem *>>();
    // Whether the library could be written, and what of its files had to be set aside, learned where it
    // was opened (by this queue or the download engine's).
    auto problem = std::make_shared<QString>();
    auto setAside = std::make_shared<QStringList>();
    const auto prepare = [from, to, measurable, problem, setAside](const DownloadedStore::Items &items) {
        const DataBaseManager &library = DataBaseManager::defaultManager();
        const LibraryDatabaseCheck::Obstacle obstacle = library.obstacle();
        // The obstacle is turned into text here, on the queue, and an empty string means that
        // there is none. The second step then has to look only at the string.
        if (obstacle)
            *problem = DownloadingTexts::libraryCannotBeSaved(obstacle, library.isReadOnly());
        const QString database = library.dataBasePath();
        if (!database.isEmpty()) {
            for (const OwnFile::SetAside &aside : OwnFile::setAsideThisRun(database))
                *setAside << DownloadingTexts::librarySetAside(aside, database, !obstacle && library.isOpen());
        }
        // A length of 0 or less marks a record that was not measured. One whose file is gone is
        // left out, since a probe would have nothing to read.
        for (const auto &item : items) {
            if (item && item->time() <= 0 && libraryFileExists(item->filePath()))
                measurable->insert(item.get());
        }
        // Only the records returned here are written back to the table, so an ordinary start, with
        // no old thumbnail folder, returns an empty list and causes no writes.
        return adoptLegacyThumbnails(items, from, to);
    };
    m_store->readAll(
        [self, measurable, problem, setAside](DownloadedStore::Items items) {
            if (!self)
                return;
            // The text is kept in the member, and the signal goes out only while that member is
            // still empty. A second load does not announce a problem again; the same holds for the
            // files set aside below.
            if (!problem->isEmpty() && self->m_libraryProblem.isEmpty()) {
                self->m_libraryProblem = *problem;
                Q_EMIT self->libraryCannotBeSaved(*problem);
            }
            if (!setAside->isEmpty() && self->m_librarySetAside.isEmpty()) {
                self->m_librarySetAside = setAside->join(QLatin1Char('\n'));
                Q_EMIT self->librarySetAside(self->m_librarySetAside);
            }
            // Records added meanwhile (a download that finished while the table was read) stay on top.
            for (const auto &item : std::as_const(items)) {
                if (!item)
                    continue;
                self->addDownloadNodeWithItem(item);
                // Finished in an earlier run and still not recorded: followed until it is.
                if (item->downloadID() <= 0) {
                    // The follower is called by hand with -1 first, so the row says at once that
                    // it is not saved yet. The same follower then goes to the store and clears
                    // that text when the ID arrives. The node was added just before, which lets
                    // the follower find the row to redraw.
                    const auto follow = self->recordingFollower(item);
                    follow(-1);
                    self->m_store->whenRecorded(*item, follow);
                }
            }
            IM_Logger::info(QStringLiteral("Finish Downloaded Item"));
            self->m_loadingLibrary = false;
            self->refreshDownloadedTableView();
            // Records stored before they could be measured (the probe failed, or the program quit
            // first) are measured now.
            for (const auto &item : std::as_const(items)) {
                // The flag true says that the record already has a node and a row, so
                // mediaLoaderDidEndLoad updates it instead of adding it a second time.
                if (item && measurable->contains(item.get()))
                    self->m_measuring.append({item, true});
            }
            self->loadNextDownloadFile();
            Q_EMIT self->libraryLoaded();
        },
        prepare);
}

void DownloadedViewCtrl::waitForStore()
{
    m_store->flush();
}

// The store writes a copy of the record, while the follower keeps a weak pointer to the live one
// and gives it the ID later. Until then the live record has no ID, and updates reach its row
// through its identity.
void DownloadedViewCtrl::storeInsert(const std::shared_ptr<DownloadedItem> &item)
{
    m_store->insert(*item, recordingFollower(item));
}

// Makes the function that hears how an insert went. It can be called more than once: with -1 the
// row shows the waiting text, and if 42 arrives later, the record gets ID 42 and the text is
// cleared. The weak pointer keeps a removed record from living on only because the store still
// waits for the file.
std::function<void(qint32)> DownloadedViewCtrl::recordingFollower(const std::shared_ptr<DownloadedItem> &item)
{
    std::weak_ptr<DownloadedItem> weak = item;
    QPointer<DownloadedViewCtrl> self(this);
    return [weak, self](qint32 id) {
        const auto live = weak.lock();
        if (!live)
            return;
        // Kept beside the library until it takes it, the next start lists it; where even that cannot
        // be written, it is listed in this run only.
        const QString waiting
            = Localizer::string(QStringLiteral("Not saved in the library yet: it will be listed after the next start"));
        const QString lost
            = Localizer::string(QStringLiteral("Not saved in the library: it will not be listed after a restart"));
        // On success the finish text is cleared only when it is one of the two notices set below.
        // Any other text belongs to someone else and stays, and an insert that landed at the first
        // try returns here without redrawing the row.
        if (id > 0) {
            live->setDownloadID(id);
            if (live->taskFinishStr() != waiting && live->taskFinishStr() != lost)
                return;
            // Recorded after all (the library was busy).
            IM_Logger::info(QStringLiteral("The library recorded %1 after all").arg(live->filePath()));
            live->setTaskFinishStr(QString());
        } else {
            // The file is there and listed now; the store tries again, and until it lands the row says
            // what the next start will list.
            const bool kept = id != DownloadedStore::kNotKept;
            IM_Logger::error(QStringLiteral("The library could not record %1 yet; %2")
                                 .arg(live->filePath(),
                                      kept ? QStringLiteral("it is kept for the next start")
                                           : QStringLiteral("it cannot be kept for the next start either")));
            live->setTaskFinishStr(kept ? waiting : lost);
        }
        // Tested only now because the record can outlive the page: it has received its ID or its
        // text by this point, and only the redraw needs this object.
        if (!self)
            return;
        if (const Node node = self->findNodeOfItem(*live))
            Q_EMIT self->entryChanged(node);
    };
}

void DownloadedViewCtrl::storeUpdate(const DownloadedItem &item)
{
    // The replacement's write on the queue stores the converted file's path and the finished status from
    // a copy made when the conversion ended. A copy made now still holds the download's path and the busy
    // status, and would land after it: it waits for the replacement instead.
    if (isReplacingDownload(item)) {
        // The address alone is remembered, however often an update is asked for. The answer to
        // replaceDownload removes it and makes one update then, which copies the record in its
        // final state.
        m_updatesAfterReplacing.insert(&item);
        return;
    }
    m_store->update(item);
}

// Status 1 is the busy status given when a conversion is queued, and TaskConverted says that the
// conversion has ended. Together they mark the time in which the converted file is still being put
// in the download's place.
bool DownloadedViewCtrl::isReplacingDownload(const DownloadedItem &item)
{
    return item.status() == 1 && item.taskStatus() == DownloadedItem::TaskConverted;
}

void DownloadedViewCtrl::storeDelete(const DownloadedItem &item)
{
    // The set holds plain addresses. One left behind could match a later record created at the
    // same address, so it goes together with the row.
    m_updatesAfterReplacing.remove(&item);
    m_store->remove(item);
}

// The first shown item of a playlist serves as its header and gets the playlist height, even while
// the playlist is expanded. A row outside the list gets the ordinary height instead of a read past
// the end.
int DownloadedViewCtrl::heightOfRow(int row) const
{
    if (row < 0 || row >= m_displayNodeArr.size())
        return kRowHeight;
    const Node &node = m_displayNodeArr.at(row);
    return node->isPlaylistNode() && node->parentNode() ? kPlaylistRowHeight : kRowHeight;
}

// Wraps a record in a node and puts it into m_downloadedNodeArr, and also into its playlist's
// group when it has a playlist name; the group is created with the first such record. The row is
// neither stored nor shown by this: the caller inserts it into the store, and
// refreshDownloadedTableView brings it into view.
DownloadedViewCtrl::Node DownloadedViewCtrl::addDownloadNodeWithItem(const std::shared_ptr<DownloadedItem> &item,
                                                                     bool addFront)
{
    if (!item)
        return nullptr;
    Node node;
    if (!item->playlistName().isEmpty()) {
        node = DownloadNode::create(item, item->playlistName(), item->playlistUId());
        const QString id = item->playlistUId();
        // Groups are matched by the playlist's ID and not by its name, so two playlists that share
        // a title stay apart. The group keeps the name of the record that created it.
        const auto group = std::find_if(m_playlistNodeArray.cbegin(), m_playlistNodeArray.cend(),
                                        [&id](const Node &g) { return g->playlistID() == id; });
        if (group != m_playlistNodeArray.cend()) {
            (*group)->addChildrenNode(node);
        } else {
            Node playlist = DownloadNode::create(nullptr, item->playlistName(), id);
            m_playlistNodeArray.append(playlist);
            playlist->addChildrenNode(node);
        }
    } else {
        node = DownloadNode::create(item);
    }
    // The node follows its record's conversion, and the list redraws the row when it changes.
    item->addDelegate(node.get());
    item->addDelegate(this);
    if (addFront && !m_downloadedNodeArr.isEmpty())
        m_downloadedNodeArr.insert(0, node);
    else
        m_downloadedNodeArr.append(node);
    return node;
}

// Counts all items of the playlist, including those the search hides at the moment; an ID without
// a group gives 0.
int DownloadedViewCtrl::getPlaylistCountByID(const QString &playlistID) const
{
    for (const auto &group : m_playlistNodeArray) {
        if (group->playlistID() == playlistID)
            return int(group->childrenNode().size());
    }
    return 0;
}

// Takes a node out of the lists and off its record, but leaves the table alone: callers pair it
// with storeDelete. The node is read again after it has left m_downloadedNodeArr, so the caller
// must pass a reference that lives elsewhere, as collateFile does by looping over a copy of the
// list.
void DownloadedViewCtrl::removeNode(const Node &node)
{
    if (const auto item = recordOf(node)) {
        endConversionAfterDownload(*item);
        item->removeDelegate(node.get());
        item->removeDelegate(this);
    }
    m_downloadedNodeArr.removeAll(node);
    if (const Node parent = node->parentNode()) {
        // A group goes with its last item, so a later download of the same playlist starts a new
        // group and refreshDownloadedTableView meets no group without items from here.
        parent->removeChildrenNode(node);
        if (parent->childrenNode().isEmpty())
            m_playlistNodeArray.removeAll(parent);
    }
}

void DownloadedViewCtrl::countChanged()
{
    if (m_delegate)
        m_delegate->downloadedItemCountDidChange();
    Q_EMIT itemCountChanged();
}

// --- Finished downloads --------------------------------------------------------------------------------

std::shared_ptr<DownloadedItem> DownloadedViewCtrl::createDownloadItemWithTask(const ZQMediaDownloadTask &task)
{
    // Both path fields are filled together or left alone. Without a target name the record has no
    // file, so addDownloadedItem finds nothing to measure and stores it as it is.
    auto item = std::make_shared<DownloadedItem>();
    item->setAddDate(QDateTime::currentDateTime());
    const QString target = task.targetFileName();
    if (!target.isEmpty()) {
        item->setFilePath(target);
        item->setVideoPaths({target});
    }
    item->setPageURL(task.pageUrl());
    item->setWebIconPath(task.mediaIcon());
    item->setThumbnailPath(task.mediaThumbnail());
    // 4096000 stands for "best available", not a height.
    if (task.mediaQuality() != 4096000)
        item->setResolution(task.mediaQuality());
    item->setPlaylistName(task.playlistName());
    item->setPlaylistUId(task.playlistUUID());
    if (task.indexInPlaylist() != 0)
        item->setPlaylistIndex(task.indexInPlaylist());
    // The engine writes the subtitles it was asked for beside the video.
    if (task.matchSubtitle() && !target.isEmpty()) {
        // A record keeps one subtitle path. When several subtitles lie beside the video, the first
        // of the list is taken.
        const QStringList subtitles = getExternalSubtitleWithFile(target);
        if (!subtitles.isEmpty())
            item->setSubtitlePath(subtitles.first());
    }
    return item;
}

void DownloadedViewCtrl::addNodeByMediaDownloadTask(const ZQMediaDownloadTaskPtr &task)
{
    if (!task)
        return;
    const auto item = createDownloadItemWithTask(*task);
    // Its conversion is followed from now on, so the list of running downloads can show it.
    if (isDownAndConvertOneMode() && !item->filePath().isEmpty())
        m_afterDownload.insert(item.get(), item->filePath());
    // The record has to be in m_afterDownload before this call, because a missing file ends the
    // following right inside it. The map keeps the download's path from this moment, so its
    // signals name the same file even after the record points to the converted one.
    addDownloadedItem(item);
}

// Reports the end of a followed conversion once. Many paths call it, on failure, stop, delete and
// success alike, and the first one takes the entry out, so the later calls find nothing and stay
// silent.
void DownloadedViewCtrl::endConversionAfterDownload(const DownloadedItem &item)
{
    const auto it = m_afterDownload.constFind(&item);
    if (it == m_afterDownload.cend())
        return;
    // The path is copied before the erase, which makes the iterator invalid, and the entry is gone
    // before the signal is sent, so a slot that comes back here finds nothing more to end.
    const QString path = it.value();
    m_afterDownload.erase(it);
    Q_EMIT conversionAfterDownloadChanged(path, int(item.percent()), true);
}

// A record whose file exists waits to be measured and gets its node and row only afterwards. One
// without a file cannot be measured and enters the library straight away, which also ends the
// following of its conversion.
void DownloadedViewCtrl::addDownloadedItem(const std::shared_ptr<DownloadedItem> &item)
{
    if (!item)
        return;
    if (libraryFileExists(item->filePath())) {
        m_measuring.append({item, false});
        loadNextDownloadFile();
        return;
    }
    IM_Logger::info(QStringLiteral("addNodeByMediaDownloadTask insertDownloadedItem"));
    enterLibraryUnmeasured(item);
    endConversionAfterDownload(*item);
}

// The path for records that cannot be measured now: they get a node at the top and a row all the
// same. Their length stays unset, so the next start can measure them if the file is there then.
void DownloadedViewCtrl::enterLibraryUnmeasured(const std::shared_ptr<DownloadedItem> &item)
{
    addDownloadNodeWithItem(item, true);
    storeInsert(item);
    requestThumbnail(*item);
    refreshDownloadedTableView();
}

QList<std::shared_ptr<DownloadedItem>> DownloadedViewCtrl::measuringQueue() const
{
    QList<std::shared_ptr<DownloadedItem>> items;
    for (const auto &entry : m_measuring)
        items << entry.item;
    return items;
}

// Sends one file at a time to the loader. The entry stays at the head of m_measuring until its
// answer arrives, and m_isNetWorkLoader keeps a second call from sending the same head again.
// Calling this at any moment is harmless: it returns when nothing waits or a measurement is
// running.
void DownloadedViewCtrl::loadNextDownloadFile()
{
    if (m_measuring.isEmpty() || m_isNetWorkLoader)
        return;
    m_isNetWorkLoader = true;
    const QString path = m_measuring.first().item->filePath();
    // The shared loader answers its requests in order, so there is no need to wait for it.
    m_loadRequests.append({false, path});
    ZQMediaLoader::defaultMediaLoader().loadFiles(QVariantList {path}, ZQMediaLoader::LoadMediaFiles, this);
}

void DownloadedViewCtrl::mediaLoaderDidStartLoad(ZQMediaLoader &, const QVariantMap &) { }

// The answer does not say here what it was asked for, so it is matched with the oldest entry of
// m_loadRequests. Each loadFiles call in this class must therefore append exactly one entry before
// it is made; one too many or too few would shift every later answer to the wrong file.
void DownloadedViewCtrl::mediaLoaderDidEndLoad(ZQMediaLoader &, const QVariantMap &userInfo)
{
    IM_Logger::info(QStringLiteral("mediaLoaderDidEndLoad.............."));
    if (m_loadRequests.isEmpty())
        return;
    const LoadRequest request = m_loadRequests.takeFirst();
    const IM_MediaItemList loaded = ZQMediaLoader::loadedItems(userInfo);
    const IM_MediaItemPtr media = loaded.isEmpty() ? nullptr : loaded.first();

    if (request.forConversion) {
        // take also removes the entry. If the conversion was stopped during the probe,
        // stopTaskItemForDownloadedItem has removed it already, take gives an empty one whose node
        // cannot be locked, and the answer is dropped.
        const PendingConversion pending = m_probingForConversion.take(request.path);
        const Node node = pending.node.lock();
        if (!node)
            return;
        if (!media)
            conversionRefused(node, Localizer::string(QStringLiteral("The video could not be found.")));
        else
            startConversion(node, media, pending.settings);
        return;
    }

    // The flag is cleared before the empty test, since the loader is free again either way. The
    // list can be empty when saveStausWhenWindowClose has emptied it while the answer was on its
    // way.
    m_isNetWorkLoader = false;
    if (m_measuring.isEmpty())
        return;
    const Measuring entry = m_measuring.takeFirst();
    const std::shared_ptr<DownloadedItem> item = entry.item;
    if (!media) {
        IM_Logger::info(QStringLiteral("==>>networkDidEndLoadFiles 失败了"));
        // The file is there but could not be measured now: it still belongs in the library.
        if (!entry.inLibrary)
            enterLibraryUnmeasured(item);
        endConversionAfterDownload(*item);
        countChanged();
        // The next file is asked for from the event loop, after the loader has returned from this
        // callback, so a row of unreadable files does not nest one callback inside another.
        QTimer::singleShot(0, this, &DownloadedViewCtrl::loadNextDownloadFile);
        if (m_measuring.isEmpty())
            NotificationCenter::defaultCenter().post(kScheduledTask);
        return;
    }
    item->setTime(media->length());
    item->setResolution(qint32(Extended::srcResolutionSize(*media).height()));
    item->setVideoSize(Extended::getMediaSize(*media));
    if (item->thumbnailPath().isEmpty()) {
        // A thumbnail can be ready before its record has a node; onThumbnailEnd then leaves it in
        // m_thumbnailDic under the media path. It is picked up here, before the record is stored,
        // so the first row already holds it.
        const QString thumbnail = m_thumbnailDic.value(item->filePath());
        if (libraryFileExists(thumbnail))
            item->setThumbnailPath(thumbnail);
    }
    Node node;
    if (entry.inLibrary) {
        // The record may have been removed from the list while it was being measured, so the node
        // can be null and only the redraw depends on it.
        node = findDownloadedNodebyVideoPath(item->filePath());
        storeUpdate(*item);
        if (node)
            Q_EMIT entryChanged(node);
    } else {
        node = addDownloadNodeWithItem(item, true);
        storeInsert(item);
        // A download that finished while the program runs gets its picture now, not at the next start.
        requestThumbnail(*item);
        // The node is in the list and the insert is queued before the conversion starts.
        // startConversion refuses a node that is not in m_downloadedNodeArr, and the later writes
        // need the row to come first on the queue.
        if (item->taskStatus() == DownloadedItem::TaskNone && isDownAndConvertOneMode()) {
            // The converted file takes the download's place.
            item->setIsDownAndConvertOneMode(true);
            DownloadedItemToConvertForOneMode(node);
        }
    }
    // Converted only when the mode is still on now that it is measured.
    if (item->status() != 1)
        endConversionAfterDownload(*item);
    refreshDownloadedTableView();
    QTimer::singleShot(0, this, [this] {
        loadNextDownloadFile();
        NotificationCenter::defaultCenter().post(kScheduledTask);
    });
}

// --- Display -------------------------------------------------------------------------------------------

void DownloadedViewCtrl::setSearchText(const QString &text)
{
    m_searchText = text;
    refreshDownloadedTableView();
}

// Cuts spaces and tabs from both ends and gives no value when nothing is left, which the caller
// takes as no filter. Two spaces, "cat video" and a tab make 12 characters: begin stops at 2, end
// at 11, and the nine characters between them remain, with the inner space.
std::optional<QString> DownloadedViewCtrl::getSearchStr() const
{
    qsizetype begin = 0;
    qsizetype end = m_searchText.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(m_searchText.at(begin)))
        ++begin;
    while (end > begin && blank(m_searchText.at(end - 1)))
        --end;
    if (begin == end)
        return std::nullopt;
    return m_searchText.mid(begin, end - begin);
}

// Rebuilds the shown list from scratch: each playlist is first reduced to one header row, these
// rows are sorted together with the single downloads, and only then are the expanded playlists
// filled in below their headers. Sorting after the filling would scatter a playlist's items over
// the list.
void DownloadedViewCtrl::refreshDownloadedTableView()
{
    // The search is a plain substring test on folded names, so quotes, backslashes and percent signs
    // match literally.
    const std::optional<QString> search = getSearchStr();
    const QString needle = search ? ConverteredViewCtrl::foldedForSearch(*search) : QString();
    const auto passes = [&](const Node &node) {
        if (!search)
            return true;
        const auto item = recordOf(node);
        return item && ConverteredViewCtrl::foldedForSearch(item->fileName()).contains(needle);
    };

    // Read before the list is cleared, because selected rows are worked out from positions in
    // m_displayNodeArr.
    const QList<Node> selected = selectedNodes();
    m_displayNodeArr.clear();
    for (const auto &group : std::as_const(m_playlistNodeArray)) {
        QList<Node> shown;
        for (const auto &child : group->childrenNode()) {
            // The header mark is cleared on all items and given to the first one that passes the
            // search. When the search hides the first item of a playlist, the second takes over as
            // header.
            child->setIsPlaylistNode(false);
            if (passes(child))
                shown << child;
        }
        if (!shown.isEmpty())
            shown.first()->setIsPlaylistNode(true);
        group->setDisplayNodeArray(shown);
    }
    for (const auto &node : std::as_const(m_downloadedNodeArr)) {
        if (passes(node) && (!node->parentNode() || node->isPlaylistNode()))
            m_displayNodeArr << node;
    }
    // Counts rows first; the loop below adds the items that stand behind a header. Two single
    // downloads and a playlist with four shown items make 3 rows here, then 4 - 1 = 3 more, so the
    // count is 6 whether the playlist is expanded or not.
    m_displayCount = int(m_displayNodeArr.size());
    storeArrayWithDefault(m_displayNodeArr);
    // The other shown items of each playlist count too, and follow their header while it is expanded.
    for (const auto &group : std::as_const(m_playlistNodeArray)) {
        const QList<Node> shown = group->displayNodeArray();
        if (shown.isEmpty())
            continue;
        m_displayCount += int(shown.size()) - 1;
        if (!group->isExtend())
            continue;
        // Looked up afresh for each playlist, because sorting has moved the headers and the items
        // inserted for an earlier playlist push later rows down.
        const qsizetype header = m_displayNodeArr.indexOf(shown.first());
        if (header < 0)
            continue;
        for (qsizetype i = 1; i < shown.size(); ++i)
            m_displayNodeArr.insert(header + i, shown.at(i));
    }
    // Nodes that are no longer shown, because of the search or a collapsed playlist, drop out of
    // the selection, so an action cannot touch a row the person does not see selected.
    m_selection.clear();
    for (const auto &node : selected) {
        if (m_displayNodeArr.contains(node))
            m_selection << node;
    }
    Q_EMIT listRefreshed();
    countChanged();
}

// --- Lookups -------------------------------------------------------------------------------------------

std::shared_ptr<DownloadedItem> DownloadedViewCtrl::findDownloadedItem(qint32 downloadID) const
{
    return recordOf(findDownloadedNode(downloadID));
}

// Meant for records the table has taken. Those still waiting have no ID of their own and may share
// the same value, so findNodeOfItem is the lookup for them.
DownloadedViewCtrl::Node DownloadedViewCtrl::findDownloadedNode(qint32 downloadID) const
{
    for (const auto &node : m_downloadedNodeArr) {
        if (const auto item = recordOf(node); item && item->downloadID() == downloadID)
            return node;
    }
    return nullptr;
}

std::shared_ptr<DownloadedItem> DownloadedViewCtrl::findDownloadedItembyVideoPath(const QString &path) const
{
    return recordOf(findDownloadedNodebyVideoPath(path));
}

// Compares the stored path character by character, case included, and gives the first match in
// m_downloadedNodeArr, whether that record is shown or not.
DownloadedViewCtrl::Node DownloadedViewCtrl::findDownloadedNodebyVideoPath(const QString &path) const
{
    for (const auto &node : m_downloadedNodeArr) {
        if (const auto item = recordOf(node); item && item->filePath() == path)
            return node;
    }
    return nullptr;
}

// The position refers to the shown list while it has as many entries as m_downloadedNodeArr, and
// to m_downloadedNodeArr otherwise. With 5 records and a search that shows 2, the result is a
// place among the 5. An ID that is not found gives UINT_MAX.
quint32 DownloadedViewCtrl::findDownloadedItemIndex(quint32 downloadID) const
{
    const QList<Node> &list
        = m_displayNodeArr.size() != m_downloadedNodeArr.size() ? m_downloadedNodeArr : m_displayNodeArr;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (const auto item = recordOf(list.at(i)); item && quint32(item->downloadID()) == downloadID)
            return quint32(i);
    }
    return UINT_MAX;
}

// --- Selection and menu --------------------------------------------------------------------------------

QList<int> DownloadedViewCtrl::selectedRows() const
{
    // The selection holds weak nodes, and their rows are worked out on demand, so it follows the
    // nodes through sorting. A node that is gone locks to null, is not found in the list and is
    // skipped. The rows are sorted, so callers taking the first get the topmost.
    QList<int> rows;
    for (const auto &weak : m_selection) {
        const qsizetype row = m_displayNodeArr.indexOf(weak.lock());
        if (row >= 0)
            rows << int(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Rows outside the shown list are ignored. No signal is sent, so a caller that changes the
// selection in code must announce it, as finishSortAction does.
void DownloadedViewCtrl::setSelectedRows(const QList<int> &rows)
{
    m_selection.clear();
    for (const int row : rows) {
        if (row >= 0 && row < m_displayNodeArr.size())
            m_selection << m_displayNodeArr.at(row);
    }
}

QList<DownloadedViewCtrl::Node> DownloadedViewCtrl::selectedNodes() const
{
    QList<Node> nodes;
    for (const int row : selectedRows())
        nodes << m_displayNodeArr.at(row);
    return nodes;
}

DownloadedViewCtrl::Node DownloadedViewCtrl::selectedNode() const
{
    const QList<int> rows = selectedRows();
    return rows.size() == 1 ? m_displayNodeArr.at(rows.first()) : nullptr;
}

bool DownloadedViewCtrl::hasConvertedCopy(const DownloadedItem &item)
{
    return item.status() >= 5 && item.status() <= 7 && !item.covertedFilePath().isEmpty();
}

// These statuses bar a rename and a delete, because the conversion still reads the file and
// reports into the record. Status 6 is not among them, although isHasConvertingTask counts it as
// work under way.
bool DownloadedViewCtrl::isBusyConverting(const DownloadedItem &item)
{
    const qint32 status = item.status();
    return status == 1 || status == 2 || status == 4;
}

// A single row can be played whatever its status, while several can only when none has status 2.
// An empty selection gives true as well, so validateMenuItem tests for that itself.
bool DownloadedViewCtrl::canShowMenuPlayBtn() const
{
    const QList<Node> nodes = selectedNodes();
    if (nodes.size() == 1)
        return true;
    return std::none_of(nodes.cbegin(), nodes.cend(), [](const Node &n) {
        const auto item = recordOf(n);
        return item && item->status() == 2;
    });
}

bool DownloadedViewCtrl::validateMenuItem(MenuAction action) const
{
    const QList<Node> nodes = selectedNodes();
    const auto anyBusy = [](const QList<Node> &list) {
        return std::any_of(list.cbegin(), list.cend(), [](const Node &n) {
            const auto item = recordOf(n);
            return item && isBusyConverting(*item);
        });
    };
    // Asks whether a selected row belongs to a playlist in the given state. A mixed selection of
    // expanded and collapsed playlists therefore enables both menu entries.
    const auto anyPlaylist = [&nodes](bool expanded) {
        return std::any_of(nodes.cbegin(), nodes.cend(), [expanded](const Node &n) {
            const Node parent = n->parentNode();
            return parent && parent->isExtend() == expanded;
        });
    };
    // One row that can be sent is enough to enable the entry; collectItems and sendItems sort out
    // the others. Each question looks at the disk, one file after the other, until such a row is
    // found.
    const auto anySendable = [&nodes] {
        return std::any_of(nodes.cbegin(), nodes.cend(), [](const Node &n) {
            const auto item = recordOf(n);
            return item && libraryFileExists(item->filePath()) && item->taskStatus() != 1 && item->taskStatus() != 2;
        });
    };
    if (m_displayNodeArr.isEmpty())
        return false;
    switch (action) {
    case MenuAction::ShowInFinder:
    case MenuAction::CopyURL:
    case MenuAction::GoToSourcePage:
        return nodes.size() == 1;
    case MenuAction::Rename: {
        if (nodes.size() != 1)
            return false;
        const auto item = recordOf(nodes.first());
        if (!item || isBusyConverting(*item))
            return false;
        const Node parent = nodes.first()->parentNode();
        // The header of a collapsed playlist stands for the whole group, so there is no telling
        // that its own file is meant. Once the playlist is expanded, the same row can be renamed.
        return !(nodes.first()->isPlaylistNode() && parent && !parent->isExtend());
    }
    case MenuAction::Play:
        return !nodes.isEmpty() && canShowMenuPlayBtn();
    case MenuAction::Delete:
        return !nodes.isEmpty() && !anyBusy(nodes);
    case MenuAction::DeleteAll:
        return !anyBusy(m_displayNodeArr);
    case MenuAction::CollateFiles:
        return true;
    case MenuAction::ExpandPlaylist:
        return anyPlaylist(false);
    case MenuAction::CollapsePlaylist:
        return anyPlaylist(true);
    case MenuAction::AddToConvert:
    case MenuAction::Transfer:
        return anySendable();
    }
    return false;
}

// --- File actions --------------------------------------------------------------------------------------

bool DownloadedViewCtrl::checkSelectedFilesExist(const Node &node)
{
    // A missing file leads to a question only when no more than one row is selected; with several,
    // the file is passed over in silence so that questions do not pile up. The person may answer
    // by removing the record, so after false the node may no longer be in the list.
    const auto item = recordOf(node);
    if (!item)
        return false;
    if (libraryFileExists(item->filePath()))
        return true;
    if (selectedRows().size() > 1)
        return false;
    askAboutMissingFile(node);
    return false;
}

void DownloadedViewCtrl::askAboutMissingFile(const Node &node)
{
    const auto item = recordOf(node);
    if (!item)
        return;
    const auto answer = dialogs().askAboutMissingFile(item->fileName());
    if (answer == ConvertDialogs::MissingFileChoice::Remove) {
        storeDelete(*item);
        removeNode(node);
        refreshDownloadedTableView();
    } else if (answer == ConvertDialogs::MissingFileChoice::Locate) {
        // The file itself is gone, so the folder it was in is shown instead.
        const QString folder = QFileInfo(item->filePath()).path();
        if (m_revealer)
            m_revealer(folder);
        else
            FileOperations::revealInFileManager({folder});
    }
}

void DownloadedViewCtrl::showInFinder()
{
    const Node node = selectedNode();
    if (!node || !checkSelectedFilesExist(node))
        return;
    const QString path = recordOf(node)->filePath();
    if (m_revealer)
        m_revealer(path);
    else
        FileOperations::revealInFileManager({path});
}

void DownloadedViewCtrl::locateFile()
{
    const auto item = recordOf(selectedNode());
    if (!item)
        return;
    if (!libraryFileExists(item->covertedFilePath())) {
        dialogs().showMessage(Localizer::string(QStringLiteral("The video could not be found.")));
        return;
    }
    if (m_revealer)
        m_revealer(item->covertedFilePath());
    else
        FileOperations::revealInFileManager({item->covertedFilePath()});
}

void DownloadedViewCtrl::copyURLAction()
{
    if (const auto item = recordOf(selectedNode()); item && m_clipboard)
        m_clipboard(item->pageURL());
}

void DownloadedViewCtrl::goToSourcePage()
{
    const auto item = recordOf(selectedNode());
    if (!item || item->pageURL().isEmpty())
        return;
    // An address with a space in it fails the strict reading. The second try encodes it, turning
    // the space into %20, while the listed separators stay as they are; the percent sign is among
    // them, so parts already encoded are not encoded twice.
    QUrl url(item->pageURL(), QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl::fromEncoded(QUrl::toPercentEncoding(item->pageURL(), "/:?&=#%"));
    IM_Logger::info(QStringLiteral("-->>gotoSourcePage:%1").arg(url.toString()));
    // Only web pages are opened: a stored address must never start a local program.
    if (m_urlOpener && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        m_urlOpener(url.toString());
}

// --- Rename --------------------------------------------------------------------------------------------

DownloadedViewCtrl::Node DownloadedViewCtrl::renameTitle()
{
    const Node node = selectedNode();
    if (!node || !validateMenuItem(MenuAction::Rename) || !checkSelectedFilesExist(node))
        return nullptr;
    Q_EMIT renameRequested(node);
    return node;
}

void DownloadedViewCtrl::changeDidEnd(const Node &node, const QString &title)
{
    const auto item = recordOf(node);
    if (!item)
        return;
    // Runs on each way out once the record is known, so the row shows the stored name again when
    // the typed one was refused.
    const auto finish = [&] {
        Q_EMIT entryChanged(node);
        refreshDownloadedTableView();
    };
    const QString name = ConverteredViewCtrl::rightFileNameLength(title);
    if (!ConverteredViewCtrl::isRightFileName(name)) {
        // A name of nothing but spaces is dropped without a word, as if the rename had been called
        // off. The warning is for names that have content but cannot be used.
        if (!name.isNull() && !QString(name).remove(QLatin1Char(' ')).isEmpty())
            dialogs().showWarning(
                Localizer::string(QStringLiteral(
                    "A file name cannot contain any of the following characters:? \\ * | \u201c < > : /")),
                Localizer::string(QStringLiteral("Invalid filename")));
        finish();
        return;
    }
    const QString oldPath = item->filePath();
    const QString folder = QFileInfo(oldPath).path();
    const QString suffix = item->fileSuffix();
    // The person edits the name without its extension, which is put back here: "Trip" typed for
    // clip.mp4 gives Trip.mp4 in the same folder, and a file without an extension gets no dot.
    const QString newPath
        = folder + QLatin1Char('/') + name + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    if (newPath == oldPath) {
        finish();
        return;
    }
    const auto clash = [this] {
        dialogs().showWarning(Localizer::string(QStringLiteral("The file with the name you specified already exists.")),
                              Localizer::string(QStringLiteral("Please choose a different name.")));
    };
    // A name is taken also when another record uses it and that record's file is missing at the
    // moment. Without this test two records could end up with one path, and lookups by path would
    // find only the first.
    if (findDownloadedNodebyVideoPath(newPath)) {
        clash();
        finish();
        return;
    }
    if (newPath.compare(oldPath, Qt::CaseInsensitive) == 0) {
        // Only the case changes: on a file system that ignores case the name is the same file, so
        // the file goes through a hidden temporary name in its own folder, and back again if the
        // second step fails.
        const QString temporary = folder + QStringLiteral("/.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (QFile::rename(oldPath, temporary)) {
            if (QFile::rename(temporary, newPath))
                item->setFilePath(newPath);
            else
                QFile::rename(temporary, oldPath);
        }
    } else if (QFileInfo::exists(newPath)) {
        clash();
    } else if (QFile::rename(oldPath, newPath)) {
        item->setFilePath(newPath);
    }
    // A changed path is the sign that the file was really renamed. Only then is the old path
    // exchanged in the list of video paths, so the two fields do not drift apart when the rename
    // fails.
    if (item->filePath() != oldPath) {
        QStringList paths = item->videoPaths();
        for (QString &path : paths) {
            if (path == oldPath)
                path = newPath;
        }
        item->setVideoPaths(paths);
    }
    storeUpdate(*item);
    finish();
}

// --- Delete --------------------------------------------------------------------------------------------

void DownloadedViewCtrl::deleteItem(bool)
{
    if (m_displayNodeArr.isEmpty())
        return;
    QList<Node> nodes = selectedNodes();
    std::reverse(nodes.begin(), nodes.end());
    deleteItemArray(nodes);
}

void DownloadedViewCtrl::deleteAll()
{
    if (m_displayNodeArr.isEmpty())
        return;
    deleteItemArray(m_displayNodeArr);
}

void DownloadedViewCtrl::downloadedItemWillDelete(const Node &node)
{
    const qsizetype row = m_displayNodeArr.indexOf(node);
    if (row >= 0)
        setSelectedRows({int(row)});
    deleteItemArray({node});
}

void DownloadedViewCtrl::deleteItemArray(const QList<Node> &requested)
{
    // A record whose conversion is under way keeps its entry and its file, whichever way the delete
    // was asked for: the conversion is reading the file and will report into the record.
    const auto deletable = [](const Node &n) {
        const auto item = recordOf(n);
        return item && !isBusyConverting(*item);
    };
    QList<Node> nodes;
    // Busy records are dropped before the question is asked, so no dialog appears when nothing of
    // the request could be deleted.
    for (const auto &node : requested) {
        if (deletable(node))
            nodes << node;
    }
    if (nodes.isEmpty())
        return;
    // Answer 1 takes the records off the list, answer 2 also moves their files to the Trash, and
    // anything else leaves the request without effect.
    const int answer = dialogs().deleteItemsChoice();
    if (answer != 1 && answer != 2)
        return;
    // The files go by the Trash road: regular files only, and what is left where it is (a folder, a link,
    // a file the Trash refuses) is named to the person in one message once the rows are gone.
    QList<DownloadedItem::TrashOutcome> trashed;
    const auto deleteOne = [this, answer, &trashed](const Node &node) {
        // The local pointer keeps the record alive until its files have been moved and its node
        // removed, although the row has been given up by then.
        const auto item = recordOf(node);
        storeDelete(*item);
        if (answer == 2) {
            trashed << DownloadedItem::moveFileToTrash(item->storedSubtitlePath())
                    << DownloadedItem::moveFileToTrash(item->filePath());
        }
        removeNode(node);
    };
    for (const auto &node : std::as_const(nodes)) {
        // A node of the request may already have gone earlier in this loop, together with the
        // header of its collapsed playlist.
        if (!m_downloadedNodeArr.contains(node))
            continue;
        // The header of a collapsed playlist stands for every shown item of it.
        if (const Node parent = node->parentNode(); parent && node->isPlaylistNode() && !parent->isExtend()) {
            // Items hidden by the search and items being converted stay. In a collapsed playlist
            // of five with three shown, one of them busy, the header and one more item are deleted
            // and three remain, for which the next refresh picks a new header.
            for (const auto &child : parent->displayNodeArray()) {
                if (child != node && deletable(child) && m_downloadedNodeArr.contains(child))
                    deleteOne(child);
            }
        }
        deleteOne(node);
    }
    m_selection.clear();
    refreshDownloadedTableView();
    if (const QString kept = DownloadedItem::keptFilesText(trashed); !kept.isEmpty())
        dialogs().showMessage(kept);
}

void DownloadedViewCtrl::collateFile()
{
    const int answer = dialogs().question(
        Localizer::string(
            QStringLiteral("Collating will clear all unavailable tracks that the original files could not be found.")),
        Localizer::string(QStringLiteral("Cancel")), Localizer::string(QStringLiteral("Collate")));
    // Answer 2 is the second button, Collate; any other answer leaves the list as it is.
    if (answer != 2)
        return;
    bool removed = false;
    // The loop needs a copy, because removeNode takes entries out of m_downloadedNodeArr. It
    // covers all records, including those the search hides.
    const QList<Node> all = m_downloadedNodeArr;
    for (const auto &node : all) {
        const auto item = recordOf(node);
        if (!item || libraryFileExists(item->filePath()) || isBusyConverting(*item))
            continue;
        storeDelete(*item);
        removeNode(node);
        removed = true;
    }
    if (!removed)
        return;
    refreshDownloadedTableView();
    if (!m_displayNodeArr.isEmpty() && selectedRows().isEmpty())
        setSelectedRows({int(m_displayNodeArr.size()) - 1});
}

void DownloadedViewCtrl::setPlaylistExpanded(const Node &node, bool expanded)
{
    if (const Node parent = node ? node->parentNode() : nullptr)
        parent->setIsExtend(expanded);
    refreshDownloadedTableView();
}

void DownloadedViewCtrl::clickExpandMenuItem()
{
    const Node node = selectedNodes().value(0);
    if (node && !node->playlistName().isEmpty())
        setPlaylistExpanded(node, true);
    else
        refreshDownloadedTableView();
}

void DownloadedViewCtrl::clickCollapseMenuItem()
{
    const Node node = selectedNodes().value(0);
    if (node && node->parentNode())
        setPlaylistExpanded(node, false);
    else
        refreshDownloadedTableView();
}

// --- Sending to other pages ---------------------------------------------------------------------------

QList<std::shared_ptr<DownloadedItem>> DownloadedViewCtrl::collectItems(const Node &node) const
{
    // A row normally gives its own record, while the header of a collapsed playlist gives those of
    // all its shown items. The header is itself one of these items, so the contains test keeps it
    // from being taken twice. Records with task status 1 or 2 are left out.
    QList<std::shared_ptr<DownloadedItem>> items;
    const auto take = [&items](const Node &n) {
        const auto item = recordOf(n);
        if (item && item->taskStatus() != 1 && item->taskStatus() != 2 && !items.contains(item))
            items << item;
    };
    take(node);
    if (const Node parent = node->parentNode(); parent && node->isPlaylistNode() && !parent->isExtend()) {
        for (const auto &child : parent->displayNodeArray())
            take(child);
    }
    return items;
}

void DownloadedViewCtrl::postItems(const QString &name, const QList<std::shared_ptr<DownloadedItem>> &items,
                                   const std::optional<QRectF> &animationStart)
{
    // The records are sent as live shared objects under "Items", wrapped so that they fit into a
    // variant. The start frame is added only when the action began at a place on screen; menu
    // actions pass none.
    QVariantList records;
    for (const auto &item : items)
        records << keyedObjectVariant(item);
    QVariantMap userInfo {{QStringLiteral("Items"), records}};
    if (animationStart)
        userInfo.insert(QStringLiteral("AminFrame"), libraryRectText(*animationStart));
    NotificationCenter::defaultCenter().post(name, this, userInfo);
}

void DownloadedViewCtrl::addToConverterItem()
{
    sendItems(QStringLiteral("AddToConverterNotification"), selectedNodes(), std::nullopt);
}

void DownloadedViewCtrl::transferItem()
{
    sendItems(QStringLiteral("AddToTransferNotification"), selectedNodes(), std::nullopt);
}

void DownloadedViewCtrl::downloadedItemAddToConverter(const Node &node, const QRectF &animationStart)
{
    if (node)
        sendItems(QStringLiteral("AddToConverterNotification"), {node}, animationStart);
}

void DownloadedViewCtrl::downloadedItemAddToTransfer(const Node &node, const QRectF &animationStart)
{
    if (node)
        sendItems(QStringLiteral("AddToTransferNotification"), {node}, animationStart);
}

// Only records whose files are there go to the other page: a record whose file was removed would be
// announced as added and then dropped there. The person hears which were left out: of one row whose
// file is gone, the missing-file question (find it, or take the row off the list); otherwise one message
// naming each video that could not be found, after the others went.
void DownloadedViewCtrl::sendItems(const QString &name, const QList<Node> &rows,
                                   const std::optional<QRectF> &animationStart)
{
    QList<std::shared_ptr<DownloadedItem>> present;
    QList<std::shared_ptr<DownloadedItem>> missing;
    for (const auto &row : rows) {
        for (const auto &item : collectItems(row)) {
            auto &list = libraryFileExists(item->filePath()) ? present : missing;
            if (!list.contains(item))
                list << item;
        }
    }
    if (!present.isEmpty())
        postItems(name, present, animationStart);
    if (missing.isEmpty())
        return;
    QStringList names;
    for (const auto &item : std::as_const(missing)) {
        IM_Logger::info(QStringLiteral("Not sent to another page: the file %1 is missing").arg(item->filePath()));
        names << item->fileName();
    }
    // The question fits only when one row gave one record and nothing was sent. A collapsed
    // playlist with two missing files is also one row, but its files are listed in the message
    // below.
    if (rows.size() == 1 && present.isEmpty() && missing.size() == 1) {
        askAboutMissingFile(findNodeOfItem(*missing.first()));
        return;
    }
    const QString heading = missing.size() == 1
        ? Localizer::string(QStringLiteral("This video could not be found and was not added:"))
        : Localizer::string(QStringLiteral("These videos could not be found and were not added:"));
    dialogs().showMessage(heading + QLatin1Char('\n') + names.join(QLatin1Char('\n')));
}

void DownloadedViewCtrl::transferDownloadedFile()
{
    // Missing files are handled by checkSelectedFilesExist: with one selected row the person is
    // asked, with several the file is left out and the others go on.
    QList<std::shared_ptr<DownloadedItem>> items;
    for (const auto &node : selectedNodes()) {
        if (checkSelectedFilesExist(node))
            items << recordOf(node);
    }
    // Without a delegate that takes them, the files go to the transfer page like the strip's button.
    if (!items.isEmpty() && (!m_delegate || !m_delegate->transferFileByItems(items, false)))
        postItems(QStringLiteral("AddToTransferNotification"), items, std::nullopt);
}

void DownloadedViewCtrl::transferConvertedFile()
{
    const auto item = recordOf(selectedNode());
    if (!item)
        return;
    if (item->status() < 5 || item->status() > 7) {
        IM_Logger::info(QStringLiteral("<<状态不匹配>>"));
        return;
    }
    if (!libraryFileExists(item->covertedFilePath())) {
        dialogs().showMessage(Localizer::string(QStringLiteral("The video could not be found.")));
        return;
    }
    if (m_delegate && m_delegate->transferFileByItems({item}, true))
        return;
    // The transfer page sends a record's file: a copy of the record that names the converted file.
    auto converted = std::make_shared<DownloadedItem>(static_cast<const FileInfoItem &>(*item));
    // Only the copy's paths are changed, so the record in the library goes on naming the download.
    converted->setFilePath(item->covertedFilePath());
    converted->setVideoPaths({item->covertedFilePath()});
    converted->setStatus(item->status());
    postItems(QStringLiteral("AddToTransferNotification"), {converted}, std::nullopt);
}

QStringList DownloadedViewCtrl::getExternalSubtitleWithFile(const QString &videoPath)
{
    return ConverteredViewCtrl::getExternalSubtitleWithFile(videoPath);
}

// --- Playing -------------------------------------------------------------------------------------------

void DownloadedViewCtrl::playVideo(bool)
{
    const QList<Node> nodes = selectedNodes();
    if (!nodes.isEmpty())
        playWillStart(nodes.first());
}

void DownloadedViewCtrl::playWillStart(const Node &node)
{
    // The place is kept as an index into m_downloadedNodeArr, not into the shown rows, and is set
    // before the file check. nextPlayItem and previousItem go on from it, in the order of that
    // list, whatever sorting is shown.
    m_playingIndex = m_downloadedNodeArr.indexOf(node);
    IM_Logger::info(QStringLiteral("playWillStart:%1").arg(m_playingIndex));
    if (!checkSelectedFilesExist(node))
        return;
    const QString path = recordOf(node)->filePath();
    if (m_player)
        m_player(path, getExternalSubtitleWithFile(path));
}

// False on the last record, although nextPlayItem itself would go round to the first one. A player
// that should stop at the end has to ask this first.
bool DownloadedViewCtrl::nextPlayItemEnabled() const
{
    return m_playingIndex < m_downloadedNodeArr.size() - 1;
}

QString DownloadedViewCtrl::nextPlayItem()
{
    if (m_downloadedNodeArr.isEmpty())
        return {};
    // Past the end it starts again at the beginning: with three records, index 2 becomes 3 and
    // then 0. An index left too high by deletions is caught by the same test.
    ++m_playingIndex;
    if (m_playingIndex < 0 || m_playingIndex >= m_downloadedNodeArr.size())
        m_playingIndex = 0;
    const auto item = recordOf(m_downloadedNodeArr.at(m_playingIndex));
    return item ? item->filePath() : QString();
}

QString DownloadedViewCtrl::previousItem()
{
    if (m_downloadedNodeArr.isEmpty())
        return {};
    // Goes round the other way: with three records, index 0 becomes -1 and then 2.
    --m_playingIndex;
    if (m_playingIndex < 0 || m_playingIndex >= m_downloadedNodeArr.size())
        m_playingIndex = m_downloadedNodeArr.size() - 1;
    const auto item = recordOf(m_downloadedNodeArr.at(m_playingIndex));
    return item ? item->filePath() : QString();
}

QList<std::shared_ptr<DownloadedItem>> DownloadedViewCtrl::filterMergeDownloadItemForPlayMediaList() const
{
    QList<std::shared_ptr<DownloadedItem>> items;
    // Follows the shown order. Where a playlist is collapsed, its other shown items are added
    // behind the header, also when the header's own file is missing and the header is left out.
    for (const auto &node : m_displayNodeArr) {
        const auto item = recordOf(node);
        if (item && libraryFileExists(item->filePath()))
            items << item;
        const Node parent = node->parentNode();
        if (parent && node->isPlaylistNode() && !parent->isExtend()) {
            for (const auto &child : parent->displayNodeArray()) {
                if (child != node && recordOf(child))
                    items << recordOf(child);
            }
        }
    }
    return items;
}

// --- Convert after download ----------------------------------------------------------------------------

bool DownloadedViewCtrl::isDownAndConvertOneMode()
{
    return UserDefaults::standard().boolForKey(kOneModeKey);
}

bool DownloadedViewCtrl::currentFormatIsHttpMP4(const QString &formatTitle)
{
    static const QStringList titles {QStringLiteral("YouTube"), QStringLiteral("Facebook"), QStringLiteral("Vimeo"),
                                     QStringLiteral("HD MP4"), QStringLiteral("MP4")};
    return titles.contains(formatTitle);
}

// Builds a free name beside the source. For /v/clip.webm at 1280 by 720, with a format titled MP4
// and extension mp4, the first try is /v/clip_1280x720_MP4.mp4, and if that exists,
// /v/clip_1280x720(1)_MP4.mp4. The name is only found, not reserved: the file appears when the
// conversion writes it.
QString DownloadedViewCtrl::targetFilePathWith(const QString &path, const QSize &resolution, int formatID)
{
    if (path.isEmpty())
        return {};
    const QFileInfo source(path);
    const QString base = source.completeBaseName();
    const QString folder = source.path();
    QDir().mkpath(folder);
    QString ext = QStringLiteral("mp4");
    QString label;
    // Without the catalogue or the format, the extension stays mp4 and the label empty.
    if (EncFormatMgr *catalogue = EncFormatMgr::sharedManager()) {
        if (const FormatItemPtr format = catalogue->formatItemForID(formatID)) {
            const QString own = format->formatExt().remove(QLatin1Char('.'));
            if (!own.isEmpty())
                ext = own;
            label = format->title();
        }
    }
    static const QStringList audio {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"),
                                    QStringLiteral("mka")};
    // Audio files carry no picture size in their names: a format titled MP3 gives clip_MP3.mp3,
    // then clip(1)_MP3.mp3.
    const bool isAudio = audio.contains(ext.toLower());
    const auto name = [&](int counter) {
        const QString number = counter > 0 ? QStringLiteral("(%1)").arg(counter) : QString();
        if (isAudio)
            return QStringLiteral("%1/%2%3_%4.%5").arg(folder, base, number, label, ext);
        return QStringLiteral("%1/%2_%3x%4%5_%6.%7")
            .arg(folder, base)
            .arg(resolution.width())
            .arg(resolution.height())
            .arg(number, label, ext);
    };
    for (int counter = 0;; ++counter) {
        const QString candidate = name(counter);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Created with the first conversion and limited to one task at a time, so further conversions wait
// in line. Code that only wants to stop work tests m_converterTaskManager directly and does not
// create a manager for it.
IM_ConvertTaskManager &DownloadedViewCtrl::converterTaskManager()
{
    if (!m_converterTaskManager) {
        m_converterTaskManager = QelTranscodeKit::createConvertTaskManager(nullptr);
        m_converterTaskManager->setMaxNumOfConvTasks(1);
    }
    return *m_converterTaskManager;
}

// Puts a record that could not be converted back to status 0, so it can be deleted or renamed
// again, and leaves the reason as its state text. The download itself stays in the library.
// Followers of the conversion hear that it has ended.
void DownloadedViewCtrl::conversionRefused(const Node &node, const QString &reason)
{
    const auto item = recordOf(node);
    if (!item)
        return;
    IM_Logger::error(QStringLiteral("Convert after download refused for %1: %2").arg(item->filePath(), reason));
    item->setStatus(0);
    item->setTaskStatus(DownloadedItem::TaskFailed);
    item->setConvertParam({});
    item->setTaskStateStr(reason);
    endConversionAfterDownload(*item);
    Q_EMIT entryChanged(node);
    countChanged();
}

bool DownloadedViewCtrl::isSourceSizedTarget(const tagEncodeParamEx &param, const FormatItem &format)
{
    // Takes the format's own defaults, marks six values as automatic and compares the result with
    // the stored settings byte by byte. One changed value, such as a fixed frame rate, makes the
    // answer false, and startConversion then passes the stored settings on instead of null.
    tagEncodeParamEx sourceSized {};
    format.getDefaultSettings(&sourceSized);
    for (const std::uint32_t bit : {EncAutoBit::Resolution, EncAutoBit::FrameRate, EncAutoBit::VideoBitrate,
                                    EncAutoBit::AudioBitrate, EncAutoBit::Channels, EncAutoBit::SampleRate})
        SetAutomaticOfEncParam(&sourceSized, bit, true);
    return std::memcmp(&sourceSized, &param, sizeof(param)) == 0;
}

void DownloadedViewCtrl::DownloadedItemToConvertForOneMode(const Node &node)
{
    const auto item = recordOf(node);
    if (!item)
        return;
    IM_Logger::info(QStringLiteral("sart Downloaded To Convert Mode:%1").arg(item->filePath()));
    const QVariantMap settings = UserDefaults::standard().objectForKey(kOneModeParamKey).toMap();
    const QByteArray record = settings.value(QStringLiteral("encParam")).toByteArray();
    // Tells a format ID that is missing or not a number from a real 0, since toInt gives 0 for
    // both.
    bool known = false;
    const int formatID = settings.value(QStringLiteral("formatID")).toInt(&known);
    EncFormatMgr *catalogue = EncFormatMgr::sharedManager();
    // A damaged or foreign setting is refused rather than read past its end or guessed at.
    if (record.size() != qsizetype(sizeof(tagEncodeParamEx)) || !known || !catalogue
        || !catalogue->formatItemForID(formatID)) {
        conversionRefused(node,
                          Localizer::string(QStringLiteral(
                              "The conversion settings are not usable. Please choose the output format again.")));
        return;
    }
    if (!libraryFileExists(item->filePath())) {
        conversionRefused(node, Localizer::string(QStringLiteral("The video could not be found.")));
        return;
    }
    // The record is marked busy before its source is probed, so it cannot be deleted or renamed
    // during the wait. startConversion looks for status 1 again, which is how it notices a stop
    // made meanwhile.
    item->setConvertParam(settings);
    item->setStatus(1);
    item->setTaskStatus(DownloadedItem::TaskQueued);
    item->setPercent(0);
    Q_EMIT entryChanged(node);
    // The source is probed in the background before its task is made.
    m_probingForConversion.insert(item->filePath(), {node, settings});
    // The settings are filed under the path and the request is noted before the loader is asked.
    // The answer is matched by order, and the path then leads to the node and its settings.
    m_loadRequests.append({true, item->filePath()});
    ZQMediaLoader::defaultMediaLoader().loadFiles(QVariantList {item->filePath()}, ZQMediaLoader::LoadMediaFiles, this);
}

void DownloadedViewCtrl::startConversion(const Node &node, const IM_MediaItemPtr &mediaItem,
                                         const QVariantMap &settings)
{
    const auto item = recordOf(node);
    // Stopped (or deleted) while its source was being probed.
    if (!item || item->status() != 1 || !m_downloadedNodeArr.contains(node))
        return;
    tagEncodeParamEx param {};
    // The copy relies on the size check in DownloadedItemToConvertForOneMode: the bytes are
    // exactly as long as the structure. A new caller of this method has to make the same check
    // first.
    const QByteArray bytes = settings.value(QStringLiteral("encParam")).toByteArray();
    std::memcpy(&param, bytes.constData(), sizeof(param));
    const int formatID = settings.value(QStringLiteral("formatID")).toInt();
    // The chosen format and its settings reach the item as they reach a conversion row: the format's
    // size, codecs and rates, and a stream copied only where the format allows it.
    const FormatItemPtr format = EncFormatMgr::sharedManager()->formatItemForID(formatID);
    const bool sourceSized = format && isSourceSizedTarget(param, *format);
    ConvertFormatApplication::applyFormatToItem(*mediaItem, formatID, true, sourceSized ? nullptr : &param);
    if (UserDefaults::standard().boolForKey(kMergeSubtitleKey) && !item->storedSubtitlePath().isEmpty()) {
        IM_Logger::info(QStringLiteral("%1 AutoDownloadMergeSubtitle").arg(QLatin1String(Q_FUNC_INFO)));
        mediaItem->setIndexOfSelectedSubtitle(-1);
        mediaItem->setUseExternalSubtitle(true);
        mediaItem->setExternalSubtitlePath(item->storedSubtitlePath());
    }
    // The name carries the size the output gets: the record's own, or the source's where the record
    // leaves the size to the source.
    QSizeF size = Extended::dstResolutionSize(*mediaItem);
    if (size.width() <= 0 || size.height() <= 0)
        size = Extended::srcResolutionSize(*mediaItem);
    const QString output = targetFilePathWith(item->filePath(), size.toSize(), formatID);
    IM_ConvertTaskPtr task = QelTranscodeKit::createConvertTask(mediaItem, output, nullptr);
    if (!task) {
        conversionRefused(node, Localizer::string(QStringLiteral("The video could not be found.")));
        return;
    }
    task->setHttpMp4Repair(currentFormatIsHttpMP4(settings.value(QStringLiteral("FormatTitle")).toString()));
    auto link = std::make_shared<ConvertTaskLinkAdapter>(task);
    // Keeps the link alive while the conversion runs; the end handler takes it out again. That
    // handler holds the link only weakly, since a strong pointer stored inside the link itself
    // would keep it from ever being freed.
    m_links << link;
    converterTaskManager().addTask(task);
    item->setCovertedFilePath(output);
    item->setConverterItem(link);
    QPointer<DownloadedViewCtrl> self(this);
    // The converted file replaces the download on the store's queue, in order with the row's
    // writes; the main thread only takes the outcome and stores it.
    std::weak_ptr<DownloadedItem> weakItem = item;
    // The record stores this function, so it may hold the record only weakly; a shared pointer
    // would be a cycle, and a deleted record would stay in memory.
    item->setOneModeFileWorker([self, weakItem](DownloadedItem &record, const QString &outputFile) {
        if (!self)
            return;
        self->m_store->replaceDownload(record, outputFile,
                                       [self, weakItem](const DownloadedItem::OneModeResult &result) {
                                           const auto live = weakItem.lock();
                                           if (!self || !live)
                                               return;
                                           // The outcome is applied before the postponed update is
                                           // made. The update copies the record as it is at that
                                           // moment, and while the record still counted as being
                                           // replaced, storeUpdate would only put it aside again.
                                           live->applyOneModeResult(result);
                                           if (self->m_updatesAfterReplacing.remove(live.get()))
                                               self->storeUpdate(*live);
                                           self->endConversionAfterDownload(*live);
                                           if (const Node node = self->findNodeOfItem(*live))
                                               Q_EMIT self->entryChanged(node);
                                           self->countChanged();
                                           // The conversion has ended only now that its file took
                                           // the download's place.
                                           NotificationCenter::defaultCenter().post(kScheduledTask);
                                       });
    });
    std::weak_ptr<DownloadNode> weakNode = node;
    std::weak_ptr<ConvertTaskLinkAdapter> weakLink = link;
    // Runs after the record has done its own end work (handing the replacement of the download on).
    link->setEndHandler([self, weakNode, weakLink] {
        if (!self)
            return;
        // The work waits for the event loop because taking the link out of m_links may free it,
        // and its handler is still running at this point.
        QTimer::singleShot(0, self, [self, weakNode, weakLink] {
            self->m_links.removeAll(weakLink.lock());
            const Node live = weakNode.lock();
            const auto record = recordOf(live);
            if (!record)
                return;
            // A conversion that stopped or failed leaves a plain download, free to delete, rename or
            // convert again. A finished one stays busy while its file takes the download's place; that
            // work stores the row itself.
            const bool replacing = isReplacingDownload(*record);
            if (record->status() == 1 && !replacing)
                record->setStatus(0);
            if (!replacing) {
                // The stopped or failed state is stored from here. While the file is being
                // replaced, the update and the end of the following are left to the answer of
                // replaceDownload.
                self->storeUpdate(*record);
                self->endConversionAfterDownload(*record);
            }
            Q_EMIT self->entryChanged(live);
            self->countChanged();
        });
    });
    // Started last, when the worker and the end handler are in place, so that even a conversion
    // that ends at once is dealt with.
    converterTaskManager().start();
}

void DownloadedViewCtrl::downloadedItemStartConverter(const Node &node)
{
    DownloadedItemToConvertForOneMode(node);
}

// Stops whatever the record's status says is going on, and does nothing for a status that has
// nothing to stop. The closing lines are reached only after a change, so an idle record causes no
// signals when saveStausWhenWindowClose goes through the whole list.
void DownloadedViewCtrl::stopTaskItemForDownloadedItem(const Node &node, bool)
{
    const auto item = recordOf(node);
    if (!item)
        return;
    switch (item->status()) {
    case 1:
    case 2:
    case 4:
        if (const auto link = item->converterItem()) {
            if (const auto adapter = std::dynamic_pointer_cast<ConvertTaskLinkAdapter>(link))
                adapter->task()->cancel();
        }
        // A stop can come while the source is still being probed, before there is a task to
        // cancel. Without its entry the late answer finds no node and starts nothing.
        m_probingForConversion.remove(item->filePath());
        item->setStatus(0);
        item->setTaskStatus(DownloadedItem::TaskNone);
        break;
    case 6:
    case 7:
        // Status 5 still counts as having a converted copy in hasConvertedCopy, so stopping here
        // gives up only the later step and keeps the converted file in the record.
        item->setStatus(5);
        storeUpdate(*item);
        break;
    case 3:
        item->setStatus(0);
        item->setTaskStatus(DownloadedItem::TaskNone);
        break;
    default:
        return;
    }
    endConversionAfterDownload(*item);
    Q_EMIT entryChanged(node);
    countChanged();
}

void DownloadedViewCtrl::taskItemWillDelete(const Node &node)
{
    if (!node)
        return;
    // Stops the conversion but leaves the record in the library. The header of a collapsed
    // playlist also stops those of its shown items that have a conversion attached.
    stopTaskItemForDownloadedItem(node, false);
    if (const Node parent = node->parentNode(); parent && node->isPlaylistNode() && !parent->isExtend()) {
        for (const auto &child : parent->displayNodeArray()) {
            if (child != node && recordOf(child) && recordOf(child)->converterItem())
                stopTaskItemForDownloadedItem(child, false);
        }
    }
    refreshDownloadedTableView();
}

bool DownloadedViewCtrl::isHasConvertingTask() const
{
    return std::any_of(m_downloadedNodeArr.cbegin(), m_downloadedNodeArr.cend(), [](const Node &n) {
        const auto item = recordOf(n);
        const qint32 s = item ? item->status() : 0;
        return s == 1 || s == 2 || s == 4 || s == 6;
    });
}

// --- Sorting -------------------------------------------------------------------------------------------

QString DownloadedViewCtrl::sortTitle(SortField field)
{
    switch (field) {
    case SortField::Name:
        return Localizer::string(QStringLiteral("Name"));
    case SortField::Date:
        return Localizer::string(QStringLiteral("Date"));
    case SortField::Length:
        return Localizer::string(QStringLiteral("Length"));
    case SortField::Size:
        return Localizer::string(QStringLiteral("Size"));
    case SortField::Site:
        return Localizer::string(QStringLiteral("Site"));
    }
    return {};
}

DownloadedViewCtrl::SortDescriptor DownloadedViewCtrl::getSortDescriptor()
{
    // The preferences hold the localized titles themselves. A stored title that matches none in
    // the current language, or none at all, is replaced by Date in descending order, so the list
    // has a usable order from the first call on.
    UserDefaults &defaults = UserDefaults::standard();
    const QString key = defaults.stringForKey(kSortByKey);
    for (const SortField field :
         {SortField::Date, SortField::Size, SortField::Length, SortField::Name, SortField::Site}) {
        if (key == sortTitle(field)) {
            const bool ascending
                = defaults.stringForKey(kSortByOrder) == Localizer::string(QStringLiteral("Ascending"));
            return {field, ascending};
        }
    }
    defaults.setObject(kSortByKey, sortTitle(SortField::Date));
    defaults.setObject(kSortByOrder, Localizer::string(QStringLiteral("Descending")));
    return {SortField::Date, false};
}

void DownloadedViewCtrl::storeArrayWithDefault(QList<Node> &nodes)
{
    const SortDescriptor sort = getSortDescriptor();
    // Rows without a value (no host, no date) go last in either direction.
    const auto less = [&sort](const Node &a, const Node &b) -> bool {
        // Turning the direction round by exchanging the operands, and not by negating the result,
        // keeps equal values unordered in both directions. std::stable_sort needs that, and it
        // then leaves such rows in their former order.
        const auto ordered = [&sort](const auto &x, const auto &y) { return sort.ascending ? x < y : y < x; };
        switch (sort.field) {
        case SortField::Name:
            return ordered(DownloadedUI::fileName(*a), DownloadedUI::fileName(*b));
        case SortField::Date: {
            const QDateTime x = DownloadedUI::addDate(*a), y = DownloadedUI::addDate(*b);
            if (x.isValid() != y.isValid())
                return x.isValid();
            return ordered(x, y);
        }
        case SortField::Length:
            return ordered(DownloadedUI::time(*a), DownloadedUI::time(*b));
        case SortField::Size:
            return ordered(DownloadedUI::videoSize(*a), DownloadedUI::videoSize(*b));
        case SortField::Site: {
            const QString x = DownloadedUI::hostURL(*a), y = DownloadedUI::hostURL(*b);
            // Decided before the direction is looked at. With the hosts a, none and b, descending
            // order gives b, a, none, and ascending order gives a, b, none.
            if (x.isEmpty() != y.isEmpty())
                return !x.isEmpty();
            return ordered(x, y);
        }
        }
        return false;
    };
    std::stable_sort(nodes.begin(), nodes.end(), less);
}

void DownloadedViewCtrl::finishSortAction(const QStringList &selectedPaths)
{
    refreshDownloadedTableView();
    QList<int> rows;
    // Selects rows again by file path in the new order. The refresh has already announced the
    // list, so the signal is sent once more for the selection set after it.
    for (qsizetype i = 0; i < m_displayNodeArr.size(); ++i) {
        if (const auto item = recordOf(m_displayNodeArr.at(i)); item && selectedPaths.contains(item->filePath()))
            rows << int(i);
    }
    setSelectedRows(rows);
    Q_EMIT listRefreshed();
}

void DownloadedViewCtrl::sortBy(SortField field)
{
    QStringList paths;
    for (const auto &node : selectedNodes()) {
        if (const auto item = recordOf(node))
            paths << item->filePath();
    }
    UserDefaults::standard().setObject(kSortByKey, sortTitle(field));
    finishSortAction(paths);
}

void DownloadedViewCtrl::setSortAscending(bool ascending)
{
    QStringList paths;
    for (const auto &node : selectedNodes()) {
        if (const auto item = recordOf(node))
            paths << item->filePath();
    }
    // Keep a valid field before the order is stored with it.
    getSortDescriptor();
    UserDefaults::standard().setObject(
        kSortByOrder, Localizer::string(ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending")));
    finishSortAction(paths);
}

// --- Thumbnails and closing ----------------------------------------------------------------------------

QString DownloadedViewCtrl::thumbnailFolder()
{
    // The per-user data folder, where the converted list keeps its thumbnails too.
    return ConverteredViewCtrl::thumbnailFolder();
}

QString DownloadedViewCtrl::legacyThumbnailFolder()
{
    return QDir::homePath() + QStringLiteral("/Library/Application Support/Vantiqa/Thumbnail");
}

QList<std::shared_ptr<DownloadedItem>>
DownloadedViewCtrl::adoptLegacyThumbnails(const QList<std::shared_ptr<DownloadedItem>> &items, const QString &from,
                                          const QString &to)
{
    // Moves the pictures first and then corrects the records that named them. Only corrected
    // records are returned, which is how readAll knows what to write back. It runs on the store's
    // queue, before the list has the records, so it works with nothing but its arguments and the
    // disk.
    QList<std::shared_ptr<DownloadedItem>> changed;
    const QDir legacy(from);
    // Comparing the canonical paths also catches two names that lead to one folder through a link.
    // If the new folder does not exist yet, its canonical path is empty, differs from the old one,
    // and the move goes ahead.
    if (from.isEmpty() || to.isEmpty() || !legacy.exists()
        || QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return changed;
    if (!AppPaths::ensurePrivateFolder(to))
        return changed;
    // Files already at home in the new folder are left where they are; their old copies too.
    for (const QFileInfo &file : legacy.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString target = QDir(to).filePath(file.fileName());
        if (!QFileInfo::exists(target))
            QFile::rename(file.absoluteFilePath(), target);
    }
    // The closing slash keeps a neighbour with a longer name out: a path in Thumbnail2 does not
    // begin with "Thumbnail/".
    const QString prefix = QDir::cleanPath(legacy.absolutePath()) + QLatin1Char('/');
    for (const auto &item : items) {
        if (!item || !QDir::cleanPath(item->thumbnailPath()).startsWith(prefix))
            continue;
        const QString target = QDir(to).filePath(QFileInfo(item->thumbnailPath()).fileName());
        // A record is changed only when its picture is really in the new folder. If the move
        // failed, it keeps the old path, where the picture still is.
        if (!QFileInfo::exists(target))
            continue;
        item->setThumbnailPath(target);
        changed << item;
    }
    // The old folder goes once it is empty, and so does the product folder around it; the folders
    // above belong to the user.
    if (legacy.isEmpty()) {
        // Each folder is removed through its parent by name. rmdir takes only empty folders, so
        // one that still holds something stays in place.
        QDir parent = legacy;
        parent.cdUp();
        parent.rmdir(legacy.dirName());
        QDir grandParent = parent;
        grandParent.cdUp();
        if (parent.isEmpty())
            grandParent.rmdir(parent.dirName());
    }
    return changed;
}

void DownloadedViewCtrl::requestThumbnail(const DownloadedItem &item)
{
    // Nothing is asked for when the media file is missing or a picture is already there, so
    // callers need not test first. The result arrives in onThumbnailEnd.
    if (item.filePath().isEmpty() || !libraryFileExists(item.filePath()))
        return;
    if (OwnImage::presentOwnOrChosen(item.thumbnailPath()))
        return;
    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(item.filePath(), this, kThumbnailSize);
}

void DownloadedViewCtrl::delayGetThumbnail()
{
    // The paths are copied out of the records, so the check below works on plain strings and does
    // not depend on a record still being there.
    ThumbnailCenter::Entries records;
    for (const auto &node : std::as_const(m_downloadedNodeArr)) {
        const auto item = recordOf(node);
        if (item && item->downloadID() != 0 && !item->filePath().isEmpty())
            records.append({item->filePath(), item->thumbnailPath()});
    }
    ThumbnailCenter::requestWhereWanted(
        records,
        [](const QString &file, const QString &picture) {
            return libraryFileExists(file) && !libraryFileExists(picture, true);
        },
        this, kThumbnailSize);
}

// An empty function brings the real disk check back. A check set here answers for all users of
// libraryFileExists, on the store's queue as well.
void DownloadedViewCtrl::setFileCheckForTesting(std::function<bool(const QString &path)> check)
{
    auto &hook = fileCheckForTesting();
    std::lock_guard lock(hook.mutex);
    hook.check = std::move(check);
}

void DownloadedViewCtrl::onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int)
{
    const QString picked
        = ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(mediaPath, thumbnailTime, -1);
    if (picked.size() < 2 || !QFileInfo::exists(picked))
        return;
    const QString folder = thumbnailFolder();
    QDir().mkpath(folder);
    // The picture is moved into the app's folder under its own file name. If the move fails, the
    // record points to where the picture was made, so it is still shown.
    QString target = folder + QLatin1Char('/') + QFileInfo(picked).fileName();
    if (picked != target && !OwnImage::moveInto(picked, target))
        target = picked;
    if (const Node node = findDownloadedNodebyVideoPath(mediaPath)) {
        const auto item = recordOf(node);
        item->setThumbnailPath(target);
        // The image held by the record belongs to the earlier path and is cleared along with it.
        item->setThumbnail(QImage());
        storeUpdate(*item);
        Q_EMIT entryChanged(node);
    } else {
        // No record has this file in the list yet, which happens while a finished download is
        // still being measured. mediaLoaderDidEndLoad looks here before it stores the record.
        m_thumbnailDic.insert(mediaPath, target);
    }
}

void DownloadedViewCtrl::taskDidChangeProgress(DownloadedItem &item, int percent)
{
    // Tells followers the progress under the path the download had when it finished, and marks it
    // as not yet ended; records that are not followed only get their row redrawn.
    if (const auto it = m_afterDownload.constFind(&item); it != m_afterDownload.cend())
        Q_EMIT conversionAfterDownloadChanged(it.value(), percent, false);
    taskDidChangeState(item);
}

// Compares addresses, so it also finds records that have no ID yet or whose path has just changed.
DownloadedViewCtrl::Node DownloadedViewCtrl::findNodeOfItem(const DownloadedItem &item) const
{
    for (const auto &node : m_downloadedNodeArr) {
        if (node->downloadItem().get() == &item)
            return node;
    }
    return nullptr;
}

void DownloadedViewCtrl::taskDidChangeState(DownloadedItem &item)
{
    if (const Node node = findNodeOfItem(item))
        Q_EMIT entryChanged(node);
}

// The order matters: unmeasured downloads are entered first, then running work is stopped, which
// may queue further writes, and the store is finished last so that these writes are included.
void DownloadedViewCtrl::saveStausWhenWindowClose()
{
    // What is still waiting to be measured is stored as it is, and measured at the next start.
    for (const auto &entry : std::as_const(m_measuring)) {
        // Entries marked as in the library came from the table and have their row already; a
        // second insert would list them twice.
        if (!entry.inLibrary) {
            addDownloadNodeWithItem(entry.item, true);
            storeInsert(entry.item);
        }
    }
    // Emptied so that an answer from the loader that still comes in finds nothing to take and does
    // not store a record a second time.
    m_measuring.clear();
    m_isNetWorkLoader = false;
    for (const auto &node : std::as_const(m_downloadedNodeArr))
        stopTaskItemForDownloadedItem(node, true);
    if (m_converterTaskManager)
        m_converterTaskManager->syncCancel();
    // Every change was written as it happened; only the writes still queued are waited for, and the
    // finished downloads the library has not taken yet get one more try, briefly: a library another
    // program holds keeps them in the journal for the next start.
    LibraryBusyWait::endAllWaitsForQuit();
    m_store->finish();
}
