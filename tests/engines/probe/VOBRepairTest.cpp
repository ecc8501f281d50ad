/*
 * Runs ZQVOBRepair on damaged, late-starting, interrupted and meaningless input, and checks the
 * messages it sends and the files it leaves. A Messages object collects the reports through a
 * callback and is what the tests wait on; where a copy is expected, MediaProbe then reads it back
 * to show that its streams survived. The inputs written here and the targets share one folder
 * under the temporary home, so each test uses file names of its own.
 */
#include "FourCC.h"
#include "MediaProbe.h"
#include "ProbeTestMedia.h"
#include "TempHome.h"
#include "TestMedia.h"
#include "ZQVOBRepair.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// Guards the list with a mutex and keeps the end flag atomic, so reports may arrive on another
// thread than the one that waits.
struct Messages
{
    std::mutex mutex;
    QList<QPair<int, int>> list;
    std::atomic<bool> finished {false};

    // The returned function keeps a pointer to this object, so a Messages must outlive the
    // repairer that holds it; the tests declare it first for that reason.
    ZQVOBRepair::CallBack callBack(std::function<void(int, int)> also = {})
    {
        return [this, also](int message, int percent) {
            {
                std::lock_guard lock(mutex);
                list << qMakePair(message, percent);
            }
            // Called after the lock is released, so the extra function may take time or call back
            // into the repairer without holding up readers of the list.
            if (also)
                also(message, percent);
            // Set last, so once wait() returns true the final message is in the list and the extra
            // function has returned.
            if (message == ZQVOBRepair::MessageFinished)
                finished = true;
            return 1;
        };
    }
    bool wait()
    {
        // Gives up after 30 s and returns false, which fails the calling test instead of hanging
        // it.
        return QTest::qWaitFor([this] { return finished.load(); }, 30000);
    }
};

