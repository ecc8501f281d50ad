// Damaged VOB repair: copies made off the main thread, reused only while the source is unchanged,
// discarded when cancelled, with the run's progress spread over the files.
#include "VOBRepairRun.h"

#include "ImportLoaderSupport.h"
#include "TestMedia.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using namespace ImportLoaderSupport;

// An MPEG program stream of 1 s as a DVD would hold it (named .VOB by the test, without IFO files).
QString generatedVOB()
{
    return QString::fromStdString(
        TestMedia::cachedFfmpeg("damaged.vob",
                                {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                                 "sine=frequency=440:duration=1", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "vob"}));
}

// A repairer that reports what the test tells it: progress steps, then the end. A stop ends it at once
// (after writing a partial copy, as a real repair might before it notices).
class ScriptedRepairer : public VOBRepairer
{
public:
    struct Log
    {
        std::mutex mutex;
        QStringList started;
        std::atomic<int> live {0};
    };

    ScriptedRepairer(QString dst, std::shared_ptr<Log> log, bool holdAtHalf)
        : m_dst(std::move(dst))
        , m_log(std::move(log))
        , m_holdAtHalf(holdAtHalf)
    {
    }
    void setCallBack(CallBack callBack) override { m_callBack = std::move(callBack); }
    bool startRepair() override
    {
        {
            std::lock_guard lock(m_log->mutex);
            m_log->started << m_dst;
        }
        m_callBack(0, 0);
        m_callBack(0, 50);
        if (m_holdAtHalf)
            return true; // waits for stopRepair
        write("repaired");
        m_callBack(0, 100);
        m_callBack(1, 100);
        return true;
    }
    void stopRepair() override
    {
        write("part");
        m_callBack(1, 50);
    }

private:
    void write(const QByteArray &data)
    {
        QFile out(m_dst);
        if (out.open(QIODevice::WriteOnly))
            out.write(data);
    }

    QString m_dst;
    std::shared_ptr<Log> m_log;
    bool m_holdAtHalf;
    CallBack m_callBack;
};

class VOBRepairRunTest : public ::testing::Test
{
protected:
    // Runs to the end; the repaired list, or nullopt when the run did not end.
    std::optional<QStringList> runToEnd(VOBRepairRun &run, const QStringList &paths)
    {
        std::optional<QStringList> result;
        progress.clear();
        if (!run.start(
                paths, [this](double p) { progress << p; }, [&](const QStringList &list) { result = list; }))
            return std::nullopt;
        waitFor([&] { return result.has_value(); }, 60000);
        return result;
    }

    SourceTree tree;
    QList<double> progress;
};

TEST_F(VOBRepairRunTest, RepairsIntoACopyAndReusesItWhileTheSourceIsUnchanged)
{
    const QString vob = tree.path(QStringLiteral("disc/VIDEO_TS/VTS_01_1.VOB"));
    QDir().mkpath(QFileInfo(vob).path());
    ASSERT_TRUE(QFile::copy(generatedVOB(), vob));
    const QString other = tree.touch(QStringLiteral("disc/VIDEO_TS/notes.ifo"));
    VOBRepairRun run;
    run.setRepairFolder(tree.path(QStringLiteral("repair")));
    const QString copy = run.copyPath(vob);
    EXPECT_EQ(copy, tree.path(QStringLiteral("repair")) + vob);

    const std::optional<QStringList> first = runToEnd(run, {other, vob});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (QStringList {other, copy}));
    EXPECT_GT(QFileInfo(copy).size(), 0);
    EXPECT_FALSE(progress.isEmpty());
    // Nothing but the copy and its stamp is left in its folder (no temporary file).
    EXPECT_EQ(QDir(QFileInfo(copy).path()).entryList(QDir::Files).size(), 2);

    // The same source again: the copy is reused, no repair, no progress.
    const QDateTime made = QFileInfo(copy).lastModified();
    const std::optional<QStringList> second = runToEnd(run, {vob});
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, QStringList {copy});
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(QFileInfo(copy).lastModified(), made);

    // A changed source is repaired again.
    QFile source(vob);
    ASSERT_TRUE(source.open(QIODevice::ReadWrite | QIODevice::Append));
    source.write(QByteArray(2048, '\0'));
    source.close();
    const std::optional<QStringList> third = runToEnd(run, {vob});
    ASSERT_TRUE(third);
    EXPECT_EQ(*third, QStringList {copy});
    EXPECT_FALSE(progress.isEmpty());
}

