/*
 * Checks how volumes are recognised as camera media and how their clips are found and judged
 * complete. The listener takes volume lists from a fake source and reports adds, updates and
 * removals on a thread of its own; the filter stands between it and a client and lets through
 * volumes that have camera folders. Since events arrive from that thread, the tests wait for a
 * count before they compare. The search tests need no listener: they go from a folder to its
 * candidates, to the videos in them, and then to ClipSettling, which compares successive snapshots
 * of those files.
 */
#include "DiskListener.h"
#include "AVCHDDiskFilter.h"
#include "CameraTestSupport.h"
#include "CameraVideoSearch.h"
#include "DiskListenerDelegate.h"
#include "TempHome.h"
#include "TestHelpers.h"

#include <QDir>
#include <QMutex>

#include <gtest/gtest.h>

using namespace CameraTestSupport;

namespace {

// Records what reaches it, and on which thread.
class Recorder : public DiskListenerDelegate
{
public:
    void didAddDisk(const DiskItemPtr &item) override { note(QStringLiteral("add "), item); }
    void didRemoveDisk(const DiskItemPtr &item) override { note(QStringLiteral("remove "), item); }
    void didUpdateDisk(const DiskItemPtr &item) override { note(QStringLiteral("update "), item); }

    // Returns a copy made under the lock, as the test polls this from the main thread while the
    // listener's thread may be adding to the list.
    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    bool allOffMainThread() const
    {
        QMutexLocker lock(&m_mutex);
        return m_offMain;
    }

private:
    void note(const QString &what, const DiskItemPtr &item)
    {
        QMutexLocker lock(&m_mutex);
        m_events << what + item->bsdName();
        // Sticky: one call on the main thread turns it false for good. It starts out true, so it
        // proves something only after events have arrived.
        m_offMain = m_offMain && QThread::currentThread() != QCoreApplication::instance()->thread();
    }
    mutable QMutex m_mutex;
    QStringList m_events;
    bool m_offMain = true;
};

} // namespace

TEST(AVCHDDiskFilter, QualifiesCamcorderAndCameraVolumes)
{
    struct Case
    {
        const char *name;
        // An entry with a closing slash becomes a folder, one without becomes a file. That is the
        // whole difference between "AVCHD/BDMV/" and the "AVCHD/BDMV" of the plain-file case.
        QStringList tree;
        bool mounted;
        bool valid;
    };
    const Case cases[] = {
        {"avchd at the root", {QStringLiteral("AVCHD/BDMV/STREAM/00000.MTS")}, true, true},
        {"avchd under private", {QStringLiteral("PRIVATE/AVCHD/BDMV/")}, true, true},
        {"photo card", {QStringLiteral("DCIM/")}, true, true},
        {"lower-case names of a FAT card", {QStringLiteral("private/avchd/bdmv/")}, true, true},
        {"bdmv is a plain file", {QStringLiteral("AVCHD/BDMV")}, true, false},
        {"no camera folders", {QStringLiteral("Music/a.mp3")}, true, false},
        {"not mounted", {QStringLiteral("DCIM/")}, false, false},
    };
    FakeVolumeSource source;
    DiskListener listener(source);
    Recorder client;
    // The listener is never started here; isItemValid() is called directly and judges the item by
    // its mount path and the folders on disk.
    AVCHDDiskFilter filter(listener, client);
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets a folder of its own, so no tree leaks into the next. The counter goes up
        // here, so the first case pairs folder vol0 with volume sdx1.
        const QString root = QDir(home()).filePath(QStringLiteral("vol%1").arg(n++));
        makeTree(root, c.tree);
        // The tree is made for the unmounted case too. Its DCIM folder exists on disk, so the
        // empty mount path alone has to rule the item out.
        const DiskItemPtr item
            = DiskItem::diskWithDescription(volume(QStringLiteral("sdx%1").arg(n), c.mounted ? root : QString()));
        EXPECT_EQ(filter.isItemValid(item), c.valid) << c.name;
    }
    EXPECT_FALSE(DiskItem::diskWithDescription(volume(QStringLiteral("x"), home(), QStringLiteral("none"))) == nullptr);
    // Of the descriptions tried here, the one without a device is the one that gives no item;
    // callers have to expect a null pointer.
    VolumeInfo nameless = volume(QStringLiteral("y"), home());
    nameless.device.clear();
    EXPECT_EQ(DiskItem::diskWithDescription(nameless), nullptr);
}

