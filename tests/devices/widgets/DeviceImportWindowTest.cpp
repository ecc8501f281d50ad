#include "AdbDevice.h"
#include "BusyMachine.h"
#include "CameraClipNode.h"
#include "CameraDeviceManager.h"
#include "ConnectManagerViewCtrl.h"
#include "DeviceImageBrowserCell.h"
#include "DeviceImageBrowserView.h"
#include "DeviceImageBrowserViewCrtl.h"
#include "DeviceImportOpener.h"
#include "DeviceMediaAddCtrl.h"
#include "DeviceMediaLoadDelegate.h"
#include "DeviceMediaLoadWndCtrl.h"
#include "DeviceMediaPreviewDelegate.h"
#include "DeviceMediaTableViewCtrl.h"
#include "DeviceNotifications.h"
#include "DevicesTestSupport.h"
#include "FakeEffectPlayer.h"
#include "FakeMediaLoader.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MTPlayerViewController.h"
#include "MountedStorageDevice.h"
#include "NotificationCenter.h"
#include "QelDeviceHub.h"
#include "SpecialFiles.h"
#include "StubAdb.h"
#include "TempHome.h"
#include "TestMedia.h"
#include "ThumbnailCenter.h"
#include "VolumeSource.h"
#include "ZQMobileDeviceDataSource.h"

#include <QAccessible>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <ostream>
#include <thread>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class ScriptedVolumes : public VolumeSource
{
public:
    void set(const QList<VolumeInfo> &volumes) { publish(volumes); }

protected:
    void startWatching() override { }
};

class NoThumbnails : public ThumbnailCenter
{
public:
    void thumbnailWithMediaPath(const QString &, ThumbnailTarget *, const QSize &) override { }
    void thumbnailWithMediaPathLevel(const QString &, ThumbnailTarget *, int, double) override { }
    void thumbnailWithDVDPath(const QString &, ThumbnailTarget *, double, int, int) override { }
    QString pickThumbnailWithMediaPath(const QString &, double, int) override { return {}; }
};

// The main window's part: what the import window hands over, and the adding dialog's bar.
class Receiver : public DeviceMediaLoadDelegate
{
public:
    void deviceMediaNeedAdd(DeviceMediaLoadWndCtrl &window, const IM_MediaItemList &medias) override
    {
        ++calls;
        items = medias;
        if (DeviceMediaAddCtrl *dialog = window.addCtrl())
            bar = dialog->progressHistory();
    }
    int calls = 0;
    IM_MediaItemList items;
    QList<double> bar;
};

// Records what a list or thumbnail view tells the window.
class PreviewWatcher : public DeviceMediaPreviewDelegate
{
public:
    void controlSelectionDidChanged(QObject *, const QList<int> &rows) override { selections << rows; }
    void controlDidClickAtIndex(QObject *, int index) override { clicks << index; }
    QList<QList<int>> selections;
    QList<int> clicks;
};

QList<ZQMediaNodePtr> videoNodes(int count, const std::shared_ptr<FakeMobileDevice> &device)
{
    QList<ZQMediaNodePtr> nodes;
    for (int i = 0; i < count; ++i) {
        auto media
            = std::make_shared<FakeMedia>(device->store, i + 1, QStringLiteral("/v/clip%1.mp4").arg(i), 1000, true);
        nodes << ZQMediaNode::createWithIMedia(media, QStringLiteral("S"));
    }
    return nodes;
}

class DeviceImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZQMobileDeviceDataSource::resetForTesting();
        auto owned = std::make_unique<FakeDeviceBackend>();
        backend = owned.get();
        hub.addBackend(std::move(owned));
        hub.startQelDeviceHubListen();
        auto loaderOwned = std::make_unique<FakeMediaLoader>();
        loader = loaderOwned.get();
        ZQMediaLoader::setDefaultMediaLoader(std::move(loaderOwned));
        ThumbnailCenter::setDefaultThumbnailCenter(std::make_unique<NoThumbnails>());
        MTPlayerViewController::setEngineFactoryForTesting([] { return std::make_unique<FakeEffectPlayer>(); });
        auto volumesOwned = std::make_unique<ScriptedVolumes>();
        volumes = volumesOwned.get();
        cameras = std::make_unique<CameraDeviceManager>(std::move(volumesOwned));
    }
    void TearDown() override
    {
        cameras.reset();
        MTPlayerViewController::setEngineFactoryForTesting({});
        ZQMediaLoader::setDefaultMediaLoader(nullptr);
        ThumbnailCenter::setDefaultThumbnailCenter(nullptr);
        ZQMobileDeviceDataSource::resetForTesting();
    }

    // An Android phone that connects at once, with a "Movies" album of clips of 1000 bytes.
    std::shared_ptr<FakeMobileDevice> phoneWithClips(int clips, const QString &serial = QStringLiteral("P1"))
    {
        auto phone
            = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("Pixel ") + serial, serial);
        for (int i = 0; i < clips; ++i) {
            const QString path = QStringLiteral("/sdcard/DCIM/%1-clip%2.mp4").arg(serial).arg(i);
            phone->store->files.insert(path, 1000);
            phone->video->firstFolder()->append(std::make_shared<FakeMedia>(phone->store, i + 1, path, 1000, true));
        }
        return phone;
    }
    // A camcorder card with clips, plugged in and loaded (its clips scripted in the loader).
    CameraMediaItemPtr plugCamcorder(int clips, const QString &vendor = QStringLiteral("Camco"))
    {
        const QString root = QString::fromStdString(TempHome::path()) + QStringLiteral("/card");
        for (int i = 0; i < clips; ++i) {
            const QString clip = root + QStringLiteral("/AVCHD/BDMV/STREAM/%1.MTS").arg(i, 5, 10, QLatin1Char('0'));
            QDir().mkpath(QFileInfo(clip).path());
            QFile file(clip);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(2000, 'm'));
            loader->setItems(clip, {FakeMediaLoader::makeItem(clip, 1)});
        }
        VolumeInfo volume;
        volume.id = QStringLiteral("sdb1");
        volume.device = QStringLiteral("/dev/sdb1");
        volume.mountPath = root;
        volume.volumeName = QStringLiteral("CARD");
        volume.vendor = vendor;
        volume.model = QStringLiteral("HD-1");
        volumes->set({volume});
        if (!QTest::qWaitFor([&] { return cameras->cameraMediaItemCount() == 1; }, kBusyMachineWait))
            return nullptr;
        return cameras->cameraMediaItemAtIndex(0);
    }
    std::unique_ptr<DeviceMediaLoadWndCtrl> openWindow(bool phones = true)
    {
        auto window = std::make_unique<DeviceMediaLoadWndCtrl>(nullptr, &hub, cameras.get());
        window->setDelegate(&receiver);
        window->setStrLoadType(QStringLiteral("Device"));
        window->openModal(QRect(100, 100, 900, 600), phones);
        return window;
    }
    // The window shows the phone's videos in the list.
    static bool showsRows(DeviceMediaLoadWndCtrl &window, int rows, int boundMs = kBusyMachineWait)
    {
        return QTest::qWaitFor(
            [&] {
                return window.tableViewCtrl() && window.deviceSwitchContent() != window.connectViewCtrl()
                    && window.tableViewCtrl()->mediaTracks().size() == rows && window.tableViewCtrl()->isVisible();
            },
            boundMs);
    }

    QelDeviceHub hub;
    FakeDeviceBackend *backend = nullptr;
    FakeMediaLoader *loader = nullptr;
    ScriptedVolumes *volumes = nullptr;
    std::unique_ptr<CameraDeviceManager> cameras;
    Receiver receiver;
};

// The colours of a picture, sampled: a frame of the generated clip has many, a placeholder few.
int distinctColours(const QImage &picture)
{
    QSet<QRgb> colours;
    const QImage frame = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); y += 4) {
        for (int x = 0; x < frame.width(); x += 4)
            colours.insert(frame.pixel(x, y));
    }
    return int(colours.size());
}

} // namespace

