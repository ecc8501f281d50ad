/*
 * Holds the transfer list of the current device and does the work on it: adding files, sending
 * rows, removing, playing and resuming. Rows live in the device item's own array, or in a list of
 * the page when no device is set; lists of devices left behind are kept by device identity.
 * Sending passes through startJob, which makes one job for the queue, and the rows report back as
 * delegate calls that become entryChanged signals. A new device needs switchToDevice first and
 * startShowTransferView after it, which resumes interrupted rows. Changes to the list's contents
 * end in refreshTransferTableView.
 */
#include "TransferManagerViewCtrl.h"

#include "AppPaths.h"
#include "AtomicFile.h"
#include "ConverteredViewCtrl.h"
#include "DeleteModalWindowCtr.h"
#include "DownloadNode.h"
#include "FileOperations.h"
#include "GlobalQueue.h"
#include "GolobFun.h"
#include "IM_Logger.h"
#include "IOSMediaManager.h"
#include "ImportPictureLog.h"
#include "LocalizedPlural.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MainThread.h"
#include "MediaLoaderCtr.h"
#include "MediaLoaderSheetPresenter.h"
#include "MediaPlayerPathList.h"
#include "MessageBoxDialogs.h"
#include "OwnFile.h"
#include "TemporaryFolders.h"
#include "ThumbnailCenter.h"
#include "TimeSchedulerModel.h"
#include "TransferDataItem.h"
#include "TransferFileItem.h"
#include "TransferListView.h"
#include "TransferMediaTask.h"
#include "TransferTaskManager.h"
#include "ZQCustomTableView.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

// Null for a null node or one that holds another kind of record, so callers can test the result
// alone.
std::shared_ptr<TransferDataItem> transferRecordOf(const std::shared_ptr<DownloadNode> &node)
{
    return node ? std::dynamic_pointer_cast<TransferDataItem>(node->downloadData()) : nullptr;
}

QLabel *emptyPageLabel(const char *english, int points, QWidget *parent)
{
    auto *label = new QLabel(Localizer::string(QString::fromUtf8(english)), parent);
    QFont font = label->font();
    font.setPointSize(points);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The key a device's list is kept under while the device is away: the same phone or card, plugged or
// mounted again, finds its list.
QString deviceIdentity(const ZQMobileDeviceItem &device)
{
    // The platform is part of the key, so equal serial numbers on two platforms keep separate
    // lists.
    return QStringLiteral("%1:%2").arg(device.platform()).arg(device.serialNumber());
}

const QSize kRowThumbnailSize(240, 135);

// The device is connected and not gone (a removed device keeps the status it last had).
bool deviceIsThere(const ZQMobileDeviceItemPtr &device)
{
    return device && device->mobileDevice() && device->mobileDevice()->IsOnline();
}

} // namespace

TransferManagerViewCtrl::TransferManagerViewCtrl(QWidget *parent)
    : QWidget(parent)
    , m_queue(std::make_unique<TransferTaskManager>())
    , m_emptyPage(new QWidget(this))
{
    setObjectName(QStringLiteral("TransferManagerViewCtrl"));
    // The play list holds no paths of its own; it asks the page for the next or previous one, so
    // rows added or removed during playback are taken into account.
    m_playList
        = std::make_unique<MediaPlayerPathList>(MediaPlayerPathList::Source {[this] { return nextPlayItem(); },
                                                                             [this] { return previousItem(); },
                                                                             [this] { return nextPlayItemEnabled(); },
                                                                             {}});
    m_listView = new TransferListView(*this, this);

    auto *emptyLayout = new QVBoxLayout(m_emptyPage);
    emptyLayout->addStretch();
    emptyLayout->addWidget(emptyPageLabel("Two Ways to Transfer Files", 25, m_emptyPage));
    emptyLayout->addWidget(emptyPageLabel("Click 'Add Files' or darg and drop to add files", 14, m_emptyPage));
    emptyLayout->addWidget(emptyPageLabel("Transfer the converted/downloaded files", 14, m_emptyPage));
    emptyLayout->addStretch();
    // The empty page takes drops as the list does.
    m_emptyPage->setAcceptDrops(true);
    // The list view is the filter object, so it has to exist before this line.
    m_emptyPage->installEventFilter(m_listView);

    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    m_stack->addWidget(m_emptyPage);
    m_stack->addWidget(m_listView);

    m_endAction = new MGHoverButton(this);
    m_endAction->setFixedSize(22, 22);
    TimeSchedulerModel::share().setupTimeSchedulerUI(m_endAction);
    m_endAction->setAccessibleName(Localizer::string(QStringLiteral("When task is complete")));
    QObject::connect(m_endAction, &QAbstractButton::clicked, this, &TransferManagerViewCtrl::clickTimeShedule);
    QObject::connect(&TimeSchedulerModel::share(), &TimeSchedulerModel::timeModeChanged, this, [this] {
        TimeSchedulerModel::share().setupTimeSchedulerUI(m_endAction);
        m_endAction->setAccessibleName(Localizer::string(QStringLiteral("When task is complete")));
    });

    m_transferAll = new MGHoverButton(this);
    m_transferAll->setTitle(Localizer::string(QStringLiteral("Transfer All")));
    m_transferAll->setAccessibleName(m_transferAll->text());
    m_transferAll->setMinimumSize(100, 28);
    QObject::connect(m_transferAll, &QAbstractButton::clicked, this, &TransferManagerViewCtrl::transferAll);
    m_libraryNote = new QLabel(this);
    m_libraryNote->setObjectName(QStringLiteral("libraryNote"));
    m_libraryNote->setWordWrap(true);
    m_libraryNote->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_endAction);
    bottom->addWidget(m_libraryNote, 1);
    bottom->addStretch();
    bottom->addWidget(m_transferAll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body, 1);
    layout->addLayout(bottom);

    m_confirm = [this](bool all) {
        DeleteModalWindowCtr dialog(window());
        const QRect frame = window()->frameGeometry();
        // Any answer but 0 counts as consent to delete.
        const int answer
            = all ? dialog.showDeleteAllItemsTipHiddenCheck(frame) : dialog.showDeleteItemsTipHiddenCheck(frame);
        return answer != 0;
    };
    m_importerFactory = [this]() -> std::unique_ptr<MediaImportFrontEnd> {
        auto loader = std::make_unique<MediaLoaderCtr>();
        loader->setPresenter(std::make_unique<MediaLoaderSheetPresenter>(window()));
        loader->setAllowAvchd(false);
        return loader;
    };
    m_player = [this](const QString &path, const QStringList &subtitles) { m_playList->play(path, subtitles); };
    m_askMissing = [this](const QString &fileName) {
        MessageBoxDialogs dialogs(window());
        return int(dialogs.askAboutMissingFile(fileName));
    };
    // Comes last because it uses the stack, the list view and the Transfer All button made above.
    refreshTransferTableView();
}

