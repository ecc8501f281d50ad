/*
 * Clicks on a real toolbar and checks selection, the triggered signal, the delegate's veto and the
 * item frames. Hits are tested against the rectangles recorded by the last painting, so the
 * fixture grabs the bar once, and tests that change the layout grab it again before they click or
 * measure. The fixture's items are 100 wide with no space between them, which lets a click
 * position be computed from the index.
 */
#include "ThemeColor.h"
#include "ViewsTestSupport.h"
#include "ZQToolBar.h"
#include "ZQToolBarDelegate.h"

#include <QSignalSpy>

namespace {

// Refuses until a test sets allow, and counts the questions so that a test can tell a refusal from
// a click that never reached the delegate.
class Veto : public ZQToolBarDelegate
{
public:
    bool allow = false;
    int asked = 0;
    bool toolBarShouldSelectItem(ZQToolBar *, ZQToolBarItem *) override
    {
        ++asked;
        return allow;
    }
};

// A horizontal bar of label-only items, 100 x 40 each, painted once.
class ToolBar : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        bar.resize(400, 40);
        bar.setDirectionMode(1);
        bar.setItemSize(QSizeF(100, 40));
        // centreOf relies on this zero space and on the item size of 100 x 40; change them
        // together.
        bar.setItemSpace(0);
        for (const char *name : {"Convert", "Download", "Transfer"}) {
            auto *item = new ZQToolBarItem(QString::fromLatin1(name));
            item->setImagePosition(0);
            item->setLabel(QString::fromLatin1(name));
            // The size is read before the item is appended, so the tags are 0, 1 and 2, equal to
            // the indexes.
            item->setTag(int(items.size()));
            bar.addItem(item);
            items << item;
        }
        (void)bar.grab();
    }
    // Index 3 gives x 350, still inside the 400 wide bar: the place where a fourth item would go.
    QPointF centreOf(int i) const { return QPointF(100 * i + 50, 20); }

    ZQToolBar bar;
    QList<ZQToolBarItem *> items;
};

} // namespace

TEST_F(ToolBar, ClickSelectsTheItemAndTriggersIt)
{
    QSignalSpy triggered(items[1], &ZQToolBarItem::triggered);
    click(&bar, centreOf(1));
    EXPECT_EQ(bar.selectedItem(), items[1]);
    EXPECT_EQ(triggered.count(), 1);
    // The selected item ignores clicks; a disabled one too.
    click(&bar, centreOf(1));
    // Still 1 from the first click: clicking the item that is already selected adds no signal.
    EXPECT_EQ(triggered.count(), 1);
    items[2]->setEnabled(false);
    QSignalSpy disabled(items[2], &ZQToolBarItem::triggered);
    click(&bar, centreOf(2));
    EXPECT_EQ(disabled.count(), 0);
    EXPECT_EQ(bar.selectedItem(), items[1]);
    // A press on one item released over another does nothing.
    sendMouse(&bar, QEvent::MouseButtonPress, centreOf(0));
    sendMouse(&bar, QEvent::MouseButtonRelease, centreOf(1));
    // Item 0, where the press began, has not taken over the selection.
    EXPECT_EQ(bar.selectedItem(), items[1]);
}

TEST_F(ToolBar, DelegateVetoKeepsSelectionActionAndBadge)
{
    Veto veto;
    bar.setDelegate(&veto);
    // The badge flag has to survive a refused click and is cleared only once the click is
    // accepted.
    items[2]->setNewOrHot(true);
    QSignalSpy triggered(items[2], &ZQToolBarItem::triggered);
    click(&bar, centreOf(2));
    EXPECT_EQ(veto.asked, 1);
    EXPECT_EQ(bar.selectedItem(), nullptr);
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_TRUE(items[2]->isNewOrHot());

    veto.allow = true;
    click(&bar, centreOf(2));
    EXPECT_EQ(bar.selectedItem(), items[2]);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(items[2]->isNewOrHot());
}

TEST_F(ToolBar, BarOfTypeOneOnlyTriggers)
{
    bar.setBarType(1);
    QSignalSpy triggered(items[0], &ZQToolBarItem::triggered);
    click(&bar, centreOf(0));
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(bar.selectedItem(), nullptr);
    // Selecting by tag or by identifier has no effect either on a bar of this type.
    bar.selectItemWithTag(0);
    bar.selectItemWithItemIdentifier(QStringLiteral("Convert"));
    EXPECT_EQ(bar.selectedItem(), nullptr);
}

TEST_F(ToolBar, ItemsAddedAfterPaintingWaitForTheShownCount)
{
    // The painting in SetUp has settled the count at the three items then present, and adding a
    // fourth does not raise it.
    EXPECT_EQ(bar.showCount(), 3);
    auto *fourth = new ZQToolBarItem(QStringLiteral("Toolbox"));
    fourth->setImagePosition(0);
    fourth->setLabel(QStringLiteral("Toolbox"));
    bar.addItem(fourth);
    (void)bar.grab();
    QSignalSpy triggered(fourth, &ZQToolBarItem::triggered);
    click(&bar, centreOf(3));
    // The bar was painted again after the item was added, so it is the count and not a stale
    // painting that keeps the item out of reach.
    EXPECT_EQ(triggered.count(), 0);
    bar.setShowCount(4);
    (void)bar.grab();
    click(&bar, centreOf(3));
    EXPECT_EQ(triggered.count(), 1);
}

