// The format picker on the offscreen platform: showing a format, choosing one, closing, the Recently
// layout, search, custom formats through a scripted settings sheet, the "Fix" after a failed save,
// the codec check and the accessible names of its controls.

#include "FormatSelector.h"

#include "AGNSSplitView.h"
#include "BackgroundView.h"
#include "EncSettingSheet.h"
#include "FSTabIndicator.h"
#include "FSTabView.h"
#include "FakePkexec.h"
#include "FormatDetailTCV.h"
#include "FormatSelectListView.h"
#include "FormatSelectViewCtrl.h"
#include "FormatSelectorDelegate.h"
#include "FormatsTestSupport.h"
#include "HoverTableView.h"
#include "Localizer.h"
#include "MGHoverButton.h"
#include "MGSearchField.h"
#include "NoFollow.h"
#include "NotificationCenter.h"
#include "PickerCatalogue.h"
#include "ZQWarningBox.h"
#include "tagEncodeParamEx.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>

using namespace FormatsTestSupport;

namespace {

// Opens the picker over a parent widget, drives it by mouse, keyboard and direct calls, and then
// checks the view, the catalogue and the calls the owner received. One script, shared by reference
// with each settings sheet, sets the sheet's answer and records what it was given. The fade is set
// to 0, so a row click has closed the picker when it returns, while work that starts a sheet, a
// deletion or a repair is waited for. The repair tests put their own functions in place of the
// prompts, the change of mode and the administrator step.
struct Owner : FormatSelectorDelegate
{
    // A list and not just the last ID, so that a format handed over twice, or in the wrong order,
    // would show.
    QList<int> chosen;
    // Both are counters, so a test can tell one report of a close from two.
    int willDismiss = 0;
    int didClose = 0;
    void formatSelectorDidSelectItem(int formatID) override { chosen << formatID; }
    void formatSelectorWillDismiss() override { ++willDismiss; }
    void formatSelectorDidClose() override { ++didClose; }
};

// A settings sheet that answers as its script says and records what it was given.
struct Script
{
    // True makes the confirmed sheet lead to a custom format named title; false hands the edited
    // values to the owner instead.
    bool customInput = true;
    QString title;
    // 0 keeps the width of the record the sheet was given.
    int width = 0;
    // The sheet is confirmed unless a test sets another code; 0 is used for a cancelled one.
    int result = EncSettingSheet::kConfirmCode;
    // Called in the middle of runModal, the one moment when a test can see the picker with its
    // sheet open.
    std::function<void()> whileRunning;
    // Grows with every opening, so after a second sheet the size is 2. A null format is recorded
    // as -1.
    QList<int> shownFormats;
    QList<bool> creating; // as each opening said
};

class ScriptedSheet : public EncSettingSheet
{
public:
    // Keeps a reference, so the script must outlive the sheet. What a test changes between two
    // openings takes effect in the next one.
    explicit ScriptedSheet(Script &script)
        : m_script(script)
    {
    }
    void setCreating(bool creating) override { m_script.creating << creating; }
    void setFormatItem(const FormatItemPtr &format, const tagEncodeParamEx &param) override
    {
        m_script.shownFormats << (format ? format->iD() : -1);
        // The record is copied, so runModal can edit it without touching the caller's; encodeParam
        // then returns the edited copy.
        m_param = param;
    }
    // Returns without running an event loop. The width is read after whileRunning, so that
    // function could still change it.
    int runModal() override
    {
        if (m_script.whileRunning)
            m_script.whileRunning();
        if (m_script.width > 0)
            m_param.VideoParam.VideoWidth = m_script.width;
        return m_script.result;
    }
    bool hasCustomInput() const override { return m_script.customInput; }
    QString title() const override { return m_script.title; }
    const tagEncodeParamEx &encodeParam() const override { return m_param; }

private:
    Script &m_script;
    // Zeroed from the start, so encodeParam returns defined values even before setFormatItem.
    tagEncodeParamEx m_param = zeroRecord();
};

class Picker : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Starts with a custom-format file in place, so saving works; the failed-save test
        // installs again without one.
        install(true);
        parent = std::make_unique<QWidget>();
        parent->setGeometry(40, 40, 1100, 760);
        parent->show();
    }
    void TearDown() override
    {
        // The selector goes first: it holds a pointer to owner and a factory that uses script, and
        // its window was opened over parent. Left to the destructor, owner and script would be
        // destroyed before it, as they are declared after it.
        selector.reset();
        parent.reset();
        Fixture::TearDown();
    }
    void install(bool customFile)
    {
        // The old selector is dropped before the catalogue it was built on is replaced. All hooks
        // set on it are lost too, so a test must set its own after this call.
        selector.reset();
        catalogue = PickerCatalogue::install(customFile);
        selector = std::make_unique<FormatSelector>(catalogue);
        selector->setDelegate(&owner);
        // Without a fade the close is complete when the call that causes it returns, and didClose
        // can be checked on the next line.
        selector->setFadeDuration(0);
        selector->setSheetFactory([this] { return std::make_unique<ScriptedSheet>(script); });
    }
    void open(int formatID)
    {
        // The format is set before the window is shown, as the view picks its tab and row from it.
        // A failed ASSERT in here returns only from open, and the test goes on.
        selector->setFormatID(formatID);
        selector->popupAtLocation(QPoint(100, 50), parent.get());
        ASSERT_TRUE(selector->isShown());
        ASSERT_NE(view(), nullptr);
    }
    FormatSelectViewCtrl *view() const { return selector->viewController(); }
    // Looks in the list now shown, so the result changes with tab, search and sub-category; -1
    // means the format is not listed.
    int rowOf(int formatID) const
    {
        const auto &formats = view()->model().formatItemList();
        for (int i = 0; i < formats.size(); ++i) {
            if (formats.at(i)->iD() == formatID)
                return i;
        }
        return -1;
    }
    // Fetched anew on each call, because the rows may be rebuilt when the list changes. Callers
    // check it for null.
    FormatDetailTCV *row(int formatID) const { return view()->formatRow(rowOf(formatID)); }
    void clickRow(int formatID) const
    {
        FormatDetailTCV *cell = row(formatID);
        ASSERT_NE(cell, nullptr) << formatID;
        // Clicks 30 pixels from the left at half height, to hit the row itself and not one of its
        // buttons.
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(30, cell->height() / 2));
    }
    // Asks the rows and not the model, so that a test can compare what is drawn as selected with
    // what the model holds.
    int selectedRow() const
    {
        for (int i = 0; i < view()->model().formatItemList().size(); ++i) {
            if (view()->formatRow(i) && view()->formatRow(i)->isSelected())
                return i;
        }
        return -1;
    }
    // Saves the base format's own defaults under a new title. The base must be in the catalogue,
    // since the result of the lookup is used at once.
    FormatItemPtr addCustom(int baseID, const QString &title)
    {
        tagEncodeParamEx record = zeroRecord();
        catalogue->formatItemForID(baseID)->getDefaultSettings(&record);
        return catalogue->addCustomFormatFromItem(catalogue->formatItemForID(baseID), title, record, {});
    }

    EncFormatMgr *catalogue = nullptr;
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<FormatSelector> selector;
    Owner owner;
    Script script;
};

