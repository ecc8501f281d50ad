/*
 * Takes one local file through a space check, an optional conversion and a write to a device, and
 * reports progress and the end to weakly held delegates. startTransfer drives the steps on the
 * caller's thread; conversion and device reports come back through the mediaConvert and asyncTask
 * methods. The status is an atomic, while paths, texts, tasks and delegates sit behind m_mutex.
 * That mutex is not recursive, and most accessors and helpers take it, so none of them may be
 * called while it is held. Failures pass through fail(), which records status and texts and
 * removes the converted file.
 */
#include "TransferFileItem.h"

#include "AppPaths.h"
#include "ConvertFailureText.h"
#include "DeviceNotifications.h"
#include "DownloadedItem.h"
#include "IM_ConvertTask.h"
#include "IM_Logger.h"
#include "Localizer.h"
#include "MainThread.h"
#include "MediaTagFile.h"
#include "NotificationCenter.h"
#include "QelTranscodeKit.h"
#include "SplicedFile.h"
#include "TextFormatting.h"
#include "TransferConvertRelay.h"
#include "TransferFileItemDelegate.h"
#include "TransferFun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Milliseconds since the first call, from one clock shared by all items. Only differences between
// two readings mean anything, which is all the progress throttle needs.
qint64 transferClockMs()
{
    // A function-local static is initialised once even when several threads arrive together, so no
    // lock is needed here.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

} // namespace

TransferFileItem::TransferFileItem(const QString &path, quint64 type)
    : m_filePath(path)
    , m_sourcePath(path)
    , m_fileType(type)
{
}

// The device task was given a raw pointer to this item, so the wait has to come before any member
// is destroyed. The destructor can therefore block for as long as the write runs.
TransferFileItem::~TransferFileItem()
{
    // A device write reports to this item until it ends.
    if (m_writeTask)
        m_writeTask->waitDone();
    TransferConvertRelay::release(std::move(m_relay));
}

std::shared_ptr<TransferFileItem> TransferFileItem::initWithAudioFilePath(const QString &path)
{
    return std::shared_ptr<TransferFileItem>(new TransferFileItem(path, Audio));
}

std::shared_ptr<TransferFileItem> TransferFileItem::initWithVideoFilePath(const QString &path)
{
    return std::shared_ptr<TransferFileItem>(new TransferFileItem(path, Video));
}

std::shared_ptr<TransferFileItem> TransferFileItem::initWithOtherFilePath(const QString &path)
{
    return std::shared_ptr<TransferFileItem>(new TransferFileItem(path, Other));
}

void TransferFileItem::addDelegate(const std::shared_ptr<TransferFileItemDelegate> &delegate)
{
    // A null delegate is ignored, and so is one already in the list: adding the same row twice
    // still gives it one notice per event.
    if (!delegate)
        return;
    std::lock_guard lock(m_mutex);
    for (const auto &known : m_delegates) {
        if (known.lock() == delegate)
            return;
    }
    m_delegates.push_back(delegate);
}

void TransferFileItem::removeDelegate(TransferFileItemDelegate *delegate)
{
    std::lock_guard lock(m_mutex);
    // Entries whose delegate has already gone are dropped in the same pass, so the list does not
    // keep them after a removal.
    std::erase_if(m_delegates, [delegate](const std::weak_ptr<TransferFileItemDelegate> &known) {
        auto strong = known.lock();
        return !strong || strong.get() == delegate;
    });
}

// Turns the weak list into strong pointers under the lock, so the notices can be sent after it is
// released. A delegate may then call errorText() or removeDelegate() from its callback without
// deadlock, and it stays alive until the copy is dropped.
std::vector<std::shared_ptr<TransferFileItemDelegate>> TransferFileItem::delegatesCopy() const
{
    std::vector<std::shared_ptr<TransferFileItemDelegate>> copy;
    std::lock_guard lock(m_mutex);
    for (const auto &known : m_delegates) {
        if (auto strong = known.lock())
            copy.push_back(std::move(strong));
    }
    return copy;
}

QString TransferFileItem::errorText() const
{
    std::lock_guard lock(m_mutex);
    return m_errorText;
}

QString TransferFileItem::failureReason() const
{
    std::lock_guard lock(m_mutex);
    return m_failureReason;
}

QString TransferFileItem::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_filePath;
}