TEST(CameraVideoSearch, CollectsVideoFilesOfTheCameraFoldersByExtension)
{
    const QString root = QDir(home()).filePath(QStringLiteral("card"));
    // Made to be sorted out: CPI, JPG and the file without extension by their type, odd.MOV
    // because it is a folder despite its name, and OTHER/skip.mp4 because it lies outside the
    // camera folders.
    makeTree(root,
             {QStringLiteral("AVCHD/BDMV/STREAM/00001.MTS"), QStringLiteral("AVCHD/BDMV/STREAM/00000.mts"),
              QStringLiteral("AVCHD/BDMV/CLIPINF/00000.CPI"), QStringLiteral("AVCHD/BDMV/STREAM/NOEXT"),
              QStringLiteral("AVCHD/BDMV/odd.MOV/"), QStringLiteral("DCIM/100CAM/a.nsv"),
              QStringLiteral("DCIM/100CAM/photo.JPG"), QStringLiteral("MP_ROOT/x.MP4"),
              QStringLiteral("OTHER/skip.mp4")});
    const QStringList found = CameraVideoSearch::videosIn(CameraVideoSearch::volumeCandidates(root));
    // Order counts in this comparison: AVCHD, DCIM, then MP_ROOT, and by name within a folder, so
    // 00000.mts comes before 00001.MTS although it was created second. Upper and lower case
    // extensions both match.
    const QStringList expected {root + QStringLiteral("/AVCHD/BDMV/STREAM/00000.mts"),
                                root + QStringLiteral("/AVCHD/BDMV/STREAM/00001.MTS"),
                                root + QStringLiteral("/DCIM/100CAM/a.nsv"), root + QStringLiteral("/MP_ROOT/x.MP4")};
    EXPECT_EQ(found, expected);

    // A photo-only card yields nothing.
    const QString photos = QDir(home()).filePath(QStringLiteral("photos"));
    makeTree(photos, {QStringLiteral("DCIM/100CAM/a.jpg")});
    EXPECT_TRUE(CameraVideoSearch::videosIn(CameraVideoSearch::volumeCandidates(photos)).isEmpty());
}

TEST(CameraVideoSearch, FolderCandidatesFollowTheFolderName)
{
    const QString base = QDir(home()).filePath(QStringLiteral("copies"));
    struct Case
    {
        QString folder;
        QStringList tree;
        QStringList candidates; // relative to the folder; "." is the folder itself
    };
    const Case cases[] = {
        {QStringLiteral("card"),
         {QStringLiteral("PRIVATE/AVCHD/"), QStringLiteral("DCIM/")},
         {QStringLiteral("PRIVATE/AVCHD"), QStringLiteral("DCIM")}},
        // A name holding DCIM within a longer name counts as the DCIM folder itself.
        {QStringLiteral("MYDCIMBACKUP"), {QStringLiteral("a/")}, {QStringLiteral(".")}},
        // The folder named avchd (any case) is searched itself, and its DCIM after it.
        {QStringLiteral("avchd"), {QStringLiteral("DCIM/")}, {QStringLiteral("."), QStringLiteral("DCIM")}},
        {QStringLiteral("plain"), {QStringLiteral("a/")}, {}},
    };
    for (const Case &c : cases) {
        const QString folder = QDir(base).filePath(c.folder);
        makeTree(folder, c.tree);
        QStringList expected;
        // cleanPath() folds the "." entry away, so "<folder>/." is compared as the folder itself.
        for (const QString &relative : c.candidates)
            expected << QDir::cleanPath(QDir(folder).filePath(relative));
        EXPECT_EQ(CameraVideoSearch::folderCandidates(folder), expected) << c.folder.toStdString();
        // The folder given with a closing separator is the same folder.
        EXPECT_EQ(CameraVideoSearch::folderCandidates(folder + QLatin1Char('/')), expected) << c.folder.toStdString();
    }
    // A clip inside a candidate that lies inside another is listed once.
    const QString nested = QDir(base).filePath(QStringLiteral("avchd"));
    // Adds a clip to the avchd folder left by the loop above. Both avchd and avchd/DCIM are
    // candidates, so the search comes upon a.mp4 twice.
    makeTree(nested, {QStringLiteral("DCIM/a.mp4")});
    EXPECT_EQ(CameraVideoSearch::videosIn(CameraVideoSearch::folderCandidates(nested)),
              QStringList {nested + QStringLiteral("/DCIM/a.mp4")});
}

