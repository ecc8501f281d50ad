/*
 * Checks how an effect player turns edits into records on its media item, and how it reports to
 * its delegates. A fake player counts the colour, picture and volume updates that edits ask for,
 * so a test can compare what was stored with what was applied. Other tests cover refused or
 * clamped values, where pictures sit inside their views, and reports that are queued and delivered
 * by the event loop. Most of them need setMediaItem first, since edits without an item have
 * nowhere to go.
 */
#include "FakeEffectPlayer.h"
#include "IM_EffectPlayerDelegate.h"
#include "IM_EffectPlayerLoadDelegate.h"
#include "PlayerTestSupport.h"
#include "RotationEdits.h"
#include "WideString.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace PlayerTestSupport;

namespace {

// A 1280x720 item, whose 16:9 shape is the basis of the rectangles expected below. The path points
// at no real file; only the item's records matter here.
IM_MediaItemPtr hdItem()
{
    return PlayerTestSupport::videoItem(QStringLiteral("/nonexistent/clip.mp4"), 1280, 720);
}

} // namespace

TEST(EffectPlayerRecords, EditsWriteTheItemRecordsAndAskForTheRightUpdate)
{
    FakeEffectPlayer player;
    IM_MediaItemPtr item = hdItem();
    player.setMediaItem(item);

    player.setBrightness(30);
    player.setContrast(-20);
    player.setSaturation(15);
    EXPECT_EQ(item->effect().brightness, 30);
    EXPECT_EQ(item->effect().contrast, -20);
    EXPECT_EQ(item->effect().saturation, 15);
    // One update for each of the three setters, all of the colour sort; the picture counter must
    // not move.
    EXPECT_EQ(player.colourEdits, 3);
    EXPECT_EQ(player.pictureEdits, 0);

    player.setVideoEnchance(true);
    player.setDeintelaceStyle(2);
    EXPECT_TRUE(player.setVideoEffectGUID(QStringLiteral("{A1B2C3}")));
    player.setDisplayResizeMethod(3);
    player.rotateLeft(); // "Rotate Clockwise"
    player.flipHorizontal();
    // The boolean is stored as the number 1.
    EXPECT_EQ(item->effect().enhance, 1);
    EXPECT_EQ(item->effect().deinterlace, 2);
    EXPECT_EQ(WCharToString(item->effect().filterGuid), QStringLiteral("{A1B2C3}"));
    EXPECT_EQ(item->imageResizeModel(), 3);
    // One quarter turn is still reported after the flip, so turn and flip are kept side by side in
    // the same rotation value.
    EXPECT_EQ(RotationEdits::quarterTurns(item->rotation()), 1);
    EXPECT_TRUE(RotationEdits::flipsHorizontally(item->rotation()));
    // Six edits since the last check: enhance, deinterlace, filter GUID, resize mode, turn and
    // flip.
    EXPECT_EQ(player.pictureEdits, 6);

    // Clears the flip as well as the turn.
    player.resetRotation();
    EXPECT_EQ(RotationEdits::quarterTurns(item->rotation()), 0);
    EXPECT_FALSE(RotationEdits::flipsHorizontally(item->rotation()));

    player.setEffectVolume(150);
    // Volume is not capped at 100, and it has an update counter of its own.
    EXPECT_EQ(item->effect().volume, 150);
    EXPECT_EQ(player.volumeEdits, 1);
}

