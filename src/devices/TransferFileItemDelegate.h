#pragma once

class TransferFileItem;

// Hears a file's transfer, on the thread that made the change (the job's, the conversion engine's or
// the device's). Both messages are optional.
class TransferFileItemDelegate
{
public:
    virtual ~TransferFileItemDelegate() = default;
    virtual void transferItemProgress(TransferFileItem &item, int percent)
    {
        (void)item;
        (void)percent;
    }
    virtual void transferItemFinished(TransferFileItem &item) { (void)item; }
};
