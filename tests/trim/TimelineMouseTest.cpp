// Mouse editing on the timeline: trimming an edge, moving clips with the drop marker, focus clicks,
// and the waveform of an audio item drawn once its peaks are decoded.
#include "ClipView.h"
#include "DragFlagView.h"
#include "FakeMediaLoader.h"
#include "MarkDstView.h"
#include "ScaleAndVernierView.h"
#include "TestMedia.h"
#include "TimelineView.h"
#include "TimelineViewController.h"
#include "TrimTestItems.h"
#include "TrimWindowController.h"
#include "TrimWindowTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using TrimTestItems::item;
using TrimTestItems::sectionsMs;
using Spans = QList<QPair<qint64, qint64>>;

namespace {

class TimelineMouse : public TrimWindowFixture
{
protected:
    void open(const IM_MediaItemPtr &media)
    {
        media_ = media;
        window = std::make_unique<TrimWindowController>();
        window->resize(900, 640);
        window->beginRun(media, QRect(), false);
        window->playerDidFinishInit();
        startPreview(*window);
    }
    TimelineViewController &timeline() { return *window->timelineViewCtrl(); }
    ClipView *clipView(int index) { return timeline().allClipViews().value(index); }
    // Presses at from (in the clip view), moves in steps to to, and releases there.
    void drag(ClipView *view, QPoint from, QPoint to, const std::function<void()> &whileHeld = {})
    {
        QPointer<ClipView> guard(view);
        sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 40; ++step)
            sendMouse(view, QEvent::MouseMove, from + (to - from) * step / 40, Qt::LeftButton);
        if (whileHeld)
            whileHeld();
        ASSERT_TRUE(guard);
        sendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    IM_MediaItemPtr media_;
    std::unique_ptr<TrimWindowController> window;
};

} // namespace

TEST_F(TimelineMouse, DraggingAnEdgeTrimsTheClipWhenReleased)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}, {6.0, 2.0}}));
    ClipView *first = clipView(0);
    ASSERT_TRUE(first && first->focus());
    const int dx = timeline().timeToPixel(600);
    const int y = first->height() / 2;
    drag(first, QPoint(first->width() - 3, y), QPoint(first->width() - 3 - dx, y), [&] {
        ASSERT_TRUE(first->trimMarker());
        EXPECT_LT(first->trimMarker()->width(), first->width());
        EXPECT_EQ(sectionsMs(*media_).first(), (QPair<qint64, qint64> {0, 2000})); // not before release
    });
    const Spans sections = sectionsMs(*media_);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_NEAR(sections.at(0).second, 1400, 60);
    EXPECT_EQ(sections.at(0).second % 40, 0); // the free edge falls on the 40 ms grid
    EXPECT_EQ(sections.mid(1), (Spans {{3000, 2000}, {6000, 2000}}));
    EXPECT_EQ(timeline().timelineObj().timelineLength(), 4000 + sections.at(0).second);

    // The left edge of the second clip dragged far left stops at its section's start in the item.
    ClipView *second = clipView(1);
    sendMouse(second, QEvent::MouseButtonPress, QPoint(second->width() / 2, y), Qt::LeftButton);
    sendMouse(second, QEvent::MouseButtonRelease, QPoint(second->width() / 2, y), Qt::NoButton);
    second = clipView(1);
    ASSERT_TRUE(second && second->focus());
    drag(second, QPoint(3, y), QPoint(3 - timeline().timeToPixel(8000), y));
    EXPECT_EQ(sectionsMs(*media_).at(1), (QPair<qint64, qint64> {0, 5000}));
}

