/*
 * Moves times between a source's own time line and its container's timestamps by adding or
 * subtracting one start, held both in seconds and in whole AV_TIME_BASE ticks.
 */
#include "SourceClock.h"

#include "FFmpegSupport.h"

#include <cmath>

SourceClock::SourceClock(double fileStart)
    : SourceClock(fileStart, std::llround(fileStart * AV_TIME_BASE))
{
}

SourceClock::SourceClock(double fileStart, std::int64_t startTicks)
    : m_fileStart(fileStart)
    , m_startTicks(startTicks)
{
}

SourceClock SourceClock::of(const AVFormatContext &format)
{
    const std::int64_t start = FFmpeg::timeLineStart(format);
    // Without a known start the two clocks are taken as one, beginning at zero.
    if (start == AV_NOPTS_VALUE)
        return SourceClock();
    return SourceClock(double(start) / AV_TIME_BASE, start);
}

std::int64_t SourceClock::toContainerTicks(double seconds) const
{
    // With a start of 1400000 ticks, 2.5 s becomes 3900000.
    return m_startTicks + std::llround(seconds * AV_TIME_BASE);
}

std::int64_t SourceClock::toStream(double seconds, AVRational timeBase) const
{
    // The start rescaled exactly, so that a time on the stream's own grid stays on it.
    return av_rescale_q(m_startTicks, AV_TIME_BASE_Q, timeBase) + std::llround(seconds / av_q2d(timeBase));
}

double SourceClock::fromStream(std::int64_t timestamp, AVRational timeBase) const
{
    return fromContainer(double(timestamp) * av_q2d(timeBase));
}
