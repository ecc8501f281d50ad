#pragma once

#include <QString>

// A receiver of the thumbnails the thumbnail queue captures. Called on the main thread.
class ThumbnailServerWraperDelegate
{
public:
    virtual ~ThumbnailServerWraperDelegate() = default;

    // A picture of the video was written to thumbnailPath; videoID and typeID are the caller's.
    virtual void getThumbnailPath(const QString & /*thumbnailPath*/, const QString & /*videoPath*/, qint64 /*videoID*/,
                                  int /*typeID*/)
    {
    }
};
