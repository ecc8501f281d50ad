/*
 * Runs one job that copies local files to a device, converting those it does not play. The add
 * methods turn each path into a file item with a destination, kept in a list parallel to the
 * records; start hands run to a pool thread, which takes the items in order and sees that each one
 * gets its finish message. On iOS the writes are grouped into library transactions, and finishes
 * wait for the commit. The destination device must be set before files are added, because paths
 * and the need for conversion depend on it. Storage roots and free sizes are shared by the filling
 * and the run.
 */
#include "TransferMediaTask.h"

#include "AppPaths.h"
#include "CameraVideoSearch.h"
#include "DownloadedItem.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "NumberedTitle.h"
#include "TemporaryFolders.h"
#include "TransferDataItem.h"
#include "TransferFileItem.h"
#include "TransferFun.h"
#include "Version.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace {

// Look-ups of device files, one at a time in the process.
std::mutex g_syncItemFileInfoMutex;
// Loads of a device's managers, one device at a time in the process.
std::mutex g_loadDestDeviceInfoMutex;

// A file name's base with a trailing "(n)" (digits or nothing, not the whole name) cut off, the number
// found (0 for none) and the extension with its dot.
struct NumberedName
{
    QString folder;
    QString base;
    int number = 0;
    QString extension;
};

NumberedName splitNumberedName(const QString &path)
{
    // "/Music/song(2).mp3" gives the folder "/Music", the base "song", the number 2 and the
    // extension ".mp3". A name whose only dot comes first, such as ".cover", is all base with no
    // extension.
    NumberedName name;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    name.folder = slash >= 0 ? path.left(slash) : QString();
    const QString fileName = path.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    name.base = dot > 0 ? fileName.left(dot) : fileName;
    name.extension = dot > 0 ? fileName.mid(dot) : QString();
    const qsizetype open = NumberedTitle::counterStart(name.base);
    if (open >= 0) {
        // The 2 taken off stands for the two brackets: in "song(2)" the size is 7 and the bracket
        // opens at 4, which leaves 7 - 4 - 2 = 1 digit. For "()" it leaves none, and toInt gives
        // 0.
        name.number = name.base.mid(open + 1, name.base.size() - open - 2).toInt();
        name.base = name.base.left(open);
    }
    return name;
}

bool isAbove441(const IMobileDevice &device)
{
    // The comparison is strict: 4.4.1 itself gives false.
    return Version::createFromString(device.deviceInfo().OSVersion)
        > Version::createFromString(QStringLiteral("4.4.1"));
}

QString numberedPath(const NumberedName &name, int number)
{
    return name.folder + QLatin1Char('/') + QStringLiteral("%1(%2)%3").arg(name.base).arg(number).arg(name.extension);
}

} // namespace

std::shared_ptr<TransferMediaTask> TransferMediaTask::create()
{
    // The job must be owned by a shared_ptr from the start, because addEntry and start call
    // shared_from_this.
    return std::shared_ptr<TransferMediaTask>(new TransferMediaTask);
}

TransferMediaTask::~TransferMediaTask()
{
    // Matters for a job that was filled but never ran; after a run the folder is already gone and
    // this does nothing.
    removeTempFolder();
}

void TransferMediaTask::removeTempFolder()
{
    // The path is cleared as it is handed over, so a second call finds nothing to remove, and a
    // later taskTempFilePath makes a new folder instead of returning a deleted one.
    if (!m_tempFolder.isEmpty())
        TemporaryFolders::remove(std::exchange(m_tempFolder, QString()));
}

void TransferMediaTask::setDestDevice(const IMobileDevicePtr &device)
{
    m_destDevice = device;
}

void TransferMediaTask::setConverterCompleted(std::function<void(TransferMediaTask &)> completed)
{
    m_completed = std::move(completed);
}