TEST_F(Picker, ShowsTheFormatAndAClickHandsItToTheOwnerAndCloses)
{
    open(48);
    QWidget *window = selector->window();
    // The location is in screen coordinates: taken relative to the parent at 40, 40 it would have
    // become 140, 90.
    EXPECT_EQ(window->pos(), QPoint(100, 50));
    EXPECT_EQ(window->size(), QSize(FormatSelectViewCtrl::kWidth, FormatSelectViewCtrl::kHeight));
    EXPECT_EQ(window->size().width(), 540);
    // Opening on format 48 must also select the tab that holds it, here the one with identifier 7.
    EXPECT_EQ(view()->tabview()->selectedItem()->identifier(), 7);
    EXPECT_EQ(selectedRow(), rowOf(48));
    EXPECT_EQ(view()->categoryPaneWidth(), FormatSelectViewCtrl::kCategoryListWidth);

    clickRow(47);
    // One click gives one choice, one notice before the close and one after it.
    EXPECT_EQ(owner.chosen, QList<int> {47});
    EXPECT_EQ(owner.willDismiss, 1);
    EXPECT_EQ(owner.didClose, 1);
    EXPECT_FALSE(selector->isShown());
    EXPECT_EQ(selector->window(), nullptr);
    EXPECT_EQ(selector->formatID(), 47);

    // Built again at the next show, with the new format.
    open(selector->formatID());
    EXPECT_EQ(selectedRow(), rowOf(47));
}

