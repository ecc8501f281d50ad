// The after-tasks choice without a display: what a choice stores and tells, the look it gives the
// schedule buttons, the countdown texts, and carrying an action out through the power manager.

#include "TimeSchedulerModel.h"

#include "AfterTasksAction.h"
#include "FakePowerManager.h"
#include "HoverButtonSkinnable.h"
#include "PowerManager.h"
#include "TimeSchedulerDelegate.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Polls rather than sleeps: each round tests the condition, then lets queued events run, so the
// condition is called many times and must have no side effects. The result is false only if the
// condition still fails once the time is up.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asks once more instead of returning false on expiry, so a condition met during the last
    // round of events still counts.
    return done();
}

// Is both a QObject, which is how the model takes its delegates, and a TimeSchedulerDelegate,
// which is how it is told of a choice. Pages write to one shared list, so the order between pages
// can be checked too.
class RecordingPage : public QObject, public TimeSchedulerDelegate
{
public:
    RecordingPage(QStringList &log, QString name)
        : log(log)
        , name(std::move(name))
    {
    }
    void timeSchedulerValueDidChange(TimeSchedulerModel &scheduler) override
    {
        // Reads the mode back from the scheduler instead of keeping its own, so "convert:2" also
        // shows that the new mode was already in place when the page was told.
        log << QStringLiteral("%1:%2").arg(name).arg(scheduler.timeMode());
    }
    // A reference: the list must outlive each page that writes to it.
    QStringList &log;
    QString name;
};

// Keeps the last value given to each setter the tests look at; the other setters are empty because
// the interface requires them.
struct RecordingButton : HoverButtonSkinnable
{
    void setNormalSliceName(const QString &name) override { normal = name; }
    void setHoverSliceName(const QString &name) override { hover = name; }
    void setDownSliceName(const QString &name) override { down = name; }
    void setDisableSliceName(const QString &) override { }
    void setImageName(const QString &name) override { sheet = name; }
    void setDrawMode(int mode) override { drawMode = mode; }
    void setTitle(const QString &) override { }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setNormalTextColor(const QColor &) override { }
    void setNeedsDisplay() override { }
    // Starts as "unset" so that a tool tip deliberately set to empty can be told from one that was
    // not set at all; the -1 draw mode does the same for mode 0.
    QString normal, hover, down, sheet, toolTip = QStringLiteral("unset");
    int drawMode = -1;
};

// Gives each test a scheduler with no choice made and a fake power manager with fresh counts. Two
// tests call SetUp again inside their loops to get the same clean start for each row.
class TimeScheduler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TimeSchedulerModel::resetForTesting();
        auto fake = std::make_unique<FakePowerManager>();
        // Taken before the move below, which leaves the unique_ptr empty. The pointer serves only
        // while this fake is installed; a further SetUp replaces both.
        power = fake.get();
        PowerManager::installForTesting(std::move(fake));
    }
    void TearDown() override
    {
        PowerManager::installForTesting(nullptr);
        TimeSchedulerModel::resetForTesting();
    }
    FakePowerManager *power = nullptr;
};

} // namespace

TEST_F(TimeScheduler, EveryStartBeginsWithNothingChosenWhateverWasStored)
{
    TimeSchedulerModel::share().chooseTimeMode(TimeSchedulerModel::Quit);
    // Without a stored 4 the restart below would prove nothing, since there would be no old choice
    // to ignore.
    ASSERT_EQ(UserDefaults::standard().integerForKey(QStringLiteral("TimeSchedulerMode")), 4);
    TimeSchedulerModel::resetForTesting(); // a new start
    EXPECT_EQ(TimeSchedulerModel::share().timeMode(), TimeSchedulerModel::NothingChosen);
}

