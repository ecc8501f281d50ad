/*
 * Drives a shown table with synthesized mouse, key and context menu events, then checks the
 * selection, the calls its delegate received and the colours of grabbed pixels. The fixture fills
 * a three row model, joins it to the table, a recording delegate and a menu, and waits for the
 * window before a test body runs. The recorder also hands back the widget and the picture that the
 * drag test prepares. The last two tests need no table and paint a row background and a header
 * cell straight into an image.
 */
#include "CustomTableViewDelegate.h"
#include "HoverTableRowView.h"
#include "TLOperationCell.h"
#include "TableViewCheckCell.h"
#include "ThemeColor.h"
#include "ViewsTestSupport.h"
#include "ZQCustomTableView.h"
#include "ZQTableViewHeaderCell.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Appends each report to a list, so that a test can check the order and number of calls as well as
// their rows. It never touches the model: a reported delete removes nothing.
class Recorder : public CustomTableViewDelegate
{
public:
    QList<int> clicked, doubleClicked;
    QList<QList<int>> deleted;
    // Held by value and handed out by address, so the receiver must not delete it.
    QLabel rowView;
    // Null until a test assigns it; the drag test sets it before asking for a picture of several
    // rows.
    QImage dragPicture;
    void tableViewDoubleClickRow(ZQCustomTableView *, int row) override { doubleClicked << row; }
    void tableViewDidClickedRow(ZQCustomTableView *, int row) override { clicked << row; }
    void tableViewWillDeleteRowsAtIndexes(ZQCustomTableView *, const QList<int> &rows) override { deleted << rows; }
    QWidget *tableViewItemViewAtIndex(ZQCustomTableView *, int) override { return &rowView; }
    QImage tableViewDragImageForRowsWithIndexes(ZQCustomTableView *, const QList<int> &) override
    {
        return dragPicture;
    }
};

class CustomTable : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
        // Column 1 gets empty items, so that the check and operation cell tests have real items
        // there to work on.
        for (int i = 0; i < 3; ++i)
            model.appendRow({new QStandardItem(QStringLiteral("Item %1").arg(i)), new QStandardItem()});
        table.setModel(&model);
        table.setSelectionMode(QAbstractItemView::ExtendedSelection);
        table.setExtenalDelegate(&recorder);
        table.setMenu(&menu);
        menu.addAction(QStringLiteral("Remove"));
        table.resize(300, 240);
        table.show();
        // A fatal failure here makes the test body be skipped, so no test measures rows of a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    }
    // Runs after a failed test too, so an open menu is not left over for the next one.
    void TearDown() override { menu.hide(); }

    // A point in viewport coordinates, halfway down the row. It is computed on each call and so
    // follows the current row positions.
    QPoint rowPoint(int row) const { return QPoint(50, table.rowViewportPosition(row) + table.rowHeight(row) / 2); }
    // Replaces the selection through the selection model, without mouse events. Each call to
    // select() adds one whole row, which is why the old selection has to be cleared first. The
    // current index is not moved.
    void select(std::initializer_list<int> rows)
    {
        table.clearSelection();
        for (int row : rows)
            table.selectionModel()->select(model.index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Sends only the context menu event, with no button press before it, so a change of selection
    // comes from the handling of that event.
    void rightClick(const QPoint &p)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, table.viewport()->mapToGlobal(p));
        QApplication::sendEvent(table.viewport(), &event);
    }

    // Declared before the table and therefore destroyed after it: the view never outlives its
    // model.
    QStandardItemModel model;
    ZQCustomTableView table;
    Recorder recorder;
    QMenu menu;
};

} // namespace

