/*
 * Finds the ffmpeg program and answers which encoders it has and which VAAPI encoders really run,
 * keeping the answers in one process-wide State. The encoder list is filled on first demand, from
 * the linked codec library or from the program's own listing. VAAPI support is settled per encoder
 * by a short trial encode, made only when a render node exists and the encoder is listed. The
 * mutex is not recursive, so the program path is fetched before locking for the list, and a trial
 * runs unlocked.
 */
#include "FFmpegCapabilities.h"

#include "ChildProcessLifetime.h"
#include "GlobalQueue.h"
#include "IM_Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
}

struct FFmpegCapabilities::State
{
    std::mutex mutex;
    QString program;
    // Means the query was attempted, not that it succeeded: after a failure the set stays empty
    // and is not filled again until setProgram() or resetForTesting() clears this flag.
    bool loaded = false;
    QSet<QString> encoders;
    // While this holds a value, neither the encoder query nor a VAAPI trial runs; unset means real
    // answers.
    std::optional<bool> vaapiOverride;
    QSet<QString> vaapiWorking; // encoders that opened the device
    QSet<QString> vaapiFailed;
};

const std::shared_ptr<FFmpegCapabilities::State> &FFmpegCapabilities::sharedState()
{
    static const std::shared_ptr<State> s = std::make_shared<State>();
    return s;
}

QString FFmpegCapabilities::program()
{
    return programOf(*sharedState());
}

// Searches with the mutex released and locks again to store the result. An empty result is not
// remembered, so a later call searches again.
QString FFmpegCapabilities::programOf(State &s)
{
    {
        std::lock_guard lock(s.mutex);
        if (!s.program.isEmpty())
            return s.program;
    }
    QString found;
    if (QCoreApplication::instance()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ffmpeg"));
        if (QFileInfo(beside).isExecutable())
            found = beside;
    }
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    std::lock_guard lock(s.mutex);
    // Another thread may have stored a path during the search; that one stays, so callers agree on
    // one program.
    if (s.program.isEmpty())
        s.program = found;
    return s.program;
}

void FFmpegCapabilities::setProgram(const QString &path)
{
    auto &s = *sharedState();
    std::lock_guard lock(s.mutex);
    s.program = path;
    // The answers belong to the previous program, so they are dropped with it.
    s.loaded = false;
    s.encoders.clear();
    s.vaapiWorking.clear();
    s.vaapiFailed.clear();
}

void FFmpegCapabilities::ensureLoaded(State &s, const QString &exe)
{
    // Called with s.mutex held; the query runs once.
    if (s.loaded)
        return;
    // Set before the query so that each failing return below also counts as the one attempt.
    s.loaded = true;
    if (exe.isEmpty()) {
        IM_Logger::error(QStringLiteral("FFmpegCapabilities: no ffmpeg program found"));
        return;
    }
    // The distribution's program is built from the same sources as the codec library this process
    // links (its package requires that exact library version): ask the library, which is instant.
    // Any other program is asked itself.
    if (QFileInfo(exe).canonicalFilePath().startsWith(QLatin1String("/usr/bin/"))) {
        void *cursor = nullptr;
        // The iteration yields decoders as well, hence the filter.
        while (const AVCodec *codec = av_codec_iterate(&cursor)) {
            if (av_codec_is_encoder(codec))
                s.encoders.insert(QString::fromLatin1(codec->name));
        }
        return;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    endWithThisProcess(process);
    process.start(exe, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
    // The caller's lock is held throughout, so other threads asking about encoders wait here too,
    // instead of starting a second query.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(1000);
        IM_Logger::error(QStringLiteral("FFmpegCapabilities: %1 -encoders did not answer").arg(exe));
        return;
    }
    // Lines look like " V....D libx264              libx264 H.264 / AVC ..." after a "------" rule.
    bool inList = false;
    const auto lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const auto &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("------"))) {
            inList = true;
            continue;
        }
        // The legend above the rule has the same shape: "V..... = Video" would otherwise add an
        // encoder named "=".
        if (!inList || trimmed.isEmpty())
            continue;
        const auto parts = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The example line splits into "V....D", six flag characters, and "libx264", the name that
        // is stored.
        if (parts.size() >= 2 && parts.at(0).size() == 6)
            s.encoders.insert(parts.at(1));
    }
}