TEST_F(TimeScheduler, AChoiceIsStoredAndToldToLivePagesInOrder)
{
    QStringList log;
    TimeSchedulerModel &scheduler = TimeSchedulerModel::share();
    RecordingPage convert(log, QStringLiteral("convert"));
    auto gone = std::make_unique<RecordingPage>(log, QStringLiteral("gone"));
    RecordingPage download(log, QStringLiteral("download"));
    // A plain QObject without the delegate interface: adding it, like adding null, must neither
    // crash nor log anything.
    QObject notADelegate;
    scheduler.addDelegate(&convert);
    scheduler.addDelegate(gone.get());
    scheduler.addDelegate(nullptr);
    scheduler.addDelegate(&notADelegate);
    scheduler.addDelegate(&download);
    // Destroyed while still registered and without being removed, so the model has to notice by
    // itself that this page is gone.
    gone.reset();

    scheduler.chooseTimeMode(TimeSchedulerModel::ShutDown);
    EXPECT_EQ(scheduler.timeMode(), 2);
    // Five additions leave two entries, in the order the pages were added.
    EXPECT_EQ(log, (QStringList {QStringLiteral("convert:2"), QStringLiteral("download:2")}));
    UserDefaults &defaults = UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("TimeSchedulerMode")), 2);
    // The key's spelling is part of what is stored; changing it in the model alone would fail
    // here.
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("TimeSchedulerModeLable")).toString(), QStringLiteral("Shutdown"));

    // Codes no item has change nothing.
    log.clear();
    // The sender is set only now, so the Shutdown choice made above is not among the events.
    QStringList events;
    scheduler.setAnalyticsSender([&](const QString &category, const QString &action, const QString &label, int value) {
        events << QStringLiteral("%1/%2/%3/%4").arg(category, action, label).arg(value);
    });
    // The items have codes 1 to 4, so these are the values just below and just above that range,
    // and a negative one.
    for (const qint64 code : {0, 5, -1}) {
        scheduler.chooseTimeMode(code);
        EXPECT_EQ(scheduler.timeMode(), 2);
    }
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(events.isEmpty());

    // Choosing an action is reported; choosing to do nothing is not.
    for (const qint64 code : {TimeSchedulerModel::DoNothing, TimeSchedulerModel::ShutDown, TimeSchedulerModel::Sleep,
                              TimeSchedulerModel::Quit})
        scheduler.chooseTimeMode(code);
    // Four choices, three events. The mode was 2 before the loop and goes 1, 2, 3, 4, so each
    // choice is a real change and only the first goes unreported.
    EXPECT_EQ(events,
              (QStringList {QStringLiteral("Toolbox/Tast_Schedule/Shutdown/0"),
                            QStringLiteral("Toolbox/Tast_Schedule/Sleep/0"),
                            QStringLiteral("Toolbox/Tast_Schedule/Quit/0")}));
}