TEST_F(DeviceImport, TickedPhoneVideosAreCopiedLoadedAndHandedOver)
{
    auto phone = phoneWithClips(3);
    backend->plug(phone);
    auto window = openWindow();
    ASSERT_TRUE(showsRows(*window, 3));
    EXPECT_EQ(window->deviceListButton()->text(), QStringLiteral("Pixel P1"));
    EXPECT_EQ(window->selectedPresentation(), window->listButton());
    EXPECT_EQ(window->statusText(), QStringLiteral("3 items, 3.0 KB"));
    const QList<ZQMediaNodePtr> nodes = window->deviceMedias();
    for (const int row : {0, 2})
        loader->setItems(nodes[row]->localPath(), {FakeMediaLoader::makeItem(nodes[row]->localPath(), 1)});

    window->tableViewCtrl()->selectRowIndexes({0, 2});
    EXPECT_EQ(window->statusText(), QStringLiteral("2 of 3 item(s), 2.0 KB"));
    QTest::mouseClick(window->addButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.calls == 1; }, kBusyMachineWait));
    ASSERT_EQ(receiver.items.size(), 2);
    EXPECT_EQ(receiver.items[0]->mediaPath(), nodes[0]->localPath());
    EXPECT_EQ(receiver.items[1]->mediaPath(), nodes[2]->localPath());
    EXPECT_TRUE(QFileInfo::exists(nodes[2]->localPath()));
    EXPECT_FALSE(QFileInfo::exists(nodes[1]->localPath()));
    // The bar never goes back and ends at 90 %.
    ASSERT_FALSE(receiver.bar.isEmpty());
    EXPECT_TRUE(std::is_sorted(receiver.bar.begin(), receiver.bar.end()));
    EXPECT_NEAR(receiver.bar.last(), 0.9, 1e-6);
}

TEST_F(DeviceImport, FailedFilesAreListedAndOKHandsOverWhatLoaded)
{
    auto phone = phoneWithClips(2);
    backend->plug(phone);
    auto window = openWindow();
    ASSERT_TRUE(showsRows(*window, 2));
    const QList<ZQMediaNodePtr> nodes = window->deviceMedias();
    loader->setItems(nodes[0]->localPath(), {FakeMediaLoader::makeItem(nodes[0]->localPath(), 1)});
    window->tableViewCtrl()->selectAll(1);
    EXPECT_EQ(window->tableViewCtrl()->selectAllState(), 1);
    window->clickAddToConvertBtn();
    QPointer<DeviceMediaAddCtrl> dialog = window->addCtrl();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isFailureShown(); }, kBusyMachineWait));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->buttonTitle(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog->failureText().endsWith(QFileInfo(nodes[1]->localPath()).fileName()))
        << dialog->failureText().toStdString();
    EXPECT_EQ(receiver.calls, 0);
    dialog->clickCancel();
    EXPECT_EQ(receiver.calls, 1);
    ASSERT_EQ(receiver.items.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }, kBusyMachineWait));
}

TEST_F(DeviceImport, AddingWithNothingTickedHandsAnEmptyListAndCancelHandsNothing)
{
    auto phone = phoneWithClips(2);
    backend->plug(phone);
    auto window = openWindow();
    ASSERT_TRUE(showsRows(*window, 2));
    window->clickAddToConvertBtn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.calls == 1; }, kBusyMachineWait));
    EXPECT_TRUE(receiver.items.isEmpty());
    EXPECT_TRUE(loader->requests.isEmpty());

    // Cancel while the loader works: the window hears nothing.
    auto again = openWindow();
    ASSERT_TRUE(showsRows(*again, 2));
    again->tableViewCtrl()->selectAll(1);
    again->clickAddToConvertBtn();
    QPointer<DeviceMediaAddCtrl> dialog = again->addCtrl();
    ASSERT_TRUE(dialog);
    dialog->clickCancel();
    EXPECT_EQ(dialog->result(), 0);
    QTest::qWait(300);
    EXPECT_EQ(receiver.calls, 1);
}

TEST_F(DeviceImport, CamcorderClipsAreListedFirstAndTheTickedOnesHandedOver)
{
    const CameraMediaItemPtr camcorder = plugCamcorder(2, QString());
    ASSERT_TRUE(camcorder);
    auto phone = phoneWithClips(1);
    backend->plug(phone);
    auto window = openWindow(false);
    ASSERT_TRUE(showsRows(*window, 2));
    EXPECT_EQ(window->curCameraDevice(), camcorder);
    EXPECT_EQ(window->curDeviceItem(), nullptr);
    EXPECT_EQ(window->deviceListButton()->text(), QStringLiteral("HD-1"));
    // The menu lists the phone, then the camcorder by its product name alone.
    QStringList titles;
    for (QAction *action : window->deviceMenu()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList {QStringLiteral("Pixel P1"), QStringLiteral("HD-1")}));

    window->tableViewCtrl()->selectRowIndexes({1});
    const IM_MediaItemPtr ticked = CameraClipNode::clipOf(window->tableViewCtrl()->mediaTracks()[1]);
    window->clickAddToConvertBtn();
    EXPECT_EQ(receiver.calls, 1);
    ASSERT_EQ(receiver.items.size(), 1);
    EXPECT_EQ(receiver.items[0], ticked);
    EXPECT_EQ(window->addCtrl(), nullptr); // no copying for a camcorder
}

