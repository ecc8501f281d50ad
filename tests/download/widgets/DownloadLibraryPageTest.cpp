// The library side of the Download page, offscreen: finished downloads appear as rows, the context
// menu and its sort submenu, playlist rows, and the download-then-convert switch with its target.

#include "AFSwitchControl.h"
#include "ConvertDialogs.h"
#include "DataBaseManager.h"
#include "DownloadNode.h"
#include "DownloadViewCtrl.h"
#include "DownloadedItem.h"
#include "DownloadedItemViewCtrl.h"
#include "DownloadedListView.h"
#include "DownloadedViewCtrl.h"
#include "DownloadingViewCtr.h"
#include "EncFormatMgr.h"
#include "FakeMediaDownloadTaskDispatcher.h"
#include "FinishedListModel.h"
#include "FormatSelectViewCtrl.h"
#include "FormatSelector.h"
#include "KeyedArchiver.h"
#include "LoopbackHttpServer.h"
#include "MGHoverButton.h"
#include "MGSearchField.h"
#include "NotificationCenter.h"
#include "ObserverToken.h"
#include "QelFetchKit.h"
#include "SkinButton.h"
#include "SlicesManager.h"
#include "TestMedia.h"
#include "UIManager.h"
#include "UserDefaults.h"
#include "ZQCustomTableView.h"
#include "tagEncodeParamEx.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Answers the library's questions without opening a window: question3 returns whatever number the
// test set beforehand, and the wording of questions and messages is kept in the order they came,
// so a test can check both.
struct AnsweringDialogs : ConvertDialogs
{
    // The missing-file test sets 1 to locate and 2 to remove; the default 3 is neither, so an
    // unprepared question takes neither of those ways.
    int question3Answer = 3;
    QStringList asked;
    QStringList messages;
    int question3(const QString &text, const QString &, const QString &, const QString &, const QString &) override
    {
        asked << text;
        return question3Answer;
    }
    void showMessage(const QString &text) override { messages << text; }
};

// The titles of a pop-up's entries.
QStringList entries(const QMenu *menu)
{
    QStringList titles;
    if (menu) {
        for (const QAction *action : menu->actions())
            titles << action->text();
    }
    return titles;
}

// Picks the entry whose title matches exactly. A missing title is a non-fatal failure, and the
// ASSERT on a null menu leaves only this helper, so the calling test runs on either way and must
// check the effect itself.
void trigger(QMenu *menu, const QString &title)
{
    ASSERT_TRUE(menu);
    for (QAction *action : menu->actions()) {
        if (action->text() == title) {
            action->trigger();
            // Triggering an action from code does not hide its menu, so the pop-up is closed by
            // hand.
            menu->close();
            return;
        }
    }
    ADD_FAILURE() << "no entry " << title.toStdString();
}

