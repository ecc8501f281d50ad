// The media browser's logic without a display: folder listing off the main thread, the extension
// lists, and snapshot requests served by one thumbnail per file.

#include "MBMediaInfoDelegate.h"
#include "MediaBrowserFolders.h"
#include "MediaFolderLister.h"
#include "TempHome.h"
#include "ThumbnailCenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop in slices of at most 20 ms until the condition holds, because a result
// queued to this thread is delivered only while its events are processed. The condition is checked
// before the deadline, so one that already holds succeeds even with no time left.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Creates the missing parent folders first, since opening a file for writing does not. A failed
// ASSERT_TRUE leaves only this helper; the calling test goes on with the failure recorded.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// Records what is asked; answers only when the test says so.
class RecordingCenter : public ThumbnailCenter
{
public:
    QStringList asked;
    QHash<QString, QString> made;

    void thumbnailWithMediaPath(const QString &mediaPath, ThumbnailTarget *, const QSize &picSize) override
    {
        EXPECT_EQ(picSize, QSize(240, 135));
        asked << mediaPath;
    }
    void thumbnailWithMediaPathLevel(const QString &, ThumbnailTarget *, int, double) override { }
    void thumbnailWithDVDPath(const QString &, ThumbnailTarget *, double, int, int) override { }
    // A path missing from made gives an empty string, which is how a test says that no picture
    // could be made.
    QString pickThumbnailWithMediaPath(const QString &mediaPath, double, int programID) override
    {
        EXPECT_EQ(programID, -1);
        return made.value(mediaPath);
    }
};

} // namespace

TEST(MediaBrowserFolders, ExtensionListsAndTheUserFolders)
{
    const QStringList video = MediaBrowserFolders::splitExtensions(MediaBrowserFolders::videoExtensions());
    const QStringList audio = MediaBrowserFolders::splitExtensions(MediaBrowserFolders::audioExtensions());
    // The exact count is part of the check, so adding or removing a video extension means changing
    // this number too.
    EXPECT_EQ(video.size(), 42);
    EXPECT_TRUE(video.contains(u"dvr-ms"_s) && video.contains(u"mts"_s) && video.contains(u"webm"_s));
    // u"amr"_s is listed twice in the accepted list; each extension counts once.
    EXPECT_EQ(audio.count(u"amr"_s), 1);
    EXPECT_FALSE(MediaBrowserFolders::audioExtensions().endsWith(u';'));
    // Splitting trims, lower-cases, and drops empty parts and repeats: the three names here come
    // down to two because MP4 and Mp4 are the same extension.
    EXPECT_EQ(MediaBrowserFolders::splitExtensions(u" MP4;;mkv;Mp4 "_s), (QStringList {u"mp4"_s, u"mkv"_s}));

    // The folders follow the XDG user folders.
    const QString home = QString::fromStdString(TempHome::path());
    QFile dirs(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + u"/user-dirs.dirs"_s);
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_VIDEOS_DIR=\"$HOME/Films\"\nXDG_MUSIC_DIR=\"$HOME/Sound\"\nXDG_PICTURES_DIR=\"$HOME/Photos\"\n");
    // The file must be closed before userFolders() is called, because the written text may still
    // sit in the buffer of QFile until then.
    dirs.close();
    const QList<MediaBrowserFolders::Folder> folders = MediaBrowserFolders::userFolders();
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0].path, home + u"/Films"_s);
    EXPECT_EQ(folders[1].path, home + u"/Sound"_s);
    EXPECT_EQ(folders[2].path, home + u"/Photos"_s);
    EXPECT_EQ(folders[0].extensions, video);
}

