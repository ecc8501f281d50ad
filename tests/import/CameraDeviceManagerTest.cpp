/*
 * Follows camcorder cards and folders through CameraDeviceManager, from the search for clips over
 * loading to display and removal. Most tests run on FakeCameraWorld: setting the volume list
 * stands for plugging and unplugging, and the test itself starts and ends each load request. A
 * Listener writes the manager's callbacks into one ordered list, which the tests compare. Searches
 * finish through the event loop, so a test has to wait for a request or an event before it checks
 * the result. One test at the end of this chain uses the real loader and thumbnail center on
 * generated clips.
 */
#include "CameraDeviceManager.h"
#include "CameraDeviceManagerDelegate.h"
#include "CameraShowInfoDelegate.h"
#include "CameraTestSupport.h"
#include "DiskListener.h"
#include "TempHome.h"
#include "TestHelpers.h"
#include "TestMedia.h"
#include "ZQMediaFileInfo.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace CameraTestSupport;

namespace {

// Builds a loaded item as a loader would hand it over. The creation time is the value that matters
// to the tests, since it decides the order of clips within a source.
IM_MediaItemPtr clip(const QString &path, const QDateTime &createdAt)
{
    auto info = std::make_shared<ZQMediaFileInfo>();
    info->mediaFileName = path;
    info->createAt = createdAt;
    info->duration = 1;
    ZQProgramInfo program;
    program.mediaLength = 1;
    info->programInfos << program;
    return IM_MediaItem::create(program, info);
}

// Follows the manager as the loading sheet and the import windows do.
class Listener : public CameraShowInfoDelegate, public CameraDeviceManagerDelegate
{
public:
    // Kept in order of arrival, so comparing the whole list checks the sequence and also that no
    // event came twice.
    QStringList events;
    QList<CameraMediaItemPtr> shown;
    void notifyStartCameraLoader() override { events << QStringLiteral("start"); }
    void notifyShowCameraInfomation(const CameraMediaItemPtr &source) override
    {
        events << QStringLiteral("show ") + source->displayname();
        shown << source;
    }
    void notifyShowCameraInfoForID(const QString &id) override { events << QStringLiteral("showID ") + id; }
    void notifyCancelCameraLoader() override { events << QStringLiteral("cancelLoader"); }
    void notifyMediaVideoAddItem(const CameraMediaItemPtr &source) override
    {
        events << QStringLiteral("added ") + source->displayname();
    }
    void notifyMediaVideoDeleteItem(const CameraMediaItemPtr &source) override
    {
        events << QStringLiteral("deleted ") + source->displayname();
    }
    void notifyUpdataThumbnail(const CameraMediaItemPtr &, const IM_MediaItemPtr &item) override
    {
        events << QStringLiteral("thumbnail ") + QFileInfo(item->mediaPath()).fileName();
    }
};

// Connects one Listener to a manager over fakes. The raw pointers are borrowed from the world and
// are valid only until TearDown.
class CameraDeviceManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_world = std::make_unique<FakeCameraWorld>();
        m_loader = m_world->loader;
        m_thumbnails = m_world->thumbnails;
        m_volumes = m_world->volumes;
        m_manager = m_world->manager.get();
        m_manager->setShowInfoDelegate(&m_listener);
        m_manager->addDelegate(&m_listener);
        // The same delegate is added a second time. The tests expect a single "added" for each
        // source, so a repeated registration must not double the callbacks.
        m_manager->addDelegate(&m_listener);
    }
    // The listener is declared after the world and would be destroyed before it. Resetting the
    // world here ends the manager while its delegate still exists.
    void TearDown() override { m_world.reset(); }

    // A camcorder card with clips 00000.MTS .. under AVCHD/BDMV/STREAM.
    QString card(const QString &name, int clips)
    {
        const QString root = QDir(home()).filePath(name);
        QStringList tree {QStringLiteral("AVCHD/BDMV/CLIPINF/")};
        // Names are padded to five digits, so clip 1 becomes 00001.MTS and the order by name
        // equals the order by number.
        for (int i = 0; i < clips; ++i)
            tree << QStringLiteral("AVCHD/BDMV/STREAM/%1.MTS").arg(i, 5, 10, QLatin1Char('0'));
        makeTree(root, tree);
        return root;
    }
    bool requestsReach(size_t n)
    {
        // The search for clips ends some time after the volume list changes, and waiting runs the
        // event loop that delivers its result.
        return waitUntil([&] { return m_loader->requests.size() >= n; });
    }
    bool sawEvent(const QString &event)
    {
        // Any earlier occurrence satisfies this check, so the list must be cleared before waiting
        // for an event that has already been seen.
        return waitUntil([&] { return m_listener.events.contains(event); });
    }

    ManualMediaLoader *m_loader = nullptr;
    FakeThumbnailCenter *m_thumbnails = nullptr;
    FakeVolumeSource *m_volumes = nullptr;
    std::unique_ptr<FakeCameraWorld> m_world;
    CameraDeviceManager *m_manager = nullptr;
    Listener m_listener;
};

} // namespace

