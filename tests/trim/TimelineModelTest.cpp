// The timeline model over a media item's trim sections: build, split, delete with ripple, trims and
// drag moves, with the item's sections checked against the clips after each edit.
#include "CommonTimeline.h"
#include "CommonTimelineDelegate.h"
#include "DropLanding.h"
#include "TrimTestItems.h"

#include <gtest/gtest.h>

using TrimTestItems::item;
using TrimTestItems::sectionsMs;
using Spans = QList<QPair<qint64, qint64>>;

namespace {

struct CountingDelegate : CommonTimelineDelegate
{
    QList<bool> calls;
    void commonTimelineDataChanged(bool isPlaying) override { calls.append(isPlaying); }
};

class TimelineModel : public ::testing::Test
{
protected:
    void reset(const IM_MediaItemPtr &media)
    {
        itemPtr = media;
        timeline.setDelegate(&delegate);
        timeline.resetMediaItem(media);
    }
    const QList<CommonClipPtr> &clips() const { return *timeline.allClipByTrackType(timeline.mediaTrackType(), 0); }
    // Clips as (position, duration).
    Spans layout() const
    {
        Spans out;
        for (const auto &clip : clips())
            out.append({clip->position(), clip->duration()});
        return out;
    }
    QList<bool> focus() const
    {
        QList<bool> out;
        for (const auto &clip : clips())
            out.append(clip->focus());
        return out;
    }
    void focusOnly(QList<int> indexes)
    {
        timeline.resetAllFocusClips();
        for (int i : indexes)
            timeline.setIndexClipFocus(i, true, timeline.mediaTrackType(), 0, false);
    }
    // The item's sections are the clips' sections, in order.
    void expectItemMatchesClips() const
    {
        ASSERT_EQ(itemPtr->trimSections().size(), clips().size());
        for (qsizetype i = 0; i < clips().size(); ++i)
            EXPECT_EQ(itemPtr->trimSections().at(i), clips().at(i)->trimSection()) << "section " << i;
    }

    CommonTimeline timeline;
    CountingDelegate delegate;
    IM_MediaItemPtr itemPtr;
};

} // namespace

TEST_F(TimelineModel, BuildsClipsFromTheSectionsOrOneWholeSection)
{
    reset(item(10.0, {{1.0, 1.5}, {4.0, 2.25}, {8.0, 0.5}}));
    EXPECT_EQ(layout(), (Spans {{0, 1500}, {1500, 2250}, {3750, 500}}));
    EXPECT_EQ(focus(), (QList<bool> {true, false, false}));
    EXPECT_EQ(timeline.timelineLength(), 4250);
    EXPECT_EQ(timeline.mediaTrackType(), CommonTrack::VideoTrack);
    expectItemMatchesClips();

    reset(item(7.5, {}, false));
    EXPECT_EQ(timeline.mediaTrackType(), CommonTrack::AudioTrack);
    EXPECT_EQ(layout(), (Spans {{0, 7500}}));
    EXPECT_EQ(sectionsMs(*itemPtr), (Spans {{0, 7500}}));
    EXPECT_TRUE(clips().first()->focus());
    expectItemMatchesClips();
}

TEST_F(TimelineModel, ClipLimitsFollowTheSectionAndTheItem)
{
    reset(item(10.0, {{2.0, 3.0}}));
    const CommonClipPtr clip = clips().first();
    EXPECT_EQ(clip->clipStartTime(), 2000);
    EXPECT_EQ(clip->clipEndTime(), 5000);
    EXPECT_EQ(clip->minLeftTrim(), -2000);
    EXPECT_EQ(clip->maxLeftTrim(), 2960);
    EXPECT_EQ(clip->minRightTrim(), -2960);
    EXPECT_EQ(clip->maxRightTrim(), 5000);
    // Moving the start keeps the end to the millisecond.
    clip->setClipStartTime(2500);
    EXPECT_EQ(sectionsMs(*itemPtr), (Spans {{2500, 2500}}));
    // A clip of no known kind has no trim room and reads no start.
    CommonClip loose(itemPtr, TrimSection::create(1.0, 1.0));
    EXPECT_EQ(loose.clipType(), CommonClip::Unset);
    EXPECT_EQ(loose.clipStartTime(), 0);
    EXPECT_EQ(loose.minLeftTrim(), 0);
    EXPECT_EQ(loose.maxRightTrim(), 0);
}