TEST_F(Picker, OpeningWhileShownClosesAndLosingActivationCloses)
{
    open(47);
    // A second popup call while the picker is shown acts as a toggle: it closes, and no format is
    // chosen.
    selector->popupAtLocation(QPoint(100, 50), parent.get());
    EXPECT_FALSE(selector->isShown());
    EXPECT_EQ(owner.didClose, 1);
    EXPECT_TRUE(owner.chosen.isEmpty());

    open(47);
    QApplication::setActiveWindow(parent.get());
    // Reports the loss of activation directly, whether or not the platform did so already. The
    // total of 2 then means that this close was counted once.
    selector->windowDidResignKey();
    EXPECT_FALSE(selector->isShown());
    EXPECT_EQ(owner.didClose, 2);
}

TEST_F(Picker, EscapeClosesIt)
{
    open(47);
    QWidget *window = selector->window();
    window->activateWindow();
    // Focus inside the window, and with it the target of the key, depends on the window being
    // active, which may take a few events.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Wherever the focus is inside: the search field, a list.
    view()->searchField()->setFocus();
    // Sent to the widget that has the focus, so Escape must also work from within the search
    // field; the window is only the fallback.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
    EXPECT_FALSE(selector->isShown());
    EXPECT_EQ(owner.didClose, 1);
    EXPECT_TRUE(owner.chosen.isEmpty());
}

TEST_F(Picker, TheFadeOutEndsWithTheWindowClosed)
{
    selector->setFadeDuration(60);
    open(47);
    selector->dismiss();
    // The first notice comes at once from dismiss, the second only when the fade has ended.
    EXPECT_EQ(owner.willDismiss, 1);
    EXPECT_EQ(owner.didClose, 0);
    // The fade's steps are timer events: on a loaded machine the main thread may wait seconds for each.
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.didClose == 1; }, 30000));
    EXPECT_FALSE(selector->isShown());
}

TEST_F(Picker, PlacedAtTheOwnersRightEdgeBelowItsTopAndKeptOnTheScreen)
{
    const QRect frame(100, 50, 1000, 700);
    // Worked out, the corner is 526, 206. With true it lies 300 further left, at 226, because 874
    // is 574 + 300.
    EXPECT_EQ(FormatSelector::popupLocation(frame, false), QPoint(100 + 1000 - 574, 50 + 156));
    EXPECT_EQ(FormatSelector::popupLocation(frame, true), QPoint(100 + 1000 - 874, 50 + 156));

    // A narrow owner puts the corner left of the screen: the picker moves in, not off.
    const QRect screen = parent->screen()->availableGeometry();
    const QRect narrow(screen.left() + 10, screen.top() + 10, 600, 500);
    selector->setFormatID(47);
    selector->popupAtLocation(FormatSelector::popupLocation(narrow, true), parent.get());
    ASSERT_TRUE(selector->isShown());
    // The computed x is 10 + 600 - 874 = -264 from the screen's left edge, so it is moved to that
    // edge. The height fits and y stays at the owner's top plus 156.
    EXPECT_EQ(selector->window()->pos(), QPoint(screen.left(), narrow.top() + 156));
}

