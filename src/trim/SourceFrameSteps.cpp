#include "SourceFrameSteps.h"

#include "TimelineTime.h"

#include <algorithm>
#include <cmath>

namespace SourceFrameSteps {

namespace {

// The timeline's length of a piece, as the timeline counts it.
qint64 lengthMs(const Piece &p)
{
    return TimelineTime::toMs(p.end - p.start);
}

// The timeline time whose picture is the frame starting at source time s within piece p: the
// millisecond at or just before s, so that no earlier frame starts between them.
qint64 timeOf(const Piece &p, double s)
{
    const double ms = std::floor((s - p.start) * 1000.0);
    return p.position + std::clamp<qint64>(qint64(ms), 0, std::max<qint64>(0, lengthMs(p)));
}

} // namespace

std::optional<FrameGrid> gridOf(const IM_MediaItem &item)
{
    if (!item.hasVideo())
        return std::nullopt;
    // The rate the rest of the window counts with (the chosen picture stream's), from the file's time
    // line's start, which is its first picture.
    const double rate = item.mediaInfo().frameRate;
    if (!(rate >= 1 && rate <= 1000)) // no picture has such a rate: a prober's guess, not a grid
        return std::nullopt;
    return FrameGrid {0.0, 1.0 / rate};
}

qint64 step(const QList<Piece> &pieces, const FrameGrid &grid, qint64 ms, int direction, bool afterSeek)
{
    if (pieces.isEmpty() || direction == 0 || !(grid.duration > 0))
        return ms;
    // The piece that holds ms; the last one holds the timeline's end.
    qsizetype i = 0;
    while (i + 1 < pieces.size() && ms >= pieces.at(i + 1).position)
        ++i;
    const Piece &p = pieces.at(i);
    const double real = p.start + double(std::max<qint64>(0, ms - p.position)) / 1000.0;
    // Frame times and piece bounds are compared as the conversion compares them, to the microsecond;
    // a paused playback's time is its frame's start cut to the millisecond, so it is read with a
    // millisecond of slack.
    const double edge = 1e-6 / grid.duration;
    const double slack = 0.001 / grid.duration + 1e-9;
    const double at = (real - grid.first) / grid.duration;
    const double near = std::max(0.0, afterSeek ? std::ceil(at - edge) : std::floor(at + slack));
    const auto frameStart = [&](double k) { return grid.first + k * grid.duration; };
    // The frames a piece keeps: from the first starting at or after its start to the last starting
    // before its end.
    const auto firstOf
        = [&](const Piece &q) { return std::max(0.0, std::ceil((q.start - grid.first) / grid.duration - edge)); };
    const auto lastOf = [&](const Piece &q) {
        return std::max(firstOf(q), std::ceil((q.end - grid.first) / grid.duration - edge) - 1);
    };

    // Within the piece: before its first frame the picture is that frame, past its end its last.
    const double shown = std::clamp(near, firstOf(p), lastOf(p));
    if (direction > 0) {
        const double next = shown + 1;
        if (next <= lastOf(p))
            return timeOf(p, frameStart(next));
        return i + 1 < pieces.size() ? pieces.at(i + 1).position : ms;
    }
    const double previous = shown - 1;
    if (previous >= firstOf(p))
        return timeOf(p, frameStart(previous));
    if (i == 0)
        return ms;
    const Piece &before = pieces.at(i - 1);
    return timeOf(before, frameStart(lastOf(before)));
}

} // namespace SourceFrameSteps