TEST_F(TimelineMouse, DraggingAClipMovesItWhereTheMarkerShows)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}, {6.0, 2.0}}));
    ClipView *first = clipView(0);
    const int y = first->height() / 2;
    // Drop the first clip's start into the second half of the (then first) clip B.
    const QPoint from(first->width() / 2, y);
    const QPoint to = from + QPoint(timeline().timeToPixel(1500), 0);
    drag(first, from, to, [&] {
        TimelineView *view = timeline().timelineView();
        ASSERT_EQ(view->dragFlagViews().size(), 1);
        DragFlagView *flag = view->dragFlagViews().first();
        ASSERT_TRUE(flag->markDstView());
        // While the pointer moves, no drop place shows and the others stay; half a second after it
        // stops the drop place shows after B (now at 0 .. 2000 ms) and C slides right to make room.
        EXPECT_FALSE(flag->markDstView()->isVisible());
        EXPECT_TRUE(view->isMarkerPending());
        ASSERT_TRUE(QTest::qWaitFor([&] { return flag->markDstView()->isVisible(); }, kBusyMachineWait));
        EXPECT_EQ(flag->markDstView()->x(), timeline().timeToPixel(2000));
        ClipView *c = clipView(2);
        ASSERT_TRUE(c);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c->x() == c->orignRect().x() + flag->width(); }, kBusyMachineWait));
    });
    EXPECT_TRUE(timeline().timelineView()->dragFlagViews().isEmpty());
    EXPECT_EQ(sectionsMs(*media_), (Spans {{3000, 2000}, {0, 2000}, {6000, 2000}}));
    EXPECT_TRUE(timeline().isChanged());
    ASSERT_TRUE(clipView(1));
    EXPECT_TRUE(clipView(1)->focus());
    EXPECT_EQ(timeline().curVernierTime(), 2000);

    // Dragged far past the end: clamped to the timeline, the clip goes last.
    ClipView *moved = clipView(0);
    drag(moved, QPoint(moved->width() / 2, y), QPoint(moved->width() / 2 + 2000, y));
    EXPECT_EQ(sectionsMs(*media_), (Spans {{0, 2000}, {6000, 2000}, {3000, 2000}}));
}

TEST_F(TimelineMouse, PlainClickFocusesOneClipAndSeeksWhereClicked)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}, {6.0, 2.0}}));
    timeline().timelineObj().setIndexClipFocus(1, true, 0, 0, false);
    timeline().reloadDataFromTimeline();
    ClipView *third = clipView(2);
    const int y = third->height() / 2;
    sendMouse(third, QEvent::MouseButtonPress, QPoint(20, y), Qt::LeftButton);
    sendMouse(third, QEvent::MouseButtonRelease, QPoint(20, y), Qt::NoButton);
    QList<bool> focus;
    for (ClipView *view : timeline().allClipViews())
        focus.append(view->focus());
    EXPECT_EQ(focus, (QList<bool> {false, false, true}));
    EXPECT_EQ(timeline().curVernierTime(), 4000); // the play head went to the clip's start

    // A second click on the focused clip seeks to the clicked place (4 px left of the pointer).
    const int x = 60;
    sendMouse(third, QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton);
    sendMouse(third, QEvent::MouseButtonRelease, QPoint(x, y), Qt::NoButton);
    const qint64 expected = timeline().scaleAndVernierView()->ruler().pixelToTime(third->x() + x - 4);
    EXPECT_EQ(timeline().curVernierTime(), expected);

    // Ctrl-click adds a clip to the selection; Delete removes the focused clips.
    ClipView *first = clipView(0);
    sendMouse(first, QEvent::MouseButtonPress, QPoint(20, y), Qt::LeftButton, Qt::ControlModifier);
    sendMouse(first, QEvent::MouseButtonRelease, QPoint(20, y), Qt::NoButton, Qt::ControlModifier);
    EXPECT_TRUE(clipView(0)->focus() && clipView(2)->focus());
    QTest::keyClick(timeline().timelineView(), Qt::Key_Delete);
    EXPECT_EQ(sectionsMs(*media_), (Spans {{3000, 2000}}));
}

