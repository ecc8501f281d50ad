// The privileged task with a harmless stand-in for pkexec (/usr/bin/env runs its arguments as given):
// the argument list reaches the program untouched, the end is reported later from the event loop,
// and the task's own rules (no relaunch, nothing to wait for) hold.

#include "STPrivilegedTask.h"

#include "NotificationCenter.h"

#include "PumpEvents.h"
#include <QCoreApplication>
#include <QIODevice>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Collects what one task reports. The closures set in watch() hold it by reference, so it must
// outlive every report.
struct Ends
{
    int notifications = 0;
    int handlerCalls = 0;
    // Kept only to compare its address with the task's; it is never dereferenced.
    const void *notifiedObject = nullptr;
    ObserverToken token;
};

// Subscribes to both ways a task reports its end, the notification and the handler, so that a test
// can count them separately. Call it before launch().
void watch(STPrivilegedTask &task, Ends &ends)
{
    ends.token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("STPrivilegedTaskDidTerminateNotification"), &task, [&ends](const Notification &n) {
            ++ends.notifications;
            ends.notifiedObject = n.object;
        });
    task.setTerminationHandler([&ends](STPrivilegedTask &) { ++ends.handlerCalls; });
}

QString env()
{
    // The result is empty when PATH holds no such program.
    return QStandardPaths::findExecutable(QStringLiteral("env"));
}

TEST(STPrivilegedTask, ReportsTheProgramsStatusAsynchronously)
{
    const struct
    {
        const char *program;
        int status;
    } cases[] = {{"true", 0}, {"false", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        STPrivilegedTask task(QStandardPaths::findExecutable(QString::fromLatin1(c.program)));
        task.setElevator(env());
        Ends ends;
        watch(task, ends);
        // Zero from launch() means the start was accepted; it is not the program's status. For
        // "false" it is still 0, and the 1 arrives later in terminationStatus().
        ASSERT_EQ(task.launch(), 0);
        // Nothing is reported inside launch().
        EXPECT_TRUE(task.isRunning());
        EXPECT_GT(task.processIdentifier(), 0);
        // No events have been processed since launch(), so the count must be 0 even if the program
        // has already ended.
        EXPECT_EQ(ends.notifications, 0);
        ASSERT_TRUE(pumpEventsUntil([&] { return !task.isRunning(); }, 10000));
        EXPECT_EQ(task.terminationStatus(), c.status);
        // The counts are read with no further pumping, so both reports must have been made by the
        // time the loop sees the task as no longer running.
        EXPECT_EQ(ends.notifications, 1);
        EXPECT_EQ(ends.notifiedObject, &task);
        EXPECT_EQ(ends.handlerCalls, 1);
    }
}

TEST(STPrivilegedTask, AKilledProgramDoesNotEndAsASuccess)
{
    // Thirty seconds outlasts the ten-second wait below, so only the signal can end the program in
    // time.
    STPrivilegedTask task(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("30")});
    task.setElevator(env());
    ASSERT_EQ(task.launch(), 0);
    // This must stop the test before kill(): a process id of 0 would signal the test's own process
    // group, and -1 every process it may signal.
    ASSERT_GT(task.processIdentifier(), 0);
    ASSERT_EQ(::kill(pid_t(task.processIdentifier()), SIGKILL), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return !task.isRunning(); }, 10000));
    EXPECT_EQ(task.terminationStatus(), STPrivilegedTask::kKilled);
}

TEST(STPrivilegedTask, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    // A shell would change each of these: split the first at its space, expand $HOME and run echo
    // in the second, and strip the quotes from the third.
    const QStringList arguments {QStringLiteral("a b"), QStringLiteral("$HOME;echo x"), QStringLiteral("'q'")};
    // printf repeats its format for each remaining argument, so the three come out as a
    // b|$HOME;echo x|'q'| with a bar after the last one too.
    STPrivilegedTask task(QStandardPaths::findExecutable(QStringLiteral("printf")),
                          QStringList {QStringLiteral("%s|")} + arguments);
    task.setElevator(env());
    ASSERT_EQ(task.launch(), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return !task.isRunning(); }, 10000));
    EXPECT_EQ(task.terminationStatus(), 0);
    // Stops the test here on null, because the next line dereferences the handle.
    ASSERT_NE(task.outputFileHandle(), nullptr);
    EXPECT_EQ(QString::fromUtf8(task.outputFileHandle()->readAll()),
              arguments.join(QLatin1Char('|')) + QLatin1Char('|'));
}