TEST_F(CustomTable, RightClickFollowsTheSelectionRule)
{
    // The spy also sees the changes made by select() and the first click, so it is cleared before
    // the click whose single signal is counted.
    QSignalSpy changed(&table, &ZQCustomTableView::selectionDidChange);
    select({0, 1});
    rightClick(rowPoint(2));
    EXPECT_EQ(table.selectedRowList(), QList<int> {2});
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    // The single selected row again: kept, and announced.
    changed.clear();
    rightClick(rowPoint(2));
    EXPECT_EQ(table.selectedRowList(), QList<int> {2});
    EXPECT_EQ(changed.count(), 1);
    menu.hide();

    // Inside a multiple selection the selection stays.
    select({0, 2});
    rightClick(rowPoint(2));
    EXPECT_EQ(table.selectedRowList(), (QList<int> {0, 2}));
    // The menu has to be hidden again here, or the last check would find it still open from this
    // click.
    menu.hide();

    // Below the rows: the selection is cleared and no menu opens.
    rightClick(QPoint(50, table.viewport()->height() - 5));
    EXPECT_TRUE(table.selectedRowList().isEmpty());
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(CustomTable, ClicksDoubleClicksAndDeleteKeysAreReported)
{
    click(table.viewport(), rowPoint(1));
    EXPECT_EQ(recorder.clicked, QList<int> {1});
    click(table.viewport(), QPoint(50, table.viewport()->height() - 5));
    EXPECT_EQ(recorder.clicked, QList<int> {1}); // no row: no report

    // The second press of a double click reports the double click only.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, rowPoint(2), table.viewport()->mapToGlobal(rowPoint(2)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // No ordinary press is sent before this event, so the unchanged click list shows that the
    // double click itself adds no click report.
    QApplication::sendEvent(table.viewport(), &dbl);
    EXPECT_EQ(recorder.doubleClicked, QList<int> {2});
    EXPECT_EQ(recorder.clicked, QList<int> {1});

    select({0, 2});
    // Keys go to the table, not its viewport. As the recorder deletes nothing, rows 0 and 2 are
    // still selected when Backspace follows, and both keys report the same list.
    QTest::keyClick(&table, Qt::Key_Delete);
    QTest::keyClick(&table, Qt::Key_Backspace);
    EXPECT_EQ(recorder.deleted, (QList<QList<int>> {{0, 2}, {0, 2}}));
    // Arrow keys do nothing.
    table.setCurrentIndex(model.index(0, 0));
    // A stock item view would move the current row from 0 to 1 here.
    QTest::keyClick(&table, Qt::Key_Down);
    EXPECT_EQ(table.currentIndex().row(), 0);
}

TEST_F(CustomTable, EmptyPictureOnlyWithoutRows)
{
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    table.setEmptyRowImage(picture);
    const QPoint centre = table.viewport()->rect().center();
    model.removeRows(0, 3);
    // The centre pixel is enough, since the picture is filled with a single colour.
    EXPECT_EQ(table.viewport()->grab().toImage().pixelColor(centre), QColor(Qt::red));
    model.appendRow(new QStandardItem(QStringLiteral("back")));
    EXPECT_NE(table.viewport()->grab().toImage().pixelColor(centre), QColor(Qt::red));
}

TEST_F(CustomTable, SelectionFillAndPlayingStrip)
{
    select({1});
    table.setPlayIndex(0);
    // Image pixels are read at widget coordinates, which agree only at a device pixel ratio of 1.
    const QImage image = table.viewport()->grab().toImage();

    // x 280 is near the right end of the 300 wide table, away from the item text at the left.
    EXPECT_EQ(image.pixelColor(280, rowPoint(1).y()), ThemeColor::selectionBGColor().resolvedThemeColor());
    EXPECT_EQ(image.pixelColor(3, rowPoint(0).y()), ThemeColor::playingMarkColor().resolvedThemeColor());
    // Together with the check at x 3 this bounds the strip: it covers 3 and has ended before 15.
    EXPECT_NE(image.pixelColor(15, rowPoint(0).y()), ThemeColor::playingMarkColor().resolvedThemeColor());
    table.setPlayIndex(3); // one past the last row: no strip
    EXPECT_NE(table.viewport()->grab().toImage().pixelColor(3, rowPoint(0).y()),
              ThemeColor::playingMarkColor().resolvedThemeColor());
}

TEST_F(CustomTable, TheRowUnderThePointerIsLitButNotAsIfSelected)
{
    // Grabs the viewport afresh on every call, so each colour shows the state at that moment.
    auto colourOfRow
        = [this](int row) { return table.viewport()->grab().toImage().pixelColor(280, rowPoint(row).y()); };
    // Taken before anything is selected or hovered. Row 0 is later compared with this colour of
    // row 1, which requires all rows to share one ground, without alternating colours.
    const QColor rest = colourOfRow(1);
    select({2});
    const QColor selected = colourOfRow(2);
    // No button is held, so this is a hover and not a drag.
    sendMouse(table.viewport(), QEvent::MouseMove, rowPoint(1), Qt::NoButton);
    EXPECT_EQ(table.mouseOverRow(), 1);
    const QColor lit = colourOfRow(1);
    EXPECT_NE(lit, rest);
    EXPECT_NE(lit, selected);
    EXPECT_EQ(colourOfRow(0), rest);
    // a selected row keeps the selection's look under the pointer
    sendMouse(table.viewport(), QEvent::MouseMove, rowPoint(2), Qt::NoButton);
    EXPECT_EQ(colourOfRow(2), selected);
    EXPECT_EQ(colourOfRow(1), rest);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&table, &leave);
    // -1 stands for no row under the pointer.
    EXPECT_EQ(table.mouseOverRow(), -1);
}