TEST_F(ToolBar, RectanglesComeFromTheLastPainting)
{
    // A separate bar is needed because the fixture's own has already been painted.
    ZQToolBar fresh;
    fresh.setDirectionMode(1);
    fresh.resize(200, 40);
    auto *item = new ZQToolBarItem(QStringLiteral("A"));
    item->setImagePosition(0);
    item->setLabel(QStringLiteral("A"));
    fresh.addItem(item);
    QSignalSpy triggered(item, &ZQToolBarItem::triggered);
    click(&fresh, QPointF(5, 20)); // not painted yet: nothing is hit
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_EQ(fresh.getItemFrame(item), QRectF());

    EXPECT_EQ(bar.getItemFrame(items[1]), QRectF(100, 0, 100, 40));
    // A hidden item takes no room and cannot be hit.
    items[0]->setVisabled(false);
    (void)bar.grab();
    // After the new painting item 1 has moved from x 100 to 0, into the room of the hidden item.
    EXPECT_EQ(bar.getItemFrame(items[1]), QRectF(0, 0, 100, 40));
    EXPECT_EQ(bar.getItemFrame(items[0]).size(), QSizeF(0, 0));
}

TEST_F(ToolBar, ProgrammaticSelection)
{
    // The first item with the tag decides, even when a later one with the same tag is enabled.
    items[0]->setEnabled(false);
    // Items 0 and 1 now share tag 0. The search stops at the disabled item 0 and does not go on to
    // item 1, so nothing is selected.
    items[1]->setTag(0);
    bar.selectItemWithTag(0);
    EXPECT_EQ(bar.selectedItem(), nullptr);
    bar.selectItemWithItemIdentifier(QStringLiteral("Transfer"));
    EXPECT_EQ(bar.selectedItem(), items[2]);
    bar.resetUnselect();
    EXPECT_EQ(bar.selectedItem(), nullptr);
    bar.removeAllBarItem();
    EXPECT_TRUE(bar.allBarItem().isEmpty());
    // Removing the items also drops the settled count of 3, so items added later are not held back
    // by it.
    EXPECT_EQ(bar.showCount(), 100);
}

TEST_F(ToolBar, SelectedItemGetsTheStripeAndVerticalBarsStackFromTheTop)
{
    bar.setBackgroundColor(Qt::black);
    bar.selectItemWithTag(1);
    const QImage image = bar.grab().toImage();
    // x 150 is the middle of item 1 and y 38 lies just above the bottom edge of the 40 high bar.
    // The same height in item 0 shows the plain ground.
    EXPECT_EQ(image.pixelColor(150, 38), ThemeColor::toolbarSelectedColor().resolvedThemeColor());
    EXPECT_EQ(image.pixelColor(50, 38), QColor(Qt::black));

    ZQToolBar column;
    column.resize(120, 200);
    // No direction is set on this bar, so the frames below also show that a new bar is vertical.
    for (const char *name : {"One", "Two"}) {
        auto *item = new ZQToolBarItem(QString::fromLatin1(name));
        item->setImagePosition(0);
        item->setLabel(QString::fromLatin1(name));
        column.addItem(item);
    }
    column.setItemSize(QSizeF(120, 30));
    (void)column.grab();
    // Frames are given in widget coordinates with y growing downward, so the first item is at 0
    // and the second at 30.
    EXPECT_EQ(column.getItemFrame(column.allBarItem().at(0)), QRectF(0, 0, 120, 30));
    EXPECT_EQ(column.getItemFrame(column.allBarItem().at(1)), QRectF(0, 30, 120, 30));
}

TEST_F(ToolBar, StateImagesAndSlicesFallBackToNormal)
{
    ZQToolBarItem item(QStringLiteral("x"));
    item.setNormalSliceName(QStringLiteral("n"));
    item.setHoverSliceName(QStringLiteral("h"));
    QImage normal(4, 4, QImage::Format_ARGB32);
    item.setImage(normal);
    item.setSelected(true);
    // Selected asks for the down slice; as none is set, the normal one is used.
    EXPECT_EQ(item.currentSliceName(), QStringLiteral("n")); // no down slice
    item.setSelected(false);
    item.setMouseOver(true);
    EXPECT_EQ(item.currentSliceName(), QStringLiteral("h"));
    item.setEnabled(false);
    // The pointer is still marked as over the item, so being disabled takes precedence over
    // hovering.
    EXPECT_EQ(item.currentSliceName(), QStringLiteral("n"));
    // Only the size is compared, because the image's pixels were never filled.
    EXPECT_EQ(item.currentImage().size(), normal.size());
}
