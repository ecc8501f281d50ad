/*
 * Tests the preview player's slider on its own first, then the player view controller on top of an
 * engine. The fixture's tests swap in a fake engine: the controller is driven through its methods
 * and buttons, the test raises the engine's start and stop reports by hand, and event processing
 * delivers them. What is then checked is the controller's state, the calls and seeks the fake
 * recorded, and how often the delegate was told of a stop. The last group does without the fake
 * and loads a generated media file, playing it with the real engine.
 */
#include "DevicesWidgetsAccessibility.h"
#include "FakeEffectPlayer.h"
#include "MGHoverButton.h"
#include "MTPlaySliderBar.h"
#include "MTPlayerView.h"
#include "MTPlayerViewController.h"
#include "MTPlayerViewControllerDelegate.h"
#include "PlaySliderBarDelegate.h"
#include "TestMedia.h"
#include "ZQMediaFileInfo.h"
#include "tagEncodeParamEx.h"

#include <QAccessible>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A pointer move with the left button held (QTest's moves carry no buttons).
void dragTo(QWidget *widget, QPoint pos)
{
    // A move event names no button as its cause, so the first button argument is NoButton; the
    // held left button goes into the second. The global position is mapped from the same point so
    // that both agree.
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers synchronously, so whatever the slider reports is already recorded when
    // this returns.
    QCoreApplication::sendEvent(widget, &move);
}

// Builds a clip in memory, without a file behind its path. The length goes into both the file info
// and the program, and an audio stream is there in either case; with video false it is the only
// one, which makes a clip without a picture.
IM_MediaItemPtr previewClip(const QString &name, double length = 10, bool video = true)
{
    auto info = std::make_shared<ZQMediaFileInfo>();
    info->mediaFileName = QStringLiteral("/clips/") + name;
    info->duration = length;
    ZQProgramInfo program;
    program.mediaLength = length;
    ZQStreamInfo audio;
    program.audioStreamInfos << audio;
    if (video)
        program.videoStreamInfos << ZQStreamInfo();
    info->programInfos << program;
    return IM_MediaItem::create(program, info);
}

// Keeps the slider's callbacks as words in the order they arrive, so a whole gesture can be
// compared with one string such as "down start change stop". Only a change also adds to the
// values.
class SliderListener : public PlaySliderBarDelegate
{
public:
    QStringList events;
    QList<float> values;
    void playSliderBarDidMouseDown(PlaySliderBar &) override { events << QStringLiteral("down"); }
    void playSliderBarDidStartDragging(PlaySliderBar &) override { events << QStringLiteral("start"); }
    void playSliderBarDidStopDragging(PlaySliderBar &) override { events << QStringLiteral("stop"); }
    void playSliderBarDidChangeValue(PlaySliderBar &, float value) override
    {
        events << QStringLiteral("change");
        values << value;
    }
};

// Counts how often the controller hands back to its owner, so a missing report and a doubled one
// both show up.
class Owner : public MTPlayerViewControllerDelegate
{
public:
    int stops = 0;
    void playDidStop() override { ++stops; }
};

// Let the fake's queued reports arrive.
void deliverReports()
{
    // The second pass picks up events that were posted while the first one was being handled.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Gives each test a shown controller on a fake engine, with an owner as its delegate. Tests reach
// the engine through the raw pointer and the controller through its public methods and buttons.
class PreviewPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be in place before the controller exists, or the controller could end
        // up with a real engine. The lambda keeps a raw pointer to the fake and passes the
        // ownership on.
        MTPlayerViewController::setEngineFactoryForTesting([this] {
            auto player = std::make_unique<FakeEffectPlayer>();
            fake = player.get();
            return player;
        });
        controller = std::make_unique<MTPlayerViewController>();
        controller->setDelegate(&owner);
        controller->view()->show();
    }
    void TearDown() override
    {
        // The controller goes first, while the owner it reports to is still alive.
        controller.reset();
        // The factory is static and its lambda captures this fixture, so it must not stay
        // installed for later tests.
        MTPlayerViewController::setEngineFactoryForTesting({});
    }
    // Plays a clip of the list and lets it start.
    void start(const IM_MediaItemPtr &clip)
    {
        controller->playMediaItem(clip);
        fake->emitStartPlay();
        deliverReports();
    }
    // The clip ends by itself.
    void endOfClip()
    {
        // Stopping the fake puts it in the state an ended clip leaves behind. The call list is
        // cleared before the report goes out, so afterwards it holds only what the controller does
        // in answer to it.
        fake->stop();
        fake->calls.clear();
        fake->emitStop();
        deliverReports();
    }

    // Not owned; set by the factory and valid only as long as the engine it points to.
    FakeEffectPlayer *fake = nullptr;
    Owner owner;
    std::unique_ptr<MTPlayerViewController> controller;
};

} // namespace

