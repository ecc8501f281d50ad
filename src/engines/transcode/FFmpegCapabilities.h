#pragma once

#include <QSet>
#include <QString>

#include <memory>
#include <mutex>

// What the ffmpeg program the engine starts can do: its path, the encoders it was built with and
// whether a VAAPI device is there to encode on. Asked once (the program is run with an argument list
// the first time an answer is needed) and kept for the process; tests install their own answers.
class FFmpegCapabilities
{
public:
    // The program: the one set with setProgram(), else "ffmpeg" beside the application's executable,
    // else "ffmpeg" on PATH. Empty when none is found.
    static QString program();
    static void setProgram(const QString &path);

    // True when the program has an encoder of that name ("libx264").
    static bool hasEncoder(const QString &name);
    // The first encoder of the list the program has; empty when it has none.
    static QString firstAvailable(const QStringList &encoders);
    // True when a VAAPI render node exists and the program can open it with that encoder.
    static bool hasVaapiEncoder(const QString &name);
    static QString vaapiDevice();

    // Replaces the answers (tests): the encoders the program "has" and whether VAAPI works.
    static void overrideForTesting(const QSet<QString> &encoders, bool vaapi);
    // Returns to asking the program.
    static void resetForTesting();

    // Starts the one query in the background so that the first real question does not wait for it.
    static void warmUp();

private:
    struct State;
    // Shared so that a background query keeps the answers alive even if the process tears them
    // down while it runs.
    static const std::shared_ptr<State> &sharedState();
    static QString programOf(State &s);
    static bool hasEncoderIn(State &s, const QString &name);
    static bool hasVaapiEncoderIn(State &s, const QString &name);
    static void ensureLoaded(State &s, const QString &exe);
};
