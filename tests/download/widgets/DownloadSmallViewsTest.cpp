// The downloader's small views: the slide switch and its drawing helpers, the frame animation, the
// pattern bar, the application icon's download badge, the pause button and the context-menu rules.

#include "AFGradientCell.h"
#include "AFRectDivideEqually.h"
#include "AFSwitchControl.h"
#include "AFSwitchControlDelegate.h"
#include "AKDrawStringAlignedInFrame.h"
#include "ContextMenuFromParent.h"
#include "ContextMenuSource.h"
#include "DataBaseManager.h"
#include "DownloadedView.h"
#include "DownloadingViewCtr.h"
#include "FakeMediaDownloadTaskDispatcher.h"
#include "MGAnimationView.h"
#include "MGAnimationViewDelegate.h"
#include "MTDockIconContentView.h"
#include "MTDownloadingOptionsView.h"
#include "PauseConverterButton.h"
#include "QelFetchKit.h"
#include "UIManager.h"
#include "UserDefaults.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Delivers one mouse event straight to the widget, bypassing the event queue, so its effect is
// complete on return. The buttons argument is the set still held after the event: the left button
// for a press or move, none for a release. The global position is worked out from the local one,
// so the two agree for a widget that reads either.
void sendMouse(QWidget &w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

// A press at from, moves to each x in turn (same y), and a release at the last point.
void dragSwitch(AFSwitchControl &s, QPointF from, std::initializer_list<double> xs)
{
    // With an empty xs the release falls on the press point, which is how the tests make a plain
    // click on the knob. The y stays that of the press throughout.
    sendMouse(s, QEvent::MouseButtonPress, from, Qt::LeftButton);
    QPointF at = from;
    for (double x : xs) {
        at.setX(x);
        sendMouse(s, QEvent::MouseMove, at, Qt::LeftButton);
    }
    sendMouse(s, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Waits up to two seconds for the slide to end at the given offset. qWaitFor runs the event loop
// meanwhile, which a slide needs in order to advance, and it returns at once if the switch already
// rests there. Both conditions are needed: a knob passing through the offset is still sliding, and
// one at rest may have stopped at the wrong end.
bool settles(AFSwitchControl &s, double offset)
{
    return QTest::qWaitFor([&] { return !s.isSliding() && std::abs(s.offset() - offset) < 1e-9; }, 2000);
}

class RecordingSwitchDelegate : public AFSwitchControlDelegate
{
public:
    // The value handed back to the switch: true means the delegate decides about the change, so
    // the click must leave the state as it was.
    bool takesDecision = false;
    int willChange = 0, changed = 0;
    bool switchWillChangeStatus(AFSwitchControl &) override
    {
        ++willChange;
        return takesDecision;
    }
    void switchChangedStatus(AFSwitchControl &) override { ++changed; }
};

} // namespace

// Checks the pure geometry and decision functions, which need no widget. In 100 by 30 bounds the
// knob is 38 wide, so its centre is at 20 when off (1 + 19) and at 80 when on (61 + 19). Offsets
// are the fraction of that travel: a centre at 40 gives (40 - 20) / 60 = 1/3, and one at 95 is
// clamped to 1.
TEST(AFSwitchControlGeometry, KnobPositionsAndTheDragRule)
{
    const QRectF bounds(0, 0, 100, 30);
    EXPECT_EQ(AFSwitchControl::knobRect(bounds, 0), QRectF(1, 3.5, 38, 23));
    EXPECT_EQ(AFSwitchControl::knobRect(bounds, 1).left(), 61);
    // Left limit 20, right limit 80: the knob travels 60 points.
    EXPECT_DOUBLE_EQ(AFSwitchControl::offsetForKnobCentre(bounds, 40), 1.0 / 3);
    EXPECT_EQ(AFSwitchControl::offsetForKnobCentre(bounds, 20), 0.0);
    EXPECT_EQ(AFSwitchControl::offsetForKnobCentre(bounds, 95), 1.0);
    // A switch no wider than its knob has no travel and still gives a position.
    EXPECT_EQ(AFSwitchControl::offsetForKnobCentre(QRectF(0, 0, 40, 30), 20.5), 1.0);
    EXPECT_EQ(AFSwitchControl::offsetForKnobCentre(QRectF(0, 0, 40, 30), 19), 0.0);

    // The limit depends on where the drag began, so a moderate pull is enough from either side.
    // From off, 1/3 of the way turns the switch on and 1/6 does not; from on, falling back to 0.7
    // turns it off and 0.8 does not.
    struct Drag
    {
        bool startedOn;
        double offset;
        bool on;
    };
    for (const Drag d :
         {Drag {false, 1.0 / 3, true}, Drag {false, 1.0 / 6, false}, Drag {true, 0.8, true}, Drag {true, 0.7, false}}) {
        SCOPED_TRACE(d.offset);
        EXPECT_EQ(AFSwitchControl::stateAfterDrag(d.startedOn, d.offset), d.on);
    }
    // Beside the knob: towards the click, or nothing.
    EXPECT_EQ(AFSwitchControl::stateForClickBesideKnob(bounds, 0, false, 80), true);
    EXPECT_EQ(AFSwitchControl::stateForClickBesideKnob(bounds, 1, true, 30), false);
    // Here the knob position and the state disagree, as they can during a slide. The click at 30
    // is left of the knob and asks for off, which the state already is, so there is nothing to
    // change. The next line is the mirror case, asking for on.
    EXPECT_EQ(AFSwitchControl::stateForClickBesideKnob(bounds, 1, false, 30), std::nullopt);
    EXPECT_EQ(AFSwitchControl::stateForClickBesideKnob(bounds, 0, true, 80), std::nullopt);
}

TEST(AFSwitchControlMouse, ClicksAndDragsDecideTheState)
{
    AFSwitchControl s;
    s.resize(100, 30);
    // A press on the knob released without a drag toggles.
    dragSwitch(s, {10, 15}, {});
    EXPECT_EQ(s.state(), 1);
    EXPECT_TRUE(settles(s, 1.0));

    // Each row is one drag. The pointer takes the knob 10 left of its centre and keeps that
    // distance, so a pointer at x puts the centre at x + 10. For the third row that is 58 + 10 =
    // 68, and (68 - 20) / 60 = 0.8.
    struct Case
    {
        int start;
        QPointF press;
        double to;
        int state;
    };
    // Knob centre at the press: 20 (off) or 80 (on); press 10 left of it.
    const Case cases[] = {
        {0, {10, 15}, 30, 1}, // centre 40: offset 1/3
        {0, {10, 15}, 20, 0}, // centre 30: offset 1/6, and the knob goes home
        {1, {70, 15}, 58, 1}, // centre 68: offset 0.8
        {1, {70, 15}, 52, 0}, // centre 62: offset 0.7
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        s.setState(c.start);
        // The knob must have come to rest before the press, since the press points in the table
        // are chosen for a knob centred at exactly 20 or 80. A knob still sliding from the
        // previous row would be held at another distance from its centre, or missed.
        ASSERT_TRUE(settles(s, c.start));
        // The small first step of 2 makes the drag arrive in more than one move, so the final
        // position must come from the press point and not from adding up single steps wrongly.
        dragSwitch(s, c.press, {c.press.x() + 2, c.to});
        EXPECT_EQ(s.state(), c.state);
        // The final state doubles as the expected offset: 0 is the left end and 1 the right. This
        // also covers the drags that change nothing, where the knob still has to slide back to its
        // end.
        EXPECT_TRUE(settles(s, c.state));
    }

    // Beside the knob: a click right of an off knob turns it on, left of an on knob turns it off.
    s.setState(0);
    ASSERT_TRUE(settles(s, 0));
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(90, 15));
    EXPECT_EQ(s.state(), 1);
    ASSERT_TRUE(settles(s, 1));
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(5, 15));
    EXPECT_EQ(s.state(), 0);
}