TEST(STPrivilegedTask, RunsInItsWorkingDirectory)
{
    STPrivilegedTask task(QStandardPaths::findExecutable(QStringLiteral("pwd")), {}, QStringLiteral("/tmp"));
    task.setElevator(env());
    ASSERT_EQ(task.launch(), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return !task.isRunning(); }, 10000));
    // pwd ends its line with a newline, which trimmed() removes.
    EXPECT_EQ(QString::fromUtf8(task.outputFileHandle()->readAll()).trimmed(), QStringLiteral("/tmp"));
}

TEST(STPrivilegedTask, ASecondLaunchWhileRunningStartsNothing)
{
    STPrivilegedTask task(QStandardPaths::findExecutable(QStringLiteral("sleep")), {QStringLiteral("0.3")});
    task.setElevator(env());
    Ends ends;
    watch(task, ends);
    ASSERT_EQ(task.launch(), 0);
    const qint64 pid = task.processIdentifier();
    // The second call also returns 0, so only the unchanged process id shows that nothing new was
    // started.
    EXPECT_EQ(task.launch(), 0);
    EXPECT_EQ(task.processIdentifier(), pid);
    ASSERT_TRUE(pumpEventsUntil([&] { return !task.isRunning(); }, 10000));
    // Gives a surplus notification the chance to arrive before the count is checked.
    drainEvents();
    EXPECT_EQ(ends.notifications, 1);
}

TEST(STPrivilegedTask, FailuresToStartAreReportedNotRaised)
{
    // No elevator at all.
    const QByteArray path = qgetenv("PATH");
    // PATH belongs to the whole process and the other tests look up their programs through it.
    // Until it is restored only EXPECT checks are used, since a failing ASSERT would return before
    // that.
    qputenv("PATH", "/nonexistent");
    STPrivilegedTask without(QStringLiteral("/bin/true"));
    EXPECT_FALSE(STPrivilegedTask::authorizationFunctionAvailable());
    EXPECT_EQ(without.launch(), STPrivilegedTask::kElevationUnavailable);
    EXPECT_FALSE(without.isRunning());
    qputenv("PATH", path);

    // An elevator that cannot be started: the end comes later, with a failure status.
    STPrivilegedTask broken(QStringLiteral("/bin/true"));
    broken.setElevator(QStringLiteral("/nonexistent/pkexec"));
    Ends ends;
    watch(broken, ends);
    // Unlike a missing elevator, which launch() reports itself, this failure returns 0 here and
    // shows only in the later status.
    EXPECT_EQ(broken.launch(), 0);
    EXPECT_EQ(ends.notifications, 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return ends.notifications == 1; }, 10000));
    EXPECT_FALSE(broken.isRunning());
    EXPECT_EQ(broken.terminationStatus(), STPrivilegedTask::kCouldNotStart);
}

TEST(STPrivilegedTask, WaitingBlocksWithoutNotifyingAndANeverLaunchedTaskOnlyLogs)
{
    STPrivilegedTask idle(QStringLiteral("/bin/true"));
    // Must return at once, as no program exists whose end could be awaited.
    idle.waitUntilExit();
    EXPECT_FALSE(idle.isRunning());

    STPrivilegedTask task(QStandardPaths::findExecutable(QStringLiteral("false")));
    task.setElevator(env());
    Ends ends;
    watch(task, ends);
    ASSERT_EQ(task.launch(), 0);
    task.waitUntilExit();
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(task.terminationStatus(), 1);
    // Lets anything still queued be delivered, so the zero counts below also rule out a late
    // report.
    QCoreApplication::processEvents();
    EXPECT_EQ(ends.notifications, 0);
    EXPECT_EQ(ends.handlerCalls, 0);
}

TEST(STPrivilegedTask, DescriptionNamesTheProgramItsArgumentsAndFolder)
{
    STPrivilegedTask task(QStringLiteral("/bin/chmod"), {QStringLiteral("-R"), QStringLiteral("777")},
                          QStringLiteral("/tmp"));
    // Only the end of the text is compared. Each argument stands in its own single quotes, the
    // program path does not.
    EXPECT_TRUE(task.description().endsWith(QStringLiteral(" /bin/chmod '-R' '777' (CWD:/tmp)")))
        << task.description().toStdString();
    STPrivilegedTask fresh;
    EXPECT_FALSE(fresh.currentDirectoryPath().isEmpty());
    EXPECT_TRUE(fresh.arguments().isEmpty());
}

} // namespace
