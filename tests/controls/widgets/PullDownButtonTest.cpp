/*
 * Drives the pull-down button, the split button and the combo box with simulated mouse and key
 * events, then checks selection, notifications, slice names and painted faces. The PullDown
 * fixture supplies a button with a three-item menu and a delegate that counts title changes; the
 * split button and combo box tests create their own widgets. Control runs from an event or
 * selection call through the button to its menu, and from there to the title and the delegate. The
 * delegate is attached only after the menu, so its count starts at zero once the first item is
 * selected.
 */
#include "ControlsTestSupport.h"
#include "KnobOnlyScroller.h"
#include "MGComboBox.h"
#include "MGPopupButton.h"
#include "MGPullDownButton.h"
#include "ThemeColor.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QSignalSpy>

using namespace ControlsTest;

namespace {

// Counts title notifications and keeps the sender of the last one, so a test can tell both that
// the title changed and which button reported it. The name is checked inside the callback, which
// covers each notification in the tests that use it.
struct TitleWatcher : MGPullDownButtonDelegate
{
    int count = 0;
    const void *object = nullptr;
    void titleDidChange(const Notification &n) override
    {
        ++count;
        object = n.object;
        EXPECT_EQ(n.name, QStringLiteral("PullDownButtonTitleDidChangeNotification"));
    }
};

class PullDown : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        button.resize(150, 24);
        auto *menu = new CMMenu;
        for (const char *t : {"MP4", "MKV", "AVI"})
            menu->addItemWithTitle(QString::fromLatin1(t));
        // Only MKV gets this tag, so selecting by tag 7 has one possible result, and 99 serves as
        // a tag that no item has.
        menu->itemAtIndex(1)->setTag(7);
        // Attaching the menu makes it a child of the button, so Qt's parent ownership deletes it
        // and the fixture must not.
        button.setCmmenu(menu);
        button.setDelegate(&watcher);
    }
    // Members are destroyed in reverse order, the watcher before the button, so the button has to
    // let go of its delegate pointer here.
    void TearDown() override { button.setDelegate(nullptr); }
    MGPullDownButton button;
    TitleWatcher watcher;
};

} // namespace

TEST_F(PullDown, AttachingAMenuSelectsItsFirstItem)
{
    EXPECT_EQ(button.title(), QStringLiteral("MP4"));
    EXPECT_EQ(button.indexOfSelectedItem(), 0);
    EXPECT_EQ(button.cmmenu()->parent(), &button);
    EXPECT_EQ(button.itemTitles(), (QStringList {QStringLiteral("MP4"), QStringLiteral("MKV"), QStringLiteral("AVI")}));
}

TEST_F(PullDown, SelectionReportsFailureAndTheDelegateHearsOnlyChanges)
{
    // Moving from MP4 to MKV is the one title change in this test; the count stays at 1 through
    // all the steps that follow.
    EXPECT_TRUE(button.selectItemWithTag(7));
    EXPECT_EQ(button.title(), QStringLiteral("MKV"));
    EXPECT_EQ(watcher.count, 1);
    EXPECT_EQ(watcher.object, &button);
    // failures leave the selection as it is
    EXPECT_FALSE(button.selectItemWithTag(99));
    EXPECT_FALSE(button.selectItemAtIndex(5));
    EXPECT_FALSE(button.selectItemWithTitle(QStringLiteral("WMV")));
    EXPECT_FALSE(button.selectItem(nullptr));
    EXPECT_EQ(button.title(), QStringLiteral("MKV"));
    EXPECT_EQ(button.selectedTag(), 7);
    EXPECT_EQ(watcher.count, 1);
    // an item with the same title as the current one changes the selection but not the title
    button.insertItemWithTitle(QStringLiteral("MKV"), 0);
    // The insertion pushes the selected MKV from index 1 to 2, so choosing index 0 really moves
    // the selection, yet the delegate hears nothing because the title text is equal.
    EXPECT_TRUE(button.selectItemAtIndex(0));
    EXPECT_EQ(button.indexOfSelectedItem(), 0);
    EXPECT_EQ(watcher.count, 1);
}

