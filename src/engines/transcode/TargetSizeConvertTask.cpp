#include "TargetSizeConvertTask.h"

#include "AtomicFile.h"
#include "ConvertArgumentBuilder.h"
#include "ConvertFailureText.h"
#include "FFmpegCapabilities.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"
#include "IM_MediaItem.h"
#include "LosslessDecision.h"
#include "MainThread.h"
#include "OutputPlacer.h"
#include "SubtitleCutFeeder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The size the runs aim at, inside the accepted band.
constexpr double kGoal = 0.99;

} // namespace

std::shared_ptr<TargetSizeConvertTask> TargetSizeConvertTask::create(IM_MediaItemPtr item, const QString &outputFile,
                                                                     qint64 targetBytes)
{
    if (!item || outputFile.isEmpty())
        return {};
    return makeShared(new TargetSizeConvertTask(std::move(item), outputFile, targetBytes));
}

TargetSizeConvertTask::TargetSizeConvertTask(IM_MediaItemPtr item, const QString &outputFile, qint64 targetBytes)
    : IM_ConvertTask(std::move(item), outputFile)
    , m_target(targetBytes)
{
}

TargetSizeConvertTask::~TargetSizeConvertTask()
{
    m_placer.wait(); // the output is being put in place: a finished result stays
    *m_stopPreparing = true;
    if (m_preparing.valid())
        m_preparing.wait(); // stops at its next read; its scratch files are removed below
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(3000);
    }
    if (!m_ended)
        removeTemporaries();
}

qint64 TargetSizeConvertTask::nextBitRate(const QList<Attempt> &attempts, qint64 target, qint64 fixedBytes,
                                          double seconds)
{
    const double goal = kGoal * double(target);
    if (attempts.isEmpty()) {
        if (!(seconds > 0))
            return 0;
        return std::max<qint64>(1000, qint64((goal - double(fixedBytes)) * 8.0 / seconds));
    }
    const Attempt &last = attempts.last();
    double next = 0;
    if (attempts.size() >= 2) {
        const Attempt &before = attempts.at(attempts.size() - 2);
        const double slope = double(last.bytes - before.bytes) / double(last.bitRate - before.bitRate);
        if (last.bitRate != before.bitRate && slope > 0)
            next = double(last.bitRate) + (goal - double(last.bytes)) / slope;
    }
    if (!(next > 0)) {
        // The video's share of the file scales with its rate; the rest stays.
        const double video = double(last.bytes - fixedBytes);
        next = video > 0 ? double(last.bitRate) * (goal - double(fixedBytes)) / video : double(last.bitRate) / 2;
    }
    next = std::clamp(next, double(last.bitRate) / 4.0, double(last.bitRate) * 4.0);
    return std::max<qint64>(1000, qint64(next));
}

void TargetSizeConvertTask::capAudioRate(IM_MediaItem &item)
{
    // Sound encoded at more than the source carries gains nothing, and its bytes would be taken from
    // the picture.
    if (item.mediaInfo().audioCopied)
        return;
    const ZQStreamInfo *stream = LosslessDecision::selectedAudioStream(item);
    auto &audio = item.encodeParam()->AudioParam;
    if (stream && stream->bitRate > 0 && audio.AudioBitrate > stream->bitRate) {
        // Rounded up to the kbit/s the encoders are set in.
        audio.AudioBitrate = int(std::min<qint64>((stream->bitRate + 999) / 1000 * 1000, audio.AudioBitrate));
    }
}