TEST(MediaFolderLister, ListsMatchingFilesOfTheTreeOffTheMainThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three of the six files should be found. The text file fails on its extension, and the other
    // two are hidden, one by its own name and one by its folder. The upper-case MP4 must still
    // match.
    for (const char *name : {"b.MP4", "a.mkv", "notes.txt", "sub/deeper/c.mov", ".hidden.mp4", ".cache/d.mp4"})
        touch(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(u"loop"_s))); // a link back up must not loop

    MediaFolderLister lister;
    QStringList names;
    bool exists = false;
    int reports = 0;
    // Paths are kept relative to the temporary folder, so the expected names do not depend on
    // where it was created. The lambda writes to locals by reference, which is fine only while
    // they outlive the delivery of the signals.
    QObject::connect(&lister, &MediaFolderLister::listed, [&](const QString &, const auto &entries, bool e) {
        ++reports;
        exists = e;
        names.clear();
        for (const MediaFolderLister::Entry &entry : entries)
            names << QDir(dir.path()).relativeFilePath(entry.path);
    });
    lister.list(dir.path(), {u"mp4"_s, u"mkv"_s, u"mov"_s});
    EXPECT_TRUE(lister.isListing());
    EXPECT_EQ(reports, 0); // the answer comes later, from the queue
    ASSERT_TRUE(waitFor([&] { return reports == 1; }));
    EXPECT_TRUE(exists);
    // The order is part of the check: b.MP4 was created before a.mkv but is reported after it.
    EXPECT_EQ(names, (QStringList {u"a.mkv"_s, u"b.MP4"_s, u"sub/deeper/c.mov"_s}));
    EXPECT_FALSE(lister.isListing());

    // Only the newest of two requests reports.
    lister.list(dir.filePath(u"sub"_s), {u"mov"_s});
    // Asked before any event is processed, so it replaces the request for "sub". The two are easy
    // to tell apart: "sub" would report an existing folder with c.mov, this one a missing folder
    // with no entries.
    lister.list(dir.filePath(u"missing"_s), {u"mov"_s});
    ASSERT_TRUE(waitFor([&] { return reports >= 2; }));
    // One more pass lets a late report of the replaced request arrive, which would raise the count
    // to 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 2);
    EXPECT_FALSE(exists);
    EXPECT_TRUE(names.isEmpty());
}

TEST(MBMediaInfoDelegate, TasksForOneFileAreServedByOneThumbnailInOrder)
{
    RecordingCenter center;
    MBMediaInfoDelegate delegate(&center);
    QStringList served;
    // The tag is captured by value because the parameter is gone when the callback runs later;
    // served is shared by all tasks, so it also records their order.
    auto task = [&](const QString &path, const QString &tag, quintptr id) {
        return MBMediaInfoDelegate::SnapshotTask {
            path, [&served, tag](const QString &file) { served << tag + u"="_s + file; }, id};
    };
    delegate.snapshot(task(u"/m/a.mp4"_s, u"first"_s, 1));
    delegate.snapshot(task(u"/m/a.mp4"_s, u"second"_s, 2));
    delegate.snapshot(task(u"/m/a.mp4"_s, u"again"_s, 1)); // the same task again: ignored while it waits
    delegate.snapshot(task(u"/m/b.mp4"_s, u"other"_s, 3));
    EXPECT_EQ(center.asked, (QStringList {u"/m/a.mp4"_s, u"/m/b.mp4"_s}));
    // Waiting are "first", "second" and "other". The repeated task with ID 1 added nothing, and
    // the file they share was asked for once.
    EXPECT_EQ(delegate.pendingCount(), 3);

    // The picture is entered only after the requests were made, so the delegate has to look up its
    // path when the end is reported, not when the task is added.
    center.made[u"/m/a.mp4"_s] = u"/t/a.png"_s;
    delegate.onThumbnailEnd(u"/m/a.mp4"_s, -1, -1);
    EXPECT_EQ(served, (QStringList {u"first=/t/a.png"_s, u"second=/t/a.png"_s}));
    EXPECT_EQ(delegate.pendingCount(), 1);

    // No picture could be made: the waiting tasks still hear of it (with no file), and a later
    // request asks the center again instead of waiting for nothing.
    delegate.onThumbnailEnd(u"/m/b.mp4"_s, -1, -1);
    EXPECT_EQ(served.last(), u"other="_s);
    EXPECT_EQ(delegate.pendingCount(), 0);
    delegate.snapshot(task(u"/m/b.mp4"_s, u"retry"_s, 4));
    EXPECT_EQ(center.asked.count(u"/m/b.mp4"_s), 2);
}

TEST(MBMediaInfoDelegate, ATaskThatThrowsDoesNotStopTheOthers)
{
    RecordingCenter center;
    center.made[u"/m/a.mp4"_s] = u"/t/a.png"_s;
    MBMediaInfoDelegate delegate(&center);
    int servedAfter = 0;
    // The throwing task goes first on purpose: the second is served only if the exception is
    // caught around each task and not around the whole round.
    delegate.snapshot({u"/m/a.mp4"_s, [](const QString &) { throw std::runtime_error("broken"); }, 1});
    delegate.snapshot({u"/m/a.mp4"_s, [&](const QString &) { ++servedAfter; }, 2});
    EXPECT_NO_THROW(delegate.onThumbnailEnd(u"/m/a.mp4"_s, -1, -1));
    EXPECT_EQ(servedAfter, 1);
    EXPECT_EQ(delegate.pendingCount(), 0);
}