QString TransferFileItem::writeDestFilePath() const
{
    std::lock_guard lock(m_mutex);
    return m_writeDestFilePath;
}

void TransferFileItem::setWriteDestFilePath(const QString &path)
{
    std::lock_guard lock(m_mutex);
    m_writeDestFilePath = path;
}

// The device is held weakly, so this is null once its last owner lets go. Callers have to check
// the result before use.
IMobileDevicePtr TransferFileItem::destMobileDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_destMobileDevice.lock();
}

void TransferFileItem::setDestMobileDevice(const IMobileDevicePtr &device)
{
    std::lock_guard lock(m_mutex);
    m_destMobileDevice = device;
    // The platform is kept apart from the weak device pointer, so reports that arrive after the
    // device object has gone still know which rules apply. A null device sets it to 0.
    m_platform = device ? quint64(device->OSPlatform()) : 0;
}

void TransferFileItem::setConvertFolder(const QString &folder)
{
    std::lock_guard lock(m_mutex);
    m_convertFolder = folder;
}

QString TransferFileItem::workFolder()
{
    std::lock_guard lock(m_mutex);
    // Made under the lock, so two callers cannot each create a folder. A failed creation leaves
    // the member empty, and the next call tries again.
    if (m_convertFolder.isEmpty())
        m_convertFolder = AppPaths::newTemporaryFolder();
    return m_convertFolder;
}

QStringList TransferFileItem::deviceLeftovers() const
{
    std::lock_guard lock(m_mutex);
    return m_deviceLeftovers;
}

void TransferFileItem::setDeviceLeftovers(const QStringList &paths)
{
    std::lock_guard lock(m_mutex);
    m_deviceLeftovers = paths;
}

std::shared_ptr<IM_ConvertTask> TransferFileItem::converterTask() const
{
    std::lock_guard lock(m_mutex);
    return m_converterTask;
}

qint64 TransferFileItem::fileSize()
{
    // Only sizes above 0 count as cached: an empty file (0) or an unreadable one (-1) is looked at
    // again on the next call. Once cached, the size remains that of the source, even after a
    // conversion has replaced m_filePath.
    if (m_fileSize > 0)
        return m_fileSize;
    const QFileInfo info(filePath());
    m_fileSize = info.isFile() ? info.size() : -1;
    return m_fileSize;
}

// Records the failure, then tells the delegates if notify is set. The texts are stored before the
// notice because a delegate may read them in its callback. With notify false no finish notice
// leaves from here; the caller or the job has to send it.
void TransferFileItem::fail(quint64 status, const QString &error, bool notify, const QString &reason)
{
    m_itemStatus = status;
    {
        std::lock_guard lock(m_mutex);
        m_errorText = error;
        m_failureReason = reason;
    }
    removeConvertedFile();
    if (notify)
        sendItemFinished();
}

void TransferFileItem::failAndLog(const QString &error, const QString &reason)
{
    IM_Logger::error(QStringLiteral("%1 was not written to the device: %2").arg(filePath(), reason));
    fail(Failed, error, false, reason);
}

QString TransferFileItem::destinationName() const
{
    const IMobileDevicePtr device = destMobileDevice();
    const QString name = device ? device->deviceInfo().displayName : QString();
    // Also covers a device that has gone: the null pointer gives an empty name, and the general
    // words are used.
    return name.isEmpty() ? Localizer::string(QStringLiteral("the device")) : name;
}

QString TransferFileItem::notEnoughSpace(qint64 freeSpace)
{
    // A free size below 0 is shown as 0. The size needed comes from fileSize(), so it is the
    // source's size and not that of a converted copy.
    return Localizer::string(QStringLiteral("Not enough space on %1: needs %2, %3 free"))
        .arg(destinationName(), convertSizeToMacOSString(fileSize()),
             convertSizeToMacOSString(std::max<qint64>(freeSpace, 0)));
}

// Adds the free bytes of both storages, whichever of them exist: 2 GB on the card and 5 GB on the
// external one give 7 GB. A device that has gone counts as 0.
qint64 TransferFileItem::freeSpaceOnDevice() const
{
    const IMobileDevicePtr device = destMobileDevice();
    if (!device)
        return 0;
    const DeviceStorageInfos storage = device->deviceStorageInfos();
    return (storage.card ? storage.card->freeSize() : 0)
        + (storage.externalCard ? storage.externalCard->freeSize() : 0);
}