TEST_F(CustomTable, DragPictures)
{
    // One row: that row's view.
    recorder.rowView.resize(300, table.rowHeight(0));
    recorder.rowView.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, Qt::blue);
    recorder.rowView.setPalette(pal);
    // Row 2 is asked for, but the recorder returns the same label for every row, so the blue
    // centre proves that the delegate's widget was drawn.
    const QImage one = table.dragImageForRows({2});
    ASSERT_FALSE(one.isNull());
    EXPECT_EQ(one.pixelColor(one.width() / 2, one.height() / 2), QColor(Qt::blue));
    // Rows run from 0 to 2, so row 3 yields a null image.
    EXPECT_TRUE(table.imageForRow(3).isNull());

    // Several rows: the owner's picture at 80 % with a count badge in its top right corner.
    recorder.dragPicture = QImage(120, 60, QImage::Format_ARGB32);
    recorder.dragPicture.fill(Qt::green);
    const QImage three = table.dragImageForRows({0, 1, 2});
    ASSERT_EQ(three.size(), QSize(120, 60));
    // 80 % of 255 is 204. The point lies at the bottom left, away from the badge, and its green
    // stays 255 because only the alpha is reduced.
    EXPECT_NEAR(three.pixelColor(10, 50).alpha(), 204, 2);
    EXPECT_EQ(three.pixelColor(10, 50).green(), 255);
    // The picture alone would give red 0 and green 255 here. Either a lower green or a higher red
    // shows that something was painted over it, whether the point meets the badge's ground or its
    // text.
    const QColor badge = three.pixelColor(120 - 12, 11);
    EXPECT_TRUE(badge.green() < 200 || badge.red() > 100) << badge.name().toStdString();
}

TEST_F(CustomTable, CheckCellTogglesSelectionAndState)
{
    auto *check = new TableViewCheckCell(&table);
    table.setItemDelegateForColumn(1, check);
    for (int i = 0; i < 3; ++i) {
        model.item(i, 1)->setCheckable(true);
        model.item(i, 1)->setCheckState(Qt::Unchecked);
    }
    // Row 0 is selected beforehand to show that a click in the check cell adds row 2 or takes it
    // out, where a plain click elsewhere could replace the selection.
    select({0});
    const QPoint p(table.columnViewportPosition(1) + 10, rowPoint(2).y());
    click(table.viewport(), p);
    EXPECT_EQ(table.selectedRowList(), (QList<int> {0, 2}));
    EXPECT_EQ(model.item(2, 1)->checkState(), Qt::Checked);
    click(table.viewport(), p);
    EXPECT_EQ(table.selectedRowList(), QList<int> {0});
    EXPECT_EQ(model.item(2, 1)->checkState(), Qt::Unchecked);
    // The mixed state shows the checked picture.
    EXPECT_EQ(TableViewCheckCell::sliceNameForState(Qt::PartiallyChecked),
              TableViewCheckCell::sliceNameForState(Qt::Checked));
}