// Gives each test a shown page over an empty library in a temporary folder, with a fake download
// engine. Tests put records straight into the library with record() or convertedRecord(), refresh
// the table and then read the rows back from the model.
class DownloadLibraryPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The defaults are shared by the whole process. A mode, target or sort left by an earlier
        // test would break the ones that expect the switch off with no target, or the newest
        // record first.
        for (const QString &key :
             {u"values.DownAndConvertOneMode"_s, u"OneModeConvertSetingParam"_s, u"SortByKey"_s, u"SortByOrder"_s})
            UserDefaults::standard().removeObjectForKey(key);
        // The factory and the database have to be in place before the page is made, because the
        // page gets its engine and its library while it is being constructed.
        QelFetchKit::setDispatcherFactoryForTesting(
            [](const QVariantMap &) { return std::make_unique<FakeMediaDownloadTaskDispatcher>(); });
        DataBaseManager::installDefaultForTesting(std::make_unique<DataBaseManager>(dir.filePath(u"db"_s)));
        page = std::make_unique<DownloadViewCtrl>();
        page->resize(900, 600);
        page->show();
        library = page->downloadedViewCtrl();
        view = page->downloadedListView();
        // The library is still loading when the constructor returns. Waiting here lets the row
        // counts in the tests start from a settled, empty list.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !library->isLoadingLibrary(); }));
    }
    void TearDown() override
    {
        // The page goes before the database it works with. The library and view pointers came from
        // it and must not be used after this.
        page.reset();
        QelFetchKit::setDispatcherFactoryForTesting({});
        // Takes away the manager whose files lie in the temporary folder, before that folder is
        // deleted along with the fixture.
        DataBaseManager::installDefaultForTesting(nullptr);
    }
    // Makes a record and an empty file for it, but does not add it to the library. With no
    // playlist given the record stands alone; records given the same playlist name also share its
    // id, and so are grouped under one row.
    std::shared_ptr<DownloadedItem> record(const QString &name, const QString &playlist = {}, int index = 0)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(path);
        // Two records made in a row can get the same time, so a test that depends on their order
        // by date has to set the dates itself.
        item->setAddDate(QDateTime::currentDateTime());
        item->setPlaylistName(playlist);
        item->setPlaylistUId(playlist);
        item->setPlaylistIndex(index);
        return item;
    }
    // A download converted here: status 5 and its converted copy "<name>_320x240_MP4.mp4" beside it.
    std::shared_ptr<DownloadedItem> convertedRecord(const QString &name)
    {
        auto item = record(name);
        // Only the last suffix is dropped: "clip.mp4" gives "clip_320x240_MP4.mp4".
        const QString converted = dir.filePath(QFileInfo(name).completeBaseName() + u"_320x240_MP4.mp4"_s);
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(converted).open(QIODevice::WriteOnly);
        item->setCovertedFilePath(converted);
        item->setStatus(5);
        return item;
    }
    // Collects the files sent to the transfer page.
    static ObserverToken collectTransfers(QStringList &sent)
    {
        // The observer writes into the caller's list by reference, so the list must outlive the
        // token. Callers declare the list first, which makes the token the first to be destroyed.
        return NotificationCenter::defaultCenter().addObserver(
            u"AddToTransferNotification"_s, nullptr, [&sent](const Notification &n) {
                // One notification can carry several items; their paths are appended in the order
                // given.
                for (const QVariant &v : n.userInfo.value(u"Items"_s).toList())
                    sent << keyedObjectCast<DownloadedItem>(v)->filePath();
            });
    }
    // Reads the model and not the widgets, so the titles come in display order after sorting and
    // filtering, and a collapsed playlist counts as one title.
    QStringList rowTitles() const
    {
        QStringList titles;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            titles << view->model()->index(row, 0).data().toString();
        return titles;
    }

    // Declared first and so destroyed last: the folder outlives everything that keeps files in it.
    QTemporaryDir dir;
    std::unique_ptr<DownloadViewCtrl> page;
    DownloadedViewCtrl *library = nullptr;
    DownloadedListView *view = nullptr;
};

} // namespace

TEST_F(DownloadLibraryPage, AFinishedDownloadBecomesARowOfTheLibrary)
{
    // Real media is needed here because the library measures the file before listing it; the empty
    // files of record() have no duration to find. The row's title is the file name without its
    // suffix.
    const QString clip = dir.filePath(u"clip.mp4"_s);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), clip));
    auto task = std::make_shared<ZQMediaDownloadTask>();
    task->setTargetFileName(clip);
    task->setPageUrl(u"http://127.0.0.1/page"_s);
    // The finish handler is called directly, so no engine takes part. The page is still on its
    // downloading side, which is why the badge appears.
    page->mediaDownloadTaskDidFinished(task);
    EXPECT_TRUE(page->hasFinishedBadge());

    EXPECT_TRUE(QTest::qWaitFor([this] { return rowTitles() == QStringList {u"clip"_s}; }, 10000));
    // Measured by the real probe before it was listed.
    EXPECT_EQ(qint64(DownloadedViewCtrl::recordOf(library->displayNodeArr().first())->time()), 2);
    // The state text speaks of the side on show, so the Finished tab has to be opened before the
    // count is read.
    page->finishedTab()->click();
    EXPECT_EQ(page->stateInfoText(), u"1 item"_s);
    EXPECT_FALSE(page->searchField()->isHidden());
    // There is no wait after this: the rows must be filtered by the time setText returns.
    page->searchField()->setText(u"nothing like it"_s);
    EXPECT_TRUE(rowTitles().isEmpty());
}