QList<std::shared_ptr<TransferFileItem>> TransferMediaTask::items() const
{
    // The caller gets its own copy of the list, so stop and run can walk it and call into the
    // items without holding the lock.
    std::lock_guard lock(m_itemsMutex);
    return m_items;
}

void TransferMediaTask::startLoad()
{
    if (m_destDevice && m_destDevice->OSPlatform() != 64)
        reGetAllSdcardPathAndFreeSize();
}

void TransferMediaTask::addWithTransferItemArray(const QList<std::shared_ptr<TransferDataItem>> &records)
{
    // The storage figures are read first, since addEntry uses them to choose each file's
    // destination.
    startLoad();
    for (const auto &record : records) {
        if (record)
            addEntry(record->transferFilePath(), record);
    }
    m_state = Filled;
}

void TransferMediaTask::addWithTransferItem(const std::shared_ptr<TransferDataItem> &record)
{
    addWithTransferItemArray({record});
}

void TransferMediaTask::addWithFileArray(const QStringList &paths)
{
    startLoad();
    for (const QString &path : paths)
        addEntry(path, nullptr);
    m_state = Filled;
}

void TransferMediaTask::addWithFile(const QString &path)
{
    addWithFileArray({path});
}

int TransferMediaTask::filePathMediaType(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    if (extension.isEmpty())
        return 0;
    // The closing ";" keeps the start of a longer extension from matching: "mp;" is not found in
    // "mp3;". The results are numbered differently from TransferFun::tagFileType: here 1 is video,
    // 2 audio and 3 image, there 1 is audio, 2 video and 4 image.
    const QString key = extension.toLower() + QLatin1Char(';');
    if (CameraVideoSearch::DefaultImportVideoExt.contains(key))
        return 1;
    if (TransferFun::defaultImportAudioExt().contains(key))
        return 2;
    if (TransferFun::defaultImportImageExt().contains(key))
        return 3;
    return 0;
}

void TransferMediaTask::addEntry(const QString &path, const std::shared_ptr<TransferDataItem> &record)
{
    const int mediaType = filePathMediaType(path);
    std::shared_ptr<TransferFileItem> item;
    if (mediaType == 1 || mediaType == 2) {
        const bool isAudio = mediaType == 2;
        const QFileInfo source(path);
        // Without a device the platform is 0, for which neither support list applies, so the file
        // is marked for conversion.
        const int platform = m_destDevice ? m_destDevice->OSPlatform() : 0;
        const bool supported = isAudio ? TransferFun::isAudioSupportByDevice(platform, source.suffix())
                                       : TransferFun::isVideoSupportByDevice(platform, source.suffix());
        const qint64 size = source.isFile() ? source.size() : 0;
        // For iOS and platform 80 the destination stays the source path; the other platforms get a
        // folder and name on the device below.
        QString dest = path;
        bool cardAllowed = true;
        if (platform != IMobileDevice::iOS && platform != 80) {
            m_totalFileSize += size;
            cardAllowed
                = isAudio ? m_externalFree >= size + kCardReserve : m_externalFree >= m_totalFileSize + kCardReserve;
            const QString folder = sdCardUpdatePath(userSelectedPath(isAudio), cardAllowed);
            // A file to be converted takes the extension of its result: "clip.one.avi" becomes
            // "clip.one.mp4", as completeBaseName cuts only the last extension.
            const QString name = supported
                ? source.fileName()
                : source.completeBaseName() + (isAudio ? QStringLiteral(".mp3") : QStringLiteral(".mp4"));
            dest = folder + QLatin1Char('/') + name;
        }
        item = isAudio ? TransferFileItem::initWithAudioFilePath(path) : TransferFileItem::initWithVideoFilePath(path);
        item->addDelegate(shared_from_this());
        item->setWriteSDCardStyle(cardAllowed && m_versionAbove441 ? 2 : 1);
        item->setDestMobileDevice(m_destDevice);
        item->setIsFileExist(false);
        item->setWriteDestFilePath(dest);
        item->setFileSize(size);
        item->setIsNeedConverter(!supported);
        if (!supported)
            item->setConvertFolder(taskTempFilePath());
    } else {
        item = TransferFileItem::initWithOtherFilePath(path);
        item->addDelegate(shared_from_this());
    }
    if (record) {
        item->addDelegate(record);
        item->setDeviceLeftovers(record->deviceLeftovers());
        record->setTransferItem(item);
    }
    // The item is fully set up before the lock is taken, so a running job cannot pick up a
    // half-filled one. Both lists grow together, with an empty record where there is none, because
    // interruptUnfinished pairs them by index.
    std::lock_guard lock(m_itemsMutex);
    m_items << item;
    m_records << record;
}

