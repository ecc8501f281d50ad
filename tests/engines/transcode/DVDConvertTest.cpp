#include "DVDTitleFeeder.h"
#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "GlobalQueue.h"
#include "LosslessDecision.h"
#include "MainThread.h"
#include "MediaProbe.h"
#include "QelTranscodeKit.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

using namespace TranscodeTestSupport;

namespace {

QString disc(bool iso)
{
    return QString::fromStdString(TestMedia::path(iso ? TestMedia::Kind::DvdIso : TestMedia::Kind::DvdFolder));
}

// Title `title` of the disc, or its chapter `chapter` (1-based, 0 for the title itself), with a small
// fast MP4 as the output.
IM_MediaItemPtr dvdItemAt(const QString &discPath, int title, int chapter)
{
    const auto info = MediaProbe::probeDVD(discPath);
    if (!info)
        return nullptr;
    const auto titles = MediaProbe::itemsForFile(info);
    if (title < 1 || title > titles.size())
        return nullptr;
    IM_MediaItemPtr item = titles.at(title - 1);
    if (chapter > 0) {
        if (chapter > item->children().size())
            return nullptr;
        item = item->children().at(chapter - 1);
    }
    tagEncodeParamEx p {};
    EncFormatMgr::sharedManager()->formatItemForID(47)->getDefaultSettings(&p);
    p.VideoParam.VideoEncodeSpeed = 3;
    p.VideoParam.VideoWidth = 160;
    p.VideoParam.VideoHeight = 120;
    item->setEncodeParam(&p);
    return item;
}

IM_MediaItemPtr dvdItem(bool iso, int title, int chapter)
{
    return dvdItemAt(disc(iso), title, chapter);
}

struct DiscCase
{
    const char *name;
    bool iso;
    int title;
    int chapter;
    double about; // seconds (a chapter point falls on a group of pictures: within 0.25 s)
};

void PrintTo(const DiscCase &c, std::ostream *os)
{
    *os << c.name;
}

class DVDConvert : public ::testing::TestWithParam<DiscCase>
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    std::shared_ptr<FFmpegConvertTask> startTask(const IM_MediaItemPtr &item, const QString &name)
    {
        auto task = std::dynamic_pointer_cast<FFmpegConvertTask>(
            QelTranscodeKit::createConvertTask(item, out.filePath(name), &spy));
        if (task)
            task->start();
        return task;
    }

    QTemporaryDir out;
    TaskSpy spy;
};

// A title and a chapter, from a folder and from an image, each convert to their own length: a title
// is not its chapters joined, a chapter is not its title, and a title that shares its title set
// with another brings only its own pictures.
TEST_P(DVDConvert, ConvertsToItsOwnLength)
{
    const DiscCase &c = GetParam();
    const auto item = dvdItem(c.iso, c.title, c.chapter);
    ASSERT_TRUE(item);
    EXPECT_NEAR(item->length(), c.about, 0.25);
    const auto task = startTask(item, QStringLiteral("out.mp4"));
    ASSERT_TRUE(task);
    ASSERT_TRUE(waitForEnd(*task));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_EQ(task->progressPercent(), 100);
    EXPECT_FALSE(task->isFeedingDVD());
    EXPECT_EQ(task->job().dvdInputs.size(), 1) << "one piece, read through one pipe";

    const auto info = probe(task->outputFile());
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->duration, item->length(), 0.1);
    ASSERT_FALSE(info->programInfos.isEmpty());
    EXPECT_FALSE(info->programInfos.first().audioStreamInfos.isEmpty());
    EXPECT_EQ(filesIn(out.path()), QStringList {QStringLiteral("out.mp4")}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Disc, DVDConvert,
                         ::testing::Values(DiscCase {"folder_title", false, 1, 0, 4.0},
                                           DiscCase {"folder_chapter1", false, 1, 1, 2.0},
                                           DiscCase {"folder_chapter2", false, 1, 2, 2.0},
                                           DiscCase {"folder_second_title_of_the_set", false, 2, 0, 2.0},
                                           DiscCase {"iso_title", true, 1, 0, 4.0},
                                           DiscCase {"iso_chapter2", true, 1, 2, 2.0},
                                           DiscCase {"iso_second_title_of_the_set", true, 2, 0, 2.0}),
                         [](const auto &info) { return std::string(info.param.name); });