TEST_F(Picker, RecentlyTabCollapsesTheCategoriesAndHidesTheBottomBar)
{
    catalogue->setRecentlyFormatForID(62);
    catalogue->setRecentlyFormatForID(70);
    open(-1); // unknown: the Recently tab
    ASSERT_TRUE(view()->model().isRecentlyMode());
    EXPECT_EQ(view()->tabview()->selectedItem()->identifier(), -1);
    EXPECT_EQ(view()->categoryPaneWidth(), 0);
    EXPECT_EQ(view()->bottomBar()->height(), 0);
    EXPECT_FALSE(view()->bottomBar()->isVisible());
    EXPECT_FALSE(view()->searchField()->isEnabled());
    // Recently rows name their sub-category.
    ASSERT_NE(row(62), nullptr);
    EXPECT_EQ(row(62)->lblCategory()->text(), QStringLiteral("WAV"));
    // An unknown format has no row of its own, so the first one is selected.
    EXPECT_EQ(selectedRow(), 0);

    // Choosing an ordinary tab must undo all of it: the category pane, the bottom bar and the
    // search field come back.
    view()->tabview()->selectItemWithTag(8);
    EXPECT_FALSE(view()->model().isRecentlyMode());
    EXPECT_EQ(view()->categoryPaneWidth(), FormatSelectViewCtrl::kCategoryListWidth);
    EXPECT_EQ(view()->bottomBar()->height(), FormatSelectViewCtrl::kBottomBarHeight);
    EXPECT_TRUE(view()->addCustomButton()->isVisible());
    EXPECT_TRUE(view()->searchField()->isEnabled());

    // The delete button of a Recently row drops it from the list.
    view()->tabview()->selectItemWithTag(-1);
    QTest::mouseClick(row(70)->btnDelete(), Qt::LeftButton);
    // The row may go only after the click has returned, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(70) < 0; }, 2000));
    // Format 62 is left of the two, and dropping a row does not close the picker.
    EXPECT_EQ(catalogue->recently().size(), 1);
    EXPECT_TRUE(selector->isShown());
}

TEST_F(Picker, ASearchThatFindsNothingShowsTheNoteInsteadOfTheLists)
{
    open(47);
    QTest::keyClicks(view()->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(view()->noteView()->isVisible());
    EXPECT_FALSE(view()->splitView()->isVisible());
    EXPECT_FALSE(view()->addCustomButton()->isVisible());
    // The note's label is found by its text among all labels below the note.
    const auto labels = view()->noteView()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(),
                            [](QLabel *l) { return l->text() == QStringLiteral("No matching format found"); }));

    view()->searchField()->clear();
    EXPECT_FALSE(view()->noteView()->isVisible());
    EXPECT_TRUE(view()->splitView()->isVisible());
    // Another tab clears the search.
    QTest::keyClicks(view()->searchField(), QStringLiteral("mk"));
    view()->tabview()->selectItemWithTag(8);
    EXPECT_TRUE(view()->searchField()->text().isEmpty());

    // A device typed in the Audio tab opens the tab that has it; what was typed stays.
    QTest::keyClicks(view()->searchField(), QStringLiteral("iphone"));
    // Here the search itself changes the tab from 8 to 1. Unlike a tab chosen by the user, this
    // must not clear the field, or the search would undo itself.
    ASSERT_TRUE(view()->tabview()->selectedItem());
    EXPECT_EQ(view()->tabview()->selectedItem()->identifier(), 1);
    EXPECT_EQ(view()->searchField()->text(), QStringLiteral("iphone"));
    EXPECT_GE(rowOf(70), 0);
    EXPECT_FALSE(view()->noteView()->isVisible());
}

TEST_F(Picker, KeyboardSelectionOnlySelects)
{
    open(47);
    FormatSelectListView *table = view()->tblvFormatList();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    // Format 47 is in row 0 and 48 in row 1. The arrow key changes the model and the marked row,
    // but the owner hears nothing and the picker stays open.
    EXPECT_EQ(view()->model().formatID(), 48);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_TRUE(owner.chosen.isEmpty());
    EXPECT_TRUE(selector->isShown());
}