QList<std::shared_ptr<TransferDataItem>> TransferMediaTask::interruptUnfinished()
{
    std::lock_guard lock(m_itemsMutex);
    QList<std::shared_ptr<TransferDataItem>> marked;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const std::shared_ptr<TransferFileItem> &item = m_items[i];
        // An item that was stopped is no interruption and keeps its state.
        if (item->isStop())
            continue;
        // The job does not keep the records alive: one that is gone, or was never given, comes
        // back null and is skipped.
        const auto record = m_records.value(i).lock();
        if (!record)
            continue;
        if (!item->finishSent()) {
            record->setIsInterrupted(true);
            marked << record;
        } else if (item->failedAtTheDevice()) {
            // Its failure was the device going: the row says so and goes on when the device is back.
            record->markInterrupted();
            marked << record;
        }
    }
    return marked;
}

void TransferMediaTask::start()
{
    IM_Logger::info(QStringLiteral("TransferMediaTask start"));
    // The captured pointer keeps the job alive until run returns, even if its owner lets go of it
    // meanwhile.
    std::shared_ptr<TransferMediaTask> self = shared_from_this();
    if (!GlobalQueue::async([self] { self->run(); })) {
        // No pool any more (the application is ending): the job ends without running.
        self->m_state = Ended;
    }
}

void TransferMediaTask::stop()
{
    // The flag is set before the items are told, so run starts no further file once it sees the
    // flag, while stopTransfer reaches the one in progress.
    m_isStop = true;
    for (const auto &item : items())
        item->stopTransfer();
}

