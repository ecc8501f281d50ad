// From the convert page's row to the files: the trim window opened through the page's row actions
// cuts a generated clip, and the real conversion then writes one merged file or one file per segment
// with the lengths of the kept segments. On a camcorder's MPEG-2 clip, with the real preview, typed
// times and frame steps show the frames they name and the output starts with the frame shown.
#include "ClipView.h"
#include "CommonFunUI.h"
#include "ConvertPageRowActions.h"
#include "ConvertTestSupport.h"
#include "FakeEffectPlayer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MpvEffectPlayer.h"
#include "PlayerControlStrip.h"
#include "TestMedia.h"
#include "TimelineViewController.h"
#include "TrimWindowController.h"
#include "tagEncodeParamEx.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;

namespace {

class TrimConversion : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        ASSERT_TRUE(out.isValid());
        TrimWindowController::setPlayerFactoryForTesting([] { return std::make_unique<FakeEffectPlayer>(); });
        CommonFunUI::setDir(out.path(), QStringLiteral("convertedPath"));
        list = std::make_unique<ConvertingViewCtrl>();
        list->setDelegate(&page);
        list->setRowActionOpener(&rowActions);
        list->loaderDragFiles({sourceFile()});
        ASSERT_TRUE(waitFor([&] { return list->getMediaNodeArray().size() == 1; }, 30000));
        list->getMediaNodeArray().first()->mediaItem()->encodeParam()->VideoParam.VideoEncodeSpeed = 3;
    }
    void TearDown() override
    {
        list.reset();
        TrimWindowController::setPlayerFactoryForTesting({});
        ConvertFixture::TearDown();
    }

    virtual QString sourceFile() { return clip(2.0, QStringLiteral("trim-source.mp4")); }

    // Opens the trim window from the row as the user does; script runs inside its modal run.
    void editRowInTrimWindow(const std::function<void(TrimWindowController &)> &script)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<TrimWindowController *>(QApplication::activeModalWidget());
            ASSERT_TRUE(window);
            window->playerDidFinishInit();
            script(*window);
            ran = true;
        });
        list->mediaItemwillEditType(*list->getMediaNodeArray().first(), 0);
        EXPECT_TRUE(ran);
    }
    static void cutAt(TrimWindowController &window, qint64 ms)
    {
        TimelineViewController &timeline = *window.timelineViewCtrl();
        timeline.vernierCurrrentTime(ms, timeline.timeToPixel(ms));
        window.splitClick();
    }
    QList<double> convertAndProbe()
    {
        list->formatSelectorDidSelectItem(47);
        list->startConverterAll();
        EXPECT_TRUE(waitFor([&] { return !list->isConvertAllRuning() && !list->isHasTask(); }, 120000));
        QList<double> lengths;
        for (const QString &name : QDir(out.path()).entryList(QDir::Files, QDir::Name))
            lengths.append(probedDuration(QDir(out.path()).filePath(name)));
        return lengths;
    }

    QTemporaryDir out;
    RecordingPage page;
    ConvertPageRowActions rowActions {nullptr};
    std::unique_ptr<ConvertingViewCtrl> list;
};

} // namespace

TEST_F(TrimConversion, MergedSegmentsGiveOneFileOfTheirTotalLength)
{
    editRowInTrimWindow([](TrimWindowController &window) {
        cutAt(window, 600);
        cutAt(window, 1200);
        TimelineViewController &timeline = *window.timelineViewCtrl();
        ASSERT_EQ(timeline.allClipViews().size(), 3);
        timeline.setFocusView(*timeline.allClipViews().at(1)); // the middle piece, 0.6 .. 1.2 s
        window.deleteClick();
        window.mergeCheckButton()->setState(1);
        window.OKClick();
    });
    ASSERT_EQ(list->getMediaNodeArray().size(), 1);
    const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
    ASSERT_EQ(item->trimSections().size(), 2);
    EXPECT_NEAR(item->trimLength(), 1.4, 0.001);
    const QList<double> lengths = convertAndProbe();
    ASSERT_EQ(lengths.size(), 1);
    EXPECT_NEAR(lengths.first(), 1.4, 0.15);
}

TEST_F(TrimConversion, SeparateSegmentsGiveOneFilePerSegment)
{
    editRowInTrimWindow([](TrimWindowController &window) {
        cutAt(window, 800);
        window.mergeCheckButton()->setState(0);
        window.OKClick();
    });
    // Result 2: the page cut the row into one row per segment.
    ASSERT_EQ(list->getMediaNodeArray().size(), 2);
    QList<double> lengths = convertAndProbe();
    ASSERT_EQ(lengths.size(), 2);
    std::sort(lengths.begin(), lengths.end());
    EXPECT_NEAR(lengths.at(0), 0.8, 0.15);
    EXPECT_NEAR(lengths.at(1), 1.2, 0.15);
}

