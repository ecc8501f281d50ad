/*
 * Drives a PlayerViewController over a fake player and checks item switching, seeking, progress
 * reports and snapshot names. The fixture hands the fake to the controller and keeps a raw
 * pointer, through which tests report events and read the recorded seeks. Showing an item puts the
 * controller into loading; the player's start report ends that, and only then do switches and
 * progress count. Reports may take effect later, so tests wait on a condition after emitting them.
 * Bar positions are in milliseconds, player positions in seconds.
 */
#include "PlayerViewController.h"

#include "FakeEffectPlayer.h"
#include "PlayerViewControllerDelegate.h"
#include "TrimSection.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A two-second video by default, with one trim section over its whole length, so trimmed and full
// times agree.
IM_MediaItemPtr clipItem(double length = 2.0)
{
    MediaInfo info;
    info.setSourcePath(QStringLiteral("/clips/clip.mp4"));
    info.mediaLength = length;
    info.videoIndicator = 1;
    info.width = 320;
    info.height = 240;
    auto item = IM_MediaItem::create(info);
    item->addTrimSection(TrimSection::create(0, length));
    return item;
}

// Stands in for the owner of the controller. It records each request, refused ones included, and
// makes the switch itself when the answer is true; with false the shown item is left alone.
struct SwitchDelegate : PlayerViewControllerDelegate
{
    std::optional<bool> answer = true;
    IM_MediaItemList asked;
    int starts = 0;
    std::optional<bool> playerViewCtrlChangedMediaItem(PlayerViewController &controller,
                                                       const IM_MediaItemPtr &item) override
    {
        asked.append(item);
        if (answer && *answer)
            controller.resetMediaItem(item);
        return answer;
    }
    void playerViewCtrlDidStartPlay(PlayerViewController &) override { ++starts; }
};

class PlayerViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeEffectPlayer>();
        // Taken before the move, since the unique_ptr gives up its object there. The pointer is
        // good only while the controller keeps the player.
        player = fake.get();
        ASSERT_TRUE(controller.initPlayer(player, std::move(fake), false));
        controller.setDelegate(&delegate);
    }
    // Shows an item and lets the player report its start, as after a real load.
    void show(const IM_MediaItemPtr &item)
    {
        controller.resetMediaItem(item);
        player->emitStartPlay();
        // Returning earlier would leave the item loading, and a following next() or back() would
        // be ignored.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isLoadingMedia(); }, 2000));
    }

    PlayerViewController controller;
    FakeEffectPlayer *player = nullptr;
    SwitchDelegate delegate;
};

} // namespace

TEST_F(PlayerViewControllerTest, PreviousAndNextGoRoundTheList)
{
    const IM_MediaItemList items {clipItem(), clipItem(), clipItem()};
    controller.resetMediaItemArray(items);
    const struct
    {
        int shown;
        bool forward;
        // Indexes wrap at both ends: back from 0 gives 2, and next from 2 gives 0.
        int expected;
    } cases[] = {{0, false, 2}, {2, true, 0}, {1, true, 2}, {1, false, 0}};
    for (const auto &c : cases) {
        show(items.at(c.shown));
        c.forward ? controller.next() : controller.back();
        EXPECT_EQ(controller.mediaItem(), items.at(c.expected)) << c.shown << (c.forward ? " next" : " back");
        // A switch leaves the controls off until the new item starts.
        EXPECT_FALSE(controller.controlsEnabled());
        // Ends the loading of the item just switched to, so the next case starts from a settled
        // controller.
        player->emitStartPlay();
        EXPECT_TRUE(QTest::qWaitFor([&] { return controller.controlsEnabled(); }, 2000));
    }
    // A refused switch keeps the item; one item, or an item still loading, switches nowhere.
    delegate.answer = false;
    // The last case left item 0 shown and started, so only the refusal can stop this switch.
    controller.next();
    EXPECT_EQ(controller.mediaItem(), items.at(0));
    delegate.answer = true;
    // Earlier switches and the refused one are in the list; it must be empty for the checks below
    // to show that nobody was asked.
    delegate.asked.clear();
    controller.resetMediaItem(items.at(1));
    // No start was reported for this item, so it is still loading.
    controller.next();
    EXPECT_TRUE(delegate.asked.isEmpty());
    controller.resetMediaItemArray({items.at(1)});
    player->emitStartPlay();
    // Loading has to be over here, so that the one-item list is the only reason left for back() to
    // do nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isLoadingMedia(); }, 2000));
    controller.back();
    EXPECT_TRUE(delegate.asked.isEmpty());
}

