/*
 * Drives the audio and subtitle pull-downs of one conversion row through real widgets and checks
 * that the item, the pull-down's title and the opened window agree after a click. The fixture puts
 * two pull-down buttons in a plain window and installs a fake media loader; a test then calls
 * makeRow, which probes a clip, builds the row in a chosen format and ties the controls to the two
 * buttons. From there a click travels from button or window through the controls into the item,
 * and the tests read it back there. Files that the fake loader is to answer for must be registered
 * before the step that requests them.
 */
#include "AudioTrackWindow.h"
#include "CMMenu.h"
#include "ConvertFormatApplication.h"
#include "ConvertTestSupport.h"
#include "EncFormatMgr.h"
#include "EncodingPopUpButton.h"
#include "FakeMediaLoader.h"
#include "FourCC.h"
#include "LoadSubtitleManager.h"
#include "Localizer.h"
#include "MGPullDownButton.h"
#include "MediaItemTrackControls.h"
#include "MediaItemViewCtr.h"
#include "RowSubtitles.h"
#include "SubtitleTrackWindow.h"
#include "TrackTestMedia.h"
#include "tagEncodeParamEx.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace ConvertTestSupport;

// Every control of a window a user can act on has a name and a press (or toggle) action.
void expectAccessible(QWidget *window)
{
    // The search is recursive, so controls nested in inner containers are checked too. An ASSERT
    // that fails here leaves only this helper, and the calling test goes on.
    const auto controls = window->findChildren<QWidget *>();
    int checked = 0;
    // Visibility is asked relative to the window, so a control counts unless it or a parent below
    // the window is hidden, even when the window itself is not on screen.
    for (QWidget *w : controls) {
        if ((!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QComboBox *>(w)) || !w->isVisibleTo(window))
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(iface) << w->metaObject()->className();
        // The name is checked before disabled controls are skipped, so they need one as well.
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty()) << w->metaObject()->className();
        if (!w->isEnabled())
            continue; // a disabled control offers no action until it is enabled
        QAccessibleActionInterface *actions = iface->actionInterface();
        ASSERT_TRUE(actions) << w->metaObject()->className();
        const QStringList names = actions->actionNames();
        // Opening a menu also counts as a way to act, which is what a combo box may offer instead
        // of a press.
        EXPECT_TRUE(names.contains(QAccessibleActionInterface::pressAction())
                    || names.contains(QAccessibleActionInterface::toggleAction())
                    || names.contains(QAccessibleActionInterface::showMenuAction()))
            << w->metaObject()->className() << iface->text(QAccessible::Name).toStdString();
        ++checked;
    }
    // Without this a window with no enabled control would pass with nothing looked at.
    EXPECT_GT(checked, 0);
}

class TrackControlsTest : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        // The loader's ownership moves to ZQMediaLoader, so a plain pointer is taken first for the
        // tests to set answers and read requests.
        auto fake = std::make_unique<FakeMediaLoader>();
        loader = fake.get();
        ZQMediaLoader::setDefaultMediaLoader(std::move(fake));
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(window.get());
        // The window owns both buttons as their parent; these pointers are dead once the window is
        // reset.
        audioButton = new MGPullDownButton(window.get());
        subtitleButton = new MGPullDownButton(window.get());
        layout->addWidget(audioButton);
        layout->addWidget(subtitleButton);
        window->resize(400, 60);
    }
    void TearDown() override
    {
        // The controls were built on the row and the buttons, so they go first, then the row, and
        // last the window that deletes the buttons.
        controls.reset();
        row.reset();
        window.reset();
        ConvertFixture::TearDown();
    }
    // Builds item, row and controls for a source file in the given format. The burn flag, the
    // format and the subtitle streams are set before the controls are made, so these start from a
    // finished row.
    void makeRow(const QString &source, int format, bool burn = false)
    {
        item = TrackTestMedia::probedItem(source);
        ASSERT_TRUE(item);
        row = MediaItemViewCtr::create(item);
        row->setIsBurn(burn);
        ConvertFormatApplication::changeItemCtrlEncParam(*row, format, true);
        row->initSubtitleStreams();
        controls = std::make_unique<MediaItemTrackControls>(*row, *audioButton, *subtitleButton);
        // The window has to be on screen before a test clicks a button or compares global
        // positions.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    FakeMediaLoader *loader = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    MGPullDownButton *audioButton = nullptr;
    MGPullDownButton *subtitleButton = nullptr;
    IM_MediaItemPtr item;
    MediaItemViewCtrPtr row;
    std::unique_ptr<MediaItemTrackControls> controls;
};