// A download converted from the library has two files: its show-file and transfer buttons ask which.
TEST_F(DownloadLibraryPage, AConvertedDownloadIsShownAndTransferredThroughThePopUps)
{
    AnsweringDialogs dialogs;
    library->setDialogs(&dialogs);
    QStringList revealed;
    // Replaces the opening of a file manager window, so the test sees which path would have been
    // shown.
    library->setRevealer([&revealed](const QString &path) { revealed << path; });
    auto item = convertedRecord(u"clip.mp4"_s);
    const QString converted = item->covertedFilePath();
    library->addDownloadNodeWithItem(item);
    library->refreshDownloadedTableView();
    // The buttons belong to a live row that exists only for the row being pointed at. This call
    // brings it up without a mouse.
    view->showActionViewForRow(0);
    ASSERT_TRUE(view->liveRow());

    view->liveRow()->showFinderButton()->click();
    EXPECT_EQ(entries(view->filePopup()), (QStringList {u"Show downloaded file"_s, u"Show converted file"_s}));
    trigger(view->filePopup(), u"Show converted file"_s);
    // The choice is carried out after the menu has returned, hence the wait. The list keeps
    // growing through the test, so each wait is for the next total.
    ASSERT_TRUE(QTest::qWaitFor([&] { return revealed.size() == 1; }));
    EXPECT_EQ(revealed.first(), converted);
    view->liveRow()->showFinderButton()->click();
    trigger(view->filePopup(), u"Show downloaded file"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return revealed.size() == 2; }));
    EXPECT_EQ(revealed.last(), item->filePath());

    QStringList sent;
    const ObserverToken token = collectTransfers(sent);
    const auto node = library->displayNodeArr().first();
    // The choices are made in the reverse of the menu's order. The converted path coming first in
    // the sent list then shows that the title decides what is sent, not the entry's position.
    for (const QString &choice : {u"Transfer converted file"_s, u"Transfer downloaded file"_s}) {
        view->downloadedItemAddToTransfer(*view->liveRow(), node);
        EXPECT_EQ(entries(view->filePopup()),
                  (QStringList {u"Transfer downloaded file"_s, u"Transfer converted file"_s}));
        trigger(view->filePopup(), choice);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 2; }));
    EXPECT_EQ(sent, (QStringList {converted, item->filePath()}));
    // The converted copy gone: showing it says so.
    QFile::remove(converted);
    view->liveRow()->showFinderButton()->click();
    // The entry is still offered after the file is deleted, because the record still names the
    // converted copy; the loss is noticed only when the entry is chosen.
    trigger(view->filePopup(), u"Show converted file"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty(); }));
    EXPECT_EQ(dialogs.messages.first(), u"The video could not be found."_s);
}

// The page's own "Show in Finder" and "Transfer" buttons ask the same for a converted download, and act
// at once for a plain one.
TEST_F(DownloadLibraryPage, ThePagesShowAndTransferButtonsOfferTheConvertedCopy)
{
    QStringList revealed;
    library->setRevealer([&revealed](const QString &path) { revealed << path; });
    QStringList sent;
    const ObserverToken token = collectTransfers(sent);
    auto plain = record(u"plain.mp4"_s);
    auto item = convertedRecord(u"clip.mp4"_s);
    const QString converted = item->covertedFilePath();
    library->addDownloadNodeWithItem(plain);
    library->addDownloadNodeWithItem(item);
    library->refreshDownloadedTableView();
    page->finishedTab()->click();
    // The two records are added almost at the same moment, so their order is looked up and not
    // assumed. There are just two rows, so the plain one is at 1 - convertedRow: row 1 if this is
    // 0, and row 0 if it is 1.
    const int convertedRow
        = int(library->displayNodeArr().indexOf(library->findDownloadedNodebyVideoPath(item->filePath())));
    ASSERT_GE(convertedRow, 0);
    // The page's buttons act on the selected row, unlike the row's own buttons, which need the
    // live row.
    view->tableView()->selectRow(convertedRow);

    page->openItemButton()->click();
    EXPECT_EQ(entries(view->filePopup()), (QStringList {u"Show downloaded file"_s, u"Show converted file"_s}));
    trigger(view->filePopup(), u"Show converted file"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return revealed.size() == 1; }));
    EXPECT_EQ(revealed.first(), converted);
    page->transferItemButton()->click();
    EXPECT_EQ(entries(view->filePopup()), (QStringList {u"Transfer downloaded file"_s, u"Transfer converted file"_s}));
    trigger(view->filePopup(), u"Transfer converted file"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 1; }));
    EXPECT_EQ(sent.first(), converted);

    // A plain download: no choice to make.
    view->tableView()->selectRow(1 - convertedRow);
    page->transferItemButton()->click();
    // Null also shows that the pop-up from the converted row is not left behind.
    EXPECT_EQ(view->filePopup(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sent.size() == 2; }));
    EXPECT_EQ(sent.last(), plain->filePath());
    page->openItemButton()->click();
    EXPECT_EQ(view->filePopup(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return revealed.size() == 2; }));
    EXPECT_EQ(revealed.last(), plain->filePath());
}