void TransferFileItem::markWritten()
{
    IMediaPtr entry;
    {
        std::lock_guard lock(m_mutex);
        // The entry is copied out under the lock and questioned without it, since filePath() below
        // takes the same lock.
        entry = m_destMedia;
    }
    // Written all the same; what the write could not do (update the copy's tags, keep the file's name
    // on a device that cannot hold it) is said on the row.
    QStringList notes;
    if (entry && !entry->writeSavedAs().isEmpty())
        notes << Localizer::string(QStringLiteral("The device cannot hold the name \"%1\": it was saved as \"%2\""))
                     .arg(QFileInfo(entry->writeRefusedName()).fileName(), QFileInfo(entry->writeSavedAs()).fileName());
    if (entry && !entry->writeNote().isEmpty())
        notes << entry->writeNote();
    // Both notes can apply to one copy, for example a changed name and tags not updated; each then
    // gets a line of its own.
    const QString note = notes.join(QLatin1Char('\n'));
    if (!note.isEmpty())
        IM_Logger::info(QStringLiteral("%1 went to the device with a note: %2").arg(filePath(), note));
    if (!note.isEmpty()) {
        // The note shares the field of the failure reason, so a non-empty failureReason() does not
        // by itself mean failure: the status decides.
        std::lock_guard lock(m_mutex);
        m_failureReason = note;
    }
    m_itemStatus = Written;
}

void TransferFileItem::finishAsAlreadyWritten()
{
    m_itemStatus = Written;
    // Not throttled, so the 100 gets through even if another notice went out a moment before, and
    // it arrives ahead of the finish notice.
    sendProgress(100, false);
    sendItemFinished();
}

bool TransferFileItem::failedAtTheDevice() const
{
    const quint64 status = m_itemStatus.load();
    // SizeUnusable is let through because an audio write that could not begin ends with that
    // status and an empty text. A source of unusable size has the same status but the text
    // "fileSize<1", so the list below rules it out.
    if (status != Failed && status != SizeUnusable)
        return false;
    // The empty string stands for a write that never started: startWrite() fails without a text
    // when there is no entry or no task. Texts such as "device no space" or "read-only" are left
    // out, as a reconnect does not cure them. A changed text in a fail() call has to be changed
    // here too.
    static const QStringList deviceErrors {QStringLiteral("IsDeviceRemoved"), QStringLiteral("IsDeviceOffline"),
                                           QStringLiteral("write failed"), QString()};
    return deviceErrors.contains(errorText());
}

void TransferFileItem::sendItemFinished()
{
    // Set before the delegates are called, so one that asks finishSent() in its callback already
    // gets true.
    m_finishSent = true;
    for (const auto &delegate : delegatesCopy())
        delegate->transferItemFinished(*this);
}

void TransferFileItem::startTransfer(qint64 freeSpace)
{
    // An item stopped before its turn returns with its status untouched and without a finish
    // notice.
    if (m_isStop)
        return;
    // A file exactly as large as the free space passes. So does an unreadable one (-1) or an empty
    // one when freeSpace is 0 or more; writeStep() turns those away by their size.
    if (fileSize() > freeSpace) {
        fail(Failed, QStringLiteral("device no space"), true, notEnoughSpace(freeSpace));
        return;
    }
    if (m_fileType == Other) {
        IM_Logger::info(QStringLiteral("unsurport file : %1").arg(filePath()));
        fail(Failed, QStringLiteral("unsurport file"), true,
             Localizer::string(QStringLiteral("The device cannot take this kind of file")));
        return;
    }
    // runConversion() returns nothing: writeStep() reads the task's state and decides whether
    // there is a file to write.
    if (m_isNeedConverter)
        runConversion();
    writeStep();
}

