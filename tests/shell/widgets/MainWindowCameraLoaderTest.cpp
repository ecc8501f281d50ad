// The main window's answers to the camera manager: the loading sheet while a camcorder is probed, the
// camcorder sheet when its clips are in, and nothing while the window is busy.
#include "MainWindowCameraLoader.h"

#include "CMMenu.h"
#include "CMMenuItem.h"
#include "CameraTestSupport.h"
#include "CameraWindowController.h"
#include "ConvertViewCtrl.h"
#include "ConvertingViewCtrl.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MTVideoBrowserWindowController.h"
#include "MainWindowCtrl.h"
#include "NotificationCenter.h"
#include "ObserverToken.h"
#include "TempHome.h"
#include "TransferViewCtrl.h"
#include "UIDVDRomDetect.h"
#include "ZQMediaFileInfo.h"

#include <QDialog>
#include <QMainWindow>
#include <QWidget>

#include <gtest/gtest.h>

using namespace CameraTestSupport;

namespace {

// The callers pass the path the manager itself asked for, so the item that goes back belongs to
// the probed file. The program is appended to the file info before the item is made from both, and
// the two lengths are kept equal at 1.
IM_MediaItemPtr clip(const QString &path)
{
    auto info = std::make_shared<ZQMediaFileInfo>();
    info->mediaFileName = path;
    info->createAt = QDateTime::currentDateTimeUtc();
    info->duration = 1;
    ZQProgramInfo program;
    program.mediaLength = 1;
    info->programInfos << program;
    return IM_MediaItem::create(program, info);
}

// Drives a loader against a fake camera world and a plain widget. Members are destroyed in reverse
// order, so the loader goes first, while the manager it refers to and the window, flag and list
// its callbacks reach through this are still alive. Keep it declared last.
class MainWindowCameraLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(800, 500);
        window.show();
        // The callbacks read the fixture at the moment they are called, so a test can set
        // deviceWindow or hide the window after this point and the loader sees the new state. Each
        // serial handed to the third one is kept in opened.
        loader = std::make_unique<MainWindowCameraLoader>(
            *world.manager,
            MainWindowCameraLoader::Host {[this] { return &window; }, [this] { return deviceWindow; },
                                          [this](const QString &serial) { opened << serial; }});
    }

    // A card with one clip, plugged in as a volume.
    QString plugCard(const QString &name)
    {
        // The root path also serves as the second argument of the volume, and the tests expect it
        // back as the serial in opened.
        const QString root = QDir(QString::fromStdString(TempHome::path())).filePath(name);
        // The tree is on disk before the volume is announced, so the clip is there whenever the
        // manager looks at the card.
        makeTree(root, {QStringLiteral("PRIVATE/AVCHD/BDMV/STREAM/00000.MTS")});
        // The list grows and is set whole each time, so cards from earlier calls stay plugged in.
        // Only the new one should lead to another request.
        cards << volume(name, root);
        world.volumes->set(cards);
        return root;
    }
    bool sheetUp()
    {
        // The window pointer is fetched again on each poll, because there is no sheet until the
        // loader makes one. False means the wait ran out.
        return waitUntil([&] { return loader->cameraWindow() && loader->cameraWindow()->isVisible(); });
    }

    FakeCameraWorld world;
    QWidget window;
    bool deviceWindow = false;
    QStringList opened;
    QList<VolumeInfo> cards;
    std::unique_ptr<MainWindowCameraLoader> loader;
};

