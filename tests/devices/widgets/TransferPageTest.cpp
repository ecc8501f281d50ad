#include "AccessibleMenuItems.h"
#include "AdbDevice.h"
#include "BusyMachine.h"
#include "ConnectManagerViewCtrl.h"
#include "DevicesTestSupport.h"
#include "DownloadNode.h"
#include "DownloadedItemRowLook.h"
#include "DownloadedItemViewCtrl.h"
#include "FakeAdbPhone.h"
#include "FakeMediaLoader.h"
#include "KeyedArchiver.h"
#include "MediaImportFrontEnd.h"
#include "QelDeviceHub.h"
#include "SkinButton.h"
#include "TestMedia.h"
#include "ThumbnailCenter.h"
#include "TransferDeviceMenu.h"
#include "TransferFileItem.h"
#include "TransferListView.h"
#include "TransferManagerViewCtrl.h"
#include "TransferTaskManager.h"
#include "TransferViewCtrl.h"
#include "TransferWaitListView.h"
#include "ZQCustomTableView.h"
#include "ZQMobileDeviceDataSource.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

namespace {

class TransferPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZQMobileDeviceDataSource::resetForTesting();
        auto owned = std::make_unique<FakeDeviceBackend>();
        backend = owned.get();
        hub.addBackend(std::move(owned));
        hub.startQelDeviceHubListen();
    }
    void TearDown() override { ZQMobileDeviceDataSource::resetForTesting(); }

    QVariant waitingRecord(const QString &path)
    {
        auto item = std::make_shared<DownloadedItem>();
        item->setFilePath(path);
        return keyedObjectVariant(item);
    }

    // A page with a connected phone and its transfer list on show.
    std::shared_ptr<FakeMobileDevice> connectPhone(TransferViewCtrl &page, const QString &serial = QStringLiteral("S1"),
                                                   int platform = IMobileDevice::Android)
    {
        auto phone = std::make_shared<FakeMobileDevice>(platform, QStringLiteral("PHONEX"), serial);
        backend->plug(phone);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return page.bodyContent() == page.transferManagerViewCtrl()
                    && page.transferManagerViewCtrl()->deviceItem()
                    && page.transferManagerViewCtrl()->deviceItem()->mobileDevice() == phone;
            },
            5000));
        return phone;
    }

    QelDeviceHub hub;
    FakeDeviceBackend *backend = nullptr;
    TransferFiles files;
};

// Presses a row's start button (Transfer, or Retry after a failure) as a person does: the pointer on
// the row, then a click where the button shows, on whatever lies there.
void pressStartButtonOfRow(TransferListView &view, int row)
{
    ZQCustomTableView *table = view.tableView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->model()->rowCount() > row && table->rowHeight(row) > 0; },
                                kBusyMachineWait));
    const QRect rowRect = table->visualRect(table->model()->index(row, 0));
    QTest::mouseMove(table->viewport(), rowRect.center());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.liveRow()->isVisible() && view.liveRowIndex() == row; }, kBusyMachineWait));
    const QAbstractButton *start = view.liveRow()->satrtTaskButton();
    ASSERT_TRUE(start->isVisible());
    const QPoint at = start->mapTo(table->viewport(), start->rect().center());
    QWidget *under = table->viewport()->childAt(at);
    ASSERT_NE(under, nullptr);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(table->viewport(), at));
}

} // namespace

TEST_F(TransferPage, FilesWaitForAPhoneAndGoToItsListOnceItConnects)
{
    TransferViewCtrl page(nullptr, &hub);
    page.resize(800, 500);
    page.show();
    page.startShowView();
    ASSERT_TRUE(page.bodyContent());
    EXPECT_EQ(page.bodyContent(), page.connectManagerViewCtrl());

    const QVariant record = waitingRecord(files.make(QStringLiteral("song.mp3")));
    page.addDownloadedItem({record, record});
    EXPECT_EQ(page.waitingItems().size(), 1);
    EXPECT_TRUE(page.waitingNotice()->isVisible());
    EXPECT_TRUE(page.waitingNoticeText().contains(QStringLiteral("1 file")));

    auto phone = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("galaxy samsung"),
                                                    QStringLiteral("S1"));
    backend->plug(phone);
    // Connected and loaded: the body becomes the device's transfer list with the waiting file in it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page.bodyContent() == page.transferManagerViewCtrl(); }, kBusyMachineWait));
    EXPECT_TRUE(page.waitingItems().isEmpty());
    EXPECT_EQ(page.deviceListButton()->text(), QStringLiteral("galaxy Samsung"));
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    ASSERT_EQ(list->rows().size(), 1);

    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows()[0]->taskStatus() == DownloadedItem::TaskConverted; },
                                kBusyMachineWait));
    EXPECT_EQ(phone->writtenPaths(), QStringList({QStringLiteral("/storage/emulated/0/Music/song.mp3")}));
    EXPECT_FALSE(list->hasTransferTask());

    // Unplugged: back to the connection pages.
    backend->unplug(phone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.bodyContent() == page.connectManagerViewCtrl(); }, kBusyMachineWait));
    EXPECT_EQ(page.curDeviceItem(), nullptr);
    EXPECT_EQ(ZQMobileDeviceDataSource::share().count(), 0);
}

TEST_F(TransferPage, UnpluggingDuringATransferEndsTheRows)
{
    TransferViewCtrl page(nullptr, &hub);
    page.show();
    page.startShowView();
    auto phone = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("P"), QStringLiteral("S1"));
    backend->plug(phone);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page.bodyContent() == page.transferManagerViewCtrl(); }, kBusyMachineWait));
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    list->loadMediaFromMediaBrowers({files.make(QStringLiteral("a.mp3")), files.make(QStringLiteral("b.mp3")),
                                     files.make(QStringLiteral("c.txt"))});
    ASSERT_EQ(list->rows().size(), 2); // the text file is no media
    phone->holdWrites();
    list->transferAll();
    EXPECT_TRUE(list->hasTransferTask());
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->heldWrites() == 1; }, kBusyMachineWait));
    backend->unplug(phone);
    phone->releaseWrites();
    const auto rows = list->rows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsSettled(rows); }, kBusyMachineWait));
    EXPECT_FALSE(list->hasTransferTask());
}