struct TrimCase
{
    const char *name;
    bool iso;
    int chapter; // of title 1; 0 for the title
    QList<QPair<double, double>> sections; // start, length in the item's own time
    double expected;
};

using DVDTrim = DVDConvert;

// Trim sections count from the item's own start, in one piece and in several joined pieces.
TEST_F(DVDTrim, SectionsCountFromTheItemsOwnStart)
{
    const TrimCase cases[] = {
        {"title_one_piece", false, 0, {{1.0, 1.5}}, 1.5},
        {"chapter_one_piece", true, 2, {{0.5, 1.0}}, 1.0},
        {"title_two_pieces", true, 0, {{0.5, 1.0}, {2.5, 1.0}}, 2.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = dvdItem(c.iso, 1, c.chapter);
        ASSERT_TRUE(item);
        for (const auto &[start, length] : c.sections)
            item->addTrimSection(TrimSection::create(start, length));
        const auto task = startTask(item, QStringLiteral("%1.mp4").arg(QLatin1String(c.name)));
        ASSERT_TRUE(task);
        ASSERT_TRUE(waitForEnd(*task));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto info = probe(task->outputFile());
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->duration, c.expected, 0.15);
    }
}

using DVDShape = DVDConvert;

// A 16:9 NTSC title stores 720x480 pixels shown 854x480. Converted to the default MP4 from a folder
// and from an image, as the conversion list prepares it, it keeps its shape: the row's target size is
// the shown one and the output shows 16:9. Its chapters come along, with the option on whatever the
// tags option says, and stay behind with it off.
TEST_F(DVDShape, AWideTitleKeepsItsShapeAndItsChapters)
{
    const struct
    {
        const char *name;
        bool iso;
        bool keepChapters;
    } cases[] = {{"folder", false, true}, {"image", true, true}, {"folder_without_chapters", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = MediaProbe::probeDVD(wideDvd(c.iso));
        ASSERT_TRUE(info);
        const auto titles = MediaProbe::itemsForFile(info);
        ASSERT_FALSE(titles.isEmpty());
        const IM_MediaItemPtr item = titles.first();
        constexpr int kMp4 = 47;
        item->setFormatId(kMp4);
        tagEncodeParamEx p {};
        EncFormatMgr::sharedManager()->formatItemForID(kMp4)->getDefaultSettings(&p);
        p.VideoParam.VideoEncodeSpeed = 3;
        item->setEncodeParam(&p);
        LosslessDecision::isMediaItemLossless(*item, true);
        EXPECT_EQ(QSize(item->encodeParam()->VideoParam.VideoWidth, item->encodeParam()->VideoParam.VideoHeight),
                  QSize(854, 480));

        auto task = std::dynamic_pointer_cast<FFmpegConvertTask>(QelTranscodeKit::createConvertTask(
            item, out.filePath(QStringLiteral("%1.mp4").arg(QLatin1String(c.name))), &spy));
        ASSERT_TRUE(task);
        task->setKeepMetadata(false);
        task->setKeepChapters(c.keepChapters);
        task->start();
        ASSERT_TRUE(waitForEnd(*task));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto output = probe(task->outputFile());
        ASSERT_TRUE(output && !output->programInfos.isEmpty()
                    && !output->programInfos.first().videoStreamInfos.isEmpty());
        const ZQVideoSrcInfo &v = output->programInfos.first().videoStreamInfos.first().videoSrcInfo;
        EXPECT_NEAR(v.displayAspectRatio(), 16.0 / 9.0, 0.001) << v.width << "x" << v.height;
        EXPECT_EQ(v.height, 480);
        const QStringList titlesOut = chapterTitles(task->outputFile());
        if (c.keepChapters)
            EXPECT_EQ(titlesOut, (QStringList {QStringLiteral("Chapter 1"), QStringLiteral("Chapter 2")}));
        else
            EXPECT_TRUE(titlesOut.isEmpty()) << titlesOut.join(QLatin1Char(',')).toStdString();
    }
}

using DVDConvertControl = DVDConvert;

// Paused from the start: the worker stops, the pipe fills and the feeding waits, with nothing
// moving; resumed, the conversion completes at full length.
TEST_F(DVDConvertControl, PauseHoldsTheFeedingAndResumeCompletes)
{
    const auto item = dvdItem(true, 1, 0);
    ASSERT_TRUE(item);
    const auto task = startTask(item, QStringLiteral("paused.mp4"));
    ASSERT_TRUE(task);
    task->pause();
    ASSERT_TRUE(task->isPaused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->dvdBytesFed() > 0; }, 10000));
    std::int64_t fed = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::int64_t now = task->dvdBytesFed();
            const bool still = now == fed;
            fed = now;
            return still;
        },
        10000));
    QTest::qWait(500);
    EXPECT_EQ(task->dvdBytesFed(), fed);
    EXPECT_TRUE(task->isFeedingDVD());
    EXPECT_EQ(task->progressPercent(), 0);
    EXPECT_EQ(task->state(), IM_ConvertTask::Paused);

    task->resume();
    ASSERT_TRUE(waitForEnd(*task));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_GT(task->dvdBytesFed(), fed);
    EXPECT_FALSE(task->isFeedingDVD());
    EXPECT_NEAR(probe(task->outputFile())->duration, 4.0, 0.15);
}

