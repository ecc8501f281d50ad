// A transfer's adb push ends when the application is killed outright: it must not go on writing the
// phone's file with nobody left to finish or remove it.

#include "ProcessEnded.h"
#include "StubAdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

TEST(AdbPushLifetime, APushEndsWhenTheApplicationIsKilled)
{
    // An adb whose push says who it is and then takes its time, as a large file's does.
    QTemporaryDir bin;
    const QString pidFile = bin.filePath(QStringLiteral("push.pid"));
    StubAdb::writeFile(bin.filePath(QStringLiteral("adb")), QByteArrayLiteral(R"SH(#!/bin/sh
[ "$1" = "-s" ] && shift 2
case "$1" in
push) echo $$ > "$(dirname "$0")/push.pid.part" && mv "$(dirname "$0")/push.pid.part" "$(dirname "$0")/push.pid"
      exec sleep 600 ;;
esac
exit 0
)SH"));
    QFile::setPermissions(bin.filePath(QStringLiteral("adb")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString source = bin.filePath(QStringLiteral("film.mp4"));
    StubAdb::writeFile(source, QByteArray(4096, 'x'));

    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       bin.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(VANTIQA_ADB_PUSH_PROBE), {source});
    qint64 push = 0;
    const auto cleanUp = qScopeGuard([&] { endBoth(app, push); });
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(pidFile) && app.state() != QProcess::NotRunning && waited.elapsed() < 60000)
        QThread::msleep(20);
    QFile said(pidFile);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly)) << "the push did not start";
    push = said.readAll().trimmed().toLongLong();
    ASSERT_GT(push, 0);
    ASSERT_FALSE(processHasEnded(push));

    EXPECT_TRUE(programEndsWhenItsStarterIsKilled(app, push)) << "adb push went on after the application was killed";
}