// The rows are shared with the device item, which can outlive the page, so each must forget the
// page as delegate. Rows of lists put aside were already released in switchToDevice.
TransferManagerViewCtrl::~TransferManagerViewCtrl()
{
    for (const auto &row : rows())
        row->removeDelegate(this);
    TemporaryFolders::remove(m_pictureFolder);
}

// Returns the live list, not a copy: a caller that removes rows while walking it must copy it
// first.
const QList<TransferManagerViewCtrl::Node> &TransferManagerViewCtrl::displayItemArray() const
{
    return m_deviceItem ? m_deviceItem->tranferArray() : m_noDeviceList;
}

QList<TransferManagerViewCtrl::Node> &TransferManagerViewCtrl::mutableItemArray()
{
    return m_deviceItem ? m_deviceItem->tranferArray() : m_noDeviceList;
}

// Nodes without a transfer record are skipped, so a position in the result equals the position in
// displayItemArray as long as every node holds one.
QList<TransferManagerViewCtrl::Row> TransferManagerViewCtrl::rows() const
{
    QList<Row> records;
    for (const auto &node : displayItemArray()) {
        if (auto record = transferRecordOf(node))
            records << record;
    }
    return records;
}

ZQCustomTableView *TransferManagerViewCtrl::tableView() const
{
    return m_listView->tableView();
}

// Matches the record by address, not by path. Null means that the row is not in the list on show,
// which is how delegate calls from other rows are dropped.
TransferManagerViewCtrl::Node TransferManagerViewCtrl::nodeOf(const DownloadedItem &item) const
{
    for (const auto &node : displayItemArray()) {
        if (node->downloadData().get() == &item)
            return node;
    }
    return nullptr;
}

// Changes the current list without refreshing the view, which is left to the caller. The delegates
// must come off before m_deviceItem changes, because rows() reads the current device's list.
void TransferManagerViewCtrl::switchToDevice(const ZQMobileDeviceItemPtr &device)
{
    for (const auto &row : rows())
        row->removeDelegate(this);
    // The copied list shares its nodes with the device's array, so rows still being transferred
    // keep their state in both. An empty list is not worth keeping.
    if (m_deviceItem && !m_deviceItem->tranferArray().isEmpty())
        m_keptLists.insert(deviceIdentity(*m_deviceItem), m_deviceItem->tranferArray());
    m_deviceItem = device;
    if (m_deviceItem) {
        // The same device back again (a new record for it): its list comes back with it.
        const QString identity = deviceIdentity(*m_deviceItem);
        // The kept entry is taken out in either case. If the device's array already has rows,
        // those win and the kept list is dropped, so the two are never merged.
        if (m_keptLists.contains(identity)) {
            const QList<Node> kept = m_keptLists.take(identity);
            if (m_deviceItem->tranferArray().isEmpty())
                m_deviceItem->tranferArray() = kept;
        }
    }
    // Both the selection and the playing index are positions in the old list and mean nothing in
    // the new one.
    m_selected.clear();
    m_playingIndex = -1;
    for (const auto &row : rows())
        row->addDelegate(this);
}

void TransferManagerViewCtrl::addTransferItem(const QList<std::shared_ptr<FileInfoItem>> &records,
                                              const ZQMobileDeviceItemPtr &device)
{
    // The switch comes first because the records are added to whatever list is current.
    // startShowTransferView then sets the page up for the device and resumes its interrupted rows.
    if (device != m_deviceItem) {
        switchToDevice(device);
        startShowTransferView();
    }
    addTransferItemIsImport(records, false);
    refreshTransferTableView();
}

