/*
 * Drives the player window through whole playing sessions with a fake loader and a fake engine in
 * place of real media. A file given to playItem() is loaded first and then opened by the engine,
 * which takes turns of the event loop, so the tests wait for openedPath; ready media items and
 * playItemWithDevice() reach the engine at once. The tests play the engine's part themselves: they
 * finish the open, report progress, seeks, errors and ends, and then read what the window asked of
 * the engine, the list and its own controls. The default loader is shared by the whole process, so
 * the fixture installs it before the window exists and withdraws it after the window is gone.
 */
#include "MediaPlayerWinCtrl.h"

#include "MediaPlayerBackgroundView.h"
#include "MediaPlayerListView.h"
#include "MediaPlayerProgressIndicator.h"
#include "MediaPlayerSnapshot.h"
#include "MediaPlayerVolumeSlider.h"
#include "ZQHoverButton.h"

#include "FakeConvertTask.h"
#include "FakeMediaLoader.h"
#include "FakeUltraPlayer.h"
#include "MediaProbe.h"
#include "TestMedia.h"
#include "ZQMediaFileInfo.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A list that counts what the window asks.
struct CountingList : MediaPlayerListDelegate
{
    // The list stands at files[index]. Answering a next or previous question moves index, so a
    // file asked for twice would be skipped.
    QStringList files;
    int index = 0;
    // Lets a test declare the list finished although more files follow.
    bool enabled = true;
    bool answersMediaItems = false;
    // Counts of questions, kept apart so a test can tell which of the list's functions the window
    // used.
    int nextAsked = 0, previousAsked = 0, mediaAsked = 0;

    // The question is counted even at the end of the list, where the answer is a null item and
    // index stays put. From index 0, the pre-increment gives files[1].
    std::optional<MediaPlayerItem> nextPlayItem() override
    {
        ++nextAsked;
        if (index + 1 >= files.size())
            return MediaPlayerItem();
        return MediaPlayerItem::playItemWithFilePath(files.at(++index));
    }
    // Mirrors nextPlayItem() at the front: at index 0 it counts the question, answers with a null
    // item and stays there.
    std::optional<MediaPlayerItem> previousItem() override
    {
        ++previousAsked;
        if (index <= 0)
            return MediaPlayerItem();
        return MediaPlayerItem::playItemWithFilePath(files.at(--index));
    }
    // An empty optional means that this list does not deal in media items, and the window then
    // turns to nextPlayItem(). It is returned before the counter goes up, so mediaAsked holds only
    // questions that got an answer. A null pointer, by contrast, is an answer: there is no next
    // item.
    std::optional<IM_MediaItemPtr> nextMediaItem() override
    {
        if (!answersMediaItems)
            return std::nullopt;
        ++mediaAsked;
        if (index + 1 >= files.size())
            return IM_MediaItemPtr();
        return FakeMediaLoader::makeItem(files.at(++index), 10);
    }
    // Looks ahead without moving or counting. An empty list gives false, as 0 + 1 is not below 0.
    bool nextPlayItemEnabled() override { return enabled && index + 1 < files.size(); }
};

class MediaPlayerWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto loader = std::make_unique<FakeMediaLoader>();
        // Ownership goes to the default loader on the next line; this plain pointer stays usable
        // until TearDown() replaces that loader.
        m_loader = loader.get();
        ZQMediaLoader::setDefaultMediaLoader(std::move(loader));
        for (const QString &path : {QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b.mp4"), QStringLiteral("/v/c.mp4")})
            m_loader->setItems(path, {FakeMediaLoader::makeItem(path, 10)});
        // The window calls this whenever it needs a new engine. Each engine writes to the
        // fixture's one log, so entries survive the engine that made them.
        window = std::make_unique<MediaPlayerWinCtrl>([this] {
            auto engine = std::make_unique<FakeUltraPlayer>();
            engine->openLog = &openLog;
            return engine;
        });
        // Short enough to keep the tests quick. The fixed waits of 100 and 200 ms below rely on
        // being longer than this delay.
        window->setErrorAdvanceDelay(50);
    }
    void TearDown() override
    {
        // The window goes first, so it never runs without the loader it was built with.
        window.reset();
        ZQMediaLoader::setDefaultMediaLoader(nullptr);
    }

    // The cast holds because the factory in SetUp() makes nothing but FakeUltraPlayer. The window
    // can replace its engine, so ask again after a reopen instead of keeping the reference.
    FakeUltraPlayer &engine() { return *static_cast<FakeUltraPlayer *>(window->engine()); }

    // Opens a list's file and waits until the engine was asked to open it; then lets it open and play.
    void openAndPlay(const QString &path)
    {
        window->playItem(MediaPlayerItem::playItemWithFilePath(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine().openedPath == path; }, 5000));
        engine().finishOpen();
        // The fake's open is followed by the two reports a playing engine gives, in their order:
        // media information first, then the start.
        window->mediaInfoDidLoaded();
        window->mediaPlayDidStarted();
    }

    // Delivers the key straight to the window, whatever has the focus. sendEvent() returns after
    // the key was handled, so its effect can be checked at once.
    void key(int code)
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    }

    FakeMediaLoader *m_loader = nullptr;
    QStringList openLog; // every file any engine of the window opened
    std::unique_ptr<MediaPlayerWinCtrl> window;
};

} // namespace