void TransferFileItem::runConversion()
{
    const QString source = filePath();
    IM_Logger::info(QStringLiteral("startConverterItem:%1").arg(source));
    const QString folder = workFolder();
    // Each conversion gets a name of its own: two sources of one base name in a job must not meet.
    const QString extension = m_fileType == Video ? QStringLiteral("mp4") : QStringLiteral("mp3");
    // completeBaseName() cuts only the last suffix, so "a.b.mov" becomes "a.b.mp4". If that name
    // is taken in the folder, an unused one is chosen.
    const QString output = DownloadedItem::getUnUsedLocalFileName(
        QDir(folder).filePath(QStringLiteral("%1.%2").arg(QFileInfo(source).completeBaseName(), extension)));
    // Claimed at once, so a second item cannot pick the same name before this conversion writes it.
    QFile claim(output);
    claim.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    claim.close();

    // The relay and the quit observer get a weak pointer, so neither keeps the item alive; a late
    // report finds nothing to lock.
    std::weak_ptr<TransferFileItem> weakSelf = weak_from_this();
    auto relay = std::make_shared<TransferConvertRelay>(weakSelf);
    m_conversionEnded = false;
    // The task is created and started on the main thread while this thread waits, which is what
    // makes capturing the locals by reference valid.
    dispatchOnMainThreadBlocking([&] {
        m_quitObserver = NotificationCenter::defaultCenter().addObserver(DeviceNotifications::kAppWillQuitNotification,
                                                                         nullptr, [weakSelf](const Notification &) {
                                                                             if (auto self = weakSelf.lock())
                                                                                 self->closeConverteringTask();
                                                                         });
        std::shared_ptr<IM_ConvertTask> task = m_fileType == Video
            ? QelTranscodeKit::createConvertTaskToMP4(source, output, relay.get(),
                                                      TransferFun::conversionDeviceId(int(m_platform.load())))
            : QelTranscodeKit::createConvertTaskToMP3(source, output, relay.get());
        {
            // Stored before m_isStop is looked at, while stopTransfer() sets the flag before it
            // looks for the task. Whichever comes second sees the other, so a stop either finds a
            // task to cancel or prevents the start.
            std::lock_guard lock(m_mutex);
            m_converterTask = task;
            m_relay = relay;
            m_convertedFile = output;
        }
        if (task && !m_isStop)
            task->start();
    });
    std::shared_ptr<IM_ConvertTask> task = converterTask();
    if (task) {
        // Woken by the end of the conversion or a stop; looked at once a second besides.
        std::unique_lock lock(m_mutex);
        // A stop ends the wait even if the engine has not yet reported its end. The state is then
        // not Succeeded in the usual case, and writeStep() records a conversion failure instead of
        // writing.
        while (task->state() <= IM_ConvertTask::Converting && !m_isStop)
            m_conversionChanged.wait_for(lock, std::chrono::seconds(1));
    }
    // Dropped on the main thread, where it was registered; the quit handler is needed only while a
    // conversion runs.
    dispatchOnMainThreadBlocking([this] { m_quitObserver.reset(); });
}

void TransferFileItem::mediaConvertProgress(int percent)
{
    sendProgress(percent, true);
}

void TransferFileItem::mediaConvertEnded()
{
    // Half of the row's bar belongs to the conversion, and the write fills the other half. Being
    // throttled, this notice can be dropped if another went out just before.
    sendProgress(50, true);
    {
        // Taking the lock before the notify keeps the wake from falling between the waiter's check
        // of the state and its sleep.
        std::lock_guard lock(m_mutex);
        m_conversionEnded = true;
    }
    m_conversionChanged.notify_all();
}

void TransferFileItem::stopTransfer()
{
    {
        // The flag is atomic, yet it is set under the lock so that the thread in runConversion()
        // cannot check it, miss this change and then sleep through the notify.
        std::lock_guard lock(m_mutex);
        m_isStop = true;
    }
    m_conversionChanged.notify_all();
    // A conversion started for this transfer is of no use once the transfer stops.
    if (auto task = converterTask(); task && task->state() < IM_ConvertTask::Cancelled)
        task->cancel();
    // Nor is half a file on the device: a write that can stop removes what it wrote.
    IAsyncTaskPtr write;
    {
        // Only the pointer is fetched under the lock. The cancel comes after it, because a report
        // that the task sends while being cancelled needs the same lock.
        std::lock_guard lock(m_mutex);
        write = m_writeTask;
    }
    if (write)
        write->cancel();
}

void TransferFileItem::closeConverteringTask()
{
    if (auto task = converterTask())
        task->syncCancel();
}

