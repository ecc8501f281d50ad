#pragma once

#include "ConvertArgumentBuilder.h"
#include "FFmpegProgressParser.h"
#include "IM_ConvertTask.h"
#include "OutputPlacer.h"
#include "TemporaryRun.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class PipeFeeder;

// A conversion run by one ffmpeg process, started with an argument list (never through a shell) in
// a process group of its own. Progress comes from "-progress pipe:1"; pausing stops the group
// (SIGSTOP) and resuming continues it (SIGCONT); cancelling kills the group and removes the partial
// output. ffmpeg writes to a hidden temporary name beside the output, handed to the disk as it grows;
// only when ffmpeg succeeded is that file checked, completed and put in place (OutputPlacer, off the
// main thread), so a failed or cancelled task leaves nothing behind. A cancel while the output is put
// in place counts until it has taken its name, not after. The last lines of ffmpeg's error output are
// the failure reason.
//
// DVD titles, and the picture of a 3D conversion, reach the worker through pipes fed by threads that
// read the disc or decode the source (see DVDTitleFeeder, StereoFrameFeeder). When the worker has
// ended, those threads are stopped and joined off the main thread (a read from a slow disc can take
// seconds), and the task ends once they are done; a feeder that failed fails the task. Meanwhile, as
// while the output is put in place, a cancel is reported when that is done, and syncCancel waits for
// it; a task released meanwhile removes the output it never placed and leaves the join to the
// background.
//
// The worker never outlives the app: it is killed when the thread that started it (the main thread)
// ends, however the app ends, and a task still working when the application quits is cancelled.
// Every file the run makes beside its output is named and held by its TemporaryRun, so that the
// start-up sweep of another instance leaves them alone, and takes them when the run ended without
// that chance.
class FFmpegConvertTask : public IM_ConvertTask
{
    Q_OBJECT
public:
    // Configures an item probed at start (see createForFile).
    using Configure = std::function<void(IM_MediaItem &item)>;

    static std::shared_ptr<FFmpegConvertTask> create(IM_MediaItemPtr item, const QString &outputFile);
    // Why a trim whose sections the app cut itself failed in the worker (its own lines go to the log).
    static QString cutSectionsFailure(const QString &sourcePath);
    // A task for a file that is probed when the task starts (off the main thread); configure then
    // gives the item its format and parameters. A file that cannot be probed fails the task.
    static std::shared_ptr<FFmpegConvertTask> createForFile(const QString &sourceFile, const QString &outputFile,
                                                            Configure configure);

    ~FFmpegConvertTask() override;

    // The job last built (for tests and the log).
    const ConvertJob &job() const { return m_job; }
    // Inputs fed through pipes (DVD titles, a 3D picture): whether a feeding thread still runs, and the
    // bytes they passed on.
    bool isFeedingDVD() const;
    std::int64_t dvdBytesFed() const;
    // Whether the worker has ended and the task waits for the feeding to stop before it ends.
    bool isJoiningDVDInputs() const { return m_ending.valid(); }
    // Whether the source's tags are carried over (default yes).
    void setKeepMetadata(bool keep) { m_keepMetadata = keep; }
    // Whether the source's chapters and their titles are carried over (default yes).
    void setKeepChapters(bool keep) { m_keepChapters = keep; }

protected:
    FFmpegConvertTask(IM_MediaItemPtr item, const QString &outputFile);

    void beginWork() override;
    void pauseWork() override;
    void resumeWork() override;
    void cancelWork() override;
    void waitForWork() override;

private:
    // How the worker ended.
    struct WorkerEnd
    {
        int exitCode = 0;
        QProcess::ExitStatus status = QProcess::NormalExit;
        QString startFailure; // it could not be started, and why
    };

    void launch();
    static void setUpChild(QProcess &process, std::vector<int> pipeEnds);
    // Runs work off the main thread, its result in `phase` (valid meanwhile); then `then` here, unless
    // a wait for the end got there first (then finds `phase` no longer valid).
    template<typename Result, typename Work>
    void runOffMainThread(std::shared_future<Result> &phase, Work work, void (FFmpegConvertTask::*then)());
    void placeOutputs();
    void endPlacing();
    void onStdout();
    void onStderr();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    // The worker has ended: its DVD inputs are joined (off the main thread when there are any), then
    // concludeWork decides the task's end from how the worker and the feeding ended.
    void beginEnding();
    void endEnding();
    void concludeWork(const QString &feedFailure);
    void signalGroup(int signal);
    // Every end of the task: the run lets go of its files (gone or in place by then).
    void endWork(State state, const QString &reason = {});
    void removeOutputs();
    void removeScratch();
    QString reasonFromErrors(const QString &fallback) const;
    // Why the worker failed, for the row (see the definition).
    QString workerFailure(const QString &fallback, bool crashed = false) const;
    QString outputWriteError() const;
    void updateClock();
    // While the worker writes, its output is written back to disk a little at a time, so that the
    // flush before the output is put in place does not wait for all of it at once.
    void startWriteback();
    // Fed inputs reach the worker through pipes: made before the worker starts (their read ends named
    // in the arguments and kept by the child alone), fed once it runs, joined when it ended.
    using Feeders = std::vector<std::shared_ptr<PipeFeeder>>;
    QString prepareDVDInputs();
    void startDVDInputs();
    // Joins the feeders (blocking: off the main thread) and returns the first failure.
    static QString joinDVDInputs(const Feeders &feeders);
    // Stops the feeders and leaves their join to a background worker.
    void releaseDVDInputs();
    // Looks for where the pieces of a source sought by guessing are read from, and what a picture
    // subtitle track burnt in holds to draw, off the main thread, then launches again; false when
    // nothing is to be looked for.
    bool lookForSeeks(const IM_MediaItem &item);

    QString m_sourceFile; // probed at start when set
    Configure m_configure;
    bool m_probing = false; // the source is probed, or where its pieces are read from looked for
    // Where the pieces of a source sought by guessing are read from (see SourceSeek), for this start.
    std::optional<QList<SourceSeek::Found>> m_seeks;
    QList<SubpictureTally::Found> m_subpictures; // looked for with the seeks (see SubpictureTally)
    std::shared_ptr<std::atomic<bool>> m_stopLooking = std::make_shared<std::atomic<bool>>(false);
    bool m_keepMetadata = true;
    bool m_keepChapters = true;
    ConvertJob m_job;
    OutputPlacer::Request m_placement; // what the output needs before it takes its name
    // Names and holds this run's files while they may exist, so that the start-up sweep of another
    // instance leaves them alone (a paused worker writes nothing for as long as it is paused).
    TemporaryRun m_run;
    std::unique_ptr<QProcess> m_process;
    qint64 m_pid = 0;
    FFmpegProgressParser m_parser;
    QStringList m_errorLines;
    QByteArray m_errorPending;
    QElapsedTimer m_clock; // time spent converting, pauses excluded
    qint64 m_activeMs = 0;
    bool m_clockRunning = false;
    QTimer m_writebackTimer;
    std::shared_ptr<std::atomic_bool> m_writebackBusy = std::make_shared<std::atomic_bool>(false);
    int m_reportedSources = 0;
    WorkerEnd m_workerEnd;
    std::shared_future<QString> m_ending; // valid while the feeders are being joined (their failure)
    OutputPlacer m_placer; // puts the output in place once the worker has ended
    Feeders m_feeders; // shared with the background worker that joins them
};