// A screen reader hears each row's state with its details, as the row shows it: waiting, then through.
TEST_F(TransferPage, EachRowTellsHowItsTransferStandsToAScreenReader)
{
    TransferViewCtrl page(nullptr, &hub);
    page.resize(800, 500);
    page.show();
    page.startShowView();
    auto phone = connectPhone(page);
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    list->loadMediaFromMediaBrowers({files.make(QStringLiteral("a.mp3")), files.make(QStringLiteral("b.mp3"))});
    QAbstractItemModel *model = list->listView()->tableView()->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == 2; }, kBusyMachineWait));
    // Each row's name and what it says, read as a screen reader reads them.
    const auto heard = [&] {
        QMap<QString, QString> said;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            said.insert(index.data(Qt::AccessibleTextRole).toString(),
                        index.data(Qt::AccessibleDescriptionRole).toString());
        }
        return said;
    };
    const auto says = [&](const QString &text) {
        return [&heard, text] {
            const QMap<QString, QString> said = heard();
            return std::all_of(said.cbegin(), said.cend(), [&](const QString &d) { return d.endsWith(text); });
        };
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard().size() == 2; }, kBusyMachineWait));
    const QString idle = heard().first();
    EXPECT_FALSE(idle.isEmpty());
    EXPECT_FALSE(idle.contains(QStringLiteral("successfully")));

    phone->holdWrites();
    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->heldWrites() == 1; }, kBusyMachineWait));
    // The first write has not yet said how far it is: the row still shows, and says, that it waits.
    EXPECT_TRUE(says(QStringLiteral(", Waiting for transfer..."))()) << heard().values().join(u'|').toStdString();

    phone->releaseWrites();
    ASSERT_TRUE(QTest::qWaitFor(says(QStringLiteral(", Transferred successfully")), kBusyMachineWait))
        << heard().values().join(u'|').toStdString();
}

TEST_F(TransferPage, DeviceMenuListsDevicesOnlyWhenThereIsAChoice)
{
    TransferViewCtrl page(nullptr, &hub);
    page.show();
    page.startShowView();
    auto first = std::make_shared<FakeMobileDevice>(IMobileDevice::iOS, QString(), QStringLiteral("S1"));
    first->connectOutcome = IMobileDevice::Locked;
    backend->plug(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.curDeviceItem() != nullptr; }, kBusyMachineWait));
    EXPECT_EQ(page.deviceListButton()->menu(), nullptr);
    EXPECT_EQ(page.deviceListButton()->text(), QStringLiteral("Mobile device"));
    auto second
        = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("Two"), QStringLiteral("S2"));
    second->connectOutcome = IMobileDevice::Locked;
    backend->plug(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.deviceListButton()->menu() != nullptr; }, kBusyMachineWait));
    EXPECT_EQ(page.deviceListButton()->menu()->actions().size(), 2);
    // A second device does not take the place of the first.
    EXPECT_EQ(page.curDeviceItem()->mobileDevice(), first);
}

// The device switcher as assistive tools read it: a menu button named by the device it shows whose
// devices are menu items, each pressed as its row in the menu would be, whether the menu shows or not.
TEST_F(TransferPage, AssistiveToolsReadAndPressTheDeviceSwitcher)
{
    TransferViewCtrl page(nullptr, &hub);
    page.resize(800, 500);
    page.show();
    page.startShowView();
    const auto phone = connectPhone(page);
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(page.deviceListButton());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("PHONEX"));
    const auto menuItems = [&] {
        QList<QAccessibleInterface *> items;
        for (int i = 0; i < button->childCount(); ++i) {
            QAccessibleInterface *child = button->child(i);
            if (child && child->role() == QAccessible::MenuItem)
                items << child;
        }
        return items;
    };
    // One device: nothing to choose, nothing to open.
    EXPECT_TRUE(menuItems().isEmpty());
    EXPECT_FALSE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));

    auto second
        = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("Tab & Co"), QStringLiteral("S2"));
    backend->plug(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuItems().size() == 2; }, kBusyMachineWait));
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    EXPECT_TRUE(button->state().hasPopup);
    QStringList names;
    for (QAccessibleInterface *item : menuItems()) {
        names << item->text(QAccessible::Name);
        ASSERT_TRUE(item->actionInterface());
        EXPECT_EQ(item->actionInterface()->actionNames(), QStringList {QAccessibleActionInterface::pressAction()});
    }
    // Named as the devices are, an "&" included.
    const QList<ZQMobileDeviceItemPtr> devices = ZQMobileDeviceDataSource::share().allItems();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_TRUE(devices.at(1)->deviceName().contains(QLatin1Char('&')));
    EXPECT_EQ(names, QStringList({devices.at(0)->deviceName(), devices.at(1)->deviceName()}));

    // Pressing the second device's item switches the page to it.
    menuItems().at(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.curDeviceItem() && page.curDeviceItem()->mobileDevice() == second; },
                                kBusyMachineWait));
    EXPECT_NE(page.curDeviceItem()->mobileDevice(), phone);
    // Named by the device it now shows.
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Tab & Co"));
}

// An iPhone's own library cannot be written here, so its list says where the files go; other devices'
// lists say nothing of it.
TEST_F(TransferPage, AnIPhonesListSaysWhereItsFilesGo)
{
    TransferViewCtrl page(nullptr, &hub);
    page.show();
    page.startShowView();
    auto iphone = connectPhone(page, QStringLiteral("S1"), IMobileDevice::iOS);
    const QLabel *note = page.transferManagerViewCtrl()->libraryNote();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(),
              QStringLiteral("An iPhone's Music and TV apps cannot be updated from Linux: transferred files "
                             "go to the folders Vantiqa/Music and Vantiqa/Video of its media storage, "
                             "where a file manager shows them."));
    EXPECT_EQ(note->accessibleName(), note->text());
    backend->unplug(iphone);
    connectPhone(page, QStringLiteral("S2"));
    EXPECT_FALSE(note->isVisible());
}

TEST_F(TransferPage, TitlesAndWaitingTexts)
{
    FakeMobileDevice android(IMobileDevice::Android, QString(), QStringLiteral("A"));
    FakeMobileDevice ios(IMobileDevice::iOS, QString(), QStringLiteral("B"));
    EXPECT_EQ(TransferViewCtrl::checkDeviceTitle(android), QStringLiteral("Android device"));
    EXPECT_EQ(TransferViewCtrl::checkDeviceTitle(ios), QStringLiteral("Mobile device"));
    EXPECT_EQ(TransferViewCtrl::waitingText(1, QStringLiteral("en")),
              QStringLiteral("1 file is waiting to be transferred to your device."));
    EXPECT_EQ(TransferViewCtrl::waitingText(1, QStringLiteral("de")),
              QStringLiteral("1 file(s) are waiting to be transferred to your device."));
    EXPECT_EQ(TransferViewCtrl::waitingText(3, QStringLiteral("en")),
              QStringLiteral("3 file(s) are waiting to be transferred to your device."));
}