TEST_F(CameraDeviceManagerTest, CamcorderVolumeIsSearchedLoadedAndShownWithSortedClips)
{
    const QString root = card(QStringLiteral("cam"), 2);
    m_volumes->set({volume(QStringLiteral("sdb1"), root)});
    ASSERT_TRUE(requestsReach(1));
    const QString first = root + QStringLiteral("/AVCHD/BDMV/STREAM/00000.MTS");
    const QString second = root + QStringLiteral("/AVCHD/BDMV/STREAM/00001.MTS");
    EXPECT_EQ(m_loader->requests.at(0).paths, (QStringList {first, second}));
    EXPECT_EQ(m_listener.events, QStringList {QStringLiteral("start")});
    ASSERT_EQ(m_manager->cameraMediaItemCount(), 1);
    const CameraMediaItemPtr source = m_manager->cameraMediaItemAtIndex(0);
    EXPECT_EQ(source->loadstart(), cameraMediaItem::Loading);
    // A source is identified by the path where it is mounted, while its name is made from the
    // volume's vendor and model.
    EXPECT_EQ(source->serialNumberID(), root);
    EXPECT_EQ(source->displayname(), QStringLiteral("Camco HD-1"));

    // Request ids start at 1 and positions in requests at 0, so id 1 is requests.at(0). The start
    // callbacks are enough to have a thumbnail requested for each clip, before the load ends.
    m_loader->start(1);
    EXPECT_EQ(m_thumbnails->requested, (QStringList {first, second}));
    EXPECT_EQ(m_thumbnails->sizes.value(0), QSize(240, 135));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The newer clip is handed over first and the older one, 60 seconds earlier, second. Finding
    // the older at index 0 below proves that the source sorts by creation time.
    m_loader->end(1, {clip(second, now), clip(first, now.addSecs(-60))});
    ASSERT_TRUE(sawEvent(QStringLiteral("show Camco HD-1")));
    EXPECT_EQ(
        m_listener.events,
        (QStringList {QStringLiteral("start"), QStringLiteral("show Camco HD-1"), QStringLiteral("added Camco HD-1")}));
    ASSERT_EQ(source->videoItemCount(), 2);
    EXPECT_EQ(source->videoItemAtIndex(0)->mediaPath(), first); // the older clip first
    EXPECT_EQ(source->videoItemAtIndex(2), nullptr);
    EXPECT_EQ(source->loadstart(), cameraMediaItem::Loaded);

    // A thumbnail that is ready later reaches every delegate.
    const QString picture = QDir(home()).filePath(QStringLiteral("thumb.png"));
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    m_thumbnails->pictures.insert(second, picture);
    // The callback carries the media path but not the picture's, so the picture must already be
    // registered with the fake center, which returns it for that path.
    source->onThumbnailEnd(second, -1, -1);
    EXPECT_EQ(source->videoItemAtIndex(1)->thumbnailPath(), picture);
    EXPECT_EQ(m_listener.events.last(), QStringLiteral("thumbnail 00001.MTS"));

    // Unplugged after loading: removed from the lists and reported.
    m_volumes->set({});
    ASSERT_TRUE(sawEvent(QStringLiteral("deleted Camco HD-1")));
    EXPECT_EQ(m_manager->cameraMediaItemCount(), 0);
}

