/*
 * Runs conversions on a tagged clip with two audio tracks and probes the outputs for their tracks,
 * languages, titles, default flags and duration. The first test queues one task per case, waits
 * until the queue reports its end, and only then checks the outputs one after another. The second
 * runs a single remux with subtitles switched off. The fixture installs the format catalogue
 * before each test, since items and file extensions are looked up in it, and takes it out
 * afterwards.
 */
#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "IM_ConvertTaskManager.h"
#include "LosslessDecision.h"
#include "QelTranscodeKit.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using namespace TranscodeTestSupport;

// What belongs to the streams goes with them into every output: the chosen audio tracks (all of
// them when all are ticked, also when trimmed pieces are joined), each stream's language, title and
// default flag, and the subtitle tracks of a format that keeps the source as it is. The "keep the
// source's tags" setting governs only the file's own tags.

namespace {

constexpr int kMp4 = 47;
constexpr int kMkv = 57;
constexpr int kHevcMkv = 60;

struct Case
{
    const char *what;
    int format;
    bool keepTags;
    QList<QPair<double, double>> pieces; // trim sections (start, length); none: the whole source
    double duration;
    bool subtitlesKept;
};

// The item with every audio track ticked, as "All Tracks" leaves it.
IM_MediaItemPtr allTracksItem(const Case &c)
{
    auto item = itemWithFormat(taggedTwoTrackClip(), c.format);
    if (!item)
        return nullptr;
    // The reference writes through to the item, so the ticks made here are what the decision and
    // the task see later.
    MediaInfo &info = item->mediaInfo();
    info.multiTrack = true;
    for (int i = 0; i < info.audioStreamCount(); ++i)
        info.setAudioStreamSelected(i, true);
    for (const auto &[start, length] : c.pieces)
        item->addTrimSection(TrimSection::create(start, length));
    // Comes after the tracks and sections are set, so that the decision is taken on the item as it
    // will be converted.
    LosslessDecision::isMediaItemLossless(*item, true);
    return item;
}

// Dumps the metadata as text and takes the first line that starts with "title="; mid(6) cuts that
// prefix, so "title=Source title" gives "Source title". Without such a line the result is empty,
// which is what the cases that drop the tags expect.
QString formatTitle(const QString &path)
{
    QByteArray out;
    runFFmpeg({QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("ffmetadata"), QStringLiteral("-")},
              &out);
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("title="))
            return QString::fromUtf8(line.mid(6));
    }
    return {};
}

struct EndSpy : IM_ConvertTaskManagerDelegate
{
    int endAll = 0;
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager &) override { ++endAll; }
};

class StreamProperties : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installCatalogue();
        // A fatal failure in SetUp keeps the test body from running, so no test writes into an
        // invalid directory.
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }

    QTemporaryDir out;
};

} // namespace

