// The conversion list on screen (offscreen platform): rows, the context menu, keys, drag and drop.
#include "ConvertingListView.h"
#include "CMMenu.h"
#include "ConvertRowActionOpener.h"
#include "ConvertTestSupport.h"
#include "ConverterStatus.h"
#include "ConverterTableView.h"
#include "ConverterTableViewModel.h"
#include "StandInRowWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

using namespace ConvertTestSupport;

namespace {

class ConvertingListViewTest : public ConvertFixture
{
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        list = std::make_unique<ConvertingViewCtrl>();
        list->setDialogs(&dialogs);
        list->setFinishedSoundPlayer([] {});
        view = std::make_unique<ConvertingListView>(*list);
        view->setRowFactory([this](const MediaItemViewCtrPtr &row, QWidget *parent) -> QWidget * {
            ++made;
            return new StandInRowWidget(row, parent);
        });
        view->resize(700, 480);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        list.reset();
        ConvertFixture::TearDown();
    }

    ConverterTableView &table() const { return *view->tableView(); }
    void add(int count)
    {
        IM_MediaItemList items;
        for (int i = 0; i < count; ++i)
            items << fakeItem(QStringLiteral("/src/%1.mp4").arg(QChar(u'a' + i)));
        list->addMediaFiles(items);
        QCoreApplication::processEvents();
    }
    MediaItemViewCtr &row(int index) { return *list->getMediaNodeArray().at(index); }
    std::shared_ptr<FakeConvertTask> taskOf(int index)
    {
        return std::dynamic_pointer_cast<FakeConvertTask>(row(index).converterItem());
    }
    StandInRowWidget *widget(int index) const { return qobject_cast<StandInRowWidget *>(table().rowWidget(index)); }
    QPoint pointInRow(int index) const
    {
        const QRect frame(0, table().rowViewportPosition(index), table().viewport()->width(), table().rowHeight(index));
        return frame.center();
    }
    void rightClick(const QPoint &point)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, table().viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(table().viewport(), &event);
    }
    CMMenuItem *menuItem(const char *title) const
    {
        return view->contextMenu() ? view->contextMenu()->itemWithTitle(QString::fromUtf8(title)) : nullptr;
    }
    // Sends a whole drag (enter, move, drop) to a point of the table; whether the drop was taken.
    bool drop(const QMimeData &data, const QPoint &point, Qt::DropAction action)
    {
        QDragEnterEvent enter(point, action, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table().viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(point, action, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table().viewport(), &move);
        QDropEvent dropped(QPointF(point), action, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table().viewport(), &dropped);
        return dropped.isAccepted();
    }

    FakeConvertTaskFactory factory;
    ScriptedDialogs dialogs;
    std::unique_ptr<ConvertingViewCtrl> list;
    std::unique_ptr<ConvertingListView> view;
    int made = 0;
};

TEST_F(ConvertingListViewTest, ThreeGeneratedFilesShowAsRowsInOrder)
{
    // The empty list's look covers the whole list, however late it got its size.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->emptyView()->isVisible());
    EXPECT_EQ(view->emptyView()->geometry(), table().viewport()->rect());
    EXPECT_TRUE(view->emptyView()->rect().contains(view->addFilesButton()->geometry()));
    EXPECT_EQ(view->addFilesButton()->accessibleName(), QStringLiteral("Add Files"));

    const QStringList paths = {clip(1.0, QStringLiteral("list-a.mp4")), clip(1.0, QStringLiteral("list-b.mp4")),
                               clip(1.0, QStringLiteral("list-c.mp4"))};
    list->loaderDragFiles(paths);
    ASSERT_TRUE(waitFor([&] { return list->getMediaNodeArray().size() == 3 && !table().hasPendingRowWidgets(); }));
    QCoreApplication::processEvents();

    EXPECT_FALSE(view->emptyView()->isVisible());
    ASSERT_EQ(table().model()->rowCount(), 3);
    int previousTop = -1;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString title = QStringLiteral("list-%1").arg(QChar(u'a' + i));
        EXPECT_EQ(row(i).displayName(), title);
        EXPECT_EQ(table().model()->index(i, 0).data().toString(), title);
        StandInRowWidget *rowWidget = widget(i);
        ASSERT_TRUE(rowWidget);
        EXPECT_EQ(rowWidget->row(), &row(i));
        EXPECT_TRUE(rowWidget->isVisible());
        EXPECT_GT(rowWidget->geometry().top(), previousTop);
        EXPECT_EQ(rowWidget->height(), 90); // the row widget's own height is the rows' height
        previousTop = rowWidget->geometry().top();
        // The last row added is the selected one, and its widget shows it.
        EXPECT_EQ(rowWidget->selected, i == 2);
    }
    // A screen reader finds the list and, in it, each row's widget with its controls (the conversion
    // rows' names and controls: RowAccessibilityTest).
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&table());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::List);
    ASSERT_EQ(accessible->childCount(), 3);
    ASSERT_TRUE(accessible->child(1));
    EXPECT_EQ(accessible->child(1)->object(), widget(1));
}

