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

// The trim window with the real preview on a clip whose frames show their numbers (see
// TestMedia::numberedFrame), lasting `frame` seconds each.
class TrimWithPreview : public TrimConversion
{
protected:
    explicit TrimWithPreview(double frame)
        : kFrame(frame)
    {
    }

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
    }

    // The first frame at or after a time of the item (what a trim section starting there begins with),
    // on its time line, which starts at the first picture.
    int frameFrom(double t) const { return std::max(0, int(std::ceil(t / kFrame - 1e-6))); }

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

    // The number the picture at index (counted from 0) of a file shows (its brightness plane comes
    // first).
    static int frameOfFileAt(const QString &path, int index)
    {
        const TestMedia::Captured raw
            = TestMedia::ffmpegCapturing({"-i", path.toStdString(), "-map", "0:v:0", "-vf",
                                          QStringLiteral("select=eq(n\\,%1),scale=16:2").arg(index).toStdString(),
                                          "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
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

    // Waits until the preview is loaded and paused.
    static void pausePreview(TrimWindowController &window)
    {
        // Generous: the engine starts and decodes the first picture, a minute or more under load.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.playerViewCtrl()->isLoadingMedia(); }, 180000));
        if (window.playerViewCtrl()->isPlay())
            QTest::keyClick(&window, Qt::Key_Space);
    }

    // Types a time into the seconds and frames fields and enters it.
    static void typeTime(TrimWindowController &window, const QString &secondsText, const QString &framesText)
    {
        QLineEdit *seconds = window.timeFields().at(2);
        seconds->setFocus();
        seconds->selectAll();
        QTest::keyClicks(seconds, secondsText);
        QLineEdit *frames = window.timeFields().at(3);
        frames->setFocus();
        frames->selectAll();
        QTest::keyClicks(frames, framesText);
        QTest::keyClick(frames, Qt::Key_Return);
    }

    // The picture settles on a frame, with a read-out when one is given.
    static ::testing::AssertionResult settlesOn(TrimWindowController &window, int frame, const QString &readOut = {})
    {
        const bool settled = QTest::qWaitFor(
            [&] { return (readOut.isEmpty() || window.currentTimeText() == readOut) && shownFrame(window) == frame; },
            120000); // a seek and a decode by the engine, slow under load
        return settled ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure()
                << "read-out " << window.currentTimeText().toStdString() << " with frame " << shownFrame(window)
                << ", not " << readOut.toStdString() << " with frame " << frame;
    }

    // Runs a script that ends by saving the trim window; where it stopped early (a step went wrong),
    // the window is left without saving.
    void editRowSavingOrLeaving(const std::function<void(TrimWindowController &)> &script)
    {
        editRowInTrimWindow([&](TrimWindowController &window) {
            script(window);
            if (window.isVisible()) {
                window.setCancelQuestion([](const QRect &) { return 1; });
                window.cancelClick();
            }
        });
    }

    // Converts the one row to a format (by default MP4, at a high rate) and returns its path (empty on
    // failure).
    QString convertToOneFile(int format = 47, bool highRate = true)
    {
        const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
        list->formatSelectorDidSelectItem(format);
        if (highRate) {
            item->encodeParam()->EncAutoFlag &= ~EncAutoBit::VideoBitrate;
            item->encodeParam()->VideoParam.VideoBitrate = 8000000;
        }
        list->startConverterAll();
        if (!waitFor([&] { return !list->isConvertAllRuning() && !list->isHasTask(); }, 120000))
            return {};
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        return files.size() == 1 ? QDir(out.path()).filePath(files.first()) : QString();
    }

    const double kFrame;
};

struct CamcorderClip
{
    const char *name;
    TestMedia::Kind kind;
};

void PrintTo(const CamcorderClip &clip, std::ostream *out)
{
    *out << clip.name;
}

// On a camcorder's clip.
class TrimCamcorderClip : public TrimWithPreview, public ::testing::WithParamInterface<CamcorderClip>
{
protected:
    TrimCamcorderClip()
        : TrimWithPreview(1001.0 / 30000.0)
    {
    }
    QString sourceFile() override { return QString::fromStdString(TestMedia::path(GetParam().kind)); }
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
        pausePreview(window);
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
        const auto stepTimeOf = [&](int n) { return qint64(std::floor(n * kFrame * 1000)); };

        // Typed into the seconds and frames fields and entered: the read-out stays as typed, the
        // picture is the first frame from there.
        typeTime(window, QStringLiteral("00"), QStringLiteral("15"));
        int frame = frameFrom(0.60);
        ASSERT_TRUE(settlesOn(window, frame, QStringLiteral("00:00:00:15")));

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
            ASSERT_TRUE(settlesOn(window, frame, readOutOf(stepTimeOf(frame))));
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
    editRowSavingOrLeaving(stepCutAndSave);
    ASSERT_EQ(shownAtCut, frameFrom(0.60) + 6);
    const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
    ASSERT_EQ(item->trimSections().size(), 1);
    EXPECT_EQ(frameFrom(item->trimSections().first()->start()), shownAtCut);

    const QString output = convertToOneFile();
    ASSERT_FALSE(output.isEmpty());
    EXPECT_EQ(frameOfFileAt(output, 0), shownAtCut);
}

// As a person: cuts at a typed time and at frames reached by stepping (the frame before a typed
// time, the third after another), deletes the head and the segment between the stepped cuts and steps
// over the join both ways. The segment kept first, 0.08 s to 0.672 s, is a hair longer than 0.592 s
// in seconds. Every press shows the next or previous frame the output holds, and the output's
// sections start with the frames the window showed at the cuts.
TEST_P(TrimCamcorderClip, StepsOverAJoinOfSteppedCutsShowTheFramesTheOutputHolds)
{
    QList<int> cutFrames;
    const auto cutStepAndSave = [&](TrimWindowController &window) {
        pausePreview(window);
        // Typed, then reached by steps: each cut where the picture shows its frame.
        struct Cut
        {
            const char *seconds;
            const char *frames;
            double typed;
            int presses;
        };
        for (const Cut &cut : {Cut {"00", "02", 0.08, 0}, Cut {"00", "15", 0.60, 2}, Cut {"01", "05", 1.20, 3}}) {
            SCOPED_TRACE(cut.typed);
            typeTime(window, QString::fromLatin1(cut.seconds), QString::fromLatin1(cut.frames));
            ASSERT_TRUE(settlesOn(window, frameFrom(cut.typed)));
            for (int i = 1; i <= cut.presses; ++i) {
                QTest::keyClick(&window, Qt::Key_Right);
                ASSERT_TRUE(settlesOn(window, frameFrom(cut.typed) + i));
            }
            cutFrames.append(shownFrame(window));
            window.splitClick();
        }
        TimelineViewController &timeline = *window.timelineViewCtrl();
        ASSERT_EQ(timeline.allClipViews().size(), 4);
        for (int segment : {2, 0}) {
            timeline.setFocusView(*timeline.allClipViews().at(segment));
            window.deleteClick();
        }
        ASSERT_EQ(timeline.allClipViews().size(), 2);

        // From two frames before the join (0.52 s on the timeline is 0.60 s of the source): over it
        // and back.
        const int last = cutFrames.at(1) - 1;
        const int next = cutFrames.at(2);
        typeTime(window, QStringLiteral("00"), QStringLiteral("13"));
        ASSERT_TRUE(settlesOn(window, last - 1));
        struct Press
        {
            Qt::Key key;
            int frame;
        };
        const Press presses[] = {{Qt::Key_Right, last}, {Qt::Key_Right, next}, {Qt::Key_Right, next + 1},
                                 {Qt::Key_Left, next},  {Qt::Key_Left, last},  {Qt::Key_Left, last - 1}};
        for (const Press &press : presses) {
            SCOPED_TRACE(::testing::Message() << "to frame " << press.frame);
            QTest::keyClick(&window, press.key);
            ASSERT_TRUE(settlesOn(window, press.frame));
        }
        window.mergeCheckButton()->setState(1);
        window.OKClick();
    };
    editRowSavingOrLeaving(cutStepAndSave);
    ASSERT_EQ(cutFrames, (QList<int> {frameFrom(0.08), frameFrom(0.60) + 2, frameFrom(1.20) + 3}));
    const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
    ASSERT_EQ(item->trimSections().size(), 2);
    EXPECT_EQ(frameFrom(item->trimSections().at(0)->start()), cutFrames.at(0));
    EXPECT_EQ(frameFrom(item->trimSections().at(1)->start()), cutFrames.at(2));

    // The first section holds the frames from the first cut's to the one before the second cut's.
    const QString output = convertToOneFile();
    ASSERT_FALSE(output.isEmpty());
    const int firstLength = cutFrames.at(1) - cutFrames.at(0);
    EXPECT_EQ(frameOfFileAt(output, 0), cutFrames.at(0));
    EXPECT_EQ(frameOfFileAt(output, firstLength - 1), cutFrames.at(1) - 1);
    EXPECT_EQ(frameOfFileAt(output, firstLength), cutFrames.at(2));
}

INSTANTIATE_TEST_SUITE_P(Camcorder, TrimCamcorderClip,
                         ::testing::Values(CamcorderClip {"ProgramStream", TestMedia::Kind::CamcorderMpeg2Ps},
                                           CamcorderClip {"TransportStream", TestMedia::Kind::CamcorderMpeg2Ts}),
                         [](const ::testing::TestParamInfo<CamcorderClip> &info) {
                             return std::string(info.param.name);
                         });

namespace {

// A clip cut out of a longer recording keeps its clock: 4 s of H.264 at 25 fps with AAC, its clock
// 30 s in, in an MP4 (with a text track, which runs from 0 on the movie's clock) or a Matroska file;
// both state their duration on their own clock, 34 s. Converted to MP4 (the smart cut) or MKV.
struct LateClockCase
{
    const char *name;
    const char *extension;
    int format;
};

void PrintTo(const LateClockCase &c, std::ostream *out)
{
    *out << c.name;
}

class TrimLateClock : public TrimWithPreview, public ::testing::WithParamInterface<LateClockCase>
{
protected:
    TrimLateClock()
        : TrimWithPreview(0.04)
    {
    }
    QString sourceFile() override
    {
        return QString::fromStdString(TestMedia::numberedClipWithClockAt(GetParam().extension, 30));
    }
};

} // namespace

// As a person: the window's timeline is as long as the clip; typed times show the frames they name
// on the clip's own time line; cut at two of them, the middle kept and saved, the conversion holds
// exactly the frames from the one shown at the first cut to the one before the frame shown at the
// second. The MP4 was laid on its clock (34 s, frame 0 at 30 s) while it was cut on its own time line.
TEST_P(TrimLateClock, TheWindowShowsAndCutsTheClipsOwnTimeLine)
{
    const IM_MediaItemPtr item = list->getMediaNodeArray().first()->mediaItem();
    EXPECT_NEAR(item->length(), 4.0, 0.1);
    QList<int> cutFrames;
    editRowSavingOrLeaving([&](TrimWindowController &window) {
        pausePreview(window);
        TimelineViewController &timeline = *window.timelineViewCtrl();
        EXPECT_NEAR(double(timeline.timelineObj().timelineLength()), 4000, 100);
        for (const char *seconds : {"01", "03"}) {
            SCOPED_TRACE(seconds);
            typeTime(window, QString::fromLatin1(seconds), QStringLiteral("00"));
            const int frame = frameFrom(QString::fromLatin1(seconds).toDouble());
            ASSERT_TRUE(settlesOn(window, frame, QStringLiteral("00:00:%1:00").arg(QString::fromLatin1(seconds))));
            cutFrames.append(shownFrame(window));
            window.splitClick();
        }
        ASSERT_EQ(timeline.allClipViews().size(), 3);
        for (int segment : {2, 0}) {
            timeline.setFocusView(*timeline.allClipViews().at(segment));
            window.deleteClick();
        }
        window.mergeCheckButton()->setState(1);
        window.OKClick();
    });
    ASSERT_EQ(cutFrames, (QList<int> {25, 75}));
    ASSERT_EQ(item->trimSections().size(), 1);

    const QString output = convertToOneFile(GetParam().format, false);
    ASSERT_FALSE(output.isEmpty());
    EXPECT_EQ(frameOfFileAt(output, 0), cutFrames.at(0));
    EXPECT_EQ(frameOfFileAt(output, cutFrames.at(1) - cutFrames.at(0) - 1), cutFrames.at(1) - 1);
    EXPECT_EQ(frameOfFileAt(output, cutFrames.at(1) - cutFrames.at(0)), -1);
}

INSTANTIATE_TEST_SUITE_P(
    LateClock, TrimLateClock,
    ::testing::Values(LateClockCase {"Mp4ToMp4", ".mp4", 47}, LateClockCase {"Mp4ToMkv", ".mp4", 57},
                      LateClockCase {"MkvToMp4", ".mkv", 47}, LateClockCase {"MkvToMkv", ".mkv", 57}),
    [](const ::testing::TestParamInfo<LateClockCase> &info) { return std::string(info.param.name); });