void TransferMediaTask::run()
{
    m_state = Running;
    const int platform = m_destDevice ? m_destDevice->OSPlatform() : 0;
    // The figures may have changed since the job was filled; they are read here, off the main thread.
    if (m_destDevice && !m_destDevice->IsDeviceRemoved()) {
        if (IAsyncTaskPtr load = m_destDevice->loadStorage())
            load->waitDone();
        // This refreshes the space that the writes are measured against; destinations already
        // chosen in addEntry are not worked out again.
        reGetAllSdcardPathAndFreeSize();
    }
    const bool batching = platform == IMobileDevice::iOS;
    if (batching)
        beginTransaction();
    QList<std::shared_ptr<TransferFileItem>> batch;
    int counted = 0;
    qint64 used = 0;
    const qint64 freeSpace = m_externalFree + m_internalFree;
    // The size is checked again under the lock on each turn, so files added during the run are
    // still taken. The lock is released before the transfer, which may be long.
    for (qsizetype index = 0;; ++index) {
        std::shared_ptr<TransferFileItem> item;
        {
            std::lock_guard lock(m_itemsMutex);
            if (index >= m_items.size())
                break;
            item = m_items[index];
        }
        if (m_isStop)
            break;
        // Goes before the look for a free name; otherwise the remains of a cut-off copy would
        // occupy the name and push the new copy to "song(1).mp3".
        removeLeftovers(*item);
        if (platform == IMobileDevice::Android) {
            const QString dest = item->writeDestFilePath();
            const std::optional<qint64> length = fileInfoForfileManager(dest);
            // A resumed file that got there whole before the device went is checked by its size, not
            // copied a second time.
            if (length && item->isResumed() && !item->isNeedConverter() && *length == item->fileSize()) {
                IM_Logger::info(QStringLiteral("Already on the device: %1").arg(dest));
                item->finishAsAlreadyWritten();
                continue;
            }
            // A file with content is not overwritten: the copy gets the next free numbered name.
            // An empty file's name is used again.
            if (length && *length > 0)
                item->setWriteDestFilePath(getUnUsedFileName(dest, -1));
        }
        if (item->isStop())
            continue;
        // Its conversion and the scratch of its tags go where the job's own files go.
        item->setConvertFolder(taskTempFilePath());
        // Each write takes its share of the space the next files are measured against.
        item->startTransfer(freeSpace - used);
        // With 1000 bytes free and 300 written by the first file, the second is started with 700.
        used += item->writtenSize();
        ++counted;
        if (batching) {
            batch << item;
            if (counted == kBatchSize) {
                // All writes of the batch must be over before the commit, and the finish messages
                // go out only after it, so a file is not reported as finished while its library
                // entry is still pending.
                for (const auto &done : batch)
                    done->waitForWrite();
                // On a stop the batch stays uncommitted; the closing loop below then turns its
                // written files into failed ones.
                if (m_isStop)
                    break;
                commitTransaction();
                beginTransaction();
                for (const auto &done : batch)
                    done->sendItemFinished();
                batch.clear();
                counted = 0;
            }
        }
    }
    for (const auto &done : batch)
        done->waitForWrite();
    // Commits the last batch, which is usually smaller than kBatchSize.
    if (batching && !m_isStop && !batch.isEmpty()) {
        commitTransaction();
        for (const auto &done : batch)
            done->sendItemFinished();
        batch.clear();
    }
    // No row stays "transferring": what got no end (stopped, device gone, batch never committed) ends now.
    for (const auto &item : items()) {
        // Files already reported are passed over, so no finish is sent twice.
        if (item->finishSent())
            continue;
        item->waitForWrite();
        if (batching && item->itemStatus() == TransferFileItem::Written)
            item->setItemStatus(TransferFileItem::Failed); // written, but its batch was never committed
        else if (item->itemStatus() == TransferFileItem::Writing)
            item->setItemStatus(TransferFileItem::Failed);
        item->sendItemFinished();
    }
    // Every conversion's output was removed once written: the job's folder goes now, not when the
    // queue lets go of the job.
    removeTempFolder();
    // Set before the callback, which runs on this pool thread and so finds the job already ended.
    m_state = Ended;
    if (m_completed)
        m_completed(*this);
}

void TransferMediaTask::removeLeftovers(TransferFileItem &item)
{
    const QStringList leftovers = item.deviceLeftovers();
    if (leftovers.isEmpty() || !m_destDevice)
        return;
    // What the device would not delete stays on the item's list, so that a later run can try
    // again.
    QStringList kept;
    for (const QString &path : leftovers) {
        if (m_destDevice->removeFile(path))
            IM_Logger::info(QStringLiteral("Removed %1, left by a copy that was cut off").arg(path));
        else
            kept << path;
    }
    item.setDeviceLeftovers(kept);
}

IMediaManagerPtr TransferMediaTask::transactionManager() const
{
    if (!m_destDevice)
        return nullptr;
    IMediaManagerPtr music = m_destDevice->musicManager();
    // The media manager is preferred where the device has one; the music manager serves when it
    // has none or returns null.
    if (m_destDevice->hasMediaManager()) {
        if (IMediaManagerPtr media = m_destDevice->mediaManager())
            return media;
    }
    return music;
}

void TransferMediaTask::beginTransaction()
{
    IMediaManagerPtr manager = transactionManager();
    // Without a media manager, bit 4 of the sync methods decides: 6 & 4 is 4 and allows
    // transactions, 3 & 4 is 0 and does not. The answer is kept for commitTransaction; without
    // support the files are still waited for and reported in batches.
    m_transactionSupport = manager && (m_destDevice->hasMediaManager() || (manager->supportSyncMethods() & 4) != 0);
    if (m_transactionSupport)
        manager->beginTransaction();
}

