/*
 * Forwards conversion progress and the end of the conversion to a transfer item, and does nothing
 * once that item is gone.
 */
#include "TransferConvertRelay.h"

#include "IM_ConvertTask.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "TransferFileItem.h"

TransferConvertRelay::TransferConvertRelay(std::weak_ptr<TransferFileItem> item)
    : m_item(std::move(item))
{
}

void TransferConvertRelay::mediaConvertStartTask(IM_ConvertTask &)
{
    IM_Logger::info(QStringLiteral("mediaConvertStartTask"));
}

void TransferConvertRelay::mediaConvertProgressTask(IM_ConvertTask &task)
{
    // Halved so that conversion fills at most the first half of the item's progress: 80 percent
    // arrives as 40.
    if (auto item = m_item.lock())
        item->mediaConvertProgress(task.progressPercent() / 2);
}

void TransferConvertRelay::mediaConvertFinishOneFile(IM_ConvertTask &)
{
    IM_Logger::info(QStringLiteral("mediaConvertFinishOneFile"));
}

void TransferConvertRelay::mediaConvertEndTask(IM_ConvertTask &)
{
    if (auto item = m_item.lock())
        item->mediaConvertEnded();
}

void TransferConvertRelay::release(std::shared_ptr<TransferConvertRelay> relay)
{
    if (!relay)
        return;
    if (isMainThread())
        return; // dropped here, by the caller's reference going out of scope
    // The reference is moved into the closure, so this thread keeps none that could outlive the
    // main thread's.
    dispatchOnMainThread([relay = std::move(relay)]() mutable { relay.reset(); });
}
