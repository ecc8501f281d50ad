/*
 * Drives a ConvertingViewCtrl through its own calls, row clicks and posted notifications, then
 * checks row titles, statuses, tasks and what the page, dialogs and dock were told. Conversions
 * are fake tasks that move on when a test calls fakeStart, fakeProgress, fakeFinishOneSource or
 * fakeEnd, so the state between two engine events can be checked. The usual path is: write
 * settings, add rows, start one row or the whole list, step the tasks, compare. Rows are addressed
 * by their present index, so a test keeps a task pointer before a step that removes or restarts
 * its row. Output folders, settings and notifications are shared state outside the list.
 */
#include "CommonFunUI.h"
#include "ConvertDockProgress.h"
#include "ConvertTestSupport.h"
#include "ConverterStatus.h"
#include "FFmpegThumbnailCenter.h"
#include "FormatItemFormatSelector.h"
#include "FourCC.h"
#include "IM_Logger.h"
#include "IM_MediaItemExtended.h"
#include "MediaLoaderCtr.h"
#include "NotificationCenter.h"
#include "OutputFolder.h"
#include "QelTranscodeKit.h"
#include "RecordingCatalogueSink.h"
#include "tagEncodeParamEx.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ConvertTestSupport;
using namespace ConverterStatus;

namespace {

// Holds one list wired to scripted dialogs and a recording page. The list gets plain pointers to
// both, so they have to outlive it.
class ConvertingList : public ConvertFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is prepared first, because the list is built on top of what it sets up.
        // Settings written by a test come after this point, when the list already exists.
        ConvertFixture::SetUp();
        list = std::make_unique<ConvertingViewCtrl>();
        list->setDialogs(&dialogs);
        list->setDelegate(&page);
        // The player only counts, so a test can tell one sound per run from one sound per row.
        list->setFinishedSoundPlayer([this] { ++sounds; });
    }
    void TearDown() override
    {
        // The list is destroyed before the base fixture takes its own set-up down, so its
        // destructor still runs in the environment it was created in.
        list.reset();
        ConvertFixture::TearDown();
    }

    // Hands over all paths in a single call, so they form one insertion: titles are made free
    // within the batch and one selection follows it.
    void add(const QStringList &paths)
    {
        IM_MediaItemList items;
        for (const QString &path : paths)
            items << fakeItem(path);
        list->addMediaFiles(items);
    }
    // The index counts rows as they stand now. After row 0 is deleted, row(0) is the row that used
    // to be second.
    MediaItemViewCtr &row(int index) { return *list->getMediaNodeArray().at(index); }
    // Gives null when the row has no task yet, or one that is not a fake. A restarted row gets a
    // new task, so the result has to be kept if the earlier task is still to be examined.
    std::shared_ptr<FakeConvertTask> taskOf(int index)
    {
        return std::dynamic_pointer_cast<FakeConvertTask>(row(index).converterItem());
    }
    // Writes to the process-wide defaults, the same store the list reads from.
    void setDefault(const char *key, const QVariant &value)
    {
        UserDefaults::standard().setObject(QString::fromLatin1(key), value);
    }

    FakeConvertTaskFactory factory;
    ScriptedDialogs dialogs;
    RecordingPage page;
    int sounds = 0;
    // Declared last so that, even without the explicit reset, it would be destroyed before the
    // dialogs and the page it points to.
    std::unique_ptr<ConvertingViewCtrl> list;
};

// Searches the catalogue in its own order and returns the id of the first format whose category id
// is 8, or -1 when there is none. Formats without a complete category are skipped rather than
// dereferenced.
int firstAudioFormat()
{
    for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
        const auto category = format->category();
        if (category && category->category() && category->category()->cID() == 8)
            return format->iD();
    }
    return -1;
}

} // namespace

// Titles are settled one after another against those already taken. The second "a" becomes a(1),
// so the incoming "a(1)" is taken and its counter is raised to a(2), not extended to a(1)(1).
// Brackets without a number, as in x(ab), and a bare "(3)" with nothing before it are not
// counters, so both get a new (1) appended. Colon and slash become dashes.
TEST_F(ConvertingList, InsertionMakesTitlesFreeAndSelectsTheLastRow)
{
    IM_MediaItemList items;
    for (const char *title : {"a", "a", "a(1)", "x(ab)", "x(ab)", "(3)", "(3)", "a:b/c"}) {
        auto item = fakeItem(QStringLiteral("/src/%1.mp4").arg(QString::fromLatin1(title)));
        item->setDstTitle(QString::fromLatin1(title));
        items << item;
    }
    list->addMediaFiles(items);
    EXPECT_EQ(titles(*list),
              (QStringList {QStringLiteral("a"), QStringLiteral("a(1)"), QStringLiteral("a(2)"),
                            QStringLiteral("x(ab)"), QStringLiteral("x(ab)(1)"), QStringLiteral("(3)"),
                            QStringLiteral("(3)(1)"), QStringLiteral("a-b-c")}));
    // Every row gets the default format and an output name with its extension.
    EXPECT_EQ(row(0).mediaItem()->formatId(), 47);
    EXPECT_EQ(row(1).mediaItem()->dstName(), QStringLiteral("a(1).mp4"));
    // Eight rows went in, so the last one has index 7.
    EXPECT_EQ(list->selectedRows(), QList<int> {7});
    // The first row has type 0 and the last has type 2; the list has to keep these up to date as
    // rows are added at either end.
    EXPECT_EQ(row(0).mediaItemType(), 0);
    EXPECT_EQ(row(7).mediaItemType(), 2);

    // Several items inserted at an index stay together there; the last row of the list is selected.
    list->insertMediaFiles({fakeItem(QStringLiteral("/src/m1.mp4")), fakeItem(QStringLiteral("/src/m2.mp4"))}, 1);
    EXPECT_EQ(titles(*list).mid(0, 4),
              (QStringList {QStringLiteral("a"), QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("a(1)")}));
    // The two rows went in at index 1, yet the selection is index 9, the end of the ten rows, and
    // not the last inserted row.
    EXPECT_EQ(list->selectedRows(), QList<int> {9});
    // An index past the end is accepted and means append: 99 in a list of ten puts the row last.
    list->insertMediaFiles({fakeItem(QStringLiteral("/src/end.mp4"))}, 99);
    EXPECT_EQ(titles(*list).last(), QStringLiteral("end"));
}