// Cancelled while converting and while paused (the feeding then waits on a full pipe): the worker
// goes, the feeding ends with it, and no file is left behind.
TEST_F(DVDConvertControl, CancelEndsTheFeedingAndLeavesNothing)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "converting");
        const auto item = dvdItem(true, 1, 0);
        ASSERT_TRUE(item);
        const auto task = startTask(item, QStringLiteral("cancelled.mp4"));
        ASSERT_TRUE(task);
        if (paused)
            task->pause();
        ASSERT_TRUE(QTest::qWaitFor([&] { return task->dvdBytesFed() > 0 || task->isStop(); }, 10000));
        ASSERT_FALSE(task->isStop());
        task->syncCancel();
        EXPECT_EQ(task->state(), IM_ConvertTask::Cancelled);
        EXPECT_FALSE(task->isFeedingDVD());
        EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
    }
}

// The worker's started signal comes from the event loop, some time after the worker exists: a pause
// and a cancel before it is seen still reach the worker, which ends at once with nothing left.
TEST_F(DVDConvertControl, CancelBeforeTheWorkerIsSeenToStartReachesIt)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "converting");
        const auto item = dvdItem(true, 1, 0);
        ASSERT_TRUE(item);
        const auto task = startTask(item, QStringLiteral("early.mp4"));
        ASSERT_TRUE(task);
        // The feeding runs on its own thread: wait for it without serving the main thread's events.
        QElapsedTimer waited;
        waited.start();
        while (task->dvdBytesFed() == 0 && !task->isStop() && waited.elapsed() < 10000)
            QThread::msleep(5);
        ASSERT_GT(task->dvdBytesFed(), 0);
        if (paused)
            task->pause();
        QElapsedTimer cancelling;
        cancelling.start();
        task->syncCancel();
        EXPECT_LT(cancelling.elapsed(), 5000) << "the cancel waited for a worker it did not reach";
        EXPECT_EQ(task->state(), IM_ConvertTask::Cancelled);
        EXPECT_FALSE(task->isFeedingDVD());
        EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
    }
}

// The longest time the main thread went without serving its events for reasons of its own, from
// construction on: the longest gap between the ticks of a 5 ms timer (or since the last one), less
// what the thread spent waiting for a processor meanwhile. On a loaded machine the scheduler keeps
// a thread waiting for tens of milliseconds; a thread that blocks on a read or a join does not wait
// for a processor, and that is what is looked for.
class MainThreadStall
{
public:
    MainThreadStall()
    {
        m_clock.start();
        m_lastTick = {0, runQueueWaitNs()};
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Tick now = tick();
            m_longestNs = std::max(m_longestNs, ownDelay(m_lastTick, now));
            m_lastTick = now;
        });
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longestNs, ownDelay(m_lastTick, tick())) / 1000000; }