TEST(PlaySlider, ValueIsClampedAndAZeroMaximumIsIgnored)
{
    MTPlaySliderBar slider(QRect(0, 0, 220, 20));
    // Each row gives the maximum and value to set, then the two expected results. With a maximum
    // of 0 the earlier 100 stays, so 40 is kept; with a maximum of 20 the same 40 is cut to 20.
    const struct
    {
        float max;
        float set;
        float expectedMax;
        float expected;
    } cases[] = {{100, 50, 100, 50}, {100, 150, 100, 100}, {100, -3, 100, 0}, {0, 40, 100, 40}, {20, 40, 20, 20}};
    for (const auto &c : cases) {
        // Every row starts from 100 again; without this the row with 0 would have no known maximum
        // to fall back on.
        slider.setMaxValue(100);
        slider.setMaxValue(c.max);
        slider.setValue(c.set);
        EXPECT_EQ(slider.maxValue(), c.expectedMax) << c.max << " " << c.set;
        EXPECT_EQ(slider.value(), c.expected) << c.max << " " << c.set;
    }
    // A maximum below the value pulls the value down with it; the knob sits at the track's end.
    slider.setMaxValue(100);
    slider.setValue(100);
    // The track is inset by 24 at both ends, so on a width of 220 the knob's centre runs from 24
    // to 196.
    EXPECT_NEAR(slider.knobFrame().center().x(), 220 - 24, 1);
    slider.setValue(0);
    EXPECT_NEAR(slider.knobFrame().center().x(), 24, 1);
}

TEST(PlaySlider, ClickOnTheTrackJumpsAndDraggingPastTheEndPinsOnce)
{
    MTPlaySliderBar slider(QRect(0, 0, 224, 20)); // track 24 .. 200, 176 wide
    SliderListener listener;
    slider.setDelegate(&listener);
    slider.show();
    const int y = int(slider.trackRect().center().y());

    // 88 is half of the 176 wide track, so the click at x = 112 asks for half of the default
    // range, 50.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(24 + 88, y));
    EXPECT_NEAR(slider.value(), 50, 0.5);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(24 + 88, y));
    // The jump's change arrives between start and stop, so even a plain click is a complete drag
    // for the delegate.
    EXPECT_EQ(listener.events, QStringLiteral("down start change stop").split(QLatin1Char(' ')));

    listener.events.clear();
    listener.values.clear();
    // Pressed on the knob (now at 50): a drag starts without a jump.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(24 + 88, y));
    dragTo(&slider, QPoint(150, y));
    // 150 is still on the track and gives the first change. 210 lies past its end at 200 and gives
    // the second, pinned to 100; 218 and 222 would be 100 again, so they report nothing.
    dragTo(&slider, QPoint(210, y));
    dragTo(&slider, QPoint(218, y));
    dragTo(&slider, QPoint(222, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(222, y));
    EXPECT_EQ(listener.events, QStringLiteral("down start change change stop").split(QLatin1Char(' ')));
    EXPECT_EQ(listener.values.last(), 100);
    EXPECT_EQ(slider.value(), 100);

    // A disabled slider tells nobody anything.
    listener.events.clear();
    slider.setEnabled(false);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(40, y));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(40, y));
    EXPECT_TRUE(listener.events.isEmpty());
    EXPECT_EQ(slider.value(), 100);
}

