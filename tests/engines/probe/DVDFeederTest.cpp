#include "DVDTitleFeeder.h"

#include "MediaProbe.h"
#include "TempHome.h"
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

QString disc(TestMedia::Kind kind)
{
    return QString::fromStdString(TestMedia::path(kind));
}

// Reads the pipe to its end into a file, as the worker would.
bool drainTo(int fd, const QString &path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.write(buffer, n);
    }
}

double probedDuration(const QString &path)
{
    const auto r = TestMedia::runCapturing(
        {"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path.toStdString()});
    return r.status == 0 ? std::stod(r.out) : -1;
}

struct FeedCase
{
    const char *name;
    TestMedia::Kind disc;
    int title;
    int chapter; // 0: the whole title
};

void PrintTo(const FeedCase &c, std::ostream *os)
{
    *os << c.name;
}

class DVDFeed : public ::testing::TestWithParam<FeedCase>
{
};

// The fed bytes are exactly the title's (or the chapter's) cells: the second title of a title set
// does not bring the first along, a chapter does not bring its neighbours, from a folder and an image.
TEST_P(DVDFeed, GivesTheTitleOrChapterOnly)
{
    const FeedCase &c = GetParam();
    const auto info = MediaProbe::probeDVD(disc(c.disc), {}, nullptr, false);
    ASSERT_TRUE(info);
    ASSERT_GE(info->programInfos.size(), c.title);
    const ZQProgramInfo &title = info->programInfos.at(c.title - 1);
    double start = 0;
    double length = 0;
    double expected = title.mediaLength;
    if (c.chapter > 0) {
        ASSERT_GE(title.chapters.size(), c.chapter);
        start = title.chapters.at(c.chapter - 1).start;
        expected = length = title.chapters.at(c.chapter - 1).length;
    }
    QString error;
    auto feeder = DVDTitleFeeder::create(disc(c.disc), c.title, start, length, &error);
    ASSERT_TRUE(feeder) << error.toStdString();
    feeder->start();
    const QString fed = QDir(QString::fromStdString(TempHome::path())).filePath(QStringLiteral("fed.vob"));
    ASSERT_TRUE(drainTo(feeder->readEnd(), fed));
    feeder->join();
    EXPECT_TRUE(feeder->isFinished());
    EXPECT_TRUE(feeder->error().isEmpty()) << feeder->error().toStdString();
    EXPECT_EQ(feeder->bytesWritten(), QFile(fed).size());
    EXPECT_NEAR(probedDuration(fed), expected, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Disc, DVDFeed,
                         ::testing::Values(FeedCase {"folder_title1", TestMedia::Kind::DvdFolder, 1, 0},
                                           FeedCase {"folder_title2_same_set", TestMedia::Kind::DvdFolder, 2, 0},
                                           FeedCase {"folder_chapter1", TestMedia::Kind::DvdFolder, 1, 1},
                                           FeedCase {"folder_chapter2", TestMedia::Kind::DvdFolder, 1, 2},
                                           FeedCase {"iso_title2_same_set", TestMedia::Kind::DvdIso, 2, 0},
                                           FeedCase {"iso_chapter2", TestMedia::Kind::DvdIso, 1, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// The chapter records the feeder selects by: each chapter starts where the one before it ends, with
// its own length (the chapter point asked at 2 s falls on the group of pictures before it), and the
// second title of the set has its own length, not the set's.
TEST(DVDFeed, ChapterRecordsCarryTheirStartAndLength)
{
    const auto info = MediaProbe::probeDVD(disc(TestMedia::Kind::DvdFolder), {}, nullptr, false);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->programInfos.size(), 2);
    const auto &one = info->programInfos[0].chapters;
    ASSERT_EQ(one.size(), 2);
    EXPECT_NEAR(one[0].start, 0.0, 1e-9);
    EXPECT_NEAR(one[0].length, 2.0, 0.25);
    EXPECT_NEAR(one[1].start, one[0].length, 1e-9);
    EXPECT_NEAR(one[0].length + one[1].length, 4.0, 0.05);
    EXPECT_NEAR(info->programInfos[0].mediaLength, 4.0, 0.05);
    ASSERT_EQ(info->programInfos[1].chapters.size(), 1);
    EXPECT_NEAR(info->programInfos[1].chapters[0].length, 2.0, 0.05);
    EXPECT_NEAR(info->programInfos[1].mediaLength, 2.0, 0.05);
}

// A reader that stops reading holds the feeder in its write (a paused worker); a reader that goes
// away (a worker that ended) makes the write fail and the feeder end, without a signal reaching the
// process and without an error of its own.
TEST(DVDFeed, BlocksOnAFullPipeAndEndsWhenTheReaderGoes)
{
    auto feeder = DVDTitleFeeder::create(disc(TestMedia::Kind::DvdFolder), 1, 0, 0);
    ASSERT_TRUE(feeder);
    // Neither end may reach another program by accident.
    EXPECT_TRUE(::fcntl(feeder->readEnd(), F_GETFD) & FD_CLOEXEC);
    feeder->start();

    std::int64_t before = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::int64_t now = feeder->bytesWritten();
            const bool still = now > 0 && now == before;
            before = now;
            return still;
        },
        10000));
    QTest::qWait(300);
    EXPECT_EQ(feeder->bytesWritten(), before);
    EXPECT_TRUE(feeder->isRunning());
    EXPECT_FALSE(feeder->isFinished());

    feeder->closeReadEnd();
    EXPECT_TRUE(QTest::qWaitFor([&] { return feeder->isFinished(); }, 5000));
    feeder->join();
    EXPECT_FALSE(feeder->isRunning());
    EXPECT_TRUE(feeder->error().isEmpty()) << feeder->error().toStdString();
}

// What cannot be read is said, and the reader sees the end of the data at once.
TEST(DVDFeed, AnUnreadableSourceFailsWithAReason)
{
    struct Case
    {
        QString path;
        int title;
    };
    const Case cases[] = {{QStringLiteral("/nonexistent/disc"), 1}, {disc(TestMedia::Kind::DvdFolder), 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto feeder = DVDTitleFeeder::create(c.path, c.title, 0, 0);
        ASSERT_TRUE(feeder);
        feeder->start();
        char byte;
        EXPECT_EQ(::read(feeder->readEnd(), &byte, 1), 0);
        feeder->join();
        EXPECT_FALSE(feeder->error().isEmpty());
        EXPECT_EQ(feeder->bytesWritten(), 0);
    }
}

} // namespace
