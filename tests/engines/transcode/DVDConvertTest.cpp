#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "MediaProbe.h"
#include "QelTranscodeKit.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace TranscodeTestSupport;

namespace {

QString disc(bool iso)
{
    return QString::fromStdString(TestMedia::path(iso ? TestMedia::Kind::DvdIso : TestMedia::Kind::DvdFolder));
}

// Title `title` of the disc, or its chapter `chapter` (1-based, 0 for the title itself), with a small
// fast MP4 as the output.
IM_MediaItemPtr dvdItem(bool iso, int title, int chapter)
{
    const auto info = MediaProbe::probeDVD(disc(iso));
    if (!info)
        return nullptr;
    const auto titles = MediaProbe::itemsForFile(info);
    if (title < 1 || title > titles.size())
        return nullptr;
    IM_MediaItemPtr item = titles.at(title - 1);
    if (chapter > 0) {
        if (chapter > item->children().size())
            return nullptr;
        item = item->children().at(chapter - 1);
    }
    tagEncodeParamEx p {};
    EncFormatMgr::sharedManager()->formatItemForID(47)->getDefaultSettings(&p);
    p.VideoParam.VideoEncodeSpeed = 3;
    p.VideoParam.VideoWidth = 160;
    p.VideoParam.VideoHeight = 120;
    item->setEncodeParam(&p);
    return item;
}

struct DiscCase
{
    const char *name;
    bool iso;
    int title;
    int chapter;
    double about; // seconds (a chapter point falls on a group of pictures: within 0.25 s)
};

void PrintTo(const DiscCase &c, std::ostream *os)
{
    *os << c.name;
}

class DVDConvert : public ::testing::TestWithParam<DiscCase>
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    std::shared_ptr<FFmpegConvertTask> startTask(const IM_MediaItemPtr &item, const QString &name)
    {
        auto task = std::dynamic_pointer_cast<FFmpegConvertTask>(
            QelTranscodeKit::createConvertTask(item, out.filePath(name), &spy));
        if (task)
            task->start();
        return task;
    }

    QTemporaryDir out;
    TaskSpy spy;
};

// A title and a chapter, from a folder and from an image, each convert to their own length: a title
// is not its chapters joined, a chapter is not its title, and a title that shares its title set
// with another brings only its own pictures.
TEST_P(DVDConvert, ConvertsToItsOwnLength)
{
    const DiscCase &c = GetParam();
    const auto item = dvdItem(c.iso, c.title, c.chapter);
    ASSERT_TRUE(item);
    EXPECT_NEAR(item->length(), c.about, 0.25);
    const auto task = startTask(item, QStringLiteral("out.mp4"));
    ASSERT_TRUE(task);
    ASSERT_TRUE(waitForEnd(*task));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_EQ(task->progressPercent(), 100);
    EXPECT_FALSE(task->isFeedingDVD());
    EXPECT_EQ(task->job().dvdInputs.size(), 1) << "one piece, read through one pipe";

    const auto info = probe(task->outputFile());
    ASSERT_TRUE(info);
    EXPECT_NEAR(info->duration, item->length(), 0.1);
    ASSERT_FALSE(info->programInfos.isEmpty());
    EXPECT_FALSE(info->programInfos.first().audioStreamInfos.isEmpty());
    EXPECT_EQ(filesIn(out.path()), QStringList {QStringLiteral("out.mp4")}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Disc, DVDConvert,
                         ::testing::Values(DiscCase {"folder_title", false, 1, 0, 4.0},
                                           DiscCase {"folder_chapter1", false, 1, 1, 2.0},
                                           DiscCase {"folder_chapter2", false, 1, 2, 2.0},
                                           DiscCase {"folder_second_title_of_the_set", false, 2, 0, 2.0},
                                           DiscCase {"iso_title", true, 1, 0, 4.0},
                                           DiscCase {"iso_chapter2", true, 1, 2, 2.0},
                                           DiscCase {"iso_second_title_of_the_set", true, 2, 0, 2.0}),
                         [](const auto &info) { return std::string(info.param.name); });

struct TrimCase
{
    const char *name;
    bool iso;
    int chapter; // of title 1; 0 for the title
    QList<QPair<double, double>> sections; // start, length in the item's own time
    double expected;
};

using DVDTrim = DVDConvert;

// Trim sections count from the item's own start, in one piece and in several joined pieces.
TEST_F(DVDTrim, SectionsCountFromTheItemsOwnStart)
{
    const TrimCase cases[] = {
        {"title_one_piece", false, 0, {{1.0, 1.5}}, 1.5},
        {"chapter_one_piece", true, 2, {{0.5, 1.0}}, 1.0},
        {"title_two_pieces", true, 0, {{0.5, 1.0}, {2.5, 1.0}}, 2.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = dvdItem(c.iso, 1, c.chapter);
        ASSERT_TRUE(item);
        for (const auto &[start, length] : c.sections)
            item->addTrimSection(TrimSection::create(start, length));
        const auto task = startTask(item, QStringLiteral("%1.mp4").arg(QLatin1String(c.name)));
        ASSERT_TRUE(task);
        ASSERT_TRUE(waitForEnd(*task));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto info = probe(task->outputFile());
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->duration, c.expected, 0.15);
    }
}

using DVDConvertControl = DVDConvert;

// Paused from the start: the worker stops, the pipe fills and the feeding waits, with nothing
// moving; resumed, the conversion completes at full length.
TEST_F(DVDConvertControl, PauseHoldsTheFeedingAndResumeCompletes)
{
    const auto item = dvdItem(true, 1, 0);
    ASSERT_TRUE(item);
    const auto task = startTask(item, QStringLiteral("paused.mp4"));
    ASSERT_TRUE(task);
    task->pause();
    ASSERT_TRUE(task->isPaused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->dvdBytesFed() > 0; }, 10000));
    std::int64_t fed = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::int64_t now = task->dvdBytesFed();
            const bool still = now == fed;
            fed = now;
            return still;
        },
        10000));
    QTest::qWait(500);
    EXPECT_EQ(task->dvdBytesFed(), fed);
    EXPECT_TRUE(task->isFeedingDVD());
    EXPECT_EQ(task->progressPercent(), 0);
    EXPECT_EQ(task->state(), IM_ConvertTask::Paused);

    task->resume();
    ASSERT_TRUE(waitForEnd(*task));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    EXPECT_GT(task->dvdBytesFed(), fed);
    EXPECT_FALSE(task->isFeedingDVD());
    EXPECT_NEAR(probe(task->outputFile())->duration, 4.0, 0.15);
}

// Cancelled while converting and while paused (the feeding then waits on a full pipe): the worker
// goes, the feeding ends with it, and no file is left behind.
TEST_F(DVDConvertControl, CancelEndsTheFeedingAndLeavesNothing)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "converting");
        const auto item = dvdItem(true, 1, 0);
        ASSERT_TRUE(item);
        const auto task = startTask(item, QStringLiteral("cancelled.mp4"));
        ASSERT_TRUE(task);
        if (paused)
            task->pause();
        ASSERT_TRUE(QTest::qWaitFor([&] { return task->dvdBytesFed() > 0 || task->isStop(); }, 10000));
        ASSERT_FALSE(task->isStop());
        task->syncCancel();
        EXPECT_EQ(task->state(), IM_ConvertTask::Cancelled);
        EXPECT_FALSE(task->isFeedingDVD());
        EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
    }
}

} // namespace