TEST_F(CustomTable, OperationCellSendsItsActionOnReleaseAnywhere)
{
    auto *operation = new TLOperationCell(&table);
    operation->setHidden(false);
    table.setItemDelegateForColumn(1, operation);
    QSignalSpy clicked(operation, &TLOperationCell::clicked);
    const QRect cell = table.visualRect(model.index(1, 1));
    const QRectF image = operation->imageRect(cell, model.index(1, 1));
    // With an empty rectangle the press below would have no image to land on, so the test stops
    // here.
    ASSERT_FALSE(image.isEmpty());
    sendMouse(table.viewport(), QEvent::MouseButtonPress, image.center());
    // Released near the bottom left corner of the viewport, outside the pressed cell. The signal
    // must still carry the index of row 1, where the press took place.
    sendMouse(table.viewport(), QEvent::MouseButtonRelease, QPointF(5, table.viewport()->height() - 2));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toModelIndex().row(), 1);
    // A hidden cell is not pressed.
    operation->setHidden(true);
    click(table.viewport(), image.center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST(HoverRow, SelectionWinsOverThePointerAndTheHoverIsAWeakerTint)
{
    const QColor selection = ThemeColor::rowSelectedColor().resolvedThemeColor();
    struct Case
    {
        bool selected, inside, highlightNone;
        QColor expected;
    };
    // Fully transparent: the expected result wherever no fill is painted.
    const QColor clear(0, 0, 0, 0);
    // Selected and inside gives the selection colour, not a mix of both. The last case shows that
    // highlightNone suppresses the fill even for a selected row.
    const Case cases[] = {
        {false, false, false, clear},   {true, false, false, selection},
        {true, true, false, selection}, {false, true, false, ThemeColor::rowHoverColor().resolvedThemeColor()},
        {true, false, true, clear},
    };
    for (const Case &c : cases) {
        HoverTableRowView row;
        row.setMouseInside(c.inside);
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        row.paint(p, QRectF(0, 0, 20, 10), c.selected, c.highlightNone);
        p.end();
        // Compared premultiplied: a translucent fill rounds its colour channels.
        const QColor got = image.pixelColor(10, 4);
        // Multiplying by alpha makes the colour of a fully transparent pixel count as 0, whatever
        // its channels hold.
        for (auto channel : {&QColor::redF, &QColor::greenF, &QColor::blueF})
            EXPECT_NEAR((got.*channel)() * got.alphaF(), (c.expected.*channel)() * c.expected.alphaF(), 0.02)
                << c.selected << c.inside << c.highlightNone;
        EXPECT_NEAR(got.alphaF(), c.expected.alphaF(), 0.01) << c.selected << c.inside << c.highlightNone;
    }
    EXPECT_LT(ThemeColor::rowHoverColor().resolvedThemeColor().alphaF(), 0.5);
    // rgb() leaves the alpha out, so this compares the base colour alone; the difference in
    // strength is the check before it.
    EXPECT_EQ(ThemeColor::rowHoverColor().resolvedThemeColor().rgb(), selection.rgb());
}

TEST(HeaderCell, DividerHighlightAndLineStyles)
{
    // Each call starts from a fresh black image, and the empty title leaves the middle free for
    // measuring the face colour.
    auto draw = [](const ZQTableViewHeaderCell &cell, bool highlighted) {
        QImage image(100, 30, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        cell.drawWithFrame(p, QRectF(0, 0, 100, 30), QString(), highlighted, std::nullopt);
        return image;
    };
    ZQTableViewHeaderCell cell;
    EXPECT_EQ(draw(cell, false).pixelColor(50, 15), ThemeColor::headerCellColor().resolvedThemeColor());
    // Highlighted: darkened by 10 % black.
    const int face = ThemeColor::headerCellColor().resolvedThemeColor().red();
    // Black at 10 % leaves nine tenths of each channel: a red of 200 would become 180. The
    // tolerance of 2 absorbs rounding.
    EXPECT_NEAR(draw(cell, true).pixelColor(50, 15).red(), face * 0.9, 2);
    // The divider at the right edge.
    EXPECT_EQ(draw(cell, false).pixelColor(99, 15), ThemeColor::headerCellDividerColor().resolvedThemeColor());

    cell.setDrawDivider(false);
    cell.setDrawBottomLine(true);
    const QImage lines = draw(cell, true);
    EXPECT_EQ(lines.pixelColor(50, 15),
              ThemeColor::headerCellColor().resolvedThemeColor()); // no highlight in this style
    // Rows 0 and 29 are the first and last of the 30 pixel high cell, so this style draws a line
    // at the top as well as at the bottom.
    EXPECT_NE(lines.pixelColor(50, 0), ThemeColor::headerCellColor().resolvedThemeColor());
    EXPECT_NE(lines.pixelColor(50, 29), ThemeColor::headerCellColor().resolvedThemeColor());
    EXPECT_EQ(ZQTableViewHeaderCell::sortIndicatorSliceName(Qt::AscendingOrder),
              QStringLiteral("RedArrow_Btn_Normal_"));
    EXPECT_EQ(ZQTableViewHeaderCell::sortIndicatorSliceName(Qt::DescendingOrder),
              QStringLiteral("IncArrow_Btn_Normal_"));
}
