#pragma once

#include <QtGlobal>

#include <cmath>

// The timeline counts signed milliseconds; trim sections count seconds as double.
namespace TimelineTime {

// The shortest clip and the grid of times taken from a pixel.
inline constexpr qint64 kMinClipMs = 40;

// Seconds to milliseconds, truncated toward zero (non-finite values give 0).
inline qint64 toMs(double seconds)
{
    const double ms = seconds * 1000.0;
    return std::isfinite(ms) ? qint64(std::trunc(ms)) : 0;
}
inline double toSeconds(qint64 ms)
{
    return double(ms) / 1000.0;
}

} // namespace TimelineTime