// Adds the records to the current list as rows with the page as delegate. isImport only decides
// the wait mark: files sent from other pages get it, imported ones do not.
void TransferManagerViewCtrl::addTransferItemIsImport(const QList<std::shared_ptr<FileInfoItem>> &records,
                                                      bool isImport)
{
    QList<Node> &list = mutableItemArray();
    const auto pictures = ImportPictureLog::keptIn(m_pictureLogs, *this, QStringLiteral("TransferManagerViewCtrl"));
    for (const auto &record : records) {
        if (!record)
            continue;
        const QString path = record->filePath();
        // Folders and files that no longer exist are passed over without a message.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        // Read anew for each record, so a path given twice in one call is caught too: the first
        // adds a row and the second finds it listed.
        const QList<Row> listed = rows();
        if (std::any_of(listed.begin(), listed.end(), [&](const auto &row) { return row->filePath() == path; }))
            continue;
        TransferDataItem::sendAnalytics(QStringLiteral("TransferFormat"), QFileInfo(path).suffix());
        auto row = TransferDataItem::initWithFileInfoItem(*record);
        row->setIsWaitItem(!isImport);
        row->setFileID(m_nextFileId++);
        row->addDelegate(this);
        // Each row goes to the front, so records A, B, C end up as C, B, A with the latest on top.
        list.insert(0, DownloadNode::create(row));
        // A record whose picture file exists keeps it. Otherwise a picture the center already has
        // is copied for the row, and only when there is none is a new one requested at the row
        // size.
        if (row->thumbnailPath().isEmpty() || !QFileInfo::exists(row->thumbnailPath())) {
            ThumbnailCenter &center = ThumbnailCenter::defaultThumbnailCenter();
            const QString picture = center.pickThumbnailWithMediaPath(path, -1, -1);
            if (!picture.isEmpty()) {
                keepPicture(picture, path);
            } else {
                pictures->noteAsked();
                center.thumbnailWithMediaPath(path, pictures.get(), kRowThumbnailSize);
            }
        }
    }
    pictures->close();
    refreshTransferTableView();
}

// Asks the center for the picture by media path; if it has none, the rows stay as they are.
void TransferManagerViewCtrl::onThumbnailEnd(const QString &mediaPath, double, int)
{
    const QString picture = ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(mediaPath, -1, -1);
    if (!picture.isEmpty())
        keepPicture(picture, mediaPath);
}

namespace {

// A copy of the picture in the folder, named for the media file; the picture itself when no copy can be made.
QString copyPicture(const QString &folder, const QString &picture, const QString &mediaPath)
{
    // A thumbnail the app made: read only when it is a regular file, and within a picture's size.
    const std::optional<QByteArray> source = folder.isEmpty() ? std::nullopt : OwnFile::read(picture, 64 * 1024 * 1024);
    // An empty folder name also ends here, so the rows then show the center's own file.
    if (!source)
        return picture;
    // The hash gives a name of 40 hex digits plus ".png" whatever characters or length the path
    // has. The same media file always gets the same name, so a newer picture replaces its earlier
    // copy.
    const QString name
        = QString::fromLatin1(QCryptographicHash::hash(mediaPath.toUtf8(), QCryptographicHash::Sha1).toHex() + ".png");
    const QString kept = QDir(folder).filePath(name);
    QString error;
    if (!writeFileAtomically(kept, *source, &error)) {
        IM_Logger::error(QStringLiteral("Transfer list: cannot keep the picture of %1: %2").arg(mediaPath, error));
        return picture;
    }
    return kept;
}

} // namespace

// The center's picture files are shared: the download library and the converted list move the ones they
// ask for into a folder of their own, and a row that named the center's file would lose its picture. The
// rows keep a copy in the page's private folder instead (gone with the page). The copy reads and writes
// files, so it is made on a worker; the rows of the media file take it when it is there.
void TransferManagerViewCtrl::keepPicture(const QString &picture, const QString &mediaPath)
{
    // Made with the first picture, so a page that never shows one creates no folder.
    if (m_pictureFolder.isEmpty())
        m_pictureFolder = AppPaths::newTemporaryFolder();
    // The worker only carries this pointer and gets the folder as a copy, so it touches no member
    // of the page. The pointer is tested on the main thread, where widgets are destroyed, so the
    // page cannot go between the test and the call.
    const QPointer<TransferManagerViewCtrl> self(this);
    GlobalQueue::async([self, folder = m_pictureFolder, picture, mediaPath] {
        const QString kept = copyPicture(folder, picture, mediaPath);
        dispatchOnMainThread([self, kept, mediaPath] {
            if (self)
                self->showPicture(kept, mediaPath);
        });
    });
}

void TransferManagerViewCtrl::showPicture(const QString &picture, const QString &mediaPath)
{
    // Only the list on show is searched, by path, so a picture that arrives after a switch to
    // another device changes no row there unless the same file is listed.
    for (const auto &node : displayItemArray()) {
        const Row row = transferRecordOf(node);
        if (row && row->filePath() == mediaPath) {
            row->setThumbnailPath(picture);
            Q_EMIT entryChanged(node);
        }
    }
}

