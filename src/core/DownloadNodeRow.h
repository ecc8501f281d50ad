#pragma once

class DownloadedItem;

// The row controller attached to a DownloadNode, as the node drives it. Called on the main thread.
class DownloadNodeRow
{
public:
    virtual ~DownloadNodeRow() = default;

    // Redraw every field of the row from the record.
    virtual void displayViewCtroller(DownloadedItem &item) { (void)item; }
    // Show the record's progress.
    virtual void taskProgressChanged(DownloadedItem &item) { (void)item; }
};
