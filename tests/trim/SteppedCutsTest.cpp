// Cuts made at frames reached by stepping, on a camcorder's 29.97 fps clip whose picture starts 5.3 ms
// after its file's clock: the timeline model cuts, the preview's line maps the timeline to the source,
// and the conversion keeps, for each section, the frames from the first starting at or after its start
// to the last starting before its end. A cut keeps the frame shown as the first of its right part,
// and every step over a join shows the next or previous frame the output holds.
#include "CommonTimeline.h"
#include "SourceFrameSteps.h"
#include "TimelineTime.h"
#include "TrimTestItems.h"
#include "TrimTimeline.h"

#include <QList>

#include <cmath>
#include <variant>

#include <gtest/gtest.h>

using SourceFrameSteps::FrameGrid;
using SourceFrameSteps::Piece;

namespace {

// A 20 s clip as the camcorder writes it: its file's clock starts at 0.528033 s, its first picture at
// 0.533367 s; the item's time line starts with the clock.
constexpr double kLength = 20.025334;
const FrameGrid kCamcorder {0.533367 - 0.528033, 1001.0 / 30000.0};

double frameStart(long k)
{
    return kCamcorder.first + double(k) * kCamcorder.duration;
}

// The first frame starting at or after t, to the microsecond the conversion writes its cut times in.
long firstFrameFrom(double t)
{
    long k = std::max(0L, long(std::floor((t - kCamcorder.first) / kCamcorder.duration)) - 1);
    while (std::llround(frameStart(k) * 1e6) < std::llround(t * 1e6))
        ++k;
    return k;
}

// What a person does in the window: types a time, presses a step key, cuts at the play head, clicks
// the segment with that index or deletes it.
struct Type
{
    qint64 ms;
};
struct Press
{
    int direction;
    int times = 1;
};
struct Cut
{
};
struct Focus
{
    int segment;
};
struct Delete
{
    int segment;
};
using Action = std::variant<Type, Press, Cut, Focus, Delete>;

class Session
{
public:
    Session()
        : m_item(TrimTestItems::item(kLength))
    {
        m_timeline.resetMediaItem(m_item);
    }

    const QList<CommonClipPtr> &clips() const { return *m_timeline.allClipByTrackType(m_timeline.mediaTrackType(), 0); }

    QList<Piece> pieces() const
    {
        QList<Piece> out;
        for (const CommonClipPtr &clip : clips())
            out.append({clip->position(), clip->trimSection()->start(), clip->trimSection()->end()});
        return out;
    }

    // The frame the preview shows at a timeline time: the first at or after the source time its line
    // maps it to (where a seek lands).
    long shownAt(qint64 ms) const
    {
        const TrimTimeline line(m_item->trimSections(), m_item->length());
        return firstFrameFrom(line.realFromVirtual(TimelineTime::toSeconds(ms)));
    }

    // The frames the conversion writes, section by section.
    QList<long> output() const
    {
        QList<long> frames;
        for (const TrimSectionPtr &section : m_item->trimSections()) {
            for (long k = firstFrameFrom(section->start());
                 std::llround(frameStart(k) * 1e6) < std::llround(std::min(section->end(), kLength) * 1e6); ++k)
                frames.append(k);
        }
        return frames;
    }

    // A press as the window makes it: one step from the time the read-out shows, which is the time
    // the step went to, read back from the seconds the preview is sent.
    void press(int direction)
    {
        m_head = TimelineTime::toMs(
            TimelineTime::toSeconds(SourceFrameSteps::step(pieces(), kCamcorder, m_head, direction, true)));
    }