// A plain download whose file went missing: the show-file button asks to locate or remove it.
TEST_F(DownloadLibraryPage, TheShowFileButtonOfAMissingFileAsksWhatToDo)
{
    AnsweringDialogs dialogs;
    library->setDialogs(&dialogs);
    QStringList revealed;
    library->setRevealer([&revealed](const QString &path) { revealed << path; });
    auto item = record(u"gone.mp4"_s);
    library->addDownloadNodeWithItem(item);
    library->refreshDownloadedTableView();
    view->showActionViewForRow(0);
    ASSERT_TRUE(view->liveRow());
    // Deleted after the row was made, so the loss has to be found at the click.
    QFile::remove(item->filePath());

    dialogs.question3Answer = 1; // Locate: the folder that held it
    view->liveRow()->showFinderButton()->click();
    // The question is asked within the click itself, so no wait is needed. The ASSERT guards the
    // first() that follows.
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(dialogs.asked.first().startsWith(u"The video could not be used because the original file"_s));
    EXPECT_EQ(revealed, QStringList {dir.path()});
    EXPECT_EQ(view->filePopup(), nullptr);

    dialogs.question3Answer = 2; // Remove
    // Locating left the record in the library, so the same row can be asked again.
    view->liveRow()->showFinderButton()->click();
    EXPECT_TRUE(library->downloadedNodeArr().isEmpty());
}