TEST_F(TransferPage, ListMenuFollowsTheSelection)
{
    TransferManagerViewCtrl list;
    list.setConfirm([](bool) { return true; });
    EXPECT_FALSE(list.validateMenu().value(QStringLiteral("Transfer")));
    list.loadMediaFromMediaBrowers({files.make(QStringLiteral("a.mp3")), files.make(QStringLiteral("b.mp3"))});
    list.loadMediaFromMediaBrowers({files.path(QStringLiteral("a.mp3"))}); // listed already
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_FALSE(list.validateMenu().value(QStringLiteral("Remove"))); // rows, none selected
    list.selectRows({0});
    EXPECT_TRUE(list.validateMenu().value(QStringLiteral("Transfer")));
    EXPECT_TRUE(list.validateMenu().value(QStringLiteral("Open File Location")));
    list.rows()[0]->setTaskStatus(DownloadedItem::TaskQueued);
    EXPECT_FALSE(list.validateMenu().value(QStringLiteral("Transfer")));
    list.selectRows({0, 1});
    EXPECT_FALSE(list.validateMenu().value(QStringLiteral("Open File Location")));
    EXPECT_FALSE(list.validateMenu().value(QStringLiteral("Remove")));
    EXPECT_FALSE(list.validateMenu().value(QStringLiteral("Transfer")));
    // A failed row can be sent again, alone or with one never sent; a sent one cannot.
    list.rows()[0]->setTaskStatus(DownloadedItem::TaskFailed);
    EXPECT_TRUE(list.validateMenu().value(QStringLiteral("Transfer")));
    list.selectRows({0});
    EXPECT_TRUE(list.validateMenu().value(QStringLiteral("Transfer")));
    list.rows()[0]->setTaskStatus(DownloadedItem::TaskConverted);
    EXPECT_FALSE(list.validateMenu().value(QStringLiteral("Transfer")));
    list.selectRows({1});
    list.deleteItem();
    EXPECT_EQ(list.rows().size(), 1);
}

TEST_F(TransferPage, RemoveAllAsksThenRemovesEveryRowOnce)
{
    TransferManagerViewCtrl list;
    QList<bool> asked;
    bool answer = false;
    list.setConfirm([&](bool all) {
        asked << all;
        return answer;
    });
    QStringList told;
    list.setDeletedHandler([&](const QList<std::shared_ptr<TransferDataItem>> &removed) {
        for (const auto &row : removed)
            told << QFileInfo(row->filePath()).fileName();
    });
    QStringList names;
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"})
        names << files.make(QString::fromLatin1(name));
    list.loadMediaFromMediaBrowers(names);
    ASSERT_EQ(list.rows().size(), 5);

    list.deleteAll(); // declined
    EXPECT_EQ(asked, QList<bool>({true}));
    EXPECT_EQ(list.rows().size(), 5);
    EXPECT_TRUE(told.isEmpty());

    answer = true;
    list.deleteAll();
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_TRUE(list.displayItemArray().isEmpty());
    told.sort();
    EXPECT_EQ(told,
              QStringList({QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3"),
                           QStringLiteral("d.mp3"), QStringLiteral("e.mp3")}));

    // Remove asks too, about the selected rows only.
    list.loadMediaFromMediaBrowers({names[0], names[1]});
    list.selectRows({1});
    list.deleteItem();
    EXPECT_EQ(asked.last(), false);
    ASSERT_EQ(list.rows().size(), 1);
    EXPECT_EQ(list.rows()[0]->filePath(), names[1]); // newest first: row 1 was a.mp3
}

TEST_F(TransferPage, WaitingPopupDeletesTheFileItsButtonStandsFor)
{
    TransferViewCtrl page(nullptr, &hub);
    page.resize(800, 500);
    page.show();
    page.startShowView();
    QVariantList waiting;
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
        waiting << waitingRecord(files.make(QString::fromLatin1(name)));
    page.addDownloadedItem(waiting);
    page.showWaitTransferView();
    TransferWaitListView *popup = page.waitListView();
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->rowCount(), 3);

    popup->setFocusRow(1); // the mouse over b.mp3
    ASSERT_TRUE(popup->deleteButton()->isVisibleTo(popup));
    // Meanwhile the list changes: a.mp3 goes to a device list.
    page.deleteTransferWaitItems({transferRow(files.path(QStringLiteral("a.mp3")))});
    ASSERT_EQ(popup->rowCount(), 2);
    EXPECT_EQ(popup->focusRowIndex(), 0); // the button followed b.mp3 up

    popup->deleteButton()->click();
    ASSERT_EQ(page.waitingItems().size(), 1);
    EXPECT_EQ(page.waitingItems()[0], waiting[2]);
    EXPECT_TRUE(page.waitingNoticeText().contains(QStringLiteral("1 file")));
    // The button stays under the mouse, now for c.mp3; deleting the last file closes the pop-up.
    EXPECT_EQ(popup->focusRecord(), waiting[2]);
    popup->deleteButton()->click();
    EXPECT_TRUE(page.waitingItems().isEmpty());
    EXPECT_EQ(page.waitPopup(), nullptr);
}

