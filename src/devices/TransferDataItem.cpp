/*
 * Shows the course of a file's transfer in its row and reports the outcome to analytics. The
 * transfer's callbacks copy what they need and hand the row changes to the main thread, where
 * status and text are set before listeners are notified. Two things are stored at once instead of
 * being queued: the interrupted mark, and the leftovers, which have their own lock. The analytics
 * sender is shared by all rows behind a global mutex.
 */
#include "TransferDataItem.h"

#include "Localizer.h"
#include "MainThread.h"
#include "TransferFileItem.h"

#include <QFileInfo>

#include <mutex>

namespace {

std::mutex g_transferAnalyticsMutex;
TransferDataItem::AnalyticsSender g_transferAnalytics;

void sendTransferEvent(const QString &action, const QString &label)
{
    TransferDataItem::AnalyticsSender sender;
    {
        // The sender is copied under the lock and called after it is released, so a slow sender
        // blocks nobody and one that calls setAnalyticsSender cannot deadlock.
        std::lock_guard lock(g_transferAnalyticsMutex);
        sender = g_transferAnalytics;
    }
    if (sender)
        sender(QStringLiteral("Transfer"), action, label, 0);
}

} // namespace

TransferDataItem::TransferDataItem() = default;
TransferDataItem::~TransferDataItem() = default;

// Copies what describes the file. Progress, status and state text are not taken over, so the new
// row starts with its own defaults even if the source was already in use.
std::shared_ptr<TransferDataItem> TransferDataItem::initWithFileInfoItem(const FileInfoItem &item)
{
    auto row = std::make_shared<TransferDataItem>();
    row->setFileID(item.fileID());
    row->setStrResolution(item.strResolution());
    row->setResolution(item.resolution());
    row->setVideoWidth(item.videoWidth());
    row->setVideoHeight(item.videoHeight());
    row->setVideoBitrate(item.videoBitrate());
    row->setTime(item.time());
    row->setVideoSize(item.videoSize());
    row->setVideoFrame(item.videoFrame());
    row->setPageURL(item.pageURL());
    row->setFilePath(item.filePath());
    row->setSubtitlePath(item.storedSubtitlePath());
    row->setThumbnailPath(item.thumbnailPath());
    row->setIconFilePath(item.iconFilePath());
    return row;
}

void TransferDataItem::sendAnalytics(const QString &action, const QString &label)
{
    sendTransferEvent(action, label);
}

void TransferDataItem::setAnalyticsSender(AnalyticsSender sender)
{
    std::lock_guard lock(g_transferAnalyticsMutex);
    g_transferAnalytics = std::move(sender);
}

// Any status not named here counts as a failure, including ones added later.
quint64 TransferDataItem::taskStatusForItemStatus(quint64 itemStatus)
{
    switch (itemStatus) {
    case TransferFileItem::Written:
        return TaskConverted;
    case TransferFileItem::CancelledOnDevice:
    case TransferFileItem::Created: // stopped before it began: back to idle, never left "transferring"
        return TaskNone;
    default:
        return TaskFailed;
    }
}

// Only a weak reference travels with the closure: a row deleted before the main thread gets to it
// is skipped and is not kept alive. Callers must capture values, since fn may run after they have
// returned.
void TransferDataItem::applyOnMainThread(std::function<void(TransferDataItem &)> fn)
{
    std::weak_ptr<FileInfoItem> weak = weak_from_this();
    if (weak.expired()) {
        fn(*this); // not shared (a test's stack row): applied where it is
        return;
    }
    dispatchOnMainThread([weak, fn = std::move(fn)] {
        // weak_from_this comes from the base class, so the pointer is cast back to the row's own
        // type.
        if (auto self = std::static_pointer_cast<TransferDataItem>(weak.lock()))
            fn(*self);
    });
}

void TransferDataItem::transferItemProgress(TransferFileItem &, int percent)
{
    applyOnMainThread([percent](TransferDataItem &row) {
        row.setPercent(percent);
        // Repeated with each report, so progress alone brings the row from "Waiting to sync..."
        // into the running state.
        row.setTaskStatus(TaskConverting);
        row.setTaskStateStr(Localizer::string(QStringLiteral("Transfering to device...")));
        row.notifyTaskProgress(percent);
    });
}

