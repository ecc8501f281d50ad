#include "AccessibleMenuItems.h"
#include "ConvertTestSupport.h"
#include "ConverteredListView.h"
#include "DownloadedActionViewCtrl.h"
#include "DownloadedItemViewCtrl.h"
#include "FinishedListModel.h"
#include "FinishedListTestSupport.h"
#include "NotificationCenter.h"
#include "SkinButton.h"
#include "SpecialFiles.h"
#include "RecordingThumbnailCenter.h"
#include "ThumbnailCenter.h"
#include "ThumbnailImageCache.h"
#include "ZQCustomTableView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace FinishedListTestSupport;
using ConvertTestSupport::ScriptedDialogs;

namespace {

class ConvertedListViewTest : public FinishedListTest
{
protected:
    // The list of three on screen (offscreen), with the page's search field and state line.
    void open(const QList<Entry> &entries)
    {
        list = listOf(entries);
        list->setDialogs(&dialogs);
        view = std::make_unique<ConverteredListView>(*list);
        view->setDialogs(&dialogs);
        view->setSearchFeild(&search);
        view->setStateInfoLable(&state);
        view->resize(900, 400);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    QList<Entry> three() const
    {
        return {{QStringLiteral("alpha.mp4"), QColor(220, 30, 30)},
                {QStringLiteral("Beta Holiday.mkv"), QColor(30, 200, 30), 75, 1080},
                {QStringLiteral("gamma.mp4"), QColor(30, 30, 220)}};
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            titles << view->model()->index(row, 0).data().toString();
        return titles;
    }
    void select(int row)
    {
        view->tableView()->selectRow(row);
        view->validateMenu();
    }
    // The colour at the middle of a row's thumbnail box, as the table draws it.
    QColor thumbnailColour(int row)
    {
        const QImage shot = view->tableView()->viewport()->grab().toImage();
        const QPoint centre(28 + 63, view->tableView()->rowViewportPosition(row) + 6 + 35);
        return shot.pixelColor(centre * shot.devicePixelRatio());
    }

    ScriptedDialogs dialogs;
    QLineEdit search;
    QLabel state;
    std::unique_ptr<ConverteredViewCtrl> list;
    std::unique_ptr<ConverteredListView> view;
};

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
        && std::abs(a.blue() - b.blue()) < 12;
}

} // namespace

TEST_F(ConvertedListViewTest, ShowsOneRowPerEntryWithTitleDetailsAndThumbnail)
{
    open(three());
    EXPECT_EQ(shownTitles(),
              (QStringList {QStringLiteral("alpha"), QStringLiteral("Beta Holiday"), QStringLiteral("gamma")}));
    EXPECT_EQ(state.text(), QStringLiteral("3 items"));
    EXPECT_EQ(view->model()->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("00:01:15, 1.5 KB, MKV, 1080p"));
    EXPECT_TRUE(view->tableView()->emptyRowImage().isNull());

    // Thumbnails are read in the background; every row then shows its own picture.
    const QList<QColor> colours {QColor(220, 30, 30), QColor(30, 200, 30), QColor(30, 30, 220)};
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int row = 0; row < 3; ++row) {
                if (!near(thumbnailColour(row), colours[row]))
                    return false;
            }
            return true;
        },
        5000))
        << thumbnailColour(0).name().toStdString();

    // The row under the mouse is live: the same details, with its play button and strip.
    view->showActionViewForRow(1);
    const DownloadedItemViewCtrl *live = view->liveRow();
    ASSERT_TRUE(live->isVisible());
    EXPECT_EQ(live->geometry().top(), view->tableView()->rowViewportPosition(1));
    EXPECT_EQ(live->look().title, QStringLiteral("Beta Holiday"));
    EXPECT_EQ(live->look().timeText, QStringLiteral("00:01:15"));
    EXPECT_EQ(live->look().typeText, QStringLiteral("MKV"));
    EXPECT_EQ(live->look().resolutionText, QStringLiteral("1080p"));
    EXPECT_FALSE(live->isDefaultThumbnail());
    EXPECT_TRUE(view->playButton()->isVisible());
    EXPECT_TRUE(view->actionView()->isVisible());
    // In this list the strip offers Delete only.
    EXPECT_TRUE(view->actionView()->deleteButton()->isVisible());
    EXPECT_FALSE(view->actionView()->converterButton()->isVisible());
    EXPECT_FALSE(view->actionView()->transferButton()->isVisible());
    view->showActionViewForRow(-1);
    EXPECT_FALSE(live->isVisible());
}