TEST_F(CameraDeviceManagerTest, UnpluggingTheLoadingCamcorderStartsTheNextOne)
{
    const QString a = card(QStringLiteral("a"), 1);
    const QString b = card(QStringLiteral("b"), 1);
    VolumeInfo second = volume(QStringLiteral("sdc1"), b);
    // Without a vendor the display name is the model alone, with no leading space.
    second.vendor.clear();
    second.model = QStringLiteral("Second");
    m_volumes->set({volume(QStringLiteral("sdb1"), a), second});
    ASSERT_TRUE(waitUntil([&] { return m_manager->cameraMediaItemCount() == 2; }));
    // Both sources are listed but only the first has a request; the second stays in the Waiting
    // state until the first is out of the way.
    ASSERT_EQ(m_loader->requests.size(), 1u); // one source at a time
    const CameraMediaItemPtr waiting = m_manager->cameraMediaItemAtIndex(1);
    EXPECT_EQ(waiting->serialNumberID(), b);
    EXPECT_EQ(waiting->loadstart(), cameraMediaItem::Waiting);
    EXPECT_EQ(waiting->displayname(), QStringLiteral("Second"));

    // The list replaces the previous one, so leaving out sdb1 unplugs it while its load is still
    // open.
    m_volumes->set({second});
    ASSERT_TRUE(sawEvent(QStringLiteral("deleted Camco HD-1")));
    EXPECT_TRUE(m_listener.events.contains(QStringLiteral("cancelLoader")));
    // Only the camcorder's own request was cancelled, and the next camcorder loads now.
    EXPECT_TRUE(m_loader->requests.at(0).cancelled);
    EXPECT_EQ(m_loader->cancelAllCalls, 0);
    // The fake ends a cancelled request from the event loop, so waiting here also lets that end be
    // delivered. It must not disturb the load of the second camcorder.
    ASSERT_TRUE(requestsReach(2));
    EXPECT_EQ(m_loader->requests.at(1).paths, QStringList {b + QStringLiteral("/AVCHD/BDMV/STREAM/00000.MTS")});
    EXPECT_EQ(waiting->loadstart(), cameraMediaItem::Loading);

    // This request is ended without its start callbacks. The source is shown all the same, so
    // display depends on the end of the load.
    m_loader->end(2, {clip(m_loader->requests.at(1).paths.at(0), QDateTime::currentDateTimeUtc())});
    ASSERT_TRUE(sawEvent(QStringLiteral("show Second")));

    // Loaded sources are counted first, then the waiting ones.
    const QString folder = card(QStringLiteral("copy"), 1);
    m_manager->addAVCHDFolder(folder);
    ASSERT_TRUE(requestsReach(3));
    ASSERT_EQ(m_manager->cameraMediaItemCount(), 2);
    // The source that was waiting has loaded by now and takes index 0, ahead of the folder still
    // loading. Indexes outside 0 to 1 give null.
    EXPECT_EQ(m_manager->cameraMediaItemAtIndex(0), waiting);
    EXPECT_EQ(m_manager->cameraMediaItemAtIndex(1)->serialNumberID(), folder);
    EXPECT_EQ(m_manager->cameraMediaItemAtIndex(2), nullptr);
    EXPECT_EQ(m_manager->cameraMediaItemAtIndex(-1), nullptr);
}

