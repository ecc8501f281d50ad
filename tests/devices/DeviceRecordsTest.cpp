/*
 * Checks the records that the shared ZQMobileDeviceDataSource keeps for devices, and the work one
 * ZQMobileDeviceItem does for its device: loading media, copying files, measuring free space and
 * lengthening the screen timeout. Tests of the list go through source(), which the fixture empties
 * around each test; the others wrap a fake device in an item of their own. Free space and screen
 * timeout also read UserDefaults, so those tests set or remove their key in each case before
 * asking.
 */
#include "AppPathConfiger.h"
#include "DevicesTestSupport.h"
#include "UserDefaults.h"
#include "ZQMobileDeviceDataSource.h"

namespace {

class DeviceRecords : public ::testing::Test
{
protected:
    // share() hands every test the same object, so a record left by an earlier test would upset
    // the counts and the current device here.
    void SetUp() override { ZQMobileDeviceDataSource::resetForTesting(); }
    void TearDown() override { ZQMobileDeviceDataSource::resetForTesting(); }
    ZQMobileDeviceDataSource &source() { return ZQMobileDeviceDataSource::share(); }
};

// Devices made with the defaults share the serial S1; a test that needs two distinct devices
// passes its own.
std::shared_ptr<FakeMobileDevice> fakeDevice(int platform, const QString &serial = QStringLiteral("S1"),
                                             const QString &version = QStringLiteral("11"))
{
    return std::make_shared<FakeMobileDevice>(platform, QStringLiteral("Dev"), serial, version);
}

} // namespace

TEST_F(DeviceRecords, OneRecordPerDeviceAndTheCurrentOne)
{
    auto phone = fakeDevice(IMobileDevice::Android);
    auto other = fakeDevice(IMobileDevice::iOS, QStringLiteral("S2"));
    auto first = source().addDeviceItem(phone);
    EXPECT_EQ(source().addDeviceItem(phone), first);
    source().addDeviceItem(other);
    EXPECT_EQ(source().count(), 2);
    // With two records the valid indexes are 0 and 1; one past either end gives null.
    EXPECT_EQ(source().deviceAtIndex(2), nullptr);
    EXPECT_EQ(source().deviceAtIndex(-1), nullptr);

    source().setCurDeviceItem(first);
    // Removing a record that is not current leaves the choice alone; removing the current one must
    // clear it.
    source().removeDeviceItem(other.get());
    EXPECT_EQ(source().curDeviceItem(), first);
    source().removeDeviceItem(phone.get());
    EXPECT_EQ(source().curDeviceItem(), nullptr);
}

// Files can be sent to every device present, connected or not, as the device switcher lists them: a
// card found before anything followed the hub gets its record, a card mounted again is offered by its
// new device; an iPod, a device gone and a record whose device the hub no longer has are not.
TEST_F(DeviceRecords, TransferTargetsAreEveryDevicePresent)
{
    auto phone = fakeDevice(IMobileDevice::Android, QStringLiteral("PHONE"));
    phone->setConnectionStatus(IMobileDevice::Connected);
    auto card = fakeDevice(IMobileDevice::Android, QStringLiteral("/media/CARD"));
    auto unseen = fakeDevice(IMobileDevice::Android, QStringLiteral("/media/UNSEEN"));
    auto before = fakeDevice(IMobileDevice::Android, QStringLiteral("/media/AGAIN"));
    // Same serial as the card before it but another object, as when a card is taken out and put
    // back.
    auto again = fakeDevice(IMobileDevice::Android, QStringLiteral("/media/AGAIN"));
    auto iPod = fakeDevice(IMobileDevice::iOS, QStringLiteral("POD"));
    iPod->iPod = true;
    auto away = fakeDevice(IMobileDevice::Android, QStringLiteral("/media/AWAY"));
    auto unplugged = fakeDevice(IMobileDevice::Android, QStringLiteral("/media/UNPLUGGED"));
    unplugged->markRemoved();
    const auto phoneRecord = source().addDeviceItem(phone);
    const auto cardRecord = source().addDeviceItem(card);
    source().addDeviceItem(before);
    // Marked only after its record was made, so the source still holds a record for a device that
    // is gone.
    before->markRemoved();
    source().addDeviceItem(away);

    // The argument plays the hub's present devices: away has a record but is missing from the
    // list, and before is listed but removed.
    const QList<ZQMobileDeviceItemPtr> targets
        = source().transferTargets({phone, card, unseen, again, iPod, unplugged, before});
    QList<IMobileDevicePtr> devices;
    for (const auto &target : targets)
        devices << target->mobileDevice();
    // The pointers are compared, so again cannot be mistaken for before although their serials
    // match. The targets keep the order of the argument.
    EXPECT_EQ(devices, (QList<IMobileDevicePtr> {phone, card, unseen, again}));
    EXPECT_EQ(targets.value(0), phoneRecord);
    EXPECT_EQ(targets.value(1), cardRecord);
    // The new records are the switcher's too, and asking again makes no more.
    EXPECT_EQ(source().findDevicesItem(unseen.get()), targets.value(2));
    EXPECT_EQ(source().transferTargets({phone, card, unseen, again}), targets);
    // Four records added by hand and two made by transferTargets, for unseen and again, give 6.
    EXPECT_EQ(source().count(), 6);
}