TEST_F(DeviceImport, OnlyPhoneHasNoMenuAndLosingItSwitchesToTheCamcorder)
{
    auto phone = phoneWithClips(1);
    backend->plug(phone);
    auto window = openWindow();
    ASSERT_TRUE(showsRows(*window, 1));
    EXPECT_EQ(window->deviceListButton()->menu(), nullptr);
    EXPECT_TRUE(window->deviceMenu()->actions().isEmpty());

    ASSERT_TRUE(plugCamcorder(3));
    backend->unplug(phone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->curCameraDevice() != nullptr; }, kBusyMachineWait));
    EXPECT_EQ(window->curDeviceItem(), nullptr);
    EXPECT_TRUE(showsRows(*window, 3));
    EXPECT_EQ(window->deviceListButton()->text(), QStringLiteral("Camco HD-1"));
}

TEST_F(DeviceImport, PreviewPlaysACamcorderClipWithItsNeighboursAsPlayList)
{
    ASSERT_TRUE(plugCamcorder(2));
    auto window = openWindow(false);
    ASSERT_TRUE(showsRows(*window, 2));
    window->controlDidClickAtIndex(window->tableViewCtrl(), 1);
    MTPlayerViewController *player = window->playerViewCtrl();
    ASSERT_TRUE(player);
    EXPECT_EQ(window->bodyContent(), player->view());
    const IM_MediaItemPtr clip = CameraClipNode::clipOf(window->deviceMedias()[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->currentMediaItem() == clip; }, kBusyMachineWait));
    EXPECT_EQ(player->mediaItems().size(), 2);
    player->close();
    EXPECT_EQ(window->bodyContent(), window->viewLoadDevice());
}

TEST_F(DeviceImport, APhoneFileThatIsNoMediaStopsTheSpinnerAndReturnsToTheList)
{
    auto phone = phoneWithClips(1);
    backend->plug(phone);
    auto phoneWindow = openWindow();
    ASSERT_TRUE(showsRows(*phoneWindow, 1));
    phoneWindow->controlDidClickAtIndex(phoneWindow->tableViewCtrl(), 0);
    EXPECT_EQ(phoneWindow->bodyContent(), phoneWindow->playerViewCtrl()->view());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return phoneWindow->bodyContent() == phoneWindow->viewLoadDevice(); }, kBusyMachineWait));
    EXPECT_TRUE(QFileInfo::exists(phoneWindow->deviceMedias()[0]->localPath())); // copied for the preview
}

TEST_F(DeviceImport, AClosedOrDestroyedWindowHearsNothing)
{
    CameraShowInfoDelegate mainWindow;
    cameras->setShowInfoDelegate(&mainWindow);
    auto window = openWindow();
    EXPECT_EQ(cameras->showInfoDelegate(), window.get());
    window->reject();
    EXPECT_EQ(cameras->showInfoDelegate(), &mainWindow);

    // Closed: a phone that arrives is not taken up.
    auto phone = phoneWithClips(1);
    backend->plug(phone);
    QTest::qWait(100);
    EXPECT_EQ(window->curDeviceItem(), nullptr);

    // Destroyed: arrivals, removals, connection news and camcorders reach nobody.
    window.reset();
    auto other = phoneWithClips(1, QStringLiteral("P2"));
    backend->plug(other);
    backend->unplug(phone);
    NotificationCenter::defaultCenter().post(DeviceNotifications::MobileDeviceDisConnected, other.get());
    ASSERT_TRUE(plugCamcorder(1));
    QTest::qWait(100);
    EXPECT_EQ(cameras->showInfoDelegate(), &mainWindow);
}

