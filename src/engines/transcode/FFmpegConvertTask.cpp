#include "FFmpegConvertTask.h"

#include "AtomicFile.h"
#include "CodecTable.h"
#include "ConvertFailureText.h"
#include "DVDTitleFeeder.h"
#include "FFmpegCapabilities.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "MediaProbe.h"
#include "OutputFlush.h"
#include "OutputPlacer.h"
#include "SerialQueue.h"
#include "SmartCutFeeder.h"
#include "StereoFrameFeeder.h"
#include "SubtitleCutFeeder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kKeptErrorLines = 12;

// Sources that must still be there when the worker starts (DVD titles are checked by their input).
QStringList sourceFilesOf(const IM_MediaItem &item)
{
    QStringList files;
    if (item.isGroup()) {
        for (const auto &child : item.children()) {
            if (child)
                files << sourceFilesOf(*child);
        }
    } else if (!item.ifoFileInfo()) {
        files << item.mediaPath();
    }
    return files;
}

// How often a running worker's output is handed to the disk: a remux writes hundreds of MB a
// second, which would otherwise all wait for the flush at the end.
constexpr int kWritebackIntervalMs = 100;

// One thread hands every running worker's output to the disk: a call that a slow drive holds up
// holds up nothing else.
SerialQueue &writebackQueue()
{
    static SerialQueue queue(QStringLiteral("ConvertWriteback"));
    return queue;
}

// The result of work done off the main thread, taken once: none when it was taken already (a wait for
// the end got there first), `dropped` when the work was dropped unrun (the app is ending).
template<typename Result> std::optional<Result> takeResult(std::shared_future<Result> &phase, const Result &dropped)
{
    if (!phase.valid())
        return std::nullopt;
    std::optional<Result> result;
    try {
        result = phase.get();
    } catch (const std::future_error &) {
        result = dropped;
    }
    phase = {};
    return result;
}

} // namespace

std::shared_ptr<FFmpegConvertTask> FFmpegConvertTask::create(IM_MediaItemPtr item, const QString &outputFile)
{
    return makeShared(new FFmpegConvertTask(std::move(item), outputFile));
}

std::shared_ptr<FFmpegConvertTask> FFmpegConvertTask::createForFile(const QString &sourceFile,
                                                                    const QString &outputFile, Configure configure)
{
    auto task = create(nullptr, outputFile);
    task->m_sourceFile = sourceFile;
    task->m_configure = std::move(configure);
    return task;
}

FFmpegConvertTask::FFmpegConvertTask(IM_MediaItemPtr item, const QString &outputFile)
    : IM_ConvertTask(std::move(item), outputFile)
{
    m_writebackTimer.setInterval(kWritebackIntervalMs);
    connect(&m_writebackTimer, &QTimer::timeout, this, &FFmpegConvertTask::startWriteback);
    // Quitting cancels the work, so that no worker and no partial output outlives the app.
    if (auto *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (isActive() || state() == Paused)
                syncCancel();
        });
    }
}

FFmpegConvertTask::~FFmpegConvertTask()
{
    m_placer.wait(); // the outputs are being put in place: a finished result stays
    *m_stopLooking = true;
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Released while working: stop the worker quietly and leave nothing behind.
        m_process->disconnect(this);
        signalGroup(SIGKILL);
        m_process->waitForFinished(5000);
        removeOutputs();
    } else if (m_ending.valid()) {
        // Released while its feeding was being joined: the worker's output was never put in place,
        // so nothing of it stays. The join goes on without the task.
        removeOutputs();
    }
    releaseDVDInputs();
    removeScratch();
}

