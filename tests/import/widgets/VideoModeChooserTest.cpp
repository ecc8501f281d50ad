// The VR mode chooser on the offscreen platform: its pages, lit buttons and projection, what it tells
// its delegate, and the window's round trip of mode and projection.

#include "VideoModeSettingWndCtrl.h"

#include "../../convert/widgets/DialogTestSupport.h"
#include "KPXBox.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "VideoModeButton.h"
#include "VideoModeSettingViewController.h"
#include "VideoModeSettingViewControllerDelegate.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using DialogTestSupport::whenModal;

namespace {

// Separate lists keep the three kinds of call apart and in order, so a test can see a missing,
// repeated or misdirected call.
struct ModeChoiceRecorder : VideoModeSettingViewControllerDelegate
{
    QList<int> shown, modesToAll, projectionsToAll;
    void notifyChangeVideoMode(int mode) override { shown << mode; }
    void applyVideoModeToAllItem(int mode) override { modesToAll << mode; }
    void applyProjectionToAllItem(int projection) override { projectionsToAll << projection; }
};

// The modes whose buttons are lit.
QList<int> lit(const VideoModeSettingViewController &c)
{
    QList<int> modes;
    // Covers the modes 0 to 5. Returning a list rather than one mode lets the tests catch both no
    // lit button and several at once.
    for (int mode = 0; mode < 6; ++mode) {
        if (c.modeButton(mode)->isChecked())
            modes << mode;
    }
    return modes;
}

} // namespace

TEST(VideoModeChooser, ModeButtonsPickThePageLightOneButtonAndTellTheDelegate)
{
    VideoModeSettingViewController chooser(VideoModeSettingViewController::Player);
    ModeChoiceRecorder delegate;
    chooser.setDelegate(&delegate);
    chooser.show();
    struct Case
    {
        int mode;
        bool normalPage;
    };
    // Modes 0 and 1 belong to the normal page, 2 to 5 to the stereo page. The order turns the page
    // both ways (3 to 1, 1 to 5) and also stays on one page (2 to 4).
    for (const Case c :
         {Case {3, false}, Case {1, true}, Case {5, false}, Case {0, true}, Case {2, false}, Case {4, false}}) {
        QTest::mouseClick(chooser.modeButton(c.mode), Qt::LeftButton);
        EXPECT_EQ(chooser.mode(), c.mode);
        EXPECT_EQ(lit(chooser), QList<int> {c.mode});
        EXPECT_EQ(chooser.isNormalPageShown(), c.normalPage) << c.mode;
        // State 1 marks the page on show, and the two switches must be opposite.
        EXPECT_EQ(chooser.normalModeButton()->state(), c.normalPage ? 1 : 0);
        EXPECT_EQ(chooser.stereoModeButton()->state(), c.normalPage ? 0 : 1);
        EXPECT_TRUE(chooser.modeButton(c.mode)->isVisible());
    }
    // Each click is reported exactly once, in click order.
    EXPECT_EQ(delegate.shown, (QList<int> {3, 1, 5, 0, 2, 4}));

    // The page switch only turns the page: the stereo mode and its lit button stay.
    QTest::mouseClick(chooser.normalModeButton(), Qt::LeftButton);
    EXPECT_TRUE(chooser.isNormalPageShown());
    EXPECT_EQ(chooser.mode(), 4);
    EXPECT_EQ(lit(chooser), QList<int> {4});
    // Still the six calls from the loop: turning the page is not reported as a mode change.
    EXPECT_EQ(delegate.shown.size(), 6);
    QTest::mouseClick(chooser.stereoModeButton(), Qt::LeftButton);
    EXPECT_FALSE(chooser.isNormalPageShown());

    // Reset: 2D and the source projection, and the delegate hears of mode 0.
    chooser.setProjection(1);
    // Mode 4 and projection 1 are set at this point, so the reset has to change both.
    QTest::mouseClick(chooser.resetButton(), Qt::LeftButton);
    EXPECT_EQ(chooser.mode(), 0);
    EXPECT_EQ(chooser.projection(), 0);
    EXPECT_EQ(chooser.sourceProjectionButton()->state(), 1);
    EXPECT_EQ(delegate.shown.last(), 0);
    // The delegate is declared after the chooser and so destroyed before it; clearing the pointer
    // keeps the chooser from holding a dead one.
    chooser.setDelegate(nullptr);
}