TEST(CameraVideoSearch, ClipsAreTakenOnceNothingWritesThem)
{
    const QString root = QDir(home()).filePath(QStringLiteral("clips"));
    makeTree(root, {QStringLiteral("a.MTS"), QStringLiteral("b.MTS")});
    const QStringList both {root + QStringLiteral("/a.MTS"), root + QStringLiteral("/b.MTS")};
    // Sets the age of both clips without touching their content: ReadWrite keeps the bytes, where
    // WriteOnly would cut the file to nothing. An ASSERT in here leaves just the lambda, not the
    // test.
    const auto writtenAt = [&](const QDateTime &when) {
        for (const QString &path : both) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
        }
    };
    using CameraVideoSearch::ClipSettling;
    using CameraVideoSearch::VideoSnapshot;
    using namespace std::chrono_literals;

    // First look: clips written long ago are taken at once, clips written just now are not.
    writtenAt(QDateTime::currentDateTimeUtc().addSecs(-2 * 3600));
    // ClipSettling's first argument is the quiet time, which a first look compares with the age of
    // the files: two hours against one hour passes. The second is how long an empty clip must have
    // stood before it is accepted.
    const VideoSnapshot old = VideoSnapshot::of(both);
    EXPECT_TRUE(ClipSettling(1h, 1h).look(old)) << "a card plugged in with its clips";
    EXPECT_FALSE(ClipSettling(0ms, 1h).look(VideoSnapshot::of({}))) << "no clips";
    writtenAt(QDateTime::currentDateTimeUtc());
    const VideoSnapshot fresh = VideoSnapshot::of(both);
    EXPECT_FALSE(ClipSettling(1h, 1h).look(fresh)) << "clips written just now";

    // Later looks: taken once they stayed the same for the quiet time, never at a change.
    ClipSettling patient(1h, 1h);
    // The result is of no interest; this look gives the next one something to compare with.
    patient.look(fresh);
    EXPECT_FALSE(patient.look(fresh)) << "the same, but not for the quiet time";
    EXPECT_FALSE(patient.changed());
    // With a quiet time of zero a single unchanged look is enough, so each refusal that follows
    // comes from a difference to the look before: no clips, one clip, two clips, then a longer
    // second clip.
    ClipSettling quick(0ms, 1h);
    EXPECT_FALSE(quick.look(VideoSnapshot::of({}))) << "a card mounted empty";
    EXPECT_FALSE(quick.look(VideoSnapshot::of({both.first()}))) << "a first clip came";
    EXPECT_FALSE(quick.look(fresh)) << "a clip came since the last look";
    EXPECT_TRUE(quick.changed());
    QFile grown(both.last());
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write("more");
    // Closed before the snapshot, as QFile buffers writes and the added bytes might not be in the
    // file yet.
    grown.close();
    const VideoSnapshot longer = VideoSnapshot::of(both);
    EXPECT_FALSE(quick.look(longer)) << "a clip grew since the last look";
    // The same snapshot again: nothing differs and the quiet time is zero, so the clips are taken
    // now.
    EXPECT_TRUE(quick.look(longer)) << "unchanged since the last look";
    // A clip file still empty has just been opened by its recorder, unless it has stood so long.
    const QString opened = root + QStringLiteral("/c.MTS");
    makeTree(root, {QStringLiteral("c.MTS")});
    // Whatever makeTree wrote, the file is now empty and was changed a moment ago, like a
    // recording that has just begun.
    QFile(opened).resize(0);
    const VideoSnapshot recording = VideoSnapshot::of({both.first(), opened});
    EXPECT_FALSE(ClipSettling(0ms, 1h).look(recording)) << "first look at a clip being recorded";
    // Same settings as quick above, where a second equal look was enough. Here the one empty clip
    // holds back the whole set.
    ClipSettling waiting(0ms, 1h);
    waiting.look(recording);
    EXPECT_FALSE(waiting.look(recording)) << "an empty clip unchanged since the last look";
    {
        // The block closes the file before the next snapshot. Only c.MTS is made two hours old;
        // a.MTS is still recent but passes with a quiet time of zero, so the age of the empty clip
        // decides.
        QFile leftover(opened);
        ASSERT_TRUE(leftover.open(QIODevice::ReadWrite));
        ASSERT_TRUE(leftover.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-2 * 3600),
                                         QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(ClipSettling(0ms, 1h).look(VideoSnapshot::of({both.first(), opened}))) << "an empty leftover";

    // The quiet time is zero and nothing changes between the looks, so the refusal can come from
    // the empty list alone.
    ClipSettling emptied(0ms, 1h);
    emptied.look(VideoSnapshot::of({}));
    EXPECT_FALSE(emptied.look(VideoSnapshot::of({}))) << "no clips, however long";
}