void FFmpegConvertTask::beginWork()
{
    if (mediaItem() || m_sourceFile.isEmpty()) {
        launch();
        return;
    }
    // Probe the file off the main thread, then go on here.
    m_probing = true;
    const QString path = m_sourceFile;
    std::weak_ptr<IM_ConvertTask> weak = weak_from_this();
    const bool queued = GlobalQueue::async([weak, path] {
        MediaProbe::ProbeError error = MediaProbe::ProbeError::None;
        const auto info = MediaProbe::probeFile(path, MediaProbe::Limits::within(std::chrono::seconds(60)), &error);
        IM_MediaItemPtr item;
        if (info) {
            const auto items = MediaProbe::itemsForFile(info);
            if (!items.isEmpty())
                item = items.first();
        }
        const QString why = MediaProbe::errorText(error);
        dispatchOnMainThread([weak, item, why] {
            auto base = weak.lock();
            auto *self = static_cast<FFmpegConvertTask *>(base.get());
            if (!self || self->isStop())
                return;
            self->m_probing = false;
            if (!item) {
                self->endWork(Failed, QStringLiteral("Cannot read %1: %2").arg(self->m_sourceFile, why));
                return;
            }
            self->setMediaItem(item);
            if (self->m_configure)
                self->m_configure(*item);
            self->launch();
        });
    });
    if (!queued) {
        m_probing = false;
        endWork(Failed, QStringLiteral("The engine is shutting down"));
    }
}

void FFmpegConvertTask::launch()
{
    const IM_MediaItemPtr item = mediaItem();
    if (!item) {
        endWork(Failed, QStringLiteral("No media item to convert"));
        return;
    }
    const QFileInfo output(outputFile());
    if (outputFile().isEmpty() || !QFileInfo(output.absolutePath()).isDir()) {
        endWork(Failed, QStringLiteral("The output folder %1 does not exist").arg(output.absolutePath()));
        return;
    }
    for (const auto &source : sourceFilesOf(*item)) {
        if (!QFileInfo(source).isFile()) {
            endWork(Failed, QStringLiteral("The source file %1 no longer exists").arg(source));
            return;
        }
    }

    if (!m_seeks && lookForSeeks(*item))
        return;

    ConvertOptions options;
    options.seeks = m_seeks.value_or(QList<SourceSeek::Found>());
    options.subpictures = m_subpictures;
    m_seeks.reset(); // a later start looks again: the sections may have changed
    m_subpictures.clear();
    options.accelerateDisabled = accelerateDisabled();
    options.httpMp4Repair = httpMp4Repair();
    options.exportSubtitle = exportSubtitle();
    options.keepMetadata = m_keepMetadata;
    options.keepChapters = m_keepChapters;
    m_run = TemporaryRun::begin();
    options.tag = m_run.tag();
    m_job = ConvertArgumentBuilder::build(*item, outputFile(), options);
    if (!m_job.isValid()) {
        endWork(Failed, m_job.error);
        return;
    }
    const auto effective = ConvertArgumentBuilder::effectiveParam(*item);
    m_placement = OutputPlacer::requestFor(*item, m_job, outputFile(), effective, m_keepMetadata);
    const auto *spec = effective.VideoDisable ? nullptr : CodecTable::video(effective.VideoParam.VideoFourCC);
    setSupportAccelerate(spec && !spec->vaapiEncoder.isEmpty()
                         && FFmpegCapabilities::hasVaapiEncoder(spec->vaapiEncoder));
    setAccelerate(m_job.accelerated);

    for (const auto &[path, bytes] : std::as_const(m_job.scratchContents)) {
        QString why;
        if (!writeFileAtomically(path, bytes, &why)) {
            removeScratch();
            endWork(Failed, QStringLiteral("Cannot write %1: %2").arg(path, why));
            return;
        }
    }
    const QString program = FFmpegCapabilities::program();
    if (program.isEmpty()) {
        removeScratch();
        endWork(Failed, QStringLiteral("No ffmpeg program was found"));
        return;
    }
    if (const QString why = prepareDVDInputs(); !why.isEmpty()) {
        removeScratch();
        endWork(Failed, why);
        return;
    }

    IM_Logger::info(QStringLiteral("Converting %1 to %2").arg(item->mediaPath(), outputFile()));
    IM_Logger::debug(QStringLiteral("ffmpeg %1").arg(m_job.arguments.join(QLatin1Char(' '))));
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(m_job.arguments);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    std::vector<int> pipeEnds;
    for (const auto &feeder : m_feeders)
        pipeEnds.push_back(feeder->readEnd());
    setUpChild(*m_process, std::move(pipeEnds));
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &FFmpegConvertTask::onStdout);
    connect(m_process.get(), &QProcess::readyReadStandardError, this, &FFmpegConvertTask::onStderr);
    connect(m_process.get(), &QProcess::finished, this, &FFmpegConvertTask::onFinished);
    connect(m_process.get(), &QProcess::errorOccurred, this, &FFmpegConvertTask::onError);
    connect(m_process.get(), &QProcess::started, this, [this] {
        m_pid = m_process->processId();
        m_activeMs = 0;
        if (state() == Paused) {
            // Paused while the worker was being started: it waits from its first instruction.
            signalGroup(SIGSTOP);
        } else {
            m_clock.start();
            m_clockRunning = true;
        }
        m_writebackTimer.start();
        workStarted();
    });
    m_process->start();
    // The worker exists from here on, though its started signal comes later, from the event loop: a
    // pause or a cancel meanwhile must reach it. (Until the child has made its group, the signal
    // goes to the child alone, which has started nothing yet.)
    m_pid = m_process->processId();
    startDVDInputs();
}

