/*
 * Runs LogindPowerManager against a fake login1 service on a private bus, against a bus that
 * cannot be reached and against the machine's own system bus, and checks how the shared
 * PowerManager is swapped. Requests are asynchronous: a test starts them, pumps events until the
 * callbacks have filled an Outcome or an optional, and only then reads the results. The fake
 * records what it was asked and keeps the read end of a pipe for each inhibitor, so a hang-up
 * shows when the last write end is gone. Fake and manager share the test's thread, so nothing is
 * answered while events are not pumped.
 */
#include "LogindPowerManager.h"

#include "FakePowerManager.h"
#include "PrivateDBus.h"
#include "PumpEvents.h"

#include <QCoreApplication>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {

// True once every write end of the pipe is closed, which is how logind learns an inhibitor is gone.
bool writerClosed(int readEnd)
{
    // The zero timeout makes this a snapshot that does not wait. POLLHUP is reported whether or
    // not it is asked for, and an open writer that has sent nothing gives 0 from poll, hence
    // false.
    pollfd p {readEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

// An empty ok means no answer has come yet, which keeps a late answer apart from a failed one.
struct Outcome
{
    std::optional<bool> ok;
    QString error;
    PowerManager::Completion completion()
    {
        // Captures this, so the Outcome must stay where it is until the answer has come or can no
        // longer come.
        return [this](bool success, const QString &why) {
            ok = success;
            error = why;
        };
    }
};

// Just enough of logind's manager to see what the app asks for.
class FakeLogind : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        // The fake owns the read ends; the write ends go to the clients.
        for (int fd : readEnds)
            ::close(fd);
    }
    QStringList inhibitArguments;
    QList<int> readEnds; // one per inhibitor handed out
    // Optional, so that a call with false can be told from no call at all.
    std::optional<bool> powerOffInteractive;
    std::optional<bool> suspendInteractive;
    QString canAnswer = QStringLiteral("yes");
    bool refuseActions = false;

public Q_SLOTS:
    // Slot name and parameter types become the D-Bus method and its signature, so neither can be
    // changed to suit local style.
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        inhibitArguments = {what, who, why, mode};
        int fds[2];
        // Close-on-exec matters: a child process that inherited the write end would keep the pipe
        // open and hide the release.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return {};
        readEnds.append(fds[0]);
        // The original write end has to be closed as well. Left open in the fake, it would keep
        // writerClosed false after the client let go.
        QDBusUnixFileDescriptor handed(fds[1]); // keeps its own copy
        ::close(fds[1]);
        return handed;
    }
    void PowerOff(bool interactive)
    {
        powerOffInteractive = interactive;
        // The error reply takes the place of the empty success reply that returning from the slot
        // would send. The request is recorded before this, so a refused one is seen too.
        if (refuseActions)
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("Not allowed."));
    }
    void Suspend(bool interactive)
    {
        suspendInteractive = interactive;
        if (refuseActions)
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("Not allowed."));
    }
    QString CanPowerOff() { return canAnswer; }
    QString CanSuspend() { return canAnswer; }
};

class LogindOnPrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bus = std::make_unique<PrivateDBus>();
        // Skipping here also skips the test body, so the tests may use manager without a null
        // check.
        if (!bus->isRunning())
            GTEST_SKIP() << "dbus-daemon is not available";
        // A handle only: the connection stays open under its name until PrivateDBus disconnects
        // it, so the fake keeps serving after SetUp returns.
        QDBusConnection service = bus->connect();
        // The object is exported before the name is claimed, so whoever finds the name finds the
        // object too.
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/login1"), &logind,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
        // The manager gets a second connection, so calls and descriptors really pass through the
        // daemon.
        manager = std::make_unique<LogindPowerManager>(bus->connect().name());
    }

    // Members are destroyed from the bottom up: the manager goes while its connection is open, and
    // the fake outlives the connections that export it.
    FakeLogind logind;
    std::unique_ptr<PrivateDBus> bus;
    std::unique_ptr<LogindPowerManager> manager;
};

} // namespace