// Three records make two rows at first, since the two songs share the collapsed row of their
// playlist, titled after the first song. Expanding it gives three rows: song1, song2 and big.
TEST_F(DownloadLibraryPage, MenuSortAndPlaylistRows)
{
    for (int i = 1; i <= 2; ++i)
        library->addDownloadNodeWithItem(record(u"song%1.mp4"_s.arg(i), u"Album"_s, i));
    auto big = record(u"big.mp4"_s);
    // 1 << 20 is 1048576 bytes. The songs keep the size a new record has, so this one comes last
    // when sizes ascend.
    big->setVideoSize(1 << 20);
    library->addDownloadNodeWithItem(big);
    library->refreshDownloadedTableView();
    ASSERT_EQ(view->model()->rowCount(), 2);

    // The playlist's row is taller, and a click on its band expands it.
    const int header = int(rowTitles().indexOf(u"song1"_s));
    ASSERT_GE(header, 0);
    EXPECT_EQ(view->tableView()->rowHeight(header), DownloadedViewCtrl::kPlaylistRowHeight);
    view->togglePlaylistAt(header);
    EXPECT_EQ(view->model()->rowCount(), 3);

    // Sorting from the submenu checks the field and the order.
    view->sortAction(u"Ascending"_s)->trigger();
    // The order and the field are chosen separately: picking Size must keep the Ascending picked
    // just before, or big would not end up last.
    view->sortAction(u"Size"_s)->trigger();
    EXPECT_TRUE(view->sortAction(u"Size"_s)->isChecked());
    EXPECT_FALSE(view->sortAction(u"Date"_s)->isChecked());
    EXPECT_EQ(rowTitles().last(), u"big"_s);

    // Two rows selected: renaming and the page address are off, play stays on.
    view->tableView()->selectRow(0);
    // selectRow replaces the selection, so the second row is added through the selection model.
    // With big sorted last, rows 0 and 1 are the two songs of the expanded playlist, which is why
    // collapsing is offered.
    view->tableView()->selectionModel()->select(view->model()->index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->validateMenu();
    EXPECT_FALSE(view->menuAction(u"Rename"_s)->isEnabled());
    EXPECT_FALSE(view->menuAction(u"Copy URL"_s)->isEnabled());
    EXPECT_TRUE(view->menuAction(u"Play"_s)->isEnabled());
    EXPECT_TRUE(view->menuAction(u"Collapse Playlist"_s)->isEnabled());
}

// The library's rows are found over accessibility with their menu under them, submenus included: the
// Sort by entry holds the sort fields and orders, which are pressed there and read back as checked.
TEST_F(DownloadLibraryPage, TheSortSubmenuIsFoundAndPressedUnderARowOverAccessibility)
{
    auto big = record(u"big.mp4"_s);
    big->setVideoSize(1 << 20);
    // The older record is also the larger one. Newest first gives small, big, while largest first
    // gives big, small, so the change of sort field shows in the order of the rows.
    big->setAddDate(QDateTime::currentDateTime().addDays(-1));
    library->addDownloadNodeWithItem(big);
    auto small = record(u"small.mp4"_s);
    small->setVideoSize(1 << 10);
    library->addDownloadNodeWithItem(small);
    library->refreshDownloadedTableView();
    ASSERT_EQ(rowTitles(), (QStringList {u"small"_s, u"big"_s}));

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view->tableView());
    ASSERT_NE(list, nullptr);
    // Finds the first child with this role and name, and checks that the way back agrees: the
    // child must name this parent, and the parent must give the same index for it. Returns null
    // when there is none.
    const auto childNamed
        = [](QAccessibleInterface *parent, QAccessible::Role role, const QString &name) -> QAccessibleInterface * {
        for (int i = 0; i < parent->childCount(); ++i) {
            QAccessibleInterface *child = parent->child(i);
            if (child && child->role() == role && child->text(QAccessible::Name) == name) {
                EXPECT_EQ(child->parent(), parent) << name.toStdString();
                EXPECT_EQ(parent->indexOfChild(child), i) << name.toStdString();
                return child;
            }
        }
        return nullptr;
    };
    // The entry under the row of the small file, found anew each time: a row's interface stands for
    // its file, and goes when the list is sorted.
    const auto sortEntry = [&](const QString &name) -> QAccessibleInterface * {
        QAccessibleInterface *row = childNamed(list, QAccessible::ListItem, u"small"_s);
        QAccessibleInterface *sortBy = row ? childNamed(row, QAccessible::MenuItem, u"Sort by"_s) : nullptr;
        if (!sortBy)
            return nullptr;
        EXPECT_TRUE(sortBy->state().hasPopup);
        // "Sort by" only holds the entries; it has nothing to press itself.
        EXPECT_TRUE(sortBy->actionInterface()->actionNames().isEmpty());
        // An empty name asks for the "Sort by" entry itself.
        return name.isEmpty() ? sortBy : childNamed(sortBy, QAccessible::MenuItem, name);
    };
    // A failed ASSERT leaves only this lambda. The press may take effect later, so callers wait
    // for its result.
    const auto press = [&](const QString &name) {
        QAccessibleInterface *entry = sortEntry(name);
        ASSERT_NE(entry, nullptr) << name.toStdString();
        EXPECT_TRUE(entry->state().checkable);
        entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    };
    ASSERT_NE(sortEntry({}), nullptr);

    press(u"Descending"_s);
    // The check mark is awaited because the rows are already newest first, so their order need not
    // change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sortAction(u"Descending"_s)->isChecked(); }, 5000));
    // Taken after the order has settled and just before the sort that must retire this interface.
    const QAccessible::Id before = QAccessible::uniqueId(childNamed(list, QAccessible::ListItem, u"small"_s));
    press(u"Size"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowTitles() == QStringList {u"big"_s, u"small"_s}; }, 5000));
    // Pressing through accessibility works without the menu ever popping up.
    EXPECT_FALSE(view->contextMenu()->isVisible());
    // The old interface of the row is gone: a tool that held it reads no other file through it.
    EXPECT_EQ(QAccessible::accessibleInterface(before), nullptr);
    // Counted from the end, so children ahead of the rows do not matter: with two rows, the second
    // to last child is the first row.
    EXPECT_EQ(list->child(list->childCount() - 2)->text(QAccessible::Name), u"big"_s);
    for (const QString &checked : {u"Size"_s, u"Descending"_s}) {
        QAccessibleInterface *entry = sortEntry(checked);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->state().checked) << checked.toStdString();
    }
}