TEST_F(ConvertingListViewTest, RightClickSelectsAndTheMenuFollowsTheRowsState)
{
    rightClick(QPoint(20, 20));
    EXPECT_FALSE(view->contextMenu()); // an empty list has no menu

    add(4);
    rightClick(pointInRow(1));
    EXPECT_EQ(list->selectedRows(), QList<int> {1});
    ASSERT_TRUE(view->contextMenu() && view->contextMenu()->isOpen());
    ASSERT_TRUE(menuItem("Convert") && menuItem("Pause") && menuItem("Resume"));
    EXPECT_TRUE(menuItem("Convert")->isEnabled());
    EXPECT_FALSE(menuItem("Pause")->isEnabled());
    menuItem("Convert")->performAction();
    ASSERT_TRUE(taskOf(1));
    EXPECT_FALSE(taskOf(0));
    taskOf(1)->fakeStart();

    rightClick(pointInRow(1));
    EXPECT_FALSE(menuItem("Convert")->isEnabled());
    EXPECT_TRUE(menuItem("Pause")->isEnabled());
    EXPECT_FALSE(menuItem("Resume")->isEnabled());
    menuItem("Pause")->performAction();
    EXPECT_EQ(taskOf(1)->pauseCount, 1);
    EXPECT_EQ(row(1).converterStatus(), ConverterStatus::Paused);

    rightClick(pointInRow(1));
    EXPECT_FALSE(menuItem("Pause")->isEnabled());
    EXPECT_TRUE(menuItem("Resume")->isEnabled());
    menuItem("Resume")->performAction();
    EXPECT_EQ(taskOf(1)->resumeCount, 1);
    EXPECT_EQ(row(1).converterStatus(), ConverterStatus::Converting);

    // Removing the running row asks, cancels its task and the row leaves.
    const auto task = taskOf(1);
    dialogs.questionAnswers = {1};
    rightClick(pointInRow(1));
    menuItem("Remove")->performAction();
    EXPECT_EQ(task->cancelCount, 1);
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d")}));
}

TEST_F(ConvertingListViewTest, RightClickKeepsASelectionItBelongsTo)
{
    add(4);
    table().selectRows({0, 1, 2});
    EXPECT_EQ(list->selectedRows(), (QList<int> {0, 1, 2}));
    rightClick(pointInRow(1));
    EXPECT_EQ(list->selectedRows(), (QList<int> {0, 1, 2}));
    EXPECT_TRUE(widget(0)->selected && widget(2)->selected);
    rightClick(pointInRow(3));
    EXPECT_EQ(list->selectedRows(), QList<int> {3});
    EXPECT_FALSE(widget(0)->selected);

    // Below the last row: nothing is selected, and the menu's row actions act on nothing.
    rightClick(QPoint(20, table().rowViewportPosition(3) + table().rowHeight(3) + 10));
    EXPECT_TRUE(list->selectedRows().isEmpty());
    ASSERT_TRUE(menuItem("Remove"));
    menuItem("Remove")->performAction();
    menuItem("Convert")->performAction();
    EXPECT_EQ(list->getMediaNodeArray().size(), 4);
    EXPECT_TRUE(factory.tasks.isEmpty());

    // Renaming asks the row's widget to edit its title.
    list->setSelectedRows({2});
    list->renameSelectItem();
    EXPECT_EQ(widget(2)->renames, 1);
}