void TargetSizeConvertTask::beginWork()
{
    const IM_MediaItemPtr item = mediaItem();
    if (!item) {
        finish(Failed, QStringLiteral("No media item"));
        return;
    }
    if (!m_seeks) {
        const QList<SourceSeek::Request> requests = ConvertArgumentBuilder::seekRequests(*item);
        const QList<SubpictureTally::Request> tracks = ConvertArgumentBuilder::subpictureRequests(*item);
        if (!requests.isEmpty() || !tracks.isEmpty()) {
            lookForSeeks(requests, tracks);
            return;
        }
    }
    capAudioRate(*item);
    ConvertOptions options;
    options.seeks = m_seeks.value_or(QList<SourceSeek::Found>());
    options.subpictures = m_subpictures;
    options.accelerateDisabled = true; // hardware encoders have no second pass
    options.smartCut = false; // a size is reached by encoding all of the picture
    options.httpMp4Repair = httpMp4Repair();
    options.keepMetadata = m_keepMetadata;
    options.keepChapters = m_keepChapters;
    // Held before any file of the run is made, so that another instance's start leaves them all.
    m_run = TemporaryRun::begin();
    options.tag = m_run.tag();
    const ConvertJob job = ConvertArgumentBuilder::build(*item, outputFile(), options);
    if (!job.isValid()) {
        finish(Failed, job.error.isEmpty() ? QStringLiteral("No conversion could be built") : job.error);
        return;
    }
    m_args = job.arguments;
    m_temporary = job.temporaryOutput;
    m_duration = job.duration;
    const tagEncodeParamEx effective = ConvertArgumentBuilder::effectiveParam(*item);
    m_placement = OutputPlacer::requestFor(*item, job, outputFile(), effective, m_keepMetadata);
    const bool audio = effective.AudioDisable == 0 && item->hasAudio();
    m_fixedAudioRate = audio ? std::max<qint64>(effective.AudioParam.AudioBitrate, 0) : 0;
    for (const auto &[path, bytes] : job.scratchContents) {
        QString why;
        m_scratch << path;
        if (!writeFileAtomically(path, bytes, &why)) {
            finish(Failed, QStringLiteral("Cannot write %1: %2").arg(path, why));
            return;
        }
    }
    m_scratch << job.scratchFiles;
    if (!job.dvdInputs.isEmpty() || !job.stereoInputs.isEmpty() || !job.smartCutInputs.isEmpty()) {
        finish(Failed, QStringLiteral("This source cannot be compressed"));
        return;
    }
    if (job.subtitleCutInputs.isEmpty() && m_placement.tagSource.isEmpty() && !m_placement.tags)
        planRuns();
    else
        prepare(job.subtitleCutInputs);
}

void TargetSizeConvertTask::prepare(const QList<SubtitleCutInput> &inputs)
{
    // Every run reads the cut subtitle tracks again: they are cut once, as a plain trim cuts them,
    // into scratch files the runs read in place of the pipes (off the main thread: the source is read
    // to its end). What the placing adds (a cover can outweigh a short clip) is measured there too.
    QList<QPair<SubtitleCutInput, QString>> files;
    const QFileInfo output(outputFile());
    for (const SubtitleCutInput &input : inputs) {
        const QString name = QStringLiteral("%1/%2-subtitle%3.%4")
                                 .arg(output.absolutePath(), output.completeBaseName())
                                 .arg(files.size() + 1)
                                 .arg(input.picture || input.styled ? QStringLiteral("mkv") : QStringLiteral("vtt"));
        const QString path = ConvertArgumentBuilder::temporaryPathFor(name, m_run.tag());
        m_scratch << path;
        files.append({input, path});
    }
    auto promise = std::make_shared<std::promise<Prepared>>();
    m_preparing = promise->get_future().share();
    auto job = [promise, files, stop = m_stopPreparing, placement = m_placement, weak = weak_from_this()] {
        Prepared prepared;
        prepared.addedBytes = OutputPlacer::addedBytes(placement);
        QString &failure = prepared.failure;
        for (const auto &[input, path] : files) {
            QByteArray document;
            failure = SubtitleCutFeeder::cutDocument(input, stop, &document);
            if (failure.isEmpty() && !stop->load() && !writeFileAtomically(path, document, &failure))
                failure = QStringLiteral("Cannot write %1: %2").arg(path, failure);
            if (!failure.isEmpty() || stop->load())
                break;
        }
        promise->set_value(prepared);
        dispatchOnMainThread([weak] {
            if (auto self = weak.lock())
                static_cast<TargetSizeConvertTask *>(self.get())->endPreparing();
        });
    };
    for (const auto &[input, path] : std::as_const(files))
        m_args[input.argumentIndex] = path;
    if (!GlobalQueue::async(job))
        job();
}

