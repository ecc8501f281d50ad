/*
 * Turns two callback interfaces into plain lists that a test can compare after a run. A task
 * enters through one of the delegate's add or load calls, which also registers this object as the
 * task's observer, so the task's own progress calls land in the same event list. The delegate's
 * removed and finished calls end that registration. Entries are only appended, so list order is
 * call order.
 */
#pragma once

#include "ZQMediaDownloadTaskDispatcherDelegate.h"
#include "ZQMediaDownloadTaskObserver.h"

#include <QStringList>

// Records what the engine reports: delegate calls and the observer calls of every task it is told
// about, as short words ("added", "sniff-start", "downloading", "finished"...).
class FetchRecorder : public ZQMediaDownloadTaskDispatcherDelegate, public ZQMediaDownloadTaskObserver
{
public:
    // Grows with each watched task and keeps those that later finish or are removed.
    QList<ZQMediaDownloadTaskPtr> tasks;
    QList<ZQMediaDownloadTaskPtr> finished;
    QList<ZQMediaDownloadTaskPtr> removed;
    QStringList events;
    // Runs parallel to the observer words only: after "added", "sniff-start", events holds two
    // entries and this list one, so the indexes of the two differ.
    QList<int> statuses; // the task state at each observer call
    QList<QVariantMap> updates;
    // Set to false to have the engine's playlist question answered with no, whatever the address.
    bool allowPlaylist = true;

    void watch(const ZQMediaDownloadTaskPtr &task)
    {
        tasks.append(task);
        task->addObserver(this);
    }

    bool isPlaylistCouldAnalyst(const QString &, const QVariantMap &) override { return allowPlaylist; }
    void mediaDownloadTaskDidAdded(const ZQMediaDownloadTaskPtr &task) override
    {
        events << QStringLiteral("added");
        watch(task);
    }
    void mediaDownloadTasksDidAdd(const QList<ZQMediaDownloadTaskPtr> &list) override
    {
        // One word covers the whole batch: three tasks give a single "added-list:3", but three
        // entries in tasks.
        events << QStringLiteral("added-list:%1").arg(list.size());
        for (const auto &task : list)
            watch(task);
    }
    void mediaDownloadTaskDidLoad(const ZQMediaDownloadTaskPtr &task) override
    {
        events << QStringLiteral("loaded");
        watch(task);
    }
    void mediaDownloadTaskWillbeRemoved(const ZQMediaDownloadTaskPtr &task) override
    {
        events << QStringLiteral("removed");
        removed.append(task);
        task->removeObserver(this);
    }
    void mediaDownloadTaskDidFinished(const ZQMediaDownloadTaskPtr &task) override
    {
        events << QStringLiteral("task-finished");
        finished.append(task);
        task->removeObserver(this);
    }

    // Leaves no word in events, so an update's place among the other calls is not recorded.
    void qelFetchKitUpdateDidComplete2(const QVariantMap &info) override { updates.append(info); }

    // Reads the status during the call itself, before the task can move on.
    void note(const char *what, ZQMediaDownloadTask &task)
    {
        events << QString::fromLatin1(what);
        statuses << task.downloadStatus();
    }
    void mediaDownloadDownloadDidReset(ZQMediaDownloadTask &t) override { note("reset", t); }
    void mediaDownloadSniffingDidStarted(ZQMediaDownloadTask &t) override { note("sniff-start", t); }
    void mediaDownloadSniffingDidCanceled(ZQMediaDownloadTask &t) override { note("sniff-cancel", t); }
    void mediaDownloadSniffingDidCompleted(ZQMediaDownloadTask &t) override { note("sniff-done", t); }
    void mediaDownloadSniffingDidFailed(ZQMediaDownloadTask &t, const FetchError *) override { note("sniff-fail", t); }
    void mediaDownloadDownloadDidStarted(ZQMediaDownloadTask &t) override { note("dl-start", t); }
    void mediaDownloadDownloading(ZQMediaDownloadTask &t, std::optional<qint64>) override { note("downloading", t); }
    void mediaDownloadDownloadDidFailed(ZQMediaDownloadTask &t, const FetchError *) override { note("dl-fail", t); }
    void mediaDownloadDownloadWillPause(ZQMediaDownloadTask &t) override { note("will-pause", t); }
    void mediaDownloadDownloadDidPaused(ZQMediaDownloadTask &t) override { note("paused", t); }
    void mediaDownloadDownloadDidCompleted(ZQMediaDownloadTask &t) override { note("completed", t); }
    void mediaDownloadDownloadDidFinished(ZQMediaDownloadTask &t) override { note("finished", t); }
};
