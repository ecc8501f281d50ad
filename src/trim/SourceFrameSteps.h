#pragma once

#include "IM_MediaItem.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// Frame steps of the trim window on the source's own frames. The read-out counts 40 ms frames, but
// a source's frames may be shorter (33.4 ms at 29.97 fps, 16.7 ms at 60 fps): a step of the
// read-out's length would pass some of them by. Timeline times are milliseconds along the kept
// pieces; the source's times are seconds from the start of its file.
namespace SourceFrameSteps {

// When the source's frames fall: the first one's time and the length of each.
struct FrameGrid
{
    double first = 0;
    double duration = 0;
};

// One kept piece of the source as the timeline lays it: where it starts on the timeline (ms) and
// the part of the source it holds (seconds).
struct Piece
{
    qint64 position = 0;
    double start = 0;
    double end = 0;
};

// The frames of the item's picture; none for an item without one or of unknown rate.
std::optional<FrameGrid> gridOf(const IM_MediaItem &item);

// The timeline time of the source frame one step (direction +1 or -1) from the one shown at ms.
// After a seek the picture for ms is the first frame at or after it (what a section starting there
// begins with); otherwise (a paused playback) it is the frame that holds ms. A piece's first frame
// is the first at or after its start, so a step over a join goes to the next piece's start or to
// the last frame of the piece before. The result is a time whose picture is that frame; at either
// end of the timeline the step stays where it is.
qint64 step(const QList<Piece> &pieces, const FrameGrid &grid, qint64 ms, int direction, bool afterSeek);

} // namespace SourceFrameSteps