// The row back to idle, no longer told about the transfer it had.
void TransferManagerViewCtrl::resetRow(const Row &row)
{
    // The delegate is removed first, so a late report from the item cannot overwrite the idle
    // state. Clearing the item matters as much: startJob passes over a row that still has one. The
    // interrupted mark is left alone, and callers that want it gone clear it themselves.
    if (auto item = row->transferItem())
        item->removeDelegate(row.get());
    row->setTaskStatus(DownloadedItem::TaskNone);
    row->setTaskStateStr(QString());
    row->setTransferItem(nullptr);
}

void TransferManagerViewCtrl::startShowTransferView()
{
    // Without a device this is false, so the library note is hidden and cancel buttons are
    // offered.
    m_isIOS = m_deviceItem && m_deviceItem->platform() == IMobileDevice::iOS;
    m_listView->setIsTaskNeedCancle(!m_isIOS);
    // An iPhone's own library cannot be written from here: the page says where its files go instead.
    if (m_isIOS) {
        const auto folder = [](IOSMediaManager::Kind kind) { return IOSMediaManager::folderFor(kind).mid(1); };
        m_libraryNote->setText(
            Localizer::string(QStringLiteral("An iPhone's Music and TV apps cannot be updated from Linux: transferred "
                                             "files go to the folders %1 and %2 of its media storage, where a file "
                                             "manager shows them."))
                .arg(folder(IOSMediaManager::Music), folder(IOSMediaManager::Video)));
        m_libraryNote->setAccessibleName(m_libraryNote->text());
    }
    m_libraryNote->setVisible(m_isIOS);
    // Only a device that is there takes its interrupted rows; while it is away they wait as they are.
    const QList<Row> interrupted = takeInterrupted(displayItemArray(), m_deviceItem);
    for (const auto &row : rows()) {
        // A row still marked here belongs to a device that is away; resetting it would lose the
        // state it waits in.
        if (row->isInterrupted())
            continue;
        // A queued or converting row is stale when it has no item, or when its item has reported
        // its end or been stopped. It goes back to idle so that it can be sent again; a row with a
        // live item is left to run.
        if (row->taskStatus() == DownloadedItem::TaskQueued || row->taskStatus() == DownloadedItem::TaskConverting) {
            // What was under way for an earlier connection has no transfer any more.
            const auto item = row->transferItem();
            if (!item || item->finishSent() || item->isStop())
                resetRow(row);
        }
    }
    refreshTransferTableView();
    // What the device's removal cut short goes on now that it is back.
    if (!interrupted.isEmpty()) {
        IM_Logger::info(QStringLiteral("Resuming %1 interrupted transfer(s)").arg(interrupted.size()));
        // The same rows are given twice, as the ones to send and as the ones to mark resumed.
        startJob(interrupted, m_deviceItem, interrupted);
    }
}

// Takes the interrupted rows out of the waiting state: the mark is cleared and the row reset,
// which frees it for startJob. The caller must start the returned rows, since nothing marks them
// as interrupted any more. If the device is not online, nothing is touched and the result is
// empty.
QList<TransferManagerViewCtrl::Row> TransferManagerViewCtrl::takeInterrupted(const QList<Node> &list,
                                                                             const ZQMobileDeviceItemPtr &device)
{
    QList<Row> taken;
    if (!deviceIsThere(device))
        return taken;
    for (const auto &node : list) {
        const Row row = transferRecordOf(node);
        if (!row || !row->isInterrupted())
            continue;
        row->setIsInterrupted(false);
        resetRow(row);
        taken << row;
    }
    return taken;
}

// Searches by identity, so the new record of a reconnected device finds the list of its earlier
// connection. The pointer goes into live containers: use it at once, before a switch of device or
// a change of the kept lists. Null when the device has no list here.
const QList<TransferManagerViewCtrl::Node> *TransferManagerViewCtrl::listOf(const ZQMobileDeviceItem &device) const
{
    const QString identity = deviceIdentity(device);
    if (m_deviceItem && deviceIdentity(*m_deviceItem) == identity)
        return &m_deviceItem->tranferArray();
    const auto kept = m_keptLists.constFind(identity);
    return kept == m_keptLists.constEnd() ? nullptr : &*kept;
}

// Only looks, so it can be asked at any time without taking rows out of their waiting state.
bool TransferManagerViewCtrl::hasInterruptedRows(const ZQMobileDeviceItem &device) const
{
    const QList<Node> *list = listOf(device);
    return list && std::any_of(list->begin(), list->end(), [](const Node &node) {
               const Row row = transferRecordOf(node);
               return row && row->isInterrupted();
           });
}

