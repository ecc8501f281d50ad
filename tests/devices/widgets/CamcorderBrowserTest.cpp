/*
 * Drives the camcorder clip browser sheet and its grid layout against a faked camera world. The
 * fixture plugs in a card by writing its file tree, announcing the volume and feeding clips
 * through a loader that the test steps by hand. A sheet is then opened on the shared device
 * manager, and the tests click its real widgets and read back the sheet's state and what its
 * delegate received. Volume changes are waited for with waitUntil, so a card must have reached the
 * manager before a test looks at the sheet. The sheet borrows the manager, so it has to be
 * destroyed before the fake world.
 */
#include "CMMenuItem.h"
#include "CameraDeviceManager.h"
#include "CameraTestSupport.h"
#include "CustomPopUpButton.h"
#include "FakeEffectPlayer.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MTMediaBrowserItemView.h"
#include "MTMediaBrowserLayout.h"
#include "MTMediaBrowserView.h"
#include "MTMediaBrowserViewController.h"
#include "MTPlayerViewController.h"
#include "MTVideoBrowserWindowController.h"
#include "MTVideoBrowserWindowControllerProtocal.h"
#include "TempHome.h"
#include "ZQMediaFileInfo.h"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace CameraTestSupport;

namespace {

// Builds a clip with a single program holding one video stream, without reading a media file. The
// creation time is the part the tests vary, because the grid groups and orders clips by it.
IM_MediaItemPtr camClip(const QString &path, const QDateTime &createdAt)
{
    auto info = std::make_shared<ZQMediaFileInfo>();
    info->mediaFileName = path;
    info->createAt = createdAt;
    info->duration = 2;
    ZQProgramInfo program;
    program.mediaLength = 2;
    program.videoStreamInfos << ZQStreamInfo();
    info->programInfos << program;
    return IM_MediaItem::create(program, info);
}

// The texts end in Z, so Qt parses them as UTC times.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Records what the sheet reports to its delegate. Each load call is kept as its own list, so a
// load of zero clips can be told apart from no load.
class SheetOwner : public MTVideoBrowserWindowControllerProtocal
{
public:
    QList<IM_MediaItemList> loads;
    int closes = 0;
    void loadItemsWithThumbmail(const IM_MediaItemList &items) override { loads << items; }
    void windowDidClose() override { ++closes; }
};

QStringList menuTitles(const CustomPopUpButton &popup)
{
    QStringList titles;
    for (int i = 0; i < popup.numberOfItems(); ++i)
        titles << popup.itemAtIndex(i)->title();
    return titles;
}

QStringList fileNames(const IM_MediaItemList &items)
{
    QStringList names;
    for (const IM_MediaItemPtr &item : items)
        names << QFileInfo(item->mediaPath()).fileName();
    return names;
}

// Owns the fake world and at most one open sheet per test. The plug, unplug and openSheet helpers
// leave things settled enough for a test to check straight after the call.
class CamcorderBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_world = std::make_unique<FakeCameraWorld>();
        m_loader = m_world->loader;
        m_thumbnails = m_world->thumbnails;
        m_volumes = m_world->volumes;
        m_manager = m_world->manager.get();
        MTPlayerViewController::setEngineFactoryForTesting([] { return std::make_unique<FakeEffectPlayer>(); });
    }
    void TearDown() override
    {
        // The sheet works on the manager owned by m_world, so it goes first; the other order would
        // leave it holding a dead pointer.
        m_sheet.reset();
        m_world.reset();
        MTPlayerViewController::setEngineFactoryForTesting({});
    }

    // Plugs in a camcorder card whose clips were recorded at these times (clip order = time order).
    CameraMediaItemPtr plug(const QString &name, const QList<QDateTime> &times,
                            const QString &vendor = QStringLiteral("Camco"))
    {
        const QString root = QDir(QString::fromStdString(TempHome::path())).filePath(name);
        QStringList tree {QStringLiteral("AVCHD/BDMV/CLIPINF/")};
        IM_MediaItemList clips;
        for (int i = 0; i < times.size(); ++i) {
            // The index is padded to five digits, so clip 2 becomes 00002.MTS. Tests recognise
            // clips by these names.
            const QString file = QStringLiteral("AVCHD/BDMV/STREAM/%1.MTS").arg(i, 5, 10, QLatin1Char('0'));
            tree << file;
            clips << camClip(QDir(root).filePath(file), times.at(i));
        }
        makeTree(root, tree);
        VolumeInfo v = volume(name, root);
        v.vendor = vendor;
        v.model = name.toUpper();
        // m_volumes->set takes the whole list of present volumes, so the new card is added to the
        // earlier ones rather than replacing them.
        m_plugged << v;
        // Requests pile up over a test, so the count taken before the change is what shows that
        // this card has asked for its clips. The newest request is then the one to answer.
        const size_t before = m_loader->requests.size();
        m_volumes->set(m_plugged);
        EXPECT_TRUE(waitUntil([&] { return m_loader->requests.size() > before; }));
        const auto id = m_loader->requests.back().id;
        m_loader->start(id);
        m_loader->end(id, clips);
        // The root path doubles as the camcorder's serial number, which is how source() finds it.
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(waitUntil([&] { return source(root) != nullptr; }));
        return source(root);
    }
    // Waits for the manager's count to drop, so the name must belong to a card the manager already
    // lists. The extra event pass runs what the removal left queued before the caller checks the
    // sheet.
    void unplug(const QString &name)
    {
        const int before = m_manager->cameraMediaItemCount();
        m_plugged.removeIf([&](const VolumeInfo &v) { return v.id == name; });
        m_volumes->set(m_plugged);
        EXPECT_TRUE(waitUntil([&] { return m_manager->cameraMediaItemCount() < before; }));
        QCoreApplication::processEvents();
    }
    // Gives null while the manager has no camcorder with this serial, which is what plug() polls
    // on.
    CameraMediaItemPtr source(const QString &serial) const
    {
        for (int i = 0; i < m_manager->cameraMediaItemCount(); ++i) {
            if (m_manager->cameraMediaItemAtIndex(i)->serialNumberID() == serial)
                return m_manager->cameraMediaItemAtIndex(i);
        }
        return nullptr;
    }
    // Opens a new sheet, replacing any earlier one. The old sheet is destroyed only after the new
    // one has been constructed. The fixed window size keeps the number of visible cells
    // repeatable, and the final updataCells places the cells that cell() looks up.
    void openSheet()
    {
        m_sheet = std::make_unique<MTVideoBrowserWindowController>(m_manager);
        m_sheet->setDelegate(&m_owner);
        m_sheet->window()->resize(800, 600);
        EXPECT_EQ(m_sheet->showCustomDialog(nullptr), 0);
        QCoreApplication::processEvents();
        grid()->updataCells();
    }
    MTMediaBrowserView *grid() const { return m_sheet->mediaBrowserViewController()->mediaBrowserView(); }
    // Null when no cell is placed at that position, for instance because it is scrolled out of
    // view.
    MTMediaBrowserItemView *cell(int section, int item) const
    {
        return qobject_cast<MTMediaBrowserItemView *>(grid()->viewAtIndexPath(MTIndexPath::row(section, item)));
    }
    // Ticks or unticks a clip as a click on its box does.
    void toggle(int section, int item)
    {
        MTMediaBrowserItemView *view = cell(section, item);
        // A failed ASSERT leaves only this helper, before the null cell is used; the calling test
        // carries on.
        ASSERT_NE(view, nullptr) << section << "/" << item;
        view->checkbox()->click();
    }
    // Picks the entry by its shown title, as a user would. A title that is not in the menu leaves
    // the selection alone.
    void chooseCamcorder(const QString &title)
    {
        CustomPopUpButton *popup = m_sheet->cameraListPopUpButton();
        for (int i = 0; i < popup->numberOfItems(); ++i) {
            if (popup->itemAtIndex(i)->title() == title)
                popup->itemAtIndex(i)->performAction();
        }
    }

    ManualMediaLoader *m_loader = nullptr;
    FakeThumbnailCenter *m_thumbnails = nullptr;
    FakeVolumeSource *m_volumes = nullptr;
    // The volumes present right now; plug and unplug edit this list and hand it over whole.
    QList<VolumeInfo> m_plugged;
    std::unique_ptr<FakeCameraWorld> m_world;
    // Borrowed from m_world, which owns the manager.
    CameraDeviceManager *m_manager = nullptr;
    // Declared before m_sheet so that it outlives the sheet that reports to it. Its records add up
    // over sheets opened in the same test.
    SheetOwner m_owner;
    std::unique_ptr<MTVideoBrowserWindowController> m_sheet;
};

} // namespace