TEST_F(MediaPlayerWindow, AListsFileIsProbedAndPlayedWithTheControlsOn)
{
    CountingList list;
    window->setListDelegate(&list);
    openAndPlay(QStringLiteral("/v/a.mp4"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("a.mp4"));
    // playItem() puts the window in this mode; playItemWithDevice() leaves it off, as a later test
    // checks.
    EXPECT_TRUE(window->isMPlayerMode());
    EXPECT_TRUE(engine().calls.contains(QStringLiteral("play")));
    EXPECT_EQ(engine().volume, window->volumeSlider()->value());
    EXPECT_FALSE(window->playButtonShowsPlay());
    // This list holds no files, so nextPlayItemEnabled() is false, and still next and previous are
    // on: the buttons do not follow that answer.
    for (QWidget *control :
         {static_cast<QWidget *>(window->playButton()), static_cast<QWidget *>(window->nextButton()),
          static_cast<QWidget *>(window->previousButton()), static_cast<QWidget *>(window->progressIndicator()),
          static_cast<QWidget *>(window->snapshotButton()), static_cast<QWidget *>(window->subtitleButton()),
          static_cast<QWidget *>(window->audioButton())})
        EXPECT_TRUE(control->isEnabled()) << control->accessibleName().toStdString();
    EXPECT_FALSE(window->castButton()->isVisible());
    EXPECT_EQ(window->durationText(), QStringLiteral("00:00:10"));

    // The label drops the fraction, while the bar keeps the full 4.2.
    window->mediaPlayDidProgress(4.2);
    EXPECT_EQ(window->playedTimeText(), QStringLiteral("00:00:04"));
    EXPECT_DOUBLE_EQ(window->progressIndicator()->doubleValue(), 4.2);

    // Space pauses and plays again.
    key(Qt::Key_Space);
    EXPECT_EQ(engine().playStatus(), ZQUltraPlayer::StatusPaused);
    key(Qt::Key_Space);
    EXPECT_EQ(engine().playStatus(), ZQUltraPlayer::StatusPlaying);
}

TEST_F(MediaPlayerWindow, ALateLoadResultIsNotOpened)
{
    // Both calls are made without returning to the event loop, so the first file's load is still
    // unanswered when the second is asked for.
    window->playItem(MediaPlayerItem::playItemWithFilePath(QStringLiteral("/v/a.mp4")));
    window->playItem(MediaPlayerItem::playItemWithFilePath(QStringLiteral("/v/b.mp4")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().openedPath == QStringLiteral("/v/b.mp4"); }, 5000));
    // Gives the first file's result time to arrive. The log is checked because openedPath holds
    // just the latest file and could hide an earlier open.
    QTest::qWait(100);
    EXPECT_EQ(openLog, QStringList {QStringLiteral("/v/b.mp4")});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("b.mp4"));
}

TEST_F(MediaPlayerWindow, NextAndPreviousAskTheListOncePerClick)
{
    CountingList list;
    list.files = {QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b.mp4"), QStringLiteral("/v/c.mp4")};
    list.answersMediaItems = true;
    window->setListDelegate(&list);
    openAndPlay(QStringLiteral("/v/a.mp4"));
    window->clickNext();
    // One click must ask one function. Asking nextMediaItem() and then nextPlayItem() too would
    // move the list twice and skip b.mp4.
    EXPECT_EQ(list.mediaAsked + list.nextAsked, 1);
    EXPECT_EQ(list.index, 1);
    // No wait is needed: the list handed over a ready media item, which is opened within the
    // click.
    EXPECT_EQ(engine().openedPath, QStringLiteral("/v/b.mp4"));

    // A list that answers only with files.
    list.answersMediaItems = false;
    // Now nextMediaItem() gives an empty optional, so the window falls back to nextPlayItem().
    // That yields just a path, which must be loaded before the engine opens it, hence the wait.
    window->clickNext();
    EXPECT_EQ(list.nextAsked, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().openedPath == QStringLiteral("/v/c.mp4"); }, 5000));
    window->clickPrevious();
    EXPECT_EQ(list.previousAsked, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().openedPath == QStringLiteral("/v/b.mp4"); }, 5000));
}