void TargetSizeConvertTask::lookForSeeks(const QList<SourceSeek::Request> &requests,
                                         const QList<SubpictureTally::Request> &tracks)
{
    auto promise = std::make_shared<std::promise<Prepared>>();
    m_preparing = promise->get_future().share();
    auto job = [promise, requests, tracks, stop = m_stopPreparing, weak = weak_from_this()] {
        Prepared prepared;
        prepared.seeks = SourceSeek::find(requests, stop);
        prepared.subpictures = SubpictureTally::count(tracks, stop);
        promise->set_value(prepared);
        dispatchOnMainThread([weak] {
            if (auto self = weak.lock())
                static_cast<TargetSizeConvertTask *>(self.get())->endPreparing();
        });
    };
    if (!GlobalQueue::async(job))
        job();
}

void TargetSizeConvertTask::endPreparing()
{
    if (!m_preparing.valid())
        return; // a wait for the end took it already
    QString failure;
    std::optional<QList<SourceSeek::Found>> seeks;
    try {
        const Prepared &prepared = m_preparing.get();
        failure = prepared.failure;
        m_addedBytes = prepared.addedBytes;
        seeks = prepared.seeks;
        if (seeks)
            m_subpictures = prepared.subpictures;
    } catch (const std::future_error &) {
        failure = QStringLiteral("The engine stopped before the subtitles were cut");
    }
    m_preparing = {};
    if (cancelRequested()) {
        finish(Cancelled);
    } else if (!failure.isEmpty()) {
        finish(Failed, failure);
    } else if (seeks) {
        m_seeks = std::move(seeks);
        beginWork();
    } else {
        planRuns();
    }
}

void TargetSizeConvertTask::planRuns()
{
    m_tailIndex = int(m_args.size()) - 3;
    const bool plainTail
        = m_tailIndex > 0 && m_args.at(m_tailIndex) == QLatin1String("-f") && m_args.last() == m_temporary;
    const int rateFlag = int(m_args.indexOf(QStringLiteral("-b:v")));
    const int encoderFlag = int(m_args.indexOf(QStringLiteral("-c:v")));
    const bool passes = plainTail && rateFlag > 0 && rateFlag + 1 < m_tailIndex && encoderFlag > 0
        && m_args.value(encoderFlag + 1) == QLatin1String("libx264") && m_duration > 0 && m_target > 0;
    if (!passes) {
        runStage(Stage::Single);
        return;
    }
    m_bitRateIndex = rateFlag + 1;
    // A rate ceiling of the format would stop the runs from reaching the size: the size rules here.
    for (const QString &flag : {QStringLiteral("-maxrate"), QStringLiteral("-bufsize")}) {
        const int at = int(m_args.indexOf(flag));
        if (at > 0 && at + 1 < m_tailIndex) {
            m_args.remove(at, 2);
            m_tailIndex -= 2;
            if (m_bitRateIndex > at)
                m_bitRateIndex -= 2;
        }
    }
    m_fixedBytes = qint64(double(m_fixedAudioRate) * m_duration / 8.0) + m_addedBytes;
    // Named after the run's temporary, so that the statistics are the run's files too (see TemporaryRun).
    m_passLog = m_temporary + QStringLiteral(".passlog");
    m_bitRate = nextBitRate({}, m_target, m_fixedBytes, m_duration);
    runStage(Stage::FirstPass);
}

QStringList TargetSizeConvertTask::stageArguments(Stage stage) const
{
    if (stage == Stage::Single)
        return m_args;
    QStringList args = m_args.mid(0, m_tailIndex);
    args[m_bitRateIndex] = QString::number(m_bitRate);
    const bool first = stage == Stage::FirstPass;
    args << QStringLiteral("-pass") << (first ? QStringLiteral("1") : QStringLiteral("2"))
         << QStringLiteral("-passlogfile") << m_passLog;
    if (first) {
        // The first pass only gathers statistics, without sound. It still writes through the output's
        // own muxer (into the file the next pass replaces): the muxer decides whether frames are
        // duplicated or dropped to a constant rate, and a second pass that encodes one frame more
        // than the first (a source starting after its sound, or a timestamp gap where it was cut
        // short) breaks off with incomplete statistics.
        args << QStringLiteral("-an");
        // Moving the index to the front is wasted on that file.
        const int flags = int(args.indexOf(QStringLiteral("-movflags")));
        if (flags > 0)
            args.remove(flags, 2);
    }
    args << m_args.mid(m_tailIndex);
    return args;
}