// A format of one audio track: ticking the second track moves the selection from 0 to 1 and
// unticks the first, and a click on the ticked track leaves none, index -1 with audio disabled.
TEST_F(TrackControlsTest, AudioWindowOpensFromThePullDownAndTicksTracks)
{
    makeRow(TrackTestMedia::twoSubtitleClip(), TrackTestMedia::formatWith(QStringLiteral(".avi"), false));
    EXPECT_EQ(audioButton->title(), item->audioTrackDescriptions().first());
    audioButton->click();
    ASSERT_TRUE(controls->isAudioWindowVisible());
    AudioTrackWindow *audio = controls->audioWindow();
    ASSERT_EQ(audio->trackBoxCount(), 2);
    EXPECT_FALSE(audio->allTracksBox()->isEnabled()) << "a format of one track has no all-tracks box";
    expectAccessible(audio);

    QTest::mouseClick(audio->trackBox(1), Qt::LeftButton);
    EXPECT_EQ(item->indexOfSelectedAudioStream(), 1);
    EXPECT_FALSE(audio->trackBox(0)->isChecked());
    EXPECT_TRUE(audio->trackBox(1)->isChecked());
    EXPECT_EQ(audioButton->title(), item->audioTrackDescriptions().at(1));

    QTest::mouseClick(audio->trackBox(1), Qt::LeftButton);
    EXPECT_EQ(item->indexOfSelectedAudioStream(), -1);
    EXPECT_NE(item->encodeParam()->AudioDisable, 0);
    EXPECT_EQ(audioButton->title(), QStringLiteral("No Audio"));

    // While a run goes on both pull-downs are locked and the window closes.
    controls->setLocked(true);
    EXPECT_FALSE(audioButton->isEnabled());
    EXPECT_FALSE(subtitleButton->isEnabled());
    EXPECT_FALSE(controls->isAudioWindowVisible());
    // The locked button must ignore the click and leave the window closed.
    audioButton->click();
    EXPECT_FALSE(controls->isAudioWindowVisible());
    controls->setLocked(false);
    EXPECT_TRUE(audioButton->isEnabled());
}