// A long list goes in over several event-loop turns, so the window stays responsive while it fills:
// rows keep the order they were asked for, an insertion asked for meanwhile waits its turn (at its
// index as the rows then stand), and the last row is selected once everything is in.
TEST_F(ConvertingList, LongInsertionFillsOverSeveralTurnsInOrder)
{
    add({QStringLiteral("/src/first.mp4")});
    ASSERT_FALSE(list->isInsertingRows());

    // The counters are connected after the first short insertion, so they count only what the long
    // one and the two queued behind it cause.
    int refreshes = 0;
    int finished = 0;
    QObject::connect(list.get(), &ConvertingViewCtrl::rowsRefreshed, [&] { ++refreshes; });
    QObject::connect(list.get(), &ConvertingViewCtrl::rowsInsertionFinished, [&] { ++finished; });
    // Three full turns and seven rows more, so at least four turns are needed however fast the
    // rows are made. That is where the lower bound of four refreshes further down comes from.
    const int count = int(3 * ConvertingViewCtrl::kRowsPerTurn + 7);
    QStringList expected {QStringLiteral("first")};
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // Numbers are padded to three digits, giving n000, n001 and so on, so a wrong order is
        // easy to see in a failed comparison.
        paths << QStringLiteral("/src/n%1.mp4").arg(i, 3, 10, QLatin1Char('0'));
        expected << QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0'));
    }
    add(paths);
    // The first rows show at once (no more than a turn's worth, fewer when they are slow to make), the
    // rest come later.
    EXPECT_TRUE(list->isInsertingRows());
    const qsizetype shown = list->getMediaNodeArray().size();
    // More than one row means that the call itself already inserted something, before the event
    // loop had a turn.
    EXPECT_GT(shown, 1);
    EXPECT_LE(shown, 1 + ConvertingViewCtrl::kRowsPerTurn);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(finished, 0);

    // Asked for while the long one runs: after its rows; an index counts the rows as they then stand.
    add({QStringLiteral("/src/later.mp4")});
    list->insertMediaFiles({fakeItem(QStringLiteral("/src/second.mp4"))}, 1);
    // Neither request may touch the rows yet. Inserting "second" at once would shift the rows
    // under the insertion that is still running.
    EXPECT_EQ(list->getMediaNodeArray().size(), shown);
    expected << QStringLiteral("later");
    // "later" goes to the end and "second" then goes to index 1, right behind "first", because the
    // requests are carried out in the order they were made.
    expected.insert(1, QStringLiteral("second"));

    ASSERT_TRUE(waitFor([&] { return !list->isInsertingRows(); }, 10000));
    EXPECT_EQ(titles(*list), expected);
    // The end is announced once for the whole queue, not once for each of the three requests, so a
    // listener can take it as the list being complete.
    EXPECT_EQ(finished, 1);
    // Only a lower bound: a turn may stop early when rows are slow to make, which leads to more
    // turns and more refreshes.
    EXPECT_GE(refreshes, 4);
    EXPECT_EQ(list->selectedRows(), QList<int> {int(expected.size()) - 1});
    // Every row was made completely, the first and last ones drawn as such.
    EXPECT_EQ(row(0).mediaItemType(), 0);
    EXPECT_EQ(row(int(expected.size()) - 1).mediaItemType(), 2);
    for (const auto &made : list->getMediaNodeArray())
        EXPECT_EQ(made->mediaItem()->formatId(), 47);
}

// The engine reads the list's "keep the source's tags" setting when it makes each task.
TEST_F(ConvertingList, KeepMetadataSettingReachesTheEngine)
{
    // Start-up tells the engine which key to read; the list's setting is that key.
    QelTranscodeKit::setUserDefaultsConvertedKeepMediaMetadataKey(QStringLiteral("ConvertKeepMediaMetadata"));
    // Going off, on and off again shows that the value is read afresh and that neither state
    // sticks.
    for (const bool keep : {false, true, false}) {
        setDefault("ConvertKeepMediaMetadata", keep);
        EXPECT_EQ(QelTranscodeKit::keepMediaMetadata(), keep);
    }
}

TEST_F(ConvertingList, ParallelLimitComesFromTheSettings)
{
    // Values from the table that lie in 1 to 8 are used as they are. An unset value, 0 and 9 all
    // give the default 2, so a value out of range is not clamped to the nearest limit: 9 gives 2,
    // not 8.
    const std::pair<QVariant, int> table[] = {
        {QVariant(), 2}, {0, 2}, {9, 2}, {1, 1}, {3, 3}, {8, 8},
    };
    for (const auto &[value, expected] : table) {
        setDefault("ConvertTaskNumber", value);
        EXPECT_EQ(list->parallelLimit(), expected) << value.toString().toStdString();
    }
    // The setting changes on a list that already exists, so the limit has to be read when the run
    // starts and not when the list is built.
    setDefault("ConvertTaskNumber", 3);
    add({QStringLiteral("/src/1.mp4"), QStringLiteral("/src/2.mp4"), QStringLiteral("/src/3.mp4"),
         QStringLiteral("/src/4.mp4"), QStringLiteral("/src/5.mp4")});
    list->startConverterAll();
    // Tasks are made for all five rows at the start. The limit decides only how many of them are
    // begun, here three, while two wait with a task in hand.
    ASSERT_EQ(factory.tasks.size(), 5);
    int started = 0;
    for (const auto &task : factory.tasks)
        started += task->beginCount;
    EXPECT_EQ(started, 3);
    EXPECT_EQ(list->convertTaskManager().maxNumOfConvTasks(), 3);
}

// Follows a two-row run with one place from start to end. Locks such as the merge switch, the
// power inhibitor and the page state are taken once for the run and given back when the last row
// ends.
TEST_F(ConvertingList, ARunMovesRowsAlongAndEndsCleanly)
{
    setDefault("ConvertTaskNumber", 1);
    setDefault("GeneralAlertSound", true);
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4")});
    list->startConverterAll();
    // The first row's task has been told to begin, but the row stays Waiting until the task
    // reports that it started. Status follows the task's reports, not the request.
    EXPECT_EQ(statuses(*list), (QList<int> {Waiting, Waiting}));
    EXPECT_TRUE(list->isConvertAllRuning());
    EXPECT_TRUE(row(0).isConvertOrBurn());
    EXPECT_EQ(page.convertStates, QList<bool> {true});
    EXPECT_EQ(page.mergeEnabled, QList<bool> {false});
    // One inhibitor is held for the run as a whole, not one for each row, so a single release at
    // the end is enough.
    EXPECT_EQ(power->heldInhibitors(), 1);
    // The default output folder is made when it is used.
    EXPECT_TRUE(QFileInfo(Extended::defaultConvertedFolder()).isDir());
    EXPECT_TRUE(taskOf(0)->outputFile().startsWith(Extended::defaultConvertedFolder()));

    taskOf(0)->fakeStart();
    EXPECT_EQ(statuses(*list), (QList<int> {Converting, Waiting}));
    taskOf(0)->fakeProgress(0.5, 10);
    EXPECT_EQ(row(0).look().progressText, QStringLiteral("50%"));
    taskOf(0)->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(statuses(*list), (QList<int> {Successful, Waiting}));
    EXPECT_EQ(scheduledPosts, 0); // a row still waits
    EXPECT_EQ(page.finishedOutputs.size(), 1);
    // The end of the first task frees the only place, and the list begins the next one from within
    // that same report.
    ASSERT_EQ(taskOf(1)->beginCount, 1);
    taskOf(1)->fakeStart();
    taskOf(1)->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(statuses(*list), (QList<int> {Successful, Successful}));
    // Posted once, after the last row ended, because the list first looks whether any row is still
    // waiting.
    EXPECT_EQ(scheduledPosts, 1);
    EXPECT_FALSE(list->isConvertAllRuning());
    EXPECT_FALSE(row(0).isConvertOrBurn());
    EXPECT_EQ(page.convertStates, (QList<bool> {true, false}));
    EXPECT_EQ(page.mergeEnabled.last(), true);
    EXPECT_EQ(power->heldInhibitors(), 0);
    EXPECT_EQ(sounds, 1);
    EXPECT_EQ(list->convertCount(), 2);
}

// Checks both the content and the order of the events: the source format comes first, then the
// state goes from Start to Failed. Events of another category would be a mistake here.
TEST_F(ConvertingList, AConversionReportsWhatItConvertsAndHowItEnded)
{
    // Set up before the run so that the start events are caught as well.
    CatalogueSinkScope catalogue;
    setDefault("ConvertTaskNumber", 1);
    add({QStringLiteral("/src/a.mkv")});
    list->startConverterAll();
    taskOf(0)->fakeStart();
    taskOf(0)->fakeEnd(IM_ConvertTask::Failed);

    QStringList actions;
    QStringList states;
    for (const auto &event : catalogue.sink->events()) {
        EXPECT_EQ(event.category, QStringLiteral("Convert")) << event.action.toStdString();
        actions << event.action;
        // Action and label are joined into one string, as in "Convert_State/Start", so that one
        // list comparison covers values and order together.
        if (event.action.endsWith(QLatin1String("_State")))
            states << event.action + QLatin1Char('/') + event.label;
    }
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.first(), QStringLiteral("Convert_Source_Format"));
    EXPECT_TRUE(actions.contains(QStringLiteral("Convert_Target_Format")));
    // The container is taken from the output file, not assumed. An output ending in .mp4 gives MP4
    // and adds "Convert_MP4_State/Failed"; a container outside the four named ones adds no line of
    // its own. Only the end is reported per container, not the start.
    const QString container = QFileInfo(taskOf(0)->outputFile()).suffix().toUpper();
    QStringList expected {QStringLiteral("Convert_State/Start"), QStringLiteral("Convert_State/Failed")};
    if (QStringList {QStringLiteral("MP4"), QStringLiteral("MKV"), QStringLiteral("AVI"), QStringLiteral("MP3")}
            .contains(container))
        expected << QStringLiteral("Convert_%1_State/Failed").arg(container);
    EXPECT_EQ(states, expected);
}