TEST_F(TrimConversion, CancelLeavesTheRowAsItWas)
{
    editRowInTrimWindow([](TrimWindowController &window) {
        cutAt(window, 800);
        window.setCancelQuestion([](const QRect &) { return 1; }); // "No": discard
        window.cancelClick();
    });
    ASSERT_EQ(list->getMediaNodeArray().size(), 1);
    const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
    ASSERT_EQ(item->trimSections().size(), 1);
    EXPECT_NEAR(item->trimLength(), item->length(), 0.001);
}

namespace {

struct CamcorderClip
{
    const char *name;
    TestMedia::Kind kind;
};

void PrintTo(const CamcorderClip &clip, std::ostream *out)
{
    *out << clip.name;
}

// The trim window with the real preview on a camcorder's clip, whose frames show their numbers.
class TrimCamcorderClip : public TrimConversion, public ::testing::WithParamInterface<CamcorderClip>
{
protected:
    static constexpr double kFrame = 1001.0 / 30000.0;

    void SetUp() override
    {
        TrimConversion::SetUp();
        TrimWindowController::setPlayerFactoryForTesting([] {
            MpvEffectPlayer::Settings settings;
            settings.audioOutput = QStringLiteral("null");
            return std::make_unique<MpvEffectPlayer>(QSize(360, 240), QSize(), settings);
        });
        const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
        ASSERT_FALSE(item->programInfo()->videoStreamInfos.isEmpty());
        firstFrame = item->programInfo()->videoStreamInfos.first().startOffset;
    }
    QString sourceFile() override { return QString::fromStdString(TestMedia::path(GetParam().kind)); }

    // The first frame at or after a time of the item (what a trim section starting there begins with).
    int frameFrom(double t) const { return std::max(0, int(std::ceil((t - firstFrame) / kFrame - 1e-6))); }

    // The number the preview's picture shows (-1: none).
    static int shownFrame(TrimWindowController &window)
    {
        const auto *player = dynamic_cast<MpvEffectPlayer *>(window.playerViewCtrl()->effectPlayer());
        if (!player)
            return -1;
        const QImage image = player->currentFrame();
        const QRect part = player->frameLayout().outputPart.intersected(image.rect());
        return TestMedia::numberedFrameInPicture(image.constBits(), int(image.bytesPerLine()), part.x(), part.y(),
                                                 part.width(), part.height());
    }