// A format of several tracks: the boxes are independent, and the all-tracks box sums them up. With
// two tracks it is checked at 2 of 2, partial at 1 of 2 and unchecked at 0.
TEST_F(TrackControlsTest, AllTracksBoxOfAMultiTrackFormat)
{
    makeRow(TrackTestMedia::twoSubtitleClip(), TrackTestMedia::formatWith(QStringLiteral(".mkv"), true));
    controls->openAudioWindow();
    AudioTrackWindow *audio = controls->audioWindow();
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->allTracksBox()->checkState(), Qt::Checked);
    QTest::mouseClick(audio->trackBox(0), Qt::LeftButton);
    EXPECT_EQ(audio->allTracksBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(item->mediaInfo().audioStream(0).selected);
    EXPECT_TRUE(item->mediaInfo().audioStream(1).selected);
    // A click on a mixed all-tracks box ticks every track.
    QTest::mouseClick(audio->allTracksBox(), Qt::LeftButton);
    EXPECT_EQ(audio->allTracksBox()->checkState(), Qt::Checked);
    EXPECT_TRUE(item->mediaInfo().audioStream(0).selected);
    // From the fully ticked state the same click clears both tracks, which the pull-down tells as
    // no audio.
    QTest::mouseClick(audio->allTracksBox(), Qt::LeftButton);
    EXPECT_EQ(audio->allTracksBox()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(item->mediaInfo().audioStream(1).selected);
    EXPECT_EQ(audioButton->title(), QStringLiteral("No Audio"));
}

TEST_F(TrackControlsTest, SubtitleWindowRoutesClicksIntoTheItem)
{
    makeRow(TrackTestMedia::twoSubtitleClip(), TrackTestMedia::formatWith(QStringLiteral(".mkv"), true));
    // A "Same as source" MKV keeps the source's tracks unless told otherwise, and the row says so.
    EXPECT_EQ(subtitleButton->title(), QStringLiteral("Keep all subtitle track(s)"));
    EXPECT_EQ(subtitleButton->cmmenu(), nullptr) << "the row's pull-down opens the window, not a menu";
    subtitleButton->click();
    ASSERT_TRUE(controls->isSubtitleWindowVisible());
    SubtitleTrackWindow *subs = controls->subtitleWindow();
    expectAccessible(subs);
    EXPECT_TRUE(subs->keepAllButton()->isChecked());
    EXPECT_FALSE(subs->noSubtitleButton()->isChecked());
    ASSERT_EQ(subs->table()->rowCount(), 2);
    // The table lists the subtitles last first: with two tracks, row 0 shows description 1 and row
    // 1 shows description 0.
    EXPECT_EQ(subs->table()->item(0, 1)->text(), item->subtitleDescriptions().at(1));

    // The choice was already shown as the format's default; the click makes it the item's own
    // setting and must not switch the button off.
    subs->keepAllButton()->click();
    EXPECT_TRUE(item->isKeepAllSubtitle());
    EXPECT_TRUE(subs->keepAllButton()->isChecked());
    EXPECT_FALSE(subs->noSubtitleButton()->isChecked());
    EXPECT_EQ(subtitleButton->title(), QStringLiteral("Keep all subtitle track(s)"));

    // Row 1 is subtitle 0 in the reversed table. Selecting a row also ticks its box and ends "keep
    // all", as a single track and all tracks exclude each other.
    subs->table()->selectRow(1);
    EXPECT_EQ(item->indexOfSelectedSubtitle(), 0);
    EXPECT_FALSE(item->isKeepAllSubtitle());
    EXPECT_FALSE(subs->keepAllButton()->isChecked());
    EXPECT_EQ(subs->table()->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(subtitleButton->title(), item->subtitleDescriptions().at(0));

    subs->exportBox()->click();
    EXPECT_TRUE(row->isExportSubtitle());

    // "No Subtitle" is a radio button: a second click keeps it on.
    subs->noSubtitleButton()->click();
    subs->noSubtitleButton()->click();
    EXPECT_TRUE(subs->noSubtitleButton()->isChecked());
    EXPECT_EQ(item->indexOfSelectedSubtitle(), -1);
    EXPECT_TRUE(item->isNoSubtitle());
}

// The subtitle window opens at the button wherever the button is now: after the row moved inside the
// window, and above the button where the screen has no room below it.
TEST_F(TrackControlsTest, SubtitleWindowOpensAtTheButtonWhereverItIs)
{
    makeRow(TrackTestMedia::twoSubtitleClip(), TrackTestMedia::formatWith(QStringLiteral(".mkv"), true));
    const QRect screen = window->screen()->availableGeometry();
    // Opens the window by a click, notes its place and hides it again, so that each call measures
    // a fresh opening.
    const auto openedAt = [&] {
        subtitleButton->click();
        EXPECT_TRUE(controls->isSubtitleWindowVisible());
        const QRect bubble = controls->subtitleWindow()->window()->geometry();
        controls->hideSubtitleTrackWindow();
        return bubble;
    };
    // Both edges are worked out at each call in global coordinates, so they follow the button when
    // the window or the layout moves.
    const auto buttonTop = [&] { return subtitleButton->mapToGlobal(QPoint(0, 0)).y(); };
    const auto buttonBottom = [&] { return buttonTop() + subtitleButton->height(); };

    window->move(screen.topLeft());
    QRect bubble = openedAt();
    EXPECT_NEAR(bubble.top(), buttonBottom(), 4) << "below the button when there is room";

    // The button moves down inside the window, as a row does when the list scrolls.
    window->layout()->setContentsMargins(0, 150, 0, 0);
    // The taller window makes room for the new top margin of 150: of 220 pixels, 70 are left for
    // the button.
    window->resize(400, 220);
    // The layout moves the button only when events are handled, so the test waits for the new
    // position before it opens the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonTop() >= screen.top() + 150; }, 5000));
    bubble = openedAt();
    EXPECT_NEAR(bubble.top(), buttonBottom(), 4) << "the bubble follows the button, not its first place";

    // Near the screen's bottom the bubble goes above the button and stays on the screen.
    window->move(screen.left(), screen.bottom() - window->height());
    // The button lies in the window's last 70 pixels, so its lower edge comes within 80 of the
    // screen's bottom once the move has taken effect.
    ASSERT_TRUE(QTest::qWaitFor([&] { return buttonBottom() > screen.bottom() - 80; }, 5000));
    bubble = openedAt();
    // QRect::bottom() is the last row inside the rectangle: top 100 and height 50 give 149. The
    // added 1 turns it into the edge that should meet the button's top.
    EXPECT_NEAR(bubble.bottom() + 1, buttonTop(), 4) << "above the button";
    EXPECT_TRUE(screen.contains(bubble)) << "on the screen";
}

// The tip beside "Keep all subtitle track(s)" promises MP4 and MOV every subtitle only where the
// source has text ones alone: a source with a picture track (here the clip's first track, told as a
// DVD's) is told that MKV alone keeps such tracks and how one reaches another format.
TEST_F(TrackControlsTest, KeepTipTellsWherePictureSubtitlesGo)
{
    const QString textTip = Localizer::string(
        QStringLiteral("When choose mp4 or mov, all the subtitles will be saved for internal subtitles."));
    const QString pictureTip = QStringLiteral(
        "When you choose MP4 or MOV, the text subtitles are saved as internal subtitles. Picture subtitles (DVD, "
        "DVB, Blu-ray) are kept in MKV only: choose one below to print it on video.");
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "with a picture track" : "with text tracks");
        // The second round replaces the row inside makeRow before it assigns new controls, so the
        // old controls must be gone before their row is.
        controls.reset();
        makeRow(TrackTestMedia::twoSubtitleClip(), TrackTestMedia::formatWith(QStringLiteral(".mp4"), true));
        if (picture) {
            // The stream is a copy, so the changed code has to be written back into the item. This
            // happens before the window opens, so the tip is expected to reflect it.
            MediaInfo::SubtitleStream stream = item->mediaInfo().subtitleStream(0);
            stream.fourCC = StringToFourCC(QStringLiteral("DVDS"));
            ASSERT_TRUE(item->mediaInfo().setSubtitleStream(0, stream));
        }
        EXPECT_EQ(RowSubtitles::keepAllTip(*item), picture ? pictureTip : textTip);
        controls->openSubtitleWindow();
        SubtitleTrackWindow *subs = controls->subtitleWindow();
        ASSERT_TRUE(subs);
        EXPECT_EQ(subs->keepTipButton()->toolTip(), picture ? pictureTip : textTip);
        EXPECT_EQ(subs->keepTipButton()->accessibleName(), picture ? pictureTip : textTip);
    }
}