TEST_F(DeviceRecords, SwitchingSkipsCarDevices)
{
    source().addDeviceItem(fakeDevice(IMobileDevice::Car));
    // The car has a record, yet switching finds nothing to choose and leaves no device current.
    EXPECT_EQ(source().switchDeviceItem(), nullptr);
    EXPECT_EQ(source().curDeviceItem(), nullptr);
    auto phone = source().addDeviceItem(fakeDevice(IMobileDevice::Android, QStringLiteral("S2")));
    EXPECT_EQ(source().switchDeviceItem(), phone);
    EXPECT_EQ(source().carItems().size(), 1);
}

TEST_F(DeviceRecords, FullLoadBuildsTheMoviesAlbumAndReportsProgress)
{
    auto phone = fakeDevice(IMobileDevice::Android);
    // The size sets the length expected below: 1,000,000 bytes are 8,000,000 bits, which at
    // 800,000 bits a second last 10 seconds.
    auto clip = std::make_shared<FakeMedia>(phone->store, 7, QStringLiteral("/sdcard/DCIM/clip.mp4"), 1'000'000, true);
    phone->video->firstFolder()->append(clip);
    ZQMobileDeviceItem item(phone);
    QList<float> fractions;
    // The load is finished when the call returns, so the fractions can be read without waiting.
    item.syncLoadDeviceItemData([&](ZQMobileDeviceItem &, float f) { fractions << f; });
    EXPECT_TRUE(item.isLoaded());
    ASSERT_EQ(fractions.size(), 4);
    EXPECT_GE(fractions[0], 0.31f);
    EXPECT_LT(fractions[2], 0.9f);
    EXPECT_EQ(fractions.last(), 1.0f);
    ASSERT_TRUE(item.cameraVideoNode());
    EXPECT_EQ(item.cameraVideoNode()->listTitle, QStringLiteral("Movies"));
    ASSERT_EQ(item.cameraVideoNode()->mediaItems.size(), 1);
    // No length from the device: estimated at 800 kbit/s.
    EXPECT_DOUBLE_EQ(item.cameraVideoNode()->mediaItems[0]->duration(), 10.0);
    // Loaded once: a second load reads nothing.
    item.syncLoadDeviceItemData();
    EXPECT_EQ(phone->video->loadCount.load(), 1);
}

TEST_F(DeviceRecords, ARemovalDuringTheLoadLeavesTheRecordUnloaded)
{
    auto phone = fakeDevice(IMobileDevice::Android);
    // The device is gone before the load begins, so the load has to notice it by itself.
    phone->markRemoved();
    ZQMobileDeviceItem item(phone);
    QList<float> fractions;
    item.syncLoadDeviceItemData([&](ZQMobileDeviceItem &, float f) { fractions << f; });
    EXPECT_FALSE(item.isLoaded());
    // Progress still ends at 1.0, so whoever waits for the end is released; only isLoaded() tells
    // whether there is anything to show.
    EXPECT_EQ(fractions, QList<float>({1.0f}));
}

TEST_F(DeviceRecords, NodePathsAreSafeFileNames)
{
    auto phone = fakeDevice(IMobileDevice::Android, QStringLiteral("../../etc"));
    auto clip = std::make_shared<FakeMedia>(phone->store, 3, QStringLiteral("/sdcard/../a/..mp4"), 10, true);
    auto node = ZQMediaNode::createWithIMedia(clip, QStringLiteral("../../etc"));
    ASSERT_TRUE(node);
    // cleanPath resolves each ".." first, since "art/../../etc" also starts with "art/". The slash
    // added below keeps a sibling such as "art2" from matching.
    const QString artwork = QDir::cleanPath(AppPathConfiger::defaultArtworkDirectory());
    EXPECT_TRUE(QDir::cleanPath(node->localPath()).startsWith(artwork + QLatin1Char('/')))
        << node->localPath().toStdString();
    EXPECT_TRUE(QDir::cleanPath(node->artworkPath()).startsWith(artwork + QLatin1Char('/')));
    EXPECT_EQ(ZQMediaNode::createWithIMedia(nullptr, QString()), nullptr);
}