TEST(CamcorderGridLayout, FourColumnsUnderEachDayFromTheTop)
{
    using MTMediaBrowserLayout::layout;
    // Two sections (5 clips, 1 clip) in a 800-wide grid: gap (800 - 4 * 178) / 5 = 17.6.
    const auto r = layout({5, 1}, 800, 300, 70, QSizeF(178, 138));
    // Five clips at four to a row need two rows, and a row takes 143: the 138 high cell plus 5 of
    // spacing. The total of 569 exceeds the visible 300, so it is used as it is.
    EXPECT_DOUBLE_EQ(r.height, 70 + 2 * 143 + 70 + 143);
    ASSERT_EQ(r.items.size(), 2);
    ASSERT_EQ(r.items.at(0).size(), 5);
    EXPECT_EQ(r.headers.at(0), QRectF(17.6, 0, 800 - 2 * 17.6, 70));
    // The first row starts 5 below the 70 high header, hence 75.
    EXPECT_EQ(r.items.at(0).at(0), QRectF(17.6, 75, 178, 138));
    // The fourth cell starts at 604.4 and ends at 782.4, which leaves the same 17.6 gap on the
    // right.
    EXPECT_EQ(r.items.at(0).at(3), QRectF(3 * 178 + 4 * 17.6, 75, 178, 138));
    EXPECT_EQ(r.items.at(0).at(4), QRectF(17.6, 75 + 143, 178, 138)); // second row, left column
    EXPECT_EQ(r.headers.at(1).y(), 70 + 2 * 143);
    // A short grid (or none) fills the visible height and still starts at the top.
    EXPECT_DOUBLE_EQ(layout({1}, 800, 600, 70, QSizeF(178, 138)).height, 600);
    EXPECT_DOUBLE_EQ(layout({}, 800, 600, 70, QSizeF(178, 138)).height, 600);
    EXPECT_EQ(layout({1}, 800, 600, 70, QSizeF(178, 138)).items.at(0).at(0).y(), 75);
}