// The same button starts, pauses and resumes, depending on the row's status when it is clicked.
// The counters on the task show that pausing and resuming reach the same task and do not make a
// new one.
TEST_F(ConvertingList, PauseResumeAndCancelOfOneRow)
{
    setDefault("GeneralAlertSound", false);
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4")});
    row(0).clickStart();
    ASSERT_TRUE(taskOf(0));
    EXPECT_EQ(taskOf(0)->beginCount, 1);
    EXPECT_FALSE(row(1).converterItem()); // only the row asked for
    EXPECT_EQ(page.mergeEnabled, QList<bool> {false});
    EXPECT_EQ(power->heldInhibitors(), 1);
    taskOf(0)->fakeStart();
    EXPECT_EQ(row(0).converterStatus(), Converting);

    row(0).clickStart();
    EXPECT_EQ(row(0).converterStatus(), Paused);
    EXPECT_EQ(taskOf(0)->pauseCount, 1);
    EXPECT_TRUE(list->isHasTask());
    row(0).clickStart();
    EXPECT_EQ(row(0).converterStatus(), Converting);
    EXPECT_EQ(taskOf(0)->resumeCount, 1);

    // Kept because the restart below replaces the row's task; without it the old and the new task
    // could not be compared.
    const auto task = taskOf(0);
    row(0).clickCancel();
    EXPECT_EQ(task->cancelCount, 1);
    EXPECT_EQ(row(0).converterStatus(), Canceled);
    // A cancelled row no longer counts as having a task, whereas the paused row above still did.
    EXPECT_FALSE(list->isHasTask());
    EXPECT_EQ(power->heldInhibitors(), 0);
    EXPECT_EQ(sounds, 0);
    EXPECT_EQ(scheduledPosts, 0); // a cancelled run does not end the day

    // A cancelled row starts again with a new task.
    row(0).clickStart();
    EXPECT_NE(taskOf(0), task);
    EXPECT_EQ(row(0).converterStatus(), Waiting);
}

// A row at work cannot leave at once: the user is asked, the task is cancelled, and the row goes
// when that cancellation has ended. Waiting rows skip the question because nothing is being
// written for them.
TEST_F(ConvertingList, DeletingARunningRowWaitsForTheCancellation)
{
    // With one place, only the first row is at work and the other two are waiting.
    setDefault("ConvertTaskNumber", 1);
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4"), QStringLiteral("/src/c.mp4")});
    list->startConverterAll();
    taskOf(0)->fakeStart();

    // A waiting row leaves at once, without a question.
    row(2).clickDelete();
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(dialogs.questions.isEmpty());

    dialogs.questionAnswers = {0}; // the user closes the question
    row(0).clickDelete();
    EXPECT_EQ(list->getMediaNodeArray().size(), 2);
    EXPECT_EQ(row(0).converterStatus(), Converting);

    // The row and its link to the task are gone after the deletion, so the cancel count has to be
    // read through this copy.
    const auto task = taskOf(0);
    dialogs.questionAnswers = {1};
    row(0).clickDelete();
    EXPECT_EQ(task->cancelCount, 1);
    EXPECT_EQ(titles(*list), QStringList {QStringLiteral("b")});
    // Two questions in all, both for the running row: the one that was closed and the one that was
    // accepted.
    EXPECT_EQ(dialogs.questions.size(), 2);
    // The next row took the freed place; once it ends, so does the run.
    ASSERT_EQ(taskOf(0)->beginCount, 1);
    taskOf(0)->fakeStart();
    taskOf(0)->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_FALSE(list->isConvertAllRuning());
    EXPECT_EQ(power->heldInhibitors(), 0);
}

// A Cancel or a Delete that reaches a task after its output took its name (the file it replaced is
// gone) cannot undo it: the task ends as finished with the engine's note. The row says converted, with
// that note, the file is listed as converted, and a deleted row leaves instead of waiting for a cancel
// that never comes.
TEST_F(ConvertingList, ACancelAfterTheOutputTookItsNameShowsItConverted)
{
    setDefault("GeneralAlertSound", false);
    const QString late = QStringLiteral("Converted; the cancel came too late and the earlier file was replaced");
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4")});
    // Both fakes are told to answer a cancel by ending as Succeeded with the note, which imitates
    // a cancel that arrives too late.
    for (int i : {0, 1}) {
        row(i).clickStart();
        taskOf(i)->fakeStart();
        taskOf(i)->cancelEndState = IM_ConvertTask::Succeeded;
        taskOf(i)->cancelEndReason = late;
    }
    // Row 1 leaves the list below, so its task and output path have to stay reachable from here.
    const auto deleted = taskOf(1);

    row(0).clickCancel();
    EXPECT_EQ(row(0).converterStatus(), Successful);
    EXPECT_EQ(row(0).look().statusText, late);
    EXPECT_EQ(page.finishedOutputs, QStringList {taskOf(0)->outputFile()});

    dialogs.questionAnswers = {1};
    row(1).clickDelete();
    EXPECT_EQ(deleted->cancelCount, 1);
    EXPECT_EQ(titles(*list), QStringList {QStringLiteral("a")});
    // The deleted row's output is reported too: the file exists on disk although its row is gone.
    EXPECT_EQ(page.finishedOutputs.size(), 2);
    EXPECT_EQ(page.finishedOutputs.last(), deleted->outputFile());
    EXPECT_FALSE(list->isHasTask());
}

// A start of the whole list takes the rows that can start and passes over the others without
// stopping. The running row keeps its task, the failed one gets a new task and the untouched one
// gets its first.
TEST_F(ConvertingList, RefusedRowsAreLeftOutAndTheRunGoesOn)
{
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4"), QStringLiteral("/src/c.mp4")});
    // a: its task runs; b: its last task failed; c: no task yet.
    row(0).clickStart();
    taskOf(0)->fakeStart();
    row(1).clickStart();
    taskOf(1)->fakeStart();
    const auto failed = taskOf(1);
    failed->fakeEnd(IM_ConvertTask::Failed, QStringLiteral("broken"));
    EXPECT_EQ(row(1).converterStatus(), Failed);

    list->startConverterAll();
    EXPECT_EQ(row(0).converterStatus(), Converting);
    EXPECT_NE(taskOf(1), failed);
    EXPECT_EQ(row(1).converterStatus(), Waiting);
    EXPECT_EQ(row(2).converterStatus(), Waiting);
    // Four tasks: one for a, the failed and the new one for b, and one for c. A fifth would mean
    // that the running row had been started again.
    EXPECT_EQ(factory.tasks.size(), 4);
}