TEST(EffectPlayerRecords, RefusedValuesLeaveTheRecordsAlone)
{
    FakeEffectPlayer player;
    IM_MediaItemPtr item = hdItem();
    player.setMediaItem(item);

    // A GUID longer than its field, a resize mode out of range, a watermark kind that does not exist.
    EXPECT_FALSE(player.setVideoEffectGUID(QString(80, QLatin1Char('x'))));
    player.setDisplayResizeMethod(9);
    player.setWatermarkType(7);
    // The overlong GUID is refused whole; a shortened one would show up here as a run of x.
    EXPECT_EQ(WCharToString(item->effect().filterGuid), QString());
    // 1 is the mode the item had before the refused 9.
    EXPECT_EQ(item->imageResizeModel(), 1);
    EXPECT_FALSE(item->enableWatermark());

    // A crop rectangle is clamped to the picture; one with nothing inside is refused.
    EXPECT_TRUE(player.setCropRect({-20, 600, 1500, 100}));
    // The edges are put in order and then limited to 1280x720: left -20 becomes 0, right 1500
    // becomes 1280, and top 600 with bottom 100 are swapped.
    EXPECT_EQ(item->cropRect().left, 0);
    EXPECT_EQ(item->cropRect().top, 100);
    EXPECT_EQ(item->cropRect().right, 1280);
    EXPECT_EQ(item->cropRect().bottom, 600);
    // Left edge 2000 lies beyond the width of 1280, so nothing remains after clamping. The call
    // returns false and the earlier rectangle stays.
    EXPECT_FALSE(player.setCropRect({2000, 0, 2400, 100}));
    EXPECT_EQ(item->cropRect().left, 0);
    // Only the first crop counts. The refused GUID, resize mode, watermark kind and second crop
    // asked for no update.
    EXPECT_EQ(player.pictureEdits, 1);

    // Opacity and transparency are percentages.
    player.setWatermarkOpacity(250);
    EXPECT_EQ(item->watermarkOpacity(), 100);
    player.setExternalSubtitleTrans(-5);
    EXPECT_FLOAT_EQ(item->externalSubtitleTrans(), 0.0f);

    // Without an item nothing is written and nothing is applied.
    FakeEffectPlayer empty;
    empty.setBrightness(10);
    EXPECT_FALSE(empty.setCropRect({0, 0, 10, 10}));
    EXPECT_EQ(empty.colourEdits + empty.pictureEdits, 0);
}

TEST(EffectPlayerRecords, WatermarkAndSubtitleChoices)
{
    // Both views are 640x360, the same 16:9 shape as the item, so the picture fills them without
    // bars at half its size.
    FakeEffectPlayer player(QSize(640, 360), QSize(640, 360));
    IM_MediaItemPtr item = hdItem();
    player.setMediaItem(item);

    const struct
    {
        int type;
        bool enabled;
        bool image;
    } kinds[] = {{1, true, true}, {2, true, false}, {0, false, false}};
    // The row for type 0 comes last so that it has a set watermark to switch off.
    for (const auto &kind : kinds) {
        player.setWatermarkType(kind.type);
        EXPECT_EQ(item->enableWatermark(), kind.enabled) << kind.type;
        EXPECT_EQ(item->useImageWatermark(), kind.image) << kind.type;
    }
    EXPECT_TRUE(player.setTextContent(QStringLiteral("Sample")));
    EXPECT_EQ(item->watermarkText(), QStringLiteral("Sample"));

    // The watermark rectangle is in output pixels and comes back the same.
    ASSERT_TRUE(player.setWatermarkRect({100, 50, 420, 230}));
    const tagRECT back = player.rcWatermarkRealRect();
    EXPECT_EQ(back.left, 100);
    EXPECT_EQ(back.top, 50);
    EXPECT_EQ(back.right, 420);
    EXPECT_EQ(back.bottom, 230);

    // External subtitle by index into the item's list, then an embedded stream turns it off.
    item->setExternalSubtitlePathArray({QStringLiteral("/subs/a.srt"), QStringLiteral("/subs/b.srt")});
    player.setExternalSubtitleIndex(1);
    EXPECT_TRUE(item->useExternalSubtitle());
    EXPECT_EQ(item->externalSubtitlePath(), QStringLiteral("/subs/b.srt"));
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), 1);
    // Index 5 is outside the two-entry list, so the external subtitle is switched off and the
    // stored index becomes -1.
    player.setExternalSubtitleIndex(5);
    EXPECT_FALSE(item->useExternalSubtitle());
    EXPECT_EQ(item->externalSubtitlePathIndexInArray(), -1);

    // The height above the bottom arrives as a fraction and is kept in percent.
    player.setExternalSubtitleVerticalPositionPercent(0.25);
    EXPECT_FLOAT_EQ(item->externalSubtitleVerticalPosPercent(), 25.0f);
    player.resetExternelSubtitleYPosition();
    // The expected value comes from a freshly built MediaInfo, so the test follows the default if
    // that changes.
    EXPECT_FLOAT_EQ(item->externalSubtitleVerticalPosPercent(), MediaInfo().externalSubtitle.verticalPosPercent);
}