bool FFmpegConvertTask::lookForSeeks(const IM_MediaItem &item)
{
    const QList<SourceSeek::Request> requests = ConvertArgumentBuilder::seekRequests(item);
    const QList<SubpictureTally::Request> tracks = ConvertArgumentBuilder::subpictureRequests(item);
    if (requests.isEmpty() && tracks.isEmpty())
        return false;
    m_probing = true;
    *m_stopLooking = false;
    std::weak_ptr<IM_ConvertTask> weak = weak_from_this();
    const bool queued = GlobalQueue::async([weak, requests, tracks, stop = m_stopLooking] {
        const QList<SourceSeek::Found> found = SourceSeek::find(requests, stop);
        const QList<SubpictureTally::Found> counted = SubpictureTally::count(tracks, stop);
        dispatchOnMainThread([weak, found, counted] {
            auto base = weak.lock();
            auto *self = static_cast<FFmpegConvertTask *>(base.get());
            if (!self || self->isStop() || !self->m_probing)
                return;
            self->m_probing = false;
            self->m_seeks = found;
            self->m_subpictures = counted;
            self->launch();
        });
    });
    if (!queued) {
        m_probing = false;
        endWork(Failed, QStringLiteral("The engine is shutting down"));
    }
    return true;
}

bool FFmpegConvertTask::isFeedingDVD() const
{
    for (const auto &feeder : m_feeders) {
        if (feeder->isRunning())
            return true;
    }
    return false;
}

std::int64_t FFmpegConvertTask::dvdBytesFed() const
{
    std::int64_t total = 0;
    for (const auto &feeder : m_feeders)
        total += feeder->bytesWritten();
    return total;
}

QString FFmpegConvertTask::prepareDVDInputs()
{
    m_feeders.clear();
    QString why;
    // Each fed input's placeholder becomes the name of its pipe's read end.
    const auto take = [this](std::shared_ptr<PipeFeeder> feeder, int argumentIndex) {
        if (!feeder) {
            m_feeders.clear();
            return false;
        }
        if (argumentIndex >= 0 && argumentIndex < m_job.arguments.size())
            m_job.arguments[argumentIndex] = QStringLiteral("pipe:%1").arg(feeder->readEnd());
        m_feeders.push_back(std::move(feeder));
        return true;
    };
    for (const auto &input : std::as_const(m_job.dvdInputs)) {
        auto feeder = DVDTitleFeeder::create(input.discPath, input.title, input.start, input.length, &why);
        if (feeder)
            feeder->announceSubpictures(input.subpictureIds);
        if (!take(std::move(feeder), input.argumentIndex))
            return why;
    }
    for (const auto &input : std::as_const(m_job.stereoInputs)) {
        if (!take(StereoFrameFeeder::create(input, &why), input.argumentIndex))
            return why;
    }
    for (const auto &input : std::as_const(m_job.smartCutInputs)) {
        if (!take(SmartCutFeeder::create(input, &why), input.argumentIndex))
            return why;
    }
    for (const auto &input : std::as_const(m_job.subtitleCutInputs)) {
        if (!take(SubtitleCutFeeder::create(input, &why), input.argumentIndex))
            return why;
    }
    return {};
}

