// The trim window with the real preview on clips of a variable frame rate, as phones and screen
// recorders write them: 30 fps with a stretch at 15 fps. No rate describes such a clip: by its average
// (24.5 fps) a step back from a frame of the stretch fell inside the frame before it, showing the same
// picture again, and a step on in the 30 fps parts went past a picture. Every Previous and Next Frame
// shows the picture before or after, on the source's own picture times, and the play head names a
// time whose first picture is the one shown. The clips show the number of the 30 fps frame each
// picture is.
#include "IM_MediaItem.h"
#include "MGHoverButton.h"
#include "MediaProbe.h"
#include "TestMedia.h"
#include "TimelineViewController.h"
#include "TrimWindowController.h"
#include "TrimWindowTestSupport.h"

#include <QTest>

#include <cmath>
#include <string>

namespace {

constexpr int kVariableRateWait = 60000;

// 2 s of 160x120 whose frames are those of a 30 fps clip, but for the odd ones from 0.5 s to 1.2 s:
// frames 0-14, then every other frame 16-36 (15 fps), then 37-59. Frame n starts at n / 30 s.
struct Clip
{
    const char *name;
    const char *file;
    std::vector<std::string> codec;
};

void PrintTo(const Clip &clip, std::ostream *out)
{
    *out << clip.name;
}

bool kept(int n)
{
    return n >= 0 && n < 60 && !(n >= 15 && n <= 36 && n % 2 == 1);
}

class TrimVariableRate : public TrimWindowFixture, public ::testing::WithParamInterface<Clip>
{
protected:
    void SetUp() override
    {
        TrimWindowFixture::SetUp();
        useRealPreview(QSize(160, 120));
        std::vector<std::string> args {"-f",
                                       "lavfi",
                                       "-i",
                                       "color=c=gray:s=160x120:r=30:d=2,format=yuv420p,"
                                       "geq=lum='16+6*if(lt(X,W/2),mod(N,32),floor(N/32))':cb=128:cr=128,"
                                       "select='not(between(n\\,15\\,36)*mod(n\\,2))'",
                                       "-fps_mode",
                                       "vfr"};
        args.insert(args.end(), GetParam().codec.cbegin(), GetParam().codec.cend());
        const std::string path = TestMedia::cachedFfmpeg(GetParam().file, args);
        const ZQMediaFileInfoPtr info = MediaProbe::probeFile(QString::fromStdString(path));
        ASSERT_TRUE(info && !info->programInfos.isEmpty());
        ASSERT_FALSE(info->programInfos.first().videoStreamInfos.isEmpty());
        media = IM_MediaItem::create(info->programInfos.first(), info);
        // The stretch makes the average rate lower than the clip's 30 fps.
        ASSERT_LT(media->mediaInfo().frameRate, 29.0);
    }

    int shownFrame() const { return numberedFrameShown(*window); }

    // The clip's first picture at or after a time.
    static int firstFrom(double seconds)
    {
        int n = std::max(0, int(std::ceil(seconds * 30 - 1e-6)));
        while (n < 60 && !kept(n))
            ++n;
        return n;
    }

    // The picture shown is frame n, and the play head at a time whose first picture is frame n.
    ::testing::AssertionResult settlesOn(int n)
    {
        TimelineViewController *timeline = window->timelineViewCtrl();
        const bool settled
            = QTest::qWaitFor([&] { return shownFrame() == n && firstFrom(timeline->curVernierTime() / 1000.0) == n; },
                              kVariableRateWait);
        if (settled)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows frame " << shownFrame() << " with the play head at "
                                             << timeline->curVernierTime() << " ms, not frame " << n;
    }

    IM_MediaItemPtr media;
    std::unique_ptr<TrimWindowController> window;
};

} // namespace

// From a frame after the stretch back through it and into the 30 fps frames before it, one picture a
// press.
TEST_P(TrimVariableRate, PreviousFrameGoesBackOnePictureThroughASlowerStretch)
{
    ASSERT_TRUE(openPausedWithRealPreview(window, media, kVariableRateWait));
    MGHoverButton *back = stripButton(*window, QStringLiteral("Previous Frame"));
    ASSERT_TRUE(back);

    typeTrimTime(*window, QStringLiteral("01"), QStringLiteral("07")); // 1.28 s: frame 39 starts at 1.3 s
    int frame = 39;
    ASSERT_TRUE(settlesOn(frame));
    while (frame > 12) {
        QTest::mouseClick(back, Qt::LeftButton);
        do
            --frame;
        while (!kept(frame));
        ASSERT_TRUE(settlesOn(frame)) << "after Previous Frame";
    }

    window->setCancelQuestion([](const QRect &) { return 1; });
    window->cancelClick();
    window->endRun();
}

// Walks of one button from a typed time, through the 30 fps frames before the stretch into it, out
// of it into the 30 fps frames after, and back through those: one picture a press.
TEST_P(TrimVariableRate, EachFrameStepShowsTheNextPictureBothWays)
{
    struct Walk
    {
        const char *what;
        QString seconds, frames; // the typed time
        int from; // the picture it shows
        const char *button;
        int to;
    };
    const Walk walks[] = {
        {"Next into the stretch", QStringLiteral("00"), QStringLiteral("04"), 5, "Next Frame", 24},
        {"Next out of the stretch", QStringLiteral("00"), QStringLiteral("20"), 24, "Next Frame", 50},
        {"Previous through the frames after the stretch", QStringLiteral("01"), QStringLiteral("14"), 47,
         "Previous Frame", 34},
    };
    ASSERT_TRUE(openPausedWithRealPreview(window, media, kVariableRateWait));
    // The steps go by the pictures' times once the window has read them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->hasSourcePictureTimes(); }, kVariableRateWait));
    for (const Walk &walk : walks) {
        SCOPED_TRACE(walk.what);
        MGHoverButton *button = stripButton(*window, QString::fromLatin1(walk.button));
        ASSERT_TRUE(button);
        typeTrimTime(*window, walk.seconds, walk.frames);
        int frame = walk.from;
        ASSERT_TRUE(settlesOn(frame));
        const int direction = walk.to > walk.from ? 1 : -1;
        while (frame != walk.to) {
            QTest::mouseClick(button, Qt::LeftButton);
            do
                frame += direction;
            while (!kept(frame));
            ASSERT_TRUE(settlesOn(frame)) << "after " << walk.button;
        }
    }

    window->setCancelQuestion([](const QRect &) { return 1; });
    window->cancelClick();
    window->endRun();
}

INSTANTIATE_TEST_SUITE_P(Clips, TrimVariableRate,
                         ::testing::Values(Clip {"H264Mp4",
                                                 "vfr_stretch_h264.mp4",
                                                 {"-c:v", "libx264", "-preset", "ultrafast", "-qp", "10"}},
                                           Clip {"HevcMov",
                                                 "vfr_stretch_hevc.mov",
                                                 {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                                                  "log-level=error:qp=10", "-tag:v", "hvc1"}}),
                         [](const ::testing::TestParamInfo<Clip> &info) { return std::string(info.param.name); });
