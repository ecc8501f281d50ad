/*
 * Checks which page a ConnectManagerViewCtrl shows while a phone is being connected, and what it
 * tells the rest of the program. A scripted FakeMobileDevice is registered with the shared
 * ZQMobileDeviceDataSource, and the record that comes back is passed to startConnectDevice(). The
 * device's state, platform and connect outcome then decide the page. Connecting finishes later, so
 * the tests wait for a page, a connect count or a notification before checking. The last two tests
 * drive the progress page and the USB guide directly, without a device.
 */
#include "BusyMachine.h"
#include "ConnectFailedViewCtrl.h"
#include "ConnectManagerViewCtrl.h"
#include "ConnectingViewCtrl.h"
#include "DeviceNotifications.h"
#include "DevicesTestSupport.h"
#include "NotificationCenter.h"
#include "RecordingCatalogueSink.h"
#include "StartConnectViewCtrl.h"
#include "USBDebugViewCtrl.h"
#include "ZQMobileDeviceDataSource.h"

namespace {

// The data source is shared by the whole process, so it is reset on both sides of a test to keep
// records from leaking into the next one.
class ConnectPages : public ::testing::Test
{
protected:
    void SetUp() override { ZQMobileDeviceDataSource::resetForTesting(); }
    void TearDown() override { ZQMobileDeviceDataSource::resetForTesting(); }
};

} // namespace

TEST_F(ConnectPages, PagesFollowTheConnectionStates)
{
    enum Page { Start, Connecting, UsbDebug, Failed };
    struct Case
    {
        const char *name;
        int platform;
        int prepareCheck;
        int statusBefore;
        int outcome;
        Page page;
        // Compared only when the failure page is expected; the other rows carry -1 as a filler.
        int failureType;
        // How often connect must have been called: 0 when the device is already connected or
        // connecting, or is stopped at the debugging guide.
        int connects;
    };
    // The failure type depends on the platform as well as the outcome: NotAuthorised gives 1 on
    // Android but 4 on iOS. A prepareCheck of 0 stops an Android device at the guide, while a car
    // device with the same 0 goes on to connect.
    const Case cases[] = {
        {"already connected", IMobileDevice::Android, 15, IMobileDevice::Connected, 0, Connecting, -1, 0},
        {"already connecting", IMobileDevice::iOS, 15, IMobileDevice::Connecting, 0, Connecting, -1, 0},
        {"android without debugging", IMobileDevice::Android, 0, 0, 0, UsbDebug, -1, 0},
        {"car device skips the check", IMobileDevice::Car, 0, 0, IMobileDevice::Failed, Failed, 0, 1},
        {"android asleep", IMobileDevice::Android, 15, 0, IMobileDevice::Asleep, Failed, 2, 1},
        {"ios passcode", IMobileDevice::iOS, 15, 0, IMobileDevice::Locked, Failed, 3, 1},
        {"ios trust", IMobileDevice::iOS, 15, 0, IMobileDevice::NotAuthorised, Failed, 4, 1},
        {"android not authorised", IMobileDevice::Android, 15, 0, IMobileDevice::NotAuthorised, Failed, 1, 1},
        {"other failure", IMobileDevice::iOS, 15, 0, IMobileDevice::Failed, Failed, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto device = std::make_shared<FakeMobileDevice>(c.platform, QStringLiteral("D"), QStringLiteral("S"));
        // The script must be complete before startConnectDevice(), which acts on these values.
        device->prepareCheck = c.prepareCheck;
        device->setConnectionStatus(c.statusBefore);
        device->connectOutcome = c.outcome;
        auto record = ZQMobileDeviceDataSource::share().addDeviceItem(device);
        ConnectManagerViewCtrl ctrl;
        ctrl.startConnectDevice(record);
        if (c.page == Failed) {
            // The second operand matters: without it, two null pointers would compare equal and
            // the wait could end before any page is shown.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return ctrl.currentPage() == ctrl.connectFailedViewCtrl() && ctrl.currentPage(); },
                kBusyMachineWait));
            EXPECT_EQ(ctrl.connectFailedViewCtrl()->currentType(), c.failureType);
            EXPECT_FALSE(ctrl.connectingViewCtrl()->isAnimating());
        } else {
            // Nothing is expected to change in these rows, so there is no condition to wait for.
            // The pause gives a wrong page switch or an unwanted connect time to show up.
            QTest::qWait(50);
            const char *expected = c.page == Connecting ? "ConnectingViewCtrl" : "USBDebugViewCtrl";
            ASSERT_TRUE(ctrl.currentPage());
            EXPECT_EQ(ctrl.currentPage()->objectName(), QString::fromLatin1(expected));
        }
        EXPECT_EQ(device->connectCount.load(), c.connects);
        // Every row uses the serial "S", so the record is taken out before the next device is
        // added.
        ZQMobileDeviceDataSource::share().removeObject(record);
    }
}

TEST_F(ConnectPages, NoDeviceShowsTheStartPage)
{
    ConnectManagerViewCtrl ctrl;
    ctrl.setIsShowUSBCameraSupport(true);
    ctrl.startConnectDevice(nullptr);
    ASSERT_TRUE(ctrl.currentPage());
    EXPECT_EQ(ctrl.currentPage()->objectName(), QStringLiteral("StartConnectViewCtrl"));
}

