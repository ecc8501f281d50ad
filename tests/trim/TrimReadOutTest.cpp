// The trim window's read-out names the picture the preview shows, after a frame step too. A step (or
// a typed time) keeps the read-out on its own time while the preview reports the picture it led to;
// that hold went on when the play head was then sent to the next picture, less than a frame away (a
// click on the preview's bar, a drag of the time scale's knob): the read-out named the picture before
// the one shown, and a cut landed on the one shown. The clips were cut out of a longer recording and
// keep its clock, 30 s in; they show the number of each frame (25 fps).
#include "CustomSliderBar.h"
#include "IM_MediaItem.h"
#include "MGHoverButton.h"
#include "MediaProbe.h"
#include "PlayerControlStrip.h"
#include "ScaleAndVernierView.h"
#include "TestMedia.h"
#include "TimelineViewController.h"
#include "TrimTestItems.h"
#include "TrimWindowController.h"
#include "TrimWindowTestSupport.h"

#include <QTest>

#include <cmath>
#include <string>

namespace {

constexpr int kReadOutWait = 60000;

struct LateClip
{
    const char *name;
    const char *extension;
};

void PrintTo(const LateClip &clip, std::ostream *out)
{
    *out << clip.name;
}

// How the play head is sent to a time after the step.
enum class HeadMove { PreviewBar, KnobDrag };

class TrimReadOut : public TrimWindowFixture, public ::testing::WithParamInterface<LateClip>
{
protected:
    void SetUp() override
    {
        TrimWindowFixture::SetUp();
        useRealPreview(QSize(160, 120));
        const std::string path = TestMedia::numberedClipWithClockAt(GetParam().extension, 30);
        const ZQMediaFileInfoPtr info = MediaProbe::probeFile(QString::fromStdString(path));
        ASSERT_TRUE(info && !info->programInfos.isEmpty());
        media = IM_MediaItem::create(info->programInfos.first(), info);
    }

    static int frameFrom(qint64 ms) { return std::max(0, int(std::ceil(ms / 40.0 - 1e-6))); }

    int readOutFrame() const
    {
        const QStringList parts = window->currentTimeText().split(QLatin1Char(':'));
        return parts.size() == 4 ? parts.at(2).toInt() * 25 + parts.at(3).toInt() : -1;
    }

    // The preview shows frame n, the read-out names it and the play head is at a time whose first
    // picture it is.
    ::testing::AssertionResult settlesOn(int n)
    {
        TimelineViewController *timeline = window->timelineViewCtrl();
        const bool settled = QTest::qWaitFor(
            [&] {
                return numberedFrameShown(*window) == n && readOutFrame() == n
                    && frameFrom(timeline->curVernierTime()) == n;
            },
            kReadOutWait);
        if (settled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows frame " << numberedFrameShown(*window) << " with the read-out "
                                             << window->currentTimeText().toStdString() << " and the play head at "
                                             << timeline->curVernierTime() << " ms, not frame " << n;
    }

    // Sends the play head to about ms as a person does; the time it went to.
    qint64 moveTo(HeadMove move, qint64 ms)
    {
        TimelineViewController *timeline = window->timelineViewCtrl();
        if (move == HeadMove::PreviewBar) {
            CustomSliderBar *bar = window->playerStrip()->progressBar();
            const QPoint at(int(bar->pointXFromTime(ms)), bar->height() / 2);
            sendMouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton);
            sendMouse(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
            return bar->timeFromPointX(at.x());
        }
        ScaleAndVernierView *scale = timeline->scaleAndVernierView();
        const QPoint knob = scale->knobRect().center();
        dragMouse(
            scale, knob,
            QPoint(knob.x() + timeline->timeToPixel(ms) - timeline->timeToPixel(timeline->curVernierTime()), knob.y()),
            4);
        return timeline->curVernierTime();
    }

    IM_MediaItemPtr media;
    std::unique_ptr<TrimWindowController> window;
};

} // namespace

// Previous Frame from frame 37 to 36, then the play head to frame 37's time or just before it: the
// preview shows frame 37, the read-out names it, and a cut there starts with it.
TEST_P(TrimReadOut, TheReadOutNamesThePictureShownAfterAStepAndAMoveWithinAFrame)
{
    struct Case
    {
        const char *what;
        HeadMove move;
        qint64 to; // ms: frame 36 starts at 1440, 37 at 1480
    };
    const Case cases[] = {
        {"a click on the preview's bar", HeadMove::PreviewBar, 1470},
        {"a drag of the time scale's knob", HeadMove::KnobDrag, 1470},
        {"a click on the preview's bar on the next picture's start", HeadMove::PreviewBar, 1480},
    };
    ASSERT_TRUE(openPausedWithRealPreview(window, media, kReadOutWait));
    window->resize(900, 640);
    MGHoverButton *back = stripButton(*window, QStringLiteral("Previous Frame"));
    ASSERT_TRUE(back);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        typeTrimTime(*window, QStringLiteral("01"), QStringLiteral("12"));
        ASSERT_TRUE(settlesOn(37));
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_TRUE(settlesOn(36));
        const qint64 sent = moveTo(c.move, c.to);
        // Within the step's frame, on the next picture.
        ASSERT_GT(sent, 1440);
        ASSERT_LE(sent, 1480);
        ASSERT_TRUE(settlesOn(37)) << "sent to " << sent << " ms";
    }
    window->splitClick();
    const QList<QPair<qint64, qint64>> sections = TrimTestItems::sectionsMs(*media);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(frameFrom(sections.last().first), 37) << "cut at " << sections.last().first << " ms";

    window->setCancelQuestion([](const QRect &) { return 1; });
    window->cancelClick();
    window->endRun();
}

INSTANTIATE_TEST_SUITE_P(LateClock, TrimReadOut, ::testing::Values(LateClip {"Mkv", ".mkv"}, LateClip {"Mp4", ".mp4"}),
                         [](const ::testing::TestParamInfo<LateClip> &info) { return std::string(info.param.name); });