TEST_F(MediaPlayerWindow, OnlyTheEndOfTheMediaOrAnErrorMovesOn)
{
    CountingList list;
    list.files = {QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b.mp4"), QStringLiteral("/v/c.mp4")};
    window->setListDelegate(&list);
    openAndPlay(QStringLiteral("/v/a.mp4"));

    // A stop alone is no reason to go on. The wait is twice the 50 ms delay, so a postponed
    // advance would show up too.
    window->mediaPlayDidStoped();
    QTest::qWait(100);
    EXPECT_EQ(list.nextAsked, 0);

    // The end of the media asks the list at once, without the delay an error has.
    window->mediaPlayDidEnd();
    EXPECT_EQ(list.nextAsked, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().openedPath == QStringLiteral("/v/b.mp4"); }, 5000));
    engine().finishOpen();

    // An error moves on after its delay...
    window->mediaPlayDidError(QStringLiteral("broken"));
    // The error shows immediately and stays for the delay. The tip is the window's own text, not
    // the message it was given.
    EXPECT_EQ(window->backgroundView()->state(), MediaPlayerBackgroundView::State::Error);
    EXPECT_EQ(window->backgroundView()->tipText(), QStringLiteral("The file is invalid!"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.nextAsked == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().openedPath == QStringLiteral("/v/c.mp4"); }, 5000));

    // ...unless a new open came in between.
    list.index = 0;
    // The list was put back to its first file so that it has a next one. At the last file
    // nextPlayItemEnabled() would be false and the check below would pass without proving
    // anything.
    window->mediaPlayDidError(QStringLiteral("broken"));
    window->playItemWithDevice(MediaPlayerItem::playItemWithFilePath(QStringLiteral("/v/a.mp4")));
    // Outlasts the delay of the error, whose planned advance must have been dropped by the new
    // open.
    QTest::qWait(200);
    EXPECT_EQ(list.nextAsked, 2);
}