bool FFmpegCapabilities::hasEncoder(const QString &name)
{
    return hasEncoderIn(*sharedState(), name);
}

bool FFmpegCapabilities::hasEncoderIn(State &s, const QString &name)
{
    const QString exe = programOf(s);
    std::lock_guard lock(s.mutex);
    if (!s.vaapiOverride.has_value())
        ensureLoaded(s, exe);
    return s.encoders.contains(name);
}

QString FFmpegCapabilities::firstAvailable(const QStringList &encoders)
{
    // The list's order is the preference: an earlier name wins over a later one that is also
    // present.
    for (const auto &name : encoders) {
        if (hasEncoder(name))
            return name;
    }
    return {};
}

QString FFmpegCapabilities::vaapiDevice()
{
    const QDir dri(QStringLiteral("/dev/dri"));
    // Device nodes are not regular files, so QDir::System is needed to list them. Sorting by name
    // makes the choice repeatable: renderD128 comes before renderD129.
    const auto nodes = dri.entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files, QDir::Name);
    return nodes.isEmpty() ? QString() : dri.filePath(nodes.first());
}

bool FFmpegCapabilities::hasVaapiEncoder(const QString &name)
{
    return hasVaapiEncoderIn(*sharedState(), name);
}

bool FFmpegCapabilities::hasVaapiEncoderIn(State &s, const QString &name)
{
    if (name.isEmpty())
        return false;
    {
        std::lock_guard lock(s.mutex);
        // The override replaces the trial but not the list: the encoder must still be among those
        // installed.
        if (s.vaapiOverride.has_value())
            return *s.vaapiOverride && s.encoders.contains(name);
        if (s.vaapiWorking.contains(name))
            return true;
        if (s.vaapiFailed.contains(name))
            return false;
    }
    // Two threads asking about the same new name may both get here and each run a trial.
    const QString device = vaapiDevice();
    bool works = false;
    if (!device.isEmpty() && hasEncoderIn(s, name)) {
        // A device node alone does not prove the driver can encode: open it with a tiny job.
        QProcess process;
        endWithThisProcess(process);
        process.start(programOf(s),
                      {QStringLiteral("-hide_banner"), QStringLiteral("-v"), QStringLiteral("error"),
                       QStringLiteral("-init_hw_device"), QStringLiteral("vaapi=va:") + device, QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=s=256x144:d=0.2"),
                       QStringLiteral("-vf"), QStringLiteral("format=nv12,hwupload"),
                       QStringLiteral("-filter_hw_device"), QStringLiteral("va"), QStringLiteral("-c:v"), name,
                       QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
        // A program that fails to start, crashes, exits non-zero or takes over 15 seconds counts
        // as not working.
        works
            = process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
    }
    // Failures are remembered as well, a timeout included, so a slow or broken driver costs one
    // wait per encoder and not one per conversion.
    std::lock_guard lock(s.mutex);
    (works ? s.vaapiWorking : s.vaapiFailed).insert(name);
    return works;
}

void FFmpegCapabilities::overrideForTesting(const QSet<QString> &encoders, bool vaapi)
{
    auto &s = *sharedState();
    std::lock_guard lock(s.mutex);
    s.encoders = encoders;
    s.loaded = true;
    s.vaapiOverride = vaapi;
}

void FFmpegCapabilities::resetForTesting()
{
    // The program path is kept; only the answers are forgotten.
    auto &s = *sharedState();
    std::lock_guard lock(s.mutex);
    s.encoders.clear();
    s.loaded = false;
    s.vaapiOverride.reset();
    s.vaapiWorking.clear();
    s.vaapiFailed.clear();
}

void FFmpegCapabilities::warmUp()
{
    // The job holds the answers it fills in: it may still run while the process exits.
    GlobalQueue::async([state = sharedState()] {
        // The result is ignored: the call is made to fill the encoder list, which the trials below
        // consult.
        hasEncoderIn(*state, QStringLiteral("libx264"));
        // Opening a hardware device takes a moment: learn it now rather than at the first conversion.
        if (!vaapiDevice().isEmpty()) {
            hasVaapiEncoderIn(*state, QStringLiteral("h264_vaapi"));
            hasVaapiEncoderIn(*state, QStringLiteral("hevc_vaapi"));
        }
    });
}
