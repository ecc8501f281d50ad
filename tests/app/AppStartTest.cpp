#include "AppPaths.h"
#include "AppVersion.h"
#include "CommonFunUI.h"
#include "DefaultValueConfiger.h"
#include "IM_Logger.h"
#include "NameHold.h"
#include "SingleInstance.h"
#include "TemporaryFolders.h"
#include "ThingsInPlace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>

namespace {

// A start (or a quit) of the sanitized app and the first things it does take a few seconds on an idle
// machine and minutes on a loaded one: every wait for the app is bounded by this, not by its idle time.
constexpr int kAppBound = 300000;

// The app looks for Android phones through adb as soon as it runs, and adb's first call starts adb's
// server, which stays after the app (for good when the app is killed). The app started here finds a
// stand-in first on its PATH, which answers that no phone is attached and notes each call in adb.log
// beside it.
QString standInAdbFolder()
{
    const QString folder = QDir::homePath() + QStringLiteral("/stand-in-bin");
    const QString program = folder + QStringLiteral("/adb");
    if (!QFileInfo::exists(program)) {
        QDir().mkpath(folder);
        QFile file(program);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("#!/bin/sh\n"
                       "echo \"$*\" >>\"$(dirname \"$0\")/adb.log\"\n"
                       "[ \"$1\" = devices ] && echo 'List of devices attached'\n"
                       "exit 0\n");
            file.close();
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    return folder;
}

QProcessEnvironment appEnvironment()
{
    // The test's temporary home and XDG folders are inherited; the platform never needs a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("PATH"),
                       standInAdbFolder() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    return environment;
}

QString logText()
{
    IM_Logger::flush();
    QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// The heads of the runs, kept apart from the rotated log (written by the app's own logger).
QString sessionsText()
{
    QFile sessions(IM_Logger::logFolder() + QStringLiteral("/Vantiqa-sessions.log"));
    return sessions.open(QIODevice::ReadOnly) ? QString::fromUtf8(sessions.readAll()) : QString();
}

// Stops a first instance left running when a check fails.
struct RunningApp
{
    QProcess process;
    ~RunningApp()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

TEST(AppStart, ShowsTheMainWindow)
{
    QProcess app;
    QProcessEnvironment environment = appEnvironment();
    environment.insert(QStringLiteral("VANTIQA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(VANTIQA_EXECUTABLE), {});
    ASSERT_TRUE(app.waitForFinished(kAppBound)) << qPrintable(app.errorString());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
    EXPECT_EQ(app.readAllStandardOutput().trimmed(), QByteArray("shown: visible Vantiqa"));
}

TEST(AppStart, ASecondStartHandsItsUrlToTheFirstAndExits)
{
    // Requests carry the page's cookies, which are credentials: the log shows the rest of the request.
    // (A page address this short is no download, so nothing goes to the network.)
    const auto request = [](const char *fields) -> QString {
        return QStringLiteral("drelvo://") + QString::fromLatin1(QByteArray(fields).toBase64());
    };
    const QString firstRequest = request("pageUrl=x-ZQ-GUES-cookies=sid=secret1");
    RunningApp first;
    first.process.setProcessEnvironment(appEnvironment());
    first.process.start(QStringLiteral(VANTIQA_EXECUTABLE), {firstRequest});
    ASSERT_TRUE(first.process.waitForStarted(kAppBound));
    const QString socket = SingleInstance::socketPath(SingleInstance::sessionKey(QStringLiteral("Vantiqa")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, kAppBound)) << "the first start listens";

    // The first start's head (its version and arguments, up to the end of its start-up) is kept apart
    // from the rotated log.
    const QString firstStart
        = QStringLiteral("(process %1) started with arguments: drelvo://(pageUrl=x-ZQ-GUES-cookies=(hidden))")
              .arg(first.process.processId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QString heads = sessionsText();
            return heads.contains(QStringLiteral("Vantiqa %1 ").arg(appVersion()) + firstStart)
                && heads.contains(QStringLiteral(") Vantiqa %1\n").arg(appVersion()))
                && heads.contains(QStringLiteral("load format items cost"));
        },
        kAppBound))
        << qPrintable(sessionsText());
    EXPECT_TRUE(
        sessionsText().contains(QStringLiteral("--- Session of process %1, started ").arg(first.process.processId())));
    const qsizetype heads = sessionsText().count(QStringLiteral("--- Session "));

    const QString url = request("pageUrl=y-ZQ-GUES-cookies=sid=secret2-ZQ-GUES-title=Clip One");
    QProcess second;
    second.setProcessEnvironment(appEnvironment());
    second.start(QStringLiteral(VANTIQA_EXECUTABLE), {url});
    ASSERT_TRUE(second.waitForFinished(kAppBound));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    const QString received = QStringLiteral(
        "Arguments from another start: drelvo://(pageUrl=y-ZQ-GUES-cookies=(hidden)-ZQ-GUES-title=Clip One)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().contains(received); }, kAppBound)) << qPrintable(logText());
    EXPECT_TRUE(
        logText().contains(QStringLiteral("started with arguments: drelvo://(pageUrl=x-ZQ-GUES-cookies=(hidden))")))
        << qPrintable(logText());
    for (const QString &secret : {QStringLiteral("secret1"), QStringLiteral("secret2"), firstRequest, url})
        EXPECT_FALSE(logText().contains(secret)) << qPrintable(secret);
    EXPECT_EQ(first.process.state(), QProcess::Running) << "the first instance keeps running";

    // A file named relative to where the second start ran reaches the first as an absolute path
    // (the first instance's own folder may be anywhere).
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QProcess third;
    third.setProcessEnvironment(appEnvironment());
    third.setWorkingDirectory(elsewhere.path());
    third.start(QStringLiteral(VANTIQA_EXECUTABLE), {QStringLiteral("clip one.mp4")});
    ASSERT_TRUE(third.waitForFinished(kAppBound));
    EXPECT_EQ(third.exitCode(), 0) << third.readAllStandardError().constData();
    const QString absolute = QStringLiteral("Arguments from another start: -- ")
        + QDir(elsewhere.path()).canonicalPath() + QStringLiteral("/clip one.mp4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return logText().contains(absolute); }, kAppBound)) << qPrintable(logText());

    // Starts that only handed their arguments over are no sessions of their own; what the running one
    // logs after its start-up stays out of its head.
    EXPECT_EQ(sessionsText().count(QStringLiteral("--- Session ")), heads);
    EXPECT_FALSE(sessionsText().contains(QStringLiteral("Arguments from another start"))) << qPrintable(sessionsText());
    for (const QString &secret : {QStringLiteral("secret1"), QStringLiteral("secret2")})
        EXPECT_FALSE(sessionsText().contains(secret)) << qPrintable(secret);

    // Help and version are answered by the new process itself, also while an instance runs.
    QProcess help;
    help.setProcessEnvironment(appEnvironment());
    help.start(QStringLiteral(VANTIQA_EXECUTABLE), {QStringLiteral("--version")});
    ASSERT_TRUE(help.waitForFinished(kAppBound));
    EXPECT_EQ(help.exitCode(), 0);
    EXPECT_TRUE(help.readAllStandardOutput().startsWith("Vantiqa "));
}

// Things other than regular files where the app keeps its own files do not stop it: a FIFO in place of
// the lock that keeps two starts apart (whose open would wait for a writer for good), a link that names
// nothing in place of the log, a link to /dev/zero in place of the log's session heads. The window comes
// up, each thing is set aside, and nothing is made where the link points.
TEST(AppStart, ThingsInPlaceOfItsOwnFilesDoNotStopTheStart)
{
    const QString lock
        = SingleInstance::socketPath(SingleInstance::sessionKey(QStringLiteral("Vantiqa"))) + QStringLiteral(".lock");
    const QString log = IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log");
    const QString sessions = IM_Logger::logFolder() + QStringLiteral("/Vantiqa-sessions.log");
    const struct
    {
        QString path;
        Thing thing;
    } things[] = {{lock, Thing::Fifo}, {log, Thing::DanglingLink}, {sessions, Thing::LinkToZero}};
    for (const auto &t : things)
        ASSERT_TRUE(makeThing(t.path, t.thing)) << qPrintable(t.path);

    RunningApp app;
    QProcessEnvironment environment = appEnvironment();
    environment.insert(QStringLiteral("VANTIQA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    app.process.setProcessEnvironment(environment);
    app.process.start(QStringLiteral(VANTIQA_EXECUTABLE), {});
    ASSERT_TRUE(app.process.waitForFinished(kAppBound)) << "the start is held";
    EXPECT_EQ(app.process.exitCode(), 0) << app.process.readAllStandardError().constData();
    EXPECT_EQ(app.process.readAllStandardOutput().trimmed(), QByteArray("shown: visible Vantiqa"));
    for (const auto &t : things) {
        SCOPED_TRACE(t.path.toStdString());
        EXPECT_TRUE(setAsideAsExpected(t.path, t.thing));
        EXPECT_TRUE(noLinkTargetTouched(t.path));
    }
    EXPECT_TRUE(isOwnRegularFile(log));
    EXPECT_TRUE(logText().contains(QStringLiteral("was a FIFO, not a regular file: set aside as ") + lock))
        << qPrintable(logText());
}

// --help and --version print and succeed without any display; a wrong option says so and fails.
TEST(AppStart, HelpAndVersionNeedNoDisplay)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    const struct
    {
        QString argument;
        int exitCode;
        QByteArray out;
    } cases[] = {
        {QStringLiteral("--help"), 0, "Usage: vantiqa"},
        {QStringLiteral("-h"), 0, "Usage: vantiqa"},
        {QStringLiteral("--version"), 0, "Vantiqa "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(VANTIQA_EXECUTABLE), {c.argument});
        ASSERT_TRUE(app.waitForFinished(kAppBound));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), c.exitCode);
        EXPECT_TRUE(app.readAllStandardOutput().startsWith(c.out));
    }

    QProcess wrong;
    QProcessEnvironment offscreen = environment;
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    wrong.setProcessEnvironment(offscreen);
    wrong.start(QStringLiteral(VANTIQA_EXECUTABLE), {QStringLiteral("--frobnicate")});
    ASSERT_TRUE(wrong.waitForFinished(kAppBound));
    EXPECT_EQ(wrong.exitCode(), 2);
    EXPECT_TRUE(wrong.readAllStandardError().contains("unknown option: --frobnicate"));
}

// Workers of a run that was killed leave hidden temporary files in the output folders; the next start
// removes them (and nothing else) from the default folder and from a folder the settings remember.
// The running app then quits cleanly on SIGTERM.
TEST(AppStart, ClearsWhatEarlierRunsLeftAndQuitsOnSigterm)
{
    const QString defaultFolder = DefaultValueConfiger::productFolders().first().second;
    QTemporaryDir remembered;
    ASSERT_TRUE(QDir().mkpath(defaultFolder) && remembered.isValid());
    ASSERT_TRUE(CommonFunUI::setDir(remembered.path(), DefaultValueConfiger::productFolders().at(1).first));
    const auto make = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };
    const QStringList leftovers {defaultFolder + QStringLiteral("/.clip.0123456789.part.mp4"),
                                 remembered.filePath(QStringLiteral(".clip(1).abcdef0123.part.mkv")),
                                 remembered.filePath(QStringLiteral(".j.abcdef0123.part.mp4.ffconcat"))};
    const QStringList kept {defaultFolder + QStringLiteral("/clip.mp4"), defaultFolder + QStringLiteral("/.notes.part"),
                            remembered.filePath(QStringLiteral("clip.0123456789.part.mp4"))};
    for (const auto &path : leftovers + kept)
        ASSERT_TRUE(make(path)) << qPrintable(path);
    // At the start, the temporary folder of a run that crashed goes; one a running instance holds
    // (this test, here) stays, also after the app has quit.
    const QString temporary = AppPaths::temporaryFolder();
    const QString crashed = temporary + QStringLiteral("/0F8E5C6A-2B7D-4C39-9A11-3D5E7F901234");
    ASSERT_TRUE(QDir().mkpath(crashed) && make(crashed + QStringLiteral("/thumb.jpg")));
    const QString held = AppPaths::newTemporaryFolder();
    ASSERT_FALSE(held.isEmpty());
    // So do the lock files that killed conversion runs left with no file of theirs; the hold of a live
    // run (this test's, here) stays.
    const QString locks = NameHold::locksFolder();
    const QStringList unheldLocks {locks + QStringLiteral("/convert-0123456789.lock"),
                                   locks + QStringLiteral("/convert-abcdefabcd.lock")};
    for (const auto &path : unheldLocks)
        ASSERT_TRUE(make(path)) << qPrintable(path);
    const NameHold liveRun = NameHold::tryTake(QStringLiteral("convert-fedcba9876"));
    ASSERT_TRUE(liveRun);

    RunningApp app;
    app.process.setProcessEnvironment(appEnvironment());
    app.process.start(QStringLiteral(VANTIQA_EXECUTABLE), {});
    ASSERT_TRUE(app.process.waitForStarted(kAppBound));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::none_of(leftovers.begin(), leftovers.end(),
                                [](const QString &p) { return QFileInfo::exists(p); });
        },
        kAppBound));
    for (const auto &path : kept)
        EXPECT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(crashed); }, kAppBound));
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::none_of(unheldLocks.begin(), unheldLocks.end(),
                                [](const QString &p) { return QFileInfo::exists(p); });
        },
        kAppBound));
    EXPECT_TRUE(QFileInfo::exists(locks + QStringLiteral("/convert-fedcba9876.lock")));
    // Its look for phones went to the stand-in adb, not to a real one whose server would outlive it.
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QFileInfo::exists(standInAdbFolder() + QStringLiteral("/adb.log")); }, kAppBound));

    ::kill(pid_t(app.process.processId()), SIGTERM);
    ASSERT_TRUE(app.process.waitForFinished(kAppBound));
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0) << app.process.readAllStandardError().constData();
    EXPECT_EQ(QDir(temporary).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList {QFileInfo(held).fileName()});
    TemporaryFolders::removeOwn();
}