TEST_F(MediaPlayerWindow, AnErrorStaysWhenTheListDoesNotGoOn)
{
    CountingList list;
    list.files = {QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b.mp4")};
    list.enabled = false;
    window->setListDelegate(&list);
    openAndPlay(QStringLiteral("/v/a.mp4"));
    window->mediaPlayDidError(QStringLiteral("broken"));
    QTest::qWait(200);
    // The window respects nextPlayItemEnabled() after an error: b.mp4 follows in the list, yet it
    // is never asked for.
    EXPECT_EQ(list.nextAsked, 0);
    EXPECT_EQ(window->backgroundView()->state(), MediaPlayerBackgroundView::State::Error);

    // The end of the last item leaves the window in stand-by with play, next and previous on.
    window->mediaPlayDidEnd();
    // Reaching the end replaces the error display, even though the list still refuses to go on.
    EXPECT_EQ(window->backgroundView()->state(), MediaPlayerBackgroundView::State::StandBy);
    EXPECT_TRUE(window->playButton()->isEnabled());
    EXPECT_TRUE(window->nextButton()->isEnabled());
}

TEST_F(MediaPlayerWindow, DraggingTheSeekBarSeeksAndResumesAtTheEndOfTheDrag)
{
    openAndPlay(QStringLiteral("/v/a.mp4"));
    FakeUltraPlayer &e = engine();
    // Taking hold of the bar pauses the player and seeks at once to the place held.
    window->progressIndicatorDidStartToDrag(2.0);
    EXPECT_EQ(e.playStatus(), ZQUltraPlayer::StatusPaused);
    EXPECT_EQ(e.seeks, QList<double>({2.0}));
    // Three quick drags during the running seek: only the last is kept for later.
    window->progressIndicatorDidDrag(3.0);
    window->progressIndicatorDidDrag(4.0);
    window->progressIndicatorDidDrag(5.0);
    EXPECT_EQ(e.seeks.size(), 1);
    // There is one parking place, overwritten by each drag: 3, then 4, then 5. The engine gets no
    // second seek while the first runs.
    EXPECT_DOUBLE_EQ(window->pendingSeek(), 5.0);
    // Progress while the bar is held does not move it.
    window->mediaPlayDidProgress(9.0);
    EXPECT_NE(window->progressIndicator()->doubleValue(), 9.0);

    // Finishing a seek sends the parked one, so 5.0 goes out now. The second finish finds nothing
    // parked, and that ends the seeking.
    window->mediaPlayDidFinishSeek(2.0);
    EXPECT_EQ(e.seeks, QList<double>({2.0, 5.0}));
    window->mediaPlayDidFinishSeek(5.0);
    EXPECT_FALSE(window->isSeeking());
    // Still held: still paused.
    EXPECT_EQ(e.playStatus(), ZQUltraPlayer::StatusPaused);

    // Letting go plays on.
    window->progressIndicatorDidEndToDrag();
    // Playback resumes because the player was playing when the drag began; a player paused
    // beforehand stays paused.
    EXPECT_EQ(e.playStatus(), ZQUltraPlayer::StatusPlaying);
}

// The window opens on the first click of a double-click; the second press lands on the seek bar of
// the window that just appeared, wherever it lies, and must not start the file there.
TEST_F(MediaPlayerWindow, TheClickThatOpenedTheWindowIsNoSeek)
{
    QStyleHints *hints = QGuiApplication::styleHints();
    // The interval belongs to the whole application, so it is kept here and put back after the
    // last click.
    const int interval = hints->mouseDoubleClickInterval();
    // A minute guarantees that the first click counts as part of the opening double-click, however
    // slowly the test runs.
    hints->setMouseDoubleClickInterval(60000);
    window->show();
    // The bar needs its real size on screen before a click position can be worked out from its
    // width.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    openAndPlay(QStringLiteral("/v/a.mp4"));
    FakeUltraPlayer &e = engine();
    MediaPlayerProgressIndicator *bar = window->progressIndicator();
    ASSERT_TRUE(bar->isVisible());
    ASSERT_GT(bar->maxValue(), 0);
    const QPoint twoThirds(bar->width() * 2 / 3, bar->height() / 2);
    // Falls within the interval, so it is swallowed whole: no seek, and no pause such as taking
    // hold of the bar would cause.
    QTest::mouseClick(bar, Qt::LeftButton, {}, twoThirds);
    EXPECT_TRUE(e.seeks.isEmpty());
    EXPECT_EQ(e.playStatus(), ZQUltraPlayer::StatusPlaying);

    // A later click on the bar seeks to where it lands.
    hints->setMouseDoubleClickInterval(0);
    // With an interval of 0, the same click at the same place is accepted as a seek.
    QTest::mouseClick(bar, Qt::LeftButton, {}, twoThirds);
    // Put back before the next ASSERT, which would leave the test on failure and keep the interval
    // at 0.
    hints->setMouseDoubleClickInterval(interval);
    ASSERT_EQ(e.seeks.size(), 1);
    // For a length of 10 the target is about 6.67, give or take 0.5, which leaves room for
    // rounding to pixels and the look of the bar.
    EXPECT_NEAR(e.seeks.first(), bar->maxValue() * 2 / 3, bar->maxValue() * 0.05);
}

TEST_F(MediaPlayerWindow, ASeekFromAPausedPlayerStaysPaused)
{
    openAndPlay(QStringLiteral("/v/a.mp4"));
    // The pause comes from the person before the drag, so letting go of the bar must not start
    // playback.
    window->clickPause();
    EXPECT_EQ(engine().playStatus(), ZQUltraPlayer::StatusPaused);
    window->progressIndicatorDidStartToDrag(3.0);
    window->mediaPlayDidFinishSeek(3.0);
    window->progressIndicatorDidEndToDrag();
    EXPECT_EQ(engine().playStatus(), ZQUltraPlayer::StatusPaused);

    // Keys seek too, parking the target while a seek runs.
    key(Qt::Key_Right);
    // The right key goes 5 seconds ahead: 3 + 5 = 8.
    EXPECT_DOUBLE_EQ(engine().seeks.last(), 8.0);
    key(Qt::Key_Left);
    // The seek to 8 has not been reported finished, so the left key's target is parked. It counts
    // from that running target: 8 - 5 = 3.
    EXPECT_DOUBLE_EQ(window->pendingSeek(), 3.0);
}

TEST_F(MediaPlayerWindow, NothingSeeksOrPausesOnAStreamWithoutLength)
{
    openAndPlay(QStringLiteral("/v/a.mp4"));
    // The length is taken away after the open, so the window has to look at the current duration
    // when the drag and the pause arrive.
    engine().fakeDuration = 0;
    window->progressIndicatorDidStartToDrag(2.0);
    window->clickPause();
    EXPECT_TRUE(engine().seeks.isEmpty());
    EXPECT_EQ(engine().playStatus(), ZQUltraPlayer::StatusPlaying);
}

TEST_F(MediaPlayerWindow, VolumeKeysStopAtTheEnds)
{
    openAndPlay(QStringLiteral("/v/a.mp4"));
    struct Case
    {
        int start, key, want;
    };
    // One key press is 5 steps, held between 0 and 100: 98 + 5 stops at 100, 3 - 5 stops at 0, and
    // 50 becomes 55. Slider and engine must agree.
    for (const Case &c : {Case {98, Qt::Key_Up, 100}, Case {3, Qt::Key_Down, 0}, Case {50, Qt::Key_Up, 55}}) {
        window->volumeSlider()->setValue(c.start);
        key(c.key);
        EXPECT_EQ(window->volumeSlider()->value(), c.want);
        EXPECT_EQ(engine().volume, c.want);
    }
}

// The speaker button mutes and un-mutes to the volume the person had, not to full volume, however
// often it is pressed.
TEST_F(MediaPlayerWindow, UnmutingPutsBackTheVolumeItHad)
{
    openAndPlay(QStringLiteral("/v/a.mp4"));
    window->volumeSlider()->setValue(35);
    window->volumeButton()->click();
    EXPECT_EQ(engine().volume, 0);
    window->volumeButton()->click();
    EXPECT_EQ(window->volumeSlider()->value(), 35);
    EXPECT_EQ(engine().volume, 35);
    // A second round shows that the 0 set by muting was not itself remembered as the volume to
    // return to.
    window->volumeButton()->click();
    window->volumeButton()->click();
    EXPECT_EQ(window->volumeSlider()->value(), 35);
}

TEST_F(MediaPlayerWindow, SubtitleAndAudioMenusSwitchWhilePlaying)
{
    IM_MediaItemPtr item = FakeMediaLoader::makeItem(QStringLiteral("/v/a.mp4"), 10);
    item->setExternalSubtitlePathArray({QStringLiteral("/v/a.srt")});
    // The item is ready made, so it goes to the engine without a load and the open can be finished
    // at once.
    window->playMediaItemByMPlayer(item);
    engine().finishOpen();
    window->mediaPlayDidStarted();

    window->clickSubtitle();
    MediaPlayerListView *list = window->shownList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titles(), QStringList({QStringLiteral("a.srt"), QStringLiteral("No Subtitle")}));
    // Nothing was chosen yet, so the last row, "No Subtitle", is selected.
    EXPECT_EQ(list->selectedItemIndex(), 1);
    list->clickRow(0);
    // A choice is a pair of inner track and external file. An external file goes with track -1.
    EXPECT_EQ(engine().subtitleChoices.last(), qMakePair(-1, QStringLiteral("/v/a.srt")));
    EXPECT_EQ(window->currentMediaItem()->externalSubtitlePathIndexInArray(), 0);
    // Still one open: the subtitle is switched in the running engine, without starting the file
    // again.
    EXPECT_EQ(engine().calls.count(QStringLiteral("open")), 1);

    window->clickAudio();
    list = window->shownList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->titles().size(), 2);
    EXPECT_EQ(list->selectedItemIndex(), 0);
    // The first row is the item's one audio track; the row after it is "No Audio", which reaches
    // the engine as -1.
    list->clickRow(1);
    EXPECT_EQ(engine().audioChoices.last(), -1);
}