TEST_F(DeviceImport, ACardsFilesAreReadWhenTheWindowOpensWithTheirLengthsAndFrames)
{
    QTemporaryDir card;
    QDir(card.path()).mkpath(QStringLiteral("DCIM/100CAM"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)),
                            card.filePath(QStringLiteral("DCIM/100CAM/first.mp4"))));
    backend->plug(std::make_shared<MountedStorageDevice>(card.path(), QStringLiteral("CARD")));
    {
        auto window = openWindow();
        ASSERT_TRUE(showsRows(*window, 1));
        const ZQMediaNodePtr first = window->deviceMedias().value(0);
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->duration(), 2.0, 0.2);
        // Its picture is a frame of the clip (the test picture has many colours), not a placeholder.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !first->artworkImage().isNull(); }, 30000));
        EXPECT_GT(distinctColours(first->artworkImage()), 20);
        window->reject();
    }

    // A clip put on the card after it was connected is offered the next time the window opens, with
    // the length of the file (an MKV, whose length is in no index).
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestMedia::path(TestMedia::Kind::MkvTwoAudioSrt)),
                            card.filePath(QStringLiteral("DCIM/100CAM/later.mkv"))));
    auto window = openWindow();
    ASSERT_TRUE(showsRows(*window, 2));
    for (const ZQMediaNodePtr &node : window->deviceMedias())
        EXPECT_NEAR(node->duration(), 2.0, 0.2) << node->title().toStdString();
}

// An Android phone read through adb (a stand-in program answering as adb does): its videos are listed,
// and each picture is a frame of the video read from the phone, not a placeholder. The stand-in's
// phone files are local ones, read by the commands it is given.
TEST_F(DeviceImport, AnAndroidPhonesVideosAreListedWithFramesReadThroughAdb)
{
    StubAdb adb;
    QTemporaryDir phone;
    const QString path = phone.filePath(QStringLiteral("first.mp4"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), path));
    adb.write(
        QStringLiteral("content.txt"),
        QStringLiteral("Row: 0 _id=12, _data=%1, _size=%2, duration=2000, title=first, date_modified=1700000000\n")
            .arg(path)
            .arg(QFileInfo(path).size())
            .toUtf8());
    backend->plug(std::make_shared<AdbDevice>(QStringLiteral("S9"), QStringLiteral("device"), QStringLiteral("PIXEL")));
    auto window = openWindow();
    // Each question to the phone starts the stand-in program: on a loaded machine that alone takes seconds.
    ASSERT_TRUE(showsRows(*window, 1, 60000));
    const ZQMediaNodePtr first = window->deviceMedias().value(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), QStringLiteral("first"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->artworkImage().isNull(); }, 30000));
    EXPECT_GT(distinctColours(first->artworkImage()), 20);
    // The frame came from the phone's file, read by its path.
    bool read = false;
    for (const QStringList &call : adb.calls())
        read = read || call.join(QLatin1Char(' ')).contains(path);
    EXPECT_TRUE(read);
    window->reject();
}

TEST_F(DeviceImport, APhoneIsReadOnceOnConnectAndOnceMoreEachTimeTheWindowOpensAgain)
{
    auto phone = phoneWithClips(2);
    backend->plug(phone);
    // The record's reads run one after another on its queue: once a job queued now has run, every
    // read asked for before it has ended.
    const auto readsEnded = [](const ZQMobileDeviceItemPtr &record) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        record->asyncLoadDeviceItemData([done] { *done = true; });
        return QTest::qWaitFor([&] { return done->load(); }, kBusyMachineWait);
    };
    ZQMobileDeviceItemPtr record;
    {
        auto window = openWindow();
        ASSERT_TRUE(showsRows(*window, 2));
        record = window->curDeviceItem();
        ASSERT_TRUE(record);
        ASSERT_TRUE(readsEnded(record));
        EXPECT_EQ(phone->video->loadCount.load(), 1); // connecting read it; showing it did not again
        window->reject();
    }
    auto window = openWindow();
    ASSERT_TRUE(showsRows(*window, 2));
    ASSERT_TRUE(readsEnded(record));
    EXPECT_EQ(phone->video->loadCount.load(), 2);
}