// The notice of the device's going counts only the file that did not get there: the one under way got
// there as its write ended, under a free name (a file of its name was on the phone), which the notice and
// its row say.
TEST_F(TransferPage, UnmountingMidTransferKeepsTheQueueAndGoesOnWhenTheDeviceIsBack)
{
    TransferViewCtrl page(nullptr, &hub);
    page.show();
    page.startShowView();
    auto phone = connectPhone(page);
    {
        std::lock_guard lock(phone->store->mutex);
        phone->store->files.insert(QStringLiteral("/storage/emulated/0/Music/b.mp3"), 7);
    }
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    list->loadMediaFromMediaBrowers({files.make(QStringLiteral("a.mp3")), files.make(QStringLiteral("b.mp3"))});
    ASSERT_EQ(list->rows().size(), 2);
    phone->holdWrites();
    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->heldWrites() == 1; }, kBusyMachineWait));
    backend->unplug(phone);
    phone->releaseWrites(); // the file under way got there; the other never started
    const auto rows = list->rows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsSettled(rows); }, kBusyMachineWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.bodyContent() == page.connectManagerViewCtrl(); }, kBusyMachineWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.disconnectNotice() != nullptr; }, kBusyMachineWait));
    EXPECT_EQ(page.disconnectNotice()->text(), QStringLiteral("PHONEX was disconnected; 1 file was not transferred."));
    EXPECT_EQ(page.disconnectNotice()->informativeText(),
              QStringLiteral("The transfer goes on when the device is connected again.\nb.mp3 got there as b(1).mp3."));
    page.disconnectNotice()->accept();
    const auto rowOf = [&](const char *name) {
        for (const auto &row : list->rows()) {
            if (QFileInfo(row->filePath()).fileName() == QLatin1String(name))
                return row;
        }
        return std::shared_ptr<TransferDataItem>();
    };
    // Newest first: b.mp3 was under way and got there; a.mp3 never started.
    ASSERT_TRUE(rowOf("a.mp3"));
    EXPECT_EQ(rowOf("b.mp3")->taskStatus(), DownloadedItem::TaskConverted);
    EXPECT_EQ(rowOf("b.mp3")->taskStateStr(), QStringLiteral("Transferred as b(1).mp3"));
    EXPECT_TRUE(rowOf("a.mp3")->isInterrupted());
    EXPECT_EQ(rowOf("a.mp3")->taskStatus(), DownloadedItem::TaskFailed);
    EXPECT_TRUE(rowOf("a.mp3")->taskStateStr().startsWith(QStringLiteral("Interrupted")));

    // The same phone again (a new connection of it): its list is back and a.mp3 goes on.
    auto again = connectPhone(page);
    ASSERT_EQ(list->rows().size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("a.mp3")->taskStatus() == DownloadedItem::TaskConverted; },
                                kBusyMachineWait));
    EXPECT_FALSE(rowOf("a.mp3")->isInterrupted());
    EXPECT_EQ(again->writtenPaths(), QStringList({QStringLiteral("/storage/emulated/0/Music/a.mp3")}));
    // Another phone does not get that list.
    backend->unplug(again);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.bodyContent() == page.connectManagerViewCtrl(); }, kBusyMachineWait));
    connectPhone(page, QStringLiteral("S2"));
    EXPECT_TRUE(list->rows().isEmpty());
}

// A card pulled out in the middle of a list, as a person does it: its writes fail before the device is
// known to be gone. The page says so, the rows say they wait for the device, and when it is back they
// go on; what got there stays done, and a file whose copy got there whole is recognised by its size
// rather than copied again.
TEST_F(TransferPage, ADeviceGoneMidTransferIsSaidAndItsRowsGoOnWhenItIsBack)
{
    TransferViewCtrl page(nullptr, &hub);
    page.resize(800, 500);
    page.show();
    page.startShowView();
    auto phone = connectPhone(page);
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    const QString first = files.make(QStringLiteral("first.mp3"), 1000);
    list->loadMediaFromMediaBrowers({first});
    list->transferAll();
    const auto rowOf = [&](const char *name) {
        for (const auto &row : list->rows()) {
            if (QFileInfo(row->filePath()).fileName() == QLatin1String(name))
                return row;
        }
        return std::shared_ptr<TransferDataItem>();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("first.mp3")->taskStatus() == DownloadedItem::TaskConverted; },
                                kBusyMachineWait));

    // The card goes while these two are written: its writes fail before the device is known to be gone.
    {
        std::lock_guard lock(phone->store->mutex);
        phone->store->writeResult = 0;
    }
    list->loadMediaFromMediaBrowers(
        {files.make(QStringLiteral("next.mp3"), 3000), files.make(QStringLiteral("cut.mp3"), 2000)});
    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rowOf("cut.mp3")->taskStatus() == DownloadedItem::TaskFailed
                && rowOf("next.mp3")->taskStatus() == DownloadedItem::TaskFailed;
        },
        5000));
    backend->unplug(phone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.disconnectNotice() != nullptr; }, kBusyMachineWait));
    EXPECT_EQ(page.disconnectNotice()->text(),
              QStringLiteral("PHONEX was disconnected; 2 files were not transferred."));
    const auto rows = list->rows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsSettled(rows); }, kBusyMachineWait));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rowOf("cut.mp3")->taskStateStr().startsWith(QStringLiteral("Interrupted"))
                && rowOf("next.mp3")->taskStateStr().startsWith(QStringLiteral("Interrupted"));
        },
        5000));
    EXPECT_TRUE(rowOf("cut.mp3")->isInterrupted());
    EXPECT_TRUE(rowOf("next.mp3")->isInterrupted());
    EXPECT_EQ(rowOf("first.mp3")->taskStatus(), DownloadedItem::TaskConverted);
    page.disconnectNotice()->accept();

    // Back again: one of the two got there whole before the card went (its size says so).
    auto again
        = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("PHONEX"), QStringLiteral("S1"));
    again->store->files.insert(QStringLiteral("/storage/emulated/0/Music/cut.mp3"), 2000);
    backend->plug(again);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return page.bodyContent() == page.transferManagerViewCtrl() && page.transferManagerViewCtrl()->deviceItem()
                && page.transferManagerViewCtrl()->deviceItem()->mobileDevice() == again;
        },
        5000));
    ASSERT_EQ(list->rows().size(), 3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rowOf("cut.mp3")->taskStatus() == DownloadedItem::TaskConverted
                && rowOf("next.mp3")->taskStatus() == DownloadedItem::TaskConverted;
        },
        5000));
    EXPECT_EQ(again->writtenPaths(), QStringList({QStringLiteral("/storage/emulated/0/Music/next.mp3")}));
    // What got there the first time still says so.
    EXPECT_EQ(rowOf("first.mp3")->taskStatus(), DownloadedItem::TaskConverted);
    EXPECT_FALSE(rowOf("cut.mp3")->isInterrupted());
}

