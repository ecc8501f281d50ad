// A row played from the Converting list: the player's next and previous step through the list's rows.

#include "ConvertTestSupport.h"
#include "ConvertViewCtrl.h"
#include "ConvertingViewCtrl.h"
#include "MediaPlayerWinCtrl.h"

#include <QTest>

using namespace ConvertTestSupport;

namespace {

class RowPlayer : public ConvertFixture
{
protected:
    void TearDown() override
    {
        MediaPlayerWinCtrl::release();
        page.reset();
        ConvertFixture::TearDown();
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<ConvertViewCtrl> page;
};

TEST_F(RowPlayer, NextAndPreviousInThePlayerStepThroughTheConvertingList)
{
    page = std::make_unique<ConvertViewCtrl>();
    page->setDialogs(&dialogs);
    page->show();
    const QStringList clips {clip(1.0, QStringLiteral("play-a.mp4")), clip(1.0, QStringLiteral("play-b.mp4")),
                             clip(1.0, QStringLiteral("play-c.mp4"))};
    page->addFilesFromOtherModel(clips);
    page->startShowView();
    ConvertingViewCtrl &list = page->convertingList();
    ASSERT_TRUE(waitFor([&] { return list.getMediaNodeArray().size() == 3; }, 30000));

    list.getMediaNodeArray().at(1)->clickPlay();
    MediaPlayerWinCtrl *player = MediaPlayerWinCtrl::sharedIfExists();
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->listDelegate()) << "the Converting list is the player's play list";
    auto played = [&] { return player->currentMediaItem() ? player->currentMediaItem()->mediaPath() : QString(); };
    EXPECT_EQ(played(), list.getMediaNodeArray().at(1)->mediaItem()->mediaPath());
    EXPECT_TRUE(player->listDelegate()->nextPlayItemEnabled());

    player->clickNext();
    EXPECT_EQ(played(), list.getMediaNodeArray().at(2)->mediaItem()->mediaPath());
    EXPECT_FALSE(player->listDelegate()->nextPlayItemEnabled()) << "the last row";
    // Past the last row the list starts again at the first; previous goes back.
    player->clickNext();
    EXPECT_EQ(played(), list.getMediaNodeArray().at(0)->mediaItem()->mediaPath());
    player->clickPrevious();
    EXPECT_EQ(played(), list.getMediaNodeArray().at(2)->mediaItem()->mediaPath());

    // The page going away leaves the player without a list to ask.
    page.reset();
    EXPECT_EQ(player->listDelegate(), nullptr);
}

} // namespace