TEST_F(Picker, SelectingASubCategoryListsItsFormats)
{
    open(47);
    HoverTableView *categories = view()->tblvCategoryList();
    // As assistive technology does it: a selection without a current row.
    categories->selectionModel()->select(categories->model()->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Row 1 is sub-category 102; its formats must be listed, with the first one selected.
    EXPECT_EQ(view()->model().selectedSubCategory()->cID(), 102);
    ASSERT_NE(row(50), nullptr);
    EXPECT_EQ(selectedRow(), 0);
    // With the keyboard.
    categories->setFocus();
    QTest::keyClick(categories, Qt::Key_Down);
    // The selection above was made without a current row, yet Down must go on from row 1 to row 2,
    // which is 103.
    EXPECT_EQ(view()->model().selectedSubCategory()->cID(), 103);
    // A sub-category without formats gives an empty list, and nothing is chosen in its place.
    EXPECT_TRUE(view()->model().formatItemList().isEmpty());
    EXPECT_TRUE(owner.chosen.isEmpty());
}

TEST_F(Picker, CreateCustomRunsTheSheetOnTheFirstFormatAndListsTheNewFormat)
{
    open(48);
    script.title = QStringLiteral("My Clip");
    script.width = 640;
    bool stayedOpen = false;
    script.whileRunning = [&] {
        // The sheet takes the focus: the picker must stay.
        QApplication::setActiveWindow(parent.get());
        selector->windowDidResignKey();
        // Recorded while the sheet runs, because canDismiss is true again as soon as it has ended.
        stayedOpen = selector->isShown() && !selector->canDismiss();
    };
    QTest::mouseClick(view()->addCustomButton(), Qt::LeftButton);
    EXPECT_TRUE(script.shownFormats.isEmpty()); // posted: the click returns first
    // ScriptedSheet runs no event loop of its own, so the checks after this wait count on the
    // format having been saved in the same step that filled shownFormats.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !script.shownFormats.isEmpty(); }, 3000));
    // The picker was opened on 48, but a new custom format starts from the first format listed,
    // 47.
    EXPECT_EQ(script.shownFormats, QList<int> {47});
    EXPECT_EQ(script.creating, QList<bool> {true});
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(selector->canDismiss());

    const FormatItemPtr custom = catalogue->formatItemForTitle(QStringLiteral("My Clip"));
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustomFormat());
    EXPECT_EQ(custom->width(), 640);
    EXPECT_EQ(view()->model().formatID(), custom->iD());
    ASSERT_NE(row(custom->iD()), nullptr);
    // Only custom formats can be deleted here, so the catalogue format's row keeps its button
    // hidden.
    EXPECT_TRUE(row(custom->iD())->btnDelete()->isVisible());
    EXPECT_FALSE(row(47)->btnDelete()->isVisible());
    EXPECT_EQ(catalogue->recently().first()->iD(), custom->iD());
    EXPECT_EQ(selector->enCodecParamsManager().currentFormatID(), custom->iD());
    // Creating a format selects it in the picker and puts it first in Recently, but it is not yet
    // the owner's choice.
    EXPECT_TRUE(owner.chosen.isEmpty());

    // Modifying the custom format under its own name changes it in place.
    script.width = 800;
    script.title = QStringLiteral("My Clip");
    QTest::mouseClick(row(custom->iD())->btnModify(), Qt::LeftButton);
    // The script's records add up, so the second sheet is the one that brings the size to 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.shownFormats.size() == 2; }, 3000));
    EXPECT_EQ(script.shownFormats.last(), custom->iD());
    EXPECT_EQ(script.creating, (QList<bool> {true, false})); // the modify button edits, not creates
    EXPECT_EQ(catalogue->formatItemForID(custom->iD())->width(), 800);
    ASSERT_NE(row(custom->iD()), nullptr);
    EXPECT_TRUE(row(custom->iD())->lblSize()->text().startsWith(QStringLiteral("800*")))
        << row(custom->iD())->lblSize()->text().toStdString();
    EXPECT_EQ(catalogue->formatItemForTitle(QStringLiteral("My Clip"))->iD(), custom->iD());
}