void FFmpegConvertTask::startDVDInputs()
{
    // The worker holds its own read ends now (or failed to start): with ours closed, its end is the
    // pipe's only reader, so its end ends every write. A worker that failed to start at once has
    // begun the task's end already.
    const bool running = m_process && m_process->state() != QProcess::NotRunning && !m_ending.valid();
    for (const auto &feeder : m_feeders) {
        feeder->closeReadEnd();
        if (running)
            feeder->start();
    }
}

QString FFmpegConvertTask::joinDVDInputs(const Feeders &feeders)
{
    QString failure;
    for (const auto &feeder : feeders) {
        feeder->join();
        if (failure.isEmpty())
            failure = feeder->error();
    }
    return failure;
}

void FFmpegConvertTask::releaseDVDInputs()
{
    Feeders feeders;
    feeders.swap(m_feeders);
    bool running = false;
    for (const auto &feeder : feeders) {
        feeder->stop();
        running = running || feeder->isRunning();
    }
    // A thread that is done joins at once, and the ending's worker joins the feeders it holds; any
    // other is a disc read from its end.
    if (!running || m_ending.valid())
        return;
    GlobalQueue::async([feeders = std::move(feeders)] { joinDVDInputs(feeders); });
}

void FFmpegConvertTask::setUpChild(QProcess &process, std::vector<int> pipeEnds)
{
    // Runs in the child between fork and exec: async-signal-safe calls only.
    process.setChildProcessModifier([parent = ::getpid(), pipeEnds = std::move(pipeEnds)] {
        // A process group of its own, so pausing and cancelling reach everything the worker starts.
        ::setpgid(0, 0);
        // Killed with the app, even when the app is killed: the kernel sends SIGKILL when the thread
        // that started the worker ends. Should the app have ended before that was set, the child has
        // been handed to another parent already, and leaves at once.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        // The read ends of the fed pipes are the worker's inputs: they alone survive the exec.
        for (int fd : pipeEnds)
            PipeFeeder::keepInChild(fd);
    });
}

void FFmpegConvertTask::updateClock()
{
    if (m_clockRunning) {
        m_activeMs += m_clock.elapsed();
        m_clockRunning = false;
    }
}

void FFmpegConvertTask::onStdout()
{
    const auto block = m_parser.feed(m_process->readAllStandardOutput());
    if (!block || block->outTime < 0 || m_job.duration <= 0)
        return;
    const double done = std::min(block->outTime, m_job.duration);
    const double fraction = done / m_job.duration;
    while (m_reportedSources < m_job.sourceEnds.size() - 1 && done + 0.05 >= m_job.sourceEnds.at(m_reportedSources)) {
        ++m_reportedSources;
        workFinishedOneSource();
    }
    // The time left follows the work done over the time spent converting. ffmpeg's own speed counts
    // from its start by the wall clock: the time it stood paused, and the slow start of a merge's
    // inputs, would stretch every estimate after them.
    double remain = -1;
    if (fraction > 0) {
        const double active = (m_activeMs + (m_clockRunning ? m_clock.elapsed() : 0)) / 1000.0;
        remain = active * (1.0 - fraction) / fraction;
    }
    workProgress(fraction, remain);
}

void FFmpegConvertTask::onStderr()
{
    m_errorPending += m_process->readAllStandardError();
    qsizetype newline;
    while ((newline = m_errorPending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_errorPending.left(newline)).trimmed();
        m_errorPending.remove(0, newline + 1);
        if (line.isEmpty())
            continue;
        m_errorLines.append(line);
        while (m_errorLines.size() > kKeptErrorLines)
            m_errorLines.removeFirst();
    }
    if (m_errorPending.size() > 8192)
        m_errorPending = m_errorPending.right(1024);
}

QString FFmpegConvertTask::outputWriteError() const
{
    QStringList outputs {m_job.temporaryOutput};
    for (const auto &[temporary, finalPath] : m_job.sideFiles)
        outputs << temporary;
    for (const auto &line : m_errorLines) {
        if (line.contains(QLatin1String("No space left on device")))
            return line;
        for (const auto &path : std::as_const(outputs)) {
            if (line.contains(path))
                return line;
        }
    }
    return {};
}

