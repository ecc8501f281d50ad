/*
 * Converts the same clip once for every format below a top category, with one parameterised test
 * per category, and compares the files with the records they were made from. The test body
 * prepares an item for each format, queues its task, starts the queue once and waits for its end;
 * checkResult then probes each file. The shared catalogue must be installed before the body runs,
 * because the body finds its category through it.
 */
#include "CodecTable.h"
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FormatsTestSupport.h"
#include "FourCC.h"
#include "IM_ConvertTaskManager.h"
#include "LosslessDecision.h"
#include "QelTranscodeKit.h"
#include "TranscodeTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using namespace TranscodeTestSupport;

// Every format of the catalogue converts one tiny clip through the real engine, the formats of a top
// category in parallel up to the core count, and each file holds the streams its record asks for.

namespace {

// gtest asks for the parameters before any SetUp has run, so this loads a catalogue of its own,
// without custom formats, instead of using the shared manager.
std::vector<int> topCategories()
{
    std::vector<int> ids;
    EncFormatMgr catalogue(QStringLiteral(VANTIQA_SOURCE_CATALOGUE), {});
    for (const auto &top : catalogue.formatCategorys())
        ids.push_back(top->cID());
    return ids;
}

// Holds what checkResult needs until the queue has ended, as no output can be judged while its
// task may still be running.
struct Conversion
{
    FormatItemPtr format;
    tagEncodeParamEx expected;
    QString path;
    IM_ConvertTaskPtr task;
};

class CatalogueSweep : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { installCatalogue(); }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }
};

// A failed ASSERT leaves this function but not the caller's loop, so one bad format does not hide
// the results of the others.
void checkResult(const Conversion &c, const QString &folder)
{
    SCOPED_TRACE(c.format->title().toStdString());
    const auto &task = *c.task;
    if (c.format->checkCodec() != 0) {
        // A format this machine cannot encode fails cleanly, with the reason.
        EXPECT_EQ(task.state(), IM_ConvertTask::Failed);
        EXPECT_FALSE(task.failureReason().isEmpty());
        return;
    }
    ASSERT_EQ(task.state(), IM_ConvertTask::Succeeded) << task.failureReason().toStdString();
    EXPECT_TRUE(filesIn(folder).contains(QFileInfo(c.path).fileName()));
    const auto info = probe(c.path);
    // The first() calls below need a non-empty list, so each list is asserted before it is used.
    ASSERT_TRUE(info && !info->programInfos.isEmpty());
    const auto &program = info->programInfos.first();
    if (c.expected.VideoDisable) {
        EXPECT_TRUE(program.videoStreamInfos.isEmpty());
    } else {
        ASSERT_FALSE(program.videoStreamInfos.isEmpty());
        const auto &video = program.videoStreamInfos.first();
        EXPECT_EQ(FormatsTestSupport::familyOfStream(video),
                  FormatsTestSupport::family(FourCCToString(c.expected.VideoParam.VideoFourCC)));
        EXPECT_EQ(video.videoSrcInfo.width, c.expected.VideoParam.VideoWidth);
        EXPECT_EQ(video.videoSrcInfo.height, c.expected.VideoParam.VideoHeight);
    }
    ASSERT_FALSE(program.audioStreamInfos.isEmpty());
    const auto &audio = program.audioStreamInfos.first();
    EXPECT_EQ(FormatsTestSupport::familyOfStream(audio),
              FormatsTestSupport::family(FourCCToString(c.expected.AudioParam.AudioFourCC)));
    EXPECT_EQ(audio.audioInfo.sampleRate, c.expected.AudioParam.AudioSampleRate);
    EXPECT_EQ(audio.audioInfo.channels, c.expected.AudioParam.AudioChnanel);
}

} // namespace

TEST_P(CatalogueSweep, EveryFormatConvertsAClip)
{
    const auto top = EncFormatMgr::sharedManager()->categoryForID(GetParam());
    ASSERT_TRUE(top);
    QTemporaryDir out;
    // The queue holds a pointer to the spy, so the spy is declared first and destroyed after the
    // queue. The same order keeps the folder in place until the queue is gone.
    QueueSpy spy;
    IM_ConvertTaskManager queue(&spy);
    queue.setMaxNumOfConvTasks(std::clamp(QThread::idealThreadCount(), 1, IM_ConvertTaskManager::kMaxTasks));
    QList<Conversion> conversions;
    for (const auto &sub : top->children()) {
        for (const auto &format : sub->formatItems()) {
            auto item = itemWithFormat(clip(), format->iD());
            ASSERT_TRUE(item) << format->title().toStdString();
            // Large pictures are made small: the sweep tests the formats, not the machine.
            auto &v = item->encodeParam()->VideoParam;
            // A format of 1920x1080 is converted at 320x180, while one of 640 or less, or with 0,
            // keeps its size. This must come before effectiveParam, which takes the expected size
            // from the item.
            if (v.VideoWidth > 640) {
                v.VideoWidth = 320;
                v.VideoHeight = 180;
            }
            // Called for what it writes into the item; the expected record below is taken from the
            // item afterwards.
            LosslessDecision::isMediaItemLossless(*item, format, true);
            Conversion c;
            c.format = format;
            c.expected = ConvertArgumentBuilder::effectiveParam(*item);
            // The format id keeps names apart in the one folder, since many formats share an
            // extension: format 47 writes 47.mp4.
            c.path = out.filePath(QStringLiteral("%1%2").arg(format->iD()).arg(format->formatExt()));
            c.task = QelTranscodeKit::createConvertTask(item, c.path, nullptr);
            queue.addTask(c.task);
            conversions.append(c);
        }
    }
    ASSERT_FALSE(conversions.isEmpty());
    queue.start();
    // qWaitFor keeps processing events while it waits, for at most 200 seconds, and gives up with
    // false after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.endAll == 1; }, 200000));
    for (const auto &c : std::as_const(conversions))
        checkResult(c, out.path());
    // Nothing but the finished files is left.
    int succeeded = 0;
    // A failed task must leave no file behind: with ten formats and two failures, eight files are
    // expected.
    for (const auto &c : std::as_const(conversions))
        succeeded += c.task->state() == IM_ConvertTask::Succeeded ? 1 : 0;
    EXPECT_EQ(filesIn(out.path()).size(), succeeded);
}

INSTANTIATE_TEST_SUITE_P(Formats, CatalogueSweep, ::testing::ValuesIn(topCategories()),
                         [](const ::testing::TestParamInfo<int> &info) { return "top" + std::to_string(info.param); });
