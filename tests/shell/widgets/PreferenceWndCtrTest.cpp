// The Preferences window on the offscreen platform: its tabs as the server switch allows, a change
// made in the controls and confirmed with OK, and the menu item that opens it.

#include "PreferenceWndCtr.h"

#include "AppDelegate.h"
#include "CMMenu.h"
#include "DefaultValueConfiger.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"
#include "ZQToolBar.h"
#include "ZQToolBarItem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Model = PreferenceWndModel;

namespace {

// These tests drive a real PreferenceWndCtr through its own controls and compare what the window
// shows with what UserDefaults holds. Each one begins with start(), which installs a new
// UserDefaults on the standard file path and only then sets the default values, so they go to the
// instance the window will read. The reference it returns belongs to that installed object. Edits
// stay in the window until OK stores them, and Cancel drops them.
UserDefaults &start()
{
    UserDefaults::installStandardForTesting(std::make_unique<UserDefaults>(UserDefaults::standardFilePath()));
    DefaultValueConfiger::initDefaultValues();
    return UserDefaults::standard();
}

QStringList labels(const ZQToolBar &bar)
{
    QStringList result;
    for (ZQToolBarItem *item : bar.allBarItem())
        result << item->label();
    return result;
}

// Picks an entry by running its menu item's action, so no popup has to open. ASSERT_TRUE returns
// only from this helper, which must therefore return void; after a failure here the calling test
// carries on.
void chooseItem(MGPullDownButton *button, const QString &title)
{
    ASSERT_TRUE(button && button->cmmenu());
    CMMenuItem *item = button->cmmenu()->itemWithTitle(title);
    ASSERT_TRUE(item) << title.toStdString();
    item->performAction();
}

} // namespace

TEST(PreferenceWndCtr, ChangesMadeInTheWindowAreStoredOnOk)
{
    UserDefaults &defaults = start();
    // Stored before the window is built, so the pull-down meets a value with no matching item and
    // has nothing selected.
    defaults.setValue(Model::kTaskNumber, 12); // more than the window offers
    int updates = 0;
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        Model::kPreferencesUpdateNotification, nullptr, [&](const Notification &) { ++updates; });

    PreferenceWndCtr window(true);
    window.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(labels(*window.toolBar()), (QStringList {u"General"_s, u"Convert"_s, u"Download"_s, u"Location"_s}));
    EXPECT_EQ(window.toolBar()->itemSize(), QSizeF(100, 48));
    EXPECT_FALSE(window.resetButton()->isVisible()); // General shows no Reset
    EXPECT_EQ(window.pullDown(Model::kTaskNumber)->selectedItem(), nullptr) << "12 is no item";

    // The handler is called directly with the Convert item. The switch comes before the click on
    // the check box, and it also brings up the Reset button that General hides.
    window.toolBarItemChanged(window.toolBar()->toolBarItemWithTag(PreferenceWndCtr::ConvertTab));
    EXPECT_EQ(window.currentTab(), PreferenceWndCtr::ConvertTab);
    EXPECT_TRUE(window.resetButton()->isVisible());
    QTest::mouseClick(window.checkBox(Model::kRemoveSource), Qt::LeftButton);
    EXPECT_EQ(window.checkBox(Model::kRemoveSource)->state(), 1);
    chooseItem(window.pullDown(Model::kDownloadTasks), u"6"_s);
    // Choosing Audio rebuilds the quality menu down to one entry and selects it. The quality is
    // then stored on OK although the test never touches that control.
    chooseItem(window.pullDown(Model::kDownloadFormat), u"Audio"_s);
    EXPECT_EQ(window.pullDown(Model::kQuality)->itemTitles(), QStringList {u"320Kbps"_s});
    EXPECT_EQ(window.pullDown(Model::kQuality)->titleOfSelectedItem(), u"320Kbps"_s);
    EXPECT_FALSE(defaults.hasStoredValue(Model::kRemoveSource)) << "nothing is stored before OK";

    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    // Several settings changed, yet one OK posts a single notification.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(defaults.boolForKey(Model::kRemoveSource));
    EXPECT_EQ(defaults.integerForKey(Model::kDownloadTasks), 6);
    EXPECT_EQ(defaults.stringForKey(Model::kQuality), u"320Kbps"_s);
    // OK must not write back every control: the task count has no selection, so writing it would
    // lose the 12.
    EXPECT_EQ(defaults.integerForKey(Model::kTaskNumber), 12) << "an untouched value it could not show is kept";
}