private:
    struct Tick
    {
        qint64 wall = 0;
        qint64 waitForCpu = 0;
    };

    Tick tick() const { return {m_clock.nsecsElapsed(), runQueueWaitNs()}; }
    static qint64 ownDelay(const Tick &from, const Tick &to)
    {
        return (to.wall - from.wall) - (to.waitForCpu - from.waitForCpu);
    }
    // The calling thread's time spent runnable but not running (0 when the kernel does not say).
    static qint64 runQueueWaitNs()
    {
        const int fd = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        char text[128] = {};
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (n <= 0 || std::sscanf(text, "%llu %llu", &running, &waiting) != 2)
            return 0;
        return qint64(waiting);
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    Tick m_lastTick;
    qint64 m_longestNs = 0;
};

constexpr std::chrono::milliseconds kSlowRead {500};
// Held for a read, the main thread would stall the read's half second; a busy machine's scheduling and
// paging stay well under half of that, so the bound tells the fault from load.
constexpr qint64 kLongestStallMs = kSlowRead.count() / 2;

// The worker ends while a feeding thread is in the middle of a read from a slow disc: every read
// takes half a second longer, and a long title is cut to its first second, so that the worker has
// what it needs and ends long before the title has been read.
class DVDEnding : public DVDConvert
{
protected:
    void SetUp() override
    {
        DVDConvert::SetUp();
        DVDTitleFeeder::setReadDelayForTesting(kSlowRead);
    }
    void TearDown() override
    {
        DVDTitleFeeder::setReadDelayForTesting({});
        DVDConvert::TearDown();
    }

    std::shared_ptr<FFmpegConvertTask> startCut(const QString &name)
    {
        const auto item = dvdItemAt(longDvdFolder(), 1, 0);
        if (!item)
            return nullptr;
        item->addTrimSection(TrimSection::create(0.0, 1.0));
        return startTask(item, name);
    }

    // Runs the event loop until the worker has ended and the feeding is being stopped.
    static bool reachEnding(const FFmpegConvertTask &task)
    {
        return QTest::qWaitFor([&] { return task.isJoiningDVDInputs() || task.isStop(); }, 60000)
            && task.isJoiningDVDInputs();
    }

    int endReports() const
    {
        return int(std::count_if(spy.events.cbegin(), spy.events.cend(),
                                 [](const QString &e) { return e.startsWith(QStringLiteral("end:")); }));
    }
};

// The main thread goes on serving its events while a feeder finishes its read after the worker has
// gone, and the task ends when the feeder is done, with the cut's length and nothing else left.
TEST_F(DVDEnding, TheMainThreadIsNotHeldWhileTheFeedingStops)
{
    const auto task = startCut(QStringLiteral("cut.mp4"));
    ASSERT_TRUE(task);
    // Measured from the first data on: the worker's start is not what is looked at.
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->dvdBytesFed() > 0 || task->isStop(); }, 60000));
    const MainThreadStall stall;
    ASSERT_TRUE(waitForEnd(*task));
    EXPECT_LT(stall.longestMs(), kLongestStallMs);
    // The feeding was cut short: when the worker ended, a read or more was still to come.
    const qint64 title = QFileInfo(longDvdFolder() + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")).size();
    EXPECT_LT(task->dvdBytesFed() + 65536, title);
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_EQ(spy.events.last(), QStringLiteral("end:7"));
    EXPECT_FALSE(task->isFeedingDVD());
    const auto info = probe(task->outputFile());
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->duration, 1.0, 0.15);
    EXPECT_EQ(filesIn(out.path()), QStringList {QStringLiteral("cut.mp4")});
}