// An item whose subtitle nobody chose plays with the track its file marks as default; a choice made
// (here "No Subtitle" in the conversion list) is kept.
TEST_F(MediaPlayerWindow, TheFilesDefaultSubtitleShowsUnlessAnotherWasChosen)
{
    // Builds fresh file information on each call, so what the first playback selects cannot leak
    // into the second item.
    const auto itemWithSubtitles = [] {
        auto info = std::make_shared<ZQMediaFileInfo>();
        info->mediaFileName = QStringLiteral("/v/film.mkv");
        info->duration = 10;
        ZQProgramInfo program;
        program.mediaLength = 10;
        ZQStreamInfo video;
        video.kind = ZQStreamInfo::Kind::Video;
        video.ID = 1;
        video.videoSrcInfo.width = video.videoSrcInfo.height = 240;
        program.videoStreamInfos << video;
        for (int i = 0; i < 2; ++i) {
            ZQStreamInfo sub;
            sub.kind = ZQStreamInfo::Kind::Subtitle;
            sub.ID = 2 + i;
            sub.streamDescription = QStringLiteral("Track %1").arg(i + 1);
            // The second track is the default, so a player that simply took the first one would
            // fail.
            sub.isDefault = i == 1;
            program.subPicStreamInfos << sub;
        }
        info->programInfos << program;
        return IM_MediaItem::create(program, info);
    };
    window->playMediaItemByMPlayer(itemWithSubtitles());
    engine().finishOpen();
    ASSERT_FALSE(engine().subtitleChoices.isEmpty());
    // The engine is given the track's position in the item, 1, and not its ID, which is 2 + 1 = 3.
    EXPECT_EQ(engine().subtitleChoices.last(), qMakePair(1, QString()));
    EXPECT_EQ(window->currentMediaItem()->indexOfSelectedSubtitle(), 1);

    IM_MediaItemPtr chosen = itemWithSubtitles();
    // Marks "no subtitle" as a choice someone made. Without the mark the item would look untouched
    // and get the default track again.
    chosen->setValue(QStringLiteral("isNoSubtitleKey"), true);
    window->playMediaItemByMPlayer(chosen);
    engine().finishOpen();
    ASSERT_FALSE(engine().subtitleChoices.isEmpty());
    EXPECT_EQ(engine().subtitleChoices.last(), qMakePair(-1, QString()));
}

