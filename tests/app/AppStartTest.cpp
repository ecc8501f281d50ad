#include "IM_Logger.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

namespace {

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

QProcessEnvironment appEnvironment()
{
    // The test's temporary home and XDG folders are inherited; the platform never needs a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

QString logText()
{
    QFile log(IM_Logger::logFolder() + QStringLiteral("/Vantiqa.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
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
    ASSERT_TRUE(app.waitForFinished(30000)) << qPrintable(app.errorString());
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
    EXPECT_EQ(app.readAllStandardOutput().trimmed(), QByteArray("shown: visible Vantiqa"));
}

TEST(AppStart, ASecondStartHandsItsUrlToTheFirstAndExits)
{
    RunningApp first;
    first.process.setProcessEnvironment(appEnvironment());
    first.process.start(QStringLiteral(VANTIQA_EXECUTABLE), {});
    ASSERT_TRUE(first.process.waitForStarted(10000));
    const QString socket = SingleInstance::socketPath(QStringLiteral("Vantiqa"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socket); }, 30000)) << "the first start listens";

    const QString url = QStringLiteral("drelvo://download?url=https%3A%2F%2Fexample.org%2Fclip&title=Clip%20One");
    QProcess second;
    second.setProcessEnvironment(appEnvironment());
    second.start(QStringLiteral(VANTIQA_EXECUTABLE), {url});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();

    const QString received = QStringLiteral("Arguments from another start: ") + url;
    EXPECT_TRUE(waitUntil([&] { return logText().contains(received); }, 10000)) << qPrintable(logText());
    EXPECT_EQ(first.process.state(), QProcess::Running) << "the first instance keeps running";
}