TEST_F(CameraDeviceManagerTest, CancelledCamcorderLeavesTheListWhenUnplugged)
{
    m_volumes->set({volume(QStringLiteral("sdb1"), card(QStringLiteral("cam"), 1))});
    ASSERT_TRUE(requestsReach(1));
    m_manager->cancelLoadCameraMediaVideo();
    ASSERT_EQ(m_manager->cameraMediaItemCount(), 1); // cancelled, still listed while plugged in
    m_volumes->set({});
    ASSERT_TRUE(sawEvent(QStringLiteral("deleted Camco HD-1")));
    EXPECT_EQ(m_manager->cameraMediaItemCount(), 0);
    // This event was seen when a camcorder was unplugged during its load. Here the load had been
    // cancelled beforehand, so unplugging reports only the deletion.
    EXPECT_FALSE(m_listener.events.contains(QStringLiteral("cancelLoader")));
}

TEST_F(CameraDeviceManagerTest, CancelledFolderLoadsAgainWhenAddedAgainAndOthersKeepTheirLoads)
{
    struct Other : ZQMediaLoaderDelegate
    {
    } other;
    // This request takes id 1, so the folder's first load is id 2, at position 1. It belongs to
    // another delegate and must survive the cancelling below.
    const ZQMediaLoader::RequestId unrelated = m_loader->loadFiles(QStringList {QStringLiteral("/x.mp4")}, 0, &other);

    const QString folder = card(QStringLiteral("copy"), 2);
    ASSERT_TRUE(m_manager->isAVCHDFolder(folder));
    m_manager->addAVCHDFolder(folder);
    ASSERT_TRUE(requestsReach(2));
    m_manager->cancelLoadCameraMediaVideo();
    const CameraMediaItemPtr cancelled = m_manager->cameraMediaItemAtIndex(0);
    EXPECT_EQ(cancelled->loadstart(), cameraMediaItem::Cancelled);
    EXPECT_TRUE(m_loader->requests.at(1).cancelled);
    EXPECT_FALSE(m_loader->requests.at(unrelated - 1).cancelled);
    EXPECT_EQ(m_loader->cancelAllCalls, 0);
    // The end of a cancelled request arrives later, through the event loop. Only after it has come
    // does the missing "show" event prove that cancelled results are not displayed.
    ASSERT_TRUE(waitUntil([&] { return m_loader->requests.at(1).ended; }));
    EXPECT_FALSE(m_listener.events.contains(QStringLiteral("show copy")));

    // Brought in again (the path written with a closing separator): a fresh load.
    m_manager->addAVCHDFolder(folder + QLatin1Char('/'));
    ASSERT_TRUE(requestsReach(3));
    // The count stays at 1 although a third request was made: the closing separator is ignored
    // when the folder is matched with the cancelled source.
    EXPECT_EQ(m_manager->cameraMediaItemCount(), 1);
    m_loader->end(3, {clip(m_loader->requests.at(2).paths.at(0), QDateTime::currentDateTimeUtc())});
    ASSERT_TRUE(sawEvent(QStringLiteral("show copy")));

    // Once loaded, bringing it in again shows it without probing it again.
    m_listener.events.clear();
    m_manager->addAVCHDFolder(folder);
    // The events were cleared just before the folder was added, or the "show copy" of the earlier
    // load would satisfy this wait at once.
    ASSERT_TRUE(sawEvent(QStringLiteral("show copy")));
    EXPECT_EQ(m_listener.events,
              (QStringList {QStringLiteral("start"), QStringLiteral("show copy"), QStringLiteral("added copy")}));
    // The three are the unrelated request, the cancelled load and the fresh one.
    EXPECT_EQ(m_loader->requests.size(), 3u);

    m_manager->deleteAVCHDFolder(folder);
    // Deleting a folder reports at once, so no wait is needed, unlike the unplugging of a volume.
    EXPECT_EQ(m_listener.events.last(), QStringLiteral("deleted copy"));
    EXPECT_EQ(m_manager->cameraMediaItemCount(), 0);
}

