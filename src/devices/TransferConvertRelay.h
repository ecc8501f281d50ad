#pragma once

#include "IM_ConvertTaskDelegate.h"

#include <memory>

class TransferFileItem;

// Follows a file's conversion for its transfer item. Conversion delegates live on the main thread
// while the item may end on any thread, so the item holds this relay, which reaches the item weakly
// and is always released on the main thread.
class TransferConvertRelay : public IM_ConvertTaskDelegate
{
public:
    explicit TransferConvertRelay(std::weak_ptr<TransferFileItem> item);

    void mediaConvertStartTask(IM_ConvertTask &task) override;
    void mediaConvertProgressTask(IM_ConvertTask &task) override;
    void mediaConvertFinishOneFile(IM_ConvertTask &task) override;
    void mediaConvertEndTask(IM_ConvertTask &task) override;

    // Drops the relay on the main thread.
    static void release(std::shared_ptr<TransferConvertRelay> relay);

private:
    std::weak_ptr<TransferFileItem> m_item;
};