// Resumes a returned device's rows. When its list is on show this goes through the page, otherwise
// the job is started directly and the page keeps showing the other device.
void TransferManagerViewCtrl::goOnWithInterrupted(const ZQMobileDeviceItemPtr &device)
{
    if (!deviceIsThere(device))
        return;
    const QString identity = deviceIdentity(*device);
    if (m_deviceItem && deviceIdentity(*m_deviceItem) == identity) {
        // The list is this device's (the page may show the connection pages meanwhile): the new
        // connection takes it over.
        if (m_deviceItem != device)
            switchToDevice(device);
        // Does the resuming itself through takeInterrupted, so nothing more is started on this
        // path.
        startShowTransferView();
        return;
    }
    // Another device's list is on show: this one's rows go on out of sight, in its own list.
    QList<Node> &list = device->tranferArray();
    // list refers to the device's own array, so the kept rows move into the device and leave
    // m_keptLists. An array that already has rows is used as it is.
    if (list.isEmpty() && m_keptLists.contains(identity))
        list = m_keptLists.take(identity);
    const QList<Row> interrupted = takeInterrupted(list, device);
    if (interrupted.isEmpty())
        return;
    IM_Logger::info(
        QStringLiteral("Resuming %1 interrupted transfer(s) to %2").arg(interrupted.size()).arg(device->deviceName()));
    startJob(interrupted, device, interrupted);
}

void TransferManagerViewCtrl::keepListOf(const ZQMobileDeviceItemPtr &device)
{
    // The list on show stays with the page until another device's list replaces it.
    if (!device || device == m_deviceItem || device->tranferArray().isEmpty())
        return;
    // Replaces an earlier list under the same identity. The nodes are shared, not copied, so later
    // changes to a row show in the kept list.
    m_keptLists.insert(deviceIdentity(*device), device->tranferArray());
}

// Takes the jobs of a removed device out of the queue and returns the rows they had not finished.
// Those rows wait in their list until takeInterrupted picks them up for the returned device.
QList<TransferManagerViewCtrl::Row> TransferManagerViewCtrl::onDeviceDisConnect(const IMobileDevicePtr &device)
{
    const QList<std::shared_ptr<TransferMediaTask>> jobs = m_queue->takeJobsOf(device);
    QList<Row> interrupted;
    // Marked before they stop: a stopped file no longer counts as cut short.
    for (const auto &job : jobs)
        interrupted += job->interruptUnfinished();
    for (const auto &job : jobs)
        job->stop();
    return interrupted;
}

// Looks at the list on show only; rows resumed in another device's own list are not counted.
bool TransferManagerViewCtrl::hasTransferTask() const
{
    for (const auto &row : rows()) {
        const quint64 status = row->taskStatus();
        if (status == 1 || status == 2 || status == 3)
            return true;
    }
    return false;
}

void TransferManagerViewCtrl::importFile()
{
    startImport(1, {});
}

void TransferManagerViewCtrl::importDroppedFiles(const QStringList &paths)
{
    // Filtered here as well, so callers may pass any paths; if none is left, no import starts.
    const QStringList accepted = acceptedDropPaths(paths);
    if (accepted.isEmpty())
        return;
    // Without an importer the files are listed directly, with no media details read.
    if (!m_importerFactory) {
        loadMediaFromMediaBrowers(accepted);
        return;
    }
    QVariantList files;
    for (const QString &path : accepted)
        files << path;
    startImport(0, files);
}

void TransferManagerViewCtrl::startImport(int importType, const QVariantList &files)
{
    if (!m_importerFactory)
        return;
    // A new front end for every import; one whose import still runs goes when it reports its end.
    std::unique_ptr<MediaImportFrontEnd> loader = m_importerFactory();
    if (!loader)
        return;
    // Set before runSheet, so an end reported from inside that call still reaches the page.
    loader->setDelegate(this);
    MediaImportFrontEnd *started = loader.get();
    // Cut off before it is replaced, so an earlier import can no longer add rows to the list.
    if (m_importer)
        m_importer->setDelegate(nullptr);
    m_importer = std::move(loader);
    // The raw pointer was taken before the move, because loader is empty by now.
    started->runSheet(importType, files);
}

// Turns each imported item into a record and adds them all in one call. Items without a path, or
// whose file is gone by now, are left out.
void TransferManagerViewCtrl::importFileDidEnd(MediaImportFrontEnd *, const IM_MediaItemList &items,
                                               const QStringList &)
{
    QList<std::shared_ptr<FileInfoItem>> records;
    for (const IM_MediaItemPtr &item : items) {
        const QString path = item ? item->mediaPath() : QString();
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        auto record = std::make_shared<DownloadedItem>();
        record->setFilePath(path);
        // The length in the program info wins; the item's own length is used only without that
        // info.
        record->setTime(item->programInfo() ? item->programInfo()->mediaLength : item->length());
        // Only the first video stream counts. A file without one, such as plain audio, gets no
        // resolution or bit rate.
        if (const ZQProgramInfo *program = item->programInfo(); program && !program->videoStreamInfos.isEmpty()) {
            const ZQStreamInfo &video = program->videoStreamInfos.first();
            // A width of 1920 and a height of 1080 give "1920*1080", the text that is then turned
            // into the resolution value.
            const QString resolution
                = QStringLiteral("%1*%2").arg(video.videoSrcInfo.width).arg(video.videoSrcInfo.height);
            record->setStrResolution(resolution);
            record->setResolution(GolobFun::covertStringToResolution(resolution));
            // The 64-bit rate is capped before it is narrowed: 3,000,000,000 becomes 2,147,483,647
            // instead of wrapping to a negative number.
            record->setVideoBitrate(qint32(std::min<std::int64_t>(video.bitRate, INT32_MAX)));
        }
        record->setThumbnailPath(item->thumbnailPath());
        record->setStatus(0);
        record->setVideoSize(QFileInfo(path).size());
        record->setAddDate(QDateTime::currentDateTime());
        records << record;
    }
    addTransferItemIsImport(records, true);
}

