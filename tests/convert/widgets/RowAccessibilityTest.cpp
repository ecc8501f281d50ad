// The conversion rows as a keyboard or screen-reader user meets them: over the accessibility bus the
// list's rows are list items holding their own controls, each with a role, a name and a press action;
// Tab goes from the list into the current row's controls, through them, and out of the list.

#include "AccessibleMenuItems.h"
#include "CMMenu.h"
#include "ConvertTestSupport.h"
#include "ConvertViewCtrl.h"
#include "ConverterTableView.h"
#include "ConvertingListView.h"
#include "ConvertingViewCtrl.h"
#include "CustomPopUpButton.h"
#include "DialogTestSupport.h"
#include "MGHoverButton.h"
#include "MGPullDownButton.h"
#include "MediaItemView.h"
#include "SubtitleTrackWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

using namespace ConvertTestSupport;
using namespace Qt::StringLiterals;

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
    // Every picture the row shows is named for what it stands for.
    int pictures = 0;
    for (QLabel *label : rowView(0).findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&rowView(0)) || label->pixmap().isNull())
            continue;
        ++pictures;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(face);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << label->objectName().toStdString();
    }
    EXPECT_GE(pictures, 6);

    // Pressing the list item selects that row; pressing its subtitle pull-down opens its window.
    press(listFace->child(1));
    ASSERT_TRUE(waitFor([&] { return list().selectedRows() == QList<int> {1}; }, 5000));
    press(find(listFace->child(1), QAccessible::ComboBox, QStringLiteral("Subtitle")));
    EXPECT_TRUE(waitFor(&subtitleWindowShown, 5000));
}

// The row's menu opens as a pop-up window that assistive tools do not find: its entries hang under the
// row, named as the menu shows them for the selection a right click on the row makes, and pressed there
// they act as that right click and a choice in the menu do, on that row.
TEST_F(RowAccessibility, TheRowMenusEntriesAreUnderTheRowAndActOnIt)
{
    list().setSelectedRows({0});
    QAccessibleInterface *listFace = QAccessible::queryAccessibleInterface(&table());
    ASSERT_TRUE(listFace);
    ASSERT_EQ(listFace->childCount(), 2);
    QAccessibleInterface *second = listFace->child(1);
    QStringList names;
    for (QAccessibleInterface *item : accessibleMenuItems(second)) {
        names << item->text(QAccessible::Name);
        EXPECT_EQ(item->parent()->object(), &rowView(1)) << "a client walking up must come back to the row";
    }
    EXPECT_EQ(names,
              QStringList({u"Play"_s, u"Convert"_s, u"Pause"_s, u"Resume"_s, u"Remove"_s, u"Remove All"_s,
                           u"Media Information"_s, u"Fix Video Metadata"_s, u"Open Source Location"_s,
                           u"Open Output Location"_s}));
    // Nothing converts: what the menu would not allow is read as disabled and cannot be pressed.
    for (const QString &off : {u"Pause"_s, u"Resume"_s, u"Open Output Location"_s}) {
        QAccessibleInterface *item = accessibleMenuItem(second, off);
        ASSERT_TRUE(item) << off.toStdString();
        EXPECT_TRUE(item->state().disabled) << off.toStdString();
        EXPECT_TRUE(item->actionInterface()->actionNames().isEmpty()) << off.toStdString();
    }
    EXPECT_FALSE(accessibleMenuItem(second, u"Convert"_s)->state().disabled);

    // Remove under the second row removes that row, not the first one selected before.
    press(accessibleMenuItem(second, u"Remove"_s));
    ASSERT_TRUE(waitFor([&] { return list().getMediaNodeArray().size() == 1; }, 5000));
    EXPECT_EQ(list().getMediaNodeArray().first()->displayName(), u"keys-a"_s);

    // Show Menu opens the menu a right click opens.
    QAccessibleInterface *first = listFace->child(0);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    first->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(waitFor(
        [&] { return page->convertingView().contextMenu() && page->convertingView().contextMenu()->isOpen(); }, 5000));
    page->convertingView().contextMenu()->cancelTracking();
}

// Scrolled, the list's items say where they are on the screen: inside the list's visible part, the
// rows scrolled out of it off the screen.
TEST_F(RowAccessibility, ScrolledRowsReportWhereTheyAreShown)
{
    page->resize(1100, 330);
    QApplication::processEvents();
    QScrollBar *bar = table().verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }, 5000)) << "the list does not scroll at this height";
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const QWidget *viewport = table().viewport();
    const QRect shown(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    QAccessibleInterface *listFace = QAccessible::queryAccessibleInterface(&table());
    ASSERT_TRUE(listFace);
    ASSERT_EQ(listFace->childCount(), 2);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        QAccessibleInterface *item = listFace->child(row);
        ASSERT_TRUE(item);
        const QRect extent = item->rect();
        const QRect onScreen = QRect(rowView(row).mapToGlobal(QPoint(0, 0)), rowView(row).size()).intersected(shown);
        EXPECT_EQ(extent, onScreen);
        EXPECT_TRUE(extent.isEmpty() || shown.contains(extent));
        EXPECT_EQ(item->state().offscreen, onScreen.isEmpty());
    }
    // The last row, scrolled to, is on the screen.
    EXPECT_FALSE(listFace->child(1)->rect().isEmpty());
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
    // The order the controls are seen in: left to right, then down.
    const auto before = [&](QWidget *a, QWidget *b) {
        const qsizetype ia = expected.indexOf(a), ib = expected.indexOf(b);
        return ia >= 0 && ib >= 0 && ia < ib;
    };
    MediaItemView &row = rowView(1);
    for (const auto &[first, second] : std::initializer_list<std::pair<QWidget *, QWidget *>> {
             {row.formatButton(), row.audioButton()},
             {row.audioButton(), row.subtitleButton()},
             {row.subtitleButton(), row.vrPopUp()},
             {row.vrPopUp(), row.editButton(MediaItemView::Trim)}}) {
        EXPECT_TRUE(before(first, second))
            << first->accessibleName().toStdString() << " before " << second->accessibleName().toStdString();
        // As the screen places them.
        const QPoint a = first->mapTo(&row, QPoint()), b = second->mapTo(&row, QPoint());
        EXPECT_TRUE(a.y() + first->height() <= b.y() || (a.y() < b.y() + second->height() && a.x() < b.x()))
            << first->accessibleName().toStdString();
    }

    QList<QWidget *> reached;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
        // The play button, shown on hover only, shows while the keyboard is on it.
        if (reached.last() == rowView(1).playButton()) {
            EXPECT_TRUE(rowView(1).playButton()->isVisible());
        }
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