TEST(EffectPlayerRecords, DisplayRegionsFollowTheViewsAndThePictures)
{
    // The first size is the output view, the second the source view.
    FakeEffectPlayer player(QSize(400, 300), QSize(200, 200));
    EXPECT_EQ(player.getImageDisplayRegion(0).right, 0); // no item: nothing shown
    player.setMediaItem(hdItem());
    const tagRECT output = player.getImageDisplayRegion(IM_EffectPlayer::OutputPicture);
    EXPECT_EQ(output.left, 0);
    // At 400 wide the picture is 400 * 720 / 1280 = 225 high. The 75 spare rows are split as 37.5
    // and rounded down, which gives 37 to 262.
    EXPECT_EQ(output.top, 37);
    EXPECT_EQ(output.right, 400);
    EXPECT_EQ(output.bottom, 262);
    const tagRECT source = player.getImageDisplayRegion(IM_EffectPlayer::SourcePicture);
    // 200 wide gives a height of 112.5, cut to 112. The remaining 88 rows leave 44 above, so the
    // picture ends at 156.
    EXPECT_EQ(source.top, 44);
    EXPECT_EQ(source.bottom, 156);

    // A quarter turn makes the output picture portrait.
    player.rotateRight();
    const tagRECT turned = player.getImageDisplayRegion(IM_EffectPlayer::OutputPicture);
    // Turned, the picture is 9:16 and is limited by the view's height: 300 high and about 169
    // wide.
    EXPECT_EQ(turned.bottom - turned.top, 300);
    EXPECT_LT(turned.right - turned.left, 300);

    player.setViewSize(IM_EffectPlayer::SourcePicture, QSize(128, 72));
    // 128x72 is exactly 16:9, so the picture reaches the right edge. The region follows the new
    // view size without the item being set again.
    EXPECT_EQ(player.getImageDisplayRegion(IM_EffectPlayer::SourcePicture).right, 128);
}

TEST(EffectPlayerDelegates, ReportsComeLaterOnTheMainThreadToLiveDelegatesOnly)
{
    FakeEffectPlayer player;
    player.setMediaItem(hdItem());
    RecordingDelegate delegate;
    auto effectDelegate = std::make_unique<RecordingDelegate>();
    player.setDelegate(&delegate);
    player.setEffectDelegate(effectDelegate.get());

    player.emitStartPlay();
    // Reports are queued, so the count can only change once the event loop runs.
    EXPECT_EQ(delegate.starts, 0); // never inside the call
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.starts == 1; }, kPlayerWait));
    EXPECT_EQ(effectDelegate->starts, 1);

    // The same object as both delegates is told once.
    player.setEffectDelegate(&delegate);
    player.emitStop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.stops == 1; }, kPlayerWait));
    // One more pass gives a wrongly queued second report the chance to arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(delegate.stops, 1);

    // A delegate destroyed while a report is queued is skipped.
    auto late = std::make_unique<RecordingDelegate>();
    player.setDelegate(late.get());
    // Leaves the late delegate as the only receiver of the next report.
    player.setEffectDelegate(nullptr);
    player.emitProgress();
    // Destroyed after the report was queued but before it is delivered; the order of these two
    // lines is the point of the case.
    late.reset();
    // The player does not own its delegate, yet it notices the destruction and returns null rather
    // than a dangling pointer.
    EXPECT_EQ(player.delegate(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delegate.offMainThread);

    // Reports queued by a player destroyed before they are delivered are dropped.
    RecordingDelegate survivor;
    {
        // The inner scope destroys this player with its report still queued, while the delegate
        // outside lives on to show whether anything arrived.
        FakeEffectPlayer gone;
        gone.setDelegate(&survivor);
        gone.emitStartPlay();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(survivor.starts, 0);

    RecordingLoadDelegate loads;
    // Load results go to a separate delegate, and the error text must arrive unchanged.
    player.setLoadDelegate(&loads);
    player.emitLoad(QStringLiteral("broken"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads.errors.size() == 1; }, kPlayerWait));
    EXPECT_EQ(loads.errors.first(), QStringLiteral("broken"));
}