TEST(PlaySlider, IsAnAccessibleSliderWhoseValueCanBeSet)
{
    // The accessible interface is queried below, so the factory for it has to be installed first.
    DevicesWidgetsAccessibility::install();
    MTPlaySliderBar slider(QRect(0, 0, 224, 20));
    slider.setAccessibleName(QStringLiteral("Position"));
    slider.setMaxValue(10);
    SliderListener listener;
    slider.setDelegate(&listener);
    slider.show();
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Slider);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Position"));
    QAccessibleValueInterface *value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->maximumValue().toDouble(), 10);
    value->setCurrentValue(4.0);
    // The wait allows the value to be applied later from the event loop. The list compared next
    // shows that the delegate hears of it exactly once, as with a change by mouse.
    EXPECT_TRUE(QTest::qWaitFor([&] { return slider.value() == 4; }, 2000));
    EXPECT_EQ(listener.values, QList<float> {4});
}

TEST_F(PreviewPlayer, PlaysTheClipWithTheSpinnerUntilItStarts)
{
    const IM_MediaItemPtr clip = previewClip(QStringLiteral("a.mts"));
    controller->setMediaItems({clip});
    controller->playMediaItem(clip);
    EXPECT_EQ(fake->mediaItem(), clip);
    EXPECT_TRUE(fake->isPlay());
    EXPECT_TRUE(fake->trimsPlayMode());
    EXPECT_FALSE(fake->silent);
    // No start report has been raised yet, so the controller must still count as loading although
    // the fake already says it plays.
    EXPECT_TRUE(controller->isLoadingMedia());
    EXPECT_TRUE(controller->playerView()->isLoadingShown());
    EXPECT_FALSE(controller->playOrPauseButton()->isEnabled());
    EXPECT_FALSE(controller->slider()->isEnabled());

    // Moves the fake to 4 seconds before the start report. The controls must then show the
    // engine's position and not zero: 4 elapsed and 10 - 4 = 6 remaining.
    fake->seekRealPlayTime(4);
    fake->emitStartPlay();
    deliverReports();
    EXPECT_FALSE(controller->isLoadingMedia());
    EXPECT_FALSE(controller->playerView()->isLoadingShown());
    EXPECT_TRUE(controller->playOrPauseButton()->isEnabled());
    EXPECT_TRUE(controller->nextButton()->isEnabled());
    EXPECT_EQ(controller->slider()->maxValue(), 10);
    EXPECT_EQ(controller->slider()->value(), 4);
    EXPECT_EQ(controller->playTimeField()->text(), QStringLiteral("00:00:04"));
    EXPECT_EQ(controller->remainedTimeField()->text(), QStringLiteral("00:00:06"));
    EXPECT_EQ(controller->playOrPauseButton()->accessibleName(), QStringLiteral("Pause"));

    controller->playOrPauseButton()->click();
    EXPECT_TRUE(fake->isPause());
    controller->playOrPauseButton()->click();
    EXPECT_TRUE(fake->isPlay());
}

TEST_F(PreviewPlayer, StepsStayInsideTheClip)
{
    const IM_MediaItemPtr clip = previewClip(QStringLiteral("a.mts"), 10);
    start(clip);
    // A step is 5 seconds. From 2 it goes to 7, and from 5 it lands exactly on the end at 10,
    // which is allowed. From 7 it would reach 12, past the end, and goes to 9, one second before
    // it. Backwards, 6 gives 1, while 3 would give -2 and stops at 0.
    const struct
    {
        double at;
        bool forward;
        double expected;
    } cases[] = {{2, true, 7}, {7, true, 9}, {5, true, 10}, {6, false, 1}, {3, false, 0}};
    for (const auto &c : cases) {
        // The position is set directly, so each row is independent of where the previous step
        // landed.
        fake->position = c.at;
        if (c.forward)
            controller->forwardSeekButton()->click();
        else
            controller->backSeekButton()->click();
        EXPECT_EQ(fake->realSeeks.last(), c.expected) << c.at << (c.forward ? " forward" : " back");
    }
}

