#include "TrimTimeFields.h"

#include "TimelineTime.h"

#include <algorithm>
#include <cmath>

TrimTimeFields TrimTimeFields::fromSeconds(double t)
{
    TrimTimeFields f;
    if (!std::isfinite(t))
        return f;
    // Read as the timeline reads a time: a frame's start that comes a hair short of its millisecond
    // (7.28 s as 7.2799999999999994) is still that frame, as the play head and a cut take it.
    const qint64 ms = TimelineTime::toMs(std::clamp(t, -2e9, 2e9));
    const int s = int(ms / 1000);
    f.hours = s / 3600;
    f.minutes = (s - f.hours * 3600) / 60;
    f.seconds = s - (s / 60) * 60;
    f.frames = int(ms % 1000) / 40;
    return f;
}

TrimTimeFields TrimTimeFields::clamped() const
{
    TrimTimeFields f;
    f.hours = std::clamp(hours, 0, 999);
    f.minutes = std::clamp(minutes, 0, 59);
    f.seconds = std::clamp(seconds, 0, 59);
    f.frames = std::clamp(frames, 0, 24);
    return f;
}

double TrimTimeFields::toSeconds() const
{
    const TrimTimeFields f = clamped();
    return f.hours * 3600.0 + f.minutes * 60.0 + f.seconds + double(float(f.frames) * 40.0f / 1000.0f);
}

qint64 TrimTimeFields::toMs() const
{
    const TrimTimeFields f = clamped();
    return qint64(f.hours) * 3600000 + qint64(f.minutes) * 60000 + qint64(f.seconds) * 1000 + qint64(f.frames) * 40;
}

qint64 TrimTimeFields::stepFrames(qint64 ms, int frames)
{
    constexpr qint64 kFrameMs = 40;
    // Floor division, so a time before 0 still belongs to the frame that contains it.
    const qint64 shown = ms >= 0 ? ms / kFrameMs : -((-ms + kFrameMs - 1) / kFrameMs);
    return (shown + frames) * kFrameMs;
}

QString TrimTimeFields::twoDigits(int value)
{
    return QString::asprintf("%02d", value);
}