void TransferDataItem::markInterrupted()
{
    // Set before dispatching, so that the closure of transferItemFinished already sees it if it
    // runs first.
    m_interrupted = true;
    applyOnMainThread([](TransferDataItem &row) {
        // Asked again because a transfer that finished as Written may have cleared the mark in the
        // meantime.
        if (row.isInterrupted())
            row.showInterrupted();
    });
}

void TransferDataItem::showInterrupted()
{
    setTaskStatus(TaskFailed);
    setTaskStateStr(Localizer::string(QStringLiteral("Interrupted: waiting for the device to come back")));
    notifyTaskState();
}

QStringList TransferDataItem::deviceLeftovers() const
{
    // Returns a copy made under the lock, as transferItemFinished may be replacing the list on
    // another thread.
    std::lock_guard lock(m_leftoversMutex);
    return m_deviceLeftovers;
}

void TransferDataItem::transferItemFinished(TransferFileItem &item)
{
    {
        // Taken at once, not on the main thread: the row's next transfer may be made before that runs.
        std::lock_guard lock(m_leftoversMutex);
        m_deviceLeftovers = item.deviceLeftovers();
    }
    // Everything is read from the item here, because the closure may run when the item no longer
    // exists.
    const quint64 status = item.itemStatus();
    const QString error = item.errorText();
    const QString reason = item.failureReason();
    const QString nameGot = nameGotOnTheDevice(item);
    applyOnMainThread([status, error, reason, nameGot](TransferDataItem &row) {
        // Must come before the next test, or a file that was fully written would be shown as
        // interrupted.
        if (row.isInterrupted() && status == TransferFileItem::Written)
            row.setIsInterrupted(false); // it got there before the device went
        if (row.isInterrupted()) {
            // Not a failure of the file: it goes on once the device is back.
            row.showInterrupted();
            return;
        }
        const quint64 taskStatus = taskStatusForItemStatus(status);
        row.setTaskStatus(taskStatus);
        // The row shows why it failed, or of a finished transfer the name it got when another file had
        // the file's own, and what it could not do (its tags not updated); what a running transfer said
        // before is over.
        row.setTaskStateStr(taskStatus == TaskFailed               ? reason
                                : status == TransferFileItem::Written ? transferredText(nameGot, reason)
                                                                      : QString());
        // Created sends nothing, as that transfer never began. An interrupted row has already
        // returned above and sends nothing either; other failures send the error text as label.
        if (status == TransferFileItem::Written)
            sendTransferEvent(QStringLiteral("TransferState"), QStringLiteral("Success"));
        else if (status == TransferFileItem::CancelledOnDevice)
            sendTransferEvent(QStringLiteral("TransferState"), QStringLiteral("Cancel"));
        else if (status != TransferFileItem::Created)
            sendTransferEvent(QStringLiteral("TransferState"), error);
        row.notifyTaskState();
    });
}

void TransferDataItem::transferItemWaitAync()
{
    applyOnMainThread([](TransferDataItem &row) {
        row.setTaskStatus(TaskConverting);
        row.setTaskStateStr(Localizer::string(QStringLiteral("Waiting to sync...")));
        row.notifyTaskState();
    });
}

void TransferDataItem::transferItemStartAync()
{
    applyOnMainThread([](TransferDataItem &row) {
        row.setTaskStatus(TaskConverting);
        row.setTaskStateStr(Localizer::string(QStringLiteral("Syncing...")));
        row.notifyTaskState();
    });
}

// Compares names without their last extension: "clip.mov" written as "clip.mp4" is no rename and
// gives an empty string, while "clip 2.mp4" is returned in full. Without a destination path the
// answer is empty too.
QString TransferDataItem::nameGotOnTheDevice(const TransferFileItem &item)
{
    // A file the job converts first keeps its name with the converted type's extension.
    const QFileInfo written(item.writeDestFilePath());
    const bool renamed = !written.fileName().isEmpty()
        && written.completeBaseName() != QFileInfo(item.filePath()).completeBaseName();
    return renamed ? written.fileName() : QString();
}

// Joins the two notes only when both exist, as in "Transferred as clip 2.mp4; " followed by the
// reason. With neither, the text is empty.
QString TransferDataItem::transferredText(const QString &nameGot, const QString &reason)
{
    if (nameGot.isEmpty())
        return reason;
    const QString as = Localizer::string(QStringLiteral("Transferred as %1")).arg(nameGot);
    return reason.isEmpty() ? as : as + QStringLiteral("; ") + reason;
}
