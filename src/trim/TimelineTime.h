#pragma once

#include <QtGlobal>

#include <cmath>

// The timeline counts signed milliseconds; trim sections count seconds as double.
namespace TimelineTime {

// The shortest clip and the grid of times taken from a pixel.
inline constexpr qint64 kMinClipMs = 40;

// Seconds to milliseconds, truncated toward zero (non-finite values give 0). Section times are
// milliseconds kept as seconds, and a whole millisecond may come back a hair short of itself (1.001 s
// is 1000.9999999999999 ms; 13.118 - 9.96 s is 3157.9999999999995 ms): such a hair is no part of the
// time, or a length, a position or a cut would lose a millisecond each time it is read.
inline qint64 toMs(double seconds)
{
    constexpr double kHair = 1e-6; // in ms, far above the rounding of any time a file can hold
    const double ms = seconds * 1000.0;
    if (!std::isfinite(ms))
        return 0;
    return qint64(ms >= 0 ? std::floor(ms + kHair) : -std::floor(-ms + kHair));
}
inline double toSeconds(qint64 ms)
{
    return double(ms) / 1000.0;
}

} // namespace TimelineTime