// Clips 0 and 1 share the March day and clip 2 is from May. With the newest day first, section 0
// holds 00002.MTS and section 1 holds 00000.MTS and 00001.MTS.
TEST_F(CamcorderBrowser, LoadHandsCopiesOfTheTickedClipsNewestDayFirst)
{
    plug(QStringLiteral("cam"), {at("2026-03-01T10:00:00Z"), at("2026-03-01T11:00:00Z"), at("2026-05-02T09:00:00Z")});
    openSheet();
    EXPECT_EQ(menuTitles(*m_sheet->cameraListPopUpButton()), QStringList {QStringLiteral("Camco CAM")});
    EXPECT_EQ(m_sheet->mediaBrowserViewController()->getSortedKeys(),
              (QStringList {QStringLiteral("2026-05-02"), QStringLiteral("2026-03-01")}));
    EXPECT_EQ(m_sheet->selectAllCheckBox()->state(), 1);

    // Unticking a clip turns "Select All" off; ticking it again turns it back on.
    toggle(1, 0);
    EXPECT_EQ(m_sheet->selectAllCheckBox()->state(), 0);
    toggle(1, 0);
    EXPECT_EQ(m_sheet->selectAllCheckBox()->state(), 1);
    // Leaves 00001.MTS unticked, so the load below must skip it.
    toggle(1, 1);

    m_sheet->loadButton()->click();
    ASSERT_EQ(m_owner.loads.size(), 1);
    const IM_MediaItemList loaded = m_owner.loads.first();
    // The order is that of the grid, not of the card: the May clip comes before the March one.
    EXPECT_EQ(fileNames(loaded), (QStringList {QStringLiteral("00002.MTS"), QStringLiteral("00000.MTS")}));
    const IM_MediaItemList shown = m_sheet->getMediaItems();
    EXPECT_NE(loaded.first(), shown.first()); // copies, not the camcorder's own items
    // 1 marks a sheet ended by Load; a cancelled one gives 0.
    EXPECT_EQ(m_sheet->returnCode(), 1);
    EXPECT_FALSE(m_sheet->window()->isVisible());
    EXPECT_EQ(m_owner.closes, 1);

    // A closed sheet no longer follows the camcorders.
    plug(QStringLiteral("late"), {at("2026-06-01T09:00:00Z")});
    // plug() has already waited for the manager to list the second card, so a count of 1 shows
    // that the sheet ignored it rather than that it had not arrived yet.
    EXPECT_EQ(m_sheet->cameraList().size(), 1);
}