// Follows the delegate's part in a change. Turning on by a click asks switchWillChangeStatus
// first, and a true answer leaves the state to the delegate's owner, who may later call setState.
// The counters tell asking (willChange) apart from an actual change (changed).
TEST(AFSwitchControlMouse, ADelegateCanTakeTheDecisionToTurnOn)
{
    AFSwitchControl s;
    s.resize(100, 30);
    RecordingSwitchDelegate delegate;
    delegate.takesDecision = true;
    s.setDelegate(&delegate);
    // One click on the knob and one beside it, since the two take different routes to a decision
    // and both have to ask. The state stays 0 after the first, so the second again tries to turn
    // the switch on.
    for (QPoint at : {QPoint(10, 15), QPoint(90, 15)}) {
        QTest::mouseClick(&s, Qt::LeftButton, {}, at);
        EXPECT_EQ(s.state(), 0);
    }
    EXPECT_EQ(delegate.willChange, 2);
    EXPECT_EQ(delegate.changed, 0);
    // A change made by the program is reported through switchChangedStatus but does not ask
    // beforehand: willChange is still 2 further down.
    s.setState(1); // the receiver agrees
    EXPECT_EQ(delegate.changed, 1);
    // An on switch turns off without asking.
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(5, 15));
    EXPECT_EQ(s.state(), 0);
    EXPECT_EQ(delegate.willChange, 2);
    // A delegate that leaves the decision to the click.
    delegate.takesDecision = false;
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(90, 15));
    EXPECT_EQ(s.state(), 1);
    EXPECT_EQ(delegate.willChange, 3);
}

