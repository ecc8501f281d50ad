#include "IM_Logger.h"

#include "SpecialFiles.h"

#include <QCoreApplication>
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

// Something else in place of the log or of the sessions file: a FIFO holds whoever opens it until a
// reader comes, and a link to /dev/zero has no end to read. Neither may hold the logger's thread (a
// caller of flush() or error(), and the quit that joins the thread, would wait for good): it is set
// aside with one line saying so, and the log and the session's head go on in new files.
TEST(IM_Logger, SomethingOtherThanAFileInPlaceOfALogIsSetAsideAndTheLogGoesOn)
{
    const struct
    {
        const char *name;
        const char *file;
        bool fifo; // else a link to /dev/zero
    } cases[] = {
        {"FIFO as the log", "Vantiqa.log", true},
        {"link to /dev/zero as the log", "Vantiqa.log", false},
        {"FIFO as the sessions file", "Vantiqa-sessions.log", true},
        {"link to /dev/zero as the sessions file", "Vantiqa-sessions.log", false},
    };
    int index = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QDir::homePath() + QStringLiteral("/special-logs-%1").arg(index++);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString special = folder + QLatin1Char('/') + QLatin1String(c.file);
        ASSERT_TRUE(makeSpecialFile(special, c.fifo ? SpecialFile::Fifo : SpecialFile::LinkToZero));
        IM_Logger::setLogFolder(folder);
        // Held, the logger's thread would hold the process's end too.
        finishesWithin(std::chrono::seconds(20), c.name, [] {
            IM_Logger::beginSession();
            IM_Logger::info(QStringLiteral("the session goes on"));
            IM_Logger::endSessionHead();
            IM_Logger::flush();
        });

        for (const QString &file : {QStringLiteral("Vantiqa.log"), QStringLiteral("Vantiqa-sessions.log")}) {
            const QString path = folder + QLatin1Char('/') + file;
            EXPECT_TRUE(isOwnRegularFile(path)) << file.toStdString();
            EXPECT_TRUE(readAll(path).contains(QStringLiteral("the session goes on"))) << file.toStdString();
        }
        const QStringList aside = setAsideBeside(special);
        ASSERT_EQ(aside.size(), 1);
        struct stat kept
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(folder + QLatin1Char('/') + aside.first()).constData(), &kept), 0);
        EXPECT_TRUE(c.fifo ? S_ISFIFO(kept.st_mode) : S_ISLNK(kept.st_mode));
        EXPECT_EQ(readAll(folder + QStringLiteral("/Vantiqa.log")).count(QStringLiteral("not a regular file")), 1);
    }
    IM_Logger::setLogFolder({});
}

// A folder in place of the log cannot be moved aside for a person's sake: it is left, the log lines
// are lost for this run, and that is said once (in the session's head), not once for every line.
TEST(IM_Logger, AFolderInPlaceOfTheLogIsLeftAndToldOfOnce)
{
    const QString folder = QDir::homePath() + QStringLiteral("/folder-logs");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Vantiqa.log")));
    IM_Logger::setLogFolder(folder);
    IM_Logger::beginSession();
    for (int i = 0; i < 5; ++i) {
        IM_Logger::info(QStringLiteral("line %1").arg(i));
        IM_Logger::flush();
    }
    IM_Logger::endSessionHead();
    const QString heads = readAll(folder + QStringLiteral("/Vantiqa-sessions.log"));
    EXPECT_TRUE(heads.contains(QStringLiteral("line 4")));
    EXPECT_EQ(heads.count(QStringLiteral("left as it is")), 1) << heads.toStdString();
    // Said once, in plain words.
    EXPECT_TRUE(heads.contains(folder + QStringLiteral("/Vantiqa.log is a folder, not a regular file: left as it is")))
        << heads.toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/Vantiqa.log")).isDir());
    IM_Logger::setLogFolder({});
}

namespace {

QString sessionsFile(const QString &folder)
{
    return folder + QStringLiteral("/Vantiqa-sessions.log");
}

// The heads in the sessions file, each as its lines (the "--- Session" line first).
QList<QStringList> sessionHeads(const QString &folder)
{
    QList<QStringList> heads;
    for (const QString &line : readAll(sessionsFile(folder)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("--- Session ")))
            heads.append(QStringList());
        if (heads.isEmpty())
            heads.append(QStringList());
        heads.last().append(line);
    }
    return heads;
}

} // namespace

