// The clickable views through Qt's accessibility API: the toolbar's items and the tabs of the views
// gallery as children of their strip, and the image link, the three-part button and the menu row.

#include "AccessibilityTestSupport.h"

#include "BackgroundView.h"
#include "ClickImageView.h"
#include "FSTabIndicator.h"
#include "FSTabView.h"
#include "MTThreePartButton.h"
#include "MenuItemView.h"
#include "ViewsGalleryContent.h"
#include "ZQCustomTableHeaderView.h"
#include "ZQToolBar.h"

#include <QHeaderView>

namespace {

using AccessibilityTest::accessible;
using AccessibilityTest::actionsOf;
using AccessibilityTest::itemChild;
using QA = QAccessibleActionInterface;
using namespace Qt::StringLiterals;

// A call builds a new gallery, so what a case does to its window, such as disabling a strip or
// emptying the toolbar, does not carry over to a window from another call.
std::shared_ptr<QWidget> buildGallery()
{
    auto window = std::make_shared<BackgroundView>();
    ViewsGalleryContent::build(*window);
    return window;
}

// A plain window for the views the gallery does not show; each case adds its view to it.
std::shared_ptr<QWidget> buildEmpty()
{
    auto window = std::make_shared<QWidget>();
    window->resize(300, 200);
    return window;
}

// The cast is unchecked: w must be the widget findToolBar returned. Callbacks take a plain QWidget
// so that one signature serves the strips and the single views alike.
ZQToolBar &toolBar(QWidget &w)
{
    return static_cast<ZQToolBar &>(w);
}

QWidget *findToolBar(QWidget &window)
{
    return window.findChild<ZQToolBar *>();
}

QWidget *findHeader(QWidget &window)
{
    return window.findChild<ZQCustomTableHeaderView *>();
}

// logical stays the same when columns are moved. The click goes to the section's middle: one that
// starts at 40 and is 100 wide is clicked at x = 40 + 100 / 2 = 90. The sums run when the click is
// made, with the sizes the header has by then.
std::function<void(QWidget &)> clickSection(int logical)
{
    return [logical](QWidget &w) {
        auto &header = static_cast<QHeaderView &>(w);
        const QPoint at(header.sectionViewportPosition(logical) + header.sectionSize(logical) / 2,
                        header.viewport()->height() / 2);
        // A header is a scroll area, so its mouse events arrive at the viewport and the position
        // is in viewport coordinates.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
}

// As an owner that sorts by the columns makes it.
void clickableSections(QWidget &w)
{
    static_cast<QHeaderView &>(w).setSectionsClickable(true);
}

QWidget *findTabs(QWidget &window)
{
    return window.findChild<FSTabView *>();
}

// Asks the bar for the item's frame at the moment of the click and rounds its centre to a whole
// pixel. index counts in allBarItem() and has to be in range.
std::function<void(QWidget &)> clickToolBarItem(int index)
{
    return [index](QWidget &w) {
        ZQToolBarItem *item = toolBar(w).allBarItem().at(index);
        QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, toolBar(w).getItemFrame(item).center().toPoint());
    };
}

// Looks the item up when it is called, not when the case is written down, since the case list
// exists before its window does.
std::function<QObject *(QWidget &)> toolBarItem(int index)
{
    return [index](QWidget &w) -> QObject * { return toolBar(w).allBarItem().at(index); };
}

std::function<void(QWidget &)> clickTab(int index)
{
    return [index](QWidget &w) {
        const QRectF r = static_cast<FSTabView &>(w).itemAt(index)->tabRect();
        QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, r.center().toPoint());
    };
}

// Makes a finder that first creates the view it finds. The window becomes the parent and so the
// owner. setUp is copied into the returned function and runs before show(), which a child needs
// when its window is already visible. Callers spell out T, as it cannot be deduced from a lambda.
template<class T> std::function<QWidget *(QWidget &)> added(std::function<void(T &)> setUp)
{
    return [setUp](QWidget &window) -> QWidget * {
        auto *view = new T(&window);
        view->setGeometry(20, 20, 160, 40);
        setUp(*view);
        view->show();
        return view;
    };
}