// An entry whose picture was set aside (a FIFO lay in its place) or is gone gets a new one, asked for
// once the list is read, and its row shows it as it lands, under the name the old one had.
TEST_F(ConvertedListViewTest, AnEntrysPictureSetAsideIsMadeAgainAndShown)
{
    RecordingThumbnailCenter &pictures = installRecordingThumbnails();
    const auto restore = qScopeGuard([] { ThumbnailCenter::setDefaultThumbnailCenter(nullptr); });

    const QString laid = ConverteredViewCtrl::thumbnailFolder() + QStringLiteral("/alpha.png");
    const QString gone = ConverteredViewCtrl::thumbnailFolder() + QStringLiteral("/gamma.png");
    ASSERT_TRUE(makeSpecialFile(laid, SpecialFile::Fifo));
    QList<std::shared_ptr<DownloadedItem>> records {record({QStringLiteral("alpha.mp4")}),
                                                    record({QStringLiteral("gamma.mp4")}),
                                                    record({QStringLiteral("beta.mp4"), QColor(30, 200, 30)})};
    records[0]->setThumbnailPath(laid);
    records[1]->setThumbnailPath(gone);
    ASSERT_TRUE(FinishedListFiles::writeList(records));
    list = std::make_unique<ConverteredViewCtrl>();
    list->loadFinishItem();
    list->setDialogs(&dialogs);
    view = std::make_unique<ConverteredListView>(*list);
    view->resize(900, 400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.requested.size() >= 2; }, 20000));
    QStringList requested = pictures.requested;
    requested.sort();
    EXPECT_EQ(requested, (QStringList {records[0]->filePath(), records[1]->filePath()}));
    EXPECT_EQ(setAsideBeside(laid).size(), 1);
    // The rows looked for their pictures and found none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return near(thumbnailColour(2), QColor(30, 200, 30)); }, 20000));
    for (const QString &path : {laid, gone}) {
        EXPECT_TRUE(view->thumbnails()->image(path).isNull());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->thumbnails()->isLoading(path); }, 20000));
    }

    // The new pictures take the names the entries keep; the rows, which found no picture there, show them.
    const QColor colours[] = {QColor(220, 30, 30), QColor(30, 30, 220)};
    for (int i = 0; i < 2; ++i) {
        QImage made(240, 135, QImage::Format_RGB32);
        made.fill(colours[i]);
        pictures.picture = files.filePath(QStringLiteral("made/") + QFileInfo(records[i]->thumbnailPath()).fileName());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(pictures.picture).absolutePath()));
        ASSERT_TRUE(made.save(pictures.picture));
        list->onThumbnailEnd(records[i]->filePath(), 1.0, -1);
    }
    for (int row = 0; row < 2; ++row) {
        const QString file = ConverteredViewCtrl::recordOf(list->mediaItemArray().at(row))->filePath();
        const int index = file == records[0]->filePath() ? 0 : 1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return near(thumbnailColour(row), colours[index]); }, 20000))
            << row << " " << thumbnailColour(row).name().toStdString();
    }
    EXPECT_TRUE(isOwnRegularFile(laid));
    EXPECT_TRUE(isOwnRegularFile(gone));
}

TEST_F(ConvertedListViewTest, AnEmptyListShowsTheIllustration)
{
    open({});
    EXPECT_EQ(view->model()->rowCount(), 0);
    EXPECT_FALSE(view->tableView()->emptyRowImage().isNull());
    EXPECT_TRUE(state.text().isEmpty());
}

TEST_F(ConvertedListViewTest, SearchNarrowsAndClears)
{
    open(three());
    search.setText(QStringLiteral("  HOLIDAY "));
    EXPECT_EQ(shownTitles(), QStringList {QStringLiteral("Beta Holiday")});
    EXPECT_EQ(state.text(), QStringLiteral("1 item"));
    search.setText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(shownTitles().isEmpty());
    EXPECT_TRUE(state.text().isEmpty());
    // A search without results is not an empty list: no illustration.
    EXPECT_TRUE(view->tableView()->emptyRowImage().isNull());
    search.clear();
    EXPECT_EQ(shownTitles().size(), 3);
    EXPECT_EQ(state.text(), QStringLiteral("3 items"));
}