// What a user or the app does while the feeding stops: a cancel that does not wait, a cancel that
// waits for the end (as quitting does), a pause. Each is told once, with nothing held up.
TEST_F(DVDEnding, CancelWaitAndPauseMeanwhile)
{
    enum class Action { Cancel, SyncCancel, Pause };
    const struct
    {
        const char *name;
        Action action;
        IM_ConvertTask::State end;
    } cases[] = {
        {"cancel", Action::Cancel, IM_ConvertTask::Cancelled},
        {"sync_cancel", Action::SyncCancel, IM_ConvertTask::Cancelled},
        {"pause", Action::Pause, IM_ConvertTask::Succeeded},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        spy.events.clear();
        const QString name = QStringLiteral("%1.mp4").arg(QLatin1String(c.name));
        const auto task = startCut(name);
        ASSERT_TRUE(task);
        ASSERT_TRUE(reachEnding(*task)) << task->failureReason().toStdString();
        switch (c.action) {
        case Action::Cancel: {
            const MainThreadStall stall;
            task->cancel();
            EXPECT_LT(stall.longestMs(), kLongestStallMs);
            EXPECT_FALSE(task->isStop()) << "the end comes when the feeding has stopped";
            break;
        }
        case Action::SyncCancel:
            task->syncCancel();
            EXPECT_EQ(task->state(), IM_ConvertTask::Cancelled);
            EXPECT_FALSE(task->isFeedingDVD());
            break;
        case Action::Pause:
            task->pause();
            EXPECT_EQ(task->state(), IM_ConvertTask::Paused);
            break;
        }
        ASSERT_TRUE(waitForEnd(*task));
        QTest::qWait(200); // the feeding's own report of its end, after a wait got there first
        EXPECT_EQ(task->state(), c.end) << task->failureReason().toStdString();
        EXPECT_EQ(endReports(), 1) << spy.events.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(spy.events.count(QStringLiteral("canceled")), c.end == IM_ConvertTask::Cancelled ? 1 : 0);
        EXPECT_FALSE(task->isFeedingDVD());
        const QStringList left = filesIn(out.path());
        if (c.end == IM_ConvertTask::Succeeded) {
            EXPECT_EQ(left, QStringList {name});
            QFile::remove(out.filePath(name));
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(',')).toStdString();
        }
    }
}

// Released while the feeding stops: the release does not wait for the feeder, nothing is reported
// or left behind, and the feeder's thread is still joined.
TEST_F(DVDEnding, ReleasedMeanwhile)
{
    auto task = startCut(QStringLiteral("released.mp4"));
    ASSERT_TRUE(task);
    ASSERT_TRUE(reachEnding(*task)) << task->failureReason().toStdString();
    const MainThreadStall stall;
    task.reset();
    EXPECT_LT(stall.longestMs(), kLongestStallMs);
    EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return DVDTitleFeeder::instanceCount() == 0; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(endReports(), 0);
}

// The application ends while the feeding stops (main-thread work is no longer served, the background
// pool is drained, as when the application object goes), and the task is released after that:
// nothing is reported or left behind, and no feeding thread outlives the task.
TEST_F(DVDEnding, ApplicationEndsMeanwhile)
{
    auto task = startCut(QStringLiteral("quit.mp4"));
    ASSERT_TRUE(task);
    ASSERT_TRUE(reachEnding(*task)) << task->failureReason().toStdString();
    struct Reopen
    {
        ~Reopen()
        {
            openMainThreadDispatch();
            GlobalQueue::reopenForTesting();
        }
    } reopen;
    closeMainThreadDispatch();
    GlobalQueue::shutdown();
    task.reset();
    EXPECT_EQ(DVDTitleFeeder::instanceCount(), 0);
    EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
    QTest::qWait(100);
    EXPECT_EQ(endReports(), 0);
}

// A disc that cannot be read fails the task with the feeder's reason, which reaches the task from
// the thread that stopped the feeding.
TEST_F(DVDEnding, AnUnreadableDiscFailsTheTaskWithItsReason)
{
    QTemporaryDir discs;
    const QString image = discs.filePath(QStringLiteral("gone.iso"));
    ASSERT_TRUE(QFile::copy(disc(true), image));
    const auto item = dvdItemAt(image, 1, 0);
    ASSERT_TRUE(item);
    ASSERT_TRUE(QFile::remove(image));
    const auto task = startTask(item, QStringLiteral("gone.mp4"));
    ASSERT_TRUE(task);
    ASSERT_TRUE(waitForEnd(*task));
    EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
    EXPECT_TRUE(task->failureReason().contains(QStringLiteral("Cannot read the disc")))
        << task->failureReason().toStdString();
    EXPECT_EQ(endReports(), 1);
    EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
}

} // namespace