TEST_F(TimeScheduler, ScheduleButtonShowsTheChoiceOrThePlainLook)
{
    struct Row
    {
        qint64 code;
        const char *normal, *hover, *down, *toolTip;
    };
    // For codes 1 to 4 the normal slice is 1134 + 6 × (code − 1), with hover and down 2 and 4
    // higher: code 3 gives 1146, 1148, 1150. Row 0 must stay first, because it needs a scheduler
    // on which nothing has been chosen yet.
    const Row rows[] = {
        {0, "Slice-picture-188_", "Slice-picture-190_", "Slice-picture-192_", ""},
        {1, "Slice-picture-1134_", "Slice-picture-1136_", "Slice-picture-1138_", "Do nothing"},
        {2, "Slice-picture-1140_", "Slice-picture-1142_", "Slice-picture-1144_", "Shutdown"},
        {3, "Slice-picture-1146_", "Slice-picture-1148_", "Slice-picture-1150_", "Sleep"},
        {4, "Slice-picture-1152_", "Slice-picture-1154_", "Slice-picture-1156_", "Quit"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        // Code 0 cannot be chosen, so its row relies on the fresh state from SetUp.
        if (row.code)
            TimeSchedulerModel::share().chooseTimeMode(row.code);
        // A new button for each row, so no value can be left over from the row before.
        RecordingButton button;
        TimeSchedulerModel::share().setupTimeSchedulerUI(&button);
        EXPECT_EQ(button.sheet, QStringLiteral("MainSlice"));
        EXPECT_EQ(button.drawMode, 0);
        EXPECT_EQ(button.normal, QLatin1String(row.normal));
        EXPECT_EQ(button.hover, QLatin1String(row.hover));
        EXPECT_EQ(button.down, QLatin1String(row.down));
        EXPECT_EQ(button.toolTip, QLatin1String(row.toolTip));
    }
}

TEST_F(TimeScheduler, CountdownTextsFillTheProductAndTheSeconds)
{
    // Quit is the only one of the three texts that names the product.
    EXPECT_EQ(TimeSchedulerModel::countdownText(4, 29), QStringLiteral("Quit Vantiqa in 29 seconds."));
    EXPECT_EQ(TimeSchedulerModel::countdownText(2, 0), QStringLiteral("Shutdown in 0 seconds."));
    EXPECT_EQ(TimeSchedulerModel::countdownText(3, 12), QStringLiteral("Sleep in 12 seconds."));
    // Doing nothing has no countdown, so its text is empty, as is its commit title below.
    EXPECT_EQ(TimeSchedulerModel::countdownText(1, 5), QString());
    EXPECT_EQ(TimeSchedulerModel::commitTitle(3), QStringLiteral("Sleep Now"));
    EXPECT_EQ(TimeSchedulerModel::commitTitle(1), QString());
}

TEST_F(TimeScheduler, EachActionGoesToItsOwnRequestOnce)
{
    struct Row
    {
        qint64 code;
        int powerOff, suspend, quit;
    };
    // Columns are code, power-off calls, suspend calls and quit calls; {3, 0, 1, 0} means Sleep
    // suspends once and does nothing else. Codes 1 and 0 must cause no call.
    const Row rows[] = {{2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 0, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        // Installs a new fake; otherwise the Sleep row would still see the power-off call counted
        // by the Shutdown row.
        SetUp();
        int quits = 0;
        QStringList problems;
        QObject context;
        AfterTasksAction::excute(
            row.code, &context, [&] { ++quits; }, [&](const QString &p) { problems << p; });
        // Lets queued work run before the counts are read, so a late or repeated request would
        // show up too.
        QCoreApplication::processEvents();
        EXPECT_EQ(power->powerOffCalls, row.powerOff);
        EXPECT_EQ(power->suspendCalls, row.suspend);
        EXPECT_EQ(quits, row.quit);
        EXPECT_TRUE(problems.isEmpty());
    }
}

TEST_F(TimeScheduler, ARefusedOrImpossibleActionIsSaidPlainly)
{
    for (const qint64 code : {TimeSchedulerModel::ShutDown, TimeSchedulerModel::Sleep}) {
        SCOPED_TRACE(code);
        SetUp();
        QObject context;
        // The platform says it would not.
        power->allowPowerOff = false;
        power->allowSuspend = false;
        // Empty until the callback runs, which keeps "no answer yet" apart from the answer false.
        std::optional<bool> able;
        QString why;
        AfterTasksAction::checkAvailable(code, &context, [&](bool a, const QString &p) {
            able = a;
            why = p;
        });
        // Has to be an ASSERT, since the next line dereferences the optional.
        ASSERT_TRUE(waitFor([&] { return able.has_value(); }));
        EXPECT_FALSE(*able);
        EXPECT_FALSE(why.isEmpty());

        // The request itself fails.
        power->actionsSucceed = false;
        QStringList problems;
        // The quit callback is left empty because neither of these codes leads to a quit.
        AfterTasksAction::excute(code, &context, {}, [&](const QString &p) { problems << p; });
        ASSERT_TRUE(waitFor([&] { return !problems.isEmpty(); }));
        // The problem text must hold both parts: what could not be done, and the reason given for
        // it.
        EXPECT_TRUE(problems.first().contains(AfterTasksAction::cannotText(code)));
        EXPECT_TRUE(problems.first().contains(QStringLiteral("Action refused.")));
    }
    // Quit needs nothing from the platform.
    QObject context;
    std::optional<bool> able;
    // The fake from the Sleep round is still installed and refuses everything, so a true answer
    // shows that Quit does not depend on it.
    AfterTasksAction::checkAvailable(TimeSchedulerModel::Quit, &context, [&](bool a, const QString &) { able = a; });
    ASSERT_TRUE(waitFor([&] { return able.has_value(); }));
    EXPECT_TRUE(*able);
}