QString FFmpegConvertTask::reasonFromErrors(const QString &fallback) const
{
    QStringList lines = m_errorLines;
    const QString rest = QString::fromUtf8(m_errorPending).trimmed();
    if (!rest.isEmpty())
        lines.append(rest);
    return lines.isEmpty() ? fallback : lines.join(QLatin1Char('\n'));
}

QString FFmpegConvertTask::cutSectionsFailure(const QString &sourcePath)
{
    return QStringLiteral("The trimmed sections of %1 could not be converted: ffmpeg could not read the picture or "
                          "sound cut from them (its message is in the log)")
        .arg(QFileInfo(sourcePath).fileName());
}

QString FFmpegConvertTask::workerFailure(const QString &fallback, bool crashed) const
{
    const QString lines = reasonFromErrors(fallback);
    if (m_job.smartCutInputs.isEmpty()) {
        // ffmpeg's lines name its own parts and options: they go to the log, and the row says what
        // failed in the app's words.
        IM_Logger::error(QStringLiteral("ffmpeg failed on %1: %2").arg(outputFile(), lines));
        return ConvertFailureText::ofWorker(lines, crashed);
    }
    // The worker read the sections as this process cut them, over a pipe: its lines name the pipe and
    // the container of the hand-over, nothing the user chose. They go to the log.
    IM_Logger::error(QStringLiteral("ffmpeg failed on the cut sections for %1: %2").arg(outputFile(), lines));
    return cutSectionsFailure(m_job.smartCutInputs.first().sourcePath);
}

template<typename Result, typename Work>
void FFmpegConvertTask::runOffMainThread(std::shared_future<Result> &phase, Work work,
                                         void (FFmpegConvertTask::*then)())
{
    auto promise = std::make_shared<std::promise<Result>>();
    // Set before the work runs: without the pool (the app is ending) it runs here and now.
    phase = promise->get_future().share();
    std::weak_ptr<IM_ConvertTask> weak = weak_from_this();
    auto job = [promise, work = std::move(work), weak, then] {
        promise->set_value(work());
        dispatchOnMainThread([weak, then] {
            if (auto self = weak.lock())
                (static_cast<FFmpegConvertTask *>(self.get())->*then)();
        });
    };
    if (!GlobalQueue::async(job))
        job();
}

void FFmpegConvertTask::startWriteback()
{
    if (m_writebackBusy->exchange(true))
        return; // the last one has not returned yet (a busy disk)
    auto job = [path = m_job.temporaryOutput, busy = m_writebackBusy] {
        OutputFlush::toDisk(path, OutputFlush::What::StartWriteback);
        *busy = false;
    };
    if (!writebackQueue().async(std::move(job)))
        *m_writebackBusy = false;
}

void FFmpegConvertTask::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_writebackTimer.stop();
    updateClock();
    if (m_process)
        onStderr();
    m_pid = 0;
    removeScratch();
    m_workerEnd = {exitCode, status, {}};
    beginEnding();
}

void FFmpegConvertTask::beginEnding()
{
    if (m_feeders.empty()) {
        concludeWork({});
        return;
    }
    // With the worker gone, each feeder is at most one read from the disc and one failing write
    // from its end, and a read from a slow or scratched disc takes seconds: joined off the main
    // thread, then back here to decide.
    for (const auto &feeder : m_feeders)
        feeder->stop();
    runOffMainThread(
        m_ending, [feeders = m_feeders] { return joinDVDInputs(feeders); }, &FFmpegConvertTask::endEnding);
}

void FFmpegConvertTask::endEnding()
{
    const auto feedFailure
        = takeResult(m_ending, QStringLiteral("The engine stopped before the disc was read to the end"));
    if (feedFailure)
        concludeWork(*feedFailure);
}

