/*
 * Puts a real player behind two views in one window and checks what the user would see, by
 * grabbing the widgets and reading single pixels. Each stage starts from the item and views the
 * one before left.
 */
#include "EffectPlayerHost.h"
#include "PlayerTestSupport.h"
#include "TestMedia.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace PlayerTestSupport;

namespace {

// Reads the grabbed image's own pixels, which match widget coordinates only at a device pixel
// ratio of 1.
int greenAt(QWidget *view, int x, int y)
{
    return qGreen(view->grab().toImage().pixel(x, y));
}

} // namespace

TEST(EffectPlayerViews, EachViewShowsItsPictureInItsDisplayRegion)
{
    QWidget window;
    window.resize(660, 200);
    MpvEffectPlayer::Settings settings;
    settings.audioOutput = QStringLiteral("null");
    EffectPlayerHost host(QRect(0, 0, 320, 180), &window, QRect(330, 0, 320, 180), &window, settings);
    window.show();
    MpvEffectPlayer *player = host.effectPlayer();
    ASSERT_NE(host.effectPlayerView(), nullptr);
    ASSERT_NE(host.sourcePlayerView(), nullptr);
    EXPECT_EQ(host.effectPlayerView()->accessibleName(), QStringLiteral("Output Preview"));

    // A 4:3 picture in 16:9 views: 240 x 180 in the middle, black at the sides; the right way up.
    player->setMediaItem(videoItem(topLightClip(), 160, 120));
    // The height limits the scale: 180 * 160 / 120 = 240 wide, leaving (320 - 240) / 2 = 40 on
    // each side, so right is 40 + 240, one past the last column.
    const tagRECT region = player->getImageDisplayRegion(IM_EffectPlayer::OutputPicture);
    EXPECT_EQ(region.left, 40);
    EXPECT_EQ(region.right, 280);
    for (QWidget *view : {host.effectPlayerView(), host.sourcePlayerView()}) {
        // Waiting for the bright top first keeps the dark checks below from passing on a view that
        // is still empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return greenAt(view, 160, 40) > 230; }, kPlayerWait));
        EXPECT_LT(greenAt(view, 160, 140), 25);
        EXPECT_LT(greenAt(view, 10, 90), 10);
        EXPECT_LT(greenAt(view, 310, 90), 10);
    }

    // An item without a picture shows the cover instead of the output view.
    auto *cover = new QLabel(QStringLiteral("cover"));
    host.setEffectPlayerCoverView(cover);
    EXPECT_FALSE(cover->isVisible());
    MediaInfo audioOnly;
    audioOnly.setSourcePath(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp3)));
    audioOnly.mediaLength = 2;
    player->setMediaItem(IM_MediaItem::create(audioOnly));
    // No wait here: the swap must be done by the time setMediaItem returns.
    EXPECT_TRUE(cover->isVisible());
    EXPECT_FALSE(host.effectPlayerView()->isVisible());
    EXPECT_EQ(cover->geometry(), host.effectPlayerView()->geometry());
    player->setMediaItem(videoItem(greyClip(), 160, 120));
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(host.effectPlayerView()->isVisible());
}