void TransferFileItem::writeStep()
{
    IMobileDevicePtr device = destMobileDevice();
    // Checked here and not only at the start, since a conversion may have taken long enough for
    // the device to leave. This failure and the offline one send no finish notice themselves.
    if (!device || device->IsDeviceRemoved()) {
        fail(Failed, QStringLiteral("IsDeviceRemoved"), false,
             Localizer::string(QStringLiteral("The device was disconnected")));
        return;
    }
    if (!device->IsOnline()) {
        fail(Failed, QStringLiteral("IsDeviceOffline"), false,
             Localizer::string(QStringLiteral("The device is not connected")));
        return;
    }
    // Reads the size that startTransfer() cached through fileSize(); an empty or unreadable source
    // stops here.
    if (m_fileSize <= 0) {
        fail(SizeUnusable, QStringLiteral("fileSize<1"), true);
        return;
    }
    std::shared_ptr<IM_ConvertTask> task = converterTask();
    if (m_isNeedConverter && !task) {
        // Without its conversion the file would go to the device in a form it cannot play.
        fail(ConversionFailed, QStringLiteral("fileSize<1"), true);
        return;
    }
    if (task) {
        IM_Logger::info(QStringLiteral("_converterTask state:%1").arg(task->state()));
        if (task->state() != IM_ConvertTask::Succeeded) {
            const QString why = task->failureReason();
            IM_Logger::info(QStringLiteral("%1: %2").arg(filePath(), why));
            // A conversion that failed for want of room on this computer's own disk says so: clearing
            // space helps there, not anything about the file or the device.
            fail(ConversionFailed, QStringLiteral("fileSize<1"), true,
                 ConvertFailureText::isOutOfSpace(why)
                     ? Localizer::string(
                         QStringLiteral("The file could not be converted for the device: this computer's disk is full"))
                     : Localizer::string(QStringLiteral("The file could not be converted for the device")));
            return;
        }
        std::lock_guard lock(m_mutex);
        // From here filePath() names the converted file, so the entry's name and the bytes written
        // come from it. m_sourcePath keeps the user's own file, which putTagsOnCopy() reads the
        // tags from.
        m_filePath = task->outputFile();
    }
    if (int(m_writeSDCardStyle) != device->WriteSDCardStyle())
        device->setWriteSDCardStyle(int(m_writeSDCardStyle));
    if (m_fileType == Video)
        writeVideo(device);
    else
        writeAudio(device);
}

void TransferFileItem::writeAudio(const IMobileDevicePtr &device)
{
    m_itemStatus = Writing;
    IMediaPtr entry;
    IMediaManagerPtr music = device->musicManager();
    IMediaFolderPtr musics = music ? music->musics() : nullptr;
    // On a platform that is neither Android nor iOS, or without a music folder, entry stays null
    // and startWrite() ends the item with the failure status given to it.
    if (musics && m_platform == IMobileDevice::Android) {
        device->setWriteSDCardStyle(int(m_writeSDCardStyle));
        entry = musics->addByPath(writeDestFilePath());
        if (entry)
            putTagsOnCopy(*entry);
    } else if (musics && m_platform == IMobileDevice::iOS) {
        // The name has the converted file's extension if there was a conversion: "song.flac" goes
        // in as "song.mp3".
        entry = musics->addByName(QFileInfo(filePath()).fileName(), 0);
        if (entry)
            TransferFun::loadMediaInfoWithFilePath(*entry, filePath());
    }
    startWrite(entry, SizeUnusable, device);
}

void TransferFileItem::writeVideo(const IMobileDevicePtr &device)
{
    m_itemStatus = Writing;
    IMediaManagerPtr videos = device->videoManager();
    IMediaPtr entry;
    if (videos && m_platform == IMobileDevice::iOS) {
        IMediaFolderPtr library;
        // The first folder of category 1 is used. If there is none, entry stays null and the item
        // ends as Failed.
        for (const IMediaFolderPtr &folder : videos->folders()) {
            if (folder->category() == 1) {
                library = folder;
                break;
            }
        }
        if (library) {
            entry = library->addByName(QFileInfo(filePath()).fileName(), 0);
            if (entry)
                TransferFun::loadMediaInfoWithFilePath(*entry, filePath());
        }
    } else if (videos && m_platform == IMobileDevice::Android) {
        // The entry is made inside the folder of the destination path: for "/a/b/clip.mp4" the
        // folder "/a/b" is looked up, and added if it is not found.
        const QString dest = writeDestFilePath();
        const QString parent = QFileInfo(dest).path();
        IMediaFolderPtr folder = videos->findByPath(parent);
        if (!folder)
            folder = videos->addByPath(parent, 0);
        device->setWriteSDCardStyle(int(m_writeSDCardStyle));
        IM_Logger::info(QStringLiteral("dest file Path : %1").arg(dest));
        entry = folder ? folder->addByPath(dest) : nullptr;
        if (entry)
            putTagsOnCopy(*entry);
    }
    startWrite(entry, Failed, device);
}

