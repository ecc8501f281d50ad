#include "BusyMachine.h"
#include "CropWindow.h"
#include "EditorQuestion.h"
#include "EditorTestMedia.h"
#include "EffectPlayerHost.h"
#include "EffectWindowController.h"
#include "EncFormatMgr.h"
#include "IM_EffectPlayer.h"
#include "PlayerViewController.h"
#include "QelTranscodeKit.h"
#include "SubtitleViewController.h"
#include "TranscodeTestSupport.h"
#include "WatermarkViewController.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace TranscodeTestSupport;

namespace {

constexpr int kSameAsSourceMp4 = 47;

// The frame at one second of a file, as a picture.
QImage frameOf(const QString &file, const QString &png)
{
    if (!runFFmpeg({QStringLiteral("-y"), QStringLiteral("-ss"), QStringLiteral("1"), QStringLiteral("-i"), file,
                    QStringLiteral("-frames:v"), QStringLiteral("1"), png}))
        return {};
    return QImage(png);
}

// Converts the item into path and answers the output's frame at one second; a failed conversion is
// reported and answers a null picture.
QImage convertedFrame(const IM_MediaItemPtr &item, const QString &path, const QString &png)
{
    TaskSpy spy;
    auto task = QelTranscodeKit::createConvertTask(item, path, &spy);
    if (!task) {
        ADD_FAILURE() << "no conversion task";
        return {};
    }
    task->start();
    if (!waitForEnd(*task, 120000) || task->state() != IM_ConvertTask::Succeeded) {
        ADD_FAILURE() << "conversion failed: " << task->failureReason().toStdString();
        return {};
    }
    return frameOf(path, png);
}

// Near-white pixels in the lower middle of a picture, where a burnt subtitle stands.
int whiteInLowerMiddle(const QImage &frame)
{
    int count = 0;
    for (int y = frame.height() * 6 / 10; y < frame.height(); ++y)
        for (int x = frame.width() / 4; x < frame.width() * 3 / 4; ++x) {
            const QRgb p = frame.pixel(x, y);
            count += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
        }
    return count;
}

// The edit window on the real effect player, made as the tests of the converted output need it.
std::unique_ptr<EffectWindowController> realPlayerWindow(int type)
{
    return std::make_unique<EffectWindowController>(type, nullptr, [](QWidget *output, QWidget *source) {
        MpvEffectPlayer::Settings settings;
        settings.audioOutput = QStringLiteral("null");
        auto host = std::make_unique<EffectPlayerHost>(QRect(QPoint(), output->size()), output,
                                                       QRect(QPoint(), source->size()), source, settings);
        IM_EffectPlayer *player = host->effectPlayer();
        return std::pair<IM_EffectPlayer *, std::unique_ptr<QObject>>(player, std::move(host));
    });
}
} // namespace

// The edit window on the real effect player: a crop dragged in the rectangle editor and an image
// watermark placed over the output preview are saved into the item, and the converted file shows
// both: the cropped size, and the watermark's white where the cropped picture is black.
TEST(EditedConversion, TheConvertedOutputShowsTheEdits)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // The clip is black with a white upper-left quarter; the crop keeps the black lower-right one.
    auto item = itemWithFormat(quadrantClip(), kSameAsSourceMp4);
    ASSERT_TRUE(item);
    const QString mark = out.filePath(QStringLiteral("mark.png"));
    QImage white(32, 32, QImage::Format_ARGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(mark));
    EditorQuestion::setAsker([](const QString &, const QString &, const QString &) { return 1; });

    // The real player and its views, silent.
    auto owned = realPlayerWindow(EffectWindowController::CropType);
    EffectWindowController &window = *owned;
    window.resetMediaItemArray({item});
    window.beginWithMediaItem(item, EffectWindowController::CropType, QRect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isPlayerInited(); }, kBusyMachineWait));
    IM_EffectPlayer *player = window.playerViewCtrl()->effectPlayer();
    ASSERT_TRUE(player);
    // Generous: the engine starts and decodes the first picture, a minute or more under load.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.playerViewCtrl()->isLoadingMedia(); }, 180000));

    // The 320 x 240 picture fills 360 x 270 of the 480 x 270 preview, 60 points in from the left.
    CropWindow *editor = window.cropWindow();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->referenceRect(), QRectF(60, 0, 360, 270));
    editor->changeCropRect(QRectF(240, 0, 180, 135)); // the lower-right quarter
    const tagRECT crop = item->cropRect();
    EXPECT_EQ(std::tuple(crop.left, crop.top, crop.right, crop.bottom), std::tuple(160, 120, 320, 240));

    window.selectTab(EffectWindowController::WatermarkTab);
    window.watermarkViewCtrl()->clickKind(WatermarkViewController::Image);
    window.watermarkViewCtrl()->chooseWatermarkImage(mark);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->cropMode(), 1);
    // Place it over the output's upper-left quarter (the output is the 160 x 120 crop).
    const QRectF area = editor->referenceRect();
    editor->changeCropRect(QRectF(area.x(), area.y() + area.height() / 2, area.width() / 2, area.height() / 2));
    window.watermarkViewCtrl()->clickWatermarkTransparencySlider(0);

    window.clickOKBtn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kBusyMachineWait));
    ASSERT_EQ(window.changedMediaItemArray(), IM_MediaItemList {item});
    EditorQuestion::setAsker({});

    const QImage frame
        = convertedFrame(item, out.filePath(QStringLiteral("edited.mp4")), out.filePath(QStringLiteral("frame.png")));
    ASSERT_EQ(frame.size(), QSize(160, 120));
    EXPECT_GT(qGray(frame.pixel(40, 30)), 200); // the watermark
    EXPECT_LT(qGray(frame.pixel(120, 90)), 50); // the cropped picture
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

// A track of the clip chosen in the Subtitle tab's track window is burnt into the converted picture.
TEST(EditedConversion, TheConvertedOutputShowsTheChosenSubtitle)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    auto item = itemWithFormat(EditorTestMedia::filmWithSubtitles(out), kSameAsSourceMp4);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->subtitleDescriptions().size(), 2);
    EditorQuestion::setAsker([](const QString &, const QString &, const QString &) { return 1; });
    auto window = realPlayerWindow(EffectWindowController::SubtitleType);
    window->resetMediaItemArray({item});
    window->beginWithMediaItem(item, EffectWindowController::SubtitleType, QRect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isPlayerInited(); }, kBusyMachineWait));
    SubtitleViewController *tab = window->subtitleViewCtrl();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !tab->isReadingFiles() && tab->trackRows().size() == 3; }, kBusyMachineWait));
    tab->selectTrackRow(2); // the clip's first (English) track
    ASSERT_EQ(item->indexOfSelectedSubtitle(), 0);
    window->clickOKBtn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, kBusyMachineWait));
    ASSERT_EQ(window->changedMediaItemArray(), IM_MediaItemList {item});
    EditorQuestion::setAsker({});

    const QImage converted = convertedFrame(item, out.filePath(QStringLiteral("subtitled.mp4")),
                                            out.filePath(QStringLiteral("converted.png")));
    const QImage source = frameOf(item->mediaPath(), out.filePath(QStringLiteral("source.png")));
    ASSERT_FALSE(converted.isNull());
    ASSERT_FALSE(source.isNull());
    EXPECT_LT(whiteInLowerMiddle(source), 5);
    EXPECT_GT(whiteInLowerMiddle(converted), 20);
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}
