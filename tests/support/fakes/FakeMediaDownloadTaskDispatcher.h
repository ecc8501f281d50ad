/*
 * Plays the download engine for the code above it, in two halves. The calls that code makes are
 * recorded, and those that add, remove or reorder also change the current task list and tell the
 * delegate where one is due; pausing, resuming, retrying and cancelling leave a task's status
 * alone. The fake* methods are the test's half: they set the task's status and data first and
 * notify its observers afterwards, so a callback reads the new state. Tasks created here come from
 * makeTask, which ties them to this engine.
 */
#pragma once

#include "ZQMediaDownloadTaskDispatcher.h"
#include "ZQMediaDownloadTaskDispatcherDelegate.h"
#include "ZQMediaDownloadTaskObserver.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// A download engine that downloads nothing: it makes tasks for the requests it gets, records every
// call, and lets a test move a task through the states and report them as the real engine would.
//
//   FakeMediaDownloadTaskDispatcher engine;
//   list.setDispatcherForTesting(&engine);     // or through QelFetchKit's factory
//   auto task = engine.added.last();
//   engine.fakeDownloading(*task, 3000, 10000, 700);   // state 5, sizes, a progress report
//   engine.fakeFinish(task);                            // 8, 9, the delegate told
class FakeMediaDownloadTaskDispatcher : public ZQMediaDownloadTaskDispatcher
{
public:
    // What userSelectedContentOfURL answers (per address; 2 for others).
    QMap<QString, int> contentOfURL;
    // Holds refused requests too, but not the batches given to addMediaDownloadTasks.
    QList<QPair<QString, QVariantMap>> requests; // addMediaDownloadTask calls
    // Tasks stay here after they finish or are removed, so a test can still reach them when
    // tasks() no longer lists them.
    QList<ZQMediaDownloadTaskPtr> added;
    QList<QString> calls; // "pause", "restart", "remove", "rearrange", "cancelAll", "sync", "load:<path>"
    QList<TaskList> rearranged;
    QVariantMap preferences;
    QList<ZQMediaDownloadTaskPtr> sniffers;
    QVariantMap startedSnifferParams;