TEST(AVCHDDiskFilter, AVolumeWhoseCameraFoldersComeAfterMountingIsAddedThen)
{
    const QString late = QDir(home()).filePath(QStringLiteral("late-card"));
    const QString stick = QDir(home()).filePath(QStringLiteral("plain-stick"));
    makeTree(late, {QStringLiteral("notes.txt")});
    makeTree(stick, {QStringLiteral("docs/a.txt")});
    FakeVolumeSource source;
    DiskListener listener(source);
    Recorder cameras;
    // Creating the filter also registers it with the listener, so it has to exist before the start
    // to hear of the first volumes.
    AVCHDDiskFilter filter(listener, cameras);
    listener.startListener();
    source.set({volume(QStringLiteral("sdb1"), late), volume(QStringLiteral("sdc1"), stick)});
    // Waiting for both volumes gives the empty event list below its meaning: they were taken in
    // and not passed on, rather than not seen yet.
    ASSERT_TRUE(waitUntil([&] { return listener.diskItems().size() == 2; }));
    EXPECT_TRUE(cameras.events().isEmpty());

    // No set() follows, so the source reports no change; the filter has to look again by itself at
    // volumes it did not accept.
    makeTree(late, {QStringLiteral("DCIM/100CAM/")});
    ASSERT_TRUE(waitUntil([&] { return !cameras.events().isEmpty(); }));
    // A condition that never holds makes this a plain pause, long enough for a wrong second "add"
    // to show up.
    waitUntil([] { return false; }, 1200);
    EXPECT_EQ(cameras.events(), QStringList {QStringLiteral("add sdb1")});
    EXPECT_TRUE(cameras.allOffMainThread());

    // Unplugged while it waits: it is never reported. The folder comes only once the listener has taken
    // the unplugging in, as a volume gone from the machine gains no folder (on a busy machine the
    // listener's thread may take a while to see it go).
    source.set({volume(QStringLiteral("sdb1"), late)});
    ASSERT_TRUE(waitUntil([&] { return listener.diskItems().size() == 1; }));
    makeTree(stick, {QStringLiteral("DCIM/")});
    waitUntil([] { return false; }, 1200);
    EXPECT_EQ(cameras.events(), QStringList {QStringLiteral("add sdb1")});
    // Stopped by hand, as the filter and the recorder are destroyed before the listener, whose
    // thread must not call them any more.
    listener.stopListener();
}

