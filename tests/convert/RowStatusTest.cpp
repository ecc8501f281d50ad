/*
 * Checks the status rules of a conversion row on three levels: the free functions that classify a
 * status, translate task states and word the remaining time; the look a row takes from its status;
 * and the traffic between a row, its task and its owner. Statuses reach the row through
 * setConverterStatus or as reports from a fake task that has the row as its delegate. Requests go
 * the other way, from a click or a title edit to the owner, played here by RowOwner. No state
 * passes between tests, but within a test a reused row keeps the status of the step before.
 */
#include "ConvertTestSupport.h"
#include "ConverterStatus.h"
#include "MediaItemViewCtr.h"
#include "MediaItemViewCtrDelegate.h"

#include <gtest/gtest.h>

using namespace ConvertTestSupport;
using namespace ConverterStatus;

namespace {

// The expected answers for one status. The table below fills it by position, so the order of the
// fields is the order of its columns.
struct Predicates
{
    int status;
    bool finished, running, paused, waiting, busy, actions;
};

// Records what a row asks of its owner.
class RowOwner : public MediaItemViewCtrDelegate
{
public:
    // Requests in the order they arrive. Tests compare the whole list, so an extra or repeated
    // request fails as well as a missing one.
    QStringList calls;
    // The answer to a rename: false refuses the title, and no value leaves the decision to the
    // row.
    std::optional<bool> acceptTitle;
    void mediaItemStartConverter(MediaItemViewCtr &) override { calls << QStringLiteral("start"); }
    void mediaItemwillPause(MediaItemViewCtr &) override { calls << QStringLiteral("pause"); }
    void mediaItemwillResume(MediaItemViewCtr &) override { calls << QStringLiteral("resume"); }
    void mediaItemwillCancel(MediaItemViewCtr &) override { calls << QStringLiteral("cancel"); }
    void mediaItemWillResetWhenFinish(MediaItemViewCtr &) override { calls << QStringLiteral("reset"); }
    std::optional<bool> mediaitemDidChangeDisplayName(MediaItemViewCtr &, const QString &title) override
    {
        // Logged before answering, so a refused title is recorded too.
        calls << QStringLiteral("rename:") + title;
        return acceptTitle;
    }
};

} // namespace

TEST(RowStatus, PredicatesOfEveryValue)
{
    // Two columns follow from the others: busy holds where running or paused does, and the action
    // button shows where a status is neither busy, Canceling nor Deleting. ExportingChapters
    // therefore shows it although it counts as neither finished nor running.
    const Predicates table[] = {
        {Ready, false, false, false, false, false, true},
        {Waiting, false, true, false, true, true, false},
        {Converting, false, true, false, false, true, false},
        {Failed, true, false, false, false, false, true},
        {Paused, false, false, true, false, true, false},
        {Successful, true, false, false, false, false, true},
        {AddingToiTunes, false, true, false, false, true, false},
        {AddToiTunesFailed, true, false, false, false, false, true},
        {ExportingChapters, false, false, false, false, false, true},
        {Finished, true, false, false, false, false, true},
        {Canceling, false, false, false, false, false, false},
        {Canceled, true, false, false, false, false, true},
        {Deleting, false, false, false, false, false, false},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.status);
        EXPECT_EQ(isFinished(row.status), row.finished);
        EXPECT_EQ(isRunning(row.status), row.running);
        EXPECT_EQ(isPaused(row.status), row.paused);
        EXPECT_EQ(isWaiting(row.status), row.waiting);
        EXPECT_EQ(isBusy(row.status), row.busy);
        EXPECT_EQ(canShowActionButton(row.status), row.actions);
    }
}

TEST(RowStatus, TaskStatesMapOntoRowStatuses)
{
    // The index is the task state, so the nine entries must match the loop's 0 to 8. The two
    // mappings differ only at 2 and 3, which are Converting for a queued task and Ready for a
    // merge.
    const int queue[] = {Ready, Paused, Converting, Converting, Paused, Ready, Failed, Successful, Ready};
    const int merge[] = {Ready, Paused, Ready, Ready, Paused, Ready, Failed, Successful, Ready};
    for (int state = 0; state <= 8; ++state) {
        EXPECT_EQ(fromTaskState(state), queue[state]) << state;
        EXPECT_EQ(fromMergeTaskState(state), merge[state]) << state;
    }
    // The second argument changes the result of a finished task: state 7 alone gives Successful,
    // with 2 it gives AddToiTunesFailed.
    EXPECT_EQ(fromTaskState(7, 2), AddToiTunesFailed);
    // A state outside the known range falls back to Ready.
    EXPECT_EQ(fromTaskState(-3), Ready);
}