TEST_F(TrackControlsTest, AddButtonTakesAFileWithItsEncodingAndReadsIt)
{
    makeRow(TrackTestMedia::oneSubtitleClip(), TrackTestMedia::formatWith(QStringLiteral(".mkv"), true));
    // The name carries what is checked later: "Other.fr.srt" should give the language "fr" and the
    // title "Other.fr".
    const QString file = TrackTestMedia::writeSrt(dir.path(), QStringLiteral("Other.fr.srt"));
    auto loadedFile = FakeMediaLoader::makeItem(file, 1, false, false);
    // The answer is registered before the file is chosen, because accepting the panel sends the
    // request.
    loader->setItems(file, {loadedFile});
    controls->openSubtitleWindow();
    SubtitleTrackWindow *subs = controls->subtitleWindow();
    ASSERT_TRUE(subs);
    subs->addButton()->click();
    QFileDialog *panel = controls->subtitleManager().openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EncodingPopUpButton *encoding = controls->subtitleManager().openPanelEncodingButton();
    ASSERT_TRUE(encoding);
    EXPECT_EQ(encoding->count(), 61);
    // The entry is found by its data, not by its place in the list; this one is expected to reach
    // the item as WINDOWS-1251.
    encoding->setCurrentIndex(encoding->findData(1282));
    panel->setDirectory(dir.path());
    panel->selectFile(file);
    // accept() is protected in QFileDialog but public in QDialog. The call through the base still
    // runs the file dialog's own version, as it is virtual.
    static_cast<QDialog *>(panel)->accept();

    // Path and encoding are in the item as soon as the panel is accepted; the subtitle entry
    // itself follows only with the loader's answer.
    EXPECT_TRUE(item->useExternalSubtitle());
    EXPECT_EQ(item->externalSubtitlePath(), file);
    EXPECT_STREQ(item->externalSubtitle().characterEncoding, "WINDOWS-1251");
    EXPECT_TRUE(row->hasEdited());
    ASSERT_FALSE(loader->requests.isEmpty());
    EXPECT_EQ(loader->requests.last().files, QVariantList({file}));
    // The loader answers over several turns of the event loop, after the panel has closed: on a machine
    // loaded several times over its cores these turns have taken seconds, hence the helper's full bound.
    ASSERT_TRUE(waitFor([&] { return item->mediaInfo().externalSubtitleCount() == 1; }));
    EXPECT_EQ(item->mediaInfo().externalSubtitleEntry(0).language, QStringLiteral("fr"));
    EXPECT_EQ(subtitleButton->title(), QStringLiteral("Other.fr"));
    // The clip's own track and the added file make two rows, with the added one on top and ticked.
    EXPECT_EQ(subs->table()->rowCount(), 2);
    EXPECT_EQ(subs->table()->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(subtitleButton->cmmenu(), nullptr);
}

// The row picks up subtitle files lying beside the movie without any panel. The item holds ten of
// them, so the eleventh must bring up the message.
TEST_F(TrackControlsTest, FilesBeyondTheRecordAreRefusedWithAMessage)
{
    // The movie is copied into the scratch folder so that it shares folder and base name with the
    // subtitle files.
    const QString movie
        = TrackTestMedia::copyAs(TrackTestMedia::oneSubtitleClip(), dir.path(), QStringLiteral("Movie.mkv"));
    // Eleven names with two-digit numbers, "Movie.00.srt" to "Movie.10.srt". They and their
    // answers must be in place before makeRow, which sets off the search.
    for (int i = 0; i < 11; ++i) {
        const QString srt
            = TrackTestMedia::writeSrt(dir.path(), QStringLiteral("Movie.%1.srt").arg(i, 2, 10, QLatin1Char('0')));
        loader->setItems(srt, {FakeMediaLoader::makeItem(srt, 1, false, false)});
    }
    makeRow(movie, TrackTestMedia::formatWith(QStringLiteral(".mkv"), true));
    // The loader answers over a turn of the event loop per file (the helper's full bound, as above).
    ASSERT_TRUE(waitFor([&] { return controls->capacityMessage() != nullptr; }));
    EXPECT_TRUE(controls->capacityMessage()->isVisible());
    EXPECT_TRUE(controls->capacityMessage()->text().contains(QStringLiteral("10")));
    EXPECT_EQ(item->mediaInfo().externalSubtitleCount(), 10);
}

// For a row of the burn list the pull-downs carry menus: a choice in the menu goes straight to the
// item, and a click on the button opens no track window.
TEST_F(TrackControlsTest, BurnListShowsMenusInsteadOfWindows)
{
    makeRow(TrackTestMedia::twoSubtitleClip(), TrackTestMedia::formatWith(QStringLiteral(".mpg"), true), true);
    CMMenu *audioMenu = audioButton->cmmenu();
    ASSERT_TRUE(audioMenu);
    EXPECT_EQ(audioButton->itemTitles(), item->audioTrackDescriptions());
    EXPECT_EQ(audioButton->title(), item->audioTrackDescriptions().first());
    audioMenu->itemAtIndex(1)->performAction();
    EXPECT_EQ(item->indexOfSelectedAudioStream(), 1);
    EXPECT_EQ(audioButton->title(), item->audioTrackDescriptions().at(1));
    audioButton->click();
    EXPECT_FALSE(controls->isAudioWindowVisible());

    CMMenu *subtitleMenu = subtitleButton->cmmenu();
    ASSERT_TRUE(subtitleMenu);
    EXPECT_EQ(subtitleButton->title(), QStringLiteral("No Subtitle"));
    // One entry stands before the tracks in this menu, so index 2 is subtitle 1. The audio menu
    // has no such entry: there index 1 is track 1.
    subtitleMenu->itemAtIndex(2)->performAction();
    EXPECT_EQ(item->indexOfSelectedSubtitle(), 1);
    EXPECT_EQ(subtitleButton->title(), item->subtitleDescriptions().at(1));
    EXPECT_FALSE(controls->isSubtitleWindowVisible());
}

} // namespace