// A snapshot says where it went, or that it failed; in full screen the subtitles stand above the
// control bar while it shows.
TEST_F(MediaPlayerWindow, SnapshotsSayWhereTheyWentAndSubtitlesClearTheBar)
{
    // Opens the path in the engine directly, so the fake loader needs no entry for this file and
    // no wait is needed.
    window->playItemWithDevice(MediaPlayerItem::playItemWithFilePath(QStringLiteral("/v/Clip.mp4")));
    engine().finishOpen();
    window->show();
    EXPECT_TRUE(window->noticeText().isEmpty());
    window->clickSnapshot();
    ASSERT_TRUE(window->shownList());
    // The snapshot button opens a list first; its first row takes the picture.
    window->shownList()->clickRow(0);
    ASSERT_EQ(engine().captures.size(), 1);
    // The test reports the result in the engine's place, with the path the window asked for. The
    // failure reported next must replace the notice of success.
    Q_EMIT engine().snapshotWritten(engine().captures.first(), true);
    EXPECT_EQ(window->noticeText(), QStringLiteral("Snapshot saved to %1").arg(engine().captures.first()));
    Q_EMIT engine().snapshotWritten(engine().captures.first(), false);
    EXPECT_EQ(window->noticeText(), QStringLiteral("The snapshot could not be saved."));

    EXPECT_EQ(engine().subtitleMargin, 0.0);
    window->showFullScreen();
    // Entering and leaving full screen depends on the window system, so the state is waited for
    // before the margin is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isFullScreen(); }, 5000));
    // The subtitles are raised, but by less than 0.5; back in a normal window the margin must be
    // exactly 0 again.
    EXPECT_GT(engine().subtitleMargin, 0.0);
    EXPECT_LT(engine().subtitleMargin, 0.5);
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isFullScreen(); }, 5000));
    EXPECT_EQ(engine().subtitleMargin, 0.0);
}

TEST_F(MediaPlayerWindow, NoAudioIsIgnoredForAnItemWithoutPicture)
{
    // The last two arguments make an item with sound but no picture, which the window shows in its
    // music state.
    window->playMediaItemByMPlayer(FakeMediaLoader::makeItem(QStringLiteral("/v/song.mp3"), 10, false, true));
    engine().finishOpen();
    EXPECT_EQ(window->backgroundView()->state(), MediaPlayerBackgroundView::State::Music);
    // Opening may already have recorded an audio choice, so the test compares against this count
    // instead of expecting none.
    const int before = engine().audioChoices.size();
    window->clickAudio();
    ASSERT_TRUE(window->shownList());
    // Row 1 is "No Audio". Without a picture it would leave nothing to play, so the engine is not
    // told and track 0 stays selected.
    window->shownList()->clickRow(1);
    EXPECT_EQ(engine().audioChoices.size(), before);
    EXPECT_EQ(window->currentMediaItem()->indexOfSelectedAudioStream(), 0);
}