TEST_F(ConvertingListViewTest, KeysPostNotificationsOnly)
{
    add(3);
    QStringList posted;
    std::vector<ObserverToken> observers;
    for (const char *name : {"SpaceDownNotification", "DeleteNotification", "UpArrowKeyDown", "DownArrowKeyDown"}) {
        observers.push_back(NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(name), &table(), [&posted](const Notification &n) { posted << n.name; }));
    }
    table().selectRows({1});
    QTest::keyClick(&table(), Qt::Key_Space);
    QTest::keyClick(&table(), Qt::Key_Down);
    QTest::keyClick(&table(), Qt::Key_Up);
    EXPECT_EQ(posted,
              (QStringList {QStringLiteral("SpaceDownNotification"), QStringLiteral("DownArrowKeyDown"),
                            QStringLiteral("UpArrowKeyDown")}));
    EXPECT_EQ(list->selectedRows(), QList<int> {1}); // the arrows move nothing

    // Delete removes the selected (idle) row; Backspace does the same.
    QTest::keyClick(&table(), Qt::Key_Delete);
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("a"), QStringLiteral("c")}));
    QTest::keyClick(&table(), Qt::Key_Backspace);
    EXPECT_EQ(list->getMediaNodeArray().size(), 1);

    // Nothing while a modal window is up.
    posted.clear();
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QApplication::activeModalWidget());
    QTest::keyClick(&table(), Qt::Key_Delete);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(list->getMediaNodeArray().size(), 1);
}

TEST_F(ConvertingListViewTest, DraggingRowsReordersThem)
{
    add(4);
    list->setPlayIndex(2);
    table().selectRows({0, 1});
    std::unique_ptr<QMimeData> data(
        table().model()->mimeData({table().model()->index(0, 0), table().model()->index(1, 0)}));
    ASSERT_TRUE(data);

    // Onto the rows themselves: refused.
    EXPECT_FALSE(drop(*data, pointInRow(1), Qt::MoveAction));
    EXPECT_EQ(titles(*list).join(QString()), QStringLiteral("abcd"));
    // The lower half of the last row is the gap below it.
    const QPoint belowLast = pointInRow(3) + QPoint(0, table().rowHeight(3) / 4);
    EXPECT_EQ(table().dropRowAt(belowLast), 4);
    EXPECT_EQ(table().dropRowAt(pointInRow(3) - QPoint(0, table().rowHeight(3) / 4)), 3);
    ASSERT_TRUE(drop(*data, belowLast, Qt::MoveAction));
    EXPECT_EQ(titles(*list).join(QString()), QStringLiteral("cdab"));
    EXPECT_EQ(list->selectedRows(), (QList<int> {2, 3}));
    EXPECT_EQ(table().selectedRowList(), (QList<int> {2, 3}));
    EXPECT_EQ(list->playIndex(), 0); // still "c"
    // The widgets moved with their rows.
    QCoreApplication::processEvents();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(widget(i)->row(), &row(i));

    // While dragging is off (a run is going), nothing is taken.
    list->setCanDrog(false);
    EXPECT_FALSE(drop(*data, QPoint(5, 5), Qt::MoveAction));
}