// The view asks this while files hover and the import asks it again on the drop, so both go by the
// same rule. The order of the paths is kept.
QStringList TransferManagerViewCtrl::acceptedDropPaths(const QStringList &paths)
{
    QStringList accepted;
    for (const QString &path : paths) {
        const int type = TransferMediaTask::filePathMediaType(path);
        if (type == 1 || type == 2)
            accepted << path; // only what can be played goes to a device
    }
    return accepted;
}

// Lists files with path, size and date only; length, resolution and bit rate stay unset because
// nothing opens the file.
void TransferManagerViewCtrl::loadMediaFromMediaBrowers(const QStringList &paths)
{
    QList<std::shared_ptr<FileInfoItem>> records;
    for (const QString &path : acceptedDropPaths(paths)) {
        auto record = std::make_shared<DownloadedItem>();
        record->setFilePath(path);
        record->setVideoSize(QFileInfo(path).size());
        record->setAddDate(QDateTime::currentDateTime());
        records << record;
    }
    addTransferItemIsImport(records, true);
}

// Prepares rows for sending, then starts one job. Take an idle, a failed and an interrupted row
// with the device online: takeInterrupted frees the third, the loop below resets the second, and
// all three are queued, but only the third is marked resumed. With resumed set, the whole
// selection is marked.
void TransferManagerViewCtrl::transferItemToDevices(const QList<Row> &selected, bool resumed)
{
    QList<Node> chosen;
    for (const auto &row : selected) {
        // takeInterrupted works on nodes, so each row is traced back to its node; rows that are
        // not in the list on show drop out of this step only.
        if (const Node node = row ? nodeOf(*row) : nullptr)
            chosen << node;
    }
    // Rows an earlier removal of the device cut short go with the others, checked as resumed ones.
    const QList<Row> interrupted = takeInterrupted(chosen, m_deviceItem);
    // A failed row goes again, whatever made it fail: what it said of its last transfer is over. (One
    // still waiting for its device to come back keeps waiting.)
    for (const auto &row : selected) {
        if (row && row->taskStatus() == DownloadedItem::TaskFailed && !row->isInterrupted())
            resetRow(row);
    }
    startJob(selected, m_deviceItem, resumed ? selected : interrupted);
}

// Queues the free rows as one job and starts it. Rows named in resumed but not in chosen have no
// effect. The device is passed in, because a job may be for one whose list is not on show.
void TransferManagerViewCtrl::startJob(const QList<Row> &chosen, const ZQMobileDeviceItemPtr &device,
                                       const QList<Row> &resumed)
{
    QList<Row> collected;
    for (const auto &row : chosen) {
        // A row with a transfer item already has its transfer, so it is not sent twice. This is
        // what lets callers pass the whole list while some rows are running.
        if (!row || row->transferItem())
            continue;
        row->setTaskStatus(DownloadedItem::TaskQueued);
        row->setTaskStateStr(QString());
        collected << row;
    }
    auto job = TransferMediaTask::create();
    job->setDestDevice(device ? device->mobileDevice() : nullptr);
    job->addWithTransferItemArray(collected);
    // The collected rows had no item until the job took them in, so the mark can be set only after
    // addWithTransferItemArray. It is set before startTask so that the transfer finds it when it
    // begins.
    for (const auto &row : collected) {
        if (const auto item = row->transferItem(); item && resumed.contains(row))
            item->setIsResumed(true);
    }
    m_queue->addItem(job);
    m_queue->startTask(job);
    refreshTransferTableView();
}

void TransferManagerViewCtrl::transferAll()
{
    // All rows are passed; startJob leaves out those that already have a transfer item.
    transferItemToDevices(rows());
    TransferDataItem::sendAnalytics(QStringLiteral("Transfer_All_Start"), QString());
}

void TransferManagerViewCtrl::transferSeleteItem()
{
    QList<Row> selected;
    for (const auto &node : selectedNodes())
        selected << transferRecordOf(node);
    transferItemToDevices(selected);
}

void TransferManagerViewCtrl::cancelTransfer(const Row &row)
{
    if (!row)
        return;
    // The row is idle from now on: the item's late end must not tell it otherwise.
    if (auto item = row->transferItem())
        item->stopTransfer();
    // Must follow stopTransfer, since it takes the item away from the row.
    resetRow(row);
    if (const Node node = nodeOf(*row))
        Q_EMIT entryChanged(node);
}