// Follows the value binding through its life: bound to one store, bound to another, then unbound.
// Two stores hold the same key with opposite values, so the state shows which of them the switch
// is following.
TEST(AFSwitchControlBinding, TheValueFollowsAndWritesAUserDefaultsKey)
{
    const QString key = u"values.DownAndConvertOneMode"_s;
    UserDefaults first(QDir::temp().filePath(u"first.conf"_s)), second(QDir::temp().filePath(u"second.conf"_s));
    // Both values are written explicitly, so that nothing left in these files by an earlier run
    // can decide the outcome.
    first.setObject(key, true);
    second.setObject(key, false);
    AFSwitchControl s;
    s.resize(100, 30);

    ASSERT_TRUE(s.bind(AFSwitchControl::kValueBinding, first, key));
    EXPECT_EQ(s.state(), 1);
    EXPECT_EQ(s.offset(), 1.0); // at once, no slide
    EXPECT_FALSE(s.isSliding());
    // A later change of the bound key slides the knob, unlike the jump made when binding. The
    // slide must still be under way right after setObject, so no event loop may run between the
    // two lines.
    first.setObject(key, false);
    EXPECT_TRUE(s.isSliding());
    EXPECT_TRUE(settles(s, 0.0));

    // Bound again elsewhere: only the second key is followed.
    ASSERT_TRUE(s.bind(AFSwitchControl::kValueBinding, second, key));
    EXPECT_EQ(s.state(), 0);
    // The first store really goes from false to true here, so a switch still listening to it would
    // start to slide towards on.
    first.setObject(key, true);
    EXPECT_FALSE(s.isSliding());
    EXPECT_EQ(s.state(), 0);
    // The click travels the other way, from the switch into the bound key. The second store was
    // false until now, so a true value can have come from nowhere but this click.
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(90, 15));
    EXPECT_TRUE(second.boolForKey(key));
    EXPECT_TRUE(settles(s, 1.0));
    // The value is not the sole name one could ask for, but it is the one the switch knows here;
    // "enabled" is turned down by returning false.
    EXPECT_FALSE(s.bind(u"enabled"_s, second, key));

    // Unbound, the switch keeps its own value.
    s.unbind(AFSwitchControl::kValueBinding);
    EXPECT_FALSE(s.isBound());
    s.setState(0);
    EXPECT_EQ(s.state(), 0);
    // The key keeps the true written by the click although the switch is now off, which shows that
    // unbinding also stops the writing.
    EXPECT_TRUE(second.boolForKey(key));
    EXPECT_TRUE(settles(s, 0.0));
}

