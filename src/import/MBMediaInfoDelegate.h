#pragma once

#include "ThumbnailTarget.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class ThumbnailCenter;

// The media browser's thumbnail service over the app's thumbnail center. Each request (a snapshot
// task) names a file and what to call with the finished picture file; requests for a file whose
// picture is still being made wait for that one picture instead of asking again, so several tasks
// for one file are served by one thumbnail, in the order they came.
//
// Main thread (the thumbnail center answers there).
class MBMediaInfoDelegate : public ThumbnailTarget
{
public:
    static constexpr QSize kPictureSize {240, 135};

    struct SnapshotTask
    {
        QString urlString;
        // Called with the picture file's path; an empty path when no picture could be made.
        std::function<void(const QString &thumbnailPath)> workDidDone;
        // Tasks with the same id are one task: a repeated request while it waits is ignored.
        quintptr id = 0;
    };

    // center: the thumbnail center to ask (not owned; the app's shared one when null).
    explicit MBMediaInfoDelegate(ThumbnailCenter *center = nullptr);

    void snapshot(SnapshotTask task);
    qsizetype pendingCount() const { return m_arrSnapshotTasks.size(); }

    void onGetThumbnail(const QImage &image, const QString &mediaPath, const QSize &picSize) override;
    void onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID) override;

private:
    ThumbnailCenter &center() const;
    void serve(const QString &mediaPath, const QString &thumbnailPath);

    ThumbnailCenter *m_center = nullptr;
    QList<SnapshotTask> m_arrSnapshotTasks;
};
