#pragma once

#include "IAsyncTaskDelegate.h"
#include "IMedia.h"
#include "IMobileDevice.h"
#include "ObserverToken.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class IM_ConvertTask;
class TransferConvertRelay;
class TransferFileItemDelegate;

// One local file on its way to a device: the space check, a conversion to MP4 or MP3 first when the
// device cannot play the file, and the write. Every outcome becomes one status code and, for a
// failure, one fixed English text (for the usage events, not for the user).
//
// Status codes: 1 created, 7 writing, 9 written, 10 write ended early (device result 3), 11 cancelled
// on the device (result 4), 12 conversion failed, 14 size not usable or no audio write, 16 failed
// (no space, unsupported file, device removed or offline, write failed).
//
// Threads: startTransfer runs on the job's thread; progress and the end arrive from the conversion
// engine (main thread) and the device's task thread, and are passed on there. The delegate list is
// guarded by the item's lock. Items are shared (create*), and delegates are held weakly, so a row or
// job that goes away is simply no longer told.
class TransferFileItem : public IAsyncTaskDelegate, public std::enable_shared_from_this<TransferFileItem>
{
public:
    enum FileType : quint64 { Audio = 0, Video = 1, Other = 4 };
    enum Status : quint64 {
        Created = 1,
        Writing = 7,
        Written = 9,
        WriteEndedEarly = 10,
        CancelledOnDevice = 11,
        ConversionFailed = 12,
        SizeUnusable = 14,
        Failed = 16,
    };

    static std::shared_ptr<TransferFileItem> initWithAudioFilePath(const QString &path);
    static std::shared_ptr<TransferFileItem> initWithVideoFilePath(const QString &path);
    static std::shared_ptr<TransferFileItem> initWithOtherFilePath(const QString &path);
    ~TransferFileItem() override;

    void addDelegate(const std::shared_ptr<TransferFileItemDelegate> &delegate);
    void removeDelegate(TransferFileItemDelegate *delegate);

    // Runs the file to its end on the calling thread (a write that the device does not make the
    // caller wait for, iOS, may still be running). freeSpace: the bytes the device can still take.
    void startTransfer(qint64 freeSpace);
    // Marks the item stopped and cancels a conversion that has not ended.
    void stopTransfer();
    // Cancels a running conversion (the application quits).
    void closeConverteringTask();
    // Tells the delegates the item ended (the job does so for iOS files when their batch is committed).
    void sendItemFinished();
    bool finishSent() const { return m_finishSent.load(); }
    // Waits for a device write that is still running.
    void waitForWrite();

    // The source's size: the cached value when above 0, else read from the file (-1 when unreadable).
    qint64 fileSize();
    void setFileSize(qint64 size) { m_fileSize = size; }
    // The bytes a started write puts on the device (0 while none began).
    qint64 writtenSize() const { return m_writtenSize.load(); }

    quint64 itemStatus() const { return m_itemStatus.load(); }
    void setItemStatus(quint64 status) { m_itemStatus = status; }
    QString errorText() const;
    // The item failed at the device (it went away, refused the write or could not make the entry), not
    // because of the file: worth trying again once the device is back.
    bool failedAtTheDevice() const;
    // What went wrong, said for the user ("Not enough space on PHONEX: needs 53 MB, 30 MB free"), or of
    // a written file what its write could not do ("Transferred, but its tags could not be updated");
    // empty while nothing did or when there is nothing more to say.
    QString failureReason() const;
    QString filePath() const;
    QString writeDestFilePath() const;
    void setWriteDestFilePath(const QString &path);
    IMobileDevicePtr destMobileDevice() const;
    void setDestMobileDevice(const IMobileDevicePtr &device);
    quint64 platform() const { return m_platform.load(); }
    quint64 writeSDCardStyle() const { return m_writeSDCardStyle.load(); }
    void setWriteSDCardStyle(quint64 style) { m_writeSDCardStyle = style; }
    quint64 fileType() const { return m_fileType; }
    void setFileType(quint64 type) { m_fileType = type; }
    bool isNeedConverter() const { return m_isNeedConverter.load(); }
    void setIsNeedConverter(bool need) { m_isNeedConverter = need; }
    void setIsFileExist(bool exists) { m_isFileExist = exists; }
    bool isStop() const { return m_isStop.load(); }
    // The item goes on with a transfer the device's going interrupted: a copy of the file that got
    // there whole (the same size) is not made again.
    bool isResumed() const { return m_isResumed.load(); }
    void setIsResumed(bool resumed) { m_isResumed = resumed; }
    // Ends the item as written without writing: its file is on the device already.
    void finishAsAlreadyWritten();
    // Where the converted file and the scratch file of the copy's tags are written: a held temporary
    // folder of the job's own, which the start-up sweep clears when a run was killed. Unset, the item
    // makes one of its own when it needs it.
    void setConvertFolder(const QString &folder);
    // Working files that writes for this file's row left on the device, cut off where they could not be
    // removed (the device went away). Only those writes made them: they go before the file is written
    // again, and whatever cannot go yet stays named here.
    QStringList deviceLeftovers() const;
    void setDeviceLeftovers(const QStringList &paths);
    // The conversion task, null when none was made.
    std::shared_ptr<IM_ConvertTask> converterTask() const;

