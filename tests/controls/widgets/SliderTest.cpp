/*
 * Tests the two sliders and the seek bar with simulated presses, drags and keys, comparing mouse
 * positions with the resulting values and signals. The sliders report through Qt signals or their
 * value, whereas the seek bar reports to a delegate, which Recorder turns into a list of strings.
 * Comparing that list as a whole checks the order and number of events along with their values.
 * The range or length is set before any mouse input, because it decides which value a position
 * stands for.
 */
#include "ControlsTestSupport.h"
#include "CustomSlider.h"
#include "CustomSliderBar.h"
#include "ThemeColor.h"
#include "ZQCustomSlider.h"

#include <QSignalSpy>

using namespace ControlsTest;

using Sliders = Fixture;

TEST_F(Sliders, SkinnedSliderFollowsPressAndDrag)
{
    ZQCustomSlider slider;
    slider.setRange(0, 100);
    slider.resize(215, 21);
    QSignalSpy pressed(&slider, &QSlider::sliderPressed);
    QSignalSpy moved(&slider, &QSlider::sliderMoved);
    QSignalSpy released(&slider, &QSlider::sliderReleased);
    const qreal kw = slider.knobRect().width();
    // The knob's centre travels from kw / 2 to 215 - kw / 2, so pressing at kw / 2 means value 0
    // and the drag to half the travel means 50, within 1 because the point is cut to whole pixels.
    press(slider, QPoint(int(kw / 2), 10));
    EXPECT_TRUE(slider.isPressed());
    EXPECT_EQ(slider.value(), 0);
    drag(slider, QPoint(int(kw / 2 + (215 - kw) / 2), 10));
    EXPECT_NEAR(slider.value(), 50, 1);
    // The release point counts too: the value goes from about 50 to 100 without another drag
    // event.
    release(slider, QPoint(214, 10));
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_GE(moved.count(), 1);
    EXPECT_EQ(released.count(), 1);
    EXPECT_FALSE(slider.isPressed());
    // keys move it too
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Left);
    EXPECT_EQ(slider.value(), 99);
}

TEST_F(Sliders, SkinnedSliderPressedKnobAndDisabledLook)
{
    ZQCustomSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(200, 21);
    const QImage enabled = renderOn(slider, Qt::black);
    slider.setEnabled(false);
    press(slider, QPoint(20, 10));
    EXPECT_EQ(slider.value(), 50);
    // no filled part and a dimmer knob
    EXPECT_FALSE(sameImage(enabled, renderOn(slider, Qt::black)));
    // tick marks: white marks and no filled part
    slider.setEnabled(true);
    slider.setNumberOfTickMarks(5);
    EXPECT_GT(countNear(renderOn(slider, Qt::black), Qt::white, 0), 5);
}

TEST_F(Sliders, FlatSliderKnobFollowsTheValue)
{
    CustomSlider slider;
    slider.setRange(0, 10);
    slider.resize(112, 21);
    click(slider, QPoint(55, 10));
    EXPECT_EQ(slider.value(), 5);
    // At value 5 the knob covers x 50 to 60 and y 5 to 15, so the pixel read at (55, 10) is its
    // centre.
    EXPECT_EQ(slider.knobRect(), QRectF(50, 5, 10, 10));
    const QColor knob = ThemeColor::knobColor().resolvedThemeColor();
    EXPECT_EQ(renderOn(slider, Qt::black).pixelColor(55, 10), knob);
    // vertical: the minimum at the bottom
    CustomSlider vertical(Qt::Vertical);
    vertical.setRange(0, 10);
    vertical.resize(21, 112);
    click(vertical, QPoint(10, 100));
    EXPECT_LE(vertical.value(), 1);
    click(vertical, QPoint(10, 3));
    EXPECT_EQ(vertical.value(), 10);
}

namespace {

// Writes each callback as one line of text, such as "change 500" or "start 100", so a test can
// compare the complete sequence at once.
struct Recorder : CustomSliderBarDelegate
{
    QStringList events;
    void customSliderBarChangePosValue(CustomSliderBar *, qint64 v) override
    {
        events << QStringLiteral("change %1").arg(v);
    }
    void customSliderBarDragStateChanged(CustomSliderBar *, bool dragging, qint64 v) override
    {
        events << QStringLiteral("%1 %2").arg(dragging ? QStringLiteral("start") : QStringLiteral("end")).arg(v);
    }
};

} // namespace

TEST_F(Sliders, SeekBarClickGivesOneChange)
{
    CustomSliderBar bar;
    bar.resize(228, 20);
    bar.setLength(1000);
    Recorder r;
    bar.setDelegate(&r);
    // The track runs from x 14 to x 214, so x 114 gives (114 - 14) / 200 * 1000 = 500. By the same
    // formula x 4 gives -50, while x 227 lies past the end and is capped at 1000.
    click(bar, QPoint(114, 10));
    EXPECT_EQ(r.events, QStringList {QStringLiteral("change 500")});
    // left of the track: negative; right of it: exactly the length
    r.events.clear();
    click(bar, QPoint(4, 10));
    click(bar, QPoint(227, 10));
    EXPECT_EQ(r.events, (QStringList {QStringLiteral("change -50"), QStringLiteral("change 1000")}));
}

TEST_F(Sliders, SeekBarDragReportsStartChangesAndEnd)
{
    CustomSliderBar bar;
    bar.resize(228, 20);
    bar.setLength(1000);
    Recorder r;
    bar.setDelegate(&r);
    // The press alone reports nothing; the first drag sends the start with the pressed value 100
    // and then the change to 200. The release at an unchanged point adds only the end.
    press(bar, QPoint(34, 10)); // 100
    drag(bar, QPoint(54, 10)); // 200
    drag(bar, QPoint(74, 10)); // 300
    release(bar, QPoint(74, 10));
    EXPECT_EQ(r.events,
              (QStringList {QStringLiteral("start 100"), QStringLiteral("change 200"), QStringLiteral("change 300"),
                            QStringLiteral("end 300")}));
    EXPECT_FALSE(bar.isDraged());
}

TEST_F(Sliders, SeekBarKeepsPosWithinLengthAndIgnoresPressesWhenDisabled)
{
    CustomSliderBar bar;
    bar.resize(228, 20);
    bar.setLength(1000);
    bar.setPos(1500);
    EXPECT_EQ(bar.pos(), 1000);
    bar.setPos(400);
    // Shortening the length pulls the position along, from 400 down to 300, so the knob stands at
    // the track's end, x 214.
    bar.setLength(300);
    EXPECT_EQ(bar.pos(), 300);
    EXPECT_FLOAT_EQ(bar.curPointX(), 214);
    Recorder r;
    bar.setDelegate(&r);
    bar.setBarEnabled(false);
    click(bar, QPoint(100, 10));
    EXPECT_TRUE(r.events.isEmpty());
    // a length of 0 neither divides by zero nor moves the knob off the track start
    bar.setLength(0);
    EXPECT_FLOAT_EQ(bar.curPointX(), 14);
    EXPECT_FALSE(grab(bar).isNull());
}
