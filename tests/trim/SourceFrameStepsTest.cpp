// Frame steps on the source's own frames: the picture for a timeline time is the first frame at or
// after it (after a seek) or the one that holds it (a paused playback). Each step must reach the
// next or previous frame of the source, none passed over, none shown twice, across joins of pieces.
#include "SourceFrameSteps.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using SourceFrameSteps::FrameGrid;
using SourceFrameSteps::Piece;

namespace {

struct Grid
{
    const char *name;
    FrameGrid grid;
};

const Grid kGrids[] = {
    {"29.97 fps, picture starting late", {0.0334, 1001.0 / 30000.0}},
    {"25 fps", {0.0, 0.04}},
    {"59.94 fps", {0.5005, 1001.0 / 60000.0}},
    {"23.976 fps", {0.0, 1001.0 / 24000.0}},
};

// The frame a section starting at source time t begins with (what a seek to t shows).
long frameAtOrAfter(const FrameGrid &g, double t)
{
    return std::max(0L, long(std::ceil((t - g.first) / g.duration - 1e-6)));
}

// The source time of a timeline time.
double sourceTime(const QList<Piece> &pieces, qint64 ms)
{
    qsizetype i = 0;
    while (i + 1 < pieces.size() && ms >= pieces.at(i + 1).position)
        ++i;
    return pieces.at(i).start + double(ms - pieces.at(i).position) / 1000.0;
}

// The frame a seek to ms shows: the first frame at or after its source time.
long shownAfterSeek(const QList<Piece> &pieces, const FrameGrid &g, qint64 ms)
{
    return frameAtOrAfter(g, sourceTime(pieces, ms));
}

// Every frame of each piece, in the timeline's order.
QList<long> framesOf(const QList<Piece> &pieces, const FrameGrid &g)
{
    QList<long> frames;
    for (const Piece &p : pieces) {
        for (long k = frameAtOrAfter(g, p.start); g.first + k * g.duration < p.end - 1e-6; ++k)
            frames.append(k);
    }
    return frames;
}

QList<Piece> twoPieces()
{
    // 1.0-2.5 s and 4.2-6.0 s of the source, joined on the timeline.
    return {{0, 1.0, 2.5}, {1500, 4.2, 6.0}};
}

} // namespace

TEST(SourceFrameSteps, StepsVisitEveryFrameOnceBothWaysAcrossJoins)
{
    for (const Grid &grid : kGrids) {
        SCOPED_TRACE(grid.name);
        for (const QList<Piece> &pieces : {QList<Piece> {{0, 0.0, 3.0}}, twoPieces()}) {
            const QList<long> expected = framesOf(pieces, grid.grid);
            ASSERT_GT(expected.size(), 40);

            // Steps from ms in one direction until a step stays: the frames shown on the way, in the
            // timeline's order, and where the steps ended.
            const auto walk = [&](qint64 ms, int direction) {
                QList<long> seen {shownAfterSeek(pieces, grid.grid, ms)};
                for (int i = 0; i < expected.size() + 3; ++i) {
                    const qint64 to = SourceFrameSteps::step(pieces, grid.grid, ms, direction, true);
                    if (to == ms)
                        break;
                    EXPECT_EQ(to > ms, direction > 0);
                    ms = to;
                    direction > 0 ? seen.append(shownAfterSeek(pieces, grid.grid, ms))
                                  : seen.prepend(shownAfterSeek(pieces, grid.grid, ms));
                }
                return std::make_pair(seen, ms);
            };
            // From the timeline's start to its end, and back again to the start.
            const auto [forward, end] = walk(0, 1);
            EXPECT_EQ(forward, expected);
            EXPECT_EQ(walk(end, -1).first, expected);
        }
    }
}

