/*
 * Drives the conversion queue mostly with fake tasks, whose start and end the test triggers by
 * hand, so each hand-over of a free place can be checked step by step. A queue spy records what
 * the queue reports and a task spy what one task reports. The last two tests also run real
 * conversions and wait for them. States are often compared as numbers: 0 waiting, 2 preparing, 3
 * converting, 5 cancelled, 6 failed, 7 succeeded.
 */
#include "EncFormatMgr.h"
#include "FakeConvertTask.h"
#include "FourCC.h"
#include "IM_ConvertTaskManager.h"
#include "QelTranscodeKit.h"
#include "TranscodeTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace TranscodeTestSupport;

namespace {

QList<std::shared_ptr<FakeConvertTask>> fakes(IM_ConvertTaskManager &queue, int count)
{
    // The tasks are named t0, t1 and so on, which is how they show up in the spy's events. The
    // returned list shares ownership, so a test can still look at a task after the queue has
    // dropped it.
    QList<std::shared_ptr<FakeConvertTask>> list;
    for (int i = 0; i < count; ++i) {
        list << FakeConvertTask::create(nullptr, QStringLiteral("t%1").arg(i));
        queue.addTask(list.last());
    }
    return list;
}

QList<int> states(const QList<std::shared_ptr<FakeConvertTask>> &tasks)
{
    QList<int> list;
    for (const auto &t : tasks)
        list << t->state();
    return list;
}

} // namespace

TEST(TaskQueue, StartsInOrderUpToTheLimitAndEndsOnce)
{
    QueueSpy spy;
    // The queue is given a plain pointer to the spy, so the spy is declared first and is destroyed
    // last.
    IM_ConvertTaskManager queue(&spy);
    auto tasks = fakes(queue, 4);
    queue.addTask(tasks.first()); // twice: kept once
    EXPECT_EQ(queue.tasks().size(), 4);
    queue.setMaxNumOfConvTasks(2);
    queue.start();
    EXPECT_EQ(states(tasks), (QList<int> {2, 2, 0, 0}));
    for (const auto &t : tasks.mid(0, 2))
        t->fakeStart();
    // A failure frees a place just as a success does: t1 goes to 6 and t2 moves from 0 to 2, while
    // t3 still waits because t0 and t2 fill the limit of two.
    tasks[1]->fakeEnd(IM_ConvertTask::Failed, QStringLiteral("broken"));
    EXPECT_EQ(states(tasks), (QList<int> {3, 6, 2, 0}));
    tasks[2]->fakeStart();
    tasks[0]->fakeEnd(IM_ConvertTask::Succeeded);
    tasks[3]->fakeStart();
    tasks[2]->fakeEnd(IM_ConvertTask::Succeeded);
    // Three tasks have ended but t3 is still converting, so the end of the whole run must not be
    // reported yet.
    EXPECT_EQ(spy.endAll, 0);
    tasks[3]->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(spy.endAll, 1);
    EXPECT_EQ(spy.mostWorking, 2);
    EXPECT_EQ(spy.events.first(), QStringLiteral("startAll"));
    EXPECT_EQ(spy.events.last(), QStringLiteral("endAll"));
    EXPECT_TRUE(spy.events.contains(QStringLiteral("end:6:t1")));
    EXPECT_FALSE(queue.isRunning());
}

TEST(TaskQueue, LimitIsClampedAndPausedTasksKeepTheirPlace)
{
    QueueSpy spy;
    IM_ConvertTaskManager queue(&spy);
    // The limit is kept within 1 to 8: 0 becomes 1 and 9 becomes 8.
    queue.setMaxNumOfConvTasks(0);
    EXPECT_EQ(queue.maxNumOfConvTasks(), 1);
    queue.setMaxNumOfConvTasks(9);
    EXPECT_EQ(queue.maxNumOfConvTasks(), 8);
    queue.setMaxNumOfConvTasks(1);
    auto tasks = fakes(queue, 2);
    queue.start();
    tasks[0]->fakeStart();
    tasks[0]->pause();
    EXPECT_EQ(tasks[0]->state(), IM_ConvertTask::Paused);
    EXPECT_EQ(tasks[0]->pauseCount, 1);
    // With a limit of one, a paused task still counts as working. If it gave up its place,
    // resuming it would put two tasks over the limit.
    EXPECT_EQ(tasks[1]->state(), IM_ConvertTask::Created);
    tasks[0]->resume();
    EXPECT_EQ(tasks[0]->state(), IM_ConvertTask::Converting);
    tasks[0]->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(tasks[1]->state(), IM_ConvertTask::Preparing);
}