TEST(VideoModeChooser, ValuesOutOfRangeAreTakenAsTheChoiceTheyShow)
{
    VideoModeSettingViewController chooser(VideoModeSettingViewController::Player);
    struct Case
    {
        int given, mode;
    };
    // Anything outside 0 to 5 becomes 0, so 6 gives 0 while 5, the upper end, is kept.
    for (const Case c : {Case {-1, 0}, Case {6, 0}, Case {99, 0}, Case {5, 5}}) {
        chooser.setMode(c.given);
        EXPECT_EQ(chooser.mode(), c.mode) << c.given;
        EXPECT_EQ(lit(chooser), QList<int> {c.mode});
        EXPECT_EQ(chooser.isNormalPageShown(), c.mode < 2);
    }
    // The second number is the expected projection here. Only 1 selects the rectangular one; 2 and
    // -1 fall back to 0, the source projection.
    for (const Case c : {Case {1, 1}, Case {0, 0}, Case {2, 0}, Case {-1, 0}}) {
        chooser.setProjection(c.given);
        EXPECT_EQ(chooser.projection(), c.mode) << c.given;
        EXPECT_EQ(chooser.rectProjectionButton()->state(), c.mode == 1 ? 1 : 0);
        EXPECT_EQ(chooser.sourceProjectionButton()->state(), c.mode == 1 ? 0 : 1);
    }
}

TEST(VideoModeChooser, OnlyThePlayersStyleOffersAndAppliesTheProjection)
{
    struct Case
    {
        int style;
        bool projection;
    };
    for (const Case c : {Case {0, false}, Case {1, false}, Case {2, true}}) {
        VideoModeSettingViewController chooser(c.style);
        ModeChoiceRecorder delegate;
        chooser.setDelegate(&delegate);
        // Needed for the visibility check below, since a child of a hidden widget never counts as
        // visible.
        chooser.show();
        EXPECT_EQ(chooser.projectionBox()->isVisible(), c.projection) << c.style;
        chooser.setMode(3);
        // Set in every style, so that an empty list below means the style left the projection out,
        // not that there was nothing to apply.
        chooser.setProjection(1);
        QTest::mouseClick(chooser.applyToAllButton(), Qt::LeftButton);
        EXPECT_EQ(delegate.modesToAll, QList<int> {3});
        EXPECT_EQ(delegate.projectionsToAll, c.projection ? QList<int> {1} : QList<int> {}) << c.style;
        chooser.setDelegate(nullptr);
    }
}

TEST(VideoModeChooser, WindowRoundTripsModeAndProjectionAndOnlyClosingEndsIt)
{
    QWidget parent;
    parent.setGeometry(200, 150, 900, 700);
    parent.show();
    VideoModeSettingWndCtrl window(VideoModeSettingViewController::Player);
    // Mode and projection are given before the run, and the callback checks that the chooser
    // inside starts with them.
    window.setVideoMode(3);
    window.setProjection(1);
    bool checked = false;
    whenModal<VideoModeSettingWndCtrl>([&](VideoModeSettingWndCtrl &w) {
        VideoModeSettingViewController &c = *w.videoModeSettingViewController();
        EXPECT_FALSE(c.isNormalPageShown());
        EXPECT_EQ(lit(c), QList<int> {3});
        EXPECT_EQ(c.rectProjectionButton()->state(), 1);
        // The window is as wide as the chooser and 15 pixels taller. Equal minimum and maximum
        // sizes mean the user cannot resize it.
        EXPECT_EQ(w.size(), QSize(c.width(), c.height() + 15));
        EXPECT_EQ(w.minimumSize(), w.maximumSize());
        EXPECT_EQ(w.frameGeometry().center().x() - parent.frameGeometry().center().x(), 0);
        // Centred on the parent only horizontally; the top edge sits 30 pixels below the top of
        // the parent's frame.
        EXPECT_EQ(w.frameGeometry().top(), parent.frameGeometry().top() + 30);
        DialogTestSupport::expectAccessibleControls(w);

        // Clicks change the choice but leave the window open.
        QTest::mouseClick(c.normalModeButton(), Qt::LeftButton);
        QTest::mouseClick(c.modeButton(1), Qt::LeftButton);
        // Takes the projection from 1 back to 0, as the click before took the mode from 3 to 1, so
        // both results differ from the values given.
        QTest::mouseClick(c.sourceProjectionButton(), Qt::LeftButton);
        QTest::mouseClick(c.applyToAllButton(), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        checked = true;
        w.close();
    });
    // Closing gives the abort response, yet the choices are not rolled back: mode and projection
    // are read from the window afterwards, whatever the response.
    EXPECT_EQ(window.runModal(&parent), VideoModeSettingWndCtrl::kAbortResponse);
    EXPECT_TRUE(checked);
    EXPECT_EQ(window.videoMode(), 1);
    EXPECT_EQ(window.projection(), 0);
}