void TargetSizeConvertTask::runStage(Stage stage)
{
    m_stage = stage;
    const QString program = FFmpegCapabilities::program();
    if (program.isEmpty()) {
        finish(Failed, QStringLiteral("No ffmpeg program was found"));
        return;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(stageArguments(stage));
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setChildProcessModifier([parent = ::getpid()] {
        // Its own process group (pause and cancel reach all of it), and killed with the app.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    m_parser = {};
    m_errors.clear();
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &TargetSizeConvertTask::onOutput);
    connect(m_process.get(), &QProcess::readyReadStandardError, this, [this] {
        m_errors += m_process->readAllStandardError();
        m_errors = m_errors.right(4000);
    });
    connect(m_process.get(), &QProcess::finished, this, &TargetSizeConvertTask::onFinished);
    connect(m_process.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(Failed, QStringLiteral("ffmpeg could not be started"));
    });
    const bool firstRun = m_runs == 0;
    connect(m_process.get(), &QProcess::started, this, [this, firstRun] {
        m_pid = m_process->processId();
        if (state() == Paused)
            ::kill(-pid_t(m_pid), SIGSTOP);
        if (firstRun)
            workStarted();
    });
    ++m_runs;
    IM_Logger::debug(QStringLiteral("ffmpeg %1").arg(m_process->arguments().join(QLatin1Char(' '))));
    m_process->start();
}

void TargetSizeConvertTask::onOutput()
{
    const std::optional<FFmpegProgressParser::Block> block = m_parser.feed(m_process->readAllStandardOutput());
    if (!block || !(m_duration > 0) || block->outTime < 0)
        return;
    const double within = std::clamp(block->outTime / m_duration, 0.0, 1.0);
    // Two passes make the expected work; a correction run adds to it.
    const double runs = m_stage == Stage::Single ? 1.0 : std::max(2.0, double(m_runs));
    const double done = (double(m_runs - 1) + within) / runs;
    workProgress(std::min(done, 0.99), 0);
}

void TargetSizeConvertTask::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_pid = 0;
    if (m_ended)
        return;
    if (cancelRequested()) {
        finish(Cancelled);
        return;
    }
    if (status != QProcess::NormalExit || exitCode != 0) {
        finish(Failed, runFailure(exitCode, status));
        return;
    }
    if (m_stage == Stage::FirstPass) {
        // A first pass that encoded no picture leaves no statistics, and the next would fail on
        // their absence in the encoder's own words.
        if (!firstPassLeftStatistics()) {
            IM_Logger::error(QStringLiteral("compress %1: the first pass encoded no picture").arg(outputFile()));
            finish(Failed, noPictureReason());
            return;
        }
        runStage(Stage::SecondPass);
        return;
    }
    if (m_stage == Stage::SecondPass) {
        // The file as it will be placed, with its cover and tags.
        const qint64 bytes = QFileInfo(m_temporary).size() + m_addedBytes;
        m_sizes << bytes;
        m_attempts << Attempt {m_bitRate, bytes};
        IM_Logger::info(QStringLiteral("compress to %1 bytes: %2 kbit/s gave %3 bytes")
                            .arg(m_target)
                            .arg(m_bitRate / 1000)
                            .arg(bytes));
        const bool inBand = bytes <= m_target && double(bytes) >= kLowerBound * double(m_target);
        if (!inBand && int(m_attempts.size()) < kMaxSecondPasses) {
            m_bitRate = nextBitRate(m_attempts, m_target, m_fixedBytes, m_duration);
            runStage(Stage::SecondPass);
            return;
        }
    }
    placeOutput();
}

void TargetSizeConvertTask::placeOutput()
{
    m_placer.start(m_placement, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            static_cast<TargetSizeConvertTask *>(self.get())->endPlacing();
    });
}

