/*
 * Runs a camcorder import from end to end: ffmpeg writes a small AVCHD folder, a
 * CameraDeviceManager scans it, and a sheet built on that manager shows the clips by day. The test
 * previews one clip, unticks another and presses the load button. The remaining clips travel
 * through the sheet's delegate, ListOwner, into a ConvertingViewCtrl, whose rows are checked last.
 * Scanning, playback and loading finish later than the calls that start them, so each is awaited
 * before the next step.
 */
#include "CameraDeviceManager.h"
#include "CameraTestSupport.h"
#include "ConvertTestSupport.h"
#include "MGCheckButton.h"
#include "MGHoverButton.h"
#include "MTMediaBrowserItemView.h"
#include "MTMediaBrowserView.h"
#include "MTMediaBrowserViewController.h"
#include "MTPlayerView.h"
#include "MTPlayerViewController.h"
#include "MTVideoBrowserWindowController.h"
#include "MTVideoBrowserWindowControllerProtocal.h"
#include "MediaItemViewCtr.h"
#include "TempHome.h"
#include "TestMedia.h"

#include <QDialog>

using namespace ConvertTestSupport;

namespace {

// A camcorder card of three one-second clips recorded on three days: an MPEG-TS clip carries no
// recording time (its file time counts, today), the two MP4 clips carry theirs in the container.
QString makeCamcorderCard(const QString &root)
{
    const QString stream = root + QStringLiteral("/AVCHD/BDMV/STREAM");
    QDir().mkpath(stream);
    QDir().mkpath(root + QStringLiteral("/AVCHD/BDMV/CLIPINF"));
    struct Clip
    {
        const char *name;
        const char *created;
    };
    const Clip clips[]
        = {{"00000.MTS", nullptr}, {"00001.MP4", "2026-03-01T10:00:00Z"}, {"00002.MP4", "2026-05-02T09:00:00Z"}};
    for (const Clip &c : clips) {
        std::vector<std::string> argv {"ffmpeg", "-v",      "error",    "-y",
                                       "-f",     "lavfi",   "-i",       "testsrc2=size=160x120:rate=25:duration=1",
                                       "-f",     "lavfi",   "-i",       "sine=frequency=440:duration=1",
                                       "-c:v",   "libx264", "-pix_fmt", "yuv420p",
                                       "-c:a",   "aac",     "-shortest"};
        if (c.created) {
            argv.push_back("-metadata");
            argv.push_back(std::string("creation_time=") + c.created);
        }
        // The output path goes last because ffmpeg applies the options before it to that file, so
        // -metadata must already be in the list.
        argv.push_back(QString(stream + QLatin1Char('/') + QString::fromLatin1(c.name)).toStdString());
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in
        // a function returning QString. A failed clip is reported by name and the loop goes on.
        EXPECT_EQ(TestMedia::run(argv), 0) << c.name;
    }
    return root;
}

// The convert page's side of the sheet.
class ListOwner : public MTVideoBrowserWindowControllerProtocal
{
public:
    explicit ListOwner(ConvertingViewCtrl &list)
        : m_list(list)
    {
    }
    void loadItemsWithThumbmail(const IM_MediaItemList &items) override { m_list.loadItemsWithThumbmail(items); }

private:
    // Held by reference, so the list must outlive this object.
    ConvertingViewCtrl &m_list;
};

class CamcorderImport : public ConvertFixture
{
};

} // namespace

TEST_F(CamcorderImport, TickedClipsOfACamcorderFolderBecomeRowsOfTheConversionList)
{
    const QString root = makeCamcorderCard(QString::fromStdString(TempHome::path()) + QStringLiteral("/CAM_CARD"));
    CameraDeviceManager manager(std::make_unique<CameraTestSupport::FakeVolumeSource>());
    ASSERT_TRUE(manager.isAVCHDFolder(root));
    manager.addAVCHDFolder(root);
    // The folder is read in the background. The count is tested first, so item 0 is not asked for
    // before it exists.
    ASSERT_TRUE(waitFor([&] {
        return manager.cameraMediaItemCount() == 1
            && manager.cameraMediaItemAtIndex(0)->loadstart() == cameraMediaItem::Loaded;
    }));
    ASSERT_EQ(manager.cameraMediaItemAtIndex(0)->videoItemCount(), 3);

    ConvertingViewCtrl list;
    ListOwner owner(list);
    // Declared after the manager, the list and its owner, so it is destroyed before the objects it
    // was given pointers to.
    MTVideoBrowserWindowController sheet(&manager);
    sheet.setDelegate(&owner);
    sheet.window()->resize(900, 640);
    sheet.showCustomDialog(nullptr);
    QCoreApplication::processEvents();
    MTMediaBrowserViewController *grid = sheet.mediaBrowserViewController();
    const QString today = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    const QStringList days = grid->getSortedKeys();
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days.first(), today);
    // May comes before March, so with one clip a day section 2 holds 00001.MP4 and section 0 the
    // MTS clip. The index paths below depend on this order.
    EXPECT_EQ(days.mid(1), (QStringList {QStringLiteral("2026-05-02"), QStringLiteral("2026-03-01")}));

    // Preview the March clip with the real player, then come back to the grid.
    auto *march
        = qobject_cast<MTMediaBrowserItemView *>(grid->mediaBrowserView()->viewAtIndexPath(MTIndexPath::row(2, 0)));
    ASSERT_NE(march, nullptr);
    march->playButton()->click();
    MTPlayerViewController *player = sheet.playerViewController();
    ASSERT_NE(player, nullptr);
    // Generous: the engine starts, opens its outputs and decodes the first picture, which takes a minute
    // or more with the sanitizers on a busy machine.
    EXPECT_TRUE(waitFor([&] { return !player->isLoadingMedia(); }, 180000));
    EXPECT_FALSE(player->playerView()->isLoadingShown());
    EXPECT_TRUE(player->playOrPauseButton()->isEnabled());
    player->closeButton()->click();
    EXPECT_EQ(sheet.currentContentView(), sheet.videoBrowserView());

    // Untick today's clip and load the others.
    auto *todays
        = qobject_cast<MTMediaBrowserItemView *>(grid->mediaBrowserView()->viewAtIndexPath(MTIndexPath::row(0, 0)));
    ASSERT_NE(todays, nullptr);
    // Clips start out ticked, which is why one click takes this one out and the other two need
    // none.
    todays->checkbox()->click();
    sheet.loadButton()->click();
    ASSERT_TRUE(waitFor([&] { return list.getMediaNodeArray().size() == 2; }));
    QStringList rows;
    for (const auto &row : list.getMediaNodeArray())
        rows << QFileInfo(row->mediaItem()->mediaPath()).fileName();
    // Rows keep the grid's order, newer day first, not the order of the file names.
    EXPECT_EQ(rows, (QStringList {QStringLiteral("00002.MP4"), QStringLiteral("00001.MP4")}));
    EXPECT_EQ(sheet.returnCode(), 1);
}
