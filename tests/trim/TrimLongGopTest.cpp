// The trim window with the real preview on clips whose key frames lie 10 s apart, in containers sought
// by guessing (transport and program streams): a typed time inside a group keeps its read-out and
// shows its picture, the frame buttons move one frame from there both ways, drags of the play head
// and of the preview's bar end on the picture let go of, play goes on from the frame shown, and a cut
// falls on the typed time, or after a drag of the knob on the picture shown, and steps across a
// wrapping clock move one picture each. The clips show their frame numbers.
#include "CustomSliderBar.h"
#include "IM_MediaItem.h"
#include "LongGopClips.h"
#include "MGHoverButton.h"
#include "MediaProbe.h"
#include "MpvEffectPlayer.h"
#include "PlayerControlStrip.h"
#include "ScaleAndVernierView.h"
#include "TestMedia.h"
#include "TimelineViewController.h"
#include "TrimTestItems.h"
#include "TrimWindowController.h"
#include "TrimWindowTestSupport.h"

#include <QLineEdit>
#include <QTest>

#include <cmath>

using Spans = QList<QPair<qint64, qint64>>;

namespace {

constexpr int kWait = 60000;

class TrimLongGop : public TrimWindowFixture, public ::testing::WithParamInterface<LongGopClips::Clip>
{
protected:
    void SetUp() override
    {
        TrimWindowFixture::SetUp();
        useRealPreview(QSize(160, 120));
        const ZQMediaFileInfoPtr info = MediaProbe::probeFile(LongGopClips::path(GetParam().kind));
        ASSERT_TRUE(info && !info->programInfos.isEmpty());
        ASSERT_FALSE(info->programInfos.first().videoStreamInfos.isEmpty());
        media = IM_MediaItem::create(info->programInfos.first(), info);
    }

    // The first frame at or after a time on the item's time line, which starts at the first picture.
    int frameFrom(double t) const { return std::max(0, int(std::ceil(t * LongGopClips::kFrameRate - 1e-6))); }

    int shownFrame() const { return numberedFrameShown(*window); }

    ::testing::AssertionResult settlesOn(int frame, const QString &readOut)
    {
        const bool settled
            = QTest::qWaitFor([&] { return window->currentTimeText() == readOut && shownFrame() == frame; }, kWait);
        if (settled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "read-out " << window->currentTimeText().toStdString() << " with frame " << shownFrame() << ", not "
            << readOut.toStdString() << " with frame " << frame;
    }

    // Let go of a drag at ms: the picture shown is the source's frame at that time (the one showing
    // then, or the next where the time falls between two), and the read-out names that frame.
    ::testing::AssertionResult settlesNear(qint64 ms)
    {
        const int at = frameFrom(ms / 1000.0);
        const auto readOutFrame = [&] {
            const QStringList parts = window->currentTimeText().split(QLatin1Char(':'));
            return parts.size() == 4 ? parts.at(2).toInt() * 25 + parts.at(3).toInt() : -1;
        };
        const bool settled = QTest::qWaitFor(
            [&] {
                const int shown = shownFrame();
                return (shown == at || shown == at - 1) && readOutFrame() == shown;
            },
            kWait);
        if (settled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "let go at " << ms << " ms: read-out " << window->currentTimeText().toStdString() << " with frame "
            << shownFrame() << ", not frame " << at;
    }

    void typeTime(const QString &seconds, const QString &frames) { typeTrimTime(*window, seconds, frames); }

    void openPaused() { ASSERT_TRUE(openPausedWithRealPreview(window, media, kWait)); }

    MGHoverButton *frameButton(const QString &name) const { return stripButton(*window, name); }

    // The clips' frames are the read-out's 40 ms ones.
    static QString readOutOf(int n)
    {
        return QStringLiteral("00:00:%1:%2").arg(n / 25, 2, 10, QLatin1Char('0')).arg(n % 25, 2, 10, QLatin1Char('0'));
    }

    void closeWindow()
    {
        window->setCancelQuestion([](const QRect &) { return 1; });
        window->cancelClick();
        window->endRun();
    }

    IM_MediaItemPtr media;
    std::unique_ptr<TrimWindowController> window;
};

} // namespace

TEST_P(TrimLongGop, TypedTimesStepsAndACutLandOnTheirFrame)
{
    openPaused();

    typeTime(QStringLiteral("07"), QStringLiteral("12"));
    ASSERT_TRUE(settlesOn(frameFrom(7.48), QStringLiteral("00:00:07:12")));
    typeTime(QStringLiteral("04"), QStringLiteral("00"));
    int frame = frameFrom(4.0);
    ASSERT_TRUE(settlesOn(frame, QStringLiteral("00:00:04:00")));

    MGHoverButton *next = frameButton(QStringLiteral("Next Frame"));
    MGHoverButton *back = frameButton(QStringLiteral("Previous Frame"));
    ASSERT_TRUE(next && back);
    for (const int step : {1, 1, 1, -1, -1, -1, -1, -1, 1}) {
        QTest::mouseClick(step > 0 ? next : back, Qt::LeftButton);
        frame += step;
        ASSERT_TRUE(settlesOn(frame, readOutOf(frame)));
    }

    // Drags inside the groups, of the play head's knob on the time scale and of the preview's bar.
    window->resize(900, 640);
    TimelineViewController *timeline = window->timelineViewCtrl();
    ScaleAndVernierView *scale = timeline->scaleAndVernierView();
    const QPoint knob = scale->knobRect().center();
    dragMouse(
        scale, knob,
        QPoint(knob.x() + timeline->timeToPixel(10600) - timeline->timeToPixel(timeline->curVernierTime()), knob.y()));
    ASSERT_TRUE(settlesNear(timeline->curVernierTime()));
    EXPECT_NEAR(double(timeline->curVernierTime()), 10600.0, 400.0);
    CustomSliderBar *bar = window->playerStrip()->progressBar();
    const int barY = bar->height() / 2;
    const QPoint barTo(int(bar->pointXFromTime(2600)), barY);
    dragMouse(bar, QPoint(int(bar->pointXFromTime(bar->pos())), barY), barTo);
    ASSERT_TRUE(settlesNear(bar->timeFromPointX(barTo.x())));

    // Play after a drag and steps goes on from the frame shown.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    const auto readOutMs = [&] {
        const QStringList parts = window->currentTimeText().split(QLatin1Char(':'));
        return parts.size() == 4 ? parts.at(2).toInt() * 1000 + parts.at(3).toInt() * 40 : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame() == readOutMs() / 40 && !window->playerViewCtrl()->isPlay(); },
                                kWait));
    const int before = readOutMs();
    QTest::keyClick(window.get(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(readOutMs() - before) >= 400; }, kWait));
    QTest::keyClick(window.get(), Qt::Key_Space);
    const int played = readOutMs();
    EXPECT_GT(played, before) << "played from " << window->currentTimeText().toStdString();
    EXPECT_LT(played, before + 4000) << "played from " << window->currentTimeText().toStdString();

    typeTime(QStringLiteral("04"), QStringLiteral("00"));
    ASSERT_TRUE(settlesOn(frameFrom(4.0), QStringLiteral("00:00:04:00")));

    window->splitClick();
    const Spans sections = TrimTestItems::sectionsMs(*media);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections.first(), (QPair<qint64, qint64>(0, 4000)));
    EXPECT_EQ(sections.last().first, 4000);
    closeWindow();
}