TEST_F(CamcorderBrowser, NothingTickedLoadsAnEmptyList)
{
    plug(QStringLiteral("cam"), {at("2026-03-01T10:00:00Z"), at("2026-03-02T10:00:00Z")});
    openSheet();
    m_sheet->selectAllCheckBox()->click();
    EXPECT_TRUE(m_sheet->getSelectedMediaItems().isEmpty());
    m_sheet->loadButton()->click();
    // Load with nothing ticked still calls the delegate once, with an empty list.
    ASSERT_EQ(m_owner.loads.size(), 1);
    EXPECT_TRUE(m_owner.loads.first().isEmpty());

    // "Select All" back on ticks everything again.
    openSheet();
    // A new sheet starts with everything ticked, so the first click clears the ticks and the
    // second sets them again.
    m_sheet->selectAllCheckBox()->click();
    m_sheet->selectAllCheckBox()->click();
    EXPECT_EQ(m_sheet->getSelectedMediaItems().size(), 2);
    EXPECT_EQ(cell(0, 0)->checkbox()->state(), 1);
}

TEST_F(CamcorderBrowser, CamcordersComeAndGoWhileTheSheetIsUp)
{
    plug(QStringLiteral("a"), {at("2026-03-01T10:00:00Z"), at("2026-03-01T11:00:00Z")});
    openSheet();
    // With an empty vendor the title is the model alone, which plug() sets to the upper-cased
    // name.
    const CameraMediaItemPtr b = plug(QStringLiteral("b"), {at("2026-04-01T10:00:00Z")}, QString());
    // A new camcorder is listed (by its product name when it has no vendor) and shown at once.
    EXPECT_EQ(menuTitles(*m_sheet->cameraListPopUpButton()),
              (QStringList {QStringLiteral("Camco A"), QStringLiteral("B")}));
    EXPECT_EQ(m_sheet->selectedItem(), b);

    // Ticks survive switching away and back, and so does the state of "Select All".
    chooseCamcorder(QStringLiteral("Camco A"));
    toggle(0, 1);
    chooseCamcorder(QStringLiteral("B"));
    // B's clips were never unticked, so the box follows the shown camcorder and not the one left
    // behind.
    EXPECT_EQ(m_sheet->selectAllCheckBox()->state(), 1);
    chooseCamcorder(QStringLiteral("Camco A"));
    EXPECT_EQ(cell(0, 1)->checkbox()->state(), 0);
    EXPECT_EQ(m_sheet->selectAllCheckBox()->state(), 0);
    // Ticking the one unticked clip of this camcorder ticks all of it.
    toggle(0, 1);
    EXPECT_EQ(m_sheet->selectAllCheckBox()->state(), 1);
    // Leaves one clip unticked before the unplug. If the old ticks were kept, only one clip would
    // be selected when the camcorder returns, not two.
    toggle(0, 0);

    // The shown camcorder is unplugged: the last remaining one is shown, and its clips come back
    // fresh (all ticked) when it returns.
    unplug(QStringLiteral("a"));
    EXPECT_EQ(menuTitles(*m_sheet->cameraListPopUpButton()), QStringList {QStringLiteral("B")});
    EXPECT_EQ(m_sheet->selectedItem(), b);
    // The same name gives the same root and serial, and a newly plugged camcorder is shown at
    // once, so the selection counted next is that of the returned one.
    plug(QStringLiteral("a"), {at("2026-03-01T10:00:00Z"), at("2026-03-01T11:00:00Z")});
    EXPECT_EQ(m_sheet->getSelectedMediaItems().size(), 2);

    // None left: the sheet ends as a Cancel.
    unplug(QStringLiteral("a"));
    unplug(QStringLiteral("b"));
    EXPECT_EQ(m_sheet->returnCode(), 0);
    EXPECT_EQ(m_owner.closes, 1);
    EXPECT_TRUE(m_owner.loads.isEmpty());
}

