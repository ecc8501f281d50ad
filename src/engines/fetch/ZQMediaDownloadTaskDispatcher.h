#pragma once

#include "ZQMediaDownloadTask.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class ZQMediaDownloadTaskDispatcherDelegate;

// The queue of downloads: it makes tasks for page addresses, analyses and downloads them (as many at
// once as "download-max-tasks" allows, in queue order), keeps the queue in the library database and
// reports to its delegate and to each task's observers on the main thread.
//
// Lists of tasks given as nullopt mean every task of the queue.
class ZQMediaDownloadTaskDispatcher : public QObject
{
    Q_OBJECT
public:
    using TaskList = QList<ZQMediaDownloadTaskPtr>;

    using QObject::QObject;
    ~ZQMediaDownloadTaskDispatcher() override = default;

    // Not owned; must outlive the dispatcher or be cleared first.
    virtual void setDelegate(ZQMediaDownloadTaskDispatcherDelegate *delegate) = 0;
    // "download-max-tasks" (int), "download-directory" (folder), "download-desire-resolution-4-Youtube"
    // (int), "download-subtitle-4-Youtube" (bool), "download-auto-resume" (bool), "download-speedup"
    // (bool), "playlist-win-style" (int). They count for the work started afterwards.
    virtual void setObjectForPreferenceKey(const QVariant &value, const QString &key) = 0;
    // Loads the queue kept in that library database; each task is offered to the delegate
    // (mediaDownloadTaskCouldLoad, mediaDownloadTaskDidLoad).
    virtual void loadMediaDownloadTasksCompatibleDatabase(const QString &path) = 0;

    // 2 when one video of the page is wanted, 16 for its playlist, 0 when the text is no web address.
    virtual int userSelectedContentOfURL(const QString &url) = 0;
    virtual ZQMediaDownloadTaskPtr addMediaDownloadTask(const QString &url, const QVariantMap &params) = 0;
    // The entries of a playlist ("PageUrl", "Title", "Duration"), from the page "from".
    virtual TaskList addMediaDownloadTasks(const QList<QVariantMap> &items, const QString &from,
                                           const QVariantMap &params)
        = 0;
    // A task that only analyses the page, for a window that lets the user choose; observers get the
    // analysis calls. It is not in the queue until snifferTaskStartDownload.
    virtual ZQMediaDownloadTaskPtr addMediaSnifferTask(const QString &url, const QString &browser,
                                                       const QList<ZQMediaDownloadTaskObserver *> &observers)
        = 0;
    virtual void snifferTaskStartDownload(const ZQMediaDownloadTaskPtr &task, const QVariantMap &params) = 0;

    virtual void pauseTasks(const std::optional<TaskList> &tasks) = 0;
    virtual void restartTasks(const std::optional<TaskList> &tasks) = 0;
    virtual void removeTasks(const std::optional<TaskList> &tasks) = 0;
    // Every task of the queue, in the new order.
    virtual void rearrange(const TaskList &tasks) = 0;
    // Stops every running program and keeps the queue as it stands, so that the next start resumes it.
    virtual void cancelAllTasks() = 0;
    // Writes the queue to the database now.
    virtual void synchronize() = 0;

    virtual TaskList tasks() const = 0;

    // Commands of one task (the task forwards them).
    virtual void pauseTask(ZQMediaDownloadTask &task) = 0;
    virtual void resumeTask(ZQMediaDownloadTask &task) = 0;
    virtual void retryTask(ZQMediaDownloadTask &task) = 0;
    virtual void cancelTask(ZQMediaDownloadTask &task) = 0;
};
