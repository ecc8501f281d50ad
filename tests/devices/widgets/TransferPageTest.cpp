#include "ConnectManagerViewCtrl.h"
#include "DevicesTestSupport.h"
#include "KeyedArchiver.h"
#include "QelDeviceHub.h"
#include "TransferManagerViewCtrl.h"
#include "TransferTaskManager.h"
#include "TransferViewCtrl.h"
#include "ZQMobileDeviceDataSource.h"

#include <QMenu>
#include <QToolButton>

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

    QelDeviceHub hub;
    FakeDeviceBackend *backend = nullptr;
    TransferFiles files;
};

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
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.bodyContent() == page.transferManagerViewCtrl(); }, 5000));
    EXPECT_TRUE(page.waitingItems().isEmpty());
    EXPECT_EQ(page.deviceListButton()->text(), QStringLiteral("galaxy Samsung"));
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    ASSERT_EQ(list->rows().size(), 1);

    list->transferAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->rows()[0]->taskStatus() == DownloadedItem::TaskConverted; }, 5000));
    EXPECT_EQ(phone->writtenPaths(), QStringList({QStringLiteral("/storage/emulated/0/Music/song.mp3")}));
    EXPECT_FALSE(list->hasTransferTask());

    // Unplugged: back to the connection pages.
    backend->unplug(phone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.bodyContent() == page.connectManagerViewCtrl(); }, 5000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.bodyContent() == page.transferManagerViewCtrl(); }, 5000));
    TransferManagerViewCtrl *list = page.transferManagerViewCtrl();
    list->loadMediaFromMediaBrowers({files.make(QStringLiteral("a.mp3")), files.make(QStringLiteral("b.mp3")),
                                     files.make(QStringLiteral("c.txt"))});
    ASSERT_EQ(list->rows().size(), 2); // the text file is no media
    phone->holdWrites();
    list->transferAll();
    EXPECT_TRUE(list->hasTransferTask());
    ASSERT_TRUE(QTest::qWaitFor([&] { return phone->heldWrites() == 1; }, 5000));
    backend->unplug(phone);
    phone->releaseWrites();
    const auto rows = list->rows();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsSettled(rows); }, 5000));
    EXPECT_FALSE(list->hasTransferTask());
}

TEST_F(TransferPage, DeviceMenuListsDevicesOnlyWhenThereIsAChoice)
{
    TransferViewCtrl page(nullptr, &hub);
    page.show();
    page.startShowView();
    auto first = std::make_shared<FakeMobileDevice>(IMobileDevice::iOS, QString(), QStringLiteral("S1"));
    first->connectOutcome = IMobileDevice::Locked;
    backend->plug(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.curDeviceItem() != nullptr; }, 5000));
    EXPECT_EQ(page.deviceListButton()->menu(), nullptr);
    EXPECT_EQ(page.deviceListButton()->text(), QStringLiteral("Mobile device"));
    auto second
        = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("Two"), QStringLiteral("S2"));
    second->connectOutcome = IMobileDevice::Locked;
    backend->plug(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.deviceListButton()->menu() != nullptr; }, 5000));
    EXPECT_EQ(page.deviceListButton()->menu()->actions().size(), 2);
    // A second device does not take the place of the first.
    EXPECT_EQ(page.curDeviceItem()->mobileDevice(), first);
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
    list.selectRows({1});
    list.deleteItem();
    EXPECT_EQ(list.rows().size(), 1);
}
