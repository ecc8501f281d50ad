#pragma once

#include "ZQMediaDownloadTask.h"

// What the list of running downloads tells the download page.
class DownloadingViewCtrDelegate
{
public:
    virtual ~DownloadingViewCtrDelegate() = default;
    virtual void downloadItemCountDidChanged() { }
    // A download finished; its node goes right after this call.
    virtual void mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &task) { (void)task; }
    // How many downloads of the playlist are already in the library.
    virtual int getPlaylistCountByID(const QString &playlistID)
    {
        (void)playlistID;
        return 0;
    }
};