TEST(LogindPowerManager, WithoutABusEveryRequestFailsCleanlyAndLater)
{
    const QString name = QStringLiteral("vantiqa-test-no-system-bus");
    // Nothing listens at this path, so the name stands for a connection that never opened.
    QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/system_bus_socket"), name);
    LogindPowerManager manager(name);

    Outcome inhibited, poweredOff, suspended;
    std::optional<bool> canPowerOff, canSuspend;
    QElapsedTimer timer;
    timer.start();
    // The inhibitor is kept in a variable because destroying it early would also drop its
    // completion.
    auto inhibitor = manager.inhibitSleep(QStringLiteral("Converting"), inhibited.completion());
    manager.powerOff(nullptr, poweredOff.completion());
    manager.suspend(nullptr, suspended.completion());
    manager.canPowerOff(nullptr, [&](bool able) { canPowerOff = able; });
    manager.canSuspend(nullptr, [&](bool able) { canSuspend = able; });
    // Answers never arrive inside the call.
    EXPECT_FALSE(inhibited.ok || poweredOff.ok || suspended.ok || canPowerOff || canSuspend);

    // An assertion, since the optionals are dereferenced below.
    ASSERT_TRUE(pumpEventsUntil([&] { return inhibited.ok && poweredOff.ok && suspended.ok && canPowerOff && canSuspend; }));
    // Failure has to come from the dead connection itself, not from a long wait for a reply.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(*inhibited.ok);
    EXPECT_FALSE(inhibitor->isHeld());
    for (const Outcome *o : {&inhibited, &poweredOff, &suspended}) {
        EXPECT_FALSE(*o->ok);
        EXPECT_FALSE(o->error.isEmpty());
    }
    EXPECT_FALSE(*canPowerOff);
    EXPECT_FALSE(*canSuspend);
    QDBusConnection::disconnectFromBus(name);
}

TEST(LogindPowerManager, TheSystemBusOfThisMachineAnswersWithoutHanging)
{
    // Whatever the machine has (no bus, a bus without logind, logind itself), a query ends.
    LogindPowerManager manager;
    std::optional<bool> able;
    manager.canSuspend(nullptr, [&](bool value) { able = value; });
    // The test waits two seconds longer than the manager's own timeout, so a silent bus is
    // reported by the manager before the test gives up.
    EXPECT_TRUE(pumpEventsUntil([&] { return able.has_value(); }, LogindPowerManager::timeoutMs + 2000));
}