TEST_F(StreamProperties, TracksLanguagesTitlesAndDefaultsReachEveryOutput)
{
    // The expected duration is the sum of the piece lengths, as in 0.6 + 0.6 = 1.2 s for a merge,
    // or the clip's 2 s when nothing is trimmed.
    const Case cases[] = {
        {"a remux to MKV", kMkv, false, {}, 2.0, true},
        {"a remux to MKV keeping the tags", kMkv, true, {}, 2.0, true},
        {"a remux to MP4", kMp4, false, {}, 2.0, true},
        {"an HEVC encode to MKV", kHevcMkv, false, {}, 2.0, false},
        {"one trimmed piece", kMkv, false, {{0.5, 1.0}}, 1.0, false},
        {"two trimmed pieces merged", kMkv, false, {{0.0, 0.6}, {1.2, 0.6}}, 1.2, false},
        {"two trimmed pieces merged into MP4", kMp4, false, {{0.0, 0.6}, {1.2, 0.6}}, 1.2, false},
    };
    EndSpy spy;
    // The queue holds a pointer to the spy, so the spy is declared first and destroyed last.
    IM_ConvertTaskManager queue(&spy);
    queue.setMaxNumOfConvTasks(std::clamp(QThread::idealThreadCount(), 1, IM_ConvertTaskManager::kMaxTasks));
    QList<std::shared_ptr<FFmpegConvertTask>> tasks;
    int n = 0;
    for (const Case &c : cases) {
        auto item = allTracksItem(c);
        ASSERT_TRUE(item) << c.what;
        ASSERT_EQ(item->mediaInfo().audioStreamCount(), 2);
        // The counter keeps the names apart, as several cases share an extension and would
        // overwrite each other's output.
        auto task
            = FFmpegConvertTask::create(item,
                                        out.filePath(QStringLiteral("%1%2").arg(n++).arg(
                                            EncFormatMgr::sharedManager()->formatItemForID(c.format)->formatExt())));
        task->setKeepMetadata(c.keepTags);
        queue.addTask(task);
        tasks << task;
    }
    queue.start();
    // qWaitFor keeps the event loop running while it waits, for up to 120 s for the whole queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.endAll >= 1; }, 120000));

    // Tasks were appended in the order of the cases, one for each, so the same index serves both
    // lists.
    for (int i = 0; i < tasks.size(); ++i) {
        const Case &c = cases[i];
        const auto &task = tasks.at(i);
        SCOPED_TRACE(c.what);
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const auto info = probe(task->outputFile());
        ASSERT_TRUE(info && !info->programInfos.isEmpty());
        const auto &program = info->programInfos.first();
        EXPECT_NEAR(info->duration, c.duration, 0.15);

        // Checked before the tracks are read by position. It goes on to the next case instead of
        // ending the test, so one bad output does not hide the others.
        if (program.audioStreamInfos.size() != 2) {
            ADD_FAILURE() << "every ticked track goes out, not " << program.audioStreamInfos.size();
            continue;
        }
        const auto &first = program.audioStreamInfos.at(0);
        const auto &second = program.audioStreamInfos.at(1);
        EXPECT_EQ(first.languageDesc, QStringLiteral("eng"));
        EXPECT_EQ(second.languageDesc, QStringLiteral("fre"));
        EXPECT_FALSE(first.isDefault);
        EXPECT_TRUE(second.isDefault);
        // Stream titles are compared for the MKV outputs only; for MP4 the language and the
        // default flag are enough.
        if (c.format != kMp4) {
            EXPECT_EQ(first.streamName, QStringLiteral("Narration"));
            EXPECT_EQ(second.streamName, QStringLiteral("Commentaire"));
        }

        // A false value means that the case makes no claim about subtitles, not that they must be
        // absent.
        if (c.subtitlesKept) {
            EXPECT_EQ(program.subPicStreamInfos.size(), 1) << "the format can carry the subtitles";
            if (!program.subPicStreamInfos.isEmpty()) {
                EXPECT_EQ(program.subPicStreamInfos.first().languageDesc, QStringLiteral("ger"));
            }
        }
        EXPECT_EQ(formatTitle(task->outputFile()), c.keepTags ? QStringLiteral("Source title") : QString());
    }
}

// A choice the user made about the subtitles holds in a remux too.
TEST_F(StreamProperties, NoSubtitleChosenDropsThemFromARemux)
{
    auto item = itemWithFormat(taggedTwoTrackClip(), kMkv);
    ASSERT_TRUE(item);
    // Set before the lossless decision, so that the decision already sees the choice.
    item->setValue(QStringLiteral("isNoSubtitleKey"), true);
    LosslessDecision::isMediaItemLossless(*item, true);
    auto task = QelTranscodeKit::createConvertTask(item, out.filePath(QStringLiteral("nosubs.mkv")), nullptr);
    task->start();
    ASSERT_TRUE(waitForEnd(*task));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    const auto info = probe(task->outputFile());
    ASSERT_TRUE(info && !info->programInfos.isEmpty());
    EXPECT_TRUE(info->programInfos.first().subPicStreamInfos.isEmpty());
}
