#include "FFmpegConvertTask.h"

#include "AtomicFile.h"
#include "CodecTable.h"
#include "DVDTitleFeeder.h"
#include "FFmpegCapabilities.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "MainThread.h"
#include "MediaProbe.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int kKeptErrorLines = 12;

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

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
}

FFmpegConvertTask::~FFmpegConvertTask()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Released while working: stop the worker quietly and leave nothing behind.
        m_process->disconnect(this);
        signalGroup(SIGKILL);
        m_process->waitForFinished(5000);
        removeOutputs();
    }
    endDVDInputs();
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
                self->workEnded(Failed, QStringLiteral("Cannot read %1: %2").arg(self->m_sourceFile, why));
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
        workEnded(Failed, QStringLiteral("The engine is shutting down"));
    }
}

void FFmpegConvertTask::launch()
{
    const IM_MediaItemPtr item = mediaItem();
    if (!item) {
        workEnded(Failed, QStringLiteral("No media item to convert"));
        return;
    }
    const QFileInfo output(outputFile());
    if (outputFile().isEmpty() || !QFileInfo(output.absolutePath()).isDir()) {
        workEnded(Failed, QStringLiteral("The output folder %1 does not exist").arg(output.absolutePath()));
        return;
    }
    for (const auto &source : sourceFilesOf(*item)) {
        if (!QFileInfo(source).isFile()) {
            workEnded(Failed, QStringLiteral("The source file %1 no longer exists").arg(source));
            return;
        }
    }

    ConvertOptions options;
    options.accelerateDisabled = accelerateDisabled();
    options.httpMp4Repair = httpMp4Repair();
    options.exportSubtitle = exportSubtitle();
    options.keepMetadata = m_keepMetadata;
    options.tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
    m_job = ConvertArgumentBuilder::build(*item, outputFile(), options);
    if (!m_job.isValid()) {
        workEnded(Failed, m_job.error);
        return;
    }
    const auto effective = ConvertArgumentBuilder::effectiveParam(*item);
    const auto *spec = effective.VideoDisable ? nullptr : CodecTable::video(effective.VideoParam.VideoFourCC);
    setSupportAccelerate(spec && !spec->vaapiEncoder.isEmpty()
                         && FFmpegCapabilities::hasVaapiEncoder(spec->vaapiEncoder));
    setAccelerate(m_job.accelerated);

    for (const auto &[path, bytes] : std::as_const(m_job.scratchContents)) {
        QString why;
        if (!writeFileAtomically(path, bytes, &why)) {
            removeScratch();
            workEnded(Failed, QStringLiteral("Cannot write %1: %2").arg(path, why));
            return;
        }
    }
    const QString program = FFmpegCapabilities::program();
    if (program.isEmpty()) {
        removeScratch();
        workEnded(Failed, QStringLiteral("No ffmpeg program was found"));
        return;
    }
    if (const QString why = prepareDVDInputs(); !why.isEmpty()) {
        removeScratch();
        workEnded(Failed, why);
        return;
    }

    IM_Logger::info(QStringLiteral("Converting %1 to %2").arg(item->mediaPath(), outputFile()));
    IM_Logger::debug(QStringLiteral("ffmpeg %1").arg(m_job.arguments.join(QLatin1Char(' '))));
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(m_job.arguments);
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // A process group of its own, so pausing and cancelling reach everything the worker starts.
    std::vector<int> pipeEnds;
    for (const auto &feeder : m_feeders)
        pipeEnds.push_back(feeder->readEnd());
    m_process->setChildProcessModifier([pipeEnds] {
        ::setpgid(0, 0);
        for (int fd : pipeEnds)
            DVDTitleFeeder::keepInChild(fd);
    });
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
        workStarted();
    });
    m_process->start();
    startDVDInputs();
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
    for (const auto &input : std::as_const(m_job.dvdInputs)) {
        QString why;
        auto feeder = DVDTitleFeeder::create(input.discPath, input.title, input.start, input.length, &why);
        if (!feeder) {
            m_feeders.clear();
            return why;
        }
        if (input.argumentIndex >= 0 && input.argumentIndex < m_job.arguments.size())
            m_job.arguments[input.argumentIndex] = QStringLiteral("pipe:%1").arg(feeder->readEnd());
        m_feeders.push_back(std::move(feeder));
    }
    return {};
}