// Modifying a catalogue format and confirming the sheet without a new name hands the format and the
// edited values to the owner as its choice (an owner that keeps no values of its own just gets the
// format), and the picker closes.
TEST_F(Picker, ConfirmedValuesOfAPresetReachTheOwnerAsItsChoice)
{
    // Has to add to chosen itself, since this override takes the place of the path by which a
    // plain Owner gets the format.
    struct ValuesOwner : Owner
    {
        QList<int> widths;
        void formatSelectorDidChangeParam(int formatID, const tagEncodeParamEx &param) override
        {
            chosen << formatID;
            widths << param.VideoParam.VideoWidth;
        }
    };
    // No new name is given, so confirming makes no custom format.
    script.customInput = false;
    script.width = 800;
    open(48);
    QTest::mouseClick(row(48)->btnModify(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !selector->isShown(); }, 3000));
    EXPECT_EQ(owner.chosen, QList<int> {48});
    EXPECT_EQ(owner.willDismiss, 1);
    EXPECT_EQ(selector->formatID(), 48);
    EXPECT_TRUE(selector->canDismiss());

    ValuesOwner valuesOwner;
    selector->setDelegate(&valuesOwner);
    script.width = 720;
    open(48);
    QTest::mouseClick(row(48)->btnModify(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !selector->isShown(); }, 3000));
    EXPECT_EQ(valuesOwner.chosen, QList<int> {48});
    // Only 720 is here: the earlier 800 went to the plain owner, which keeps no values.
    EXPECT_EQ(valuesOwner.widths, QList<int> {720});

    // Cancelled: nothing is chosen and the picker stays.
    script.result = 0;
    open(48);
    QTest::mouseClick(row(48)->btnModify(), Qt::LeftButton);
    // The third opening in this test. Waiting for it makes sure the sheet really ran before the
    // picker is found still open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.shownFormats.size() == 3; }, 3000));
    EXPECT_TRUE(selector->isShown());
    EXPECT_EQ(valuesOwner.chosen, QList<int> {48});
    // The picker is still open and would report its close in TearDown, when valuesOwner no longer
    // exists, so the fixture's owner is put back.
    selector->setDelegate(&owner);
}

TEST_F(Picker, DeletingACustomFormatPostsItsReplacement)
{
    const FormatItemPtr current = addCustom(50, QStringLiteral("Current"));
    const FormatItemPtr other = addCustom(50, QStringLiteral("Other"));
    ASSERT_TRUE(current && other);
    QList<QVariantMap> posts;
    // The lambda fills posts by reference; posts is declared before the token and so outlives it.
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("CustomFormatItemDidRemoveNotification"), selector.get(),
        [&posts](const Notification &n) { posts << n.userInfo; });

    open(current->iD());
    QTest::mouseClick(row(current->iD())->btnDelete(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts.size() == 1; }, 2000));
    EXPECT_EQ(posts.at(0).value(QStringLiteral("RemovedFormatItemId")).toInt(), current->iD());
    // The replacement is the format that the custom one was made from.
    EXPECT_EQ(posts.at(0).value(QStringLiteral("DefaultFormatItemId")).toInt(), 50);
    // It was the picker's format: the replacement is now.
    EXPECT_EQ(selector->formatID(), 50);
    EXPECT_FALSE(catalogue->formatItemForID(current->iD()));
    EXPECT_LT(rowOf(current->iD()), 0);
    EXPECT_GE(rowOf(other->iD()), 0);

    // The picker's format and the row shown now differ, so deleting the shown one must leave the
    // picker's 47 alone.
    selector->setFormatID(47);
    view()->setFormatItemID(other->iD());
    ASSERT_NE(row(other->iD()), nullptr);
    QTest::mouseClick(row(other->iD())->btnDelete(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return posts.size() == 2; }, 2000));
    EXPECT_EQ(selector->formatID(), 47);
    EXPECT_TRUE(selector->isShown());

    // A format that is not removed is not reported as removed.
    selector->deleteCustomSubItemID(50, 47);
    EXPECT_EQ(posts.size(), 2);
    EXPECT_TRUE(catalogue->formatItemForID(50));
}

TEST_F(Picker, AFailedSaveOffersFixWhichRepairsTheFolderAsTheUser)
{
    // This builds a new selector, so the prompt below is set only afterwards.
    install(false); // no custom-format file: every save fails with 513
    QStringList prompts;
    // The answer 1 stands for pressing Fix and starts the repair; the message is kept for the
    // comparison below.
    selector->setFixPrompt([&prompts](const QString &message, const QRect &) {
        prompts << message;
        return 1;
    });
    const QString locked = FormatSelector::brandFolder() + QStringLiteral("/Vantiqa/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // Mode 0500 lets the user read and enter the folder but not write to it, which gives the
    // repair something to change.
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
    // Created before the click, so that the signal cannot be missed.
    QSignalSpy repaired(selector.get(), &FormatSelector::folderRepairFinished);

    open(47);
    script.title = QStringLiteral("Will fail");
    QTest::mouseClick(view()->addCustomButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty(); }, 3000));
    EXPECT_EQ(prompts, QStringList {Localizer::string(QStringLiteral("Custom failed.Click 'Fix' to retry."))});
    ASSERT_TRUE(repaired.wait(5000));
    EXPECT_TRUE(repaired.at(0).at(0).toBool());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(locked).constData(), &st), 0);
    // The repair gives the write right back to the user and adds none for group or others: 0500
    // becomes 0700.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
    // The failed save leaves no half-made format behind in the catalogue.
    EXPECT_FALSE(catalogue->formatItemForTitle(QStringLiteral("Will fail")));

    // Other errors are only logged.
    selector->addCustomFormatFailed(EncFormatError {-11101, QStringLiteral("bad request")});
    // Still the one prompt from before, so this error opened none.
    EXPECT_EQ(prompts.size(), 1);
}

