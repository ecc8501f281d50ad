/*
 * Checks CMMenu from both ends: as a list of CMMenuItem objects, and as the QMenu it shows once
 * opened. The popup tests fill a menu, open it over a visible widget, then fetch menuWidget() and
 * find its QAction objects by title; triggering one must come back as the item's own action, the
 * menu's signal and a call to the owner. Opening returns at once, so the tests go on working with
 * the open menu and close it with cancelTracking() or by choosing an entry. Like all widget code,
 * they need a running QApplication.
 */
#include "CMMenu.h"
#include "ThemeColor.h"
#include "ThemeManager.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Records the items it is told of, in order, so a test can see both how often it was called and
// with which item. The pointers are borrowed from the menu.
struct Owner : QObject, CMMenuOwner
{
    QList<CMMenuItem *> chosen;
    void onCMMenuItemPerformAction(CMMenuItem *item) override { chosen << item; }
};

// Matches the action's raw text in full and returns the first hit, or null. An action's text can
// differ from its item's title where that holds an ampersand, so this serves plain titles only.
QAction *actionTitled(QMenu *menu, const QString &title)
{
    for (QAction *a : menu->actions())
        if (a->text() == title)
            return a;
    return nullptr;
}

} // namespace

TEST(CMMenu, ListOperations)
{
    CMMenu menu;
    menu.addItemWithTitle(QStringLiteral("MP4"))->setTag(1);
    menu.addSeparator();
    menu.addItemWithTitle(QStringLiteral("MKV"))->setTag(2);
    menu.insertItem(CMMenuItem::menuItemWithTitle(QStringLiteral("AVI")), 0);
    menu.insertItem(CMMenuItem::menuItemWithTitle(QStringLiteral("MOV")), 99); // out of range: appended
    // The order is now AVI, MP4, separator, MKV, MOV, which gives MKV index 3 and makes 5 the
    // first index out of range.
    EXPECT_EQ(menu.numberOfItems(), 5);
    EXPECT_EQ(menu.indexOfItemWithTitle(QStringLiteral("MKV")), 3);
    EXPECT_EQ(menu.indexOfItemWithTag(2), 3);
    EXPECT_EQ(menu.indexOfItemWithTag(7), -1);
    EXPECT_EQ(menu.itemAtIndex(4)->title(), QStringLiteral("MOV"));
    EXPECT_EQ(menu.itemAtIndex(5), nullptr);
    EXPECT_TRUE(menu.itemAtIndex(2)->isSeparatorItem());
    EXPECT_FALSE(menu.itemAtIndex(2)->isEnabled());
    EXPECT_EQ(menu.itemWithTitle(QStringLiteral("MP4"))->menu(), &menu);

    // removing while walking a snapshot is safe
    const QList<CMMenuItem *> snapshot = menu.itemArray();
    // MP4, MKV and MOV go; AVI and the separator remain, hence the count of 2.
    for (CMMenuItem *item : snapshot)
        if (item->title().startsWith(QLatin1Char('M')))
            menu.removeItem(item);
    EXPECT_EQ(menu.numberOfItems(), 2);
    menu.removeItemAtIndex(9);
    EXPECT_EQ(menu.numberOfItems(), 2);
    // This is MP4, already removed in the loop above. Making the pointer relies on a removed item
    // staying alive until its deferred deletion is handled.
    QPointer<CMMenuItem> gone(snapshot.at(1));
    menu.removeAllItems();
    EXPECT_EQ(menu.numberOfItems(), 0);
    // No event loop runs inside the test, so the pending deletions have to be delivered by hand
    // before the pointer can be seen to clear.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST(CMMenu, ChoosingAnItemRunsItsActionAndTellsTheOwner)
{
    QWidget view;
    view.resize(100, 30);
    view.show();
    CMMenu menu;
    Owner owner;
    menu.setOwner(&owner);
    QStringList ran;
    menu.addItemWithTitle(QStringLiteral("One"), [&ran](CMMenuItem *i) { ran << i->title(); });
    CMMenuItem *two = menu.addItemWithTitle(QStringLiteral("Two"));
    CMMenuItem *off = menu.addItemWithTitle(QStringLiteral("Off"));
    off->setEnabled(false);
    QSignalSpy chosen(&menu, &CMMenu::itemChosen);
    // Wider than the 100-pixel view and its short titles need, so the width checked below can only
    // come from this setting.
    menu.setMinimumWidth(240);
    menu.popUpContextMenuAtLocation(QPoint(0, 30), &view);
    ASSERT_TRUE(menu.isOpen());
    QMenu *widget = menu.menuWidget();
    EXPECT_GE(widget->width(), 240);
    EXPECT_FALSE(actionTitled(widget, QStringLiteral("Off"))->isEnabled());
    actionTitled(widget, QStringLiteral("One"))->trigger();
    EXPECT_EQ(ran, QStringList {QStringLiteral("One")});
    EXPECT_EQ(chosen.count(), 1);
    ASSERT_EQ(owner.chosen.size(), 1);

    // keys: down to the second row, return chooses it
    menu.popUpContextMenuAtLocation(QPoint(0, 30), &view);
    // Asked for again after the second opening, so the test does not depend on the menu keeping
    // the same widget.
    widget = menu.menuWidget();
    // Nothing is selected in a freshly opened menu: the first press lands on "One", the second on
    // "Two".
    QTest::keyClick(widget, Qt::Key_Down);
    QTest::keyClick(widget, Qt::Key_Down);
    QTest::keyClick(widget, Qt::Key_Return);
    ASSERT_EQ(owner.chosen.size(), 2);
    EXPECT_EQ(owner.chosen.last(), two);
    EXPECT_FALSE(menu.isOpen());

    // a disabled item performs nothing
    off->performAction();
    EXPECT_EQ(owner.chosen.size(), 2);
}

TEST(CMMenu, OwnerIsForgottenWhenDestroyedAndTheLookFollowsTheTheme)
{
    CMMenu menu;
    CMMenuItem *item = menu.addItemWithTitle(QStringLiteral("One"));
    {
        // Lives only for this block, so the menu outlasts its owner and must not keep a dangling
        // pointer to it.
        Owner owner;
        menu.setOwner(&owner);
    }
    EXPECT_EQ(menu.owner(), nullptr);
    item->performAction(); // no owner to tell: nothing breaks

    // The theme manager is shared by the whole process; the reset keeps an earlier test's theme
    // from deciding the outcome.
    ThemeManager::resetForTesting();
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    QCoreApplication::processEvents();
    const QString sheet = CMMenu::themeStyleSheet(13);
    // The expected colours are asked of ThemeColor instead of being written out, so a change of
    // palette does not break the test. The selection rule below is compared as exact text, spacing
    // included.
    EXPECT_TRUE(sheet.contains(ThemeColor::menuBackgroundColor().resolvedThemeColor().name()));
    // The selected row has the application's one selection look.
    EXPECT_TRUE(sheet.contains(QStringLiteral("QMenu::item:selected { background: %1; color: %2; }")
                                   .arg(ThemeColor::selectionBGColor().resolvedThemeColor().name(),
                                        ThemeColor::selectionTextColor().resolvedThemeColor().name())));
}

TEST(CMMenu, SubmenusAndStates)
{
    QWidget view;
    view.show();
    CMMenu menu;
    CMMenuItem *parent = menu.addItemWithTitle(QStringLiteral("Audio"));
    auto sub = std::make_unique<CMMenu>();
    CMMenuItem *track = sub->addItemWithTitle(QStringLiteral("Track 1"));
    track->setState(CMMenuItem::OnState);
    // Ownership moves to the item, but the submenu object itself stays where it is, so `track`
    // remains valid.
    parent->setSubmenu(std::move(sub));
    menu.popUpContextMenuAtLocation(QPoint(), &view);
    QAction *a = actionTitled(menu.menuWidget(), QStringLiteral("Audio"));
    ASSERT_TRUE(a && a->menu());
    // The submenu is never opened here: its actions have to be in place as soon as the parent menu
    // is shown.
    QAction *t = actionTitled(a->menu(), QStringLiteral("Track 1"));
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->isChecked());
    QSignalSpy triggered(track, &CMMenuItem::triggered);
    t->trigger();
    EXPECT_EQ(triggered.count(), 1);
    menu.cancelTracking();
    EXPECT_FALSE(menu.isOpen());

    // States set as the menu is about to open are the ones it shows, the first time already.
    CMMenuItem *pause = menu.addItemWithTitle(QStringLiteral("Pause"));
    bool canPause = false;
    // Captures canPause by reference, so each opening applies the value the loop has just set.
    // Nothing else in the test changes the item's state.
    QObject::connect(&menu, &CMMenu::menuWillOpen, &menu, [&] { pause->setEnabled(canPause); });
    // The alternation exposes a menu that lags by one opening: it would still show the entry
    // disabled on the second round, where enabled is expected.
    for (const bool expected : {false, true, false}) {
        canPause = expected;
        menu.popUpContextMenuAtLocation(QPoint(), &view);
        QAction *shown = actionTitled(menu.menuWidget(), QStringLiteral("Pause"));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->isEnabled(), expected);
        menu.cancelTracking();
    }
}