void FFmpegConvertTask::startDVDInputs()
{
    // The worker holds its own read ends now (or failed to start): with ours closed, its end is the
    // pipe's only reader, so its end ends every write.
    const bool running = m_process && m_process->state() != QProcess::NotRunning;
    for (const auto &feeder : m_feeders) {
        feeder->closeReadEnd();
        if (running)
            feeder->start();
    }
}

QString FFmpegConvertTask::endDVDInputs()
{
    // The worker has ended: a feeder is at most one read and one failing write from its end.
    QString failure;
    for (const auto &feeder : m_feeders) {
        feeder->join();
        if (failure.isEmpty())
            failure = feeder->error();
    }
    return failure;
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
    double remain = -1;
    if (block->speed > 0) {
        remain = (m_job.duration - done) / block->speed;
    } else if (fraction > 0) {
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

void FFmpegConvertTask::onFinished(int exitCode, QProcess::ExitStatus status)
{
    updateClock();
    if (m_process)
        onStderr();
    m_pid = 0;
    removeScratch();
    const QString feedFailure = endDVDInputs();
    if (cancelRequested()) {
        removeOutputs();
        workEnded(Cancelled);
        return;
    }
    // A disc that could not be read to the end leaves the worker a shorter input, which it may
    // well convert without complaint.
    if (!feedFailure.isEmpty()) {
        removeOutputs();
        workEnded(Failed, feedFailure);
        return;
    }
    if (status != QProcess::NormalExit || exitCode != 0) {
        removeOutputs();
        const QString fallback = status == QProcess::CrashExit
            ? QStringLiteral("ffmpeg stopped unexpectedly")
            : QStringLiteral("ffmpeg ended with code %1").arg(exitCode);
        workEnded(Failed, reasonFromErrors(fallback));
        return;
    }
    // ffmpeg can end with 0 although writing its output failed (a full disk while it writes the
    // trailer or closes the file): its error lines about the output decide.
    const QString writeError = outputWriteError();
    if (!writeError.isEmpty()) {
        removeOutputs();
        workEnded(Failed, writeError);
        return;
    }
    const QFileInfo written(m_job.temporaryOutput);
    if (!written.exists() || written.size() == 0) {
        removeOutputs();
        workEnded(Failed, reasonFromErrors(QStringLiteral("ffmpeg wrote no output")));
        return;
    }
    if (::rename(QFile::encodeName(m_job.temporaryOutput).constData(), QFile::encodeName(outputFile()).constData())
        != 0) {
        const int code = errno;
        removeOutputs();
        workEnded(Failed, QStringLiteral("Cannot move the result to %1: %2").arg(outputFile(), errnoText(code)));
        return;
    }
    for (const auto &[temporary, finalPath] : std::as_const(m_job.sideFiles)) {
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(finalPath).constData()) != 0) {
            IM_Logger::error(QStringLiteral("Cannot move %1 to %2: %3").arg(temporary, finalPath, errnoText(errno)));
            QFile::remove(temporary);
        }
    }
    while (m_reportedSources < m_job.sourceEnds.size()) {
        ++m_reportedSources;
        workFinishedOneSource();
    }
    workEnded(Succeeded);
}

void FFmpegConvertTask::onError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return; // the finished signal follows and decides
    endDVDInputs();
    removeScratch();
    removeOutputs();
    if (cancelRequested()) {
        workEnded(Cancelled);
        return;
    }
    workEnded(Failed, QStringLiteral("Cannot start %1: %2").arg(m_process->program(), m_process->errorString()));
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
    if (m_probing) {
        m_probing = false;
        workEnded(Cancelled);
        return;
    }
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // SIGKILL ends a stopped process as well; the finished signal then reports the cancel.
        signalGroup(SIGKILL);
        return;
    }
    removeOutputs();
    workEnded(Cancelled);
}

void FFmpegConvertTask::waitForWork()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(10000);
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