std::function<void(QWidget &)> clickAtCentre()
{
    return [](QWidget &w) { QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, w.rect().center()); };
}

class ViewAccessibility : public AccessibilityTest::Fixture
{
};

TEST_F(ViewAccessibility, ToolBarItemsAndTabsArePressableChildrenOfTheirStrip)
{
    // An item has the same index here as in the bar's own list: 2 is Transfer in the order
    // Convert, Download, Transfer, Toolbox. The third case first sets bar type 1 and then expects
    // a button instead of a page tab. The header cases make the sections clickable first, without
    // which no press is expected of them.
    const std::vector<Case> cases {
        {"toolbar item",
         findToolBar,
         2,
         QAccessible::PageTab,
         "Transfer",
         QA::pressAction(),
         clickToolBarItem(2),
         {},
         toolBarItem(2)},
        {"toolbar item with a badge",
         findToolBar,
         1,
         QAccessible::PageTab,
         "Download",
         QA::pressAction(),
         clickToolBarItem(1),
         {},
         toolBarItem(1)},
        {"toolbar item that only triggers", findToolBar, 3, QAccessible::Button, "Toolbox", QA::pressAction(),
         clickToolBarItem(3), [](QWidget &w) { toolBar(w).setBarType(1); }, toolBarItem(3)},
        {"tab", findTabs, 2, QAccessible::PageTab, "Audio", QA::pressAction(), clickTab(2)},
        {"last tab", findTabs, 4, QAccessible::PageTab, "Web", QA::pressAction(), clickTab(4)},
        {"column header", findHeader, 1, QAccessible::ColumnHeader, "Name", QA::pressAction(), clickSection(1),
         clickableSections},
        {"untitled column header named by its tooltip", findHeader, 0, QAccessible::ColumnHeader, "Select all",
         QA::pressAction(), clickSection(0), clickableSections},
    };
    expectActionsDoWhatTheUserDoes(cases, buildGallery);
}

TEST_F(ViewAccessibility, TheStripsReportTheirItemsAndSelection)
{
    const std::shared_ptr<QWidget> window = shown(buildGallery);
    QAccessibleInterface *bar = accessible(findToolBar(*window));
    EXPECT_EQ(bar->role(), QAccessible::PageTabList);
    QStringList names, selected;
    // Stops at the first index without an item. An empty bar would skip the body altogether, which
    // the comparison of names after the loop then catches.
    for (int n = 0; QAccessibleInterface *item = itemChild(bar, n); ++n) {
        names << item->text(QAccessible::Name);
        if (item->state().selected)
            selected << item->text(QAccessible::Name);
        // The item lies inside its bar on the screen, where a pointer would find it.
        EXPECT_TRUE(bar->rect().contains(item->rect())) << item->text(QAccessible::Name).toStdString();
        EXPECT_EQ(bar->childAt(item->rect().center().x(), item->rect().center().y()), item);
        EXPECT_EQ(item->parent(), bar);
        // The four items are the bar's last children, whatever comes before them: with a
        // childCount() of 6 the first is at 6 - 4 + 0 = 2. Another item in the gallery's bar
        // changes the 4.
        EXPECT_EQ(bar->indexOfChild(item), bar->childCount() - 4 + n);
    }
    EXPECT_EQ(names, (QStringList {u"Convert"_s, u"Download"_s, u"Transfer"_s, u"Toolbox"_s}));
    EXPECT_EQ(selected, QStringList {u"Convert"_s});

    QAccessibleInterface *tabs = accessible(findTabs(*window));
    EXPECT_EQ(tabs->role(), QAccessible::PageTabList);
    QStringList tabNames;
    // A star marks a selected tab, so one comparison covers names, order and selection.
    for (int n = 0; QAccessibleInterface *tab = itemChild(tabs, n); ++n)
        tabNames << tab->text(QAccessible::Name) + (tab->state().selected ? u"*"_s : QString());
    EXPECT_EQ(tabNames, (QStringList {u"Recent"_s, u"Video*"_s, u"Audio"_s, u"Device"_s, u"Web"_s}));

    // An item taken out of the bar leaves no item behind that still answers for it.
    QAccessibleInterface *last = itemChild(bar, 3);
    ASSERT_NE(last, nullptr);
    // last was fetched before the removal, as a client might still hold it. The window is rendered
    // once more before the checks, so they look at the bar after it has been painted without its
    // items.
    toolBar(*findToolBar(*window)).removeAllBarItem();
    (void)window->grab();
    EXPECT_FALSE(last->isValid());
    EXPECT_EQ(itemChild(bar, 0), nullptr);
}