TEST_F(VOBRepairRunTest, ACopyWithoutItsStampIsNotTrusted)
{
    const QString vob = tree.touch(QStringLiteral("a/VTS_01_1.VOB"), "source");
    VOBRepairRun run;
    run.setRepairFolder(tree.path(QStringLiteral("repair")));
    auto log = std::make_shared<ScriptedRepairer::Log>();
    run.setRepairerFactory(
        [log](const QString &, const QString &dst) { return std::make_unique<ScriptedRepairer>(dst, log, false); });
    // A copy left by an interrupted older run, of unknown origin.
    const QString copy = run.copyPath(vob);
    QDir().mkpath(QFileInfo(copy).path());
    QFile stale(copy);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    ASSERT_TRUE(runToEnd(run, {vob}));
    EXPECT_EQ(log->started, QStringList {copy});
    QFile repaired(copy);
    ASSERT_TRUE(repaired.open(QIODevice::ReadOnly));
    EXPECT_EQ(repaired.readAll(), QByteArray("repaired"));
}

TEST_F(VOBRepairRunTest, ProgressIsSpreadOverTheFilesToRepair)
{
    const QString a = tree.touch(QStringLiteral("a/VTS_01_1.VOB"));
    const QString b = tree.touch(QStringLiteral("b/VR_MOVIE.VRO"));
    const QString plain = tree.touch(QStringLiteral("c.mp4"));
    VOBRepairRun run;
    run.setRepairFolder(tree.path(QStringLiteral("repair")));
    auto log = std::make_shared<ScriptedRepairer::Log>();
    run.setRepairerFactory(
        [log](const QString &, const QString &dst) { return std::make_unique<ScriptedRepairer>(dst, log, false); });
    const std::optional<QStringList> result = runToEnd(run, {a, plain, b});
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (QStringList {run.copyPath(a), plain, run.copyPath(b)}));
    EXPECT_EQ(progress, (QList<double> {0, 25, 50, 50, 75, 100}));
}

TEST_F(VOBRepairRunTest, CancelDiscardsTheCurrentCopyAndLeavesTheRest)
{
    const QStringList sources
        = {tree.touch(QStringLiteral("t/VTS_01_1.VOB")), tree.touch(QStringLiteral("t/VTS_01_2.VOB")),
           tree.touch(QStringLiteral("t/VTS_01_3.VOB"))};
    VOBRepairRun run;
    run.setRepairFolder(tree.path(QStringLiteral("repair")));
    auto log = std::make_shared<ScriptedRepairer::Log>();
    run.setRepairerFactory(
        [log](const QString &, const QString &dst) { return std::make_unique<ScriptedRepairer>(dst, log, true); });
    std::optional<QStringList> result;
    ASSERT_TRUE(run.start(sources, {}, [&](const QStringList &list) { result = list; }));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(log->mutex);
        return !log->started.isEmpty();
    }));
    run.cancel();
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(*result, sources);
    EXPECT_EQ(log->started.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(run.copyPath(sources.first())));

    // A later run repairs it after all.
    run.setRepairerFactory(
        [log](const QString &, const QString &dst) { return std::make_unique<ScriptedRepairer>(dst, log, false); });
    const std::optional<QStringList> again = runToEnd(run, {sources.first()});
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, QStringList {run.copyPath(sources.first())});
}

TEST_F(VOBRepairRunTest, DestroyingARunStopsItsRepair)
{
    const QString vob = tree.touch(QStringLiteral("d/VTS_01_1.VOB"));
    auto log = std::make_shared<ScriptedRepairer::Log>();
    bool ended = false;
    {
        VOBRepairRun run;
        run.setRepairFolder(tree.path(QStringLiteral("repair")));
        run.setRepairerFactory(
            [log](const QString &, const QString &dst) { return std::make_unique<ScriptedRepairer>(dst, log, true); });
        ASSERT_TRUE(run.start({vob}, {}, [&](const QStringList &) { ended = true; }));
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard lock(log->mutex);
            return !log->started.isEmpty();
        }));
    }
    settle(50);
    EXPECT_FALSE(ended);
}

} // namespace
