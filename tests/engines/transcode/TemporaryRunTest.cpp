// The files a conversion run makes beside its output are known by their names, held while the run
// lives, and taken by the start-up sweep once nobody holds them.
#include "TemporaryRun.h"
#include "ConvertArgumentBuilder.h"
#include "NameHold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>

#include <dirent.h>

#include <gtest/gtest.h>

namespace {

void makeEmptyFile(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList sortedNamesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// Every file a run names, for an output in folder: the worker's output and its exported subtitle, the
// scratch lists, a sized run's cut cues and the two passes' statistics (with the ones x264 writes
// before it renames them).
QStringList filesOfRun(const QString &folder, const QString &tag)
{
    const QString output = ConvertArgumentBuilder::temporaryPathFor(folder + QStringLiteral("/clip.mp4"), tag);
    return {output,
            ConvertArgumentBuilder::temporaryPathFor(folder + QStringLiteral("/clip.srt"), tag),
            output + QStringLiteral(".ffconcat"),
            output + QStringLiteral(".chapters"),
            ConvertArgumentBuilder::temporaryPathFor(folder + QStringLiteral("/clip-subtitle1.vtt"), tag),
            output + QStringLiteral(".passlog-0.log"),
            output + QStringLiteral(".passlog-0.log.mbtree"),
            output + QStringLiteral(".passlog-0.log.temp"),
            output + QStringLiteral(".passlog-0.log.mbtree.temp")};
}

// How many run locks ("convert-*.lock") the locks folder holds now; read directly, as it is read
// over and over while a sweep works.
int runLocksNow(const QByteArray &locksFolder)
{
    DIR *dir = ::opendir(locksFolder.constData());
    if (!dir)
        return 0;
    int count = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith("convert-") && name.endsWith(".lock"))
            ++count;
    }
    ::closedir(dir);
    return count;
}

} // namespace

TEST(TemporaryRun, NamesOfARunAreKnownAndOthersAreNot)
{
    for (const QString &path : filesOfRun(QStringLiteral("/out"), QStringLiteral("0123456789abcdef").left(10)))
        EXPECT_TRUE(TemporaryRun::isTemporaryName(QFileInfo(path).fileName())) << path.toStdString();
    // A title that looks like a run's name itself is still one run's file, and no extension is needed.
    EXPECT_TRUE(TemporaryRun::isTemporaryName(QStringLiteral(".a.0123456789.part.b.abcdefabcd.part.mkv")));
    EXPECT_TRUE(TemporaryRun::isTemporaryName(QStringLiteral(".noext.0123456789.part")));
    for (const char *other :
         {"clip.mp4", "clip.0123456789.part.mp4", ".clip.mp4", ".clip.0123456789.mp4", ".clip.012345678.part.mp4",
          ".clip.0123456789X.part.mp4", ".clip.ABCDEF0123.part.mp4", "clip.mp4.part", ".clip.0123456789.partial.mp4"})
        EXPECT_FALSE(TemporaryRun::isTemporaryName(QString::fromLatin1(other))) << other;
}

TEST(TemporaryRun, TheSweepTakesEveryFileOfARunNobodyHoldsAndLeavesTheRest)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    TemporaryRun live = TemporaryRun::begin();
    ASSERT_TRUE(live.isHeld());
    ASSERT_EQ(live.tag().size(), 10);
    EXPECT_NE(TemporaryRun::begin().tag(), live.tag());
    const QStringList liveFiles = filesOfRun(out.path(), live.tag());
    const QStringList deadFiles = filesOfRun(out.path(), QStringLiteral("00ff00ff00"));
    for (const QString &path : liveFiles + deadFiles)
        makeEmptyFile(path);
    makeEmptyFile(out.filePath(QStringLiteral("clip.mp4")));
    makeEmptyFile(out.filePath(QStringLiteral(".hidden")));

    // The same folder twice (once by another spelling) is swept once.
    EXPECT_EQ(TemporaryRun::removeLeftovers({out.path(), out.path() + QStringLiteral("/.")}), deadFiles.size());
    QStringList kept;
    for (const QString &path : liveFiles)
        kept << QFileInfo(path).fileName();
    kept << QStringLiteral("clip.mp4") << QStringLiteral(".hidden");
    kept.sort();
    EXPECT_EQ(sortedNamesIn(out.path()), kept);

    // Once the run has let go, what it left is a leftover too.
    live.end();
    EXPECT_FALSE(live.isHeld());
    EXPECT_EQ(TemporaryRun::removeLeftovers({out.path()}), liveFiles.size());
    EXPECT_EQ(sortedNamesIn(out.path()), (QStringList {QStringLiteral(".hidden"), QStringLiteral("clip.mp4")}));
}

// Taking a run over makes its lock file, and a sweep is killed as easily as any other part of a start:
// what the sweep holds at any moment is what a kill then leaves behind. It lets go of each run once its
// files are gone, so that is one lock file at most, whatever the number of runs it clears.
TEST(TemporaryRun, TheSweepHoldsOneRunAtATime)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    NameHold::removeUnheldLocks();
    const QByteArray locks = QFile::encodeName(NameHold::locksFolder());
    ASSERT_EQ(runLocksNow(locks), 0);
    // Many runs, each with its output and a side file, so that the sweep takes a while.
    const int runs = 400;
    for (int run = 0; run < runs; ++run) {
        const QString tag = QStringLiteral("%1").arg(run, 10, 16, QLatin1Char('0'));
        const QString output
            = ConvertArgumentBuilder::temporaryPathFor(out.filePath(QStringLiteral("clip%1.mp4").arg(run)), tag);
        makeEmptyFile(output);
        makeEmptyFile(output + QStringLiteral(".ffconcat"));
    }

    std::atomic<bool> sweeping {true};
    int mostHeld = 0;
    std::thread watcher([&] {
        while (sweeping)
            mostHeld = std::max(mostHeld, runLocksNow(locks));
    });
    const int removed = TemporaryRun::removeLeftovers({out.path()});
    sweeping = false;
    watcher.join();

    EXPECT_EQ(removed, 2 * runs);
    EXPECT_TRUE(sortedNamesIn(out.path()).isEmpty());
    EXPECT_LE(mostHeld, 1) << "a sweep killed at that moment would have left that many lock files";
    EXPECT_EQ(runLocksNow(locks), 0);
}