TEST(LogindPowerManager, AnswersForADestroyedContextAreDropped)
{
    const QString name = QStringLiteral("vantiqa-test-no-system-bus-2");
    QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/system_bus_socket"), name);
    LogindPowerManager manager(name);
    bool called = false;
    {
        // Context and inhibitor both end with this block, before any event is processed, so both
        // answers are still outstanding. The flag lives outside because the callbacks refer to it.
        QObject context;
        manager.canPowerOff(&context, [&](bool) { called = true; });
        auto inhibitor = manager.inhibitSleep(QStringLiteral("x"), [&](bool, const QString &) { called = true; });
    }
    QElapsedTimer timer;
    timer.start();
    // That something does not happen cannot be waited for, so events run for a fixed 200 ms.
    while (timer.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(called);
    QDBusConnection::disconnectFromBus(name);
}

TEST_F(LogindOnPrivateBus, AnInhibitorHoldsLogindsDescriptorUntilItIsDestroyed)
{
    Outcome outcome;
    auto inhibitor = manager->inhibitSleep(QStringLiteral("Converting 3 files"), outcome.completion());
    ASSERT_TRUE(pumpEventsUntil([&] { return outcome.ok.has_value(); }));
    ASSERT_TRUE(*outcome.ok) << qPrintable(outcome.error);
    EXPECT_TRUE(inhibitor->isHeld());
    EXPECT_EQ(logind.inhibitArguments,
              (QStringList {QStringLiteral("sleep:idle"), QStringLiteral("Vantiqa"),
                            QStringLiteral("Converting 3 files"), QStringLiteral("block")}));
    ASSERT_EQ(logind.readEnds.size(), 1);
    const int readEnd = logind.readEnds.first();
    // One more round of events gives a descriptor dropped too early the chance to show.
    QCoreApplication::processEvents();
    EXPECT_FALSE(writerClosed(readEnd)) << "the inhibition must last while the inhibitor lives";

    inhibitor.reset();
    // The hang-up appears only when the last copy of the write end is closed, so it is awaited
    // rather than tested at once.
    EXPECT_TRUE(pumpEventsUntil([&] { return writerClosed(readEnd); }));
}

TEST_F(LogindOnPrivateBus, AnInhibitorDestroyedBeforeTheGrantReleasesIt)
{
    bool called = false;
    auto inhibitor = manager->inhibitSleep(QStringLiteral("Short job"), [&](bool, const QString &) { called = true; });
    // The call is already on its way but its reply is not. The descriptor then arrives with nobody
    // to hold it and still has to be closed, or sleep would stay blocked.
    inhibitor.reset();
    // Waiting for the fake to hand out a pipe first proves that the inhibition was granted and not
    // merely never requested.
    ASSERT_TRUE(pumpEventsUntil([&] { return !logind.readEnds.isEmpty(); }));
    EXPECT_TRUE(pumpEventsUntil([&] { return writerClosed(logind.readEnds.first()); }));
    EXPECT_FALSE(called);
}

TEST_F(LogindOnPrivateBus, ActionsAreRequestedWithoutInteractionAndReportRefusals)
{
    Outcome off, sleep;
    manager->powerOff(nullptr, off.completion());
    manager->suspend(nullptr, sleep.completion());
    ASSERT_TRUE(pumpEventsUntil([&] { return off.ok && sleep.ok; }));
    EXPECT_TRUE(*off.ok);
    EXPECT_TRUE(*sleep.ok);
    // An empty optional does not equal false, so this also proves that the slot was called.
    EXPECT_EQ(logind.powerOffInteractive, false);
    EXPECT_EQ(logind.suspendInteractive, false);

    logind.refuseActions = true;
    Outcome refused;
    manager->powerOff(nullptr, refused.completion());
    ASSERT_TRUE(pumpEventsUntil([&] { return refused.ok.has_value(); }));
    EXPECT_FALSE(*refused.ok);
    // The text of the D-Bus error comes through unchanged.
    EXPECT_EQ(refused.error, QStringLiteral("Not allowed."));
}

TEST_F(LogindOnPrivateBus, OnlyAPlainYesMeansTheActionIsPossible)
{
    // In logind's terms "challenge" means that the user would have to authenticate, which a
    // request without interaction cannot ask for, so it counts as not possible.
    const struct
    {
        const char *answer;
        bool able;
    } cases[] = {{"yes", true}, {"no", false}, {"challenge", false}, {"na", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        logind.canAnswer = QString::fromLatin1(c.answer);
        // Fresh optionals in each round, or the wait below would end at once on the previous
        // answers.
        std::optional<bool> powerOff, suspend;
        manager->canPowerOff(nullptr, [&](bool able) { powerOff = able; });
        manager->canSuspend(nullptr, [&](bool able) { suspend = able; });
        ASSERT_TRUE(pumpEventsUntil([&] { return powerOff && suspend; }));
        EXPECT_EQ(*powerOff, c.able);
        EXPECT_EQ(*suspend, c.able);
    }
}

TEST(PowerManager, SharedIsLogindUnlessATestInstalledAnother)
{
    auto fake = std::make_unique<FakePowerManager>();
    // Taken before the move, which leaves fake empty.
    FakePowerManager *installed = fake.get();
    PowerManager::installForTesting(std::move(fake));
    EXPECT_EQ(&PowerManager::shared(), installed);
    {
        // The block bounds the inhibitor's life: the count is 1 inside it and 0 after it.
        auto inhibitor = PowerManager::shared().inhibitSleep(QStringLiteral("Downloading"));
        EXPECT_EQ(installed->heldInhibitors(), 1);
    }
    EXPECT_EQ(installed->heldInhibitors(), 0);
    EXPECT_EQ(installed->inhibitionReasons, QStringList {QStringLiteral("Downloading")});

    // Also keeps the fake from leaking into tests that run later in this process.
    PowerManager::installForTesting(nullptr);
    EXPECT_NE(dynamic_cast<LogindPowerManager *>(&PowerManager::shared()), nullptr);
}

#include "PowerManagerTest.moc"