TEST(AFSwitchControlAccessibility, ASwitchIsACheckBoxThatCanBePressed)
{
    QWidget window;
    auto *s = new AFSwitchControl(&window);
    s->setGeometry(0, 0, 100, 30);
    s->setAccessibleName(u"Download then Convert"_s);
    window.show();
    // The accessibility framework owns this interface and keeps it for the widget's lifetime, so
    // it must not be deleted here. The same object is asked again after the press, and its checked
    // flag must then follow the live state.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(s);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_EQ(face->text(QAccessible::Name), u"Download then Convert"_s);
    EXPECT_FALSE(face->state().checked);
    ASSERT_NE(face->actionInterface(), nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press action is allowed to take effect later than the call, so the state is polled
    // instead of read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s->state() == 1; }, 2000));
    EXPECT_TRUE(face->state().checked);
}

// The text is turned into an outline and scaled evenly to the largest size that fits the frame, so
// either the height or the width sets the limit. The font's 12 pixels give the outline's shape
// before scaling, not its final size. Frames here have x from 10 to 210.
TEST(AKDrawStringAlignedInFrame, TheTextFillsTheFrameAtTheAlignedEdge)
{
    QFont font;
    font.setPixelSize(12);
    const QRectF frame(10, 20, 200, 30);
    struct Case
    {
        Qt::Alignment alignment;
        double expectedEdge; // where the outline's aligned edge lies
        bool leftEdge;
    };
    const QPainterPath centred = AKStringPathAlignedInFrame(u"Hello"_s, font, Qt::AlignCenter, frame);
    ASSERT_FALSE(centred.isEmpty());
    const QRectF c = centred.boundingRect();
    EXPECT_NEAR(c.center().x(), frame.center().x(), 1.0);
    EXPECT_LE(c.height(), frame.height() + 0.5);
    // More than 15 high cannot be reached by "Hello" at 12 pixels unscaled, so this fails if the
    // scaling is left out.
    EXPECT_GT(c.height(), frame.height() / 2); // scaled up to the frame's height
    for (const Case &k : {Case {Qt::AlignLeft, 10, true}, Case {Qt::AlignRight, 210, false}}) {
        const QRectF r = AKStringPathAlignedInFrame(u"Hello"_s, font, k.alignment, frame).boundingRect();
        EXPECT_NEAR(k.leftEdge ? r.left() : r.right(), k.expectedEdge, 0.5);
        // Alignment moves the outline but must not change its scale, so the widths equal that of
        // the centred text.
        EXPECT_NEAR(r.width(), c.width(), 0.01);
    }
    // A wide text in a tall frame is scaled by the width.
    const QRectF wide = AKStringPathAlignedInFrame(u"A long title here"_s, font, Qt::AlignCenter, QRectF(0, 0, 60, 200))
                            .boundingRect();
    EXPECT_NEAR(wide.width(), 60, 0.5);
    EXPECT_TRUE(AKStringPathAlignedInFrame(QString(), font, Qt::AlignCenter, frame).isEmpty());
}

// The list begins at the named edge and walks away from it, so its order matters as well as the
// slices. From the right edge the first of three slices of 90 starts at 90 - 30 = 60. Y grows
// downwards, so the top edge is y 0. A count of zero gives an empty list.
TEST(AFRectDivideEqually, SlicesStartAtTheGivenEdge)
{
    const QRectF r(0, 0, 90, 30);
    EXPECT_EQ(AFRectDivideEqually(r, 3, Qt::LeftEdge),
              (QList<QRectF> {QRectF(0, 0, 30, 30), QRectF(30, 0, 30, 30), QRectF(60, 0, 30, 30)}));
    EXPECT_EQ(AFRectDivideEqually(r, 3, Qt::RightEdge).first(), QRectF(60, 0, 30, 30));
    EXPECT_EQ(AFRectDivideEqually(r, 2, Qt::TopEdge), (QList<QRectF> {QRectF(0, 0, 90, 15), QRectF(0, 15, 90, 15)}));
    EXPECT_EQ(AFRectDivideEqually(r, 2, Qt::BottomEdge).first(), QRectF(0, 15, 90, 15));
    EXPECT_TRUE(AFRectDivideEqually(r, 0, Qt::LeftEdge).isEmpty());
}

TEST(AFGradientCell, TheBezelIsLightAtTheTopUnlessPressed)
{
    for (bool pressed : {false, true}) {
        QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        AFGradientCell cell;
        cell.setCornerRadius(40 / 6.0);
        cell.drawBezelWithFrame(painter, QRectF(0, 0, 80, 40), pressed);
        // Painting must end before the pixels are read, as the painter still holds the image until
        // then.
        painter.end();
        // The samples lie in the middle column, clear of the rounded corners, and each has three
        // rows between it and its edge of the 40 high image.
        const int top = qGray(image.pixel(40, 3)), bottom = qGray(image.pixel(40, 36));
        // For a pressed cell it is enough that the top is not lighter than the bottom.
        EXPECT_EQ(top > bottom, !pressed) << top << " " << bottom;
    }
    EXPECT_EQ(AFGradientCell::titleRect(QRectF(0, 0, 60, 30)), QRectF(0, 5, 60, 20));
}

namespace {

class RecordingAnimationDelegate : public MGAnimationViewDelegate
{
public:
    int started = 0;
    // One entry for each run that ended, in order: true if it ran to its end, false if it was
    // stopped or restarted.
    QList<bool> stopped;
    void animationDidStart(MGAnimationView &) override { ++started; }
    void animationDidStop(MGAnimationView &, bool finished) override { stopped << finished; }
};

} // namespace

// Follows one view through an endless run, a restart, a stop and a counted run, with the delegate
// keeping the history. A current frame of -1 means that no frame is showing; the six frames count
// from 0 to 5.
TEST(MGAnimationViewTest, RunsItsSixFramesUntilStopped)
{
    UIManager::reloadConfigs();
    MGAnimationView view;
    RecordingAnimationDelegate delegate;
    view.setDelegate(&delegate);
    ASSERT_EQ(view.animationImages().size(), 6);
    EXPECT_EQ(view.currentFrame(), -1);

    view.startAnimation();
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.currentFrame(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.currentFrame() >= 2; }, 3000));
    // Starting again starts anew.
    view.startAnimation();
    EXPECT_EQ(view.currentFrame(), 0);
    EXPECT_EQ(delegate.started, 2);
    // Restarting ends the first run before the second begins, so the delegate hears one unfinished
    // stop and a second start.
    EXPECT_EQ(delegate.stopped, QList<bool> {false});
    // Past one pass (0.5 s) it goes on.
    QTest::qWait(700);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_GE(view.currentFrame(), 0);

    view.stopAnimation();
    // The second stop finds nothing running and must stay silent; otherwise the delegate's list
    // would get a third entry.
    view.stopAnimation();
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.currentFrame(), -1);
    EXPECT_EQ(delegate.stopped, (QList<bool> {false, false}));

    // A counted run ends on its last frame and says it finished.
    view.startAnimationWithDuration(0.1, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.stopped.size() == 3; }, 3000));
    EXPECT_EQ(delegate.stopped.last(), true);
    // Unlike stopAnimation, which goes back to -1, a run that ends by itself leaves its last frame
    // showing.
    EXPECT_EQ(view.currentFrame(), 5);
}