TEST_F(ViewAccessibility, ClickableViewsActAsAClickDoes)
{
    // -1 stands in place of an item index because the view itself is pressed, not a child of it.
    const std::vector<Case> cases {
        {"image link named by its tooltip", added<ClickImageView>([](ClickImageView &v) {
             v.setToolTip(QStringLiteral("Visit the website"));
             v.setUrl(QStringLiteral("https://example.org/"));
         }),
         -1, QAccessible::Link, "Visit the website", QA::pressAction(), clickAtCentre()},
        {"three-part button",
         added<MTThreePartButton>([](MTThreePartButton &b) { b.setTitle(QStringLiteral("Convert All")); }), -1,
         QAccessible::Button, "Convert All", QA::pressAction(), clickAtCentre()},
        {"menu row", added<MenuItemView>([](MenuItemView &row) { row.setTitle(QStringLiteral("Settings")); }), -1,
         QAccessible::MenuItem, "Settings", QA::pressAction(), clickAtCentre()},
    };
    expectActionsDoWhatTheUserDoes(cases, buildEmpty);
}

TEST_F(ViewAccessibility, DisabledItemsAndViewsSaySoAndIgnoreActions)
{
    // The action and the click are left empty, as none is expected here. The header case has no
    // preparation either: it relies on the gallery leaving the sections unclickable.
    const std::vector<Case> cases {
        {"disabled toolbar item",
         findToolBar,
         2,
         QAccessible::PageTab,
         "Transfer",
         {},
         {},
         [](QWidget &w) { toolBar(w).allBarItem().at(2)->setEnabled(false); },
         toolBarItem(2)},
        {"tab of a disabled strip",
         findTabs,
         2,
         QAccessible::PageTab,
         "Audio",
         {},
         {},
         [](QWidget &w) { w.setEnabled(false); }},
        {"header whose sections are not clickable", findHeader, 1, QAccessible::ColumnHeader, "Name", {}, {}},
    };
    for (const Case &c : cases)
        expectDisabledIgnoresActions(c, buildGallery);
    // These are added to the empty window, hence a second list. The image differs from the
    // pressable link by having no address set.
    const std::vector<Case> views {
        {"image without an address",
         added<ClickImageView>([](ClickImageView &v) { v.setToolTip(QStringLiteral("Cover")); }),
         -1,
         QAccessible::Link,
         "Cover",
         {},
         {}},
        {"disabled menu row",
         added<MenuItemView>([](MenuItemView &row) {
             row.setTitle(QStringLiteral("Settings"));
             row.setIsEnable(false);
         }),
         -1,
         QAccessible::MenuItem,
         "Settings",
         {},
         {}},
    };
    for (const Case &c : views)
        expectDisabledIgnoresActions(c, buildEmpty);
}

TEST_F(ViewAccessibility, EveryViewOfTheGalleryHasARoleAndEveryPressableOneAName)
{
    const std::shared_ptr<QWidget> window = shown(buildGallery);
    // Backgrounds, the tab strip's band and sliding indicator and the table's corner are decoration.
    expectEveryControlFindable(*window,
                               {u"BackgroundView"_s, u"FSColorView"_s, u"FSTabIndicator"_s, u"CustomerCornerView"_s});
}

} // namespace
