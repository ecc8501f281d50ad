#include "BusyMachine.h"
#include "ProcessesNaming.h"
#include "TemporaryRun.h"
#include "TestMedia.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

// A host program runs two real conversions into a folder of its own; the host is then killed or
// asked to stop, and what it leaves behind is checked.

namespace {

// The bound of a wait for the host's real work: its start, a probe and the conversions' first
// pictures (a first pass to a size). Under a minute on an idle machine; with the sanitizers on a
// machine busy several times over, minutes.
constexpr int kHostWorkWait = 300000;

// Whether a worker writing to folder runs a second pass.
bool secondPassRunsIn(const QString &folder)
{
    for (const int pid : processesNaming(folder)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = cmdline.readAll().split('\0');
        const qsizetype pass = arguments.indexOf("-pass");
        if (pass >= 0 && arguments.value(pass + 1) == "2")
            return true;
    }
    return false;
}

QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (TemporaryRun::isTemporaryName(name))
            found << name;
    }
    return found;
}

class WorkerLifetime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(out.isValid());
        host.setProgram(QStringLiteral(CONVERSION_HOST));
        host.setArguments({QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), out.path()});
        host.setProcessChannelMode(QProcess::SeparateChannels);
        host.start();
        ASSERT_TRUE(host.waitForStarted(kBusyMachineWait));
        // Both workers run and write their temporary files.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return host.state() != QProcess::Running
                    || (processesNaming(out.path()).size() == 2 && temporariesIn(out.path()).size() == 2);
            },
            kHostWorkWait));
        ASSERT_EQ(host.state(), QProcess::Running) << host.readAllStandardError().constData();
    }
    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
        for (const int pid : processesNaming(out.path()))
            ::kill(pid, SIGKILL);
    }

    QTemporaryDir out;
    QProcess host;
};

} // namespace

TEST_F(WorkerLifetime, KilledHostTakesItsWorkersAlongAndTheNextStartClearsWhatTheyLeft)
{
    ::kill(pid_t(host.processId()), SIGKILL);
    ASSERT_TRUE(host.waitForFinished(kBusyMachineWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesNaming(out.path()).isEmpty(); }, kBusyMachineWait))
        << "workers still running: " << processesNaming(out.path()).size();

    // A killed app cannot clean up: its partial outputs stay until the next start removes them.
    const QStringList left = temporariesIn(out.path());
    EXPECT_FALSE(left.isEmpty());
    QFile keep(out.filePath(QStringLiteral("keep.mp4")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    EXPECT_EQ(TemporaryRun::removeLeftovers({out.path()}), left.size());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("keep.mp4")});
}

TEST_F(WorkerLifetime, TerminatedHostCancelsItsWorkAndLeavesNothing)
{
    ::kill(pid_t(host.processId()), SIGTERM);
    ASSERT_TRUE(host.waitForFinished(kHostWorkWait));
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().constData();
    EXPECT_EQ(host.readAllStandardOutput().count("ended 5"), 2) << "both tasks end cancelled";
    EXPECT_TRUE(processesNaming(out.path()).isEmpty());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A conversion to a size killed in its second pass (the app killed, a crash, a power cut) leaves the
// worker's file and the first pass's statistics hidden in the output folder; the next start takes
// every one of them, the statistics included.
TEST(WorkerLifetimeOfASizedRun, KilledInItsSecondPassItsStatisticsGoWithTheNextStart)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess host;
    host.setProgram(QStringLiteral(CONVERSION_HOST));
    host.setArguments(
        {QString::fromStdString(TestMedia::path(TestMedia::Kind::Mp4H264Aac)), out.path(), QStringLiteral("sized")});
    host.setProcessChannelMode(QProcess::SeparateChannels);
    const auto cleanUp = qScopeGuard([&] {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(5000);
        }
        for (const int pid : processesNaming(out.path()))
            ::kill(pid, SIGKILL);
    });
    host.start();
    ASSERT_TRUE(host.waitForStarted(kBusyMachineWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.state() != QProcess::Running || secondPassRunsIn(out.path()); },
                                kHostWorkWait));
    ASSERT_EQ(host.state(), QProcess::Running) << host.readAllStandardError().constData();

    ::kill(pid_t(host.processId()), SIGKILL);
    ASSERT_TRUE(host.waitForFinished(kBusyMachineWait));
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesNaming(out.path()).isEmpty(); }, kBusyMachineWait));
    const QStringList left = temporariesIn(out.path());
    EXPECT_FALSE(left.filter(QStringLiteral(".passlog-0.log")).isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(TemporaryRun::removeLeftovers({out.path()}), left.size());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString(), "");
}
