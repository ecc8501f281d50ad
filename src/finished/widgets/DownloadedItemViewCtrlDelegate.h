#pragma once

#include <QString>

#include <memory>

class DownloadNode;
class DownloadedItemViewCtrl;

// What a finished-item row tells the list that owns it. Every message is optional (the defaults do
// nothing); the argument is the row's node.
class DownloadedItemViewCtrlDelegate
{
public:
    using Node = std::shared_ptr<DownloadNode>;

    virtual ~DownloadedItemViewCtrlDelegate() = default;

    // The play button.
    virtual void playWillStart(DownloadedItemViewCtrl &row, const Node &node) { ignore(row, node); }
    // The action strip's Delete.
    virtual void downloadedItemWillDelete(DownloadedItemViewCtrl &row, const Node &node) { ignore(row, node); }
    // The action strip's Converter and transfer buttons.
    virtual void downloadedItemAddToConverter(DownloadedItemViewCtrl &row, const Node &node) { ignore(row, node); }
    virtual void downloadedItemAddToTransfer(DownloadedItemViewCtrl &row, const Node &node) { ignore(row, node); }
    // The start button: convert (outside the download library) or transfer (device list).
    virtual void downloadedItemStartConverter(DownloadedItemViewCtrl &row, const Node &node) { ignore(row, node); }
    virtual void downloadedItemStartTransfer(DownloadedItemViewCtrl &row, const Node &node) { ignore(row, node); }
    // The cancel and pause buttons of a running task.
    virtual void taskItemWillDelete(DownloadedItemViewCtrl &row, const Node &node) { ignore(row, node); }
    virtual void taskItemWillPause(DownloadedItemViewCtrl &row, const Node &node) { ignore(row, node); }
    virtual void taskItemWillResume(DownloadedItemViewCtrl &row, const Node &node) { ignore(row, node); }
    // The show-file button: true when the list took it (a choice of files, a question about a missing
    // file); else the row reveals its file itself.
    virtual bool showFileButtonClicked(DownloadedItemViewCtrl &row, const Node &node)
    {
        ignore(row, node);
        return false;
    }
    // The title field stopped being edited; text is what it holds now.
    virtual void changeDidEnd(DownloadedItemViewCtrl &row, const Node &node, const QString &text)
    {
        ignore(row, node);
        (void)text;
    }

private:
    static void ignore(DownloadedItemViewCtrl &row, const Node &node)
    {
        (void)row;
        (void)node;
    }
};
