#pragma once

#include "MpvSound.h"

#include <QString>

// The sound "Finished" that ends a conversion run: resources/sounds/Finished.wav. It is played by the
// desktop's sound player program (PipeWire's, PulseAudio's or ALSA's, whichever is installed) in a
// process of its own that ends with the application, else through libmpv on a worker thread; nothing
// waits for it. Call on the main thread. Without the file nothing is played; without any audio output
// that is logged.
class FinishedSound
{
public:
    static QString soundFile();
    // True when the sound was started (by a program or through libmpv). mpvOptions: extra libmpv
    // options for the second way (tests choose the audio output with them).
    static bool play(const MpvSound::Options &mpvOptions = {});
};