TEST(PreferenceWndCtr, CancelDropsTheEditsAndWithoutDownloadingItsTabAndFolderAreGone)
{
    UserDefaults &defaults = start();
    PreferenceWndCtr window(false);
    window.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(labels(*window.toolBar()), (QStringList {u"General"_s, u"Convert"_s, u"Location"_s}));
    // Three tabs are 133 wide where four are 100: a 400 wide row shared equally, with the fraction
    // dropped.
    EXPECT_EQ(window.toolBar()->itemSize(), QSizeF(133, 48));
    // The lookups return null for a setting whose control is not in this window, so callers have
    // to check before using the result.
    EXPECT_EQ(window.pullDown(Model::kDownloadTasks), nullptr);
    EXPECT_EQ(window.pathField(Model::kDownloadedFolder), nullptr);
    ASSERT_TRUE(window.pathField(Model::kConvertedFolder));
    // Passing the default through QDir brings it to the form the field shows, for example without
    // a trailing slash.
    EXPECT_EQ(window.pathField(Model::kConvertedFolder)->text(),
              QDir(DefaultValueConfiger::productFolders().constFirst().second).path());

    QTest::mouseClick(window.checkBox(Model::kAlertSound), Qt::LeftButton);
    EXPECT_EQ(window.checkBox(Model::kAlertSound)->state(), 0);
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(defaults.hasStoredValue(Model::kAlertSound));
    // This is read straight after Cancel with the window still hidden, so the controls must be
    // back at the stored values by then, not only at the next showWindow().
    EXPECT_EQ(window.checkBox(Model::kAlertSound)->state(), 1) << "the next showing starts from the stored value";
}

TEST(PreferenceWndCtr, AFolderChosenInTheLocationTabIsStoredOnOk)
{
    UserDefaults &defaults = start();
    const QString folder = QDir::homePath() + u"/Chosen"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    PreferenceWndCtr window(true);
    // Replaces the folder dialog and calls done at once, so the field can be checked right after
    // the click handler returns.
    window.setFolderChooser([&](QWidget *, std::function<void(const QString &)> done) { done(folder); });
    window.showWindow();
    window.clickLocationBtnChange(PreferenceWndCtr::ChangeConverted);
    EXPECT_EQ(window.pathField(Model::kConvertedFolder)->text(), folder);
    EXPECT_NE(defaults.stringForKey(Model::kConvertedFolder), folder);
    window.clickBtnOk();
    EXPECT_EQ(defaults.stringForKey(Model::kConvertedFolder), folder);
}

TEST(PreferenceWndCtr, TheMenuItemOpensOneWindow)
{
    start();
    AppDelegate delegate;
    // Any message the delegate raises while opening the window fails the test.
    delegate.setMessenger([](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    delegate.clickPreferencesMenuItem();
    auto windows = [] {
        QList<PreferenceWndCtr *> found;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            // A closed window can still be among the top-level widgets, so only visible ones
            // count.
            if (auto *window = qobject_cast<PreferenceWndCtr *>(top); window && window->isVisible())
                found << window;
        }
        return found;
    };
    ASSERT_EQ(windows().size(), 1);
    PreferenceWndCtr *first = windows().constFirst();
    // Closing must hide the window without deleting it, because the pointer is compared again
    // below.
    first->close();
    delegate.clickPreferencesMenuItem();
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(windows().constFirst(), first) << "the same window comes back";
}

// The selected tab's title stays readable: drawn in its highlight colour on the window's background,
// not on a stripe of the same colour.
TEST(PreferenceWndCtr, TheSelectedTabsTitleStandsOutFromItsBackground)
{
    start();
    PreferenceWndCtr window(true);
    window.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ZQToolBar *bar = window.toolBar();
    ASSERT_TRUE(bar);
    ZQToolBarItem *general = bar->allBarItem().value(0);
    ASSERT_TRUE(general && general->isSelected());
    // The bar's origin is mapped into window coordinates, and 100 by 48 is the size of one item
    // when four tabs are shown, so the picture holds just the General tab.
    const QImage picture = window.grab(QRect(bar->mapTo(&window, QPoint(0, 0)), QSize(100, 48))).toImage();
    const QColor title = general->selectedLabelColor();
    int titlePixels = 0;
    int backgroundPixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The distance sums the three channel differences, from 0 to 765. A pixel off by 19 in
            // each channel gives 57 and counts as title, while 20 in each gives 60 and counts as
            // background, so slightly blended glyph edges still match.
            const int distance = std::abs(c.red() - title.red()) + std::abs(c.green() - title.green())
                + std::abs(c.blue() - title.blue());
            (distance < 60 ? titlePixels : backgroundPixels)++;
        }
    }
    EXPECT_GT(titlePixels, 20) << "the title is drawn";
    // For a 100 by 48 picture this asks for more than 3600 of 4800 pixels. A stripe in the title's
    // colour would pass the check above but fail here.
    EXPECT_GT(backgroundPixels, picture.width() * picture.height() * 3 / 4) << "around it, another colour";
}
