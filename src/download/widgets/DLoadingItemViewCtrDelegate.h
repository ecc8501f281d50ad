#pragma once

#include <memory>

class DownloadNode;

// What a row of the running downloads asks of its list.
class DLoadingItemViewCtrDelegate
{
public:
    virtual ~DLoadingItemViewCtrDelegate() = default;
    virtual void downloadingTaskWillDelete(const std::shared_ptr<DownloadNode> &node) = 0;
    virtual void downloadingTaskWillPausePlaylist(const std::shared_ptr<DownloadNode> &node) = 0;
    virtual void downloadingTaskWillResumePlaylist(const std::shared_ptr<DownloadNode> &node) = 0;
    // A click on a failed row's "record it": the list says where the failure was recorded.
    virtual void downloadingTaskShowFailureRecord(const std::shared_ptr<DownloadNode> &node) { (void)node; }
};
