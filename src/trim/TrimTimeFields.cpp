#include "TrimTimeFields.h"

#include <algorithm>
#include <cmath>

TrimTimeFields TrimTimeFields::fromSeconds(double t)
{
    TrimTimeFields f;
    if (!std::isfinite(t))
        return f;
    const int s = int(std::trunc(std::clamp(t, -2e9, 2e9)));
    f.hours = s / 3600;
    f.minutes = (s - f.hours * 3600) / 60;
    f.seconds = s - (s / 60) * 60;
    f.frames = int(qint64(std::trunc(t * 1000)) % 1000) / 40;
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

QString TrimTimeFields::twoDigits(int value)
{
    return QString::asprintf("%02d", value);
}
