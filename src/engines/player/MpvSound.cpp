/*
 * Plays one sound file per call through a libmpv instance created for that call and destroyed
 * before it returns. playNow() sets options, starts the load and then blocks on mpv's event queue
 * until the file ends or the deadline passes, turning the end reason into an Outcome. play() runs
 * the same function on the global queue and hands the outcome on from there, so the two share no
 * state.
 */
#include "MpvSound.h"

#include "GlobalQueue.h"
#include "IM_Logger.h"

#include <QDeadlineTimer>

#include <mpv/client.h>

#include <memory>

namespace {

// Lets unique_ptr own the handle, so that each early return in playNow() also shuts mpv down.
struct MpvHandleDeleter
{
    void operator()(mpv_handle *handle) const { mpv_terminate_destroy(handle); }
};

} // namespace

MpvSound::Outcome MpvSound::playNow(const QString &path, const Options &options, int timeoutMs)
{
    const std::unique_ptr<mpv_handle, MpvHandleDeleter> mpv(mpv_create());
    if (!mpv) {
        IM_Logger::error(QStringLiteral("MpvSound: libmpv could not be created"));
        return Outcome::Failed;
    }
    Options all = {
        {"vid", "no"},          {"vo", "null"},     {"audio-display", "no"},
        {"idle", "no"},         {"terminal", "no"}, {"config", "no"},
        {"load-scripts", "no"}, {"ytdl", "no"},     {"input-default-bindings", "no"},
        {"osc", "no"},
    };
    // The caller's options come after the built-in ones and are set in order, so a caller can
    // override a default such as "vo". A refused option is logged and playback still goes ahead.
    all.insert(all.end(), options.begin(), options.end());
    for (const auto &[name, value] : all) {
        if (mpv_set_option_string(mpv.get(), name.constData(), value.constData()) < 0)
            IM_Logger::error(QStringLiteral("MpvSound: option %1 refused").arg(QString::fromUtf8(name)));
    }
    if (mpv_initialize(mpv.get()) < 0) {
        IM_Logger::error(QStringLiteral("MpvSound: libmpv could not be initialised"));
        return Outcome::Failed;
    }
    const QByteArray file = path.toUtf8();
    const char *command[] = {"loadfile", file.constData(), nullptr};
    if (const int error = mpv_command(mpv.get(), command); error < 0) {
        IM_Logger::error(QStringLiteral("MpvSound: %1: %2").arg(path, QString::fromUtf8(mpv_error_string(error))));
        return Outcome::Failed;
    }
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The wait takes seconds: 1500 ms left gives 1.5. When it times out mpv returns an event
        // of no interest here, and the loop condition then ends the wait.
        const mpv_event *event = mpv_wait_event(mpv.get(), double(deadline.remainingTime()) / 1000.0);
        if (event->event_id == MPV_EVENT_SHUTDOWN)
            break;
        if (event->event_id != MPV_EVENT_END_FILE)
            continue;
        const auto *end = static_cast<const mpv_event_end_file *>(event->data);
        if (end->reason == MPV_END_FILE_REASON_EOF)
            return Outcome::Played;
        if (end->reason == MPV_END_FILE_REASON_ERROR && end->error == MPV_ERROR_AO_INIT_FAILED)
            return Outcome::NoAudioOutput;
        IM_Logger::error(QStringLiteral("MpvSound: %1 could not be played: %2")
                             .arg(path, QString::fromUtf8(mpv_error_string(end->error))));
        return Outcome::Failed;
    }
    IM_Logger::error(QStringLiteral("MpvSound: %1 did not end in time").arg(path));
    return Outcome::Failed;
}

bool MpvSound::play(const QString &path, std::function<void(Outcome)> done, const Options &options)
{
    // The path, callback and options are captured by value because the caller has moved on by the
    // time the worker runs.
    return GlobalQueue::async([path, done = std::move(done), options] {
        const Outcome outcome = playNow(path, options);
        if (outcome == Outcome::NoAudioOutput)
            IM_Logger::info(QStringLiteral("MpvSound: no audio output is available, %1 was not heard").arg(path));
        if (done)
            done(outcome);
    });
}
