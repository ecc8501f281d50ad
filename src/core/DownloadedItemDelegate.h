#pragma once

class DownloadedItem;

// Observes a finished-media record. The record calls its observers on the main thread only; every
// message is optional.
class DownloadedItemDelegate
{
public:
    virtual ~DownloadedItemDelegate() = default;

    // The follow-up conversion advanced to percent.
    virtual void taskDidChangeProgress(DownloadedItem &item, int percent)
    {
        (void)item;
        (void)percent;
    }
    // The record's file data changed.
    virtual void fileInfoItemDataChange(DownloadedItem &item) { (void)item; }
    // The follow-up conversion started, ended, or changed state.
    virtual void taskDidChangeState(DownloadedItem &item) { (void)item; }
};