// A person drags the knob, holds it still until the preview shows the picture there and lets go; the
// knob's time then lies inside that picture's frame or before it. The cut starts with the picture
// shown, which the window still shows after the cut.
TEST_P(TrimLongGop, ACutAfterAKnobDragStartsWithThePictureShown)
{
    openPaused();
    window->resize(900, 640);
    TimelineViewController *timeline = window->timelineViewCtrl();
    ScaleAndVernierView *scale = timeline->scaleAndVernierView();
    const QPoint knob = scale->knobRect().center();
    const int toX = knob.x() + timeline->timeToPixel(7300) - timeline->timeToPixel(timeline->curVernierTime());
    sendMouse(scale, QEvent::MouseButtonPress, knob, Qt::LeftButton);
    const int steps = 10;
    for (int step = 1; step <= steps; ++step)
        sendMouse(scale, QEvent::MouseMove, QPoint(knob.x() + (toX - knob.x()) * step / steps, knob.y()),
                  Qt::LeftButton);
    // The knob moves on a grid of pixels; it is nudged on until its time falls well inside a frame.
    const auto intoFrame = [&] {
        const double at = timeline->curVernierTime() / 1000.0 * LongGopClips::kFrameRate;
        return at - std::floor(at);
    };
    for (int x = toX + 1; x < toX + 60 && (intoFrame() < 0.2 || intoFrame() > 0.8); ++x)
        sendMouse(scale, QEvent::MouseMove, QPoint(x, knob.y()), Qt::LeftButton);
    ASSERT_GE(intoFrame(), 0.2);
    ASSERT_LE(intoFrame(), 0.8);
    const qint64 held = timeline->curVernierTime();
    const int shown = frameFrom(held / 1000.0);
    ASSERT_TRUE(settlesOn(shown, readOutOf(shown))) << "knob held at " << held << " ms";
    sendMouse(scale, QEvent::MouseButtonRelease, scale->knobRect().center(), Qt::NoButton);

    window->splitClick();
    const Spans sections = TrimTestItems::sectionsMs(*media);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(frameFrom(sections.last().first / 1000.0), shown)
        << "knob let go at " << held << " ms, the cut at " << sections.last().first << " ms";
    EXPECT_TRUE(settlesOn(shown, readOutOf(shown)));
    closeWindow();
}

// Right after the window opens, frame steps through the seconds where the wrapping clip's clock passes
// its end (frames 90 and 91) move one picture each, both ways.
TEST_P(TrimLongGop, StepsRightAfterOpeningMoveOnePictureEach)
{
    openPaused();
    MGHoverButton *next = frameButton(QStringLiteral("Next Frame"));
    MGHoverButton *back = frameButton(QStringLiteral("Previous Frame"));
    ASSERT_TRUE(next && back);
    typeTime(QStringLiteral("03"), QStringLiteral("12"));
    int frame = frameFrom(3.48);
    ASSERT_TRUE(settlesOn(frame, readOutOf(frame)));
    for (const int step : {1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1}) {
        QTest::mouseClick(step > 0 ? next : back, Qt::LeftButton);
        frame += step;
        ASSERT_TRUE(settlesOn(frame, readOutOf(frame)));
    }
    closeWindow();
}

INSTANTIATE_TEST_SUITE_P(
    GuessedContainers, TrimLongGop,
    ::testing::Values(LongGopClips::Clip {"H264TransportStream", LongGopClips::Kind::H264Ts},
                      LongGopClips::Clip {"Mpeg2ProgramStream", LongGopClips::Kind::Mpeg2Ps},
                      LongGopClips::Clip {"WrappedClockTransportStream", LongGopClips::Kind::WrappedH264Ts}),
    [](const ::testing::TestParamInfo<LongGopClips::Clip> &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(IndexedContainer, TrimLongGop,
                         ::testing::Values(LongGopClips::Clip {"H264Mp4", LongGopClips::Kind::H264Mp4}),
                         [](const ::testing::TestParamInfo<LongGopClips::Clip> &info) {
                             return std::string(info.param.name);
                         });