TEST(TaskQueue, CancelReportsEveryTaskThenTheEnd)
{
    QueueSpy spy;
    IM_ConvertTaskManager queue(&spy);
    auto tasks = fakes(queue, 3);
    queue.setMaxNumOfConvTasks(1);
    queue.start();
    tasks[0]->fakeStart();
    TaskSpy taskSpy;
    // Added after the task began converting, so this spy sees no "start" among its events.
    tasks[0]->addDelegate(&taskSpy);
    queue.cancel();
    EXPECT_EQ(states(tasks), (QList<int> {5, 5, 5}));
    EXPECT_EQ(spy.events.count(QStringLiteral("endAll")), 1);
    EXPECT_EQ(spy.events.last(), QStringLiteral("endAll"));
    EXPECT_EQ(spy.events.filter(QStringLiteral("canceled:")).size(), 3);
    // filter() matches substrings, and the colon keeps "endAll" out of the result.
    EXPECT_TRUE(spy.events.filter(QStringLiteral("end:")).isEmpty()) << "a cancel is reported once, as such";
    // The task itself tells its own delegates the end, then the cancel.
    EXPECT_EQ(taskSpy.events, (QStringList {QStringLiteral("end:5"), QStringLiteral("canceled")}));
    EXPECT_EQ(tasks[1]->beginCount, 0) << "waiting tasks never start";
}

TEST(TaskQueue, SingleTaskStartLeavesTheOthersWaiting)
{
    QueueSpy spy;
    IM_ConvertTaskManager queue(&spy);
    auto tasks = fakes(queue, 3);
    queue.startWithSingleTask(tasks[1]);
    // Only the chosen task moves. Its end does not pull in the waiting ones, yet the run still
    // counts as over and endAll is reported once.
    EXPECT_EQ(states(tasks), (QList<int> {0, 2, 0}));
    tasks[1]->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(states(tasks), (QList<int> {0, 7, 0}));
    EXPECT_EQ(spy.endAll, 1);
}

TEST(TaskQueue, RemovingAndClearing)
{
    QueueSpy spy;
    IM_ConvertTaskManager queue(&spy);
    auto tasks = fakes(queue, 3);
    queue.setMaxNumOfConvTasks(1);
    queue.start();
    queue.removeTask(tasks[0]); // working: cancelled first
    EXPECT_EQ(tasks[0]->state(), IM_ConvertTask::Cancelled);
    EXPECT_EQ(queue.tasks().size(), 2);
    // Removing the working task frees the only place, so the next one is started at once.
    EXPECT_EQ(tasks[1]->state(), IM_ConvertTask::Preparing);
    queue.clear();
    EXPECT_TRUE(queue.tasks().isEmpty());
    EXPECT_EQ(states(tasks).mid(1), (QList<int> {5, 5}));
    // A cleared task reports to the queue no more.
    const int before = spy.events.size();
    // The count is taken after clear() has made its own reports, so only a report caused by this
    // late end could change it.
    tasks[2]->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(spy.events.size(), before);
}

TEST(TaskQueue, DelegatesAreNeverToldAfterTheyAreGone)
{
    auto task = FakeConvertTask::create();
    {
        TaskSpy spy;
        task->addDelegate(&spy);
        // Adding the same delegate twice must not double its reports: one "start" is expected
        // below.
        task->addDelegate(&spy);
        task->start();
        task->fakeStart();
        EXPECT_EQ(spy.events, QStringList {QStringLiteral("start")});
    }
    task->fakeEnd(IM_ConvertTask::Succeeded); // the spy is gone: nothing to tell
    EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded);

    // A delegate that drops the last reference to its task while being told.
    struct Dropper : IM_ConvertTaskDelegate
    {
        IM_ConvertTaskPtr held;
        // Lets go of the task from inside the task's own call, so the code that tells delegates
        // cannot count on them to keep the task alive.
        void mediaConvertEndTask(IM_ConvertTask &) override { held.reset(); }
    } dropper;
    auto other = FakeConvertTask::create();
    dropper.held = other;
    other->addDelegate(&dropper);
    std::weak_ptr<FakeConvertTask> weak = other;
    other->start();
    // From here the dropper holds the only strong reference.
    other.reset();
    // The pointer from lock() lives to the end of this statement, so the task is destroyed then,
    // and expired() is checked only afterwards.
    weak.lock()->fakeEnd(IM_ConvertTask::Failed, QStringLiteral("x"));
    EXPECT_TRUE(weak.expired());
}