void TransferManagerViewCtrl::retryTransfer(const Row &row)
{
    if (!row)
        return;
    // Failed and converted rows are freed, so a finished file can be sent once more. A row in
    // another state keeps its item, and startJob then passes it over.
    if (row->taskStatus() == DownloadedItem::TaskFailed || row->taskStatus() == DownloadedItem::TaskConverted)
        resetRow(row);
    // Cleared before the call below, so takeInterrupted does not pick the row up and it goes as a
    // new transfer, not as a resumed one.
    row->setIsInterrupted(false);
    transferItemToDevices({row});
}

QList<TransferManagerViewCtrl::Node> TransferManagerViewCtrl::selectedNodes() const
{
    QList<Node> nodes;
    const QList<Node> &list = displayItemArray();
    for (int index : m_selected) {
        // The stored positions may be older than the list, so those outside it are skipped.
        if (index >= 0 && index < list.size())
            nodes << list[index];
    }
    return nodes;
}

void TransferManagerViewCtrl::selectRows(const QList<int> &indexes)
{
    m_selected = indexes;
    // Sorted so that actions on one row take the topmost: a selection of 5 and 2 becomes 2 and 5,
    // and Play starts row 2.
    std::sort(m_selected.begin(), m_selected.end());
}

bool TransferManagerViewCtrl::confirm(bool all)
{
    // Without a question to ask, the answer is yes.
    return !m_confirm || m_confirm(all);
}

// Removes the nodes from the list without asking; the callers have asked already. Nodes no longer
// listed are skipped, so the callback gets only rows that were really removed. The argument must
// not be the live list itself.
void TransferManagerViewCtrl::removeRows(const QList<Node> &nodes)
{
    QList<Row> removed;
    QList<Node> &list = mutableItemArray();
    for (const auto &node : nodes) {
        if (!list.removeOne(node))
            continue;
        if (auto row = transferRecordOf(node)) {
            row->removeDelegate(this);
            removed << row;
        }
    }
    // Removal shifts the positions behind it, so neither the selection nor the playing index can
    // be kept.
    m_selected.clear();
    m_playingIndex = -1;
    // Called once the rows have left the list but before the view is refreshed.
    if (m_deleted && !removed.isEmpty())
        m_deleted(removed);
    refreshTransferTableView();
}

void TransferManagerViewCtrl::deleteItem()
{
    // Gathered before the question, so what is removed is what was selected when the user asked,
    // even if the selection changes while the dialog is open.
    const QList<Node> nodes = selectedNodes();
    if (!nodes.isEmpty() && confirm(false))
        removeRows(nodes);
}

void TransferManagerViewCtrl::deleteAll()
{
    if (displayItemArray().isEmpty() || !confirm(true))
        return;
    // A copy: removing rows changes the list itself.
    const QList<Node> all = displayItemArray();
    removeRows(all);
}

// True only if the node's file exists. Otherwise the user is asked: 2 removes the row without a
// further question, 3 does nothing, and another answer opens the folder. A caller that gets false
// must not rely on earlier positions, since the row may be gone.
bool TransferManagerViewCtrl::checkFileExists(const Node &node)
{
    const Row row = transferRecordOf(node);
    if (!row)
        return false;
    const QString path = row->filePath();
    if (QFileInfo::exists(path))
        return true;
    // Without a question to ask, the missing file is simply reported as not there.
    const int answer = m_askMissing ? m_askMissing(QFileInfo(path).fileName()) : 3;
    if (answer == 2) {
        removeRows({node});
        return false;
    }
    if (answer != 3) {
        // "Locate", or the box closed: show where the file was.
        FileOperations::revealInFileManager({QFileInfo(path).path()});
    }
    return false;
}

void TransferManagerViewCtrl::locateFile()
{
    const QList<Node> nodes = selectedNodes();
    if (nodes.isEmpty())
        return;
    // The record needs no null test here, because checkFileExists returns false for a node without
    // one.
    if (checkFileExists(nodes.first()))
        FileOperations::revealInFileManager({transferRecordOf(nodes.first())->filePath()});
}

void TransferManagerViewCtrl::playVideo()
{
    const QList<Node> nodes = selectedNodes();
    if (!nodes.isEmpty())
        playWillStart(nodes.first());
}

// Starts playback of a row in the list on show; other nodes are ignored. The index found first is
// still valid after the file check, because that check removes a row only when it returns false.
void TransferManagerViewCtrl::playWillStart(const Node &node)
{
    const qsizetype index = displayItemArray().indexOf(node);
    const Row row = transferRecordOf(node);
    if (index < 0 || !row)
        return;
    IM_Logger::info(QStringLiteral("playWillStart:%1").arg(index));
    if (!checkFileExists(node))
        return;
    // Set before the player starts, since the play list counts next and previous from this index.
    m_playingIndex = index;
    const QString path = row->filePath();
    if (m_player)
        m_player(path, ConverteredViewCtrl::getExternalSubtitleWithFile(path));
    m_listView->tableView()->setPlayIndex(m_playingIndex);
}

bool TransferManagerViewCtrl::nextPlayItemEnabled() const
{
    // With three rows, 0 and 1 give true and 2 gives false. With an empty list and the index at
    // -1, the test is -1 < -1, which is false.
    return m_playingIndex < displayItemArray().size() - 1;
}