TEST_F(ConvertedListViewTest, RenameInPlace)
{
    open(three());
    struct Case
    {
        const char *what;
        QString typed;
        Qt::Key end;
        QString fileAfter; // the file name on disk afterwards
        int warnings;
    };
    const Case cases[] = {
        {"Return renames the file", QStringLiteral("renamed one"), Qt::Key_Return, QStringLiteral("renamed one.mp4"),
         0},
        {"Escape keeps the name", QStringLiteral("never"), Qt::Key_Escape, QStringLiteral("renamed one.mp4"), 0},
        {"a bad name is refused", QStringLiteral("bad:name"), Qt::Key_Return, QStringLiteral("renamed one.mp4"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        select(0);
        view->renameTitle();
        QLineEdit *field = view->liveRow()->getTitleTxtField();
        ASSERT_TRUE(view->liveRow()->isEditingTitle());
        ASSERT_TRUE(field->isVisible());
        EXPECT_EQ(view->liveRowIndex(), 0);
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, c.end);
        EXPECT_FALSE(view->liveRow()->isEditingTitle());
        const auto record = ConverteredViewCtrl::recordOf(list->displayItemArray().first());
        EXPECT_EQ(QFileInfo(record->filePath()).fileName(), c.fileAfter);
        EXPECT_TRUE(QFile::exists(record->filePath()));
        EXPECT_EQ(shownTitles().first(), QFileInfo(c.fileAfter).completeBaseName());
        EXPECT_EQ(dialogs.warnings.size(), c.warnings);
    }
}

TEST_F(ConvertedListViewTest, DeleteAsksAndRemovesTheEntryNotTheFile)
{
    open(three());
    const QString beta = ConverteredViewCtrl::recordOf(list->displayItemArray().at(1))->filePath();
    view->showActionViewForRow(1);

    dialogs.confirmDelete = false;
    QTest::mouseClick(view->actionView()->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.confirmDeleteCalls, 1);
    EXPECT_EQ(shownTitles().size(), 3);

    dialogs.confirmDelete = true;
    QTest::mouseClick(view->actionView()->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.confirmDeleteCalls, 2);
    EXPECT_EQ(shownTitles(), (QStringList {QStringLiteral("alpha"), QStringLiteral("gamma")}));
    EXPECT_EQ(state.text(), QStringLiteral("2 items"));
    EXPECT_TRUE(QFile::exists(beta));

    // The Delete key removes the selected rows, after asking.
    select(0);
    QTest::keyClick(view->tableView(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.confirmDeleteCalls, 3);
    EXPECT_EQ(shownTitles(), QStringList {QStringLiteral("gamma")});

    // Delete All from the menu empties the list and brings the illustration back.
    select(0);
    ASSERT_TRUE(view->menuAction(QStringLiteral("Delete All"))->isEnabled());
    view->menuAction(QStringLiteral("Delete All"))->trigger();
    EXPECT_TRUE(shownTitles().isEmpty());
    EXPECT_FALSE(view->tableView()->emptyRowImage().isNull());
    list->waitForSaves();
}

// The row's buttons and the menu reach the list's operations.
TEST_F(ConvertedListViewTest, ButtonsAndMenuReachTheList)
{
    open(three());
    QStringList played, revealed;
    view->showActionViewForRow(2);
    // No player window yet: the user is told so.
    QTest::mouseClick(view->playButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first(), QStringLiteral("The player is not available yet."));
    EXPECT_EQ(list->playingIndex(), 2);
    EXPECT_EQ(view->tableView()->playIndex(), 2);

    list->setPlayer([&](const QString &path, const QStringList &) { played << QFileInfo(path).fileName(); });
    list->setRevealer([&](const QString &path) { revealed << QFileInfo(path).fileName(); });
    QTest::mouseClick(view->playButton(), Qt::LeftButton);
    QTest::mouseClick(view->liveRow()->showFinderButton(), Qt::LeftButton);
    select(1);
    view->menuAction(QStringLiteral("Play"))->trigger();
    view->menuAction(QStringLiteral("Show in Finder"))->trigger();
    EXPECT_EQ(played, (QStringList {QStringLiteral("gamma.mp4"), QStringLiteral("Beta Holiday.mkv")}));
    EXPECT_EQ(revealed, (QStringList {QStringLiteral("gamma.mp4"), QStringLiteral("Beta Holiday.mkv")}));

    // The menu follows the selection: nothing without one, no Show in Finder for several.
    view->tableView()->clearSelection();
    view->validateMenu();
    for (const char *title : {"Play", "Rename", "Delete", "Delete All", "Clear Invalid Files", "Show in Finder"})
        EXPECT_FALSE(view->menuAction(QString::fromLatin1(title))->isEnabled()) << title;
    view->tableView()->selectAll();
    view->validateMenu();
    EXPECT_TRUE(view->menuAction(QStringLiteral("Play"))->isEnabled());
    EXPECT_FALSE(view->menuAction(QStringLiteral("Show in Finder"))->isEnabled());

    // Add to Transfer List hands the selected records to the Transfer page.
    QVariantList sent;
    const ObserverToken observer = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("AddToTransferNotification"), nullptr,
        [&](const Notification &n) { sent = n.userInfo.value(QStringLiteral("Items")).toList(); });
    QAction *transfer = view->menuAction(QStringLiteral("Add to Transfer List"));
    ASSERT_NE(transfer, nullptr);
    ASSERT_TRUE(transfer->isEnabled());
    transfer->trigger();
    EXPECT_EQ(sent.size(), 3);

    // Clear Invalid Files drops the entries whose file is gone, after asking.
    ASSERT_TRUE(QFile::remove(ConverteredViewCtrl::recordOf(list->displayItemArray().first())->filePath()));
    dialogs.questionAnswers = {2};
    view->menuAction(QStringLiteral("Clear Invalid Files"))->trigger();
    EXPECT_EQ(shownTitles(), (QStringList {QStringLiteral("Beta Holiday"), QStringLiteral("gamma")}));
    list->waitForSaves();
}

// The rows are drawn and their menu is a pop-up: assistive tools find each row as a list item named
// by its file, select it by pressing it, open its menu, and press the menu's entries found under it,
// which act on the row as a right click and a choice in the menu do.
TEST_F(ConvertedListViewTest, RowsAndTheirMenusAreFoundAndPressedOverAccessibility)
{
    open(three());
    QStringList revealed;
    list->setRevealer([&](const QString &path) { revealed << QFileInfo(path).fileName(); });
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(view->tableView());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::List);
    QHash<QString, QAccessibleInterface *> rows;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface *child = face->child(i);
        if (child && child->role() == QAccessible::ListItem) {
            rows.insert(child->text(QAccessible::Name), child);
            EXPECT_EQ(face->indexOfChild(child), i);
            EXPECT_EQ(child->parent(), face);
        }
    }
    ASSERT_EQ(rows.keys().size(), 3);
    const auto entryOf = [](QAccessibleInterface *row, const QString &name) {
        QAccessibleInterface *entry = accessibleMenuItem(row, name);
        if (entry) {
            EXPECT_EQ(entry->parent(), row);
        }
        return entry;
    };
    const auto selectedRows = [&] { return view->tableView()->selectedRowList(); };

    QAccessibleInterface *gamma = rows.value(QStringLiteral("gamma"));
    ASSERT_NE(gamma, nullptr);
    ASSERT_EQ(gamma->actionInterface()->actionNames(),
              (QStringList {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()}));
    gamma->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRows() == QList<int> {2}; }, 5000));
    EXPECT_TRUE(gamma->state().selected);

    // An entry of another row selects that row as a right click does, and runs for it. Entries are
    // named as the menu shows them.
    QAccessibleInterface *reveal
        = entryOf(rows.value(QStringLiteral("Beta Holiday")), QStringLiteral("Show in Folder"));
    ASSERT_NE(reveal, nullptr);
    reveal->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !revealed.isEmpty(); }, 5000));
    EXPECT_EQ(revealed, QStringList {QStringLiteral("Beta Holiday.mkv")});
    EXPECT_EQ(selectedRows(), QList<int> {1});
    EXPECT_FALSE(view->contextMenu()->isVisible());

    // Show Menu opens the row's menu over it, as a right click.
    rows.value(QStringLiteral("alpha"))->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->contextMenu()->isVisible(); }, 5000));
    EXPECT_EQ(selectedRows(), QList<int> {0});
    view->contextMenu()->hide();

    // Rename starts editing the row's title in place, with the menu left shut: a menu flashed open
    // and shut would take the focus from the title field and end the editing.
    QSignalSpy opened(view->contextMenu(), &QMenu::aboutToShow);
    QAccessibleInterface *rename = entryOf(rows.value(QStringLiteral("gamma")), QStringLiteral("Rename"));
    ASSERT_NE(rename, nullptr);
    rename->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->liveRow()->isEditingTitle(); }, 5000));
    EXPECT_EQ(view->liveRowIndex(), 2);
    EXPECT_EQ(selectedRows(), QList<int> {2});
    EXPECT_EQ(opened.count(), 0);
    QTest::keyClick(view->liveRow()->getTitleTxtField(), Qt::Key_Escape);
    EXPECT_FALSE(view->liveRow()->isEditingTitle());
}

// Screen readers find every control of the live row by role and name, and can press it.
TEST_F(ConvertedListViewTest, EveryControlHasAnAccessibleName)
{
    open(three());
    view->showActionViewForRow(0);
    view->actionView()->displayWithConvertering(); // every strip button at least once
    view->actionView()->displayWithDownloaed();
    QList<QWidget *> controls {view->tableView(), &search};
    for (QAbstractButton *button : view->liveRow()->findChildren<QAbstractButton *>())
        controls << button;
    for (QAbstractButton *button : view->actionView()->findChildren<QAbstractButton *>())
        controls << button;
    for (QWidget *control : controls) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty()) << control->metaObject()->className();
        if (qobject_cast<QAbstractButton *>(control)) {
            EXPECT_EQ(face->role(), QAccessible::Button);
            ASSERT_NE(face->actionInterface(), nullptr);
            EXPECT_TRUE(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
    }
    for (QAction *action : view->contextMenu()->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->text().isEmpty());
        }
    }
}