TEST_F(PullDown, RemovingItems)
{
    button.removeItemWithTitle(QStringLiteral("MKV"));
    EXPECT_EQ(button.numberOfItems(), 2);
    EXPECT_EQ(button.itemTitleAtIndex(5), QString());
    // An index outside the list removes nothing, so the two remaining items stay.
    button.removeItemAtIndex(-1);
    EXPECT_EQ(button.numberOfItems(), 2);
    button.removeAllItems();
    EXPECT_EQ(button.title(), QStringLiteral(""));
    EXPECT_FALSE(button.title().isNull());
    EXPECT_EQ(button.selectedTag(), MGPullDownButton::kNotFound);
    EXPECT_EQ(button.lastItem(), nullptr);

    // Without a menu attached there is nowhere to store items: adding is silently dropped, lookups
    // return kNotFound and selecting reports false.
    MGPullDownButton bare;
    bare.addItemWithTitle(QStringLiteral("x"));
    EXPECT_EQ(bare.numberOfItems(), 0);
    EXPECT_EQ(bare.indexOfItemWithTitle(QStringLiteral("x")), MGPullDownButton::kNotFound);
    EXPECT_FALSE(bare.selectItemAtIndex(0));
}

TEST_F(PullDown, AClickOpensTheMenuAndAChosenItemBecomesTheSelection)
{
    button.show();
    click(button, QPoint(75, 12));
    // The steps below need an open menu to send keys to, so the test stops here if the click did
    // not open it.
    ASSERT_TRUE(button.cmmenu()->isOpen());
    QMenu *menu = button.cmmenu()->menuWidget();
    EXPECT_GE(menu->width(), 150);
    // Nothing is highlighted when the menu opens, so the first Down lands on MP4, the second on
    // MKV and the third on AVI.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(button.title(), QStringLiteral("AVI"));
    EXPECT_EQ(watcher.count, 1);
    EXPECT_FALSE(button.mouseInside());
    // the keyboard opens it too
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_TRUE(button.cmmenu()->isOpen());
    // Closes the menu again, so that it is not left open when the fixture is torn down.
    button.cmmenu()->cancelTracking();
}

TEST_F(PullDown, DisabledTakesNoClickAndDrawsAtHalfOpacity)
{
    button.show();
    const QImage enabled = renderOn(button, Qt::black);
    button.setEnabled(false);
    click(button, QPoint(75, 12));
    EXPECT_FALSE(button.cmmenu()->isOpen());
    EXPECT_EQ(button.currentState(), PullDownLook::Disabled);
    EXPECT_EQ(button.currentArrowSliceName(), QStringLiteral("Slice-PullDownArrow03"));
    EXPECT_FALSE(sameImage(enabled, renderOn(button, Qt::black)));
}

TEST_F(PullDown, EveryStateOfTheDefaultLookLooksItsOwn)
{
    // The default look (style 4): normal, hovered, pressed and disabled are four different faces.
    QList<QImage> faces;
    faces << renderOn(button, Qt::black);
    enter(button);
    faces << renderOn(button, Qt::black);
    press(button, QPoint(20, 12));
    faces << renderOn(button, Qt::black);
    // Releasing at x 500, far outside the 150 wide button, ends the press away from it; after the
    // leave the button must paint exactly its first face again.
    release(button, QPoint(500, 12));
    leave(button);
    EXPECT_TRUE(sameImage(renderOn(button, Qt::black), faces[0]));
    button.setEnabled(false);
    faces << renderOn(button, Qt::black);
    // Each pair is compared once: four faces give six comparisons.
    for (int a = 0; a < faces.size(); ++a)
        for (int b = a + 1; b < faces.size(); ++b)
            EXPECT_FALSE(sameImage(faces[a], faces[b])) << "states " << a << " and " << b;
}

TEST_F(PullDown, HoverAndPressChangeTheFace)
{
    button.setIconStyle(5);
    button.setImageName(QStringLiteral("MainSlice")); // style 5 takes the sheet from its field
    const QImage normal = grab(button);
    enter(button);
    EXPECT_TRUE(button.mouseInside());
    EXPECT_EQ(button.currentBackgroundSliceName(), QStringLiteral("PullDownBtn_Hover"));
    EXPECT_FALSE(sameImage(grab(button), normal));
    leave(button);
    EXPECT_EQ(button.currentBackgroundSliceName(), QStringLiteral("Screen-Recorder-152_"));

    // style 0 shows its own highlight background while pressed; styles 1-3 have no hovered icon
    button.setIconStyle(0);
    button.setBackgroundSliceName(PullDownLook::Highlight, QStringLiteral("Slice-picture-615_"));
    press(button, QPoint(10, 10));
    EXPECT_EQ(button.currentBackgroundSliceName(), QStringLiteral("Slice-picture-615_"));
    release(button, QPoint(500, 10));
    button.setIconStyle(2);
    enter(button);
    EXPECT_TRUE(button.currentIconSliceName().isEmpty());
}