TEST_F(MainWindowCameraLoaderTest, ACamcorderOpensTheLoadingSheetThenItsClips)
{
    EXPECT_EQ(world.manager->showInfoDelegate(), loader.get());
    const QString root = plugCard(QStringLiteral("sdc1"));
    ASSERT_TRUE(sheetUp());
    EXPECT_EQ(loader->cameraWindow()->parentWidget(), &window);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return world.loader->requests.size() == 1; }));
    // Request ids count from 1 while the requests list counts from 0, so id 1 is answered with the
    // paths of requests.at(0).
    world.loader->start(1);
    world.loader->end(1, {clip(world.loader->requests.at(0).paths.at(0))});
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    // Comparing the whole list also proves that the card was opened once; a second call would make
    // it two entries long.
    EXPECT_EQ(opened, QStringList {root});
    EXPECT_EQ(loader->cameraWindow(), nullptr);

    // The place of show-info delegate is given up when the main window goes.
    loader.reset();
    EXPECT_EQ(world.manager->showInfoDelegate(), nullptr);
}

TEST_F(MainWindowCameraLoaderTest, CancelStopsTheProbingAndOpensNothing)
{
    plugCard(QStringLiteral("sdc1"));
    ASSERT_TRUE(sheetUp());
    // The cancel needs a request already under way, or there would be no entry whose ended and
    // cancelled marks could be checked.
    ASSERT_TRUE(waitUntil([&] { return world.loader->requests.size() == 1; }));
    loader->cameraWindow()->cancelButton()->click();
    // The test never calls end here, so the request can only have ended through the click on the
    // cancel button.
    ASSERT_TRUE(waitUntil([&] { return world.loader->requests.at(0).ended; }));
    EXPECT_TRUE(world.loader->requests.at(0).cancelled);
    // A condition that is never true turns the wait into a fixed pause, giving a late opening the
    // time to show up before the list is checked.
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MainWindowCameraLoaderTest, ABusyWindowIsNotCoveredAndNothingOpensLater)
{
    // One way of being busy: busy brings the state about and returns the dialog that has to stay
    // alive for it, or null when there is none; device is the value for the device window flag.
    struct Case
    {
        const char *what;
        std::function<std::unique_ptr<QDialog>()> busy;
        bool device;
    };
    const QList<Case> cases = {
        {"a sheet",
         [this] {
             // The dialog has both a parent and a unique_ptr. That works because the pointer
             // deletes it first, and a deleted child takes itself off its parent's list.
             auto sheet = std::make_unique<QDialog>(&window);
             sheet->setWindowModality(Qt::WindowModal);
             sheet->show();
             return sheet;
         },
         false},
        {"the device window", [] { return std::unique_ptr<QDialog>(); }, true},
        {"a hidden window",
         [this] {
             window.hide();
             return std::unique_ptr<QDialog>();
         },
         false},
    };
    int card = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Held by name until the end of the pass, so the sheet is still up while the request is
        // answered and the list is checked.
        const std::unique_ptr<QDialog> busy = c.busy();
        deviceWindow = c.device;
        // Taken before the card is plugged in. In the third pass it is 2, so the new request is at
        // index 2 and has id 3.
        const size_t before = world.loader->requests.size();
        plugCard(QStringLiteral("card%1").arg(++card));
        // The camcorder is still probed; only the window stays as it is.
        ASSERT_TRUE(waitUntil([&] { return world.loader->requests.size() == before + 1; }));
        EXPECT_EQ(loader->cameraWindow(), nullptr);
        world.loader->start(ZQMediaLoader::RequestId(before + 1));
        world.loader->end(ZQMediaLoader::RequestId(before + 1), {clip(world.loader->requests.at(before).paths.at(0))});
        waitUntil([] { return false; }, 100);
        EXPECT_TRUE(opened.isEmpty());
        // Undoes the hidden window and the device flag, so that the next case is busy for its own
        // reason alone.
        window.show();
        deviceWindow = false;
    }
}

