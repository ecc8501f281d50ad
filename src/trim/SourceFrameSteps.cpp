#include "SourceFrameSteps.h"

#include "TimelineTime.h"

#include <algorithm>
#include <cmath>

namespace SourceFrameSteps {

namespace {

// Frame times and piece bounds are compared as the conversion compares them, to the microsecond.
constexpr double kEdge = 1e-6;

// The timeline's length of a piece, as the timeline counts it.
qint64 lengthMs(const Piece &p)
{
    return TimelineTime::toMs(p.end - p.start);
}

// The timeline time whose picture is the frame starting at source time s within piece p: the
// millisecond at or just before s, so that no earlier frame starts between them. A start read from
// the file's clock, moved by a time line start kept to the microsecond, may come out a hair short of
// the millisecond it lies on: it is still on it.
qint64 timeOf(const Piece &p, double s)
{
    const double ms = std::floor((s - p.start + kEdge) * 1000.0);
    return p.position + std::clamp<qint64>(qint64(ms), 0, std::max<qint64>(0, lengthMs(p)));
}

// The piece that holds a timeline time; the last one holds the timeline's end.
qsizetype pieceAt(const QList<Piece> &pieces, qint64 ms)
{
    qsizetype i = 0;
    while (i + 1 < pieces.size() && ms >= pieces.at(i + 1).position)
        ++i;
    return i;
}

double sourceTime(const Piece &p, qint64 ms)
{
    return p.start + double(std::max<qint64>(0, ms - p.position)) / 1000.0;
}

// The frames a piece keeps: from the first starting at or after its start to the last starting
// before its end.
qint64 firstOfPiece(const Frames &frames, const Piece &p)
{
    return frames.firstFrom(p.start);
}

qint64 lastOfPiece(const Frames &frames, const Piece &p)
{
    return std::max(firstOfPiece(frames, p), frames.firstFrom(p.end) - 1);
}

} // namespace

Frames::Frames(FrameGrid grid)
    : m_grid(grid)
{
}

Frames::Frames(std::shared_ptr<const std::vector<double>> starts)
    : m_starts(std::move(starts))
{
}

bool Frames::isEmpty() const
{
    return m_starts ? m_starts->empty() : !(m_grid.duration > 0);
}

double Frames::start(qint64 k) const
{
    if (m_starts)
        return m_starts->at(std::size_t(std::clamp<qint64>(k, 0, qint64(m_starts->size()) - 1)));
    return m_grid.first + double(k) * m_grid.duration;
}

qint64 Frames::firstFrom(double t) const
{
    if (m_starts)
        return std::lower_bound(m_starts->cbegin(), m_starts->cend(), t - kEdge) - m_starts->cbegin();
    return qint64(std::max(0.0, std::ceil((t - m_grid.first) / m_grid.duration - kEdge / m_grid.duration)));
}

qint64 Frames::lastAtOrBefore(double t) const
{
    if (m_starts)
        return std::upper_bound(m_starts->cbegin(), m_starts->cend(), t + kEdge) - m_starts->cbegin() - 1;
    return qint64(std::floor((t - m_grid.first) / m_grid.duration + kEdge / m_grid.duration));
}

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

qint64 step(const QList<Piece> &pieces, const Frames &frames, qint64 ms, int direction, bool afterSeek)
{
    if (pieces.isEmpty() || direction == 0 || frames.isEmpty())
        return ms;
    const qsizetype i = pieceAt(pieces, ms);
    const Piece &p = pieces.at(i);
    const double real = sourceTime(p, ms);
    // A paused playback's time is its frame's start cut to the millisecond, so it is read with a
    // millisecond of slack.
    const qint64 near = std::max<qint64>(0, afterSeek ? frames.firstFrom(real) : frames.lastAtOrBefore(real + 0.001));
    const auto firstOf = [&](const Piece &q) { return firstOfPiece(frames, q); };
    const auto lastOf = [&](const Piece &q) { return lastOfPiece(frames, q); };

    // Within the piece: before its first frame the picture is that frame, past its end its last.
    const qint64 shown = std::clamp(near, firstOf(p), lastOf(p));
    if (direction > 0) {
        const qint64 next = shown + 1;
        if (next <= lastOf(p))
            return timeOf(p, frames.start(next));
        return i + 1 < pieces.size() ? pieces.at(i + 1).position : ms;
    }
    const qint64 previous = shown - 1;
    if (previous >= firstOf(p))
        return timeOf(p, frames.start(previous));
    if (i == 0)
        return ms;
    const Piece &before = pieces.at(i - 1);
    return timeOf(before, frames.start(lastOf(before)));
}

double pictureAfterSeek(const QList<Piece> &pieces, const Frames &frames, qint64 ms)
{
    if (pieces.isEmpty() || frames.isEmpty())
        return TimelineTime::toSeconds(ms);
    const Piece &p = pieces.at(pieceAt(pieces, ms));
    const qint64 k = std::clamp(frames.firstFrom(sourceTime(p, ms)), firstOfPiece(frames, p), lastOfPiece(frames, p));
    return TimelineTime::toSeconds(p.position) + std::max(0.0, frames.start(k) - p.start);
}

} // namespace SourceFrameSteps