// The switch's pictures carry its knob and cover the whole switch: at any other size the knob comes
// out squashed and no longer matches the part that can be dragged.
TEST_F(DownloadLibraryPage, DownloadThenConvertSwitchIsDrawnAtItsOwnSize)
{
    UIManager::reloadConfigs(); // the built skin
    // Unloads the skin however the test ends, so later tests do not find its pictures loaded.
    const auto unload = qScopeGuard([] { SlicesManager::defaultManager().removeAllConfigs(); });
    const AFSwitchControl *control = page->oneConverterSwitch();
    for (const QString &slice : {u"mainform-73"_s, u"mainform-75"_s}) {
        SCOPED_TRACE(slice.toStdString());
        const QImage picture = UIManager::sliceNamedInMain(slice);
        ASSERT_FALSE(picture.isNull());
        // Compared in device-independent units, so a picture of twice the pixels with a ratio of 2
        // still matches.
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(control->size()));
        // The knob is as wide as the one a press grabs, at the end of the switch's state.
        const bool on = slice == u"mainform-73"_s;
        const QRectF bounds(QPointF(), picture.deviceIndependentSize());
        // The position runs from 0.0 at the left for off to 1.0 at the right for on.
        const QRectF knob = AFSwitchControl::knobRect(bounds, on ? 1.0 : 0.0);
        // Takes x in the switch's own units and reads the pixel at mid-height: at a ratio of 2, x
        // = 10 reads pixel column 20.
        const auto grey = [&](double x) {
            const double scale = picture.devicePixelRatio();
            return qGray(picture.pixel(int(x * scale), int(bounds.center().y() * scale)));
        };
        // Both outer samples lie 5 units inside the knob's edges, so a knob drawn too narrow or
        // out of place leaves one of them on the darker track.
        for (const double x : {knob.left() + 5, knob.center().x(), knob.right() - 5}) {
            SCOPED_TRACE(x);
            EXPECT_GT(grey(x), 200);
        }
        // The end away from the knob must be darker; otherwise a picture that is light all over
        // would pass.
        EXPECT_LT(grey(on ? 8 : bounds.width() - 8), 200);
    }
}

TEST_F(DownloadLibraryPage, DownloadThenConvertStoresTheChosenTarget)
{
    // Returns -1 when no format has the title, which the asserts on the results catch.
    const auto idOf = [](const QString &title) {
        for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
            if (format->title() == title)
                return format->iD();
        }
        return -1;
    };
    const int mp4 = idOf(u"MP4"_s);
    ASSERT_GE(mp4, 0);
    const int headset = idOf(u"HTC Vive"_s);
    ASSERT_GE(headset, 0);
    FormatSelector &picker = FormatSelector::sharedFormatSelector();
    EXPECT_EQ(page->oneConverterLabel()->text(), u"Download then Convert"_s);
    EXPECT_EQ(page->oneConverterSwitch()->state(), 0);

    // A click on the switch asks for the target first; the mode stays off meanwhile.
    QTest::mouseClick(page->oneConverterSwitch(), Qt::LeftButton, {}, QPoint(10, 11));
    EXPECT_TRUE(picker.isShown());
    EXPECT_FALSE(DownloadedViewCtrl::isDownAndConvertOneMode());
    // With no target yet, it does not open on some format deep in a device list.
    ASSERT_NE(picker.viewController(), nullptr);
    EXPECT_NE(picker.viewController()->formatID(), headset);
    // Dismissing chooses nothing. The choice is handed to the page directly below, as if it came
    // from the picker.
    picker.dismiss();

    page->formatSelectorDidSelectItem(mp4);
    EXPECT_TRUE(DownloadedViewCtrl::isDownAndConvertOneMode());
    const QVariantMap stored = UserDefaults::standard().objectForKey(u"OneModeConvertSetingParam"_s).toMap();
    EXPECT_EQ(stored.value(u"formatID"_s).toInt(), mp4);
    const QByteArray record = stored.value(u"encParam"_s).toByteArray();
    // The parameters are stored as the raw bytes of the struct. The size must match before the
    // cast, or the check would read past the end of the array.
    ASSERT_EQ(record.size(), qsizetype(sizeof(tagEncodeParamEx)));
    // Points into the byte array, which must stay alive and unchanged while this is used.
    const auto *param = reinterpret_cast<const tagEncodeParamEx *>(record.constData());
    EXPECT_TRUE(IsAutomaticOfEncParam(param, EncAutoBit::AllFields));
    EXPECT_EQ(page->oneConverterSwitch()->state(), 1);
    EXPECT_TRUE(page->oneConverterLabel()->text().startsWith(u"Download then Convert to "_s));

    // The switch turns it off; the target stays for the next time.
    page->oneConverterSwitch()->setState(0);
    EXPECT_FALSE(DownloadedViewCtrl::isDownAndConvertOneMode());
    EXPECT_EQ(page->oneConverterLabel()->text(), u"Download then Convert"_s);
    EXPECT_EQ(
        UserDefaults::standard().objectForKey(u"OneModeConvertSetingParam"_s).toMap().value(u"formatID"_s).toInt(),
        mp4);
    // Turned on again, the picker opens on that target.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !picker.isShown(); }, 5000));
    // The wait before this click makes sure that isShown() below speaks of a new opening and not
    // of the one dismissed earlier.
    QTest::mouseClick(page->oneConverterSwitch(), Qt::LeftButton, {}, QPoint(10, 11));
    ASSERT_TRUE(picker.isShown());
    ASSERT_NE(picker.viewController(), nullptr);
    EXPECT_EQ(picker.viewController()->formatID(), mp4);
    // The picker is shared by the whole process, so it is not left open for the next test.
    picker.dismiss();
}