void TransferMediaTask::commitTransaction()
{
    if (!m_transactionSupport)
        return;
    if (IMediaManagerPtr manager = transactionManager()) {
        // Waited for, because run sends the finish messages as soon as this returns.
        if (IAsyncTaskPtr commit = manager->commit())
            commit->waitDone();
    }
}

void TransferMediaTask::reGetAllSdcardPathAndFreeSize()
{
    if (!m_destDevice)
        return;
    const DeviceStorageInfos storage = m_destDevice->deviceStorageInfos();
    m_internalRoot = storage.card ? storage.card->StoreMediumrootPath : QString();
    m_externalRoot = storage.externalCard ? storage.externalCard->StoreMediumrootPath : QString();
    m_externalFree = storage.externalCard ? storage.externalCard->freeSize() : 0;
    // The card's own free size counts only when its total is above 99; otherwise the memory
    // entry's is used, or 0 if there is none.
    if (!storage.card)
        m_internalFree = 0;
    else if (storage.card->total > 99)
        m_internalFree = storage.card->freeSize();
    else
        m_internalFree = storage.memory ? storage.memory->freeSize() : 0;
    m_versionAbove441 = isAbove441(*m_destDevice);
}

QString TransferMediaTask::sdCardUpdatePath(const QString &folder, bool extSdcard) const
{
    // With no known root and the folder "Music", the result is "/storage/emulated/0/Music"; the
    // missing slash is added.
    QString root = extSdcard ? m_externalRoot : m_internalRoot;
    if (root.isEmpty())
        root = QStringLiteral("/storage/emulated/0");
    QString relative = folder;
    if (relative.isEmpty())
        relative = QStringLiteral("/");
    else if (!relative.startsWith(QLatin1Char('/')))
        relative.prepend(QLatin1Char('/'));
    return root + relative;
}

QString TransferMediaTask::userSelectedPath(bool isAudio)
{
    return isAudio ? QStringLiteral("/Music") : QStringLiteral("/Video");
}

std::optional<qint64> TransferMediaTask::fileInfoForfileManager(const QString &devicePath) const
{
    if (!m_destDevice)
        return std::nullopt;
    // Held for the whole query, so jobs running at the same time take turns, even for different
    // devices.
    std::lock_guard lock(g_syncItemFileInfoMutex);
    return m_destDevice->getFileInfo(devicePath);
}

bool TransferMediaTask::existsPhoneFileName(const QString &name, const QString &folder, qint64 *length) const
{
    const std::optional<qint64> info = fileInfoForfileManager(folder + QLatin1Char('/') + name);
    if (info && length)
        *length = *info;
    return info.has_value();
}

QString TransferMediaTask::getUnUsedFileName(const QString &devicePath, qint64 size, bool *isExist) const
{
    if (isExist)
        *isExist = false;
    const NumberedName name = splitNumberedName(devicePath);
    // Counting starts at 1 whatever number the name had, and the plain name is not tried. If
    // isExist is given, a taken name of the wanted size also ends the search: for size 500, with
    // 400 bytes in "song(1).mp3" and 500 in "song(2).mp3", the second is returned and isExist is
    // true. Without a device no name counts as taken, so the first is returned.
    for (int n = 1;; ++n) {
        const QString candidate = numberedPath(name, n);
        qint64 length = 0;
        if (!existsPhoneFileName(QFileInfo(candidate).fileName(), name.folder, &length))
            return candidate;
        if (isExist && length == size) {
            *isExist = true;
            return candidate;
        }
    }
}

QString TransferMediaTask::getUnUsedLocalFileName(const QString &path)
{
    return DownloadedItem::getUnUsedLocalFileName(path);
}