TEST_F(MediaPlayerWindow, SnapshotsAreNumberedAfterTheFile)
{
    window->playItemWithDevice(MediaPlayerItem::playItemWithFilePath(QStringLiteral("/v/Clip.mp4")));
    engine().finishOpen();
    const QString first = window->snapShot();
    EXPECT_EQ(first, MediaPlayerSnapshot::defaultFolder() + QStringLiteral("/Clip_00000.jpg"));
    // The fake capture leaves no picture behind, so the test creates the file itself. This takes
    // number 00000, and the next snapshot must move on to 00001.
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(window->snapShot(), MediaPlayerSnapshot::defaultFolder() + QStringLiteral("/Clip_00001.jpg"));
    EXPECT_EQ(engine().captures.size(), 2);
}

TEST_F(MediaPlayerWindow, EnginePlayerModeReopensAfterAStopAndResetsAtTheEndOfTheList)
{
    CountingList list;
    list.files = {QStringLiteral("/v/a.mp4")};
    window->setListDelegate(&list);
    window->playItemWithDevice(MediaPlayerItem::playItemWithFilePath(QStringLiteral("/v/a.mp4")));
    engine().finishOpen();
    EXPECT_FALSE(window->isMPlayerMode());
    engine().setStatus(ZQUltraPlayer::StatusStopped);
    // A QPointer turns null when its engine is deleted. A plain pointer could equal the new
    // engine's address if the memory were used again, and the comparison below would fail by
    // chance.
    const QPointer<FakeUltraPlayer> stopped = &engine();
    window->clickPlay();
    EXPECT_NE(&engine(), stopped.data());
    EXPECT_EQ(engine().openedPath, QStringLiteral("/v/a.mp4"));

    // The list has one file, so the answer is a null item. In this mode the window then resets
    // completely: nothing is open, the time is back at zero and play is off, unlike the stand-by
    // after the end in the other mode.
    window->clickNext();
    EXPECT_EQ(list.nextAsked, 1);
    EXPECT_TRUE(engine().openedPath.isEmpty());
    EXPECT_FALSE(window->playButton()->isEnabled());
    EXPECT_EQ(window->playedTimeText(), QStringLiteral("00:00:00"));
}

// A disc's title plays as that title of the disc, a chapter from its start inside its title; never the
// disc's path opened as one file.
TEST_F(MediaPlayerWindow, DiscTitlesAndChaptersOpenTheirTitleOfTheDisc)
{
    const QString discPath = QString::fromStdString(TestMedia::path(TestMedia::Kind::DvdFolder));
    const auto disc = MediaProbe::probeDVD(discPath);
    ASSERT_TRUE(disc);
    const IM_MediaItemList titles = MediaProbe::itemsForFile(disc);
    // The test disc has two titles. The indexes below start at 0 while the program IDs start at 1,
    // so titles.at(1) must open as program 2.
    ASSERT_EQ(titles.size(), 2);

    window->playMediaItemByMPlayer(titles.at(1));
    EXPECT_EQ(engine().openedPath, disc->rootPath);
    EXPECT_EQ(engine().openedProgramID, 2);
    EXPECT_EQ(engine().openedSourceType, MediaPlayerItem::SourceDVD);
    engine().finishOpen();
    // A whole title plays from its beginning, so no seek is sent.
    EXPECT_TRUE(engine().seeks.isEmpty());

    ASSERT_EQ(titles.at(0)->children().size(), 2);
    // The second chapter of the first title: the engine opens program 1, the title it belongs to,
    // and is then sent one seek to the chapter's start.
    const IM_MediaItemPtr chapter = titles.at(0)->children().at(1);
    window->playMediaItemByMPlayer(chapter);
    EXPECT_EQ(engine().openedPath, disc->rootPath);
    EXPECT_EQ(engine().openedProgramID, 1);
    engine().finishOpen();
    ASSERT_EQ(engine().seeks.size(), 1);
    EXPECT_NEAR(engine().seeks.first(), chapter->programInfo()->startTime, 0.01);
    // Rules out a start time of 0, with which the comparison above would pass even if the chapter
    // played from the beginning of its title.
    EXPECT_GT(engine().seeks.first(), 1.0);
}