TEST_F(ConnectPages, AuthorisingAndroidRetriesByItselfAndRetryButtonReconnects)
{
    auto device = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("D"), QStringLiteral("S"));
    device->connectOutcome = IMobileDevice::NotAuthorised;
    auto record = ZQMobileDeviceDataSource::share().addDeviceItem(device);
    ConnectManagerViewCtrl ctrl;
    ctrl.startConnectDevice(record);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ctrl.currentPage() && ctrl.currentPage() == ctrl.connectFailedViewCtrl(); }, kBusyMachineWait));
    // The outcome is still NotAuthorised, so the automatic second attempt fails too and brings
    // back the failure page that the button step needs.
    device->becomeReady();
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectCount.load() == 2; }, kBusyMachineWait));
    // The failure page's button connects again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctrl.currentPage() == ctrl.connectFailedViewCtrl(); }, kBusyMachineWait));
    ctrl.connectFailedViewCtrl()->clickReconnect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return device->connectCount.load() == 3; }, kBusyMachineWait));
}

// Only the device the pages follow reports to them: one they left no longer points at them, so the
// pages may go away while it is still connecting.
TEST_F(ConnectPages, ADeviceLeftBehindNoLongerReportsToThePages)
{
    auto first = std::make_shared<FakeMobileDevice>(IMobileDevice::iOS, QString(), QStringLiteral("S1"));
    auto second = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("D"), QStringLiteral("S2"));
    first->connectOutcome = second->connectOutcome = IMobileDevice::Locked;
    auto firstRecord = ZQMobileDeviceDataSource::share().addDeviceItem(first);
    auto secondRecord = ZQMobileDeviceDataSource::share().addDeviceItem(second);
    {
        // The inner scope destroys the controller while both devices live on, so the check after
        // it shows that the destructor detached the second one.
        ConnectManagerViewCtrl ctrl;
        ctrl.startConnectDevice(firstRecord);
        EXPECT_EQ(first->deviceDelegate(), &ctrl);
        ctrl.startConnectDevice(secondRecord);
        EXPECT_EQ(first->deviceDelegate(), nullptr);
        EXPECT_EQ(second->deviceDelegate(), &ctrl);
    }
    EXPECT_EQ(second->deviceDelegate(), nullptr);
}

TEST_F(ConnectPages, SuccessLoadsTheDeviceAndAnnouncesItsRecord)
{
    CatalogueSinkScope catalogue;
    auto device = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("D"), QStringLiteral("S"));
    auto record = ZQMobileDeviceDataSource::share().addDeviceItem(device);
    // Only the address is kept, to be compared with the record; the object is never used through
    // this pointer.
    const void *announced = nullptr;
    ObserverToken token
        = NotificationCenter::defaultCenter().addObserver(DeviceNotifications::MobileDeviceConnectSuccessed, nullptr,
                                                          [&](const Notification &n) { announced = n.object; });
    ConnectManagerViewCtrl ctrl;
    ctrl.startConnectDevice(record);
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced != nullptr; }, kBusyMachineWait));
    EXPECT_EQ(announced, record.get());
    // The wait ends once the announcement is seen, so the record has to be loaded by then.
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(ctrl.curDeviceItem(), record);
    // The catalogue heard of the connection and of the new device (brand and system, no serial).
    using Event = KPXGaCollectManager::Event;
    const QString transfer = QStringLiteral("Transfer");
    // The whole list is compared, so an extra event, another order or a different spelling of a
    // name fails the test.
    EXPECT_EQ(catalogue.sink->events(),
              (QList<Event> {{transfer, QStringLiteral("Transfer_Connect_State"), QStringLiteral("Success"), {}},
                             {transfer, QStringLiteral("Transfer_Device_Brand"), QStringLiteral("Fake"), {}},
                             {transfer, QStringLiteral("Transfer_Android_SystemVerion"), QStringLiteral("11"), {}}}));
}

TEST_F(ConnectPages, ProgressRunsTo100In130StepsThenHoldsAt99)
{
    ConnectingViewCtrl page;
    page.startConnectAnimation();
    page.stopConnectAnimation(); // stepped by hand below
    const struct
    {
        // Ticks counted from the start, not from the previous case. The first tick shows 0, so
        // tick n shows (n - 1) * 100 / 130: tick 66 gives 65 * 100 / 130 = 50 and tick 131 gives
        // 100. From tick 132 on the value is 99.
        int ticks;
        double value;
    } cases[] = {{66, 50}, {131, 100}, {132, 99}, {200, 99}};
    int done = 0;
    for (const auto &c : cases) {
        // The counter carries over between cases, so the page is stepped 66, 65, 1 and then 68
        // times.
        for (; done < c.ticks; ++done)
            page.updateConnectingImage();
        EXPECT_DOUBLE_EQ(page.progressValue(), c.value) << c.ticks;
    }
    // The picture number cycles from 44 to 90: after 200 ticks, 200 % 47 = 12, and 12 + 44 = 56.
    EXPECT_EQ(page.imageSlice(), QStringLiteral("x5207x56fe-Greenxff09-%1_").arg(200 % 47 + 44));
}

TEST_F(ConnectPages, UsbGuideTabsAndTexts)
{
    USBDebugViewCtrl guide;
    EXPECT_EQ(guide.currentTab(), 0);
    EXPECT_EQ(USBDebugViewCtrl::localizedString(3), QStringLiteral("\"Developer Options\""));
    // A number that has no text gives an empty string.
    EXPECT_TRUE(USBDebugViewCtrl::localizedString(9).isEmpty());
}
