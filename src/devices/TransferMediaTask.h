#pragma once

#include "IMobileDevice.h"
#include "TransferFileItemDelegate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TransferDataItem;
class TransferFileItem;

// A transfer job: a set of local files written to one device, one after the other, on a background
// thread. Each file becomes a TransferFileItem with its destination; iOS writes are grouped in
// batches of six, each closed by a commit (the batch's files hear their end then).
//
// State: 0 new, 1 filled, 3 running, 4 ended. Filling (and the storage figures it needs) runs on the
// caller's thread; the body runs on the global queue. Jobs are shared (create()).
class TransferMediaTask : public TransferFileItemDelegate, public std::enable_shared_from_this<TransferMediaTask>
{
public:
    enum State : quint64 { New = 0, Filled = 1, Running = 3, Ended = 4 };
    static constexpr int kBatchSize = 6;
    // Kept free beside each file on a removable card.
    static constexpr qint64 kCardReserve = 10240;

    static std::shared_ptr<TransferMediaTask> create();
    ~TransferMediaTask() override;

    void setDestDevice(const IMobileDevicePtr &device);
    IMobileDevicePtr destDevice() const { return m_destDevice; }
    quint64 state() const { return m_state.load(); }
    void setState(quint64 state) { m_state = state; }
    qint64 totalFileSize() const { return m_totalFileSize; }
    void setTotalFileSize(qint64 size) { m_totalFileSize = size; }
    // Called once, on the job's thread, when the body ended.
    void setConverterCompleted(std::function<void(TransferMediaTask &)> completed);

    void addWithTransferItemArray(const QList<std::shared_ptr<TransferDataItem>> &records);
    void addWithTransferItem(const std::shared_ptr<TransferDataItem> &record);
    void addWithFileArray(const QStringList &paths);
    void addWithFile(const QString &path);

    // 0 none, 1 video, 2 audio, 3 image, by the import lists.
    static int filePathMediaType(const QString &path);

    void startLoad();
    // Runs the body on the global queue and returns at once.
    void start();
    // Marks the job and each item stopped; the body leaves before its next file.
    void stop();
    bool isStopped() const { return m_isStop.load(); }
    // Marks as interrupted the rows of the files that have not ended, and of those that failed at the
    // device (the device went away: a write cut short fails before the device is known to be gone).
    // The rows marked. Any thread.
    QList<std::shared_ptr<TransferDataItem>> interruptUnfinished();
    QList<std::shared_ptr<TransferFileItem>> items() const;

    // --- Storage figures and destinations ------------------------------------------------------------
    void reGetAllSdcardPathAndFreeSize();
    qint64 freeSizeInCard() const { return m_internalFree; }
    qint64 freeSizeInExternalCard() const { return m_externalFree; }
    QString internalRoot() const { return m_internalRoot; }
    QString externalRoot() const { return m_externalRoot; }
    // The system version is above 4.4.1 (compared as numbers).
    bool isVersionAbove441() const { return m_versionAbove441; }
    // The folder under the chosen storage's root ("/storage/emulated/0" when it has none).
    QString sdCardUpdatePath(const QString &folder, bool extSdcard) const;
    static QString userSelectedPath(bool isAudio);
    // The length of the device file, nothing when none (one look-up at a time in the process).
    std::optional<qint64> fileInfoForfileManager(const QString &devicePath) const;
    bool existsPhoneFileName(const QString &name, const QString &folder, qint64 *length = nullptr) const;
    // The first "<base>(n).<ext>" in the path's folder with no file on the device; with an out flag,
    // a file of exactly `size` bytes there counts as the same file (flag set).
    QString getUnUsedFileName(const QString &devicePath, qint64 size, bool *isExist = nullptr) const;
    // A folder of the job's own in the temporary folder, made on first use.
    QString taskTempFilePath();

    // --- Further storage operations, beside the transfer flow ---------------------------------------
    // Loads what the device has not loaded yet (its music and video managers, its storage figures), one
    // device at a time in the process; a stop ends it between two steps.
    void loadDestDeviceInfo();
    // The root new files go to, chosen once: a removable card the device can write (storage style 1
    // when it says so itself, 2 when only the newer system's way writes it), else the main card
    // (style 1). The device's storage style follows the choice.
    QString getSdCardUpdatePath();
    // As sdCardUpdatePath(folder, true).
    QString sdCardUpdatePath(const QString &folder) const { return sdCardUpdatePath(folder, true); }
    // The folder for a kind of media: 7 TV shows, 6 lectures, 5 podcasts, 8 audiobooks; music or video
    // for any other kind.
    static QString userSelectedPath(int mediaKind, bool isAudio);
    // Where a source file goes in the job's destination folder.
    void setDestFolder(const QString &folder) { m_destFolder = folder; }
    QString getDestFilePath(const QString &sourceFilePath) const;
    // A local path that is free: the path itself, else the first "<base>(n).<ext>" beside it.
    static QString getUnUsedLocalFileName(const QString &path);
    // The next numbered name, without looking: "a(3).mp3" after "a(2).mp3", "a(1).mp3" after "a.mp3".
    static QString getUnUsedDestFile(const QString &path);
    // A local file's size, -1 when it cannot be read.
    static qint64 getFileSizeForSourceFile(const QString &path);

    // --- Batches (iOS) ------------------------------------------------------------------------------
    void beginTransaction();
    void commitTransaction();

private:
    TransferMediaTask() = default;

    void addEntry(const QString &path, const std::shared_ptr<TransferDataItem> &record);
    void run();
    // Removes from the device what earlier writes of the item's row left there (working files cut off
    // when the device went), before the file is written again.
    void removeLeftovers(TransferFileItem &item);
    IMediaManagerPtr transactionManager() const;
    void removeTempFolder();

    IMobileDevicePtr m_destDevice;
    std::atomic<quint64> m_state {New};
    std::atomic<bool> m_isStop {false};
    bool m_transactionSupport = false;
    qint64 m_totalFileSize = 0;
    QString m_internalRoot;
    QString m_externalRoot;
    qint64 m_internalFree = 0;
    qint64 m_externalFree = 0;
    bool m_versionAbove441 = false;
    QString m_tempFolder;
    QString m_destFolder;
    std::function<void(TransferMediaTask &)> m_completed;
    mutable std::mutex m_itemsMutex;
    QList<std::shared_ptr<TransferFileItem>> m_items;
    QList<std::weak_ptr<TransferDataItem>> m_records; // the row of each item, when it has one
};