void TransferFileItem::putTagsOnCopy(IMedia &entry)
{
    // The copy takes the tags of the user's own file (a conversion made for the device need not carry
    // them over), written into the bytes on their way to the device, never into the copy there. A file
    // whose tags already say it all goes as it is. The rewritten part waits in a held folder, never
    // loose in the temporary folder: a run killed mid-copy leaves it to the next start's sweep.
    const QString source = m_sourcePath;
    const QString scratch = workFolder();
    const QString untagged = Localizer::string(QStringLiteral("Transferred, but its tags could not be updated"));
    // The function captures copies of the strings and not this item, so it does not depend on the
    // item's lifetime. Returning null leaves the bytes as they are; the note is filled in only
    // when tags should have been written and could not be.
    entry.setCopySource(
        [source, scratch, untagged](const QString &written, QString *note) -> std::unique_ptr<QIODevice> {
            if (!MediaTagFile::isSupported(written))
                return nullptr; // it keeps whatever tags it brings
            const MediaTagFile::FileTags tags = TransferFun::tagsForCopy(source);
            if (tags.properties.isEmpty() && tags.mp4Kind < 0 && tags.artwork.isEmpty())
                return nullptr; // the source has none to carry over
            QString why;
            std::unique_ptr<SplicedFile> tagged;
            if (scratch.isEmpty())
                why = QStringLiteral("no temporary folder for the tags");
            else
                tagged = MediaTagFile::openTagged(written, tags, scratch, &why);
            // No file and no reason means that nothing had to change, so it is passed over without
            // a note.
            if (!tagged && !why.isEmpty()) {
                IM_Logger::error(QStringLiteral("Tags not written: %1").arg(why));
                if (note)
                    *note = untagged;
            }
            return tagged;
        });
}

void TransferFileItem::startWrite(const IMediaPtr &entry, quint64 failureStatus, const IMobileDevicePtr &device)
{
    if (!entry) {
        fail(failureStatus, QString(), false);
        return;
    }
    const QString source = filePath();
    IM_Logger::info(QStringLiteral("write to device: %1 -> %2").arg(source, writeDestFilePath()));
    // Measured on the file actually sent, so after a conversion this is the size of the MP4 or
    // MP3, not of the source.
    m_writtenSize = QFileInfo(source).size();
    {
        // Known before the write starts: its end may come before write() returns.
        std::lock_guard lock(m_mutex);
        m_destMedia = entry;
    }
    IAsyncTaskPtr task = entry->write(source, this);
    {
        std::lock_guard lock(m_mutex);
        m_writeTask = task;
    }
    // No task means no bytes went out, so the written size goes back to 0. An empty error text
    // marks the failure as one at the device.
    if (!task) {
        m_writtenSize = 0;
        fail(failureStatus, QString(), false);
        return;
    }
    // Looked at after m_writeTask is stored. A stop that came earlier found no write task to
    // cancel, so it is honoured here; a later one finds the task itself.
    if (m_isStop)
        task->cancel(); // stopped while the write was being started
    // Android (and storage that mounts as a disk) is written one file at a time; iOS writes run on
    // while the job goes on and are awaited at the batch's commit.
    if (device->OSPlatform() != IMobileDevice::iOS)
        task->waitDone();
}

void TransferFileItem::waitForWrite()
{
    IAsyncTaskPtr task;
    {
        std::lock_guard lock(m_mutex);
        task = m_writeTask;
    }
    if (task)
        task->waitDone();
}

void TransferFileItem::sendProgress(int percent, bool throttled)
{
    if (throttled) {
        const qint64 now = transferClockMs();
        // With the gap of 240 ms, a notice at 1000 lets the next through at 1240 but not at 1239.
        // The start value far below 0 lets an item's first notice pass at once. Unthrottled
        // notices do not move the mark.
        if (now - m_lastNoticeMs.load() < kProgressGapMs)
            return;
        m_lastNoticeMs = now;
    }
    for (const auto &delegate : delegatesCopy())
        delegate->transferItemProgress(*this, percent);
}