    // Carries out the actions; a cut must keep the frame shown as the first of the part after it and
    // the frame before it as the last of the part before.
    ::testing::AssertionResult run(const QList<Action> &actions)
    {
        for (const Action &action : actions) {
            if (const auto *type = std::get_if<Type>(&action)) {
                m_head = type->ms;
            } else if (const auto *press = std::get_if<Press>(&action)) {
                for (int i = 0; i < press->times; ++i)
                    this->press(press->direction);
            } else if (std::holds_alternative<Cut>(action)) {
                const long shown = shownAt(m_head);
                m_timeline.splitFocusClipsAtPosition(m_head, false);
                const QList<long> kept = output();
                const qsizetype at = kept.indexOf(shown);
                if (at <= 0 || kept.at(at - 1) != shown - 1)
                    return ::testing::AssertionFailure() << "cut at " << m_head << " with frame " << shown << " shown";
                qsizetype right = -1;
                for (qsizetype i = 0; i < clips().size(); ++i)
                    if (clips().at(i)->focus())
                        right = i;
                if (right < 1 || firstFrameFrom(clips().at(right)->trimSection()->start()) != shown)
                    return ::testing::AssertionFailure()
                        << "cut at " << m_head << ": frame " << shown << " is not the first of the part after it";
            } else if (const auto *focus = std::get_if<Focus>(&action)) {
                m_timeline.resetAllFocusClips();
                m_timeline.setIndexClipFocus(focus->segment, true, m_timeline.mediaTrackType(), 0, false);
            } else if (const auto *remove = std::get_if<Delete>(&action)) {
                m_timeline.resetAllFocusClips();
                m_timeline.setIndexClipFocus(remove->segment, true, m_timeline.mediaTrackType(), 0, false);
                if (!m_timeline.deleteFocusClips())
                    return ::testing::AssertionFailure() << "segment " << remove->segment << " not deleted";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // From a time, presses in one direction as long as the picture moves: the frames shown, in
    // the timeline's order.
    QList<long> walk(qint64 from, int direction, int presses)
    {
        m_head = from;
        QList<long> seen {shownAt(m_head)};
        for (int i = 0; i < presses; ++i) {
            press(direction);
            direction > 0 ? seen.append(shownAt(m_head)) : seen.prepend(shownAt(m_head));
        }
        return seen;
    }

private:
    IM_MediaItemPtr m_item;
    CommonTimeline m_timeline;
    qint64 m_head = 0;
};

struct SessionCase
{
    const char *what;
    QList<Action> actions;
};

} // namespace

// Stepped cuts, the segment between deleted: eight presses each way over every join show the eight
// frames of the output on either side of it, in order, none passed over and none shown twice.
TEST(SteppedCuts, EveryPressOverAJoinShowsTheNextFrameTheOutputHolds)
{
    QList<SessionCase> cases = {
        {"10:00 Left, 13:00 Right x3",
         {Type {10000}, Press {-1}, Cut {}, Type {13000}, Press {1, 3}, Cut {}, Delete {1}}},
        {"10:00 Right x2, 13:00 Left x2",
         {Type {10000}, Press {1, 2}, Cut {}, Type {13000}, Press {-1, 2}, Cut {}, Delete {1}}},
        // The segment from 3.0 s to 16.4 s is 13.399999999999999 s long in seconds, and the head before
        // it is deleted: frame 423 (14.119434 s) is reached by a step at 11119 ms, 00:00:11:02.
        {"frame 423 reached by a step after the head",
         {Type {3000}, Cut {}, Type {16400}, Cut {}, Focus {0}, Delete {0}, Focus {0}, Type {11080}, Press {1}, Cut {},
          Delete {1}}},
        // The segment kept first, 2.0 s to 8.56 s, is a hair longer than 6.56 s in seconds.
        {"the head and a stepped middle deleted",
         {Type {2000}, Cut {}, Type {8560}, Cut {}, Type {12000}, Press {-1, 2}, Cut {}, Focus {2}, Delete {2},
          Focus {0}, Delete {0}}},
        {"the head deleted, then a stepped cut and its middle",
         {Type {3000}, Press {1}, Cut {}, Delete {0}, Focus {0}, Type {8000}, Press {-1, 3}, Cut {}, Type {11080},
          Press {1}, Cut {}, Delete {1}}},
    };
    // Typed times across the clip, the cut one to four frames either side of them.
    for (qint64 typed = 2040; typed < 15000; typed += 1320) {
        for (int presses : {-4, -1, 1, 3}) {
            const int back = presses > 0 ? -1 : 1;
            cases.append({"sweep",
                          {Type {typed}, Press {presses > 0 ? 1 : -1, std::abs(presses)}, Cut {}, Type {typed + 2960},
                           Press {back, 2}, Cut {}, Delete {1}}});
        }
    }
    for (const SessionCase &c : cases) {
        Session session;
        const ::testing::AssertionResult ran = session.run(c.actions);
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ran);
        const QList<long> output = session.output();
        const QList<Piece> pieces = session.pieces();
        for (qsizetype j = 1; j < pieces.size(); ++j) {
            SCOPED_TRACE(::testing::Message() << "join at " << pieces.at(j).position << " ms");
            const qsizetype first = output.indexOf(firstFrameFrom(pieces.at(j).start));
            ASSERT_GE(first, 8);
            const QList<long> around = output.mid(first - 8, 16);
            // From the eighth frame before the join forward, and from the eighth after it back.
            const qint64 before = SourceFrameSteps::step(pieces, kCamcorder, pieces.at(j).position, -1, true);
            qint64 from = before;
            for (int i = 0; i < 7; ++i)
                from = SourceFrameSteps::step(pieces, kCamcorder, from, -1, true);
            EXPECT_EQ(session.walk(from, 1, 15), around);
            qint64 to = pieces.at(j).position;
            for (int i = 0; i < 7; ++i)
                to = SourceFrameSteps::step(pieces, kCamcorder, to, 1, true);
            EXPECT_EQ(session.walk(to, -1, 15), around);
        }
    }
}