TEST_F(ConvertingList, ATaskThatCannotBeMadeFailsItsRowOnly)
{
    // Replaces the factory with one that returns null for paths containing "bad". Tasks it does
    // make are still recorded, so the loop below can step them.
    QelTranscodeKit::setTaskFactoryForTesting(
        [this](const IM_MediaItemPtr &item, const QString &output) -> IM_ConvertTaskPtr {
            if (item && item->mediaPath().contains(QLatin1String("bad")))
                return nullptr;
            auto task = FakeConvertTask::create(item, output);
            factory.tasks.append(task);
            return task;
        });
    add({QStringLiteral("/src/good1.mp4"), QStringLiteral("/src/bad.mp4"), QStringLiteral("/src/good2.mp4")});
    list->startConverterAll();
    // The failure shows during the start itself, before any task reports anything, and the rows on
    // both sides still get theirs.
    EXPECT_EQ(statuses(*list), (QList<int> {Waiting, Failed, Waiting}));
    EXPECT_TRUE(list->isConvertAllRuning());
    for (const auto &task : factory.tasks) {
        task->fakeStart();
        task->fakeEnd(IM_ConvertTask::Succeeded);
    }
    EXPECT_EQ(statuses(*list), (QList<int> {Successful, Failed, Successful}));
    EXPECT_FALSE(list->isConvertAllRuning());
    // A failed row does not hold the run open: it ends, and posts once, when the remaining rows
    // are done.
    EXPECT_EQ(scheduledPosts, 1);
}

// Only success removes a row. A failed one stays, so that the user can see what happened and try
// again.
TEST_F(ConvertingList, SucceededRowsLeaveWhenTheSettingSaysSo)
{
    setDefault("ConvertRemoveSrcFileItem", true);
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4")});
    list->startConverterAll();
    taskOf(0)->fakeStart();
    taskOf(0)->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(titles(*list), QStringList {QStringLiteral("b")});
    EXPECT_EQ(page.finishedOutputs.size(), 1);
    // Index 0 is now b, since a has left. Its task was already begun, because the default limit
    // lets two run at once.
    taskOf(0)->fakeStart();
    taskOf(0)->fakeEnd(IM_ConvertTask::Failed);
    EXPECT_EQ(titles(*list), QStringList {QStringLiteral("b")});
    EXPECT_EQ(row(0).converterStatus(), Failed);
}

// The second row never got a place, so no task reports an end for it; the list itself has to take
// it out of Waiting. Both rows end as Canceled and the run's locks are released.
TEST_F(ConvertingList, CancellingTheRunResetsWaitingRows)
{
    setDefault("ConvertTaskNumber", 1);
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4")});
    list->startConverterAll();
    taskOf(0)->fakeStart();
    list->cancelConverterAll();
    EXPECT_EQ(statuses(*list), (QList<int> {Canceled, Canceled}));
    EXPECT_FALSE(list->isConvertAllRuning());
    EXPECT_EQ(page.convertStates.last(), false);
    EXPECT_EQ(power->heldInhibitors(), 0);
    EXPECT_EQ(scheduledPosts, 0);
}

// At the moment of quitting the three rows are converting, paused and finished, one of each. Only
// the first two have work to cancel.
TEST_F(ConvertingList, QuittingCancelsWorkingAndPausedTasks)
{
    setDefault("ConvertTaskNumber", 3);
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4"), QStringLiteral("/src/c.mp4")});
    list->startConverterAll();
    taskOf(0)->fakeStart();
    taskOf(1)->fakeStart();
    taskOf(2)->fakeStart();
    taskOf(2)->fakeEnd(IM_ConvertTask::Succeeded);
    // Pauses through the list rather than through the row's button, which leaves a task that is
    // neither running nor ended.
    list->mediaItemwillPause(row(1));
    NotificationCenter::defaultCenter().post(QStringLiteral("AppWillQuitNotification"));
    EXPECT_EQ(taskOf(0)->cancelCount, 1);
    EXPECT_EQ(taskOf(1)->cancelCount, 1); // paused work is cancelled too
    EXPECT_EQ(taskOf(2)->cancelCount, 0); // finished work stays
    EXPECT_FALSE(list->isHasTask());
}

TEST_F(ConvertingList, SameFolderAsSourceMarksTitlesForTheRun)
{
    // Outputs go beside the sources here, so the sources need a writable folder of their own.
    QTemporaryDir sources;
    ASSERT_TRUE(sources.isValid());
    setDefault("ConvertSameAsSource", true);
    add({sources.filePath(QStringLiteral("movie.mp4")), sources.filePath(QStringLiteral("clip_converted.mp4"))});
    list->startConverterAll();
    // "movie" gets the mark, which keeps movie.mp4 from being written onto itself.
    // "clip_converted" already ends with it and is not marked twice.
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("movie_converted"), QStringLiteral("clip_converted")}));
    EXPECT_EQ(taskOf(0)->outputFile(), sources.filePath(QStringLiteral("movie_converted.mp4")));
    for (int i = 0; i < 2; ++i) {
        taskOf(i)->fakeStart();
        taskOf(i)->fakeEnd(IM_ConvertTask::Succeeded);
    }
    // After the run the mark goes, except where the source itself carries it.
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("movie"), QStringLiteral("clip_converted")}));

    // Starting again with every row refused (both succeeded) changes nothing and locks nothing.
    page.convertStates.clear();
    list->startConverterAll();
    EXPECT_TRUE(page.convertStates.isEmpty());
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("movie"), QStringLiteral("clip_converted")}));
    EXPECT_EQ(power->heldInhibitors(), 0);
}

// A folder the user chose is not created when it is missing, unlike the default folder. The start
// ends with a message before a task is made, so the row stays Ready and the page is not told of a
// run.
TEST_F(ConvertingList, AnUnusableOutputFolderStopsTheStart)
{
    QTemporaryDir dir;
    CommonFunUI::setDir(dir.filePath(QStringLiteral("missing")), QStringLiteral("convertedPath"));
    add({QStringLiteral("/src/a.mp4")});
    list->startConverterAll();
    EXPECT_EQ(dialogs.messages,
              QStringList {QStringLiteral("The target directory does not exist, please specify a new directory.")});
    EXPECT_TRUE(factory.tasks.isEmpty());
    EXPECT_EQ(statuses(*list), QList<int> {Ready});
    EXPECT_TRUE(page.convertStates.isEmpty());
}

// Rows that this start will not write must not count towards the space needed, otherwise one large
// finished row would block all later conversions.
TEST_F(ConvertingList, TheSpaceCheckCountsOnlyWhatThisConvertWrites)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CommonFunUI::setDir(dir.path(), QStringLiteral("convertedPath"));
    // The free space is given in MiB and turned into bytes here, to match the estimate it is
    // compared with.
    const double freeBytes = double(OutputFolder::freeSpaceMiB(dir.path())) * 1048576.0;
    ASSERT_GT(freeBytes, 0);

    // A source so long that its output alone would not fit where the outputs go.
    add({QStringLiteral("/src/probe.mp4")});
    // The estimate for the probe row serves as the size of one second of output, so the test works
    // with any bit rate the default format has.
    const double bytesPerSecond = double(Extended::estimatedSize(*row(0).mediaItem()));
    ASSERT_GT(bytesPerSecond, 0);
    // Aims at twice the free space for one row. With 100 GB free and 1 MB per second this is
    // 200,000 seconds. The factor of two leaves room for free space changing while the test runs.
    const double hugeLength = std::ceil(2 * freeBytes / bytesPerSecond);

    struct Case
    {
        const char *what;
        int bigRowsStatus; // of the three long rows before the short one
        bool convertAll; // else the short row's own Convert
        bool refused;
    };
    // Only one case is refused: converting all takes failed rows again, so their size counts.
    // Finished rows are not converted again, rows at work are not part of this start, and a single
    // row's own start counts just that row.
    const Case table[] = {
        {"one row beside finished rows", Successful, false, false},
        {"all beside finished rows", Successful, true, false},
        {"one row beside failed rows", Failed, false, false},
        {"all with failed rows, converted again", Failed, true, true},
        {"all beside rows being converted", Converting, true, false},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.what);
        // A new list for each case, so that statuses and tasks from the case before cannot change
        // the sum.
        list = std::make_unique<ConvertingViewCtrl>();
        list->setDialogs(&dialogs);
        list->setDelegate(&page);
        dialogs.messages.clear();
        factory.tasks.clear();
        IM_MediaItemList items;
        for (int i = 0; i < 3; ++i)
            items << fakeItem(QStringLiteral("/src/long%1.mp4").arg(i), hugeLength);
        items << fakeItem(QStringLiteral("/src/short.mp4"), 1.0);
        list->addMediaFiles(items);
        ASSERT_EQ(list->getMediaNodeArray().size(), 4);
        // Confirms that one long row alone exceeds the free space. Without this, the accepted
        // cases would prove nothing.
        ASSERT_GT(double(Extended::estimatedSize(*row(0).mediaItem())), freeBytes);
        for (int i = 0; i < 3; ++i) {
            row(i).setConverterStatus(c.bigRowsStatus);
            // A converting row needs a task in the matching state as well as the status. The task
            // is made directly rather than by a start, because starting such a row would itself
            // run into the space check.
            if (c.bigRowsStatus == Converting) {
                const auto task = FakeConvertTask::create(row(i).mediaItem(), QStringLiteral("/out.mp4"));
                task->start();
                task->fakeStart();
                ASSERT_EQ(task->state(), IM_ConvertTask::Converting);
                row(i).setConverterItem(task);
            }
        }

        if (c.convertAll)
            list->startConverterAll();
        else
            row(3).clickStart();
        EXPECT_EQ(dialogs.messages.size(), c.refused ? 1 : 0) << dialogs.messages.join(QLatin1Char('\n')).toStdString();
        // A refused start must not leave a task behind on the short row, and an accepted one must
        // have made it.
        EXPECT_EQ(row(3).converterItem() == nullptr, c.refused);
        if (c.refused && !dialogs.messages.isEmpty())
            EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("enough space")));
    }
}

