#pragma once

#include <QString>

// The sound "Finished" that ends a conversion run: resources/sounds/Finished.wav, played by the
// desktop's sound player program (PipeWire's, PulseAudio's or ALSA's, whichever is installed) in a
// process of its own, so nothing waits for it. Without a player or the file, nothing is played.
class FinishedSound
{
public:
    static QString soundFile();
    // True when a player was started.
    static bool play();
};