TEST(TaskQueue, FactoryForTestsAndFileTasks)
{
    installCatalogue();
    {
        FakeConvertTaskFactory factory;
        // With this set, start() alone carries the task to its end, with no fakeStart() or
        // fakeEnd() needed.
        factory.autoFinishState = IM_ConvertTask::Succeeded;
        TaskSpy spy;
        auto task = QelTranscodeKit::createConvertTask(itemFor(clip()), QStringLiteral("/x.mp4"), &spy);
        ASSERT_EQ(factory.tasks.size(), 1);
        task->start();
        EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded);
        EXPECT_EQ(spy.events, (QStringList {QStringLiteral("start"), QStringLiteral("end:7")}));
    }
    // A missing item or an unreadable file gives a null task, so callers have to check the result
    // before using it.
    EXPECT_FALSE(QelTranscodeKit::createConvertTask(nullptr, QStringLiteral("/x.mp4"), nullptr));
    EXPECT_FALSE(QelTranscodeKit::createConvertTaskWithFile(QStringLiteral("/no/such/file.mp4"),
                                                            QStringLiteral("/x.mp4"), nullptr));

    // The engine's own MP3: the file is read when the task starts.
    QTemporaryDir out;
    TaskSpy spy;
    auto mp3 = QelTranscodeKit::createConvertTaskToMP3(clip(), out.filePath(QStringLiteral("x.mp3")), &spy);
    ASSERT_TRUE(mp3);
    // No item exists until the start has read the file; after the run it is there and its format
    // can be checked.
    EXPECT_FALSE(mp3->mediaItem());
    mp3->start();
    ASSERT_TRUE(waitForEnd(*mp3));
    ASSERT_EQ(mp3->state(), IM_ConvertTask::Succeeded) << mp3->failureReason().toStdString();
    EXPECT_EQ(mp3->mediaItem()->formatId(), 69);
    const auto info = probe(mp3->outputFile());
    // Checked before first() is called below, which needs a list that is not empty.
    ASSERT_TRUE(info && !info->programInfos.isEmpty());
    EXPECT_EQ(FourCCToString(info->programInfos.first().audioStreamInfos.first().fourCC), QStringLiteral("MP3"));

    // A file task whose item the caller configures.
    auto configured
        = QelTranscodeKit::createConvertTaskWithFile(clip(), out.filePath(QStringLiteral("y.mp4")), nullptr);
    ASSERT_TRUE(configured && configured->mediaItem());
    EXPECT_EQ(configured->mediaItem()->mediaPath(), clip());
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}

// The limit holds for real workers too, observed through the queue's reports.
TEST(TaskQueue, RealWorkersNeverExceedTheLimit)
{
    installCatalogue();
    QTemporaryDir out;
    QueueSpy spy;
    IM_ConvertTaskManager queue(&spy);
    queue.setMaxNumOfConvTasks(2);
    for (int i = 0; i < 4; ++i) {
        auto item = itemWithFormat(clip(), 47);
        queue.addTask(QelTranscodeKit::createConvertTask(item, out.filePath(QStringLiteral("%1.mp4").arg(i)), nullptr));
    }
    queue.start();
    // Keeps events running while it waits, and returns as soon as endAll is reported or after two
    // minutes at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.endAll == 1; }, 120000));
    EXPECT_LE(spy.mostWorking, 2);
    // Two at once is allowed but not demanded, as that depends on timing. At least one shows that
    // the spy did count.
    EXPECT_GE(spy.mostWorking, 1);
    for (const auto &task : queue.tasks())
        EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    // The outputs are 0.mp4 to 3.mp4, so a count of four leaves no room for extra files in the
    // listing.
    EXPECT_EQ(filesIn(out.path()).size(), 4);
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}