TEST_F(TimelineMouse, AudioClipDrawsItsWaveformOnceDecoded)
{
    const QString wav = QString::fromStdString(TestMedia::path(TestMedia::Kind::Wav));
    IM_MediaItemPtr audio = FakeMediaLoader::makeItem(wav, 2.0, false, true);
    open(audio);
    EXPECT_EQ(timeline().timelineObj().mediaTrackType(), 1);
    ClipView *view = clipView(0);
    ASSERT_TRUE(view);
    // The peaks are decoded in the background; until then the clip is queued for a redraw.
    view->grab();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            view->grab();
            return timeline().needDisplayLaterCount() == 0;
        },
        10000));
    const QImage picture = view->grab().toImage();
    int waveformPixels = 0;
    for (int x = 10; x < picture.width() - 10; x += 3)
        for (int y = 24; y < picture.height() - 12; ++y)
            if (picture.pixelColor(x, y).blue() > picture.pixelColor(x, y).red() + 20)
                ++waveformPixels;
    EXPECT_GT(waveformPixels, 50);
    // At the most detailed zoom (more samples than pixels) and on a 40 ms sliver it still draws.
    timeline().setTimelineScaleValue(780);
    view = clipView(0);
    view->grab();
    timeline().timelineObj().leftTrimClip(timeline().timelineObj().selectedClip(), 1960);
    timeline().reloadDataFromTimeline();
    clipView(0)->grab();
    EXPECT_EQ(sectionsMs(*audio), (Spans {{1960, 40}}));
}

TEST_F(TimelineMouse, ClipsAreNamedBySegment)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}, {6.0, 2.0}}));
    QStringList names;
    for (ClipView *view : timeline().allClipViews())
        names.append(view->segmentName());
    EXPECT_EQ(names,
              (QStringList {QStringLiteral("Segment 1"), QStringLiteral("Segment 2"), QStringLiteral("Segment 3")}));
    EXPECT_TRUE(clipView(1)->accessibleName().startsWith(QStringLiteral("Segment 2")));
    // The focused clip has the focus look, the others the plain panel.
    EXPECT_FALSE(clipView(0)->backgroundImageName().isEmpty());
    EXPECT_TRUE(clipView(1)->backgroundImageName().isEmpty());
}

TEST_F(TimelineMouse, ClickThatWobblesSeeksAndChangesNothing)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}, {6.0, 2.0}}));
    ClipView *first = clipView(0);
    ASSERT_TRUE(first && first->focus());
    const int y = first->height() / 2;
    // A focused clip pressed at 60, moved by 3 and 9 points, released at 63: a click.
    sendMouse(first, QEvent::MouseButtonPress, QPoint(60, y), Qt::LeftButton);
    sendMouse(first, QEvent::MouseMove, QPoint(63, y + 2), Qt::LeftButton);
    sendMouse(first, QEvent::MouseMove, QPoint(69, y - 9), Qt::LeftButton);
    EXPECT_TRUE(timeline().timelineView()->dragFlagViews().isEmpty());
    sendMouse(first, QEvent::MouseButtonRelease, QPoint(63, y), Qt::NoButton);
    EXPECT_EQ(sectionsMs(*media_), (Spans {{0, 2000}, {3000, 2000}, {6000, 2000}}));
    EXPECT_FALSE(timeline().isChanged());
    EXPECT_EQ(timeline().curVernierTime(), timeline().scaleAndVernierView()->ruler().pixelToTime(first->x() + 63 - 4));

    // Ten points on one axis start the move.
    first = clipView(0);
    sendMouse(first, QEvent::MouseButtonPress, QPoint(60, y), Qt::LeftButton);
    sendMouse(first, QEvent::MouseMove, QPoint(70, y), Qt::LeftButton);
    EXPECT_EQ(timeline().timelineView()->dragFlagViews().size(), 1);
    sendMouse(first, QEvent::MouseButtonRelease, QPoint(70, y), Qt::NoButton);
}