TEST_F(Picker, ARepairThatFailsShowsTheFolderAndTheReason)
{
    selector->setFixPrompt([](const QString &, const QRect &) { return 1; });
    // The hook returns an errno value, 0 for success. Here it fails every time and changes nothing
    // on disk.
    selector->setRepairChangeMode([](const QByteArray &, mode_t) { return EACCES; });
    // Not a question of ownership: no administrator rights are offered.
    selector->setElevationPrompt([](const QString &, const QRect &) {
        ADD_FAILURE() << "elevation offered";
        return 0;
    });
    QStringList notices;
    selector->setNotice([&notices](const QString &message, const QRect &) { notices << message; });
    const QString folder = FormatSelector::brandFolder();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Vantiqa")));
    ::chmod(QFile::encodeName(folder).constData(), 0500); // something to repair

    QSignalSpy repaired(selector.get(), &FormatSelector::folderRepairFinished);
    // Reports the failed save directly with the code that offers the repair, so neither a sheet
    // nor a save is needed.
    selector->addCustomFormatFailed(EncFormatError {513, QStringLiteral("No permission")});
    ASSERT_TRUE(repaired.wait(5000));
    EXPECT_FALSE(repaired.at(0).at(0).toBool());
    // The user is told once, with both the folder and the system's own text for the error.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(folder)) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(QString::fromLocal8Bit(std::strerror(EACCES))));
    // The folder was left at 0500, as the replaced hook changed nothing; this makes it writable
    // again for what follows.
    NoFollow::setMode(QFile::encodeName(folder).toStdString(), 0700);
}

TEST_F(Picker, AFolderOfAnotherAccountIsGivenBackOnlyWithTheUsersConsentAndRights)
{
    // The folder belongs to another account: chmod as the user is refused (EPERM) until the
    // privileged step has run (the stand-in's record of its run stands for the new ownership).
    FakePkexec pkexec;
    const QString folder = FormatSelector::brandFolder();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Vantiqa")));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0); // something to repair
    selector->setFixPrompt([](const QString &, const QRect &) { return 1; });
    // Once the administrator step has run, the real chmod is called, so the last case can check
    // the mode on disk.
    selector->setRepairChangeMode([&pkexec](const QByteArray &path, mode_t mode) {
        if (!pkexec.wasRun())
            return EPERM;
        return ::chmod(path.constData(), mode) == 0 ? 0 : errno;
    });
    QStringList questions;
    int consent = 1;
    selector->setElevationPrompt([&](const QString &message, const QRect &) {
        questions << message;
        return consent;
    });
    QStringList notices;
    selector->setNotice([&notices](const QString &message, const QRect &) { notices << message; });
    // Each call has its own spy, so index 0 is the result of this repair. No signal within 10 s
    // gives nullopt, which matches neither true nor false.
    const auto fix = [&]() -> std::optional<bool> {
        QSignalSpy repaired(selector.get(), &FormatSelector::folderRepairFinished);
        selector->addCustomFormatFailed(EncFormatError {513, QStringLiteral("No permission")});
        if (!repaired.wait(10000))
            return std::nullopt;
        return repaired.at(0).at(0).toBool();
    };

    // The order matters: the first three cases leave the folder at 0500, so the next still has
    // something to repair. The granted one mends it and must come last.
    const struct
    {
        const char *name;
        int consent;
        FakePkexec::Answer answer;
        bool ok;
        const char *notice; // part of what the user is told; "" for nothing
    } cases[] = {
        {"declined", 0, FakePkexec::Granted, false, "could not be repaired"},
        {"refused", 1, FakePkexec::Refused, false, "Administrator rights were not granted"},
        {"dismissed", 1, FakePkexec::Dismissed, false, "was cancelled"},
        {"granted", 1, FakePkexec::Granted, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A run remembered from an earlier case would let the chmod hook succeed without any
        // question.
        pkexec.forgetRun();
        pkexec.setAnswer(c.answer);
        consent = c.consent;
        questions.clear();
        notices.clear();
        ASSERT_EQ(fix(), std::optional<bool>(c.ok));
        // The user is asked exactly once in each case, whatever the answer.
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions.first().contains(folder)) << questions.first().toStdString();
        // Without consent the command must not start at all. With it, -P and -h keep chown from
        // following symbolic links out of the folder, and -- ends the options, so a path cannot be
        // read as one. Only these first five arguments are compared.
        if (c.consent == 0)
            EXPECT_FALSE(pkexec.wasRun());
        else
            EXPECT_EQ(pkexec.arguments().mid(0, 5),
                      (QStringList {QStringLiteral("/bin/chown"), QStringLiteral("-R"), QStringLiteral("-P"),
                                    QStringLiteral("-h"), QStringLiteral("--")}));
        if (*c.notice) {
            ASSERT_EQ(notices.size(), 1);
            EXPECT_TRUE(notices.first().contains(QLatin1String(c.notice))) << notices.first().toStdString();
        } else {
            EXPECT_TRUE(notices.isEmpty());
        }
    }
    // Granted: the modes were then repaired as the user.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // Masked with 0700, so only the owner's rights are checked here.
    EXPECT_EQ(st.st_mode & 0700, mode_t(0700));
}