TEST(DeviceMediaTable, TheHeaderBoxFollowsTheSelection)
{
    DeviceMediaTableViewCtrl table;
    table.resize(600, 400);
    table.show();
    PreviewWatcher watcher;
    table.setDelegate(&watcher);
    auto device = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("P"), QStringLiteral("S"));
    const QList<ZQMediaNodePtr> nodes = videoNodes(5, device);
    table.reloadDataWithItems(nodes);
    table.selectRowIndexes({1, 3});
    EXPECT_EQ(table.selectAllState(), 0); // as it was
    EXPECT_TRUE(nodes[1]->isSelected());
    EXPECT_FALSE(nodes[0]->isSelected());
    EXPECT_EQ(watcher.selections.last(), (QList<int> {1, 3}));
    table.selectAll(1);
    EXPECT_EQ(table.selectAllState(), 1);
    table.selectRowIndexes({2});
    EXPECT_EQ(table.selectAllState(), 1); // a partial selection leaves it
    table.selectAll(-1);
    EXPECT_EQ(table.selectedRows(), QList<int> {2});
    table.selectAll(0);
    EXPECT_EQ(table.selectAllState(), 0);
    EXPECT_FALSE(nodes[2]->isSelected());

    // A click on a tick adds that row; the same list again changes nothing.
    table.selectRowIndexes({0});
    const QRect tick = table.tableView()->visualRect(table.tableView()->model()->index(3, 0));
    QTest::mouseClick(table.tableView()->viewport(), Qt::LeftButton, {}, tick.center());
    EXPECT_EQ(table.selectedRows(), (QList<int> {0, 3}));
    table.reloadDataWithItems(nodes);
    EXPECT_EQ(table.selectedRows(), (QList<int> {0, 3}));

    // Sorting keeps the ticked files ticked.
    table.sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(table.mediaTracks().first(), nodes[4]);
    EXPECT_EQ(table.selectedRows(), (QList<int> {1, 4}));
    EXPECT_TRUE(nodes[3]->isSelected());
}

TEST(DeviceMediaTable, ThumbnailsAreFetchedOnceAndTheTableReloadsEveryFifthRow)
{
    auto device = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("P"), QStringLiteral("S"));
    const QList<ZQMediaNodePtr> nodes = videoNodes(13, device);
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(nodes[4]->artworkPath(), "PNG"); // already here
    QStringList fetched;
    QList<int> reloads;
    int seen = 0;
    DeviceMediaTableViewCtrl::loadThumbnails(
        nodes,
        [&](const ZQMediaNode &node, const QString &path, const DeviceMediaTableViewCtrl::Stopped &) {
            fetched << node.title();
            ++seen;
            return picture.save(path, "PNG");
        },
        [&] { reloads << int(fetched.size()) + (nodes[4]->artworkImage().isNull() ? 0 : 100); });
    EXPECT_EQ(fetched.size(), 12);
    EXPECT_FALSE(fetched.contains(nodes[4]->title()));
    EXPECT_EQ(reloads.size(), 4); // after rows 0, 5, 10 and 12
    EXPECT_EQ(nodes[7]->artworkImage().size(), QSize(110, 110));
    EXPECT_EQ(nodes[4]->artworkImage().size(), QSize(110, 110));
    EXPECT_EQ(QImage(nodes[7]->artworkPath()).size(), QSize(110, 110)); // written back square

    // The pass stops at the first row that is no device file (a camcorder clip).
    QList<ZQMediaNodePtr> mixed {
        std::make_shared<CameraClipNode>(FakeMediaLoader::makeItem(QStringLiteral("/c.mts"), 1))};
    mixed << videoNodes(1, device);
    int reloadsMixed = 0;
    DeviceMediaTableViewCtrl::loadThumbnails(
        mixed, [&](const ZQMediaNode &, const QString &, const DeviceMediaTableViewCtrl::Stopped &) { return false; },
        [&] { ++reloadsMixed; });
    EXPECT_EQ(reloadsMixed, 0);
}