TEST_F(PreviewPlayer, NextAndPreviousWrapAroundThePlayList)
{
    const IM_MediaItemList list {previewClip(QStringLiteral("a.mts")), previewClip(QStringLiteral("b.mts")),
                                 previewClip(QStringLiteral("c.mts"))};
    controller->setMediaItems(list);
    // Starts on the last clip, so the first step forward already has to wrap to the front.
    start(list.at(2));
    controller->nextButton()->click();
    EXPECT_EQ(controller->currentMediaItem(), list.at(0));
    EXPECT_EQ(fake->mediaItem(), list.at(0));
    EXPECT_TRUE(fake->isPlay());
    // While the next clip loads, the buttons do nothing.
    controller->playNextMedia();
    EXPECT_EQ(controller->currentMediaItem(), list.at(0));
    // The start report ends the loading; until then the previous button would have no effect
    // either.
    fake->emitStartPlay();
    deliverReports();
    controller->previousButton()->click();
    EXPECT_EQ(controller->currentMediaItem(), list.at(2));
    fake->emitStartPlay();
    deliverReports();

    // At the natural end of a clip the next one plays.
    endOfClip();
    EXPECT_EQ(controller->currentMediaItem(), list.at(0));
    EXPECT_TRUE(fake->isPlay());
    EXPECT_EQ(owner.stops, 0);
}

TEST_F(PreviewPlayer, ASingleClipStopsOnItsEndAndCloseHandsBackOnce)
{
    const IM_MediaItemPtr clip = previewClip(QStringLiteral("a.mts"));
    controller->setMediaItems({clip});
    start(clip);
    controller->playNextMedia();
    controller->playPrevMeida();
    // The one call comes from the start above: with a single clip in the list, next and previous
    // do not load it again.
    EXPECT_TRUE(fake->calls.count(QStringLiteral("setMediaItem")) == 1);

    endOfClip();
    // The clip neither repeats nor closes the player by itself; the owner hears of a stop only
    // after the close button.
    EXPECT_TRUE(fake->isStop());
    EXPECT_EQ(controller->currentMediaItem(), clip);
    EXPECT_EQ(owner.stops, 0);

    controller->closeButton()->click();
    EXPECT_EQ(owner.stops, 1);
    // A stop report that comes after the close is not a second hand-back.
    fake->emitStop();
    deliverReports();
    EXPECT_EQ(owner.stops, 1);
}