TEST_F(PlayerViewControllerTest, SeeksDragsAndFrameSteps)
{
    show(clipItem());
    // A time before the start is clamped to 0.
    controller.seek(-3, false);
    ASSERT_FALSE(player->virtualSeeks.isEmpty());
    EXPECT_EQ(player->virtualSeeks.last(), 0.0);
    // The bar clamps to the length.
    controller.changePosValue(5000);
    // 5000 ms lies beyond the two-second clip, so the player gets 2.0.
    EXPECT_EQ(player->virtualSeeks.last(), 2.0);

    // Dragging while playing pauses and resumes at the end; while paused it stays paused.
    controller.playOrPause();
    ASSERT_TRUE(controller.isPlay());
    controller.dragStateChanged(true, 500);
    EXPECT_TRUE(controller.isPause());
    // Stays set for the length of the drag and is cleared when it is let go.
    EXPECT_TRUE(player->seeking);
    // The drag's own seeks may land on key frames; where it is let go the picture is sought on time.
    const qsizetype exactBeforeDrag = player->exactSeeks.size();
    controller.changePosValue(1500);
    EXPECT_EQ(player->exactSeeks.size(), exactBeforeDrag);
    controller.dragStateChanged(false, 1500);
    // Letting go adds one exact seek, 1500 ms becoming 1.5 s.
    ASSERT_EQ(player->exactSeeks.size(), exactBeforeDrag + 1);
    EXPECT_EQ(player->exactSeeks.last(), 1.5);
    EXPECT_TRUE(controller.isPlay());
    EXPECT_FALSE(player->seeking);
    controller.playOrPause();
    ASSERT_TRUE(controller.isPause());
    controller.dragStateChanged(true, 500);
    controller.dragStateChanged(false, 500);
    EXPECT_TRUE(controller.isPause());

    // Play after a frame step continues from the shown frame: a seek to it first.
    player->position = 1.2;
    controller.nextFrame();
    // Counted after the frame step, so that only a seek made by playOrPause() is measured.
    const qsizetype seeks = player->virtualSeeks.size();
    controller.playOrPause();
    ASSERT_EQ(player->virtualSeeks.size(), seeks + 1);
    EXPECT_EQ(player->virtualSeeks.last(), 1.2);
    ASSERT_FALSE(player->exactSeeks.isEmpty());
    EXPECT_EQ(player->exactSeeks.last(), 1.2) << "on time, not to a key frame";
    EXPECT_TRUE(controller.isPlay());
    // Without a frame step, no seek.
    controller.playOrPause();
    // The first call pauses and the second plays. The earlier play has used up the frame step, so
    // the count stays at one more than before.
    controller.playOrPause();
    EXPECT_EQ(player->virtualSeeks.size(), seeks + 1);
}

TEST_F(PlayerViewControllerTest, ProgressReachesTheBarsAfterTheStart)
{
    QList<qint64> positions;
    QObject::connect(&controller, &PlayerViewController::progressChanged,
                     [&](qint64 position, qint64) { positions.append(position); });
    int strips = 0;
    QObject::connect(&controller, &PlayerViewController::stripShouldShow, [&] { ++strips; });
    controller.resetMediaItem(clipItem());
    // Drops anything the reset itself reported, leaving only what progress reports add.
    positions.clear();
    player->position = 0.5;
    player->emitProgress(); // still loading: ignored
    // Gives a delayed delivery time to arrive, so an empty list means ignored and not merely
    // pending.
    QTest::qWait(20);
    EXPECT_TRUE(positions.isEmpty());
    player->emitStartPlay();
    player->position = 0.75;
    player->emitProgress();
    player->emitProgress();
    // Both reports get through, each as 0.75 s = 750 ms, but the strip is asked for once and the
    // start is told once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return positions.size() == 2; }, 2000));
    EXPECT_EQ(positions.first(), 750);
    EXPECT_EQ(strips, 1);
    EXPECT_EQ(delegate.starts, 1);
}

TEST(PlayerViewControllerSnapshots, NamesNeverOverwriteAndTheFolderIsNotOpenToAll)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With numbers 0 and 1 taken, the next free name for this title ends in 00002.
    for (const char *taken : {"clip_00000.jpg", "clip_00001.jpg"}) {
        QFile file(dir.filePath(QString::fromLatin1(taken)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(PlayerViewController::getSnapshotName(dir.path(), QStringLiteral("clip"), QStringLiteral(".jpg")),
              dir.filePath(QStringLiteral("clip_00002.jpg")));
    // A trailing slash is not doubled, and an empty title becomes "snapshot". Numbers are counted
    // per title, so this one starts at 00000 although the clip files are there.
    EXPECT_EQ(PlayerViewController::getSnapshotName(dir.path() + QLatin1Char('/'), QString(), QStringLiteral(".jpg")),
              dir.filePath(QStringLiteral("snapshot_00000.jpg")));
    // Every number taken: no name, rather than the last file written over.
    EXPECT_TRUE(
        PlayerViewController::getSnapshotName(dir.path(), QStringLiteral("clip"), QStringLiteral(".jpg"), 1).isEmpty());

    PlayerViewController controller;
    auto fake = std::make_unique<FakeEffectPlayer>();
    FakeEffectPlayer *player = fake.get();
    controller.initPlayer(player, std::move(fake), false);
    EXPECT_TRUE(controller.snapshot().isEmpty()); // no item
    auto item = clipItem();
    // The extension is dropped for the picture's name: holiday.mp4 gives holiday_00000.jpg.
    item->setDstName(QStringLiteral("holiday.mp4"));
    controller.resetMediaItem(item);
    const QString path = controller.snapshot();
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Pelliqo/Vantiqa");
    // Holds only while the user's pictures folder has no file of that name; otherwise a higher
    // number would be chosen.
    EXPECT_EQ(path, QDir(folder).filePath(QStringLiteral("holiday_00000.jpg")));
    EXPECT_EQ(player->snapshots, QStringList {path});
    // Read after snapshot(), which needs the folder to exist. Neither the group nor others may
    // have write access to it.
    const QFile::Permissions made = QFileInfo(folder).permissions();
    EXPECT_FALSE(made & QFile::WriteOther);
    EXPECT_FALSE(made & QFile::WriteGroup);
}