// A card and a phone: the card is pulled mid-transfer and the page turns to the phone. The card's rows
// wait for the card (not for the phone, nor a card that is away); when it is back they go on while the
// phone's list stays on show, and the phone going meanwhile stops none of them. On the card's own list
// Transfer All then transfers what waits.
TEST_F(TransferPage, AnInterruptedCardGoesOnWhenItIsBackWhateverOtherDevicesDo)
{
    TransferViewCtrl page(nullptr, &hub);
    page.resize(800, 500);
    page.show();
    page.startShowView();
    const QString cardSerial = QStringLiteral("/media/CARD");
    auto card = connectPhone(page, cardSerial);
    auto phone
        = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("PHONE"), QStringLiteral("S2"));
    backend->plug(phone);
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    // The user has had a look at the phone's list and come back to the card's.
    const auto showList = [&](const std::shared_ptr<FakeMobileDevice> &device) {
        page.deviceItemSelected(ZQMobileDeviceDataSource::share().findDevicesItem(device.get()));
        return QTest::qWaitFor(
            [&] {
                return page.bodyContent() == list && list->deviceItem() && list->deviceItem()->mobileDevice() == device;
            },
            kBusyMachineWait);
    };
    ASSERT_TRUE(showList(phone));
    ASSERT_TRUE(showList(card));
    list->loadMediaFromMediaBrowers({files.make(QStringLiteral("a.mp3")), files.make(QStringLiteral("b.mp3"))});
    const auto cardRows = list->rows();
    ASSERT_EQ(cardRows.size(), 2);
    const auto rowOf = [&](const char *name) {
        for (const auto &row : cardRows) {
            if (QFileInfo(row->filePath()).fileName() == QLatin1String(name))
                return row;
        }
        return std::shared_ptr<TransferDataItem>();
    };
    card->holdWrites();
    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->heldWrites() == 1; }, kBusyMachineWait));
    backend->unplug(card);
    card->releaseWrites(); // b.mp3 was under way and got there; a.mp3 never started

    // The page turns to the phone; the card's row waits for the card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->deviceItem() && list->deviceItem()->mobileDevice() == phone; },
                                kBusyMachineWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsSettled(cardRows); }, kBusyMachineWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.disconnectNotice() != nullptr; }, kBusyMachineWait));
    page.disconnectNotice()->accept();
    EXPECT_EQ(rowOf("b.mp3")->taskStatus(), DownloadedItem::TaskConverted);
    EXPECT_TRUE(rowOf("a.mp3")->isInterrupted());
    EXPECT_TRUE(rowOf("a.mp3")->taskStateStr().startsWith(QStringLiteral("Interrupted")));
    EXPECT_TRUE(phone->writtenPaths().isEmpty());

    // The card again: its row goes on out of sight.
    auto again = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("PHONEX"), cardSerial);
    again->holdWrites();
    backend->plug(again);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->heldWrites() == 1; }, kBusyMachineWait));
    EXPECT_EQ(list->deviceItem()->mobileDevice(), phone);
    EXPECT_FALSE(rowOf("a.mp3")->isInterrupted());

    // The phone goes while the card is written: the card's transfer is not its to stop.
    backend->unplug(phone);
    again->releaseWrites();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf("a.mp3")->taskStatus() == DownloadedItem::TaskConverted; },
                                kBusyMachineWait));
    EXPECT_EQ(again->writtenPaths(), QStringList({QStringLiteral("/storage/emulated/0/Music/a.mp3")}));
    EXPECT_TRUE(phone->writtenPaths().isEmpty());

    // The card's list is on show again, and Transfer All sends what waits there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page.bodyContent() == list && list->deviceItem() && list->deviceItem()->mobileDevice() == again; },
        kBusyMachineWait));
    ASSERT_EQ(list->rows().size(), 2);
    list->loadMediaFromMediaBrowers({files.make(QStringLiteral("c.mp3"))});
    ASSERT_EQ(list->rows().size(), 3);
    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows()[0]->taskStatus() == DownloadedItem::TaskConverted; },
                                kBusyMachineWait));
    EXPECT_EQ(again->writtenPaths(),
              QStringList({QStringLiteral("/storage/emulated/0/Music/a.mp3"),
                           QStringLiteral("/storage/emulated/0/Music/c.mp3")}));
}

// Files sent from another page go to a device the user knows: named when there is one, picked when
// there are several (not whichever list showed last), waiting when there is none.
TEST_F(TransferPage, SentFilesGoToTheDeviceTheUserIsToldOrPicks)
{
    TransferViewCtrl page(nullptr, &hub);
    page.resize(800, 500);
    page.show();
    page.startShowView();
    QStringList told;
    const auto tell = [&](const QString &text) { told << text; };
    int asked = 0;
    const auto refuse
        = [&](const QList<ZQMobileDeviceItemPtr> &, std::function<void(const ZQMobileDeviceItemPtr &)>) { ++asked; };

    page.sendDownloadedItem({waitingRecord(files.make(QStringLiteral("none.mp3")))}, refuse, tell);
    EXPECT_EQ(asked, 0);
    // The waiting notice's own words.
    EXPECT_EQ(told, QStringList({page.waitingNoticeText()}));
    EXPECT_TRUE(page.waitingNoticeText().contains(QStringLiteral("1 file")));

    auto phone = connectPhone(page);
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    ASSERT_EQ(list->rows().size(), 1); // the waiting file joined the phone's list
    told.clear();
    page.sendDownloadedItem({waitingRecord(files.make(QStringLiteral("one.mp3")))}, refuse, tell);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(told, QStringList({QStringLiteral("Added to the transfer list of PHONEX.")}));
    EXPECT_EQ(list->rows().size(), 2);

    // A second phone, connected and on show: the next files are asked for.
    auto second
        = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("Two"), QStringLiteral("S2"));
    backend->plug(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ZQMobileDeviceDataSource::share().count() == 2; }, kBusyMachineWait));
    ZQMobileDeviceItemPtr secondRecord;
    for (const auto &record : ZQMobileDeviceDataSource::share().allItems()) {
        if (record->mobileDevice() == second)
            secondRecord = record;
    }
    ASSERT_TRUE(secondRecord);
    page.deviceItemSelected(secondRecord);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list->deviceItem() == secondRecord && page.connectedDeviceItems().size() == 2; },
                        kBusyMachineWait));

    told.clear();
    QStringList offered;
    page.sendDownloadedItem(
        {waitingRecord(files.make(QStringLiteral("picked.mp3")))},
        [&](const QList<ZQMobileDeviceItemPtr> &devices, std::function<void(const ZQMobileDeviceItemPtr &)> chosen) {
            for (const auto &device : devices)
                offered << device->deviceName();
            chosen(devices.at(offered.indexOf(QStringLiteral("PHONEX"))));
        },
        tell);
    offered.sort();
    EXPECT_EQ(offered, QStringList({QStringLiteral("PHONEX"), QStringLiteral("Two")}));
    EXPECT_EQ(told, QStringList({QStringLiteral("Added to the transfer list of PHONEX.")}));
    ASSERT_TRUE(list->deviceItem());
    EXPECT_EQ(list->deviceItem()->mobileDevice(), phone);
    QStringList names;
    for (const auto &row : list->rows())
        names << QFileInfo(row->filePath()).fileName();
    EXPECT_TRUE(names.contains(QStringLiteral("picked.mp3")));
    EXPECT_TRUE(page.waitingItems().isEmpty());
}

