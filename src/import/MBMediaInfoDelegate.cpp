/*
 * Queues snapshot tasks, asks the thumbnail center for one picture per file, and hands the
 * finished picture's path to each task waiting for that file. snapshot() fills m_arrSnapshotTasks
 * and onThumbnailEnd() empties it through serve(), matching tasks by the exact path string.
 */
#include "MBMediaInfoDelegate.h"

#include "IM_Logger.h"
#include "ThumbnailCenter.h"

#include <exception>

MBMediaInfoDelegate::MBMediaInfoDelegate(ThumbnailCenter *center)
    : m_center(center)
{
}

ThumbnailCenter &MBMediaInfoDelegate::center() const
{
    return m_center ? *m_center : ThumbnailCenter::defaultThumbnailCenter();
}

void MBMediaInfoDelegate::snapshot(SnapshotTask task)
{
    bool fileAsked = false;
    for (const SnapshotTask &pending : std::as_const(m_arrSnapshotTasks)) {
        // Id 0 marks a task without identity, so such tasks are never merged. For one file, ids 1,
        // 2, 1 leave two tasks and one picture request.
        if (task.id != 0 && pending.id == task.id && pending.urlString == task.urlString)
            return;
        fileAsked = fileAsked || pending.urlString == task.urlString;
    }
    const QString path = task.urlString;
    // The task is queued before the center is asked, so that even an immediate answer would find
    // it.
    m_arrSnapshotTasks.append(std::move(task));
    if (!fileAsked)
        center().thumbnailWithMediaPath(path, this, kPictureSize);
}

void MBMediaInfoDelegate::onGetThumbnail(const QImage &, const QString &, const QSize &)
{
    // The picture file, not the image, is what the tasks want: it is ready at onThumbnailEnd.
}

void MBMediaInfoDelegate::onThumbnailEnd(const QString &mediaPath, double thumbnailTime, int programID)
{
    (void)programID;
    serve(mediaPath, center().pickThumbnailWithMediaPath(mediaPath, thumbnailTime, -1));
}

void MBMediaInfoDelegate::serve(const QString &mediaPath, const QString &thumbnailPath)
{
    if (mediaPath.isEmpty())
        return;
    // Take the tasks out first: a task may ask for another snapshot while it is served.
    QList<SnapshotTask> served;
    for (auto it = m_arrSnapshotTasks.begin(); it != m_arrSnapshotTasks.end();) {
        if (it->urlString == mediaPath) {
            served.append(std::move(*it));
            it = m_arrSnapshotTasks.erase(it);
        } else {
            ++it;
        }
    }
    // This loop uses no member, only the local list and the arguments. Exceptions are caught per
    // task, so one failing callback doesn't keep the others from being served.
    for (const SnapshotTask &task : std::as_const(served)) {
        if (!task.workDidDone)
            continue;
        try {
            task.workDidDone(thumbnailPath);
        } catch (const std::exception &e) {
            IM_Logger::error(
                QStringLiteral("snapshot task for %1 failed: %2").arg(mediaPath, QString::fromUtf8(e.what())));
        } catch (...) {
            IM_Logger::error(QStringLiteral("snapshot task for %1 failed").arg(mediaPath));
        }
    }
}
