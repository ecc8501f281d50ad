// A WebM picture comes out at the rate its record asks for: the row's size estimate is made from
// that rate, and the format's quality depends on the bits being spent.
#include "EncFormatMgr.h"
#include "QelTranscodeKit.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "tagEncodeParamEx.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>

using namespace TranscodeTestSupport;

namespace {

constexpr double kSeconds = 4;

// A clean test picture, the kind libvpx's one-pass rate control spends least on.
QString cleanClip()
{
    return QString::fromStdString(
        TestMedia::cachedFfmpeg("webm-rate-clean.mp4",
                                {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=4", "-c:v", "libx264",
                                 "-preset", "ultrafast", "-qp", "10", "-pix_fmt", "yuv420p"}));
}

// Bytes of the picture's packets.
qint64 videoBytes(const QString &path)
{
    const QList<qint64> sizes = videoPacketSizes(path);
    return std::accumulate(sizes.cbegin(), sizes.cend(), qint64(0));
}

} // namespace

TEST(WebmRate, ThePictureComesWithinATenthOfTheAskedRate)
{
    installCatalogue();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    for (const int formatId : {71, 73}) { // "WebM" (VP9), "VP8 WebM"
        SCOPED_TRACE(formatId);
        auto item = itemWithFormat(cleanClip(), formatId);
        ASSERT_TRUE(item);
        auto &p = *item->encodeParam();
        p.EncAutoFlag = (p.EncAutoFlag | EncAutoBit::Resolution) & ~EncAutoBit::VideoBitrate;
        p.VideoParam.VideoBitrate = 600000;
        p.VideoParam.VideoQuality = 0;
        TaskSpy spy;
        const QString output = out.filePath(QStringLiteral("rate%1.webm").arg(formatId));
        auto task = QelTranscodeKit::createConvertTask(item, output, &spy);
        ASSERT_TRUE(task);
        task->start();
        ASSERT_TRUE(waitForEnd(*task, 120000));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        const double ratio = videoBytes(output) * 8.0 / (600000 * kSeconds);
        EXPECT_GT(ratio, 0.9);
        EXPECT_LT(ratio, 1.1);
    }
    EncFormatMgr::installSharedManagerForTesting(nullptr);
}