TEST(RowStatus, RemainingTimeTexts)
{
    // Zero is raised to 1 s, and minutes start at 60. 62 / 60 = 1.03 is worded as a plain 1, 63 /
    // 60 = 1.05 becomes 1.1, and 600 keeps its decimal as 10.0.
    const std::pair<unsigned, const char *> table[] = {
        {0, "1 s left"},    {1, "1 s left"},    {2, "2 s left"},      {59, "59 s left"},
        {60, "1 min left"}, {62, "1 min left"}, {63, "1.1 min left"}, {600, "10.0 min left"},
    };
    for (const auto &[seconds, text] : table)
        EXPECT_EQ(remainingTimeText(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(RowStatus, LookOfTheRunningAndDoneSides)
{
    MediaItemViewCtr row(fakeItem(QStringLiteral("/src/a.mp4")));
    // A new row is ready with its start button enabled.
    EXPECT_EQ(row.converterStatus(), Ready);
    EXPECT_EQ(row.look().side, MediaItemRowLook::Side::Done);
    EXPECT_TRUE(row.look().startButtonEnabled);
    EXPECT_TRUE(row.look().startButtonVisible);

    struct Case
    {
        int status;
        MediaItemRowLook::Side side;
        const char *text;
        const char *image;
        const char *colour;
        bool startEnabled;
    };
    using S = MediaItemRowLook::Side;
    // startEnabled is compared only for the Done side; in the Running entries it is a filler.
    // Converting reads "1 s left" because no task has reported a remaining time yet.
    const Case cases[] = {
        {Waiting, S::Running, "Waiting...", "", "commonTextColor", true},
        {Converting, S::Running, "1 s left", "", "commonTextColor", true},
        {Paused, S::Running, "Paused", "", "commonTextColor", true},
        {AddingToiTunes, S::Running, "Add to iTunes...", "", "commonTextColor", true},
        {Canceling, S::Running, "Canceling...", "", "commonTextColor", true},
        {Deleting, S::Running, "Deleting...", "", "commonTextColor", true},
        {Failed, S::Done, "Failed", "Slice-picture-521_", "color_F9745F", true},
        {Successful, S::Done, "Successful", "Slice-picture-519_", "color_A26EEA", false},
        {AddToiTunesFailed, S::Done, "Failed to add to iTunes", "Slice-picture-521_", "color_F9745F", false},
        {Canceled, S::Done, "", "", "commonTextColor", true},
        {Ready, S::Done, "", "", "commonTextColor", true},
    };
    // One row goes through all the cases, so each also shows that nothing of the previous look
    // remains: Canceled must clear the image and colour of the failure before it and enable the
    // start button again.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        row.setConverterStatus(c.status);
        const MediaItemRowLook &look = row.look();
        EXPECT_EQ(look.side, c.side);
        EXPECT_EQ(look.statusText, QString::fromLatin1(c.text));
        EXPECT_EQ(look.statusImage, QString::fromLatin1(c.image));
        EXPECT_EQ(look.statusTextColor, QString::fromLatin1(c.colour));
        if (c.side == S::Running) {
            // Only a paused row offers its start button, as "Resume".
            EXPECT_EQ(look.startButtonVisible, c.status == Paused);
            EXPECT_EQ(look.startButtonResumes, c.status == Paused);
            if (c.status == Paused) {
                EXPECT_TRUE(look.startButtonEnabled);
            }
            EXPECT_TRUE(look.cancelButtonVisible);
            // Canceling and Deleting keep the cancel button in view but disabled, as the request
            // is already under way.
            EXPECT_EQ(look.cancelButtonEnabled, c.status != Canceling && c.status != Deleting);
        } else {
            EXPECT_TRUE(look.startButtonVisible);
            EXPECT_FALSE(look.startButtonResumes);
            EXPECT_FALSE(look.cancelButtonVisible);
            EXPECT_EQ(look.startButtonEnabled, c.startEnabled);
            EXPECT_EQ(look.progressText, QStringLiteral("0%"));
        }
    }
    // 256 and 512 are stored without changing what the row shows.
    row.setConverterStatus(Successful);
    // This has to be a copy: a reference could follow the row's own look, and the comparisons
    // below would then prove nothing.
    const MediaItemRowLook before = row.look();
    row.setConverterStatus(ExportingChapters);
    EXPECT_EQ(row.look(), before);
    row.setConverterStatus(Finished);
    EXPECT_EQ(row.look(), before);
    EXPECT_TRUE(row.isFinished());
}

TEST(RowStatus, TaskReportsDriveTheRow)
{
    auto row = MediaItemViewCtr::create(fakeItem(QStringLiteral("/src/a.mp4")));
    auto task = FakeConvertTask::create(row->mediaItem(), QStringLiteral("/out/a.mp4"));
    // Registered before the start, so that the row hears the task's reports from the first one on.
    task->addDelegate(row.get());
    row->setConverterItem(task);
    task->start();
    task->fakeStart();
    EXPECT_EQ(row->converterStatus(), Converting);
    // The fraction becomes a whole percentage, and 78 s / 60 gives the 1.3 minutes expected below.
    task->fakeProgress(0.42, 78);
    EXPECT_EQ(row->look().progressText, QStringLiteral("42%"));
    EXPECT_EQ(row->look().progressValue, 42);
    EXPECT_EQ(row->look().statusText, QStringLiteral("1.3 min left"));
    task->fakeEnd(IM_ConvertTask::Failed, QStringLiteral("broken"));
    EXPECT_EQ(row->converterStatus(), Failed);

    // A row being deleted ignores progress and the end of its task.
    auto second = FakeConvertTask::create(row->mediaItem(), QStringLiteral("/out/a.mp4"));
    second->addDelegate(row.get());
    // Takes the row out of the Failed status left by the first task.
    row->setConverterStatus(Waiting);
    second->start();
    second->fakeStart();
    row->setWillDelete();
    row->setConverterStatus(Deleting);
    // Were this report let through, 0.9 would show as "90%", just as 0.42 gave "42%" above.
    second->fakeProgress(0.9, 1);
    EXPECT_NE(row->look().progressText, QStringLiteral("90%"));
    second->cancel();
    EXPECT_EQ(row->converterStatus(), Deleting);
    EXPECT_TRUE(row->look().deleteButtonVisible);
}

// A task that succeeded without writing all it was asked to (its subtitle) says so on its row.
TEST(RowStatus, SucceededRowShowsWhatWasNotWritten)
{
    const QString note = QStringLiteral("Converted; the subtitle was not written");
    for (const QString &reason : {QString(), note}) {
        auto row = MediaItemViewCtr::create(fakeItem(QStringLiteral("/src/a.mp4")));
        auto task = FakeConvertTask::create(row->mediaItem(), QStringLiteral("/out/a.mp4"));
        task->addDelegate(row.get());
        // There is no setConverterItem or fakeStart here: being the task's delegate is enough for
        // the row to take the end report.
        task->start();
        task->fakeEnd(IM_ConvertTask::Succeeded, reason);
        EXPECT_EQ(row->converterStatus(), Successful);
        // A reason given with success replaces the usual status text; an empty one leaves
        // "Successful".
        EXPECT_EQ(row->look().statusText, reason.isEmpty() ? QStringLiteral("Successful") : note);
        EXPECT_EQ(task->resultNote(), reason);
    }
}

TEST(RowStatus, StartButtonAsksTheOwnerByStatus)
{
    RowOwner owner;
    MediaItemViewCtr row(fakeItem(QStringLiteral("/src/a.mp4")));
    row.setDelegate(&owner);
    // A null call means that the click must not reach the owner at all.
    const std::pair<int, const char *> table[] = {
        {Ready, "start"},   {Failed, "start"},  {Canceled, "start"},   {Converting, "pause"},
        {Paused, "resume"}, {Waiting, nullptr}, {Successful, nullptr}, {Deleting, nullptr},
    };
    for (const auto &[status, call] : table) {
        // Cleared before the status is set, so a request caused by the status change itself would
        // fail the comparison too.
        owner.calls.clear();
        row.setConverterStatus(status);
        row.clickStart();
        EXPECT_EQ(owner.calls, call ? QStringList {QString::fromLatin1(call)} : QStringList {}) << status;
    }
    owner.calls.clear();
    // The row is still Deleting from the last table entry, and the request reaches the owner all
    // the same.
    row.clickCancel();
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("cancel")});

    // Merge mode: the owner may reset a finished row, and the row's own start button is off.
    owner.calls.clear();
    // Ready has its start button enabled, so the change seen below comes from merge mode alone.
    row.setConverterStatus(Ready);
    row.setMergerAll(true);
    // The owner is asked as soon as merge mode is turned on, even though this row is only Ready.
    EXPECT_EQ(owner.calls, QStringList {QStringLiteral("reset")});
    EXPECT_FALSE(row.look().startButtonEnabled);
    row.setMergerAll(false);
    EXPECT_TRUE(row.look().startButtonEnabled);
}

TEST(RowStatus, TitleEditingGoesThroughTheOwner)
{
    RowOwner owner;
    MediaItemViewCtr row(fakeItem(QStringLiteral("/src/a.mp4")));
    // Named before the owner is attached, so this step cannot appear among its calls.
    row.setDisplayName(QStringLiteral("clip"));
    row.setDelegate(&owner);
    // The same title in another case is no change.
    EXPECT_FALSE(row.endTitleEditing(QStringLiteral("CLIP")));
    // The comparison with the current title comes first; the owner is not asked about an unchanged
    // one.
    EXPECT_TRUE(owner.calls.isEmpty());
    owner.acceptTitle = false;
    EXPECT_FALSE(row.endTitleEditing(QStringLiteral("other")));
    EXPECT_EQ(row.displayName(), QStringLiteral("clip"));
    owner.acceptTitle = std::nullopt; // an owner that does not answer lets the row keep the title
    EXPECT_TRUE(row.endTitleEditing(QStringLiteral("other")));
    EXPECT_EQ(row.displayName(), QStringLiteral("other"));
}