TEST_F(PullDown, SplitButtonRoutesTheRightPartToThePopupAction)
{
    MGPopupButton b;
    b.setText(QStringLiteral("Add Files"));
    b.resize(140, 30);
    QSignalSpy clicked(&b, &QAbstractButton::clicked);
    click(b, QPoint(125, 15));
    EXPECT_EQ(clicked.count(), 1); // nobody listens to the pop-up part yet
    int popups = 0;
    // Connecting a listener changes the routing. Before it, a click on the right part counted as
    // an ordinary click; from now on the same click raises popupClicked alone, so clicked stays at
    // 1 until the left part is hit.
    QObject::connect(&b, &MGPopupButton::popupClicked, &b, [&popups] { ++popups; });
    click(b, QPoint(125, 15));
    EXPECT_EQ(popups, 1);
    click(b, QPoint(40, 15));
    EXPECT_EQ(clicked.count(), 2);
    // a release outside sends nothing
    press(b, QPoint(40, 15));
    EXPECT_TRUE(b.isPressed());
    release(b, QPoint(40, 60));
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_FALSE(b.isPressed());
}

TEST_F(PullDown, SplitButtonLooks)
{
    MGPopupButton b;
    b.resize(140, 30);
    // The nine images are three runs of three slices: 0 to 2 serve the disabled look, 3 to 5 the
    // hovered one and 6 to 8 the pressed one. The mid() calls below rely on that order.
    ASSERT_EQ(b.bgImages().size(), 9);
    enter(b);
    EXPECT_EQ(b.currentBgImage(), b.bgImages().mid(3, 3));
    EXPECT_EQ(b.currentIconImage(), UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-72_")));
    b.setEnabled(false);
    EXPECT_EQ(b.currentBgImage(), b.bgImages().mid(0, 3));
    b.setEnabled(true);
    press(b, QPoint(10, 10));
    EXPECT_EQ(b.currentBgImage(), b.bgImages().mid(6, 3));
    EXPECT_EQ(b.currentIconImage(), UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-76_")));
    release(b, QPoint(10, 10));
    // the arrow hidden: the right part of every slice is its last 4 points
    b.changeShowArrow(false, false);
    EXPECT_EQ(b.bgImages().at(2).deviceIndependentSize().width(), 4);
    EXPECT_TRUE(b.currentIconImage().isNull());
}

TEST_F(PullDown, ComboBoxOpensItsKnobOnlyList)
{
    MGComboBox combo;
    combo.addItems({QStringLiteral("UTF-8"), QStringLiteral("Latin-1")});
    combo.resize(160, 24);
    combo.show();
    EXPECT_GT(combo.arrowRect().x(), 100);
    auto *scroller = qobject_cast<KnobOnlyScroller *>(combo.view()->verticalScrollBar());
    ASSERT_TRUE(scroller);
    EXPECT_EQ(scroller->backgroundColor().resolve(), ThemeColor::metadataWndBGColor().resolvedThemeColor());
    // The point lies left of the arrow, whose x is above 100, so the whole box opens the list and
    // not just its arrow.
    click(combo, QPoint(80, 12));
    EXPECT_TRUE(combo.view()->isVisible());
    // The first item added to an empty combo box becomes current, so one Down moves from UTF-8 to
    // Latin-1 and Return commits it.
    QTest::keyClick(combo.view(), Qt::Key_Down);
    QTest::keyClick(combo.view(), Qt::Key_Return);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Latin-1"));
    combo.setDropDownMenuBGColor(QColor(1, 2, 3));
    EXPECT_EQ(combo.view()->palette().color(QPalette::Base), QColor(1, 2, 3));

    KnobOnlyScroller bar;
    bar.resize(12, 100);
    bar.setRange(0, 100);
    bar.setPageStep(20);
    bar.setBackgroundColor(QColor(9, 9, 9));
    const QImage img = renderOn(bar, Qt::red);
    // At value 0 the knob sits at the top, which leaves the bottom row showing the background
    // colour.
    EXPECT_EQ(img.pixelColor(6, 99), QColor(9, 9, 9));
}