// What lies in the artwork cache in place of a picture the device did not give (a FIFO, a link to
// /dev/zero) is neither waited for nor read without end: the pass goes on without that picture, and the
// thing is set aside, the cache being the app's own.
TEST(DeviceMediaTable, ThingsInPlaceOfAnArtworkFileHoldNoThumbnailPass)
{
    auto device = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("P"), QStringLiteral("S"));
    const QList<ZQMediaNodePtr> nodes = videoNodes(2, device);
    const SpecialFile kinds[] = {SpecialFile::Fifo, SpecialFile::LinkToZero};
    for (int i = 0; i < 2; ++i) {
        QFile::remove(nodes[i]->artworkPath());
        ASSERT_TRUE(makeSpecialFile(nodes[i]->artworkPath(), kinds[i]));
    }
    int reloads = 0;
    finishesWithin(std::chrono::seconds(20), "a thing in place of an artwork file", [&] {
        DeviceMediaTableViewCtrl::loadThumbnails(
            nodes,
            [](const ZQMediaNode &, const QString &, const DeviceMediaTableViewCtrl::Stopped &) { return false; },
            [&] { ++reloads; });
        return true;
    });
    EXPECT_EQ(reloads, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(describe(kinds[i]));
        EXPECT_TRUE(nodes[i]->artworkImage().isNull());
        EXPECT_EQ(setAsideBeside(nodes[i]->artworkPath()).size(), 1);
    }
}

// A list that is hidden (its window closed) stops its pass, and the device read the pass waits for;
// shown again, it fetches what is still missing.
TEST(DeviceMediaTable, HidingTheListStopsItsThumbnailPass)
{
    auto device = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("P"), QStringLiteral("S"));
    const QList<ZQMediaNodePtr> nodes = videoNodes(3, device);
    for (const ZQMediaNodePtr &node : nodes)
        QFile::remove(node->artworkPath());
    std::atomic<int> calls {0};
    std::atomic<bool> inFetch {false};
    std::atomic<bool> sawStop {false};
    std::atomic<bool> blocking {true};
    DeviceMediaTableViewCtrl table;
    table.setThumbnailFetcher(
        [&](const ZQMediaNode &, const QString &path, const DeviceMediaTableViewCtrl::Stopped &stopped) {
            ++calls;
            inFetch = true;
            // A phone that never answers, unless told to stop.
            while (blocking && !stopped())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sawStop = stopped();
            inFetch = false;
            if (sawStop)
                return false;
            QImage picture(20, 20, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            return picture.save(path, "PNG");
        });
    table.show();
    table.reloadDataWithItems(nodes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inFetch.load(); }, 30000));
    table.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inFetch.load(); }, 30000));
    EXPECT_TRUE(sawStop);

    blocking = false;
    table.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return nodes.last()->artworkImage().size() == QSize(110, 110); }, 30000));
    // The stopped pass went no further than the file it was reading: one call, then three.
    EXPECT_EQ(calls.load(), 4);
}

TEST(DeviceImageBrowser, EmptyPictureSelectionRulesAndThePlayMark)
{
    DeviceImageBrowserViewCrtl browser;
    browser.resize(600, 400);
    browser.show();
    PreviewWatcher watcher;
    browser.setDelegate(&watcher);
    DeviceImageBrowserView *view = browser.imageBrowserView();
    browser.reloadDataWithItems({});
    // The skin's picture when the artwork is built; any picture shows the placement.
    if (view->emptyRowImage().isNull())
        view->updateEmptyBackgroundImage(QImage(180, 150, QImage::Format_ARGB32));
    const auto centred = [view] {
        const QRect rect = view->emptyImageRect();
        return !rect.isNull() && rect.center() == view->viewport()->rect().center();
    };
    EXPECT_TRUE(centred());
    browser.resize(800, 500);
    QCoreApplication::processEvents();
    EXPECT_TRUE(centred());

    auto device = std::make_shared<FakeMobileDevice>(IMobileDevice::Android, QStringLiteral("P"), QStringLiteral("S"));
    const QList<ZQMediaNodePtr> nodes = videoNodes(4, device);
    browser.reloadDataWithItems(nodes);
    EXPECT_TRUE(view->emptyImageRect().isNull());

    const auto cellOf = [&](int row) { return view->visualRect(view->model()->index(row, view->modelColumn())); };
    QList<QPoint> menus;
    QObject::connect(view, &DeviceImageBrowserView::contextMenuShown, view, [&](const QPoint &p) { menus << p; });
    // Right-clicking one file of a larger selection keeps it; a file outside it becomes the selection.
    browser.selectRowIndexes({0, 1});
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cellOf(1).center());
    EXPECT_EQ(browser.selectedRows(), (QList<int> {0, 1}));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cellOf(3).center());
    EXPECT_EQ(browser.selectedRows(), QList<int> {3});
    // Empty space: the menu opens for a selection, and not without one.
    const QPoint empty(view->viewport()->width() - 5, view->viewport()->height() - 5);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, empty);
    EXPECT_EQ(menus.size(), 3);
    browser.deselectAll();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, empty);
    EXPECT_EQ(menus.size(), 3);
    EXPECT_FALSE(nodes[3]->isSelected());

    // The play mark follows the pointer; clicking it selects the file and asks for a preview.
    QTest::mouseMove(view->viewport(), cellOf(2).center());
    EXPECT_EQ(view->cell()->showPlayRow(), 2);
    QTest::mouseMove(view->viewport(), cellOf(1).center());
    EXPECT_EQ(view->cell()->showPlayRow(), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, DeviceImageBrowserCell::playTarget(cellOf(2)).center());
    EXPECT_EQ(watcher.clicks, QList<int> {2});
    EXPECT_TRUE(nodes[2]->isSelected());
    // Elsewhere on the picture: selected only.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellOf(0).topLeft() + QPoint(8, 8));
    EXPECT_EQ(watcher.clicks, QList<int> {2});
    EXPECT_TRUE(nodes[0]->isSelected());
}