void TransferFileItem::asyncTaskProgressChanged(IAsyncTask &, int percent)
{
    if (m_itemStatus == Written)
        return;
    // After a conversion the write fills the upper half of the bar: 0 gives 50, 40 gives 70 and
    // 100 gives 100. Without one the device's figure is passed on unchanged.
    sendProgress(m_isNeedConverter ? percent / 2 + 50 : percent, true);
}

// Takes the end of a device write: cleans up, turns the result into a status and, except on iOS,
// tells the delegates. It may run before startWrite() has got its task back from write(), so it
// relies on m_destMedia and not on m_writeTask.
void TransferFileItem::asyncTaskFinished(IAsyncTask &, std::optional<int> result)
{
    // iOS stops at 99 because the file still waits for its batch to be committed.
    sendProgress(m_platform == IMobileDevice::iOS ? 99 : 100, false);
    removeConvertedFile();
    {
        // Known to the row before it hears the end: the next transfer of the row removes it.
        std::lock_guard lock(m_mutex);
        if (const QString left = m_destMedia ? m_destMedia->unfinishedCopy() : QString(); !left.isEmpty())
            m_deviceLeftovers << left;
    }
    // An item already marked Written keeps that status and gets no second finish notice from here.
    if (m_itemStatus == Written)
        return;
    if (result) {
        // A missing result counts as success, and so does any value not listed. Results 3 and 4
        // set a status without a text. Result 5 returns at once, leaving the status as it was and
        // sending no finish notice.
        switch (*result) {
        case 0:
        case 2: {
            // The order of the tests matters: the specific causes the entry reports come first,
            // and the general "write failed" remains for what none of them explains. Only that
            // last text makes failedAtTheDevice() true, so the others are not taken for a lost
            // connection.
            IMediaPtr entry;
            {
                std::lock_guard lock(m_mutex);
                entry = m_destMedia;
            }
            // A full device is said as the space check before the copy says it, and is not the device
            // going away: trying again when it comes back would fail the same way.
            if (entry && entry->writeRanOutOfSpace())
                fail(Failed, QStringLiteral("device no space"), false, notEnoughSpace(freeSpaceOnDevice()));
            else if (entry && entry->writeFoundReadOnly())
                // Trying again changes nothing until the card is mounted for writing (or its lock
                // switch moved): the row says so.
                failAndLog(QStringLiteral("read-only"),
                           Localizer::string(QStringLiteral("%1 is read-only: nothing can be written to it"))
                               .arg(destinationName()));
            else if (entry && !entry->writeRefusedName().isEmpty())
                failAndLog(
                    QStringLiteral("name refused"),
                    Localizer::string(QStringLiteral("The device cannot hold the name \"%1\": the file was not saved"))
                        .arg(QFileInfo(entry->writeRefusedName()).fileName()));
            else if (entry && entry->writeFoundNameTaken())
                // Another file took the name while the copy went: that one stays, and sending the file
                // again gives it a free name.
                fail(Failed, QStringLiteral("name taken"), false,
                     Localizer::string(QStringLiteral("A file named %1 appeared on the device meanwhile"))
                         .arg(QFileInfo(entry->path()).fileName()));
            else
                fail(Failed, QStringLiteral("write failed"), false,
                     Localizer::string(QStringLiteral("The device did not take the file")));
            break;
        }
        case 3:
            m_itemStatus = WriteEndedEarly;
            break;
        case 4:
            m_itemStatus = CancelledOnDevice;
            break;
        case 5:
            return;
        default:
            markWritten();
            break;
        }
    } else {
        markWritten();
    }
    // On iOS neither success nor failure is announced here; the job calls sendItemFinished() when
    // the batch is committed.
    if (m_platform != IMobileDevice::iOS)
        sendItemFinished();
}

void TransferFileItem::removeConvertedFile()
{
    QString file;
    {
        std::lock_guard lock(m_mutex);
        // The path is taken and cleared in one step under the lock. Both asyncTaskFinished() and
        // fail() come through here for the same item, and the second call finds an empty path and
        // does nothing.
        file = std::exchange(m_convertedFile, QString());
    }
    if (!file.isEmpty())
        QFile::remove(file);
}