TEST_F(ConvertingListViewTest, RowsDroppedOutsideAreDeleted)
{
    add(3);
    table().selectRows({1});
    const QPoint outside = table().mapToGlobal(QPoint(table().width() + 50, 10));
    table().dragEnded(outside, Qt::MoveAction); // somebody took them: they stay
    table().dragEnded(table().mapToGlobal(QPoint(10, 10)), Qt::IgnoreAction); // inside
    EXPECT_EQ(list->getMediaNodeArray().size(), 3);
    table().dragEnded(outside, Qt::IgnoreAction);
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(ConvertingListViewTest, DragPictureShowsTheRowsAndACountForSeveral)
{
    add(3);
    QCoreApplication::processEvents();
    const QSize rowSize(table().viewport()->width(), table().rowHeight(0));
    const QPoint pointer = pointInRow(0) + QPoint(rowSize.width() / 2 - 5, 0);
    QPoint hotSpot;
    const QImage one = table().dragImageForRows({0}, pointer, &hotSpot);
    EXPECT_EQ(one.deviceIndependentSize().toSize(), rowSize);
    EXPECT_EQ(hotSpot, pointer - QPoint(0, table().rowViewportPosition(0)));
    // Several rows: the picture holds them and a badge beside the pointer, past the rows' right edge.
    const QImage three = table().dragImageForRows({0, 1, 2}, pointer, &hotSpot);
    EXPECT_GE(three.deviceIndependentSize().height(), 3 * rowSize.height());
    EXPECT_GT(three.deviceIndependentSize().width(), rowSize.width());
    // Rows 0 and 2: the gap between them is drawn too, so each row stays where it is.
    EXPECT_EQ(table().dragImageForRows({0, 2}, pointInRow(0), nullptr).deviceIndependentSize().height(),
              3 * rowSize.height());
}

TEST_F(ConvertingListViewTest, DroppingFilesAddsRows)
{
    auto loader = std::make_unique<FakeMediaLoader>();
    FakeMediaLoader *fake = loader.get();
    ZQMediaLoader::setDefaultMediaLoader(std::move(loader));
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (const char *name : {"one.mp4", "two.mp4"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile(path).open(QIODevice::WriteOnly);
        fake->setItems(path, {fakeItem(path)});
        urls << QUrl::fromLocalFile(path);
    }
    QMimeData files;
    files.setUrls(urls);
    // The empty list's look lies over the table's viewport and leaves drops to it.
    ASSERT_TRUE(view->emptyView()->isVisible());
    EXPECT_EQ(view->emptyView()->parentWidget(), table().viewport());
    EXPECT_FALSE(view->emptyView()->acceptDrops());
    ASSERT_TRUE(drop(files, view->emptyView()->geometry().center(), Qt::CopyAction));
    ASSERT_TRUE(waitFor([&] { return list->getMediaNodeArray().size() == 2; }, 5000));
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("one"), QStringLiteral("two")}));

    list->setCanDrog(false);
    EXPECT_FALSE(drop(files, QPoint(5, 5), Qt::CopyAction));
}