TEST_F(CameraDeviceManagerTest, FoldersAndVolumesWithoutClipsAreNeverListed)
{
    const QString photos = QDir(home()).filePath(QStringLiteral("photos"));
    // A folder holding AVCHD is enough for isAVCHDFolder, so this one gets past recognition and is
    // left out because it has no clips.
    makeTree(photos, {QStringLiteral("DCIM/100/a.jpg"), QStringLiteral("AVCHD/x.txt")});
    m_manager->addAVCHDFolder(photos);
    m_volumes->set({volume(QStringLiteral("sdb1"), photos)});
    // Give the searches time to finish: nothing may come of them.
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(m_listener.events.isEmpty());
    EXPECT_TRUE(m_loader->requests.empty());
    EXPECT_EQ(m_manager->cameraMediaItemCount(), 0);

    // The id is passed on unchanged, even though no source with that id is listed.
    m_manager->showCameraInfoForID(QStringLiteral("/media/x"));
    EXPECT_EQ(m_listener.events, QStringList {QStringLiteral("showID /media/x")});
}

TEST_F(CameraDeviceManagerTest, ACardFilledAfterItWasMountedLoadsOnceWithAllItsClips)
{
    const QString root = QDir(home()).filePath(QStringLiteral("empty"));
    QDir().mkpath(root);
    m_volumes->set({volume(QStringLiteral("sdb1"), root)});
    // The volume counts as a disk before it has any camera folder. The pause after this gives a
    // search time to come back empty.
    ASSERT_TRUE(waitUntil([&] { return m_manager->listener().diskItems().size() == 1; }));
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(m_loader->requests.empty());

    // The camera tree with its clips arrives in one step (moved in from beside the card).
    const QString filled = card(QStringLiteral("filled"), 4);
    // A rename within one filesystem shows the whole tree at once. Creating the clips one by one
    // would let a search run in between and request fewer than four.
    ASSERT_TRUE(QDir().rename(filled + QStringLiteral("/AVCHD"), root + QStringLiteral("/AVCHD")));
    ASSERT_TRUE(requestsReach(1));
    EXPECT_EQ(m_loader->requests.at(0).paths.size(), 4);
    // Later checks of the card add nothing.
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(m_loader->requests.size(), 1u);
    EXPECT_EQ(m_listener.events, QStringList {QStringLiteral("start")});
    EXPECT_EQ(m_manager->cameraMediaItemCount(), 1);

    m_loader->start(1);
    // Ending the load, even with no items, frees the manager for the next source. With this
    // request open, the second card would only wait, as sources load one at a time.
    m_loader->end(1, {});

    // A card whose camera folders are there from the start but whose clips come later.
    const QString bare = QDir(home()).filePath(QStringLiteral("bare"));
    makeTree(bare, {QStringLiteral("AVCHD/BDMV/CLIPINF/")});
    // The first card has to be named again, because a list without it would count as unplugging
    // it.
    m_volumes->set({volume(QStringLiteral("sdb1"), root), volume(QStringLiteral("sdc1"), bare)});
    ASSERT_TRUE(waitUntil([&] { return m_manager->listener().diskItems().size() == 2; }));
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(m_loader->requests.size(), 1u);
    const QString clips = card(QStringLiteral("clips"), 2);
    // The rename works because BDMV exists on the card, made along with CLIPINF, while STREAM does
    // not exist there yet.
    ASSERT_TRUE(
        QDir().rename(clips + QStringLiteral("/AVCHD/BDMV/STREAM"), bare + QStringLiteral("/AVCHD/BDMV/STREAM")));
    ASSERT_TRUE(requestsReach(2));
    EXPECT_EQ(m_loader->requests.at(1).paths.size(), 2);
}