// Names are checked twice. On insertion only the other rows count, which gives clip and clip(1).
// At the start existing files count as well: clip and clip(1) are on disk, so the first row moves
// to clip(2), and the second, finding that taken by the first, to clip(3).
TEST_F(ConvertingList, NamesAvoidOtherRowsAndExistingFiles)
{
    QTemporaryDir out;
    CommonFunUI::setDir(out.path(), QStringLiteral("convertedPath"));
    for (const char *name : {"clip.mp4", "clip(1).mp4"}) {
        QFile file(out.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    IM_MediaItemList items {fakeItem(QStringLiteral("/src/one/clip.mp4")),
                            fakeItem(QStringLiteral("/src/two/clip.mp4")), fakeItem(QStringLiteral("/src/free.mp4"))};
    list->addMediaFiles(items);
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("clip"), QStringLiteral("clip(1)"), QStringLiteral("free")}));
    list->startConverterAll();
    EXPECT_EQ(titles(*list),
              (QStringList {QStringLiteral("clip(2)"), QStringLiteral("clip(3)"), QStringLiteral("free")}));
    EXPECT_EQ(taskOf(1)->outputFile(), out.filePath(QStringLiteral("clip(3).mp4")));
}

TEST_F(ConvertingList, ReplaceQuestionKeepsMarkingTheRemainingRows)
{
    QTemporaryDir dir;
    setDefault("ConvertSameAsSource", true);
    // Marked outputs already exist for a and b but not for c, so two rows collide and one does
    // not.
    for (const char *name : {"a.mp4", "b.mp4", "c.mp4", "a_converted.mp4", "b_converted.mp4"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    add({dir.filePath(QStringLiteral("a.mp4")), dir.filePath(QStringLiteral("b.mp4")),
         dir.filePath(QStringLiteral("c.mp4"))});
    // A copy that the call changes: rows the user declines are taken out of it, and what remains
    // is to be converted. The list's own rows stay.
    ConvertingViewCtrl::Rows rows = list->getMediaNodeArray();
    dialogs.replaceAnswers = {2}; // Replace, apply to all
    list->renameReplaceConfirm(rows);
    EXPECT_EQ(rows.size(), 3);
    // One question although b collides too: the answer for a covers the rest.
    EXPECT_EQ(dialogs.replaceMessages.size(), 1);
    EXPECT_EQ(dialogs.replaceMessages.first(),
              QStringLiteral("An item named \"a_converted\" with extension \"mp4\" already exists in Output Folder. Do "
                             "you want to replace it?"));
    // No output may land on its own source, also after "apply to all".
    EXPECT_EQ(
        titles(*list),
        (QStringList {QStringLiteral("a_converted"), QStringLiteral("b_converted"), QStringLiteral("c_converted")}));

    // The titles carry the mark by now, so this round meets the same two collisions. Both rows are
    // dropped, and c stays because nothing with its name exists.
    rows = list->getMediaNodeArray();
    dialogs.replaceAnswers = {4}; // Don't Replace, apply to all: b is dropped without asking
    list->renameReplaceConfirm(rows);
    EXPECT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->displayName(), QStringLiteral("c_converted"));

    ConvertingViewCtrl::Rows one {list->getMediaNodeArray().first()};
    // Declines for this row only. As it was the only one, nothing is left to convert.
    dialogs.replaceAnswers = {0};
    list->renameReplaceConfirm(one);
    EXPECT_TRUE(one.isEmpty());
    EXPECT_EQ(dialogs.replaceOffers.last(), false); // a single row is offered no "Apply to all"
}

// One task stands for all rows, so the list moves the statuses itself: each finished source turns
// one row Successful and the next one Converting. Outputs and the end of the run are reported
// once, not per row.
TEST_F(ConvertingList, MergeWalksTheRowsAndEndsOnce)
{
    setDefault("MegerConvertOneMode", true);
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4"), QStringLiteral("/src/c.mp4")});
    list->setMergerAll(true);
    list->startConverterAll();
    ASSERT_EQ(factory.tasks.size(), 1);
    const auto merge = factory.tasks.first();
    // The merged file is named after the first row, with the merge mark and a number behind it.
    EXPECT_EQ(QFileInfo(merge->outputFile()).fileName(), QStringLiteral("a_Merge(1).mp4"));
    ASSERT_TRUE(merge->mediaItem());
    EXPECT_EQ(merge->mediaItem()->children().size(), 3);
    EXPECT_EQ(statuses(*list), (QList<int> {Waiting, Waiting, Waiting}));
    EXPECT_EQ(power->heldInhibitors(), 1);

    merge->fakeStart();
    EXPECT_EQ(statuses(*list), (QList<int> {Converting, Waiting, Waiting}));
    merge->fakeFinishOneSource();
    EXPECT_EQ(statuses(*list), (QList<int> {Successful, Converting, Waiting}));
    merge->fakeFinishOneSource();
    EXPECT_EQ(statuses(*list), (QList<int> {Successful, Successful, Converting}));
    // The last source ends before the task does. The run is over only with the task's own end,
    // since the merged file is complete only then.
    merge->fakeFinishOneSource();
    merge->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(statuses(*list), (QList<int> {Successful, Successful, Successful}));
    EXPECT_EQ(page.finishedOutputs.size(), 1);
    EXPECT_EQ(scheduledPosts, 1);
    EXPECT_FALSE(list->isConvertAllRuning());
    EXPECT_EQ(power->heldInhibitors(), 0);
}

// Sources already read stay Successful and the rest go back to Ready, not to Canceled as in an
// ordinary run. No output is listed, because a merge broken off leaves no finished file even
// though one row shows success.
TEST_F(ConvertingList, CancelledMergeLeavesTheRestReady)
{
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4"), QStringLiteral("/src/c.mp4")});
    list->setMergerAll(true);
    list->startConverterAll();
    const auto merge = factory.tasks.first();
    merge->fakeStart();
    merge->fakeFinishOneSource();
    list->cancelConverterAll();
    EXPECT_EQ(statuses(*list), (QList<int> {Successful, Ready, Ready}));
    EXPECT_TRUE(page.finishedOutputs.isEmpty());
    EXPECT_EQ(scheduledPosts, 0);
    EXPECT_EQ(power->heldInhibitors(), 0);
}

// Without a task nothing may be locked. The rows stay Ready instead of becoming Failed as in an
// ordinary run, since the failure belongs to the merge and not to one of the files.
TEST_F(ConvertingList, AMergeThatCannotStartSaysSoAndLocksNothing)
{
    QelTranscodeKit::setTaskFactoryForTesting([](const IM_MediaItemPtr &, const QString &) { return nullptr; });
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4")});
    list->setMergerAll(true);
    list->startConverterAll();
    EXPECT_EQ(statuses(*list), (QList<int> {Ready, Ready}));
    EXPECT_EQ(dialogs.messages, QStringList {QStringLiteral("The files could not be merged into one file.")});
    EXPECT_FALSE(list->isConvertAllRuning());
    EXPECT_TRUE(page.convertStates.isEmpty());
    EXPECT_EQ(power->heldInhibitors(), 0);
}

// Joining copied streams needs the same kinds of stream in all sources. The third item has video
// but no audio, so copying is given up for the whole merge.
TEST_F(ConvertingList, MergeCopiesStreamsOnlyWhenEverySourceCan)
{
    IM_MediaItemList items {fakeItem(QStringLiteral("/src/a.mp4")), fakeItem(QStringLiteral("/src/b.mp4")),
                            fakeItem(QStringLiteral("/src/c.mp4"), 1.0, true, false)};
    list->addMediaFiles(items);
    // The flags are set after insertion, because giving a row its format also settles them.
    for (const auto &item : items) {
        item->mediaInfo().videoCopied = true;
        item->mediaInfo().audioCopied = true;
    }
    list->setMergerAll(true);
    list->startConverterAll();
    ASSERT_EQ(factory.tasks.size(), 1);
    const auto parent = factory.tasks.first()->mediaItem();
    EXPECT_FALSE(parent->mediaInfo().videoCopied); // c has no audio: the whole merge is re-encoded
    // The rows drop their copy mark as well, so the screen agrees with what the merge does.
    EXPECT_FALSE(row(0).isSmartCovert());
}

// The paths /media/DISC and /media/DISC2 begin with the same text. The match has to stop at a
// folder boundary, or ejecting the first disc would take rows from the second.
TEST_F(ConvertingList, AnEjectedDiscTakesOnlyItsOwnRows)
{
    add({QStringLiteral("/media/DISC/VIDEO_TS/VTS_01_1.VOB"), QStringLiteral("/media/DISC2/b.mp4"),
         QStringLiteral("/home/u/c.mp4")});
    NotificationCenter::defaultCenter().post(QStringLiteral("AutoLoadDVDCtrDidDetectDVDQuitNotification"), nullptr,
                                             {{QStringLiteral("path"), QStringLiteral("/media/DISC")}});
    EXPECT_EQ(titles(*list), (QStringList {QStringLiteral("b"), QStringLiteral("c")}));
}

// Asking for the next or previous item also moves the play position, so the order of these checks
// matters. From the last row, index 1, nothing follows, yet the call wraps to row 0; from there a
// next item exists, and going back wraps to row 1.
TEST_F(ConvertingList, AnEmptyListHasNothingToPlayNext)
{
    EXPECT_FALSE(list->nextPlayItemEnabled());
    EXPECT_EQ(list->nextMediaItem(), nullptr);
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4")});
    list->setPlayIndex(1);
    EXPECT_FALSE(list->nextPlayItemEnabled());
    EXPECT_EQ(list->nextMediaItem(), row(0).mediaItem()); // wraps
    EXPECT_TRUE(list->nextPlayItemEnabled());
    EXPECT_EQ(list->prevMediaItem(), row(1).mediaItem());
}

TEST_F(ConvertingList, RenamingChecksTheTitle)
{
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4")});
    // A blank title is refused without a message; the invalid and the already used titles below
    // are each explained to the user.
    EXPECT_FALSE(row(0).endTitleEditing(QStringLiteral("   ")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(row(0).endTitleEditing(QStringLiteral("x/y")));
    EXPECT_EQ(dialogs.messages.last(),
              QStringLiteral("Warning: Invalid characters in file name! \":\" \"/\"are not allowed!"));
    EXPECT_FALSE(row(0).endTitleEditing(QStringLiteral("b")));
    EXPECT_EQ(dialogs.messages.last(), QStringLiteral("This output title has already been used!"));
    EXPECT_TRUE(row(0).endTitleEditing(QStringLiteral("new")));
    // An accepted title is carried over into the output name, with the format's extension added.
    EXPECT_EQ(row(0).mediaItem()->dstName(), QStringLiteral("new.mp4"));
}

TEST_F(ConvertingList, FormatChoicesForTheListAndForOneRow)
{
    const int audio = firstAudioFormat();
    ASSERT_GE(audio, 0);
    // Records the format the picker is opened with and whether it is for one row, in place of
    // showing a window.
    QList<std::pair<int, bool>> opened;
    list->setFormatPickerOpener([&](int id, bool forRow) { opened.append({id, forRow}); });
    int announced = 0;
    QString announcedName;
    auto token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ConvertAllFormatChanged"), nullptr, [&](const Notification &n) {
            ++announced;
            announcedName = n.userInfo.value(QStringLiteral("FormatName")).toString();
        });
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4")});

    list->changeConverterFormatWithFormat(row(0));
    EXPECT_EQ(opened.last(), std::make_pair(47, true));
    // The choice goes to the row the picker was opened for. The dismissal that follows ends this
    // link, so the next choice is not applied to that row alone.
    list->formatSelectorDidSelectItem(audio);
    list->formatSelectorWillDismiss();
    EXPECT_EQ(row(0).mediaItem()->formatId(), audio);
    EXPECT_EQ(row(1).mediaItem()->formatId(), 47);
    EXPECT_EQ(list->defaultFormatID(), 47); // the rows differ: the default stays
    EXPECT_NE(row(0).mediaItem()->dstName(), QStringLiteral("a.mp4"));

    list->changeAllItemFormat();
    // The picker for the whole list opens on the default format 47, although row 0 already has
    // another one.
    EXPECT_EQ(opened.last(), std::make_pair(47, false));
    list->formatSelectorDidSelectItem(audio);
    EXPECT_EQ(row(1).mediaItem()->formatId(), audio);
    EXPECT_EQ(list->defaultFormatID(), audio);
    // The choice is also written to the defaults, which is where the second list further down gets
    // it from.
    EXPECT_EQ(UserDefaults::standard().integerForKey(ConvertingViewCtrl::lastUsedFormatKey()), audio);
    EXPECT_GE(announced, 1);
    // "Convert all tasks to:" names the format as the rows do (an audio format: its kind and quality),
    // not by its bare title.
    const FormatItemPtr chosen = EncFormatMgr::sharedManager()->formatItemForID(audio);
    EXPECT_EQ(announcedName, FormatItemFormatSelector::displayName(*chosen));
    EXPECT_NE(announcedName, chosen->title());
    EXPECT_EQ(list->getDefaultFormatExt(), announcedName);
    // A new list starts from the saved default; an id the catalogue lacks changes nothing.
    ConvertingViewCtrl second;
    EXPECT_EQ(second.defaultFormatID(), audio);
    // The id is not in the catalogue, so the rows keep their format instead of ending up without a
    // valid one.
    list->formatSelectorDidSelectItem(987654);
    EXPECT_EQ(row(1).mediaItem()->formatId(), audio);

    // Apply to all leaves busy rows alone.
    list->formatSelectorDidSelectItem(47);
    // Only the status is set, without a task, which shows that the status alone protects a row
    // from a change of format.
    row(0).setConverterStatus(Converting);
    list->formatSelectorDidSelectItem(audio);
    EXPECT_EQ(row(0).mediaItem()->formatId(), 47);
    EXPECT_EQ(row(1).mediaItem()->formatId(), audio);
}

// Applying the format a row already has must not reset what the user set by hand. A change to
// another kind of format keeps settings that still make sense and drops those that would leave
// nothing to write.
TEST_F(ConvertingList, ReapplyingAFormatKeepsTheUsersChoices)
{
    add({QStringLiteral("/src/a.mp4")});
    auto item = row(0).mediaItem();
    item->encodeParam()->AudioDisable = 1;
    item->encodeParam()->VideoParam.VideoEncodeSpeed = 3;
    list->setConverterFormat(row(0), 47);
    EXPECT_EQ(item->encodeParam()->AudioDisable, 1);
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoEncodeSpeed, 3);
    // A one-row list: the row's choice becomes the default.
    const int audio = firstAudioFormat();
    list->changeConverterFormatWithFormat(row(0));
    list->formatSelectorDidSelectItem(audio);
    EXPECT_EQ(list->defaultFormatID(), audio);
    EXPECT_EQ(item->encodeParam()->VideoParam.VideoEncodeSpeed, 3);
    // Audio is switched on again: an audio format with its audio disabled would have no stream to
    // put in the file.
    EXPECT_EQ(item->encodeParam()->AudioDisable, 0);

    // A removed custom format moves its rows (and the default) to the replacement.
    NotificationCenter::defaultCenter().post(
        QStringLiteral("CustomFormatItemDidRemoveNotification"), nullptr,
        {{QStringLiteral("RemovedFormatItemId"), audio}, {QStringLiteral("DefaultFormatItemId"), 47}});
    EXPECT_EQ(item->formatId(), 47);
    EXPECT_EQ(list->defaultFormatID(), 47);
}