TEST_F(DeviceRecords, CopyingAFileThatIsHereAlreadyCopiesNothing)
{
    TransferFiles files;
    auto phone = fakeDevice(IMobileDevice::Android);
    ZQMobileDeviceItem item(phone);
    ZQMediaNode node;
    node.setDevicePath(QStringLiteral("/sdcard/emulated/0/a.mp4"));
    // The local file is made beforehand and the fake phone is given none, so a progress of 100
    // comes from finding the local copy.
    node.setLocalPath(files.make(QStringLiteral("a.mp4"), 3));
    item.downloadMediaFile(node);
    EXPECT_EQ(node.exportProgress(), 100);

    // Not on the phone's usual path: the legacy one is tried too.
    phone->store->files.insert(QStringLiteral("/sdcard/emulated/legacy/b.mp4"), 4);
    // The path names folder 0 while the file lies under legacy; the 4 bytes that arrive show that
    // the second place was read.
    node.setDevicePath(QStringLiteral("/sdcard/emulated/0/b.mp4"));
    node.setLocalPath(files.path(QStringLiteral("b.mp4")));
    item.downloadMediaFile(node);
    EXPECT_EQ(QFileInfo(files.path(QStringLiteral("b.mp4"))).size(), 4);
}

TEST_F(DeviceRecords, FreeSpaceOfCardAndStorage)
{
    struct Case
    {
        bool autoCard;
        qint64 cardFree;
        qint64 storageFree;
        qint64 usable;
    };
    // With the option off, the card's free space counts if it has any, otherwise the storage's: 0
    // and 2000 give 2000, 1000 and 2000 give 1000. With it on they add up to 3000.
    const Case cases[] = {{false, 0, 2000, 2000}, {false, 1000, 2000, 1000}, {true, 1000, 2000, 3000}};
    for (const Case &c : cases) {
        auto phone = fakeDevice(IMobileDevice::Android);
        DeviceStorageInfos storage;
        DeviceStorage internal;
        internal.total = 10000;
        internal.used = 10000 - c.storageFree;
        storage.card = internal;
        DeviceStorage external;
        external.total = 10000;
        external.used = 10000 - c.cardFree;
        storage.externalCard = external;
        phone->setStorage(storage);
        UserDefaults::standard().setObject(ZQMobileDeviceItem::AutoTansferInSdcard, c.autoCard);
        ZQMobileDeviceItem item(phone);
        EXPECT_EQ(item.getFreeSpaceSize(), c.usable) << c.cardFree;
        // The limit is inclusive: a file of exactly the free size fits, one byte more does not.
        EXPECT_TRUE(item.isHasSpaceOnMobileDevice(c.usable));
        EXPECT_FALSE(item.isHasSpaceOnMobileDevice(c.usable + 1));
    }
}

TEST_F(DeviceRecords, ScreenTimeoutIsLengthenedOnlyWhereAllowed)
{
    // The fake answers and records commands by their exact text, so these must match what the item
    // sends. The new timeout of 300000 ms is five minutes.
    const QString get = QStringLiteral("shell settings get system screen_off_timeout");
    const QString put = QStringLiteral("shell settings put system screen_off_timeout 300000");
    struct Case
    {
        const char *version;
        const char *current;
        bool allowed;
        bool changed;
    };
    // Version 4.2 is too old and 4.2.2 is not; 10 must be compared as a number, since as text it
    // sorts before 4.2. A timeout already longer than five minutes stays.
    const Case cases[] = {
        {"4.2", "30000", true, false}, {"4.2.2", "30000", true, true}, {"10", "30000", true, true},
        {"10", "600000", true, false}, {"10", "30000", false, false},
    };
    for (const Case &c : cases) {
        auto phone = fakeDevice(IMobileDevice::Android, QStringLiteral("SER"), QString::fromLatin1(c.version));
        // A shell ends its answer with a newline, which must not spoil the reading of the number.
        phone->shellAnswers.insert(get, QString::fromLatin1(c.current) + QLatin1Char('\n'));
        ZQMobileDeviceItem item(phone);
        // The permission is stored by serial and all cases use SER; without this the last case
        // would inherit the permission of the ones before it.
        UserDefaults::standard().removeObjectForKey(ZQMobileDeviceItem::screenOffDefaultsKey(QStringLiteral("SER")));
        if (c.allowed)
            item.settingDeviceScreenOffUserDefaults();
        EXPECT_EQ(item.adjustDeviceScreenOffTimeout(), c.changed) << c.version << " " << c.current;
        EXPECT_EQ(phone->commands.contains(put), c.changed) << c.version << " " << c.current;
    }
    ZQMobileDeviceItem ios(fakeDevice(IMobileDevice::iOS));
    EXPECT_EQ(ios.getDeviceScreenOffTimeout(), -1);
}