QString TransferManagerViewCtrl::nextPlayItem()
{
    const QList<Row> all = rows();
    if (all.isEmpty())
        return {};
    // Wraps at the end: with three rows, 2 is followed by 0. From -1, when nothing has played yet,
    // it also starts at 0.
    m_playingIndex = m_playingIndex + 1 >= all.size() ? 0 : m_playingIndex + 1;
    m_listView->tableView()->setPlayIndex(m_playingIndex);
    return all[m_playingIndex]->filePath();
}

QString TransferManagerViewCtrl::previousItem()
{
    const QList<Row> all = rows();
    if (all.isEmpty())
        return {};
    // Wraps at the start: with three rows, both 0 and -1 lead to 2.
    m_playingIndex = m_playingIndex - 1 < 0 ? all.size() - 1 : m_playingIndex - 1;
    m_listView->tableView()->setPlayIndex(m_playingIndex);
    return all[m_playingIndex]->filePath();
}

QMap<QString, bool> TransferManagerViewCtrl::validateMenu() const
{
    // The view finds its actions by these exact titles, so they must match the ones it gives to
    // addMenuAction and stay untranslated.
    const QStringList titles = {QStringLiteral("Transfer"), QStringLiteral("Play"), QStringLiteral("Remove"),
                                QStringLiteral("Remove All"), QStringLiteral("Open File Location")};
    QMap<QString, bool> enabled;
    const QList<Row> all = rows();
    QList<Row> selected;
    for (const auto &node : selectedNodes())
        selected << transferRecordOf(node);
    // With rows but none selected there is nothing to act on.
    for (const QString &title : titles)
        enabled[title] = !all.isEmpty() && !selected.isEmpty();
    // The rules below start from everything enabled and only switch entries off, so their order
    // does not matter.
    if (all.isEmpty() || selected.isEmpty())
        return enabled;
    auto busy = [](const TransferDataItem &row) { return row.status() == 1 || row.status() == 2 || row.status() == 4; };
    // What was never sent, and what failed, can be sent.
    auto sendable = [](const TransferDataItem &row) {
        return row.taskStatus() == DownloadedItem::TaskNone || row.taskStatus() == DownloadedItem::TaskFailed;
    };
    if (selected.size() == 1) {
        // A single row that is queued, running or already sent cannot be sent from the menu.
        if (!sendable(*selected[0]))
            enabled[QStringLiteral("Transfer")] = false;
        if (busy(*selected[0])) {
            enabled[QStringLiteral("Remove")] = false;
            enabled[QStringLiteral("Remove All")] = false;
        }
    } else {
        // A location can be opened for one file only. For several rows one exception is enough: a
        // single row that cannot be sent disables Transfer for all of them, and a single row with
        // a task status other than 0 disables Remove.
        enabled[QStringLiteral("Open File Location")] = false;
        for (const auto &row : selected) {
            if (row->taskStatus() != 0)
                enabled[QStringLiteral("Remove")] = false;
            if (!sendable(*row))
                enabled[QStringLiteral("Transfer")] = false;
        }
    }
    // Remove All takes every row, so a busy row blocks it even when it is not selected.
    if (std::any_of(all.begin(), all.end(), [&](const auto &row) { return busy(*row); }))
        enabled[QStringLiteral("Remove All")] = false;
    return enabled;
}

void TransferManagerViewCtrl::clickTimeShedule()
{
    // The bottom centre of the button, in the window's coordinates.
    const QPoint point = m_endAction->mapTo(window(), QPoint(m_endAction->width() / 2, m_endAction->height()));
    TimeSchedulerModel::share().showTimeScheduler(point);
}

// Brings the page in line with the current list: the empty page or the table, the Transfer All
// button, the signal for the view and the optional count label. Call it after a change to the
// list's contents or its device.
void TransferManagerViewCtrl::refreshTransferTableView()
{
    const bool empty = displayItemArray().isEmpty();
    m_stack->setCurrentWidget(empty ? m_emptyPage : static_cast<QWidget *>(m_listView));
    // Needs a device to be set, not to be online.
    m_transferAll->setEnabled(m_deviceItem && !empty);
    Q_EMIT listRefreshed();
    if (m_stateInfoLable)
        m_stateInfoLable->setText(stateInfo());
}

QString TransferManagerViewCtrl::stateInfo() const
{
    const qsizetype count = displayItemArray().size();
    // An empty list gives an empty text, so the label shows nothing instead of a count of zero.
    return count ? localizedPlural(QStringLiteral("%d items"), count) : QString();
}

void TransferManagerViewCtrl::cleanStateInfo()
{
    // The text comes back with the next refresh if the list has rows.
    if (m_stateInfoLable)
        m_stateInfoLable->clear();
}

void TransferManagerViewCtrl::taskDidChangeProgress(DownloadedItem &item, int)
{
    // The signal carries only the node, not the progress value. A report from a row outside the
    // list on show finds no node and is dropped.
    if (const Node node = nodeOf(item))
        Q_EMIT entryChanged(node);
}

void TransferManagerViewCtrl::taskDidChangeState(DownloadedItem &item)
{
    // Takes the same way as progress: one row is announced and the whole table is not refreshed.
    if (const Node node = nodeOf(item))
        Q_EMIT entryChanged(node);
}