// A job that logs more than the rotated files hold (an import of many thousand files logs a few lines
// for each) leaves the start of its run, and the starts of the runs before, in the sessions file.
TEST(IM_Logger, ALongJobLeavesTheStartOfEverySessionInTheLogFolder)
{
    const QString folder = QDir::homePath() + QStringLiteral("/session-logs");
    IM_Logger::setLogFolder(folder);
    const QString chunk(kMaxEntryLength - 16, QLatin1Char('x'));
    const int perFile = int(IM_Logger::rotationSize / chunk.size());
    for (int session = 0; session < 3; ++session) {
        IM_Logger::info(QStringLiteral("no session's start"));
        IM_Logger::beginSession();
        IM_Logger::info(QStringLiteral("Vantiqa 9.1 started with arguments: -- /clips/%1.mp4").arg(session));
        IM_Logger::debug(QStringLiteral("load format items cost 0.01"));
        IM_Logger::endSessionHead();
        // The last run's job pushes every earlier line out of the rotated files.
        const int jobLines = session == 2 ? perFile * (IM_Logger::keptFiles + 2) : 3;
        for (int i = 0; i < jobLines; ++i)
            IM_Logger::info(chunk);
    }
    IM_Logger::flush();

    QString rotated;
    for (int i = 0; i <= IM_Logger::keptFiles; ++i)
        rotated += readAll(folder + QStringLiteral("/Vantiqa.log") + (i ? QStringLiteral(".%1").arg(i) : QString()));
    ASSERT_FALSE(rotated.contains(QStringLiteral("started with arguments"))) << "the job did rotate them out";

    const QList<QStringList> heads = sessionHeads(folder);
    ASSERT_EQ(heads.size(), 3) << readAll(sessionsFile(folder)).toStdString();
    for (int session = 0; session < 3; ++session) {
        const QStringList &head = heads.at(session);
        ASSERT_EQ(head.size(), 3) << head.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(head.at(0).startsWith(
            QStringLiteral("--- Session of process %1, started ").arg(QCoreApplication::applicationPid())))
            << head.at(0).toStdString();
        EXPECT_TRUE(head.at(1).contains(QStringLiteral("[INFO]")));
        EXPECT_TRUE(head.at(1).endsWith(QStringLiteral("started with arguments: -- /clips/%1.mp4").arg(session)))
            << head.at(1).toStdString();
        EXPECT_TRUE(head.at(2).contains(QStringLiteral("[DEBUG]")));
        EXPECT_TRUE(head.at(2).endsWith(QStringLiteral("load format items cost 0.01")));
    }
    EXPECT_FALSE(
        QFileInfo(sessionsFile(folder)).permissions()
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    IM_Logger::setLogFolder({});
}

// However many runs and however long their starts, the sessions file keeps the newest heads within its
// bounds; a head that runs long ends with a note, a long entry is shortened there (whole in the log),
// and a head a crash cut mid-line does not swallow the next one's first line.
TEST(IM_Logger, TheSessionsFileStaysWithinItsBounds)
{
    const QString folder = QDir::homePath() + QStringLiteral("/bounded-sessions");
    IM_Logger::setLogFolder(folder);

    // Short starts: only the newest keptSessions remain, oldest first.
    const int runs = IM_Logger::keptSessions + 7;
    for (int run = 0; run < runs; ++run) {
        IM_Logger::beginSession();
        IM_Logger::info(QStringLiteral("run %1").arg(run));
        IM_Logger::endSessionHead();
    }
    QList<QStringList> heads = sessionHeads(folder);
    ASSERT_EQ(heads.size(), IM_Logger::keptSessions);
    EXPECT_TRUE(heads.first().value(1).endsWith(QStringLiteral("run %1").arg(runs - IM_Logger::keptSessions)));
    EXPECT_TRUE(heads.last().value(1).endsWith(QStringLiteral("run %1").arg(runs - 1)));

    // A head a crash left mid-line keeps its line to itself.
    IM_Logger::setLogFolder({});
    QFile::remove(sessionsFile(folder));
    {
        QFile crashed(sessionsFile(folder));
        ASSERT_TRUE(crashed.open(QIODevice::WriteOnly));
        crashed.write(
            "--- Session of process 1, started 2026-01-01T00:00:00.000 ---\n2026-01-01T00:00:00.001 [INFO] (1) cut");
    }
    IM_Logger::setLogFolder(folder);
    IM_Logger::beginSession();
    IM_Logger::info(QStringLiteral("after the crash"));
    IM_Logger::endSessionHead();
    heads = sessionHeads(folder);
    ASSERT_EQ(heads.size(), 2);
    EXPECT_EQ(heads.at(0).size(), 2);
    EXPECT_TRUE(heads.at(1).value(1).endsWith(QStringLiteral("after the crash")));

    // Long starts that never say they are over, with a huge entry first: one ends at its count of
    // lines, the next at its size.
    const QString huge(kMaxEntryLength, QLatin1Char('h'));
    const qint64 largestHeads = IM_Logger::sessionsFileSize / IM_Logger::sessionHeadSize;
    for (int run = 0; run < largestHeads + 4; ++run) {
        IM_Logger::beginSession();
        IM_Logger::info(huge);
        const QString line(run % 2 ? 500 : 20, QLatin1Char('l'));
        for (int i = 0; i < 2 * IM_Logger::sessionHeadLines; ++i)
            IM_Logger::info(line);
        IM_Logger::flush();
        EXPECT_LE(QFileInfo(sessionsFile(folder)).size(), IM_Logger::sessionsFileSize) << run;
    }
    IM_Logger::endSessionHead();
    heads = sessionHeads(folder);
    ASSERT_GE(heads.size(), 2);
    for (const QStringList &head : {heads.at(heads.size() - 2), heads.last()}) {
        EXPECT_EQ(head.last(), QStringLiteral("(the rest of this session is in Vantiqa.log)"));
        EXPECT_TRUE(
            head.at(1).endsWith(QStringLiteral(" ... (%1 more characters in Vantiqa.log)").arg(kMaxEntryLength - 2000)))
            << head.at(1).left(200).toStdString();
    }
    EXPECT_EQ(heads.at(heads.size() - 2).size(), 1 + IM_Logger::sessionHeadLines + 1) << "ends at its count";
    EXPECT_LT(heads.last().size(), 1 + IM_Logger::sessionHeadLines + 1) << "ends at its size";
    EXPECT_TRUE(readAll(folder + QStringLiteral("/Vantiqa.log")).contains(huge)) << "whole in the log";
    EXPECT_FALSE(
        QFileInfo(sessionsFile(folder)).permissions()
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    IM_Logger::setLogFolder({});
}