// The main window wires the drive watcher's discs into the Convert page and answers the camera manager.
TEST(MainWindowStartUp, DiscsReachTheConvertPageAndTheWindowAnswersTheCameraManager)
{
    auto source = std::make_unique<FakeVolumeSource>();
    VolumeInfo disc = volume(QStringLiteral("sr0"), QStringLiteral("/media/u/HOLIDAY"));
    disc.optical = true;
    disc.media = QStringLiteral("optical_dvd");
    source->set({disc});
    // The detector is in place, with the disc already in its source, before the main window is
    // made.
    UIDVDRomDetect::setDefaultDVDRomDetect(std::make_unique<UIDVDRomDetect>(std::move(source)));
    FakeCameraWorld world;
    {
        // The inner scope ends the main window while the manager still exists, so the delegate can
        // be checked for null afterwards.
        MainWindowCtrl main;
        main.window();
        main.gotoConvertView();
        ASSERT_NE(main.convertCtrl(), nullptr);
        QStringList titles;
        for (CMMenuItem *item : main.convertCtrl()->loadDVDMenu().itemArray())
            titles << item->title();
        EXPECT_TRUE(titles.contains(QStringLiteral("HOLIDAY"))) << titles.join(QLatin1Char('|')).toStdString();

        main.setupCameraShowInfo(*world.manager);
        ASSERT_NE(main.cameraLoader(), nullptr);
        EXPECT_EQ(world.manager->showInfoDelegate(), main.cameraLoader());
    }
    EXPECT_EQ(world.manager->showInfoDelegate(), nullptr);
    // The default detector is shared by the whole process; clearing it keeps the fake disc out of
    // later tests.
    UIDVDRomDetect::setDefaultDVDRomDetect(nullptr);
}

// "Add from Camcorder" shows a camcorder's clips by recording day when one is at hand; without one
// the device window says how to connect one. The page asks the main window for the camcorder sheet.
TEST(ConvertPageCamcorder, AddFromCamcorderOpensTheCamcorderSheetWhenOneIsAtHand)
{
    FakeCameraWorld world;
    // The raw pointer is taken before the move, since world.manager is null after it. It stays
    // valid until the shared manager is replaced at the end.
    CameraDeviceManager *manager = world.manager.get();
    CameraDeviceManager::setSharedCameraDeviceManager(std::move(world.manager));
    int deviceWindowRequests = 0;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("AddMediaItemFromCamerDevicesNotification"), nullptr,
        [&](const Notification &) { ++deviceWindowRequests; });
    {
        MainWindowCtrl main;
        main.window()->resize(900, 600);
        main.window()->show();
        main.gotoConvertView();
        ConvertViewCtrl *page = main.convertCtrl();
        ASSERT_NE(page, nullptr);
        // Looks the sheet up afresh on every call, by title and visibility, so a dialog that was
        // closed but not yet deleted does not count. The cast on the last return gives both
        // returns the same type, which the lambda needs.
        const auto sheet = [&] {
            for (QDialog *dialog : main.window()->findChildren<QDialog *>()) {
                if (dialog->isVisible() && dialog->windowTitle() == QLatin1String("Load Camcorder Files"))
                    return dialog;
            }
            return static_cast<QDialog *>(nullptr);
        };

        page->loadFileMenu().itemWithTitle(QStringLiteral("Add from Camcorder"))->performAction();
        // No camcorder is known yet, so the action posts the request for the device window, and
        // does so before performAction returns.
        EXPECT_EQ(deviceWindowRequests, 1);
        EXPECT_EQ(sheet(), nullptr);

        const QString root = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("folder-cam"));
        makeTree(root, {QStringLiteral("AVCHD/BDMV/STREAM/00000.MTS")});
        manager->addAVCHDFolder(root);
        ASSERT_TRUE(waitUntil([&] { return world.loader->requests.size() == 1; }));
        world.loader->start(1);
        world.loader->end(1, {clip(world.loader->requests.at(0).paths.at(0))});
        // The menu action chooses by what the manager holds at that moment, so the clip must have
        // arrived before the second click.
        ASSERT_TRUE(waitUntil([&] { return manager->cameraMediaItemCount() == 1; }));

        page->loadFileMenu().itemWithTitle(QStringLiteral("Add from Camcorder"))->performAction();
        ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        // Still 1 from the first click: the second one went to the sheet and asked for no device
        // window.
        EXPECT_EQ(deviceWindowRequests, 1);
        sheet()->reject();
    }
    // Done after the main window is gone and while the fakes in world still live, so neither
    // outlasts what it may use.
    CameraDeviceManager::setSharedCameraDeviceManager(nullptr);
}