// A card found at start-up may be shown while its clips are still being read: the sheet fills in
// with them when they are, rather than staying empty.
TEST_F(CamcorderBrowser, ASheetShownWhileItsCamcorderLoadsShowsTheClipsOnceLoaded)
{
    // Does the steps of plug() by hand in order to stop between the loader's start and end, which
    // plug() runs back to back.
    const QString root = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("camcard"));
    makeTree(root, {QStringLiteral("AVCHD/BDMV/STREAM/00000.MTS"), QStringLiteral("AVCHD/BDMV/STREAM/00001.MTS")});
    m_plugged << volume(QStringLiteral("camcard"), root);
    m_volumes->set(m_plugged);
    ASSERT_TRUE(waitUntil([&] { return !m_loader->requests.empty(); }));
    const auto id = m_loader->requests.back().id;
    m_loader->start(id);
    openSheet();
    ASSERT_TRUE(m_sheet->selectedItem());
    EXPECT_EQ(m_sheet->selectedItem()->loadstart(), cameraMediaItem::Loading);
    EXPECT_TRUE(m_sheet->getMediaItems().isEmpty());

    m_loader->end(
        id,
        {camClip(QDir(root).filePath(QStringLiteral("AVCHD/BDMV/STREAM/00000.MTS")), at("2026-03-01T10:00:00Z")),
         camClip(QDir(root).filePath(QStringLiteral("AVCHD/BDMV/STREAM/00001.MTS")), at("2026-03-01T11:00:00Z"))});
    // Nothing is reopened or refreshed here; the sheet already on screen has to pick up the two
    // clips by itself.
    ASSERT_TRUE(waitUntil([&] { return m_sheet->getMediaItems().size() == 2; }));
    EXPECT_EQ(m_sheet->mediaBrowserViewController()->getSortedKeys(), QStringList {QStringLiteral("2026-03-01")});
    EXPECT_EQ(m_sheet->getSelectedMediaItems().size(), 2);
}

TEST_F(CamcorderBrowser, ADestroyedSheetHearsNothingFromTheManager)
{
    plug(QStringLiteral("a"), {at("2026-03-01T10:00:00Z")});
    openSheet();
    // Destroys the sheet while the manager lives on, so the plug and unplug below send their
    // changes with no sheet present.
    m_sheet.reset();
    // Would reach freed memory if the sheet still followed the manager.
    plug(QStringLiteral("b"), {at("2026-04-01T10:00:00Z")});
    unplug(QStringLiteral("a"));
    EXPECT_EQ(m_manager->cameraMediaItemCount(), 1);
}

TEST_F(CamcorderBrowser, PreviewTakesTheGridsPlaceAndPlaysInItsOrder)
{
    plug(QStringLiteral("cam"), {at("2026-03-01T10:00:00Z"), at("2026-03-01T11:00:00Z"), at("2026-05-02T09:00:00Z")});
    openSheet();
    // Section 1 is the March day, so its second cell is 00001.MTS, the last clip in grid order.
    MTMediaBrowserItemView *second = cell(1, 1);
    ASSERT_NE(second, nullptr);
    second->playButton()->click();
    MTPlayerViewController *player = m_sheet->playerViewController();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(m_sheet->currentContentView(), player->view());
    // The player gets the whole grid, not just the clicked clip, and starts at the clicked one.
    EXPECT_EQ(fileNames(player->mediaItems()),
              (QStringList {QStringLiteral("00002.MTS"), QStringLiteral("00000.MTS"), QStringLiteral("00001.MTS")}));
    EXPECT_EQ(QFileInfo(player->currentMediaItem()->mediaPath()).fileName(), QStringLiteral("00001.MTS"));

    player->closeButton()->click();
    EXPECT_EQ(m_sheet->currentContentView(), m_sheet->videoBrowserView());
}