// Download then convert, end to end: the real engine downloads from a loopback server, the library
// converts the file as soon as it is measured and the output takes its place.
TEST(DownloadThenConvert, AFinishedDownloadIsReplacedByItsConversion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString media = dir.filePath(u"source.mkv"_s);
    // MP4 media served under an .mkv name: the output is then called film.mp4, so it can be told
    // apart from the downloaded film.mkv.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), media));
    LoopbackHttpServer server;
    server.serveFile(u"/film.mkv"_s, media, "video/x-matroska");
    DataBaseManager::installDefaultForTesting(std::make_unique<DataBaseManager>(dir.filePath(u"db"_s)));
    // The user asked for sources to be removed after conversion.
    UserDefaults::standard().setObject(u"ConvertRemoveSrcFileItem"_s, true);
    const auto restore
        = qScopeGuard([] { UserDefaults::standard().removeObjectForKey(u"ConvertRemoveSrcFileItem"_s); });
    {
        // Lives in a block of its own so that the page is gone before the database manager is
        // taken away.
        DownloadViewCtrl page;
        DownloadedViewCtrl *library = page.downloadedViewCtrl();
        int mp4 = -1;
        for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
            if (format->title() == u"MP4"_s) {
                mp4 = format->iD();
                break;
            }
        }
        ASSERT_GE(mp4, 0);
        // Choosing a target is also what turns the mode on, so it must come before the download is
        // added.
        page.formatSelectorDidSelectItem(mp4);
        ASSERT_TRUE(page.downloadingViewCtr()->addMediaDownloadTask(server.url(u"/film.mkv"_s).toString(), {}));
        std::shared_ptr<DownloadedItem> item;
        // The record is fetched anew at each poll and is null while the library is empty. The long
        // limit covers a real download, the measuring and a real conversion.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                item = library->downloadedNodeArr().isEmpty()
                    ? nullptr
                    : DownloadedViewCtrl::recordOf(library->downloadedNodeArr().first());
                return item && item->status() == DownloadedItem::StatusFinished;
            },
            90000));
        ASSERT_TRUE(item);
        EXPECT_EQ(QFileInfo(item->filePath()).fileName(), u"film.mp4"_s);
        EXPECT_TRUE(QFileInfo::exists(item->filePath()));
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(item->filePath()).path() + u"/film.mkv"_s));
        // The library writes its database on a queue of its own; reading before that queue is done
        // could miss the new path.
        library->waitForStore();
        const auto rows = DataBaseManager::defaultManager().getAllDownloadedItems();
        // One row means that the conversion took over the download's record and did not add a
        // second one.
        ASSERT_TRUE(rows && rows->size() == 1);
        EXPECT_EQ(rows->first()->filePath(), item->filePath());
        // Choosing the target stored the mode in the shared defaults, which outlast the page.
        UserDefaults::standard().removeObjectForKey(u"values.DownAndConvertOneMode"_s);
    }
    DataBaseManager::installDefaultForTesting(nullptr);
}
