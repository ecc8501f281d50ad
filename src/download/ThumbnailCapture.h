#pragma once

#include <QString>

#include <functional>

// What captures one thumbnail of a video file for the thumbnail queue (ThumbnailServerWraper). The
// work runs off the main thread; the answer comes on the main thread through the report handler: the
// path of the picture file, or an empty path when none could be made.
class ThumbnailCapture
{
public:
    using Report = std::function<void(const QString &thumbnailPath, const QString &videoPath)>;

    virtual ~ThumbnailCapture() = default;

    // Where answers go; set once by the queue before the first capture.
    virtual void setReportHandler(Report report) = 0;
    // Starts (or restarts) whatever the captures need.
    virtual void establishConnection() = 0;
    // Asks for a thumbnail of the video; the answer comes later through the report handler.
    virtual void captureThumbnail(const QString &videoPath) = 0;
    // Stops the work in hand: captures asked for before are never answered.
    virtual void stop() = 0;
};
