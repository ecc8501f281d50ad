#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>

// A source's time line and its container's clock. Sections, seeks and cues are given in seconds on
// the source's time line, which starts at the file's first picture (see FFmpeg::timeLineStart), not
// at a subtitle or sound stamped ahead of it; its streams' timestamps are on the container's clock,
// where that start may lie anywhere: hours in, or below zero for a transport stream whose 33-bit
// clock wraps inside the file (the demuxer then gives the times before the wrap as negative ones, so
// that the clock runs on). A time moves from one to the other by the file's start alone and is never
// clamped: a negative time on the container's clock is a real one, and clamping it to zero would move
// a section onto pictures it does not hold.
class SourceClock
{
public:
    explicit SourceClock(double fileStart = 0);
    // The clock of an opened file (its start as found once its streams are known).
    static SourceClock of(const AVFormatContext &format);

    double fileStart() const { return m_fileStart; }

    // Seconds on the source's time line to seconds on the container's clock, and back.
    double toContainer(double seconds) const { return m_fileStart + seconds; }
    double fromContainer(double seconds) const { return seconds - m_fileStart; }

    // In the units a seek of the whole file takes (AV_TIME_BASE).
    std::int64_t toContainerTicks(double seconds) const;
    // In a stream's own time base.
    std::int64_t toStream(double seconds, AVRational timeBase) const;
    // A stream's timestamp on the source's time line.
    double fromStream(std::int64_t timestamp, AVRational timeBase) const;

private:
    SourceClock(double fileStart, std::int64_t startTicks);

    double m_fileStart = 0;
    std::int64_t m_startTicks = 0; // the start as the container states it, in AV_TIME_BASE units
};