void FFmpegConvertTask::concludeWork(const QString &feedFailure)
{
    if (cancelRequested()) {
        removeOutputs();
        endWork(Cancelled);
        return;
    }
    if (!m_workerEnd.startFailure.isEmpty()) {
        endWork(Failed, m_workerEnd.startFailure);
        return;
    }
    const int exitCode = m_workerEnd.exitCode;
    const QProcess::ExitStatus status = m_workerEnd.status;
    // A disc that could not be read to the end leaves the worker a shorter input, which it may
    // well convert without complaint.
    if (!feedFailure.isEmpty()) {
        removeOutputs();
        endWork(Failed, feedFailure);
        return;
    }
    if (status != QProcess::NormalExit || exitCode != 0) {
        removeOutputs();
        const QString fallback = status == QProcess::CrashExit
            ? QStringLiteral("ffmpeg stopped unexpectedly")
            : QStringLiteral("ffmpeg ended with code %1").arg(exitCode);
        endWork(Failed, workerFailure(fallback, status == QProcess::CrashExit));
        return;
    }
    // ffmpeg can end with 0 although writing its output failed (a full disk while it writes the
    // trailer or closes the file): its error lines about the output decide.
    const QString writeError = outputWriteError();
    if (!writeError.isEmpty()) {
        removeOutputs();
        IM_Logger::error(QStringLiteral("ffmpeg could not write %1: %2").arg(outputFile(), writeError));
        endWork(Failed, ConvertFailureText::ofOutputWrite(writeError));
        return;
    }
    const QFileInfo written(m_job.temporaryOutput);
    if (!written.exists() || written.size() == 0) {
        removeOutputs();
        endWork(Failed, workerFailure(QStringLiteral("ffmpeg wrote no output")));
        return;
    }
    placeOutputs();
}

void FFmpegConvertTask::placeOutputs()
{
    m_placer.start(m_placement, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            static_cast<FFmpegConvertTask *>(self.get())->endPlacing();
    });
}

void FFmpegConvertTask::endPlacing()
{
    const auto result = m_placer.take();
    if (!result)
        return; // a wait for the end took it already
    if (result->cancelled) {
        endWork(Cancelled);
        return;
    }
    if (!result->error.isEmpty()) {
        endWork(Failed, result->error);
        return;
    }
    // In place: the task has finished, whatever was asked meanwhile.
    while (m_reportedSources < m_job.sourceEnds.size()) {
        ++m_reportedSources;
        workFinishedOneSource();
    }
    endWork(Succeeded, result->note);
}

void FFmpegConvertTask::onError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return; // the finished signal follows and decides
    removeScratch();
    removeOutputs();
    m_workerEnd.startFailure
        = QStringLiteral("Cannot start %1: %2").arg(m_process->program(), m_process->errorString());
    beginEnding();
}

void FFmpegConvertTask::signalGroup(int signal)
{
    if (m_pid <= 0)
        return;
    if (::kill(pid_t(-m_pid), signal) != 0)
        ::kill(pid_t(m_pid), signal);
}

void FFmpegConvertTask::pauseWork()
{
    updateClock();
    signalGroup(SIGSTOP);
}

void FFmpegConvertTask::resumeWork()
{
    signalGroup(SIGCONT);
    m_clock.start();
    m_clockRunning = true;
}

void FFmpegConvertTask::cancelWork()
{
    if (m_placer.isPlacing()) {
        m_placer.cancel(); // honoured unless the output has its name already; its end reports
        return;
    }
    if (m_ending.valid())
        return; // the end of the ending reports the cancel
    if (m_probing) {
        m_probing = false;
        *m_stopLooking = true;
        endWork(Cancelled);
        return;
    }
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // SIGKILL ends a stopped process as well; the finished signal then reports the cancel.
        signalGroup(SIGKILL);
        return;
    }
    removeOutputs();
    endWork(Cancelled);
}

void FFmpegConvertTask::waitForWork()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(10000);
    if (m_ending.valid()) {
        m_ending.wait();
        endEnding();
    }
    if (m_placer.isPlacing()) {
        m_placer.wait();
        endPlacing();
    }
}

void FFmpegConvertTask::endWork(State state, const QString &reason)
{
    // Whatever the run wrote is gone or in place by now: nothing of it needs holding.
    m_run.end();
    workEnded(state, reason);
}

void FFmpegConvertTask::removeOutputs()
{
    if (!m_job.temporaryOutput.isEmpty())
        QFile::remove(m_job.temporaryOutput);
    for (const auto &[temporary, finalPath] : std::as_const(m_job.sideFiles))
        QFile::remove(temporary);
}

void FFmpegConvertTask::removeScratch()
{
    for (const auto &path : std::as_const(m_job.scratchFiles))
        QFile::remove(path);
}