// A camcorder card plugged in while the user is on another page: its sheet opens over that page, and
// the page stays when the sheet is cancelled; clips loaded from it bring the Convert page up with them.
TEST(MainWindowCamcorder, TheSheetLeavesThePageTheUserIsOnUnlessClipsAreLoaded)
{
    FakeCameraWorld world;
    CameraDeviceManager *manager = world.manager.get();
    CameraDeviceManager::setSharedCameraDeviceManager(std::move(world.manager));
    {
        MainWindowCtrl main;
        main.window()->resize(900, 600);
        main.window()->show();
        main.gotoConvertView();
        // Makes the window answer the manager, so a plugged card brings up the sheet without any
        // menu action.
        main.setupCameraShowInfo(*manager);
        const auto sheet = [&] {
            for (QDialog *dialog : main.window()->findChildren<QDialog *>()) {
                if (dialog->isVisible() && dialog->windowTitle() == QLatin1String("Load Camcorder Files"))
                    return dialog;
            }
            return static_cast<QDialog *>(nullptr);
        };
        QList<VolumeInfo> cards;
        // Plugs a card, lets its clip be read, and waits for the camcorder sheet.
        const auto plugCard = [&](const QString &name) {
            const QString root = QDir(QString::fromStdString(TempHome::path())).filePath(name);
            makeTree(root, {QStringLiteral("DCIM/100CAM/00001.MP4")});
            cards << volume(name, root);
            const size_t before = world.loader->requests.size();
            world.volumes->set(cards);
            // An ASSERT cannot stand here, because it returns void and this lambda returns bool.
            EXPECT_TRUE(waitUntil([&] { return world.loader->requests.size() == before + 1; }));
            const auto id = ZQMediaLoader::RequestId(before + 1);
            world.loader->start(id);
            world.loader->end(id, {clip(world.loader->requests.at(before).paths.at(0))});
            return waitUntil([&] { return sheet() != nullptr; });
        };

        main.gotoTransferView();
        ASSERT_TRUE(plugCard(QStringLiteral("card1")));
        EXPECT_EQ(main.contentView(), main.transferCtrl());
        sheet()->reject();
        // The first sheet has to be gone before the next card, or sheet() could find the old one
        // and the second wait would pass at once.
        ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
        EXPECT_EQ(main.contentView(), main.transferCtrl());

        ASSERT_TRUE(plugCard(QStringLiteral("card2")));
        EXPECT_EQ(main.contentView(), main.transferCtrl());
        // Counted before the load button is clicked, so the growth checked at the end comes from
        // this sheet's clips.
        const qsizetype rowsBefore = main.convertCtrl()->convertingList().getMediaNodeArray().size();
        MTVideoBrowserWindowController *browser = nullptr;
        for (auto *controller : main.convertCtrl()->findChildren<MTVideoBrowserWindowController *>()) {
            // The page may hold more than one browser controller, so the right one is picked by
            // the window now on show.
            if (controller->window() == sheet())
                browser = controller;
        }
        ASSERT_NE(browser, nullptr);
        // The sheet opens with every clip ticked.
        ASSERT_EQ(browser->selectAllCheckBox()->state(), 1);
        browser->loadButton()->click();
        ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
        EXPECT_EQ(main.contentView(), main.convertCtrl());
        // The page has changed by the time the sheet is closed, but the rows may follow later, so
        // they are waited for.
        EXPECT_TRUE(
            waitUntil([&] { return main.convertCtrl()->convertingList().getMediaNodeArray().size() > rowsBefore; }));
    }
    CameraDeviceManager::setSharedCameraDeviceManager(nullptr);
}

} // namespace