TEST(DeviceImportOpenerTest, OneWindowAtATimeAndEmptyAdditionsAreIgnored)
{
    ZQMobileDeviceDataSource::resetForTesting();
    QelDeviceHub::installForTesting(std::make_unique<QelDeviceHub>());
    CameraDeviceManager::setSharedCameraDeviceManager(
        std::make_unique<CameraDeviceManager>(std::make_unique<ScriptedVolumes>()));
    QList<int> handed;
    {
        DeviceImportOpener opener([&](const IM_MediaItemList &items) { handed << int(items.size()); });
        QWidget main;
        main.resize(800, 600);
        main.show();
        opener.open(&main, true);
        QPointer<DeviceMediaLoadWndCtrl> first = opener.window();
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->strLoadType(), QStringLiteral("Device"));
        opener.open(&main, false);
        EXPECT_EQ(opener.window(), first); // still the open one
        opener.deviceMediaNeedAdd(*first, {});
        opener.deviceMediaNeedAdd(*first, {FakeMediaLoader::makeItem(QStringLiteral("/a.mp4"), 1)});
        EXPECT_EQ(handed, QList<int> {1});
        first->reject();
        opener.open(&main, false);
        EXPECT_NE(opener.window(), first);
        EXPECT_FALSE(opener.window()->isMobleDevice());
    }
    CameraDeviceManager::setSharedCameraDeviceManager(nullptr);
    QelDeviceHub::installForTesting(nullptr);
    ZQMobileDeviceDataSource::resetForTesting();
}

TEST_F(DeviceImport, TicksDoNotOutliveTheViewThatShowedThem)
{
    ASSERT_TRUE(plugCamcorder(3));
    auto window = openWindow(false);
    ASSERT_TRUE(showsRows(*window, 3));
    window->clickSwitchPreviewView(window->thumbButton());
    ASSERT_TRUE(window->imageBrowserViewCtrl());
    window->imageBrowserViewCtrl()->selectRowIndexes({0, 1});
    EXPECT_EQ(window->statusText(), QStringLiteral("2 of 3 item(s), 4.0 KB"));
    // Back to the list: it shows nothing ticked, so nothing ticked is added.
    window->clickSwitchPreviewView(window->listButton());
    EXPECT_TRUE(window->tableViewCtrl()->selectedRows().isEmpty());
    window->clickAddToConvertBtn();
    EXPECT_EQ(receiver.calls, 1);
    EXPECT_TRUE(receiver.items.isEmpty());
}

// The window has no title on screen: assistive tools read it by what it adds from. Its modality holds
// back the main window's menu, yet Ctrl+Q still quits the application while it is up.
TEST_F(DeviceImport, TheWindowIsNamedAndCtrlQQuitsWhileItIsOpen)
{
    for (const bool phones : {true, false}) {
        auto window = openWindow(phones);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(window.get());
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Dialog);
        EXPECT_EQ(face->text(QAccessible::Name),
                  phones ? QStringLiteral("Add from Device") : QStringLiteral("Add from Camcorder"));
        window->reject();
    }

    auto window = openWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTimer::singleShot(0, window.get(), [&] { QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier); });
    // Ends the loop with another code when the key does nothing; it goes with the test.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, qApp, [] { QCoreApplication::exit(7); });
    bound.start(kBusyMachineWait);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
}
