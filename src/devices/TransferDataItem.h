#pragma once

#include "DownloadedItem.h"
#include "TransferFileItemDelegate.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class TransferFileItem;

// A row of the transfer list: a finished-media record (so the shared row views can show it) that
// follows its file's transfer and turns the notices into the row's task status, state text and
// percentage, and into usage events.
//
// Task status: 0 idle (never queued, cancelled, or reset), 1 queued, 2 transferring, 4 transferred,
// 5 failed. Notices arrive on any thread; the row applies them on the main thread, where its
// observers are told. Rows are shared (std::make_shared) so that late notices find them or nothing.
class TransferDataItem : public DownloadedItem, public TransferFileItemDelegate
{
    Q_OBJECT
public:
    using AnalyticsSender
        = std::function<void(const QString &category, const QString &action, const QString &label, int value)>;

    TransferDataItem();
    // A row for the file of a finished-media record, with its file data.
    static std::shared_ptr<TransferDataItem> initWithFileInfoItem(const FileInfoItem &item);
    ~TransferDataItem() override;

    QString transferFilePath() const { return filePath(); }

    // Main thread.
    std::shared_ptr<TransferFileItem> transferItem() const { return m_transferItem; }
    void setTransferItem(std::shared_ptr<TransferFileItem> item) { m_transferItem = std::move(item); }
    bool isWaitItem() const { return m_isWaitItem; }
    void setIsWaitItem(bool on) { m_isWaitItem = on; }
    // The device went away while the row waited or was written: it ends as interrupted and is
    // transferred again when the device comes back. Any thread.
    bool isInterrupted() const { return m_interrupted.load(); }
    void setIsInterrupted(bool on) { m_interrupted = on; }
    // Marks a row that already ended as interrupted, and shows it so. Any thread.
    void markInterrupted();
    // What the row's transfers left on the device under working names (see TransferFileItem): handed
    // to the row's next transfer, which removes it. Any thread.
    QStringList deviceLeftovers() const;

    void transferItemProgress(TransferFileItem &item, int percent) override;
    void transferItemFinished(TransferFileItem &item) override;
    void transferItemWaitAync();
    void transferItemStartAync();

    // Where the "Transfer" usage events go (the application's analytics client); none by default.
    static void setAnalyticsSender(AnalyticsSender sender);
    // A "Transfer" usage event with that action and label (value 0).
    static void sendAnalytics(const QString &action, const QString &label);

    // The task status a finished item's status leads to.
    static quint64 taskStatusForItemStatus(quint64 itemStatus);
    // The name a copy got on the device when it is not the file's own (a file of that name was there
    // already, and it took a free one: "clip(1).mp4"); empty otherwise.
    static QString nameGotOnTheDevice(const TransferFileItem &item);
    // What a row that got there says of it: "Transferred as clip(1).mp4" under a free name, what it
    // could not do besides (reason: its tags not updated); empty when there is nothing to say.
    static QString transferredText(const QString &nameGot, const QString &reason);

private:
    void applyOnMainThread(std::function<void(TransferDataItem &)> fn);
    void showInterrupted();

    std::shared_ptr<TransferFileItem> m_transferItem;
    bool m_isWaitItem = false;
    std::atomic<bool> m_interrupted {false};
    mutable std::mutex m_leftoversMutex;
    QStringList m_deviceLeftovers;
};
