#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FormatsTestMedia.h"
#include "FormatsTestSupport.h"
#include "FourCC.h"
#include "IM_ConvertTaskManager.h"
#include "IM_ConvertTaskManagerDelegate.h"
#include "IM_MediaItemExtended.h"
#include "MediaProbe.h"
#include "QelTranscodeKit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

// Every format of the catalogue, fitted by the parameter rules, converts a 1-second 160x120 clip
// through the real engine; the conversions run in parallel up to the core count, and each output
// plays (probes) with the streams its record asks for.

namespace {

using FormatsTestSupport::family;
using FormatsTestSupport::familyOfStream;

struct EndSpy : IM_ConvertTaskManagerDelegate
{
    int endAll = 0;
    void mediaConvertMgrEndAllTasks(IM_ConvertTaskManager &) override { ++endAll; }
};

struct Conversion
{
    FormatItemPtr format;
    tagEncodeParamEx expected;
    bool videoCopied = false;
    QString path;
    IM_ConvertTaskPtr task;
};

class CatalogueConversion : public FormatsTestSupport::Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        FormatsTestMedia::installSourceCatalogue();
        FormatsTestMedia::installSourceRules();
    }
};

} // namespace

TEST_F(CatalogueConversion, EveryFormatFittedByTheRulesConvertsAClip)
{
    const QString clip = FormatsTestMedia::smallClip();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    EndSpy spy;
    IM_ConvertTaskManager queue(&spy);
    queue.setMaxNumOfConvTasks(std::clamp(QThread::idealThreadCount(), 1, IM_ConvertTaskManager::kMaxTasks));

    QList<Conversion> conversions;
    for (const auto &format : EncFormatMgr::sharedManager()->formatItems()) {
        if (format->checkCodec() != 0)
            continue; // no encoder on this machine: the picker refuses the format
        auto item = FormatsTestMedia::itemWithFormat(clip, format->iD());
        ASSERT_TRUE(item) << format->title().toStdString();
        Extended::isMediaItemLossless(*item);
        // Formats of a fixed large picture are made small: the sweep tests the formats' streams,
        // not the machine's speed.
        auto &v = item->encodeParam()->VideoParam;
        if (v.VideoWidth > 640 && !item->mediaInfo().videoCopied) {
            v.VideoWidth = 320;
            v.VideoHeight = 180;
        }
        Conversion c;
        c.format = format;
        c.expected = ConvertArgumentBuilder::effectiveParam(*item);
        c.videoCopied = item->mediaInfo().videoCopied;
        c.path = out.filePath(QStringLiteral("%1%2").arg(format->iD()).arg(format->formatExt()));
        c.task = QelTranscodeKit::createConvertTask(item, c.path, nullptr);
        ASSERT_TRUE(c.task);
        queue.addTask(c.task);
        conversions.append(c);
    }
    ASSERT_FALSE(conversions.isEmpty());
    queue.start();
    // Every format of the catalogue encodes the clip: on a loaded machine that takes over ten minutes.
    // The bound stays below the program's own time-out, so that a hang still ends here, named.
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.endAll >= 1; }, 1200000));

    for (const Conversion &c : std::as_const(conversions)) {
        SCOPED_TRACE(c.format->title().toStdString());
        ASSERT_EQ(c.task->state(), IM_ConvertTask::Succeeded) << c.task->failureReason().toStdString();
        const auto info = MediaProbe::probeFile(c.path);
        ASSERT_TRUE(info && !info->programInfos.isEmpty()) << "the output does not play";
        const auto &program = info->programInfos.first();
        const auto &e = c.expected;
        if (e.VideoDisable) {
            EXPECT_TRUE(program.videoStreamInfos.isEmpty());
        } else {
            ASSERT_EQ(program.videoStreamInfos.size(), 1);
            const auto &video = program.videoStreamInfos.first();
            EXPECT_EQ(familyOfStream(video), family(FourCCToString(e.VideoParam.VideoFourCC)));
            // A format named by its codec (HEVC MP4 from this H.264 clip) gives that codec, never a copy.
            if (!c.format->isSameAsSource()) {
                tagEncodeParamEx own {};
                c.format->getDefaultSettings(&own);
                if (own.VideoParam.VideoFourCC) {
                    EXPECT_EQ(familyOfStream(video), family(FourCCToString(own.VideoParam.VideoFourCC)));
                }
            }
            EXPECT_EQ(video.videoSrcInfo.width, e.VideoParam.VideoWidth);
            EXPECT_EQ(video.videoSrcInfo.height, e.VideoParam.VideoHeight);
            // A copied stream keeps its own timing, which some containers report in fields.
            if (e.VideoParam.VideoFramerate > 0 && !c.videoCopied) {
                EXPECT_NEAR(video.videoSrcInfo.frameRate, e.VideoParam.VideoFramerate, 0.5);
            }
        }
        if (e.AudioDisable) {
            EXPECT_TRUE(program.audioStreamInfos.isEmpty());
        } else {
            ASSERT_EQ(program.audioStreamInfos.size(), 1);
            const auto &audio = program.audioStreamInfos.first();
            EXPECT_EQ(familyOfStream(audio), family(FourCCToString(e.AudioParam.AudioFourCC)));
            EXPECT_EQ(audio.audioInfo.sampleRate, e.AudioParam.AudioSampleRate);
            EXPECT_EQ(audio.audioInfo.channels, e.AudioParam.AudioChnanel);
        }
    }
}