    // The number the first picture of a file shows (its brightness plane comes first).
    static int firstFrameOf(const QString &path)
    {
        const TestMedia::Captured raw
            = TestMedia::ffmpegCapturing({"-i", path.toStdString(), "-map", "0:v:0", "-frames:v", "1", "-vf",
                                          "scale=16:2", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
        if (raw.status != 0 || raw.out.size() < 32)
            return -1;
        const auto level = [&](int from) {
            double sum = 0;
            for (int y = 0; y < 2; ++y)
                for (int x = from; x < from + 4; ++x)
                    sum += std::uint8_t(raw.out.at(y * 16 + x));
            return sum / 8;
        };
        return TestMedia::numberedFrame(level(2), level(10));
    }

    double firstFrame = 0;
};

} // namespace

// As a person: types a time, steps one frame at a time both ways with the keys, the preview's frame
// buttons and the step arrows, cuts there, deletes what comes before and saves. Every press moves the
// picture one frame of the source in its direction, and the conversion starts with the frame the
// window showed.
TEST_P(TrimCamcorderClip, StepsShowTheirFramesAndTheOutputStartsWithTheOneShown)
{
    int shownAtCut = -1;
    const auto stepCutAndSave = [&](TrimWindowController &window) {
        // The preview starts playing; once it does, space pauses it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.playerViewCtrl()->isLoadingMedia(); }, 30000));
        if (window.playerViewCtrl()->isPlay())
            QTest::keyClick(&window, Qt::Key_Space);
        QAbstractButton *next = nullptr;
        QAbstractButton *back = nullptr;
        for (MGHoverButton *button : window.playerStrip()->findChildren<MGHoverButton *>()) {
            if (button->accessibleName() == QStringLiteral("Next Frame"))
                next = button;
            else if (button->accessibleName() == QStringLiteral("Previous Frame"))
                back = button;
        }
        ASSERT_TRUE(next && back);
        // The read-out of a time, and the time at which a step puts frame n (the millisecond at or
        // just before its start).
        const auto readOutOf = [](qint64 ms) {
            return QString::asprintf("%02lld:%02lld:%02lld:%02lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                                     ms % 1000 / 40);
        };
        const auto stepTimeOf = [&](int n) { return qint64(std::floor((firstFrame + n * kFrame) * 1000)); };
        const auto settlesOn = [&](const QString &readOut, int frame) {
            const bool settled = QTest::qWaitFor(
                [&] { return window.currentTimeText() == readOut && shownFrame(window) == frame; }, 30000);
            return settled ? ::testing::AssertionSuccess()
                           : ::testing::AssertionFailure()
                    << "read-out " << window.currentTimeText().toStdString() << " with frame " << shownFrame(window)
                    << ", not " << readOut.toStdString() << " with frame " << frame;
        };

        // Typed into the seconds and frames fields and entered: the read-out stays as typed, the
        // picture is the first frame from there.
        QLineEdit *seconds = window.timeFields().at(2);
        seconds->setFocus();
        seconds->selectAll();
        QTest::keyClicks(seconds, QStringLiteral("00"));
        QLineEdit *frames = window.timeFields().at(3);
        frames->setFocus();
        frames->selectAll();
        QTest::keyClicks(frames, QStringLiteral("15"));
        QTest::keyClick(frames, Qt::Key_Return);
        int frame = frameFrom(0.60);
        ASSERT_TRUE(settlesOn(QStringLiteral("00:00:00:15"), frame));

        // Every press moves the picture one frame of the source in its direction; six steps forward
        // in a row pass a 40 ms frame of the read-out that holds two of the source's.
        struct Press
        {
            const char *how;
            std::function<void()> press;
            int frames;
        };
        const auto right = [&] { QTest::keyClick(&window, Qt::Key_Right); };
        const auto left = [&] { QTest::keyClick(&window, Qt::Key_Left); };
        const QList<Press> presses = {
            {"Right", right, 1},
            {"Left", left, -1},
            {"Left", left, -1},
            {"Previous Frame", [&] { QTest::mouseClick(back, Qt::LeftButton); }, -1},
            {"Next Frame", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 1},
            {"Next Frame", [&] { QTest::mouseClick(next, Qt::LeftButton); }, 1},
            {"Step back", [&] { window.clickRedTrimTime(); }, -1},
            {"Step forward", [&] { window.clickIncTrimTime(); }, 1},
            {"Right", right, 1},
            {"Right", right, 1},
            {"Right", right, 1},
            {"Right", right, 1},
            {"Right", right, 1},
            {"Right", right, 1},
        };
        for (const Press &press : presses) {
            SCOPED_TRACE(press.how);
            press.press();
            frame += press.frames;
            ASSERT_TRUE(settlesOn(readOutOf(stepTimeOf(frame)), frame));
        }

        shownAtCut = shownFrame(window);
        window.splitClick();
        TimelineViewController &timeline = *window.timelineViewCtrl();
        ASSERT_EQ(timeline.allClipViews().size(), 2);
        timeline.setFocusView(*timeline.allClipViews().first());
        window.deleteClick();
        window.mergeCheckButton()->setState(1);
        window.OKClick();
    };
    editRowInTrimWindow([&](TrimWindowController &window) {
        stepCutAndSave(window);
        if (window.isVisible()) { // a step went wrong: the window is left without saving
            window.setCancelQuestion([](const QRect &) { return 1; });
            window.cancelClick();
        }
    });
    ASSERT_EQ(shownAtCut, frameFrom(0.60) + 6);
    const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
    ASSERT_EQ(item->trimSections().size(), 1);
    EXPECT_EQ(frameFrom(item->trimSections().first()->start()), shownAtCut);

    list->formatSelectorDidSelectItem(47);
    item->encodeParam()->EncAutoFlag &= ~EncAutoBit::VideoBitrate;
    item->encodeParam()->VideoParam.VideoBitrate = 8000000;
    list->startConverterAll();
    ASSERT_TRUE(waitFor([&] { return !list->isConvertAllRuning() && !list->isHasTask(); }, 120000));
    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(firstFrameOf(QDir(out.path()).filePath(files.first())), shownAtCut);
}

INSTANTIATE_TEST_SUITE_P(Camcorder, TrimCamcorderClip,
                         ::testing::Values(CamcorderClip {"ProgramStream", TestMedia::Kind::CamcorderMpeg2Ps},
                                           CamcorderClip {"TransportStream", TestMedia::Kind::CamcorderMpeg2Ts}),
                         [](const ::testing::TestParamInfo<CamcorderClip> &info) {
                             return std::string(info.param.name);
                         });