// Every device present is offered, connected or not: a card found before the page was made, and one
// plugged in while the page was never opened. The one picked keeps the file in its own list, which is
// there once the page shows it and has connected it.
TEST_F(TransferPage, CardsPresentAreOfferedBeforeThePageConnectsThem)
{
    auto early = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("EARLY"),
                                                    QStringLiteral("/media/user/EARLY"));
    backend->plug(early);
    TransferViewCtrl page(nullptr, &hub);
    page.resize(800, 500);
    auto late = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("LATE"),
                                                   QStringLiteral("/media/user/LATE"));
    backend->plug(late);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ZQMobileDeviceDataSource::share().count() == 1; }, kBusyMachineWait));
    EXPECT_FALSE(page.transferManagerViewCtrl()->deviceItem());

    QStringList offered, told;
    const QString path = files.make(QStringLiteral("song.mp3"));
    page.sendDownloadedItem(
        {waitingRecord(path)},
        [&](const QList<ZQMobileDeviceItemPtr> &devices, std::function<void(const ZQMobileDeviceItemPtr &)> chosen) {
            for (const auto &device : devices)
                offered << device->deviceName();
            chosen(devices.value(int(offered.indexOf(QStringLiteral("EARLY")))));
        },
        [&](const QString &text) { told << text; });
    offered.sort();
    EXPECT_EQ(offered, QStringList({QStringLiteral("EARLY"), QStringLiteral("LATE")}));
    EXPECT_EQ(told, QStringList({QStringLiteral("Added to the transfer list of EARLY.")}));
    EXPECT_TRUE(page.waitingItems().isEmpty()) << "the file waits for no other device";
    const ZQMobileDeviceItemPtr record = ZQMobileDeviceDataSource::share().findDevicesItem(early.get());
    ASSERT_TRUE(record);
    EXPECT_EQ(early->connectCount.load(), 0);
    const auto listed = [&] {
        QStringList paths;
        for (const auto &node : record->tranferArray()) {
            if (auto row = std::dynamic_pointer_cast<TransferDataItem>(node->downloadData()))
                paths << row->filePath();
        }
        return paths;
    };
    EXPECT_EQ(listed(), QStringList {path});

    // Shown, the page connects the card and shows its list with the file.
    page.show();
    page.startShowView();
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page.bodyContent() == list && list->deviceItem() && list->deviceItem()->mobileDevice() == early; },
        5000));
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_EQ(list->rows().first()->filePath(), path);
    EXPECT_EQ(page.deviceListButton()->text(), QStringLiteral("EARLY"));
}

// The menu that asks which device files go to is a pop-up window, which assistive tools do not find
// among the application's windows: while it shows it is a child of the application, named by its
// heading, and an entry pressed there picks that device and closes it.
TEST_F(TransferPage, TheMenuOfDevicesIsFoundAndPickedOverTheBus)
{
    TransferViewCtrl page(nullptr, &hub);
    page.resize(800, 500);
    page.show();
    page.startShowView();
    connectPhone(page);
    auto card = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("CARD & CO"),
                                                   QStringLiteral("/media/user/CARD"));
    backend->plug(card);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ZQMobileDeviceDataSource::share().count() == 2; }, kBusyMachineWait));
    page.hide();

    QPointer<TransferDeviceMenu> menu;
    const QString path = files.make(QStringLiteral("picked.mp3"));
    page.sendDownloadedItem(
        {waitingRecord(path)},
        [&](const QList<ZQMobileDeviceItemPtr> &devices, std::function<void(const ZQMobileDeviceItemPtr &)> chosen) {
            menu = new TransferDeviceMenu(devices, std::move(chosen), &page);
            menu->popup(QPoint(100, 100));
        },
        {});
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kBusyMachineWait));

    QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_TRUE(app);
    QAccessibleInterface *face = nullptr;
    for (int i = 0; i < app->childCount(); ++i) {
        QAccessibleInterface *child = app->child(i);
        if (child && child->role() == QAccessible::PopupMenu
            && child->text(QAccessible::Name) == QStringLiteral("Add to the transfer list of"))
            face = child;
    }
    ASSERT_TRUE(face) << "the open menu is not among the application's children";
    EXPECT_EQ(app->indexOfChild(face), app->childCount() - 1);
    EXPECT_EQ(face->parent()->object(), qApp) << "a client walking up must come back to the application";
    QStringList names;
    for (QAccessibleInterface *entry : accessibleMenuItems(face))
        names << entry->text(QAccessible::Name);
    QAccessibleInterface *cardEntry = accessibleMenuItem(face, QStringLiteral("CARD & CO"));
    EXPECT_EQ(names,
              QStringList({QStringLiteral("Add to the transfer list of"), QStringLiteral("PHONEX"),
                           QStringLiteral("CARD & CO")}));
    EXPECT_TRUE(face->child(0)->state().disabled); // the heading
    ASSERT_TRUE(cardEntry);
    ASSERT_TRUE(cardEntry->actionInterface());
    cardEntry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list->deviceItem() && list->deviceItem()->mobileDevice() == card && list->rows().size() == 1; },
        5000));
    EXPECT_EQ(list->rows().first()->filePath(), path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu; }, kBusyMachineWait)) << "the menu closes once picked";
    for (int i = 0; i < app->childCount(); ++i)
        EXPECT_NE(app->child(i)->role(), QAccessible::PopupMenu);
}