TEST(DiskListener, ReportsPresentAndLaterVolumesOnItsOwnThreadAndFiltersThem)
{
    const QString card = QDir(home()).filePath(QStringLiteral("card"));
    const QString late = QDir(home()).filePath(QStringLiteral("late"));
    const QString stick = QDir(home()).filePath(QStringLiteral("stick"));
    makeTree(card, {QStringLiteral("DCIM/")});
    makeTree(late, {QStringLiteral("AVCHD/BDMV/")});
    makeTree(stick, {QStringLiteral("docs/a.txt")});

    FakeVolumeSource source;
    source.set({volume(QStringLiteral("sdb1"), card)}); // mounted before the listener starts
    DiskListener listener(source);
    Recorder all;
    Recorder cameras;
    AVCHDDiskFilter filter(listener, cameras);
    listener.addDelegate(&all);
    listener.addDelegate(&all);
    // The filter is one delegate and "all" the other; adding "all" a second time does not count.
    EXPECT_EQ(listener.delegates().size(), 2u);
    listener.removeDelegate(nullptr);
    listener.startListener();
    // A second start has no effect: the source is started once and no volume is reported twice.
    listener.startListener();
    EXPECT_EQ(source.startCount, 1);

    ASSERT_TRUE(waitUntil([&] { return cameras.events().size() == 1; }));
    // A disk that appears unmounted and gets its mount path later is added at the change.
    const VolumeInfo lateUnmounted = volume(QStringLiteral("sdc1"), QString());
    // Three lists follow each other with no wait. The events expected below need each of them, so
    // the listener has to work through the changes in order and may not skip to the latest list.
    source.set({volume(QStringLiteral("sdb1"), card), lateUnmounted, volume(QStringLiteral("sdd1"), stick)});
    source.set({volume(QStringLiteral("sdb1"), card), volume(QStringLiteral("sdc1"), late),
                volume(QStringLiteral("sdd1"), stick)});
    source.set({volume(QStringLiteral("sdc1"), late), volume(QStringLiteral("sdd1"), stick)});
    // For the filter's client the update of sdc1 is an add, since its folders can be seen only
    // once it is mounted. The stick sdd1 has no camera folders and never appears.
    const QStringList expected {QStringLiteral("add sdb1"), QStringLiteral("add sdc1"), QStringLiteral("remove sdb1")};
    ASSERT_TRUE(waitUntil([&] { return cameras.events().size() == 3; }));
    EXPECT_EQ(cameras.events(), expected);
    // A wait of its own: the recorders are told one after the other, so three events in one do not
    // mean that the other has its five.
    ASSERT_TRUE(waitUntil([&] { return all.events().size() == 5; }));
    EXPECT_EQ(all.events(),
              (QStringList {QStringLiteral("add sdb1"), QStringLiteral("add sdc1"), QStringLiteral("add sdd1"),
                            QStringLiteral("update sdc1"), QStringLiteral("remove sdb1")}));
    EXPECT_TRUE(all.allOffMainThread());
    // sdc1 and sdd1 remain after sdb1 has gone; of these two only sdc1 passes the filter.
    EXPECT_EQ(listener.diskItems().size(), 2);
    EXPECT_EQ(filter.filteredItems().size(), 1);
    listener.removeDelegate(&all);
    listener.stopListener();
    EXPECT_FALSE(listener.isStarted());
}