QString TransferMediaTask::getUnUsedDestFile(const QString &path)
{
    // Simply counts one up without looking whether the name is free: "song.mp3" becomes
    // "song(1).mp3" and "song(3).mp3" becomes "song(4).mp3".
    const NumberedName name = splitNumberedName(path);
    return numberedPath(name, name.number + 1);
}

qint64 TransferMediaTask::getFileSizeForSourceFile(const QString &path)
{
    const QFileInfo info(path);
    // -1 tells a missing file from an empty one, which gives 0.
    return info.exists() ? info.size() : -1;
}

QString TransferMediaTask::getDestFilePath(const QString &sourceFilePath) const
{
    return m_destFolder + QLatin1Char('/') + QFileInfo(sourceFilePath).fileName();
}

QString TransferMediaTask::userSelectedPath(int mediaKind, bool isAudio)
{
    switch (mediaKind) {
    case 7:
        return QStringLiteral("/TVShows");
    case 6:
        return QStringLiteral("/iTunesU");
    case 5:
        return QStringLiteral("/Podcasts");
    case 8:
        return QStringLiteral("/Audio Book");
    default:
        return userSelectedPath(isAudio);
    }
}

void TransferMediaTask::loadDestDeviceInfo()
{
    std::lock_guard lock(g_loadDestDeviceInfoMutex);
    const auto load = [](IAsyncTaskPtr task) {
        if (task)
            task->waitDone();
    };
    for (IMediaManagerPtr manager : {m_destDevice ? m_destDevice->musicManager() : nullptr,
                                     m_destDevice ? m_destDevice->videoManager() : nullptr}) {
        // Checked before each load, so a stop waits for the current load at most.
        if (!m_destDevice || m_isStop)
            return;
        // A manager in state 2 is not loaded again, and neither is storage in state 1 below.
        if (manager && manager->syncState() != 2)
            load(manager->load());
    }
    if (!m_destDevice || m_isStop)
        return;
    if (m_destDevice->storageSyncState() != 1)
        load(m_destDevice->loadStorage());
}

QString TransferMediaTask::getSdCardUpdatePath()
{
    // The root is chosen once and kept in m_externalRoot; later calls return it until
    // reGetAllSdcardPathAndFreeSize replaces it.
    if (!m_externalRoot.isEmpty() || !m_destDevice)
        return m_externalRoot;
    const DeviceStorageInfos storage = m_destDevice->deviceStorageInfos();
    std::optional<DeviceStorage> chosen;
    int style = 1;
    // An external card with a total of 1024 is passed over, one with 1025 is considered. Up to
    // 4.4.1 a writable card is used with style 1; otherwise the device itself must report that it
    // can write there, and the style is 2.
    if (storage.externalCard && storage.externalCard->total >= 1025) {
        if (!isAbove441(*m_destDevice) && storage.externalCard->canWrite)
            chosen = storage.externalCard;
        else if (m_destDevice->IsExtSDCardCanWrite()) {
            chosen = storage.externalCard;
            style = 2;
        } else {
            IM_Logger::error(QStringLiteral("sdCard***************************************can't write "
                                            "file**********************************"));
        }
    }
    // The internal card takes over when no external one qualified, and the style is then still 1.
    if (!chosen)
        chosen = storage.card;
    m_destDevice->setWriteSDCardStyle(style);
    m_externalRoot = chosen ? chosen->StoreMediumrootPath : QString();
    if (m_externalRoot.isEmpty())
        IM_Logger::error(QStringLiteral("sdCard StoreMediumrootPath = nil"));
    return m_externalRoot;
}

QString TransferMediaTask::taskTempFilePath()
{
    // Created on first use, so a job that needs no folder makes none; afterwards the job's files
    // share the same one.
    if (m_tempFolder.isEmpty()) {
        m_tempFolder = AppPaths::newTemporaryFolder();
    }
    return m_tempFolder;
}