TEST_F(Picker, AFormatWithAMissingCodecIsRefusedAndThePickerStays)
{
    open(54);
    const int before = selectedRow();
    ASSERT_EQ(before, rowOf(54));
    // Any format now reports a missing codec; a result of 0, as set further down, lets the click
    // through.
    view()->setCodecCheck([](const FormatItem &) { return 0x1001; });
    clickRow(55);
    EXPECT_TRUE(owner.chosen.isEmpty());
    EXPECT_TRUE(selector->isShown());
    // The refused click must leave the selection on 54, the format still in force.
    EXPECT_EQ(selectedRow(), before);
    ASSERT_NE(ZQWarningBox::sharedBox(), nullptr);
    EXPECT_EQ(
        ZQWarningBox::sharedBox()->parameter().str_header,
        QStringLiteral("The Apple ProRes Codec is missing.1.Install Finall Cut Pro/Compressor to get the codes."));
    // The warning box is shared, so it is put away before the next click.
    ZQWarningBox::sharedBox()->hide();

    // A format whose options are shown, or a codec that is there, goes through.
    view()->setCodecCheck([](const FormatItem &) { return 0; });
    clickRow(55);
    EXPECT_EQ(owner.chosen, QList<int> {55});
}

TEST_F(Picker, EveryControlHasAnAccessibleName)
{
    // A custom format is used because its row also shows the delete button.
    const FormatItemPtr custom = addCustom(47, QStringLiteral("Named"));
    open(custom->iD());
    // Names are collected and checked at the end, so one failure lists every button that lacks
    // one.
    QStringList unnamed;
    // What assistive technology reads: the accessible interface's name, for every button shown.
    for (QAbstractButton *button : selector->window()->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(selector->window()))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        // A button without an accessible interface counts as unnamed too.
        const QString name = face ? face->text(QAccessible::Name) : QString();
        if (name.isEmpty())
            unnamed << QString::fromLatin1(button->metaObject()->className()) + QLatin1Char(' ') + button->toolTip();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(row(custom->iD())->accessibleName(), QStringLiteral("Named"));
    // The delete button's name must match its tool tip, so that both kinds of user get the same
    // words.
    EXPECT_EQ(row(custom->iD())->btnDelete()->accessibleName(), row(custom->iD())->btnDelete()->toolTip());
    EXPECT_EQ(view()->addCustomButton()->accessibleName(), QStringLiteral("Create Custom"));
    EXPECT_FALSE(view()->searchField()->accessibleName().isEmpty());
}

} // namespace