    void setDelegate(ZQMediaDownloadTaskDispatcherDelegate *delegate) override { m_delegate = delegate; }
    void setObjectForPreferenceKey(const QVariant &value, const QString &key) override
    {
        preferences.insert(key, value);
    }
    void loadMediaDownloadTasksCompatibleDatabase(const QString &path) override
    {
        calls << QStringLiteral("load:") + path;
    }
    int userSelectedContentOfURL(const QString &url) override { return contentOfURL.value(url, 2); }
    ZQMediaDownloadTaskPtr addMediaDownloadTask(const QString &url, const QVariantMap &params) override
    {
        requests.append({url, params});
        // The task is made before the delegate is asked, because the question is about the task. A
        // refused one has already used up an ID, so after a refusal of ID 1 the next task gets 2.
        auto task = makeTask(url, params);
        if (m_delegate && !m_delegate->mediaDownloadTaskCouldAdd(*task))
            return nullptr;
        // Listed before the delegate hears of it, so a delegate that reads tasks() in the callback
        // finds it.
        m_tasks.append(task);
        added.append(task);
        if (m_delegate)
            m_delegate->mediaDownloadTaskDidAdded(task);
        return task;
    }
    TaskList addMediaDownloadTasks(const QList<QVariantMap> &items, const QString &from,
                                   const QVariantMap &params) override
    {
        // Unlike a single add, a batch does not ask the delegate for permission, and it is
        // reported once as a whole.
        TaskList list;
        int index = 1;
        for (const QVariantMap &item : items) {
            auto task = makeTask(item.value(QStringLiteral("PageUrl")).toString(), params);
            // Positions count from 1 in the order given: three items from "Mix" become 1, 2 and 3,
            // sharing the id "uuid-Mix".
            task->setPlaylist(from, QStringLiteral("uuid-") + from, index++);
            task->setMediaTitle(item.value(QStringLiteral("Title")).toString());
            list.append(task);
        }
        m_tasks.append(list);
        added.append(list);
        if (m_delegate)
            m_delegate->mediaDownloadTasksDidAdd(list);
        return list;
    }
    ZQMediaDownloadTaskPtr addMediaSnifferTask(const QString &url, const QString &,
                                               const QList<ZQMediaDownloadTaskObserver *> &observers) override
    {
        // A sniffer is not yet a download: it is missing from tasks() and the delegate is not told
        // until snifferTaskStartDownload.
        auto task = makeTask(url, {});
        for (auto *o : observers)
            task->addObserver(o);
        sniffers.append(task);
        return task;
    }
    void snifferTaskStartDownload(const ZQMediaDownloadTaskPtr &task, const QVariantMap &params) override
    {
        startedSnifferParams = params;
        task->setParams(params);
        // From here on the sniffer's task is listed like a download, as the same object; its entry
        // in sniffers stays.
        m_tasks.append(task);
        added.append(task);
        if (m_delegate)
            m_delegate->mediaDownloadTaskDidAdded(task);
    }
    void pauseTasks(const std::optional<TaskList> &tasks) override { record(QStringLiteral("pause"), tasks); }
    void restartTasks(const std::optional<TaskList> &tasks) override { record(QStringLiteral("restart"), tasks); }
    void removeTasks(const std::optional<TaskList> &tasks) override
    {
        record(QStringLiteral("remove"), tasks);
        // A copy, since the loop shrinks m_tasks. No list means the current tasks; an empty list
        // removes nothing.
        const TaskList list = tasks.value_or(m_tasks);
        for (const auto &task : list) {
            // Skips tasks that are not listed, so one given twice is reported once.
            if (!m_tasks.contains(task))
                continue;
            // Told before the removal, while tasks() still contains the task.
            if (m_delegate)
                m_delegate->mediaDownloadTaskWillbeRemoved(task);
            m_tasks.removeAll(task);
        }
    }
    void rearrange(const TaskList &tasks) override
    {
        calls << QStringLiteral("rearrange");
        rearranged.append(tasks);
        // The given list replaces the old one entirely, so it has to contain the tasks that are to
        // stay.
        m_tasks = tasks;
    }
    void cancelAllTasks() override { calls << QStringLiteral("cancelAll"); }
    void synchronize() override { calls << QStringLiteral("sync"); }
    TaskList tasks() const override { return m_tasks; }

    QList<QString> taskCommands; // "pause:<url>", "resume:<url>", "retry:<url>", "cancel:<url>"
    void pauseTask(ZQMediaDownloadTask &task) override { taskCommands << QStringLiteral("pause:") + task.pageUrl(); }
    void resumeTask(ZQMediaDownloadTask &task) override { taskCommands << QStringLiteral("resume:") + task.pageUrl(); }
    void retryTask(ZQMediaDownloadTask &task) override { taskCommands << QStringLiteral("retry:") + task.pageUrl(); }
    void cancelTask(ZQMediaDownloadTask &task) override { taskCommands << QStringLiteral("cancel:") + task.pageUrl(); }

    // The last task list given with a call of that name (nullopt: all).
    QList<std::optional<TaskList>> taskListArguments;