// The row shows when its streams go out as they are, so that a format's codecs on the screen are
// not taken for a promise to encode them; the acceleration setting (off) does not hide it.
TEST_F(ConvertingList, TheRowShowsWhenItCopiesItsStreams)
{
    // One source video is paired with different audio codecs and targets. AC-3 can go into MP4 as
    // it is and Vorbis cannot; with format 52 the video is encoded anew but the AAC audio still
    // copied; format 71 takes neither. Codec names are padded to four characters, as a FourCC
    // needs.
    const struct
    {
        const char *what;
        const char *audioCodec;
        int format;
        bool videoCopied, audioCopied;
    } cases[] = {
        {"H.264 and AAC into MP4", "AAC ", 47, true, true},
        {"H.264 and AC-3 into MP4", "AC3 ", 47, true, true},
        {"H.264 and Vorbis into MP4", "VORB", 47, true, false},
        {"into HEVC MP4", "AAC ", 52, false, true},
        {"into WebM", "AAC ", 71, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto base = fakeItem(QStringLiteral("/src/film.mkv"));
        // A copy, so that changing the codec leaves the base item alone. The file information is
        // copied as well and given the changed program, so that both describe the same streams.
        ZQProgramInfo program = *base->programInfo();
        program.audioStreamInfos.first().fourCC = StringToFourCC(QString::fromLatin1(c.audioCodec));
        auto file = std::make_shared<ZQMediaFileInfo>(*base->mediaFileInfo());
        file->programInfos = {program};
        auto item = IM_MediaItem::create(program, file);
        list->addMediaFiles({item});
        // The list grows with each case, so the row just added is the last one.
        MediaItemViewCtr &r = *list->getMediaNodeArray().last();
        list->setConverterFormat(r, c.format);
        EXPECT_EQ(item->mediaInfo().videoCopied, c.videoCopied);
        EXPECT_EQ(item->mediaInfo().audioCopied, c.audioCopied);
        // One copied stream is enough to show the mark, and its text names only the streams that
        // are copied. For Vorbis into MP4 it mentions video but not audio.
        const bool copies = c.videoCopied || c.audioCopied;
        EXPECT_EQ(r.look().smartMarkVisible, copies);
        EXPECT_EQ(r.look().smartMarkOn, copies);
        EXPECT_EQ(r.look().smartMarkText.contains(QStringLiteral("video")), c.videoCopied);
        EXPECT_EQ(r.look().smartMarkText.contains(QStringLiteral("audio")), c.audioCopied);
    }
}

// An import of thousands of files writes a few lines about itself, not lines for each file: those
// would rotate the whole log history, the session's start included, out of the kept files.
TEST_F(ConvertingList, AnImportLogsASummaryNotALinePerFile)
{
    // Flushes before reading, since lines still held by the logger would be missed. A log that
    // cannot be opened counts as no lines.
    const auto loggedLines = [] {
        IM_Logger::flush();
        QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
        return log.open(QIODevice::ReadOnly) ? log.readAll().count('\n') : 0;
    };
    qsizetype rows = 0;
    // The same bound holds for 40 and for 400 files, so output that grows with the number of files
    // fails at the second size.
    for (const int files : {40, 400}) {
        SCOPED_TRACE(files);
        IM_MediaItemList items;
        for (int i = 0; i < files; ++i)
            items << fakeItem(QStringLiteral("/src/many/clip%1.mp4").arg(i));
        const qsizetype before = loggedLines();
        list->importFileDidEnd(nullptr, items, {});
        // The list is kept between the rounds, so the second one waits for 440 rows and not for
        // 400.
        rows += files;
        // Long lists are inserted a batch of rows per turn of the event loop.
        for (QDeadlineTimer bound(60000); list->getMediaNodeArray().size() < rows && !bound.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_EQ(list->getMediaNodeArray().size(), rows);
        const qsizetype written = loggedLines() - before;
        EXPECT_LE(written, 10) << "lines for " << files << " files";
    }
}

// The files of an import that give no picture (audio without a cover, files no frame can be read from)
// are named in one line for the import, not a line each: a folder of thousands of songs would
// otherwise fill the log with them.
TEST_F(ConvertingList, FilesWithoutAPictureAreSummedUpInOneLinePerImport)
{
    // This test needs pictures to be attempted for real, so the default centre is exchanged. The
    // guard puts the default back even when an assertion leaves the test early.
    ThumbnailCenter::setDefaultThumbnailCenter(std::make_unique<FFmpegThumbnailCenter>());
    const auto back = qScopeGuard([] { ThumbnailCenter::setDefaultThumbnailCenter(nullptr); });
    const auto logText = [] {
        IM_Logger::flush();
        QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    QTemporaryDir folder;
    QStringList files;
    for (int i = 0; i < 60; ++i) {
        files << folder.filePath(QStringLiteral("song%1.mp3").arg(i, 2, 10, QLatin1Char('0')));
        QFile file(files.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The content is plain text, so no frame and no cover can be read from any of the files,
        // whatever their extension says.
        file.write("no sound and no picture in here");
    }
    // Only text after this position is searched, which leaves out lines written before the test
    // began.
    const qsizetype before = logText().size();
    const auto linesAboutThem = [&] {
        QStringList lines;
        for (const QString &line : logText().mid(before).split(QLatin1Char('\n'))) {
            // The folder's path is unique to this test, so lines about other files do not match.
            if (line.contains(QStringLiteral("no picture for")) && line.contains(folder.path()))
                lines << line;
        }
        return lines;
    };
    MediaLoaderCtr importer;
    // The same files are imported twice, and the second import has to write its own line rather
    // than stay silent because the files are known. Waiting for the first line before the second
    // import keeps the two apart.
    for (const int imports : {1, 2}) {
        list->mediaLoaderDidStartLoad(importer, files);
        ASSERT_TRUE(QTest::qWaitFor([&] { return linesAboutThem().size() >= imports; }, 60000)) << imports;
    }
    const QStringList lines = linesAboutThem();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString &line : lines) {
        EXPECT_TRUE(line.contains(QStringLiteral("no picture for 60 of 60 file(s)"))) << line.toStdString();
        EXPECT_TRUE(line.contains(files.at(0) + QStringLiteral(", ") + files.at(1))) << line.toStdString();
        // The first five files are named, index 0 to 4, and index 5 no longer is. With 60 files
        // that leaves the "55 more" at the end of the line.
        EXPECT_TRUE(line.contains(files.at(4))) << line.toStdString();
        EXPECT_FALSE(line.contains(files.at(5))) << line.toStdString();
        EXPECT_TRUE(line.endsWith(QStringLiteral(" and 55 more"))) << line.toStdString();
    }
}

// In this mode an import does not add its files as rows. It empties the list, takes the last of
// the imported files and makes one row of it for each format that meets the conditions.
TEST_F(ConvertingList, TestModeMakesOneRowPerQualifyingFormat)
{
    QTemporaryDir root;
    const QVariantList conditions {QVariantMap {{QStringLiteral("Title"), QStringLiteral("MP4")}}};
    list->setAutoTestConfiguration(root.path(), conditions);
    list->setAutoTest(true);
    // Counted from the catalogue with the same condition, so the test does not depend on how many
    // formats exist. Formats without a complete category do not qualify.
    int expected = 0;
    for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
        if (format->category() && format->category()->category()
            && format->dictionary().value(QStringLiteral("Title")).toString() == QLatin1String("MP4"))
            ++expected;
    }
    ASSERT_GT(expected, 0);
    // A row from before the import, there to show that it does not survive.
    add({QStringLiteral("/src/old.mp4")});
    list->importFileDidEnd(nullptr,
                           {fakeItem(QStringLiteral("/src/first.mp4")), fakeItem(QStringLiteral("/src/last.mp4"))}, {});
    ASSERT_EQ(list->getMediaNodeArray().size(), expected);
    for (const auto &r : list->getMediaNodeArray())
        EXPECT_EQ(r->mediaItem()->mediaPath(), QStringLiteral("/src/last.mp4"));
    const auto path = list->autoTestOutputPath(*row(0).mediaItem());
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->startsWith(list->autoTestRunFolder() + QStringLiteral("/Video/MP4/MP4/"))) << path->toStdString();
    // The folder exists as soon as the path has been asked for, before any conversion has started.
    EXPECT_TRUE(QFileInfo(QFileInfo(*path).path()).isDir());
    list->startConverterAll();
    EXPECT_EQ(factory.tasks.first()->outputFile(), *list->autoTestOutputPath(*row(0).mediaItem()));

    // Without a root folder the list stays empty.
    list->setAutoTestConfiguration(root.filePath(QStringLiteral("missing")), {});
    // The run started above is ended first, so that the next import meets no rows at work.
    list->cancelConverterAll();
    list->importFileDidEnd(nullptr, {fakeItem(QStringLiteral("/src/x.mp4"))}, {});
    EXPECT_TRUE(list->getMediaNodeArray().isEmpty());
}

namespace {

// What the application icon's badge and the launcher entry are told.
struct RecordingDock : ConvertDockProgress
{
    int total = 0;
    int finished = 0;
    QList<double> running;
    // Adding raises the total, while a ready call sets it anew.
    void dockAddNumber(int count) override { total += count; }
    void dockReadyWithTotalTaskNumber(int count) override { total = count; }
    void dockFinishOneTask() override { ++finished; }
    void dockFinishOneWithEndWhenAllFinished() override { ++finished; }
    // Keeps the reports in order; the latest one is the sum of the shares of the tasks still
    // running.
    void dockRunningProgress(double done) override { running << done; }
    // The position of the badge, measured in tasks: one finished and another at a quarter gives
    // 1.25.
    double shown() const { return finished + (running.isEmpty() ? 0.0 : running.last()); }
};

} // namespace

TEST_F(ConvertingList, TheBadgeFollowsTheRunningConversionsBetweenTheirEnds)
{
    RecordingDock dock;
    list->setDockProgress(&dock);
    // The dock is local and the list belongs to the fixture, so the link has to be cut first.
    // Declared after the dock, the guard runs before the dock is destroyed.
    const auto detach = qScopeGuard([&] { list->setDockProgress(nullptr); });
    setDefault("ConvertTaskNumber", 2);
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4"), QStringLiteral("/src/c.mp4")});
    list->startConverterAll();
    ASSERT_EQ(dock.total, 3);

    taskOf(0)->fakeStart();
    taskOf(0)->fakeProgress(0.5, 10);
    EXPECT_DOUBLE_EQ(dock.shown(), 0.5);
    taskOf(1)->fakeStart();
    taskOf(1)->fakeProgress(0.25, 10);
    EXPECT_DOUBLE_EQ(dock.shown(), 0.75);
    // The first ends: it counts as finished, no longer as running; the other goes on.
    taskOf(0)->fakeProgress(1.0, 0);
    taskOf(0)->fakeEnd(IM_ConvertTask::Succeeded);
    EXPECT_EQ(dock.finished, 1);
    // One finished plus 0.25 still running. If the ended task kept its full share, it would count
    // twice and show 2.25.
    EXPECT_DOUBLE_EQ(dock.shown(), 1.25);
    taskOf(1)->fakeProgress(0.5, 5);
    EXPECT_DOUBLE_EQ(dock.shown(), 1.5);
    // A cancelled one gives up its share.
    row(1).clickCancel();
    // The third row may have its place by now but has reported no progress, so the running share
    // falls to exactly zero.
    EXPECT_DOUBLE_EQ(dock.running.last(), 0.0);
}

// The badge counts sources while the task reports one fraction for all of them. The running share
// is therefore four times the fraction, less the sources already finished.
TEST_F(ConvertingList, AMergeMovesTheBadgeWithItsOwnProgress)
{
    RecordingDock dock;
    list->setDockProgress(&dock);
    const auto detach = qScopeGuard([&] { list->setDockProgress(nullptr); });
    add({QStringLiteral("/src/a.mp4"), QStringLiteral("/src/b.mp4"), QStringLiteral("/src/c.mp4"),
         QStringLiteral("/src/d.mp4")});
    list->setMergerAll(true);
    list->startConverterAll();
    ASSERT_EQ(factory.tasks.size(), 1);
    // The total is the number of sources, not the single task that converts them.
    ASSERT_EQ(dock.total, 4);
    const auto merge = factory.tasks.first();
    merge->fakeStart();

    // The merge's progress covers all four sources; the engine tells a source's end before the
    // progress that passes it.
    const struct
    {
        // At 0.3 one source has ended: 4 times 0.3 is 1.2, which is one finished and 0.2 running.
        // At 0.45 it is 1.8, with 0.8 running. The badge never steps back when a source ends.
        int sourcesEnded; // before this report
        double fraction;
        double shown; // of 4
    } steps[]
        = {{0, 0.1, 0.4}, {0, 0.2, 0.8}, {1, 0.3, 1.2}, {0, 0.45, 1.8}, {1, 0.6, 2.4}, {1, 0.8, 3.2}, {0, 0.95, 3.8}};
    for (const auto &step : steps) {
        for (int i = 0; i < step.sourcesEnded; ++i)
            merge->fakeFinishOneSource();
        merge->fakeProgress(step.fraction, 5);
        // Compared with a small tolerance, because multiplying and subtracting the fractions
        // leaves rounding errors.
        EXPECT_NEAR(dock.shown(), step.shown, 1e-9) << "at " << step.fraction;
    }
    merge->fakeFinishOneSource();
    merge->fakeEnd(IM_ConvertTask::Succeeded);
    // Four, not five: the end of the merge task must not count again what its last source already
    // counted.
    EXPECT_EQ(dock.finished, 4);
}