QString work(const QString &name)
{
    const QString dir
        = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("VOBRepair/in/a folder"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// Damages a copy in memory and writes it under a new name, leaving the shared source as it was.
// For 1,000,000 bytes, noise covers 400,000 up to 449,152 and the file ends at 900,000. The seeded
// generator makes the same noise each time.
QString damagedVob()
{
    QFile source(ProbeTestMedia::vob());
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray data = source.readAll();
    // A scratched stretch in the middle and a lost tail.
    QRandomGenerator generator(7);
    const qsizetype from = data.size() * 2 / 5;
    for (qsizetype i = from; i < from + 48 * 1024 && i < data.size(); ++i)
        data[i] = char(generator.bounded(256));
    data.truncate(data.size() * 9 / 10);
    const QString path = work(QStringLiteral("VTS_01_1.VOB"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    return path;
}

// Lists unfinished output by its ".part" name; an empty list means the repairer tidied up.
QStringList leftovers(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.part*")}, QDir::Files);
}

TEST(VOBRepair, ADamagedVobBecomesAPlayableCopy)
{
    const QString source = damagedVob();
    const QString target = work(QStringLiteral("repaired.vob"));
    Messages messages;
    ZQVOBRepair repair(source, target);
    repair.setCallBack(messages.callBack());
    ASSERT_TRUE(repair.startRepair());
    EXPECT_FALSE(repair.startRepair()) << "one run per repairer";
    ASSERT_TRUE(messages.wait());
    EXPECT_TRUE(repair.succeeded());

    std::lock_guard lock(messages.mutex);
    ASSERT_FALSE(messages.list.isEmpty());
    EXPECT_EQ(messages.list.last().first, ZQVOBRepair::MessageFinished);
    EXPECT_EQ(messages.list.count(qMakePair(int(ZQVOBRepair::MessageFinished), 100)), 1);
    // Starts below 0 so that a first report of 0 percent passes. The loop leaves out the last
    // entry, which is the finished message, and lets a percentage repeat but not fall.
    int last = -1;
    for (qsizetype i = 0; i + 1 < messages.list.size(); ++i) {
        EXPECT_EQ(messages.list[i].first, ZQVOBRepair::MessageProgress);
        EXPECT_GE(messages.list[i].second, last);
        EXPECT_LE(messages.list[i].second, 100);
        last = messages.list[i].second;
    }

    MediaProbe::ProbeError error;
    const auto info = MediaProbe::probeFile(target, {}, &error);
    ASSERT_TRUE(info) << qPrintable(MediaProbe::errorText(error));
    const auto &program = info->programInfos.first();
    ASSERT_EQ(program.videoStreamInfos.size(), 1);
    ASSERT_EQ(program.audioStreamInfos.size(), 1);
    EXPECT_EQ(FourCCToString(program.videoStreamInfos.first().fourCC), QStringLiteral("MPG2"));
    EXPECT_EQ(FourCCToString(program.audioStreamInfos.first().fourCC), QStringLiteral("AC3"));
    // The source runs 2 s and loses its last tenth, so well over half must still be there.
    EXPECT_GT(program.mediaLength, 1.0);
    EXPECT_TRUE(leftovers(QFileInfo(target).absolutePath()).isEmpty());
}

// A recording whose picture comes in long after its sound: the copy keeps the picture where it starts.
TEST(VOBRepair, APictureThatStartsLongAfterItsSoundIsKept)
{
    // The sound runs from 0 to 22 s and the picture from 20 to 22 s. Passthrough keeps the frames
    // at their own times, so the gap before the picture is not filled with repeats.
    const std::string made = TestMedia::cachedFfmpeg("vobrepair-picture-20s-late.vob",
                                                     {"-itsoffset", "20",
                                                      "-f",         "lavfi",
                                                      "-i",         "testsrc2=size=160x120:rate=25:duration=2",
                                                      "-f",         "lavfi",
                                                      "-i",         "sine=sample_rate=48000:duration=22",
                                                      "-map",       "0:v",
                                                      "-map",       "1:a",
                                                      "-c:v",       "mpeg2video",
                                                      "-c:a",       "mp2",
                                                      "-fps_mode",  "passthrough",
                                                      "-f",         "vob"});
    const QString target = work(QStringLiteral("late-picture.vob"));
    Messages messages;
    ZQVOBRepair repair(QString::fromStdString(made), target);
    repair.setCallBack(messages.callBack());
    ASSERT_TRUE(repair.startRepair());
    ASSERT_TRUE(messages.wait());
    ASSERT_TRUE(repair.succeeded());

    MediaProbe::ProbeError error;
    const auto info = MediaProbe::probeFile(target, {}, &error);
    ASSERT_TRUE(info) << qPrintable(MediaProbe::errorText(error));
    const auto &program = info->programInfos.first();
    ASSERT_EQ(program.videoStreamInfos.size(), 1);
    EXPECT_EQ(program.videoStreamInfos.first().videoSrcInfo.width, 160);
    EXPECT_EQ(program.unreadableVideoStreams, 0);
    // The 20 s of sound alone count as lead-in, and the length is that of the picture, 2 s and not
    // 22.
    EXPECT_NEAR(info->leadIn, 20.0, 0.1);
    EXPECT_NEAR(program.mediaLength, 2.0, 0.1);
}

TEST(VOBRepair, StoppingLeavesNothingBehind)
{
    const QString target = work(QStringLiteral("stopped.vob"));
    Messages messages;
    ZQVOBRepair repair(ProbeTestMedia::vob(), target);
    // Stop at the first progress report, so the stop always lands while the repair runs.
    repair.setCallBack(messages.callBack([&repair](int message, int) {
        // Later progress reports would ask for the stop again, so stopRepair must bear repeated
        // calls from inside the callback.
        if (message == ZQVOBRepair::MessageProgress)
            repair.stopRepair();
    }));
    ASSERT_TRUE(repair.startRepair());
    // A stopped repair must still send its finished message; succeeded() tells the two endings
    // apart.
    ASSERT_TRUE(messages.wait());
    EXPECT_FALSE(repair.succeeded());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(leftovers(QFileInfo(target).absolutePath()).isEmpty());
}

TEST(VOBRepair, SomethingThatIsNoVobFinishesWithoutACopy)
{
    const QString source = work(QStringLiteral("noise.vob"));
    QFile noise(source);
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    // One repeated byte holds no MPEG start code, so there is no stream to find.
    noise.write(QByteArray(64 * 1024, '\x5a'));
    noise.close();
    const QString target = work(QStringLiteral("noise-copy.vob"));
    Messages messages;
    ZQVOBRepair repair(source, target);
    repair.setCallBack(messages.callBack());
    // The result is not checked, because the finished message has to come either way.
    repair.startRepair();
    ASSERT_TRUE(messages.wait());
    EXPECT_FALSE(repair.succeeded());
    EXPECT_FALSE(QFile::exists(target));
}

TEST(VOBRepair, DestroyingARunningRepairWaitsForIt)
{
    const QString target = work(QStringLiteral("dropped.vob"));
    Messages messages;
    {
        ZQVOBRepair repair(ProbeTestMedia::vob(), target);
        repair.setCallBack(messages.callBack());
        repair.startRepair();
    }
    // Read without waiting: the flag must already be set when the destructor returns.
    EXPECT_TRUE(messages.finished.load()) << "the finished message came before the repairer was gone";
    EXPECT_TRUE(leftovers(QFileInfo(target).absolutePath()).isEmpty());
}

} // namespace