TEST(CameraDeviceManagerAtStart, ACardPluggedInBeforeTheStartLoadsOnceWithAllItsClips)
{
    const QString root = QDir(home()).filePath(QStringLiteral("present"));
    makeTree(
        root,
        {QStringLiteral("PRIVATE/AVCHD/BDMV/STREAM/00000.MTS"), QStringLiteral("PRIVATE/AVCHD/BDMV/STREAM/00001.MTS")});
    // The volume is handed to the world's constructor so that the source knows it before the
    // manager exists, which the fixture's SetUp does not allow.
    FakeCameraWorld world({volume(QStringLiteral("sdb1"), root)});
    Listener listener;
    world.manager->setShowInfoDelegate(&listener);
    world.manager->addDelegate(&listener);
    ASSERT_TRUE(waitUntil([&] { return !world.loader->requests.empty(); }));
    EXPECT_EQ(world.loader->requests.at(0).paths.size(), 2);
    // The listener is attached after the manager was built and still receives "start", as the
    // search reports through the event loop, which first runs in the wait above.
    EXPECT_EQ(listener.events, QStringList {QStringLiteral("start")});
    world.loader->start(1);
    world.loader->end(1,
                      {clip(world.loader->requests.at(0).paths.at(0), QDateTime::currentDateTimeUtc()),
                       clip(world.loader->requests.at(0).paths.at(1), QDateTime::currentDateTimeUtc())});
    ASSERT_TRUE(waitUntil([&] { return listener.shown.size() == 1; }));
    EXPECT_EQ(listener.shown.first()->videoItemCount(), 2);
    // The pause leaves room for later checks of the card, which must not request the same clips
    // again.
    waitUntil([] { return false; }, 1000);
    EXPECT_EQ(world.loader->requests.size(), 1u);
}

TEST_F(CameraDeviceManagerTest, SharedManagerCanBeReplaced)
{
    CameraDeviceManager *mine = m_manager;
    // Ownership moves to the shared slot and the object keeps its address, which the next line
    // compares. The world's own pointer is empty from here on.
    CameraDeviceManager::setSharedCameraDeviceManager(std::move(m_world->manager));
    EXPECT_EQ(&CameraDeviceManager::sharedCameraDeviceManager(), mine);
    // The shared manager is dropped while the listener and the fakes it uses still exist; TearDown
    // would come too late, since it removes the fakes.
    CameraDeviceManager::setSharedCameraDeviceManager(nullptr);
}

// The whole road with the real prober and thumbnail maker: generated camcorder clips on a volume.
TEST(CameraDeviceManagerRealLoader, CamcorderClipsAreProbedAndGetThumbnails)
{
    // The clip is one second long, which gives the known length checked below. The callback
    // reports success only if ffmpeg exits with 0.
    const std::string clipPath = TestMedia::cached("camcorder_clip.MTS", [](const std::string &tmp) {
        return TestMedia::run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                               "testsrc2=size=160x120:rate=25:duration=1", "-c:v", "libx264", "-preset", "ultrafast",
                               "-pix_fmt", "yuv420p", "-f", "mpegts", tmp})
            == 0;
    });
    const QString root = QDir(home()).filePath(QStringLiteral("realcam"));
    const QString stream = root + QStringLiteral("/PRIVATE/AVCHD/BDMV/STREAM");
    QDir().mkpath(stream);
    for (const QString &name : {QStringLiteral("00000.MTS"), QStringLiteral("00001.MTS")})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(clipPath), QDir(stream).filePath(name)));

    ZQMediaLoader::setDefaultMediaLoader(nullptr);
    ThumbnailCenter::setDefaultThumbnailCenter(nullptr);
    auto volumes = std::make_unique<FakeVolumeSource>();
    // The reference is taken before ownership moves into the manager, so it may be used only while
    // the manager lives.
    FakeVolumeSource &source = *volumes;
    Listener listener;
    {
        // The inner block ends the manager before the default loader and thumbnail center are
        // reset below, and before the listener declared outside it goes away.
        CameraDeviceManager manager(std::move(volumes));
        manager.setShowInfoDelegate(&listener);
        manager.addDelegate(&listener);
        source.set({volume(QStringLiteral("sdb1"), root)});
        ASSERT_TRUE(waitUntil([&] { return !listener.shown.isEmpty(); }, 60000));
        const CameraMediaItemPtr camera = listener.shown.first();
        ASSERT_EQ(camera->videoItemCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const IM_MediaItemPtr item = camera->videoItemAtIndex(i);
            EXPECT_TRUE(item->hasVideo());
            // A container's length need not match the generated second exactly, so 0.7 to 1.3 is
            // accepted.
            EXPECT_NEAR(item->length(), 1.0, 0.3);
        }
        // Each clip gets its picture, at the end of the load or reported afterwards (a frame decoded from
        // each clip: on a loaded machine, minutes).
        EXPECT_TRUE(waitUntil(
            [&] {
                return !camera->videoItemAtIndex(0)->thumbnailPath().isEmpty()
                    && !camera->videoItemAtIndex(1)->thumbnailPath().isEmpty();
            },
            180000));
        // The clip is 160 by 120, a 4:3 picture, yet the image has the full 16:9 size that was
        // requested.
        EXPECT_EQ(camera->videoItemAtIndex(0)->image().size(), QSize(240, 135));
    }
    ZQMediaLoader::setDefaultMediaLoader(nullptr);
    ThumbnailCenter::setDefaultThumbnailCenter(nullptr);
}