    // Device task reports.
    void asyncTaskProgressChanged(IAsyncTask &task, int percent) override;
    void asyncTaskFinished(IAsyncTask &task, std::optional<int> result) override;

    // Conversion reports (main thread), through the relay.
    void mediaConvertProgress(int percent);
    void mediaConvertEnded();

    // The smallest gap between two progress notices, in milliseconds.
    static constexpr qint64 kProgressGapMs = 240;

private:
    TransferFileItem(const QString &path, quint64 type);

    void fail(quint64 status, const QString &error, bool notify, const QString &reason = QString());
    void runConversion();
    void writeStep();
    void writeAudio(const IMobileDevicePtr &device);
    void writeVideo(const IMobileDevicePtr &device);
    // The entry gets the source's tags; where its copy is a local file (a card, storage mounted as a
    // disk) they are written into the copy before it takes its name.
    void putTagsOnCopy(IMedia &entry);
    // The words of a device too full for this file, with what is free on it.
    QString notEnoughSpace(qint64 freeSpace);
    // A write the device refused: the row's reason, also in the log.
    void failAndLog(const QString &error, const QString &reason);
    // The device's name as the person knows it, or "the device".
    QString destinationName() const;
    qint64 freeSpaceOnDevice() const;
    // The write ended well; a note it left (tags not updated) becomes the row's words.
    void markWritten();
    void startWrite(const IMediaPtr &entry, quint64 failureStatus, const IMobileDevicePtr &device);
    void sendProgress(int percent, bool throttled);
    void removeConvertedFile();
    // The folder setConvertFolder gave, made on first use when none was given (empty when it cannot be).
    QString workFolder();
    std::vector<std::shared_ptr<TransferFileItemDelegate>> delegatesCopy() const;

    mutable std::mutex m_mutex; // guards the texts, the device, the delegates and the tasks
    std::condition_variable m_conversionChanged;
    std::vector<std::weak_ptr<TransferFileItemDelegate>> m_delegates;
    QString m_filePath;
    QString m_sourcePath;
    QString m_errorText;
    QString m_failureReason;
    QString m_writeDestFilePath;
    QString m_convertFolder;
    QString m_convertedFile; // removed once the write ended
    QStringList m_deviceLeftovers;
    std::weak_ptr<IMobileDevice> m_destMobileDevice;
    IMediaPtr m_destMedia;
    IAsyncTaskPtr m_writeTask;
    std::shared_ptr<IM_ConvertTask> m_converterTask;
    std::shared_ptr<TransferConvertRelay> m_relay;
    ObserverToken m_quitObserver;
    std::atomic<quint64> m_itemStatus {Created};
    std::atomic<qint64> m_fileSize {-1};
    std::atomic<qint64> m_writtenSize {0};
    std::atomic<quint64> m_platform {0};
    std::atomic<quint64> m_writeSDCardStyle {1};
    quint64 m_fileType;
    std::atomic<bool> m_isNeedConverter {false};
    std::atomic<bool> m_isStop {false};
    std::atomic<bool> m_isResumed {false};
    std::atomic<bool> m_finishSent {false};
    std::atomic<bool> m_conversionEnded {false};
    bool m_isFileExist = false;
    std::atomic<qint64> m_lastNoticeMs {-1000000};
};