TEST_F(ConvertingListViewTest, ScrollingALongListGivesTheWidgetsOfRowsLeftBehindToTheRowsComingIntoView)
{
    table().setRowBinder(
        [](QWidget *widget, const MediaItemViewCtrPtr &row) { static_cast<StandInRowWidget *>(widget)->setRow(row); });
    IM_MediaItemList items;
    for (int i = 0; i < 200; ++i)
        items << fakeItem(QStringLiteral("/src/scroll-%1.mp4").arg(i));
    list->addMediaFiles(items);
    ASSERT_TRUE(waitFor([&] { return !list->isInsertingRows() && !table().hasPendingRowWidgets(); }));
    QScrollBar *bar = table().verticalScrollBar();
    const auto settle = [&] {
        return waitFor([&] {
            QCoreApplication::processEvents();
            return !table().hasPendingRowWidgets();
        });
    };
    bar->setValue(0);
    ASSERT_TRUE(settle());
    // A list left alone makes the widgets it needs to be scrolled through, a turn at a time.
    ASSERT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        return !table().isMakingWidgetsAhead();
    }));
    const int madeAtTop = made;

    // Down a page at a time, then back up: every row in view is shown by a widget that shows that row.
    const auto checkRowsInView = [&] {
        const int first = std::max(0, table().rowAt(0));
        int last = table().rowAt(table().viewport()->height() - 1);
        if (last < 0)
            last = int(list->getMediaNodeArray().size()) - 1;
        QSet<QWidget *> seen;
        for (int i = first; i <= last; ++i) {
            StandInRowWidget *shown = widget(i);
            ASSERT_TRUE(shown) << "row " << i;
            EXPECT_EQ(shown->row(), &row(i)) << "row " << i;
            EXPECT_TRUE(shown->isVisible()) << "row " << i;
            EXPECT_EQ(shown->geometry().top(), table().rowViewportPosition(i)) << "row " << i;
            EXPECT_FALSE(seen.contains(shown)) << "row " << i << " shares its widget";
            seen.insert(shown);
        }
    };
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        ASSERT_TRUE(settle());
        checkRowsInView();
    }
    while (bar->value() > 0) {
        bar->setValue(bar->value() - bar->pageStep());
        ASSERT_TRUE(settle());
        checkRowsInView();
    }
    // Going through 200 rows twice made no widget: the rows coming into view were given those of rows
    // left behind.
    EXPECT_EQ(made, madeAtTop);
    EXPECT_LT(made, 30);
    int rebinds = 0;
    for (const auto *stand : table().viewport()->findChildren<StandInRowWidget *>())
        rebinds += stand->rebinds;
    EXPECT_GT(rebinds, 100);
    // A selected row scrolled out and back shows its selection again in whatever widget it got.
    list->setSelectedRows({0});
    bar->setValue(bar->maximum());
    ASSERT_TRUE(settle());
    bar->setValue(0);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(widget(0));
    EXPECT_TRUE(widget(0)->selected);
    ASSERT_TRUE(widget(1));
    EXPECT_FALSE(widget(1)->selected);
}

TEST_F(ConvertingListViewTest, SavingAnEditKeepsTheListWhereTheUserLeftIt)
{
    // The video editor saved its changes to the item it was opened on.
    class SavingEditor : public ConvertRowActionOpener
    {
    public:
        std::optional<IM_MediaItemList> runEffectWindow(int, const IM_MediaItemPtr &item, const IM_MediaItemList &,
                                                        bool) override
        {
            return IM_MediaItemList {item};
        }
    } editor;
    list->setRowActionOpener(&editor);
    add(20);
    ASSERT_TRUE(waitFor([&] { return !list->isInsertingRows() && !table().hasPendingRowWidgets(); }));
    // Loading selected the last row; the user scrolls up to a row in the middle and edits it.
    ASSERT_EQ(list->selectedRows(), QList<int>({19}));
    QScrollBar *bar = table().verticalScrollBar();
    const auto settle = [&] {
        return waitFor([&] {
            QCoreApplication::processEvents();
            return !table().hasPendingRowWidgets();
        });
    };
    table().scrollTo(table().model()->index(10, 0), QAbstractItemView::PositionAtTop);
    ASSERT_TRUE(settle());
    const int scrolled = bar->value();
    const int top = table().rowViewportPosition(10);
    ASSERT_GT(scrolled, 0);
    ASSERT_LT(scrolled, bar->maximum());

    for (const int type : {1, 2, 3}) {
        list->mediaItemwillEditType(row(10), type);
        ASSERT_TRUE(settle());
        EXPECT_EQ(bar->value(), scrolled) << "editor page " << type;
        EXPECT_EQ(table().rowViewportPosition(10), top) << "editor page " << type;
        ASSERT_TRUE(widget(10)) << "editor page " << type;
        EXPECT_TRUE(widget(10)->isVisible()) << "editor page " << type;
        EXPECT_EQ(list->selectedRows(), QList<int>({19})) << "editor page " << type;
    }

    // A selection the list makes still brings its row into view.
    list->setSelectedRows({0});
    ASSERT_TRUE(settle());
    EXPECT_EQ(bar->value(), 0);
    list->setSelectedRows({19});
    ASSERT_TRUE(settle());
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ConvertingListViewTest, AnEmptyListShownMakesRowWidgetsAheadAndTheFirstRowsTakeThem)
{
    int given = 0;
    view->setRowBinder([&given](QWidget *widget, const MediaItemViewCtrPtr &row) {
        static_cast<StandInRowWidget *>(widget)->setRow(row);
        ++given;
    });
    // Made while nothing happens, kept hidden.
    ASSERT_TRUE(waitFor([&] { return made >= 3; }, 30000));
    for (const auto *stand : table().viewport()->findChildren<StandInRowWidget *>())
        EXPECT_FALSE(stand->isVisible());
    const int madeBefore = made;
    add(3);
    ASSERT_TRUE(waitFor([&] { return !list->isInsertingRows() && !table().hasPendingRowWidgets(); }));
    // The rows took widgets made before they came: none was made for them.
    EXPECT_EQ(made, madeBefore);
    EXPECT_EQ(given, 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(widget(i)) << "row " << i;
        EXPECT_EQ(widget(i)->row(), &row(i)) << "row " << i;
        EXPECT_TRUE(widget(i)->isVisible()) << "row " << i;
        EXPECT_EQ(widget(i)->geometry().top(), table().rowViewportPosition(i)) << "row " << i;
    }
}

