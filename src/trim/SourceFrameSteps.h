#pragma once

#include "IM_MediaItem.h"

#include <QList>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

// Frame steps of the trim window on the source's own frames. The read-out counts 40 ms frames, but
// a source's frames may be shorter (33.4 ms at 29.97 fps, 16.7 ms at 60 fps) or of changing length (a
// phone's clip at 30 fps that slows to 15 fps where little moves): a step of the read-out's length,
// or of the source's average, would pass some of them by. Timeline times are milliseconds along the
// kept pieces; the source's times are seconds from the start of its time line (its first picture).
namespace SourceFrameSteps {

// When the source's frames fall, where only its rate is known: the first one's time and the length of
// each.
struct FrameGrid
{
    double first = 0;
    double duration = 0;
};

// The source's frames: the times its pictures start at, read from the source, or a grid where those
// are not known (yet).
class Frames
{
public:
    Frames(FrameGrid grid); // NOLINT(google-explicit-constructor): a grid is a kind of frames
    // The pictures' start times in ascending order, at least one.
    explicit Frames(std::shared_ptr<const std::vector<double>> starts);

    bool isEmpty() const;
    // The start of frame k (a frame beyond the last picture read is the last).
    double start(qint64 k) const;
    // The first frame that starts at or after t (to the microsecond); past the last picture read, one
    // beyond it.
    qint64 firstFrom(double t) const;
    // The last frame that starts at or before t (to the microsecond); -1 before the first.
    qint64 lastAtOrBefore(double t) const;

private:
    FrameGrid m_grid;
    std::shared_ptr<const std::vector<double>> m_starts;
};

// One kept piece of the source as the timeline lays it: where it starts on the timeline (ms) and
// the part of the source it holds (seconds).
struct Piece
{
    qint64 position = 0;
    double start = 0;
    double end = 0;
};

// The frames of the item's picture by its rate; none for an item without one or of unknown rate.
std::optional<FrameGrid> gridOf(const IM_MediaItem &item);

// The timeline time of the source frame one step (direction +1 or -1) from the one shown at ms.
// After a seek the picture for ms is the first frame at or after it (what a section starting there
// begins with); otherwise (a paused playback) it is the frame that holds ms. A piece's first frame
// is the first at or after its start, so a step over a join goes to the next piece's start or to
// the last frame of the piece before. The result is a time whose picture is that frame; at either
// end of the timeline the step stays where it is.
qint64 step(const QList<Piece> &pieces, const Frames &frames, qint64 ms, int direction, bool afterSeek);

// Where on the timeline (seconds) the picture a seek to ms shows starts: the first frame of its piece
// at or after it, or the piece's last frame past that; ms itself without pieces or frames.
double pictureAfterSeek(const QList<Piece> &pieces, const Frames &frames, qint64 ms);

} // namespace SourceFrameSteps