TEST_F(CameraDeviceManagerTest, RecognisesCamcorderFoldersTwoLevelsDeep)
{
    struct Case
    {
        QString folder;
        QStringList tree;
        bool camcorder;
    };
    // AVCHD is found directly in the folder or one level further down, but not at the third level,
    // as in root4. Upper and lower case are treated alike, and a folder that is itself named avchd
    // counts when it holds BDMV.
    const Case cases[] = {
        {QStringLiteral("avchd"), {QStringLiteral("BDMV/")}, true},
        {QStringLiteral("root1"), {QStringLiteral("AVCHD/")}, true},
        {QStringLiteral("root2"), {QStringLiteral("PRIVATE/AVCHD/")}, true},
        {QStringLiteral("root3"), {QStringLiteral("PRIVATE/Avchd")}, true}, // a file named so counts too
        {QStringLiteral("root4"), {QStringLiteral("CARD/PRIVATE/AVCHD/")}, false},
        {QStringLiteral("root5"), {QStringLiteral("DCIM/a.mp4")}, false},
    };
    for (const Case &c : cases) {
        const QString folder = QDir(home()).filePath(c.folder);
        makeTree(folder, c.tree);
        EXPECT_EQ(m_manager->isAVCHDFolder(folder), c.camcorder) << c.folder.toStdString();
    }
    const QString file = QDir(home()).filePath(QStringLiteral("AVCHD"));
    makeTree(home(), {QStringLiteral("AVCHD")});
    // The path asked about must be a folder itself: a file named AVCHD is accepted inside a
    // folder, as in root3, but not as the starting point.
    EXPECT_FALSE(m_manager->isAVCHDFolder(file));
    EXPECT_FALSE(m_manager->isAVCHDFolder(QDir(home()).filePath(QStringLiteral("missing"))));
}

// The shared manager over this machine's volumes starts and ends cleanly, bus or no bus.
TEST(CameraDeviceManagerShared, RunsOverTheSystemVolumes)
{
    // Clearing the slot first makes the next call create a new manager, and the call after that
    // must return the same one.
    CameraDeviceManager::setSharedCameraDeviceManager(nullptr);
    CameraDeviceManager &shared = CameraDeviceManager::sharedCameraDeviceManager();
    EXPECT_EQ(&CameraDeviceManager::sharedCameraDeviceManager(), &shared);
    EXPECT_TRUE(shared.listener().isStarted());
    waitUntil([] { return false; }, 200);
    // The reference taken above must not be used after this line.
    CameraDeviceManager::setSharedCameraDeviceManager(nullptr);
}