TEST_F(TimelineModel, SplitCutsOnlyTheFocusedClipStrictlyInside)
{
    struct Case
    {
        const char *name;
        QList<int> focused;
        qint64 at;
        Spans layout;
        QList<bool> focus;
    };
    const QList<Case> cases {
        {"inside the focused clip", {0}, 1000, {{0, 1000}, {1000, 2000}, {3000, 1000}}, {false, true, false}},
        {"at its start", {1}, 3000, {{0, 3000}, {3000, 1000}}, {false, true}},
        {"at its end", {0}, 3000, {{0, 3000}, {3000, 1000}}, {true, false}},
        {"inside an unfocused clip", {1}, 1500, {{0, 3000}, {3000, 1000}}, {false, true}},
        {"with nothing focused", {}, 1500, {{0, 3000}, {3000, 1000}}, {false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset(item(10.0, {{2.0, 3.0}, {6.0, 1.0}}));
        focusOnly(c.focused);
        delegate.calls.clear();
        timeline.splitFocusClipsAtPosition(c.at, true);
        EXPECT_EQ(layout(), c.layout);
        EXPECT_EQ(focus(), c.focus);
        EXPECT_EQ(delegate.calls, QList<bool> {true}); // told also when nothing was split
        expectItemMatchesClips();
    }
    // The pieces are the two halves of the old section in the item's own time.
    reset(item(10.0, {{2.0, 3.0}}));
    timeline.splitFocusClipsAtPosition(1240, false);
    EXPECT_EQ(sectionsMs(*itemPtr), (Spans {{2000, 1240}, {3240, 1760}}));
}

TEST_F(TimelineModel, DeleteClosesTheGapsButNeverRemovesEveryClip)
{
    reset(item(10.0, {{0.0, 1.0}, {2.0, 2.0}, {5.0, 1.5}}));
    focusOnly({1});
    EXPECT_TRUE(timeline.deleteFocusClips());
    EXPECT_EQ(layout(), (Spans {{0, 1000}, {1000, 1500}}));
    EXPECT_EQ(sectionsMs(*itemPtr), (Spans {{0, 1000}, {5000, 1500}}));
    EXPECT_EQ(delegate.calls, QList<bool> {false});
    EXPECT_EQ(timeline.timelineLength(), 2500);
    expectItemMatchesClips();

    // An item without sections converts whole, so deleting every clip would bring back all of it:
    // refused, with nothing changed and nothing reported.
    delegate.calls.clear();
    focusOnly({0, 1});
    EXPECT_FALSE(timeline.deleteFocusClips());
    EXPECT_EQ(layout(), (Spans {{0, 1000}, {1000, 1500}}));
    EXPECT_EQ(itemPtr->trimSections().size(), 2);
    focusOnly({});
    EXPECT_FALSE(timeline.deleteFocusClips());
    EXPECT_TRUE(delegate.calls.isEmpty());

    reset(item(3.0));
    EXPECT_FALSE(timeline.deleteFocusClips()); // the only clip, focused after the reset
    EXPECT_EQ(sectionsMs(*itemPtr), (Spans {{0, 3000}}));
}

TEST_F(TimelineModel, TrimsClampToTheItemAndToFortyMilliseconds)
{
    struct Case
    {
        const char *name;
        bool left;
        qint64 offset;
        Spans layout; // three clips: the trimmed middle one and its neighbours
        QPair<qint64, qint64> section; // the middle section after the trim (start, length)
    };
    // Middle clip: section 2 s .. 5 s of a 10 s item, at 1000 ms on the timeline.
    const QList<Case> cases {
        {"left edge right", true, 500, {{0, 1000}, {1000, 2500}, {3500, 1000}}, {2500, 2500}},
        {"left edge back to the item's start", true, -5000, {{0, 1000}, {1000, 5000}, {6000, 1000}}, {0, 5000}},
        {"left edge leaves 40 ms", true, 2990, {{0, 1000}, {1000, 40}, {1040, 1000}}, {4960, 40}},
        {"right edge out", false, 1000, {{0, 1000}, {1000, 4000}, {5000, 1000}}, {2000, 4000}},
        {"right edge to the item's end", false, 9000, {{0, 1000}, {1000, 8000}, {9000, 1000}}, {2000, 8000}},
        {"right edge leaves 40 ms", false, -2990, {{0, 1000}, {1000, 40}, {1040, 1000}}, {2000, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset(item(10.0, {{0.0, 1.0}, {2.0, 3.0}, {7.0, 1.0}}));
        const CommonClipPtr middle = clips().at(1);
        if (c.left)
            timeline.leftTrimClip(middle, c.offset);
        else
            timeline.rightTrimClip(middle, c.offset);
        EXPECT_EQ(layout(), c.layout);
        EXPECT_EQ(sectionsMs(*itemPtr).at(1), c.section);
        EXPECT_TRUE(delegate.calls.isEmpty());
        expectItemMatchesClips();
    }
}

TEST_F(TimelineModel, LandingPutsClipsBeforeOrAfterTheClipUnderTheDropTime)
{
    reset(item(10.0, {{0.0, 1.0}, {2.0, 2.0}}));
    // Remaining clips: [0, 1000) and [1000, 3000).
    struct Case
    {
        qint64 dropTime;
        int index;
        qint64 time;
        int next;
    };
    const QList<Case> cases {
        {0, 0, 0, 0},       {499, 0, 0, 0},       {500, 1, 1000, 1},
        {1999, 1, 1000, 1}, {2000, 2, 3000, -1},  {3000, 2, 3000, -1}, // the very end of the last clip: after it
        {-700, 0, 0, 0},    {99999, 2, 3000, -1}, // outside the clips: clamped to the timeline
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dropTime);
        const DropLanding landing = DropLanding::at(clips(), c.dropTime);
        EXPECT_EQ(landing.index, c.index);
        EXPECT_EQ(landing.time, c.time);
        EXPECT_EQ(landing.nextIndex, c.next);
    }
    const DropLanding empty = DropLanding::at({}, 1234);
    EXPECT_EQ(empty.index, 0);
    EXPECT_EQ(empty.time, 0);
}

TEST_F(TimelineModel, DragMoveReordersSectionsWithoutGaps)
{
    struct Case
    {
        const char *name;
        QList<int> dragged;
        qint64 offset; // added to the first dragged clip's old position
        Spans sections; // the item's sections after the drop (start, length)
    };
    // Sections A 0..1 s, B 2..4 s, C 5..5.5 s at 0, 1000 and 3000 ms.
    const QList<Case> cases {
        {"A after B", {0}, 1500, {{2000, 2000}, {0, 1000}, {5000, 500}}},
        {"C to the front", {2}, -3000, {{5000, 500}, {0, 1000}, {2000, 2000}}},
        {"A dropped far beyond the end", {0}, 60000, {{2000, 2000}, {5000, 500}, {0, 1000}}},
        {"C dropped before zero", {2}, -90000, {{5000, 500}, {0, 1000}, {2000, 2000}}},
        {"A and C, not neighbours, after B", {0, 2}, 2000, {{2000, 2000}, {0, 1000}, {5000, 500}}},
        {"every clip", {0, 1, 2}, 5000, {{0, 1000}, {2000, 2000}, {5000, 500}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset(item(10.0, {{0.0, 1.0}, {2.0, 2.0}, {5.0, 0.5}}));
        focusOnly(c.dragged);
        timeline.removeFocusClipsFromTimeline();
        EXPECT_EQ(timeline.movedClips().size(), c.dragged.size());
        timeline.moveFocusClipsOffSetTime(c.offset, 0);
        EXPECT_TRUE(timeline.movedClips().isEmpty());
        EXPECT_EQ(sectionsMs(*itemPtr), c.sections);
        // End to end from 0, whatever was dragged.
        qint64 expected = 0;
        for (const auto &clip : clips()) {
            EXPECT_EQ(clip->position(), expected);
            expected += clip->duration();
        }
        EXPECT_EQ(timeline.timelineLength(), 3500);
        EXPECT_TRUE(timeline.selectedClip() && timeline.selectedClip()->focus());
        expectItemMatchesClips();
    }
}

TEST_F(TimelineModel, FocusByIndexIgnoresIndexesOutsideTheList)
{
    reset(item(10.0, {{0.0, 1.0}, {2.0, 2.0}}));
    timeline.setIndexClipFocus(1, true, CommonTrack::VideoTrack, 0, true);
    EXPECT_EQ(focus(), (QList<bool> {false, true}));
    timeline.setIndexClipFocus(0, true, CommonTrack::VideoTrack, 0, false);
    EXPECT_EQ(focus(), (QList<bool> {true, true}));
    EXPECT_EQ(timeline.selectedClip(), nullptr);
    for (int bad : {-1, 2, 99}) {
        timeline.setIndexClipFocus(bad, false, CommonTrack::VideoTrack, 0, true);
        EXPECT_EQ(focus(), (QList<bool> {true, true}));
    }
    timeline.setIndexClipFocus(0, false, 7, 0, true); // no track of that type
    EXPECT_EQ(focus(), (QList<bool> {true, true}));
    EXPECT_EQ(timeline.allClipByTrackType(7, 0), nullptr);
}