TEST_F(MediaPlayerWindow, PlayFilesWalksItsOwnList)
{
    // No list delegate is set here: the window walks the files it was given, starting at index 1,
    // so next leads to c.mp4 and previous back to b.mp4.
    window->playFiles({QStringLiteral("/v/a.mp4"), QStringLiteral("/v/b.mp4"), QStringLiteral("/v/c.mp4")}, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().openedPath == QStringLiteral("/v/b.mp4"); }, 5000));
    engine().finishOpen();
    window->clickNext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().openedPath == QStringLiteral("/v/c.mp4"); }, 5000));
    window->clickPrevious();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine().openedPath == QStringLiteral("/v/b.mp4"); }, 5000));
}

// The compression preview comes up as a dialog of the window that asked for it (a tool that runs its
// own modal loop), takes the input while shown and gives it back however it is closed: its close box
// or the window manager (a close of its platform window) and Escape. The converted section plays in
// the same dialog.
TEST_F(MediaPlayerWindow, APreviewIsADialogOfItsToolAndGivesItBackWhenClosed)
{
    // Stands in for real conversions and collects the tasks, so the test decides when one starts
    // and ends.
    FakeConvertTaskFactory conversions;
    const IM_MediaItemPtr clip = FakeMediaLoader::makeItem(QStringLiteral("/v/a.mp4"), 10);
    QDialog tool;
    tool.resize(300, 200);
    auto *format = new QPushButton(QStringLiteral("Format"), &tool);
    format->setGeometry(20, 20, 120, 30);
    int clicks = 0;
    QObject::connect(format, &QPushButton::clicked, [&clicks] { ++clicks; });
    // As the tool's exec() shows it.
    tool.setWindowModality(Qt::ApplicationModal);
    tool.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
    const auto clickFormat = [&] {
        // The click goes to the tool's platform window, where Qt's modal blocking applies to it as
        // to a real click. The button's centre needs no conversion, as its parent is that window.
        QTest::mouseClick(tool.windowHandle(), Qt::LeftButton, {}, format->geometry().center());
        QCoreApplication::processEvents();
    };

    const std::vector<std::pair<const char *, std::function<void()>>> closings {
        {"the close box", [&] { window->windowHandle()->close(); }},
        {"Escape", [&] { key(Qt::Key_Escape); }},
    };
    // Both rounds use the same window, so the second also shows that a preview can open again
    // after one was closed.
    for (const auto &[how, closeIt] : closings) {
        SCOPED_TRACE(how);
        int closed = 0;
        // The button is the widget that asked; the dialog has to attach itself to the top-level
        // window that holds it.
        window->previewCompressItem(clip, {}, format, [&closed] { ++closed; });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_EQ(window->windowType(), Qt::Dialog);
        EXPECT_EQ(window->windowHandle()->transientParent(), tool.windowHandle());
        EXPECT_EQ(QApplication::activeModalWidget(), window.get());
        // The converted section plays in the same dialog.
        ASSERT_FALSE(conversions.tasks.isEmpty());
        // last() is the task of this round. Its success makes the window open the converted
        // result.
        conversions.tasks.last()->fakeStart();
        conversions.tasks.last()->fakeEnd(IM_ConvertTask::Succeeded);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine().openedPath.isEmpty(); }, 10000))
            << window->converterText().toStdString();
        EXPECT_EQ(window->windowType(), Qt::Dialog);
        EXPECT_EQ(window->windowHandle()->transientParent(), tool.windowHandle());
        clickFormat();
        EXPECT_EQ(clicks, 0) << "the tool took a click under its preview";

        closeIt();
        // Closing may need the event loop, so the window is waited for before the callback is
        // counted. It must have run exactly once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
        EXPECT_EQ(closed, 1);
        // The tool was modal before the preview, and must be the active modal window again, with
        // its clicks getting through.
        EXPECT_EQ(QApplication::activeModalWidget(), &tool);
        clickFormat();
        EXPECT_EQ(clicks, 1) << "the tool took no click once its preview closed";
        // The next round expects no click while its preview is up, so the count starts over.
        clicks = 0;
    }

    // The next file played is a window of its own again, over nothing and blocking nothing.
    openAndPlay(QStringLiteral("/v/a.mp4"));
    // The same window object has to shed what the preview gave it: the dialog type, the transient
    // parent and the modality.
    EXPECT_EQ(window->windowType(), Qt::Window);
    EXPECT_EQ(window->windowHandle()->transientParent(), nullptr);
    EXPECT_FALSE(window->isModal());
}