TEST_F(PreviewPlayer, AClipThatCannotPlayStopsTheSpinnerAndHandsBack)
{
    // A clip without a picture, one whose output drops the picture, and one the engine fails on.
    const IM_MediaItemPtr audioOnly = previewClip(QStringLiteral("audio.mts"), 10, false);
    const IM_MediaItemPtr videoDisabled = previewClip(QStringLiteral("novideo.mts"));
    // The clip still has its video stream; only its encode settings drop the picture.
    videoDisabled->encodeParam()->VideoDisable = 1;
    for (const IM_MediaItemPtr &clip : {audioOnly, videoDisabled}) {
        owner.stops = 0;
        // A playable second clip is in the list, so moving on to it would be possible; the
        // expected result is one hand-back and no playing.
        controller->setMediaItems({clip, previewClip(QStringLiteral("other.mts"))});
        controller->playMediaItem(clip);
        // No events are processed in between, so the hand-back has to happen within playMediaItem
        // itself.
        EXPECT_EQ(owner.stops, 1) << clip->mediaPath().toStdString();
        EXPECT_FALSE(controller->playerView()->isLoadingShown());
        EXPECT_FALSE(controller->isLoadingMedia());
        EXPECT_FALSE(fake->isPlay());
    }

    owner.stops = 0;
    const IM_MediaItemPtr broken = previewClip(QStringLiteral("broken.mts"));
    const IM_MediaItemPtr other = previewClip(QStringLiteral("other.mts"));
    controller->setMediaItems({broken, other});
    controller->playMediaItem(broken);
    ASSERT_TRUE(controller->playerView()->isLoadingShown());
    endOfClip(); // the engine gives up before the clip ever started
    EXPECT_EQ(owner.stops, 1);
    EXPECT_FALSE(controller->playerView()->isLoadingShown());
    EXPECT_EQ(controller->currentMediaItem(), broken); // not moved on to the next clip
    // The list was cleared just before the stop report, so being empty means the controller asked
    // nothing more of the engine.
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(PreviewPlayer, DraggingTheSliderPausesOnlyWhatPlays)
{
    const IM_MediaItemPtr clip = previewClip(QStringLiteral("a.mts"), 10);
    start(clip);
    MTPlaySliderBar *slider = controller->slider();
    const int y = int(slider->trackRect().center().y());
    const QPoint middle(int(slider->trackRect().center().x()), y);

    // Starting the clip may already have made exact seeks, so only the one added by the release is
    // counted.
    const qsizetype exactBefore = fake->exactSeeks.size();
    QTest::mousePress(slider, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(fake->isPause());
    EXPECT_TRUE(fake->seeking);
    ASSERT_FALSE(fake->virtualSeeks.isEmpty());
    // The middle of the track on a 10 second clip is 5; the tolerance covers rounding to whole
    // pixels.
    EXPECT_NEAR(fake->virtualSeeks.last(), 5, 0.2);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(fake->isPlay());
    EXPECT_FALSE(fake->seeking);
    // The drag's seeks may land on key frames; let go, the picture at the slider's time is sought on time.
    ASSERT_EQ(fake->exactSeeks.size(), exactBefore + 1);
    EXPECT_NEAR(fake->exactSeeks.last(), 5, 0.2);

    // The same click on a clip paused beforehand: letting go must not start it, since the drag
    // resumes only what it paused itself.
    controller->playOrPauseButton()->click();
    ASSERT_TRUE(fake->isPause());
    QTest::mousePress(slider, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(fake->isPause());
}

TEST(PreviewPlayerFiles, LoadsAMediaItemFromAFile)
{
    // A file that cannot be loaded gives a null item, so callers have to check before they play
    // it.
    EXPECT_EQ(MTPlayerViewController::loadMediaWithPath(QStringLiteral("/nonexistent/clip.mts")), nullptr);
    const QString path = QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac));
    const IM_MediaItemPtr item = MTPlayerViewController::loadMediaWithPath(path);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->mediaPath(), path);
    EXPECT_TRUE(item->hasVideo());
    EXPECT_NEAR(item->length(), 2, 0.2);
}

TEST(PreviewPlayerFiles, PlaysAGeneratedClipWithTheRealEngine)
{
    const QString path = QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac));
    // No factory is installed here, so the controller creates its regular engine.
    MTPlayerViewController controller;
    Owner owner;
    controller.setDelegate(&owner);
    controller.view()->show();
    const IM_MediaItemPtr item = MTPlayerViewController::loadMediaWithPath(path);
    ASSERT_NE(item, nullptr);
    controller.setMediaItems({item});
    controller.playMediaItem(item);
    // Generous: the engine starts, opens its outputs and decodes the first picture, which takes a minute
    // or more with the sanitizers on a busy machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller.isLoadingMedia(); }, 180000));
    // Loading also ends when a clip cannot play, so the wait alone does not prove a start; the
    // enabled button is checked as well.
    EXPECT_TRUE(controller.playOrPauseButton()->isEnabled());
    EXPECT_FALSE(controller.playerView()->isLoadingShown());
    controller.close();
    EXPECT_EQ(owner.stops, 1);
}