// Titles are shown as written: an ampersand is no shortcut mark, in an entry or a submenu's title.
TEST(CMMenu, AnAmpersandInATitleIsShown)
{
    QWidget view;
    view.show();
    CMMenu menu;
    menu.addItemWithTitle(QStringLiteral("Pan&Scan"));
    CMMenuItem *parent = menu.addItemWithTitle(QStringLiteral("Tom & Jerry"));
    auto sub = std::make_unique<CMMenu>();
    sub->addItemWithTitle(QStringLiteral("Rock&Roll"));
    parent->setSubmenu(std::move(sub));
    menu.popUpContextMenuAtLocation(QPoint(), &view);
    // The text a menu draws is the action's text without its shortcut marks: its icon text.
    QMenu *shown = menu.menuWidget();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->actions().size(), 2);
    // Qt derives the icon text by dropping single ampersands and turning a doubled one into one. A
    // title passed on unchanged would read "PanScan" here, so the match shows that the ampersand
    // was doubled.
    EXPECT_EQ(shown->actions().at(0)->iconText(), QStringLiteral("Pan&Scan"));
    EXPECT_EQ(shown->actions().at(1)->iconText(), QStringLiteral("Tom & Jerry"));
    ASSERT_TRUE(shown->actions().at(1)->menu());
    EXPECT_EQ(shown->actions().at(1)->menu()->actions().at(0)->iconText(), QStringLiteral("Rock&Roll"));
    menu.cancelTracking();
}