TEST_F(ConvertingListViewTest, ALongListLoadsWithoutAStall)
{
    // A list of its own, so that the clock starts before the widgets hear of the new rows.
    ConvertingViewCtrl longList;
    QElapsedTimer clock;
    qint64 logicMs = -1;
    QObject::connect(&longList, &ConvertingViewCtrl::rowsRefreshed, &longList, [&] {
        if (logicMs < 0)
            logicMs = clock.elapsed();
    });
    ConvertingListView longView(longList);
    longView.setRowFactory(
        [](const MediaItemViewCtrPtr &row, QWidget *parent) -> QWidget * { return new StandInRowWidget(row, parent); });
    longView.resize(700, 480);
    longView.show();
    ConverterTableView &longTable = *longView.tableView();

    IM_MediaItemList items;
    for (int i = 0; i < 500; ++i)
        items << fakeItem(QStringLiteral("/src/long-%1.mp4").arg(i));
    clock.start();
    longList.addMediaFiles(items);
    const qint64 widgetsMs = clock.elapsed() - logicMs;
    const qsizetype rowsInFirstTurn = longList.getMediaNodeArray().size();
    // The list inserts its rows over several turns; the table makes widgets as they come. What keeps the
    // window responsive is that no turn does work for every row: the rows arrive in several turns and no
    // turn makes more than the widgets near the visible part. The times are printed for a reader; the
    // benchmark holds the timing goals, which a loaded machine would stretch here.
    qint64 longestTurn = 0;
    int turns = 0;
    int mostWidgets = longTable.rowWidgetCount();
    while (longList.isInsertingRows() || longTable.hasPendingRowWidgets()) {
        clock.restart();
        QCoreApplication::processEvents();
        longestTurn = std::max(longestTurn, clock.elapsed());
        mostWidgets = std::max(mostWidgets, longTable.rowWidgetCount());
        ++turns;
    }
    std::cout << "500 rows: list " << logicMs << " ms, table " << widgetsMs << " ms, longest later turn " << longestTurn
              << " ms over " << turns << " turns, " << longTable.rowWidgetCount() << " row widgets\n";
    EXPECT_LT(rowsInFirstTurn, 500);
    EXPECT_EQ(longList.getMediaNodeArray().size(), 500);
    EXPECT_LT(mostWidgets, 40);
    // Only the rows near the visible part have widgets; the last row (selected, scrolled to) has one.
    EXPECT_LT(longTable.rowWidgetCount(), 40);
    EXPECT_TRUE(longTable.rowWidget(499));
    longTable.verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(longTable.rowWidget(0));
    EXPECT_FALSE(longTable.rowWidget(499));
    EXPECT_LT(longTable.rowWidgetCount(), 40);
}

} // namespace
