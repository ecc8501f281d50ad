// The conversion rows as a keyboard or screen-reader user meets them: over the accessibility bus the
// list's rows are list items holding their own controls, each with a role, a name and a press action;
// Tab goes from the list into the current row's controls, through them, and out of the list.

#include "ConvertTestSupport.h"
#include "ConvertViewCtrl.h"
#include "ConverterTableView.h"
#include "ConvertingListView.h"
#include "ConvertingViewCtrl.h"
#include "DialogTestSupport.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "MediaItemView.h"
#include "SubtitleTrackWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

using namespace ConvertTestSupport;

namespace {

class RowAccessibility : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        page = std::make_unique<ConvertViewCtrl>();
        page->setDialogs(&dialogs);
        page->resize(1100, 700);
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        page->addFilesFromOtherModel(
            {clip(1.0, QStringLiteral("keys-a.mp4")), clip(1.0, QStringLiteral("keys-b.mp4"))});
        page->startShowView();
        ASSERT_TRUE(waitFor([&] { return list().getMediaNodeArray().size() == 2; }, 30000));
        ASSERT_TRUE(waitFor([&] { return table().shownRowWidgets().size() == 2; }, 10000));
    }
    void TearDown() override
    {
        page.reset();
        ConvertFixture::TearDown();
    }

    ConvertingViewCtrl &list() { return page->convertingList(); }
    ConverterTableView &table() { return *page->convertingView().tableView(); }
    MediaItemView &rowView(int row) { return *static_cast<MediaItemView *>(table().rowWidget(row)); }

    // Depth-first over the accessibility tree (what a client of the bus walks), the first interface
    // with this role and name.
    static QAccessibleInterface *find(QAccessibleInterface *from, QAccessible::Role role, const QString &name)
    {
        if (!from)
            return nullptr;
        for (int i = 0; i < from->childCount(); ++i) {
            QAccessibleInterface *child = from->child(i);
            if (!child)
                continue;
            if (child->role() == role && child->text(QAccessible::Name) == name)
                return child;
            if (QAccessibleInterface *found = find(child, role, name))
                return found;
        }
        return nullptr;
    }

    static void press(QAccessibleInterface *control)
    {
        ASSERT_TRUE(control);
        ASSERT_TRUE(control->actionInterface());
        ASSERT_TRUE(control->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << control->text(QAccessible::Name).toStdString();
        control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    static bool subtitleWindowShown()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *window = top->findChild<SubtitleTrackWindow *>(); window && top->isVisible())
                return true;
        }
        return false;
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<ConvertViewCtrl> page;
};

TEST_F(RowAccessibility, TheListsRowsAreItemsWhoseControlsHaveRolesNamesAndPressActions)
{
    QAccessibleInterface *listFace = QAccessible::queryAccessibleInterface(&table());
    ASSERT_TRUE(listFace);
    EXPECT_EQ(listFace->role(), QAccessible::List);
    ASSERT_EQ(listFace->childCount(), 2);
    for (int row = 0; row < 2; ++row) {
        QAccessibleInterface *item = listFace->child(row);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), list().getMediaNodeArray().at(row)->displayName());
        EXPECT_EQ(item->parent()->object(), &table()) << "a client walking up must come back to the list";
        EXPECT_EQ(listFace->indexOfChild(item), row);
    }

    // Every control of the first row, reached through the tree, not through the widgets.
    QAccessibleInterface *first = listFace->child(0);
    for (const auto &[role, name] : std::initializer_list<std::pair<QAccessible::Role, const char *>> {
             {QAccessible::Button, "Format"},
             {QAccessible::ComboBox, "Audio Track"},
             {QAccessible::ComboBox, "Subtitle"},
             {QAccessible::Button, "Trim"},
             {QAccessible::Button, "Crop"},
             {QAccessible::Button, "Effect"},
             {QAccessible::Button, "Subtitle"},
             {QAccessible::Button, "Fix Video Metadata"},
             {QAccessible::Button, "Compress Video"},
             {QAccessible::Button, "Convert"},
         }) {
        QAccessibleInterface *control = find(first, role, QString::fromLatin1(name));
        ASSERT_TRUE(control) << name;
        ASSERT_TRUE(control->actionInterface()) << name;
        EXPECT_TRUE(control->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()))
            << name;
    }
    DialogTestSupport::expectAccessibleControls(rowView(0));

    // Pressing the list item selects that row; pressing its subtitle pull-down opens its window.
    press(listFace->child(1));
    ASSERT_TRUE(waitFor([&] { return list().selectedRows() == QList<int> {1}; }, 5000));
    press(find(listFace->child(1), QAccessible::ComboBox, QStringLiteral("Subtitle")));
    EXPECT_TRUE(waitFor(&subtitleWindowShown, 5000));
}

TEST_F(RowAccessibility, TabGoesThroughTheCurrentRowsControlsAndThenLeavesTheList)
{
    list().setSelectedRows({1});
    // Loading the files showed and closed other windows: the page is made the active window again.
    page->activateWindow();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    table().setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(waitFor([&] { return table().hasFocus(); }, 5000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    const QList<QWidget *> expected = rowView(1).keyboardControls();
    ASSERT_GE(expected.size(), 10);
    EXPECT_EQ(expected.first(), rowView(1).playButton());

    QList<QWidget *> reached;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
        // The play button, shown on hover only, shows while the keyboard is on it.
        if (reached.last() == rowView(1).playButton())
            EXPECT_TRUE(rowView(1).playButton()->isVisible());
    }
    EXPECT_EQ(reached, expected);

    // Shift+Tab steps back; Tab after the last control leaves the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), expected.at(expected.size() - 2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget *after = QApplication::focusWidget();
    EXPECT_TRUE(after && after != &table() && !table().isAncestorOf(after));

    // Shift+Tab from a row's first control comes back to the list.
    expected.first()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), &table());

    // Space on the focused subtitle pull-down opens its window, as a click does.
    rowView(1).subtitleButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rowView(1).subtitleButton(), Qt::Key_Space);
    EXPECT_TRUE(waitFor(&subtitleWindowShown, 5000));
}

} // namespace