TEST_F(TransferPage, FailedTransferSaysWhyAndCanBeRetried)
{
    TransferViewCtrl page(nullptr, &hub);
    page.show();
    page.startShowView();
    auto phone = connectPhone(page);
    DeviceStorageInfos storage = phone->deviceStorageInfos();
    storage.card->used = storage.card->total - 30'000'000; // 30 MB free
    phone->setStorage(storage);
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    const QString other = files.make(QStringLiteral("other.mp3"), 10);
    QFile(other).resize(40'000'000);
    const QString big = files.make(QStringLiteral("big.mp3"), 10);
    QFile(big).resize(53'000'000); // sparse: nothing is written
    list->loadMediaFromMediaBrowers({other});
    list->loadMediaFromMediaBrowers({big});
    list->transferAll();
    const auto row = list->rows().value(0);
    const auto otherRow = list->rows().value(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return row->taskStatus() == DownloadedItem::TaskFailed
                && otherRow->taskStatus() == DownloadedItem::TaskFailed;
        },
        5000));
    EXPECT_EQ(row->taskStateStr().toStdString(), "Not enough space on PHONEX: needs 53.0 MB, 30.0 MB free");
    const DownloadedItemRowLook look = DownloadedItemRowLook::of(*row, 4, true, true);
    EXPECT_EQ(look.resultText, row->taskStateStr());
    EXPECT_TRUE(look.startVisible);
    EXPECT_EQ(look.startTitle, QStringLiteral("Retry"));

    // The reason is read where it is cut: the pointer on it brings it whole in a tip.
    page.resize(1000, 600);
    TransferListView *listView = list->listView();
    ZQCustomTableView *table = listView->tableView();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return table->model()->rowCount() == 2 && table->rowHeight(0) > 0; }, kBusyMachineWait));
    // A screen reader hears it whole with the row's details.
    EXPECT_TRUE(table->model()
                    ->index(0, 0)
                    .data(Qt::AccessibleDescriptionRole)
                    .toString()
                    .endsWith(QStringLiteral(", ") + row->taskStateStr()));
    const QRect rowRect = table->visualRect(table->model()->index(0, 0));
    QTest::mouseMove(table->viewport(), rowRect.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listView->liveRow()->isVisible(); }, kBusyMachineWait));
    DownloadedItemViewCtrl *live = listView->liveRow();
    const QRectF reasonRect = live->resultTextRect();
    ASSERT_GT(reasonRect.width(), 0);
    const QPoint onReason = live->mapTo(table->viewport(), reasonRect.center().toPoint());
    QWidget *under = table->viewport()->childAt(onReason);
    ASSERT_NE(under, nullptr);
    const QPoint global = table->viewport()->mapToGlobal(onReason);
    QHelpEvent help(QEvent::ToolTip, under->mapFromGlobal(global), global);
    QApplication::sendEvent(under, &help);
    EXPECT_EQ(QToolTip::text(), row->taskStateStr());
    QToolTip::hideText();

    // Space made on the phone: the row's Retry sends the file again, and it lands whole.
    storage.card->used = 0;
    phone->setStorage(storage);
    pressStartButtonOfRow(*listView, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->taskStatus() == DownloadedItem::TaskConverted; }, kBusyMachineWait));
    EXPECT_TRUE(row->taskStateStr().isEmpty());
    const QString bigOnPhone = QStringLiteral("/storage/emulated/0/Music/big.mp3");
    EXPECT_EQ(phone->writtenPaths(), QStringList {bigOnPhone});
    {
        std::lock_guard lock(phone->store->mutex);
        EXPECT_EQ(phone->store->files.value(bigOnPhone), 53'000'000);
    }
    // The other failed row is sent by the menu's Transfer and by Transfer All alike; the one sent
    // already is not sent twice.
    list->selectRows({1});
    EXPECT_TRUE(list->validateMenu().value(QStringLiteral("Transfer")));
    list->transferAll();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return otherRow->taskStatus() == DownloadedItem::TaskConverted; }, kBusyMachineWait));
    EXPECT_EQ(phone->writtenPaths(), (QStringList {bigOnPhone, QStringLiteral("/storage/emulated/0/Music/other.mp3")}));
}

// A copy to a phone refused because a file took its name there meanwhile: the row says so, and its
// Retry sends the file again under a free name, where it lands whole; the other file stays as it was.
TEST_F(TransferPage, ANameTakenOnThePhoneIsSaidAndRetryGivesTheFileAFreeName)
{
    // Phones over adb answer through a program, started for each question (tens of them in this case):
    // on a loaded machine a wait takes up to a minute.
    constexpr int kPhoneWait = 120000;
    FakeAdbPhone adb;
    // Another app writes a file of that name just before the copy takes it, once.
    adb.replaceCommand(QStringLiteral("mv"), R"SH(#!/bin/sh
eval "last=\${$#}"
once="$(dirname "$0")/../name-taken"
if [ ! -e "$once" ]; then : > "$once"; printf theirs > "$last"; fi
exec /bin/mv "$@"
)SH");
    TransferViewCtrl page(nullptr, &hub);
    page.resize(1000, 600);
    page.show();
    page.startShowView();
    auto phone = std::make_shared<AdbDevice>(QString::fromLatin1(FakeAdbPhone::kSerial), QStringLiteral("device"),
                                             QStringLiteral("Fake Phone"));
    backend->plug(phone);
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page.bodyContent() == list && list->deviceItem() && list->deviceItem()->mobileDevice() == phone; },
        kPhoneWait));
    const QString clip = files.make(QStringLiteral("clip.mp4"), 200000);
    list->loadMediaFromMediaBrowers({clip});
    const auto row = list->rows().value(0);
    ASSERT_TRUE(row);
    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->taskStatus() == DownloadedItem::TaskFailed; }, kPhoneWait));
    EXPECT_EQ(row->taskStateStr().toStdString(), "A file named clip.mp4 appeared on the device meanwhile");

    pressStartButtonOfRow(*list->listView(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->taskStatus() == DownloadedItem::TaskConverted; }, kPhoneWait))
        << row->taskStateStr().toStdString();
    // The person looks for it under the name it got.
    EXPECT_EQ(row->taskStateStr().toStdString(), "Transferred as clip(1).mp4");
    const QString video = QStringLiteral("/storage/emulated/0/Video/");
    EXPECT_EQ(adb.filesBelow(video), (QStringList {QStringLiteral("clip(1).mp4"), QStringLiteral("clip.mp4")}));
    const auto bytesOf = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(bytesOf(adb.storage(video + QStringLiteral("clip(1).mp4"))), bytesOf(clip));
    EXPECT_EQ(bytesOf(adb.storage(video + QStringLiteral("clip.mp4"))), QByteArray("theirs"));
}