// Where the step starts from: a typed time lies before the frame it shows, a paused playback's time
// at or a little after the start of the frame it shows.
TEST(SourceFrameSteps, TheStepStartsFromTheFrameInThePicture)
{
    const FrameGrid ntsc {0.0, 1001.0 / 30000.0}; // frames at 0, 33.37, 66.73, 100.1, 133.47 ms ...
    const QList<Piece> whole {{0, 0.0, 10.0}};
    struct Case
    {
        const char *what;
        qint64 from;
        bool afterSeek;
        int direction;
        long frame; // the frame the step's time shows
    };
    const Case cases[] = {
        {"typed 0.080 s shows frame 3: forward", 80, true, 1, 4},
        {"typed 0.080 s shows frame 3: back", 80, true, -1, 2},
        {"typed on a frame's start", 100, true, 1, 4},
        {"playback paused in frame 2: forward", 70, false, 1, 3},
        {"playback paused in frame 2: back", 70, false, -1, 1},
        {"playback reporting frame 3's start truncated", 100, false, 1, 4},
        {"the first frame: back stays", 0, true, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 to = SourceFrameSteps::step(whole, ntsc, c.from, c.direction, c.afterSeek);
        EXPECT_EQ(shownAfterSeek(whole, ntsc, to), c.frame);
    }
    // The last frame: forward stays.
    const qint64 last = SourceFrameSteps::step(whole, ntsc, 9990, 1, true);
    EXPECT_EQ(last, 9990);
}

// A piece starts or ends within a millisecond of a frame's start: the conversion keeps the frames
// from the first starting at or after its start (to the microsecond) to the last starting before its
// end, and the steps over the join go by those frames.
TEST(SourceFrameSteps, AJoinWithinAMillisecondOfAFrameGoesByTheFramesKept)
{
    // A camcorder's clip: its picture starts 5.3 ms after its file's clock; frame 299 starts at
    // 9.981967 s, 393 at 13.118434 s, 423 at 14.119434 s.
    const FrameGrid camcorder {0.005334, 1001.0 / 30000.0};
    struct Case
    {
        const char *what;
        QList<Piece> pieces;
    };
    const Case cases[] = {
        {"the second piece starts 0.6 ms after frame 423's start", {{0, 0.0, 9.96}, {9960, 14.120, 20.0}}},
        {"the first piece ends 0.03 ms after frame 299's start", {{0, 0.0, 9.982}, {9982, 13.118, 20.0}}},
        {"a piece starts on the microsecond of a frame's start",
         {{0, 0.0, 9.96}, {9960, 0.005334 + 400 * 1001.0 / 30000.0, 20.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<long> kept = framesOf(c.pieces, camcorder);
        const qsizetype join = kept.indexOf(frameAtOrAfter(camcorder, c.pieces.at(1).start));
        ASSERT_GE(join, 4);
        // Four presses each way from the second frame before the join.
        qint64 ms = SourceFrameSteps::step(c.pieces, camcorder, c.pieces.at(1).position, -1, true);
        ms = SourceFrameSteps::step(c.pieces, camcorder, ms, -1, true);
        QList<long> seen {shownAfterSeek(c.pieces, camcorder, ms)};
        for (int i = 0; i < 4; ++i) {
            ms = SourceFrameSteps::step(c.pieces, camcorder, ms, 1, true);
            seen.append(shownAfterSeek(c.pieces, camcorder, ms));
        }
        EXPECT_EQ(seen, kept.mid(join - 2, 5));
        seen = {seen.last()};
        for (int i = 0; i < 4; ++i) {
            ms = SourceFrameSteps::step(c.pieces, camcorder, ms, -1, true);
            seen.prepend(shownAfterSeek(c.pieces, camcorder, ms));
        }
        EXPECT_EQ(seen, kept.mid(join - 2, 5));
    }
}

namespace {

// The pictures of a clip of a variable rate, as read from its file: 30 fps, but 15 fps from frame
// 30 to 75 (only the even ones), then 30 fps again; times in seconds on the time line.
std::shared_ptr<const std::vector<double>> variableRateStarts(double shift = 0)
{
    auto starts = std::make_shared<std::vector<double>>();
    for (int n = 0; n < 120; ++n) {
        if (!(n >= 30 && n <= 75 && n % 2 == 1))
            starts->push_back(n / 30.0 + shift);
    }
    return starts;
}

// The index of the first picture at or after t (to the microsecond), as a seek to t shows it.
long pictureFrom(const std::vector<double> &starts, double t)
{
    return std::lower_bound(starts.cbegin(), starts.cend(), t - 1e-6) - starts.cbegin();
}

} // namespace

// Steps by the pictures' own times: each press shows the next or previous picture, through the
// stretch at the lower rate and out of it, and across a join, both ways.
TEST(SourceFrameSteps, StepsByThePicturesReadVisitEachOnce)
{
    const auto starts = variableRateStarts();
    const SourceFrameSteps::Frames frames(starts);
    struct Case
    {
        const char *what;
        QList<Piece> pieces;
    };
    const Case cases[] = {
        {"the whole clip", {{0, 0.0, 4.0}}},
        {"0.5-1.6 s and 2.2-3.1 s", {{0, 0.5, 1.6}, {1100, 2.2, 3.1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<long> expected;
        for (const Piece &p : c.pieces) {
            for (long k = pictureFrom(*starts, p.start); k < long(starts->size()) && starts->at(k) < p.end - 1e-6; ++k)
                expected.append(k);
        }
        const auto shownAt = [&](qint64 ms) { return pictureFrom(*starts, sourceTime(c.pieces, ms)); };
        // Steps from ms in one direction until a step stays: the pictures shown on the way, in the
        // timeline's order, and where the steps ended.
        const auto walk = [&](qint64 ms, int direction) {
            QList<long> seen {shownAt(ms)};
            for (int i = 0; i < expected.size() + 3; ++i) {
                const qint64 to = SourceFrameSteps::step(c.pieces, frames, ms, direction, true);
                if (to == ms)
                    break;
                ms = to;
                direction > 0 ? seen.append(shownAt(ms)) : seen.prepend(shownAt(ms));
            }
            return std::make_pair(seen, ms);
        };
        const auto [forward, end] = walk(0, 1);
        EXPECT_EQ(forward, expected) << "Next";
        EXPECT_EQ(walk(end, -1).first, expected) << "Previous";
    }
}

// The time a step goes to names the picture's own millisecond: a start read from a file's clock and
// moved by a time line start kept to the microsecond may come out a hair short of it, and the read-out
// would name the frame before. The picture a seek there shows is the one stepped to, and a paused
// playback's time (its picture's start) steps from that picture.
TEST(SourceFrameSteps, AStepGoesToThePicturesOwnMillisecond)
{
    const QList<Piece> whole {{0, 0.0, 4.0}};
    struct Case
    {
        const char *what;
        double shift; // of every start
        qint64 from;
        bool afterSeek;
        int direction;
        qint64 to;
    };
    const Case cases[] = {
        {"to frame 30 at 1 s, stored 0.4 us short", -4e-7, 966, true, 1, 1000},
        {"to frame 30 at 1 s, stored 0.4 us late", 4e-7, 966, true, 1, 1000},
        {"back from frame 32 into the stretch", 0, 1066, true, -1, 1000},
        {"on from a paused playback in frame 30", 0, 1000, false, 1, 1066},
        {"back from a paused playback in frame 76", 0, 2533, false, -1, 2466},
        {"on from the last picture stays", 0, 3966, true, 1, 3966},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SourceFrameSteps::step(whole, SourceFrameSteps::Frames(variableRateStarts(c.shift)), c.from,
                                         c.direction, c.afterSeek),
                  c.to);
    }
}
