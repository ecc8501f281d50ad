#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

// A short sound file played through libmpv: no window, no picture, no user configuration. Used where
// the desktop has no sound player program, since the application links libmpv for its player anyway.
class MpvSound
{
public:
    enum class Outcome {
        Played, // to its end
        NoAudioOutput, // no audio device or sound server could be opened
        Failed, // the file could not be played, or took too long
    };
    using Options = std::vector<std::pair<QByteArray, QByteArray>>;

    // Plays the file to its end and answers how it went. It waits for the sound (at most
    // timeoutMs): call it on a worker thread. options are extra mpv options ("ao" and the like).
    static Outcome playNow(const QString &path, const Options &options = {}, int timeoutMs = 60000);

    // Plays the file on a worker thread of the global pool and returns at once; the outcome is
    // logged (a missing audio output too) and then handed to done, on that worker thread. False when
    // the pool takes no more work (the application is quitting).
    static bool play(const QString &path, std::function<void(Outcome)> done = {}, const Options &options = {});
};