    // --- Driving a task ---
    void fakeState(ZQMediaDownloadTask &task, int status) { task.setDownloadStatus(status); }
    void fakeAnalysing(ZQMediaDownloadTask &task)
    {
        task.setDownloadStatus(1);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadSniffingDidStarted(task); });
    }
    void fakeAnalysed(ZQMediaDownloadTask &task, const QString &title)
    {
        task.setMediaTitle(title);
        task.setDownloadStatus(4);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadSniffingDidCompleted(task); });
    }
    void fakeDownloading(ZQMediaDownloadTask &task, qint64 done, qint64 total, qint64 speed)
    {
        // Read before the status changes, or the start would never be reported. The first call
        // reports start and progress, the next ones progress only; after fakePaused the start is
        // reported again.
        const bool starting = task.downloadStatus() != 5;
        task.setDownloadStatus(5);
        task.setSizes(done, total);
        task.setDownloadSpeed(speed);
        if (starting)
            task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidStarted(task); });
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloading(task, speed); });
    }
    void fakePaused(ZQMediaDownloadTask &task)
    {
        task.setDownloadStatus(6);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidPaused(task); });
    }
    void fakeFailed(ZQMediaDownloadTask &task, bool inAnalysis)
    {
        // Observers receive a pointer to this local, which is gone once the method returns. A
        // failure in analysis ends in status 3, one while downloading in 7.
        FetchError error {1, QStringLiteral("Unsupported URL"), QStringLiteral("yt-dlp 2023.03.04")};
        task.setLastError(error);
        task.setDownloadStatus(inAnalysis ? 3 : 7);
        task.notifyObservers([&](ZQMediaDownloadTaskObserver &o) {
            if (inAnalysis)
                o.mediaDownloadSniffingDidFailed(task, &error);
            else
                o.mediaDownloadDownloadDidFailed(task, &error);
        });
    }
    void fakeFinish(const ZQMediaDownloadTaskPtr &task, const QString &file = {})
    {
        task->setTargetFileName(file);
        // The end comes in two steps, 8 and then 9, and observers are called between them, so each
        // report is heard while the task has the matching status.
        task->setDownloadStatus(8);
        task->notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidCompleted(*task); });
        task->setDownloadStatus(9);
        task->notifyObservers([&](ZQMediaDownloadTaskObserver &o) { o.mediaDownloadDownloadDidFinished(*task); });
        if (m_delegate)
            m_delegate->mediaDownloadTaskDidFinished(task);
        // Dropped last, so the task is still in tasks() while observers and the delegate are told.
        m_tasks.removeAll(task);
    }
    // Loads a task as if it had been kept in the database.
    ZQMediaDownloadTaskPtr fakeLoad(const QString &url, int status)
    {
        auto task = makeTask(url, {});
        // Set before the question below, so the delegate can decide by status. A refused task is
        // not listed, and a loaded one does not go into added.
        task->setDownloadStatus(status);
        if (m_delegate && !m_delegate->mediaDownloadTaskCouldLoad(*task))
            return nullptr;
        m_tasks.append(task);
        if (m_delegate)
            m_delegate->mediaDownloadTaskDidLoad(task);
        return task;
    }

private:
    // IDs start at 1 and match the guid: the first task has ID 1 and "guid-1". Sniffers and loaded
    // tasks draw from the same counter.
    ZQMediaDownloadTaskPtr makeTask(const QString &url, const QVariantMap &params)
    {
        auto task = std::make_shared<ZQMediaDownloadTask>();
        task->setDispatcher(this);
        task->setDownloadID(++m_nextID);
        task->setGuid(QStringLiteral("guid-%1").arg(m_nextID));
        task->setPageUrl(url);
        task->setParams(params);
        // Without a "Contents" entry the content is 2, the same default userSelectedContentOfURL
        // gives.
        task->setDownloadContent(params.value(QStringLiteral("Contents"), 2).toInt());
        return task;
    }
    void record(const QString &name, const std::optional<TaskList> &tasks)
    {
        // Keeps "no list" apart from an empty list. Only pause, restart and remove come through
        // here, so the positions in taskListArguments do not line up with those in calls.
        calls << name;
        taskListArguments.append(tasks);
    }

    // Not owned and possibly null, hence the check before each use.
    ZQMediaDownloadTaskDispatcherDelegate *m_delegate = nullptr;
    TaskList m_tasks;
    int m_nextID = 0;
};