TEST_F(TransferPage, CancelledRowStaysIdleAndCanStartAgain)
{
    TransferViewCtrl page(nullptr, &hub);
    page.show();
    page.startShowView();
    auto phone = connectPhone(page);
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    list->loadMediaFromMediaBrowers({files.make(QStringLiteral("a.mp3"))});
    const auto row = list->rows().value(0);
    phone->holdWrites();
    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->heldWrites() == 1; }, kBusyMachineWait));
    EXPECT_TRUE(DownloadedItemRowLook::of(*row, 4, true, true).cancelVisible);
    const auto item = row->transferItem();
    ASSERT_TRUE(item);
    list->cancelTransfer(row);
    EXPECT_EQ(row->taskStatus(), DownloadedItem::TaskNone);
    phone->releaseWrites(); // this device's writes cannot stop: the item still ends
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return item->finishSent() && !list->queue().haveRuningTask(); }, kBusyMachineWait));
    QCoreApplication::processEvents(); // notices on their way to the main thread arrive
    EXPECT_EQ(row->taskStatus(), DownloadedItem::TaskNone);
    EXPECT_FALSE(row->transferItem());
    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->taskStatus() == DownloadedItem::TaskConverted; }, kBusyMachineWait));
}

TEST_F(TransferPage, PlayStepsThroughTheRowsAndDropsTakeMediaOnly)
{
    TransferManagerViewCtrl list;
    QStringList played;
    list.setPlayer([&](const QString &path, const QStringList &) { played << QFileInfo(path).fileName(); });
    list.loadMediaFromMediaBrowers({files.make(QStringLiteral("a.mp4")), files.make(QStringLiteral("b.mp4")),
                                    files.make(QStringLiteral("c.mp4"))});
    // Newest first: c, b, a.
    list.selectRows({1});
    list.playVideo();
    EXPECT_EQ(played, QStringList({QStringLiteral("b.mp4")}));
    EXPECT_EQ(list.playingIndex(), 1);
    EXPECT_TRUE(list.nextPlayItemEnabled());
    EXPECT_EQ(QFileInfo(list.nextPlayItem()).fileName(), QStringLiteral("a.mp4"));
    EXPECT_FALSE(list.nextPlayItemEnabled());
    EXPECT_EQ(QFileInfo(list.nextPlayItem()).fileName(), QStringLiteral("c.mp4")); // round to the first
    EXPECT_EQ(QFileInfo(list.previousItem()).fileName(), QStringLiteral("a.mp4")); // and back past it

    EXPECT_EQ(TransferManagerViewCtrl::acceptedDropPaths(
                  {QStringLiteral("/x/a.mp4"), QStringLiteral("/x/n.txt"), QStringLiteral("/x/s.mp3")}),
              QStringList({QStringLiteral("/x/a.mp4"), QStringLiteral("/x/s.mp3")}));
}

// Files dropped on the list are probed by the import front end, as Add Files does, so their rows show
// length and resolution; a row whose file has gone asks whether to locate or remove it.
TEST_F(TransferPage, DropsGoThroughTheImportFrontEndAndAMissingFileAsks)
{
    struct RecordingFrontEnd : MediaImportFrontEnd
    {
        void runSheet(int type, const QVariantList &files) override
        {
            // Dropped files are handed over as they are (type 0), never through the open panel.
            EXPECT_EQ(type, 0);
            IM_MediaItemList items;
            for (const QVariant &file : files)
                items << FakeMediaLoader::makeItem(file.toString(), 12.5);
            if (delegate())
                delegate()->importFileDidEnd(this, items, {});
        }
    };
    TransferManagerViewCtrl list;
    list.resize(700, 400);
    list.show();
    int frontEnds = 0;
    list.setImportFrontEndFactory([&]() -> std::unique_ptr<MediaImportFrontEnd> {
        ++frontEnds;
        return std::make_unique<RecordingFrontEnd>();
    });
    const QString clip = files.make(QStringLiteral("dropped.mp4"));
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(clip), QUrl::fromLocalFile(files.make(QStringLiteral("notes.txt")))});
    QWidget *target = list.tableView()->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    delete mime;
    EXPECT_EQ(frontEnds, 1);
    ASSERT_EQ(list.rows().size(), 1);
    const auto row = list.rows().first();
    EXPECT_EQ(QFileInfo(row->filePath()).fileName(), QStringLiteral("dropped.mp4"));
    EXPECT_DOUBLE_EQ(row->time(), 12.5);
    EXPECT_EQ(row->strResolution(), QStringLiteral("320*240"));

    // The file goes: playing the row asks; Cancel keeps the row and plays nothing, Remove takes it away.
    QStringList played;
    list.setPlayer([&](const QString &path, const QStringList &) { played << path; });
    QStringList asked;
    int answer = 3;
    list.setMissingFileAsker([&](const QString &fileName) {
        asked << fileName;
        return answer;
    });
    ASSERT_TRUE(QFile::remove(clip));
    list.selectRows({0});
    list.playVideo();
    EXPECT_EQ(asked, QStringList({QStringLiteral("dropped.mp4")}));
    EXPECT_TRUE(played.isEmpty());
    EXPECT_EQ(list.rows().size(), 1);
    answer = 2;
    list.selectRows({0});
    list.locateFile();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(list.rows().isEmpty());
}

// Another page that asks the thumbnail center for the same file's picture moves the center's file into
// a folder of its own (the download library and the converted list both do): a row that named the
// center's file would lose its picture and show the placeholder.
TEST_F(TransferPage, RowPictureSurvivesAnotherPageTakingTheCentersFile)
{
    struct Taker : ThumbnailTarget
    {
        void onThumbnailEnd(const QString &mediaPath, double time, int program) override
        {
            picked = ThumbnailCenter::defaultThumbnailCenter().pickThumbnailWithMediaPath(mediaPath, time, program);
            if (!picked.isEmpty())
                moved = QFile::rename(picked, away.filePath(QStringLiteral("taken.png")));
            done = true;
        }
        QTemporaryDir away;
        QString picked;
        bool moved = false;
        bool done = false;
    };

    const QString media = files.path(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), media));
    TransferManagerViewCtrl list;
    list.loadMediaFromMediaBrowers({media});
    const auto row = list.rows().value(0);
    ASSERT_TRUE(row);
    // Each picture is a frame decoded from the clip: on a loaded machine, tens of seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->thumbnailPath().isEmpty(); }, 60000));

    Taker library;
    ThumbnailCenter::defaultThumbnailCenter().thumbnailWithMediaPath(media, &library, QSize(240, 135));
    ASSERT_TRUE(QTest::qWaitFor([&] { return library.done; }, 60000));
    ASSERT_TRUE(library.moved) << library.picked.toStdString();

    EXPECT_FALSE(QImage(row->thumbnailPath()).isNull()) << row->thumbnailPath().toStdString();
}
