#include "IM_Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// What the file holds once every line logged so far is written.
QString readAll(const QString &path)
{
    IM_Logger::flush();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The length at which an entry is cut.
constexpr qsizetype kMaxEntryLength = 16 * 1024;

QString stateLogFolder()
{
    return qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Vantiqa/Logs");
}

} // namespace

TEST(IM_Logger, LinesOfEveryLevelLandInAPrivateStateFolder)
{
    IM_Logger::setLogFolder({});
    ASSERT_FALSE(qEnvironmentVariable("XDG_STATE_HOME").isEmpty());
    EXPECT_EQ(IM_Logger::logFolder(), stateLogFolder());

    IM_Logger::info(QStringLiteral("first info"));
    IM_Logger::debug(QStringLiteral("then debug"));
    IM_Logger::error(QStringLiteral("then error \u00e9"));

    const QString text = readAll(stateLogFolder() + QStringLiteral("/Vantiqa.log"));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    const struct
    {
        const char *level;
        const char *message;
    } expected[] = {{"[INFO]", "first info"}, {"[DEBUG]", "then debug"}, {"[ERROR]", "then error \u00e9"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines[i].contains(QString::fromLatin1(expected[i].level))) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith(QString::fromUtf8(expected[i].message))) << lines[i].toStdString();
        // Starts with a date-time stamp.
        EXPECT_TRUE(lines[i].at(4) == QLatin1Char('-') && lines[i].at(10) == QLatin1Char('T'))
            << lines[i].toStdString();
    }
    // The folders it creates are private.
    for (const QString &folder : {stateLogFolder(), QFileInfo(stateLogFolder()).absolutePath()}) {
        const auto perms = QFileInfo(folder).permissions();
        EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther))
            << folder.toStdString();
    }
}

TEST(IM_Logger, RotatesBySizeAndKeepsABoundedNumberOfFiles)
{
    const QString folder = QDir::homePath() + QStringLiteral("/custom-logs");
    IM_Logger::setLogFolder(folder);
    const QString chunk(kMaxEntryLength - 16, QLatin1Char('x'));
    // Enough for more rotations than files kept.
    const int perFile = int(IM_Logger::rotationSize / chunk.size());
    const int total = perFile * (IM_Logger::keptFiles + 2);
    for (int i = 0; i < total; ++i)
        IM_Logger::info(QString::number(i) + QLatin1Char(' ') + chunk);
    IM_Logger::info(QStringLiteral("last line"));

    const QString log = folder + QStringLiteral("/Vantiqa.log");
    IM_Logger::flush();
    EXPECT_LE(QFileInfo(log).size(), IM_Logger::rotationSize);
    EXPECT_TRUE(readAll(log).contains(QStringLiteral("last line")));
    for (int i = 1; i <= IM_Logger::keptFiles; ++i) {
        const QString old = log + QLatin1Char('.') + QString::number(i);
        EXPECT_TRUE(QFileInfo::exists(old)) << old.toStdString();
        EXPECT_LE(QFileInfo(old).size(), IM_Logger::rotationSize);
    }
    EXPECT_FALSE(QFileInfo::exists(log + QLatin1Char('.') + QString::number(IM_Logger::keptFiles + 1)));
    IM_Logger::setLogFolder({});
}

// Text logged from outside (arguments another start forwarded) cannot forge entries: line breaks and
// other control characters are written escaped, and an entry is cut at a bound, so that a few huge
// ones cannot push the history out of the kept files.
TEST(IM_Logger, AnEntryIsOneBoundedLineWhateverItsText)
{
    const QString folder = QDir::homePath() + QStringLiteral("/escaped-logs");
    IM_Logger::setLogFolder(folder);
    const QString log = folder + QStringLiteral("/Vantiqa.log");
    IM_Logger::info(QStringLiteral("history"));
    IM_Logger::info(QStringLiteral("a\n2026-12-14T10:00:00.000 [ERROR] (1) forged\r\x1b[2J\x7f\u2028tab\there"));
    const QStringList lines = readAll(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).endsWith(
        QStringLiteral("a\\n2026-12-14T10:00:00.000 [ERROR] (1) forged\\r\\x1b[2J\\x7f\\u2028tab\there")))
        << lines.at(1).toStdString();

    const QString huge(1024 * 1024, QLatin1Char('y'));
    for (int i = 0; i < 4; ++i)
        IM_Logger::info(huge);
    const QString text = readAll(log);
    EXPECT_TRUE(text.startsWith(lines.at(0))) << "the history stays in the file";
    EXPECT_LT(QFileInfo(log).size(), 5 * (kMaxEntryLength + 200));
    EXPECT_TRUE(text.contains(QStringLiteral("(%1 more characters cut)").arg(huge.size() - kMaxEntryLength)));
    IM_Logger::setLogFolder({});
}

TEST(IM_Logger, ConcurrentWritersNeverInterleaveWithinALine)
{
    const QString folder = QDir::homePath() + QStringLiteral("/threads-logs");
    IM_Logger::setLogFolder(folder);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                IM_Logger::debug(QStringLiteral("thread %1 line %2 end").arg(t).arg(i));
        });
    for (auto &th : threads)
        th.join();
    const QStringList lines
        = readAll(folder + QStringLiteral("/Vantiqa.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 800);
    for (const QString &line : lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral(" end"))) << line.toStdString();
    IM_Logger::setLogFolder({});
}

TEST(IM_Logger, ALogMovedAwayIsFollowedByANewFile)
{
    const QString folder = QDir::homePath() + QStringLiteral("/moved-logs");
    IM_Logger::setLogFolder(folder);
    const QString log = folder + QStringLiteral("/Vantiqa.log");
    IM_Logger::info(QStringLiteral("before the move"));
    IM_Logger::flush();
    ASSERT_TRUE(QFile::rename(log, log + QStringLiteral(".saved")));
    // The kept file is checked against the path about once a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    IM_Logger::info(QStringLiteral("after the move"));
    EXPECT_EQ(readAll(log).count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(readAll(log).contains(QStringLiteral("after the move")));
    EXPECT_FALSE(readAll(log + QStringLiteral(".saved")).contains(QStringLiteral("after the move")));
    IM_Logger::setLogFolder({});
}

TEST(IM_Logger, ACallerNeverWaitsForTheFile)
{
    // A log that cannot be opened until someone reads it: a pipe without a reader.
    const QString folder = QDir::homePath() + QStringLiteral("/pipe-logs");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString log = folder + QStringLiteral("/Vantiqa.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    IM_Logger::setLogFolder(folder);
    std::atomic<bool> returned {false};
    std::thread caller([&] {
        IM_Logger::info(QStringLiteral("through the pipe"));
        returned = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!returned && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(returned);
    // A reader lets the line through.
    QFile pipe(log);
    ASSERT_TRUE(pipe.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(pipe.readLine()).contains(QStringLiteral("through the pipe")));
    caller.join();
    // The next line goes elsewhere, which closes the pipe's writing end while it still has its reader.
    IM_Logger::setLogFolder({});
    IM_Logger::info(QStringLiteral("away from the pipe"));
    IM_Logger::flush();
}