TEST_F(CamcorderBrowser, AThumbnailThatArrivesLaterShowsInItsCell)
{
    const CameraMediaItemPtr cam
        = plug(QStringLiteral("cam"), {at("2026-03-01T10:00:00Z"), at("2026-05-02T09:00:00Z")});
    openSheet();
    ASSERT_NE(cell(1, 0), nullptr);
    // Makes sure the cell does not already show a 32 by 18 image, since that size is what
    // identifies the thumbnail later.
    EXPECT_NE(cell(1, 0)->image().size(), QSize(32, 18));

    const QString picture = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("thumb.png"));
    QImage red(32, 18, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));
    // Index 0 on the camcorder is the March clip, while the grid puts it in section 1 because May
    // is newer.
    const QString march = cam->videoItemAtIndex(0)->mediaPath();
    // The picture has to be registered before the camcorder is told that the thumbnail is done, so
    // that it can be found at that moment.
    m_thumbnails->pictures.insert(march, picture);
    cam->onThumbnailEnd(march, 0, 0);
    ASSERT_NE(cell(1, 0), nullptr);
    EXPECT_EQ(cell(1, 0)->image().size(), QSize(32, 18));
    EXPECT_EQ(cell(1, 0)->image().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(CamcorderBrowser, ScrollingPlacesOnlyVisibleCellsAndReusesThem)
{
    QList<QDateTime> times;
    // The clips are a minute apart and so fall on one day, giving one header and 24 cells.
    for (int i = 0; i < 24; ++i)
        times << at("2026-03-01T10:00:00Z").addSecs(60 * i);
    plug(QStringLiteral("cam"), times);
    openSheet();
    MTMediaBrowserView *view = grid();
    const int total = 1 + 24;
    const QList<MTIndexPath> first = view->visibleIndexPaths();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(first.size(), total);
    const MTIndexPath kept = MTIndexPath::row(0, 4); // second row, still visible after a short scroll
    QWidget *keptView = view->viewAtIndexPath(kept);
    ASSERT_NE(keptView, nullptr);

    // QScrollArea parents its widget to the viewport, so the area itself is two levels up.
    auto *area = qobject_cast<QScrollArea *>(view->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    // Every cell alive is either placed at a visible item or waiting in the pool.
    const auto cellsAccountedFor = [view] {
        int placed = 0;
        for (const MTIndexPath &path : view->visibleIndexPaths())
            placed += path.isHeader() ? 0 : 1;
        // Headers are left out of the placed count because the search finds item cells only. A sum
        // that does not match would mean a cell was lost or counted twice.
        return int(view->findChildren<MTMediaBrowserItemView *>(Qt::FindDirectChildrenOnly).size())
            == placed + view->pooledCellCount();
    };
    EXPECT_TRUE(cellsAccountedFor());

    // The first row leaves the view, the second stays.
    area->verticalScrollBar()->setValue(250);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->visibleIndexPaths().contains(MTIndexPath::header(0)));
    EXPECT_EQ(view->viewAtIndexPath(MTIndexPath::row(0, 0)), nullptr);
    // The same widget must still be there: a cell that stays visible is kept, not swapped for
    // another from the pool.
    EXPECT_EQ(view->viewAtIndexPath(kept), keptView);
    EXPECT_TRUE(cellsAccountedFor());

    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->visibleIndexPaths().contains(MTIndexPath::row(0, 23)));
    for (const MTIndexPath &path : view->visibleIndexPaths())
        EXPECT_NE(view->viewAtIndexPath(path), nullptr);
    EXPECT_TRUE(cellsAccountedFor());
    // Fewer cells than clips were ever made: the cells that scrolled out came back.
    EXPECT_LT(view->findChildren<MTMediaBrowserItemView *>(Qt::FindDirectChildrenOnly).size(), 24);
}
