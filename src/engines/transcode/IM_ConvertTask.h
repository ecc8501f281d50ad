#pragma once

#include "IM_ConvertTaskDelegate.h"
#include "IM_MediaItem.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class IM_ConvertTask;
using IM_ConvertTaskPtr = std::shared_ptr<IM_ConvertTask>;

// One conversion: a media item (or, for a merge, a parent item whose children are joined) into one
// output file. The state machine, the reports and the options live here; how the work is done is a
// subclass's (FFmpegConvertTask runs one ffmpeg process; tests use a scripted fake).
//
// States: 0 created (never started); 1 paused before it started; 2 preparing (the worker is being
// started); 3 converting; 4 paused; 5 cancelled; 6 failed; 7 succeeded. 5 to 7 are final.
//
// Threads: the task lives on the main thread and reports there. The getters may be read from any
// thread. start, pause, resume and cancel called from another thread are handed to the main thread;
// syncCancel waits there for the worker to stop.
//
// Ownership: tasks are shared (IM_ConvertTaskPtr, made by QelTranscodeKit with makeShared, which
// destroys a task on the main thread whoever drops the last reference). Destroying a task that is
// still working stops its worker and removes its partial output.
class IM_ConvertTask : public QObject, public std::enable_shared_from_this<IM_ConvertTask>
{
    Q_OBJECT
public:
    enum State {
        Created = 0,
        PausedBeforeStart = 1,
        Preparing = 2,
        Converting = 3,
        Paused = 4,
        Cancelled = 5,
        Failed = 6,
        Succeeded = 7,
    };

    ~IM_ConvertTask() override;

    // Starts the work (asynchronously). Only a new task starts; one paused before it started waits
    // until it is resumed and started again.
    void start();
    // Pauses a working task (its worker stops where it is); a task not started yet will wait paused.
    void pause();
    void resume();
    // Stops the work and removes what it wrote; the task ends cancelled. Nothing for a final task.
    void cancel();
    // cancel(), returning once the worker has stopped and the end has been reported.
    void syncCancel();

    // Delegates are not owned; one added twice is kept once.
    void addDelegate(IM_ConvertTaskDelegate *delegate);
    void removeDelegate(IM_ConvertTaskDelegate *delegate);

    void setAccelerateDisabled(bool disabled) { m_accelerateDisabled = disabled; }
    bool accelerateDisabled() const { return m_accelerateDisabled; }
    // Moves the index of an MP4/MOV output to the front so the file plays while it downloads.
    void setHttpMp4Repair(bool repair) { m_httpMp4Repair = repair; }
    bool httpMp4Repair() const { return m_httpMp4Repair; }
    // Also writes the chosen text subtitle as a ".srt" file beside the output.
    void setExportSubtitle(bool exportIt) { m_exportSubtitle = exportIt; }
    bool exportSubtitle() const { return m_exportSubtitle; }
    // Adding to a media library does not exist on this platform; kept for callers.
    void setExportToiTunes(bool exportIt) { m_exportToiTunes = exportIt; }
    int exportToiTunesState() const { return 0; }

    int state() const { return m_state.load(); }
    bool isStop() const { return state() >= Cancelled; }
    bool isActive() const { return state() == Preparing || state() == Converting; }
    bool isPaused() const { return state() == Paused || state() == PausedBeforeStart; }
    // Whole percent, 0 to 100.
    int progressPercent() const { return m_percent.load(); }
    // Seconds of work left (an estimate).
    unsigned tmRemain() const { return m_remain.load(); }
    QString outputFile() const { return m_outputFile; }
    IM_MediaItemPtr mediaItem() const;
    // Whether this machine could encode the task on hardware, and whether it does.
    bool isSupportAccelerate() const { return m_supportAccelerate.load(); }
    bool isAccelerate() const { return m_accelerate.load(); }
    // Why a failed task failed (for the log and the user).
    QString failureReason() const;
    // What a succeeded task could not write besides its output (an exported subtitle), as a short
    // text for the user; empty when it wrote everything.
    QString resultNote() const;
    // Merge: how many sources are done.
    int finishedSourceCount() const { return m_finishedSources.load(); }

    // Wraps a new task so that it is destroyed on the main thread.
    template<typename Task> static std::shared_ptr<Task> makeShared(Task *task)
    {
        return std::shared_ptr<Task>(task, [](Task *t) { destroyOnMainThread(t); });
    }

protected:
    IM_ConvertTask(IM_MediaItemPtr item, const QString &outputFile);

    // The worker, called on the main thread. beginWork runs in state 2 and must end in workStarted
    // (then workEnded) or directly in workEnded. cancelWork must lead to workEnded(Cancelled).
    virtual void beginWork() = 0;
    virtual void pauseWork() { }
    virtual void resumeWork() { }
    virtual void cancelWork() = 0;
    // Blocks until the worker has stopped (and has called workEnded).
    virtual void waitForWork() { }

    // Reports from the worker.
    void workStarted();
    void workProgress(double fraction, double remainingSeconds);
    void workFinishedOneSource();
    // reason: why it failed, or what a succeeded task left unwritten (see resultNote).
    void workEnded(State finalState, const QString &reason = {});
    void setSupportAccelerate(bool support) { m_supportAccelerate = support; }
    void setAccelerate(bool accelerate) { m_accelerate = accelerate; }
    void setMediaItem(IM_MediaItemPtr item);
    bool cancelRequested() const { return m_cancelRequested; }

private:
    template<typename Fn> void report(Fn fn);
    static void destroyOnMainThread(IM_ConvertTask *task);

    std::atomic<int> m_state {Created};
    std::atomic<int> m_percent {0};
    std::atomic<unsigned> m_remain {0};
    std::atomic<bool> m_supportAccelerate {false};
    std::atomic<bool> m_accelerate {false};
    std::atomic<int> m_finishedSources {0};
    mutable std::mutex m_mutex; // guards the item and the end texts, read from any thread
    IM_MediaItemPtr m_item;
    QString m_outputFile;
    QString m_failureReason;
    QString m_resultNote;
    bool m_accelerateDisabled = false;
    bool m_httpMp4Repair = false;
    bool m_exportSubtitle = false;
    bool m_exportToiTunes = false;
    bool m_cancelRequested = false;
    QList<IM_ConvertTaskDelegate *> m_delegates;
};