TEST_F(TimelineMouse, RubberBandSelectsTheClipsItTouches)
{
    open(item(10.0, {{0.0, 2.0}, {3.0, 2.0}, {6.0, 2.0}, {8.0, 2.0}}));
    TimelineView *view = timeline().timelineView();
    ClipView *second = clipView(1);
    const int y = second->parentWidget()->y() + second->y() + second->height() / 2;
    // From the empty canvas right of the clips to the middle of the second clip.
    const QPoint from(clipView(3)->x() + clipView(3)->width() + 20, y + 10);
    const QPoint to(second->x() + second->width() / 2, y - 10);
    sendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, from + QPoint(-5, 0), Qt::LeftButton); // within the threshold
    EXPECT_TRUE(view->draggingRect().isEmpty());
    sendMouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    EXPECT_FALSE(view->draggingRect().isEmpty());
    QList<bool> focus;
    for (ClipView *clip : timeline().allClipViews())
        focus.append(clip->focus());
    EXPECT_EQ(focus, (QList<bool> {false, true, true, true}));
    // Shrinking the band lets go of the clips it no longer touches.
    sendMouse(view, QEvent::MouseMove, QPoint(clipView(3)->x() + 5, y), Qt::LeftButton);
    focus.clear();
    for (ClipView *clip : timeline().allClipViews())
        focus.append(clip->focus());
    EXPECT_EQ(focus, (QList<bool> {false, false, false, true}));
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(clipView(3)->x() + 5, y), Qt::NoButton);
    EXPECT_TRUE(view->draggingRect().isEmpty());
    EXPECT_EQ(sectionsMs(*media_).size(), 4);
}

TEST_F(TimelineMouse, MovedBlockSnapsScrollsAtTheEdgeAndLandsWhereShown)
{
    open(item(60.0, {{0.0, 10.0}, {10.0, 10.0}, {20.0, 20.0}, {40.0, 20.0}}));
    // Zoomed in so the timeline is wider than the visible part.
    timeline().setTimelineScaleValue(timeline().timelineScaleValue() + 200);
    QScrollBar *bar = timeline().scrollView()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    // The first two clips selected, the first dragged.
    timeline().timelineObj().setIndexClipFocus(1, true, 0, 0, false);
    timeline().reloadDataFromTimeline();
    ClipView *first = clipView(0);
    ASSERT_TRUE(first->focus() && clipView(1)->focus());
    const int y = first->height() / 2;
    TimelineView *view = timeline().timelineView();
    const QPoint press(40, y);
    sendMouse(first, QEvent::MouseButtonPress, press, Qt::LeftButton);
    sendMouse(first, QEvent::MouseMove, press + QPoint(20, 0), Qt::LeftButton);
    const QList<DragFlagView *> flags = view->dragFlagViews();
    ASSERT_EQ(flags.size(), 2);
    EXPECT_EQ(flags.at(1)->x(), flags.at(0)->x() + flags.at(0)->width()); // one block

    // The block's right edge 7 points short of a clip's right edge snaps onto it: the block then
    // starts exactly its length before that edge (the remaining clips: 0 .. 20 s, 20 .. 40 s).
    ClipView *last = clipView(3);
    const int rightEdge = last->orignRect().x() + last->orignRect().width();
    const int start = flags.at(0)->x() - 20;
    const int blockWidth = flags.at(0)->width() + flags.at(1)->width();
    sendMouse(first, QEvent::MouseMove, press + QPoint(rightEdge - 7 - blockWidth - start, 0), Qt::LeftButton);
    EXPECT_EQ(flags.at(1)->x() + flags.at(1)->width(), rightEdge);
    EXPECT_EQ(view->dragViewMoveOffsetDistanceTime(), 20000);

    // Near the right edge of the visible part the canvas scrolls and the block goes along.
    const int viewportRight = bar->value() + timeline().scrollView()->viewport()->width();
    const QPoint nearEdge = first->mapFrom(view, QPoint(viewportRight - 10, first->mapTo(view, press).y()));
    sendMouse(first, QEvent::MouseMove, nearEdge, Qt::LeftButton);
    EXPECT_EQ(view->scrollDirection(), 1);
    const int flagBefore = flags.at(0)->x();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0 && flags.at(0)->x() > flagBefore; }, kBusyMachineWait));
    // It stops by itself at the end of the canvas: many steps, each re-laying the dragged clips, which
    // takes most of a minute under load.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->scrollDirection() == -1; }, 3 * kBusyMachineWait));
    EXPECT_EQ(bar->value(), bar->maximum());
    sendMouse(first, QEvent::MouseButtonRelease, nearEdge, Qt::NoButton);
    EXPECT_EQ(view->scrollDirection(), -1);
    // The two land together, in their order, at the end.
    EXPECT_EQ(sectionsMs(*media_), (Spans {{20000, 20000}, {40000, 20000}, {0, 10000}, {10000, 10000}}));
}