// Paints the bar once in full and once for an inner rectangle, then compares the two. The pattern
// has to be laid from the widget's own corner; laid from the corner of the redrawn part, it would
// jump with every partial repaint.
TEST(MTDownloadingOptionsViewTest, ThePatternStaysInPlaceWhenPartOfTheBarIsRedrawn)
{
    MTDownloadingOptionsView bar;
    bar.resize(120, 40);
    QImage whole(bar.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    bar.render(&whole);
    QImage part(bar.size(), QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::transparent);
    const QRect dirty(37, 11, 50, 20);
    // The source region is drawn at its own top left corner in the target, so a pixel has the same
    // coordinates in both images.
    bar.render(&part, dirty.topLeft(), QRegion(dirty));
    for (int y = dirty.top(); y <= dirty.bottom(); y += 3)
        for (int x = dirty.left(); x <= dirty.right(); x += 7)
            ASSERT_EQ(whole.pixel(x, y), part.pixel(x, y)) << x << "," << y;
    // Two blank images would also match, so this makes sure that the bar painted something.
    EXPECT_NE(qAlpha(whole.pixel(5, 20)), 0);
}

TEST(MTDockIconContentViewTest, TheBadgeShowsCountAndProgress)
{
    QImage logo(128, 128, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(20, 40, 200));
    const QImage plain = MTDockIconContentView::drawIcon(logo, 0.0f, 0);
    // A count of zero or below means no badge, whatever the progress says.
    for (qint64 num : {0, -3})
        EXPECT_EQ(MTDockIconContentView::drawIcon(logo, 0.7f, num), plain) << num;

    EXPECT_EQ(MTDockIconContentView::countText(999), u"999"_s);
    EXPECT_EQ(MTDockIconContentView::countPointSize(999), 20);
    EXPECT_EQ(MTDockIconContentView::countText(1000), u"999+"_s);
    EXPECT_EQ(MTDockIconContentView::countPointSize(1000), 16);
    // The text drops from 20 to 16 points once the "+" is added, and its rectangle moves by the
    // same 4.
    EXPECT_EQ(MTDockIconContentView::countRect(128, 1000).y() - MTDockIconContentView::countRect(128, 999).y(), 4);

    // Points of the disc (Qt coordinates): nine o'clock and half past one, near the rim.
    const QPointF centreUp = MTDockIconContentView::badgeCentre(128, 128);
    // badgeCentre measures y from the bottom while image rows count from the top, so y is turned
    // over within the 128 high icon.
    const QPointF centre(centreUp.x(), 128 - centreUp.y());
    const double r = MTDockIconContentView::badgeRadius(128) - 5;
    const QPoint nine = (centre + QPointF(-r, 0)).toPoint();
    // Going 0.6 of r right and 0.6 up ends about 0.85 r from the centre, inside the disc. That
    // direction is an eighth of a turn clockwise from twelve, so a quarter of progress covers it,
    // while nine o'clock, at three quarters, stays uncovered.
    const QPoint halfPastOne = (centre + QPointF(r * 0.6, -r * 0.6)).toPoint();
    // The logo's own blue (20, 40, 200) passes neither colour test, so a sample that missed the
    // disc would fail instead of matching by accident.
    const auto isGreen = [](QRgb c) { return qGreen(c) > 180 && qRed(c) < 190 && qBlue(c) < 150; };
    const auto isGrey = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
    const QImage full = MTDockIconContentView::drawIcon(logo, 1.0f, 1);
    EXPECT_TRUE(isGreen(full.pixel(nine)));
    EXPECT_TRUE(isGreen(full.pixel(halfPastOne)));
    const QImage quarter = MTDockIconContentView::drawIcon(logo, 0.25f, 3);
    EXPECT_TRUE(isGrey(quarter.pixel(nine)));
    EXPECT_TRUE(isGreen(quarter.pixel(halfPastOne)));
    EXPECT_TRUE(isGrey(MTDockIconContentView::drawIcon(logo, 0.0f, 3).pixel(halfPastOne)));
}

// Counts how often the view hands out a new icon. Progress without downloads draws nothing, an
// unchanged pair of values draws once, and going back to zero draws once more to restore the plain
// logo.
TEST(MTDockIconContentViewTest, AnIdleDownloaderLeavesTheIconAlone)
{
    QImage logo(128, 128, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::darkBlue);
    QList<QIcon> shown;
    MTDockIconContentView view(logo, 0.0f, 0, [&](const QIcon &icon) { shown << icon; });
    view.setProgressNum(0.3f, 0);
    EXPECT_TRUE(shown.isEmpty());
    view.setProgressNum(0.5f, 2);
    view.setProgressNum(0.5f, 2);
    EXPECT_EQ(shown.size(), 1);
    view.setProgressNum(0.0f, 0);
    ASSERT_EQ(shown.size(), 2);
    // Images in different pixel formats compare as unequal, so the icon's picture is first brought
    // to the format drawIcon is compared in.
    EXPECT_EQ(shown.last().pixmap(128, 128).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              MTDockIconContentView::drawIcon(logo, 0.0f, 0));
}

// Runs the path from the download list to the icon: tasks change, the list sums them up in
// updateDockIconProgress, and the shared badge redraws. A fake dispatcher, a fresh database
// manager and a recording badge are installed before the list is created, because the list and its
// tasks use them.
TEST(MTDockIconContentViewTest, TheQueueShowsItsRunningDownloadsOnTheIcon)
{
    QelFetchKit::setDispatcherFactoryForTesting(
        [](const QVariantMap &) { return std::make_unique<FakeMediaDownloadTaskDispatcher>(); });
    DataBaseManager::installDefaultForTesting(std::make_unique<DataBaseManager>());
    QList<QIcon> shown;
    MTDockIconContentView::installForTesting(
        std::make_unique<MTDockIconContentView>(QImage(), 0.0f, 0, [&](const QIcon &icon) { shown << icon; }));
    MTDockIconContentView &badge = MTDockIconContentView::shareDockIconContentView();
    {
        DownloadingViewCtr list;
        const ZQMediaDownloadTaskPtr a = list.addMediaDownloadTask(u"https://example.org/a"_s, {});
        const ZQMediaDownloadTaskPtr b = list.addMediaDownloadTask(u"https://example.org/b"_s, {});
        ASSERT_TRUE(a && b);
        list.updateUi();
        EXPECT_EQ(badge.num(), 2); // queued downloads count as running
        a->setDownloadStatus(5);
        a->setSizes(50, 100);
        b->setDownloadStatus(5);
        b->setSizes(0, 100);
        list.updateDockIconProgress();
        // One task has 50 of 100 and the other 0 of 100. That gives 0.25 both as the mean of the
        // two shares and as 50 of 200 in total.
        EXPECT_FLOAT_EQ(badge.progress(), 0.25f);
        // Neither status 6 nor status 7 counts as running, so the badge falls back to zero.
        b->setDownloadStatus(7);
        a->setDownloadStatus(6);
        list.updateDockIconProgress();
        EXPECT_EQ(badge.num(), 0);
        EXPECT_GE(shown.size(), 3);
    }
    // The installed badge holds a callback that refers to the local list of icons, so it has to go
    // before this function returns.
    MTDockIconContentView::installForTesting(nullptr);
    QelFetchKit::setDispatcherFactoryForTesting({});
}

namespace {

// Receives posted events, to show that nothing else in the queue is lost.
class PostedEventCounter : public QObject
{
public:
    int received = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User) {
            ++received;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(PauseConverterButtonTest, ADoubleClickIsOnePressAndNothingElseIsDropped)
{
    PauseConverterButton button;
    button.resize(40, 20);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    PostedEventCounter other;
    // The queue takes ownership of the event, hence the new. It waits there during the clicks
    // below, which are delivered directly; a button that got rid of extra clicks by emptying the
    // queue would lose it.
    QCoreApplication::postEvent(&other, new QEvent(QEvent::User));

    // What a double click delivers to a widget: press, release, press, double click, release.
    const QPointF at(20, 10);
    sendMouse(button, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, at, Qt::NoButton);
    sendMouse(button, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(button.ignoresMultiClick());
    QCoreApplication::processEvents();
    EXPECT_EQ(other.received, 1);

    // Quick clicks of one burst: one press. A later click is a press of its own.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    // One press from the double click plus one for the two quick clicks.
    EXPECT_EQ(clicked.count(), 2);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 3);
}

namespace {

class MenuOwner : public QWidget, public ContextMenuSource
{
public:
    QMenu menu;
    QList<QPoint> asked;
    // Records the global position it was asked for, which the test compares with that of the
    // event.
    QMenu *menuForEvent(const QPoint &globalPos) override
    {
        asked << globalPos;
        return nullptr; // asked, nothing shown (no popup in a test)
    }
};

class RowWidget : public QWidget
{
public:
    QList<QPoint> menuAt;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // The position is in this widget's own coordinates. Accepting the event ends its way up
        // the parents.
        menuAt << event->pos();
        event->accept();
    }
};

} // namespace

// Covers two ways to an owner's menu. A DownloadedView looks for a ContextMenuSource above it and
// asks that for a menu; the children of a plain row instead let the event through, so the row's
// own handler receives it.
TEST(DownloadContextMenus, ViewsAndLabelsShowTheirOwnersMenu)
{
    MenuOwner owner;
    auto *view = new DownloadedView(&owner);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(3, 4), QPoint(103, 104));
    QApplication::sendEvent(view, &request);
    EXPECT_EQ(owner.asked, QList<QPoint> {QPoint(103, 104)});
    EXPECT_TRUE(request.isAccepted());

    // With no menu source above it, nothing is asked and the event goes no further.
    QWidget plainParent;
    auto *orphan = new DownloadedView(&plainParent);
    QContextMenuEvent second(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(orphan, &second);
    EXPECT_TRUE(second.isAccepted());

    RowWidget row;
    auto *layout = new QVBoxLayout(&row);
    auto *label = new QLabel(u"title.mp4"_s);
    auto *field = new QLineEdit(u"name"_s);
    auto *box = new QWidget;
    auto *innerLabel = new QLabel(u"12 MB"_s, box);
    auto *list = new QListWidget;
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(field), box, static_cast<QWidget *>(list)})
        layout->addWidget(w);
    // The row takes over the widgets through its layout, and showing it gives them the positions
    // that the mapping below relies on.
    row.resize(200, 300);
    row.show();
    // The label, the line edit and the label inside the box are counted, so nested children are
    // reached too. A line edit would otherwise open its own editing menu, and the row would never
    // hear of the request.
    EXPECT_EQ(ContextMenuFromParent::installOnChildren(row), 3); // not the plain box nor the list

    for (QWidget *w :
         {static_cast<QWidget *>(label), static_cast<QWidget *>(field), static_cast<QWidget *>(innerLabel)}) {
        // Emptied for each child, so a size of 1 means exactly one delivery for this request.
        row.menuAt.clear();
        QContextMenuEvent onChild(QContextMenuEvent::Mouse, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &onChild);
        ASSERT_EQ(row.menuAt.size(), 1);
        // The position is translated at each step up, so the row gets it in its own coordinates,
        // even for the inner label that sits two levels down.
        EXPECT_EQ(row.menuAt.first(), w->mapTo(&row, QPoint(2, 2)));
    }
}