void TargetSizeConvertTask::endPlacing()
{
    const auto result = m_placer.take();
    if (!result)
        return; // a wait for the end took it already
    if (result->cancelled)
        finish(Cancelled);
    else if (!result->error.isEmpty())
        finish(Failed, result->error);
    else
        finish(Succeeded, result->note); // in place: finished, whatever was asked meanwhile
}

void TargetSizeConvertTask::finish(State state, const QString &reason)
{
    if (m_ended)
        return;
    m_ended = true;
    removeTemporaries();
    m_run.end();
    if (state == Succeeded)
        workProgress(1.0, 0);
    workEnded(state, reason);
}

QString TargetSizeConvertTask::passStatistics() const
{
    // ffmpeg names the statistics of the picture (the output's first stream) after the prefix.
    return m_passLog + QStringLiteral("-0.log");
}

bool TargetSizeConvertTask::firstPassLeftStatistics() const
{
    // Whatever number ffmpeg gave the picture's stream.
    const QFileInfo prefix(m_passLog);
    const QFileInfoList logs
        = QDir(prefix.absolutePath())
              .entryInfoList({prefix.fileName() + QStringLiteral("-*.log")}, QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(logs.cbegin(), logs.cend(), [](const QFileInfo &log) { return log.size() > 0; });
}

QString TargetSizeConvertTask::noPictureReason()
{
    return QStringLiteral("The video could not be compressed: no picture of the source could be read for it");
}

QString TargetSizeConvertTask::runFailure(int exitCode, QProcess::ExitStatus status) const
{
    // ffmpeg's lines name its own parts ("ratecontrol_init: can't open stats file"): they go to the
    // log, and the row says what failed.
    const QString lines = QString::fromUtf8(m_errors).trimmed();
    IM_Logger::error(QStringLiteral("compress %1: ffmpeg ended with status %2%3: %4")
                         .arg(outputFile())
                         .arg(exitCode)
                         .arg(status == QProcess::CrashExit ? QStringLiteral(" (crashed)") : QString(), lines));
    if (ConvertFailureText::isOutOfSpace(lines))
        return QStringLiteral("The video could not be compressed: the disk is full");
    if (m_stage == Stage::SecondPass && !firstPassLeftStatistics())
        return noPictureReason();
    return status == QProcess::CrashExit
        ? QStringLiteral("The video could not be compressed: ffmpeg stopped unexpectedly")
        : QStringLiteral("The video could not be compressed: ffmpeg could not encode the source (its message is in "
                         "the log)");
}

void TargetSizeConvertTask::removeTemporaries()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    if (!m_passLog.isEmpty()) {
        const QString statistics = passStatistics();
        QFile::remove(statistics);
        QFile::remove(statistics + QStringLiteral(".mbtree"));
        QFile::remove(statistics + QStringLiteral(".temp"));
        QFile::remove(statistics + QStringLiteral(".mbtree.temp"));
    }
    for (const QString &path : std::as_const(m_scratch))
        QFile::remove(path);
}

void TargetSizeConvertTask::pauseWork()
{
    if (m_pid > 0)
        ::kill(-pid_t(m_pid), SIGSTOP);
}

void TargetSizeConvertTask::resumeWork()
{
    if (m_pid > 0)
        ::kill(-pid_t(m_pid), SIGCONT);
}

void TargetSizeConvertTask::cancelWork()
{
    if (m_placer.isPlacing()) {
        m_placer.cancel(); // honoured unless the output has its name already; its end reports
        return;
    }
    if (m_preparing.valid()) {
        *m_stopPreparing = true; // the end of the preparing reports the cancel
        return;
    }
    if (m_process && m_process->state() != QProcess::NotRunning) {
        if (m_pid > 0) {
            ::kill(-pid_t(m_pid), SIGCONT);
            ::kill(-pid_t(m_pid), SIGKILL);
        } else {
            m_process->kill();
        }
        return; // onFinished reports the cancel
    }
    finish(Cancelled);
}

void TargetSizeConvertTask::waitForWork()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(10000);
    if (m_preparing.valid()) {
        m_preparing.wait();
        endPreparing();
    }
    if (m_placer.isPlacing()) {
        m_placer.wait();
        endPlacing();
    }
    if (!m_ended)
        finish(Cancelled);
}
