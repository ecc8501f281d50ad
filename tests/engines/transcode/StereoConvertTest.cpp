#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FFmpegConvertTask.h"
#include "QelTranscodeKit.h"
#include "StereoFrameFeeder.h"
#include "StereoLayout.h"
#include "TestMedia.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace TranscodeTestSupport;

namespace {

constexpr int kW = 320, kH = 240;

// Pictures of a file decoded to raw samples: "gray" or "rgb24", after `filter` (may be empty).
struct Pictures
{
    int width = 0;
    int height = 0;
    int channels = 1;
    std::string bytes;

    int count() const { return int(bytes.size() / (std::size_t(width) * height * channels)); }
    int at(int frame, int x, int y, int c = 0) const
    {
        return std::uint8_t(bytes[((std::size_t(frame) * height + y) * width + x) * channels + c]);
    }
};

Pictures decode(const QString &file, int width, int height, bool rgb, const std::string &filter = {})
{
    std::vector<std::string> args {"-i", file.toStdString()};
    if (!filter.empty())
        args.insert(args.end(), {"-vf", filter});
    args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", rgb ? "rgb24" : "gray", "-"});
    Pictures p;
    p.width = width;
    p.height = height;
    p.channels = rgb ? 3 : 1;
    p.bytes = TestMedia::ffmpegCapturing(args).out;
    return p;
}

// Mean absolute difference over a rectangle of two regions of (possibly different) pictures.
double meanDifference(const Pictures &a, int frameA, int ax, int ay, const Pictures &b, int frameB, int bx, int by,
                      int w, int h, int channelA = 0, int channelB = 0)
{
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum += std::abs(a.at(frameA, ax + x, ay + y, channelA) - b.at(frameB, bx + x, by + y, channelB));
    return sum / (double(w) * h);
}

// The worker processes of this test process that are still there.
int ffmpegChildren()
{
    int count = 0;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        std::ifstream stat(QStringLiteral("/proc/%1/stat").arg(entry).toStdString());
        std::string pid, comm, state;
        long parent = 0;
        if (stat >> pid >> comm >> state >> parent && parent == long(::getpid()) && comm == "(ffmpeg)")
            ++count;
    }
    return count;
}

class StereoConvert : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installCatalogue();
        ASSERT_TRUE(out.isValid());
    }
    void TearDown() override
    {
        StereoFrameFeeder::setFailAfterFramesForTesting(-1);
        EncFormatMgr::installSharedManagerForTesting(nullptr);
    }

    // An MP4 H.264 item of the depth clip at 320x240 asking for 3D of `type`.
    static IM_MediaItemPtr stereoItem(int type, const QString &source = depthClip())
    {
        auto item = itemWithFormat(source, 47);
        auto &p = *item->encodeParam();
        p.EncAutoFlag = 0;
        p.VideoParam.VideoWidth = kW;
        p.VideoParam.VideoHeight = kH;
        p.VideoParam.VideoFramerate = 25;
        p.bUse2Vov3E = 1;
        p.type2Vov3E = type;
        p.offset2Vov3E = 20;
        return item;
    }

    IM_ConvertTaskPtr convert(const IM_MediaItemPtr &item, const QString &name)
    {
        auto task = QelTranscodeKit::createConvertTask(item, out.filePath(name), &spy);
        task->start();
        EXPECT_TRUE(waitForEnd(*task, 120000));
        return task;
    }

    QTemporaryDir out;
    TaskSpy spy;
};

} // namespace

TEST(StereoLayoutGeometry, EachEyeGetsAnEvenShareOfThePicture)
{
    const struct
    {
        int type;
        int width, height;
        StereoLayout::Geometry expected;
    } cases[] = {
        {0, 1920, 1080, {1920, 1080, 0, 0}}, // anaglyph: both eyes in one full picture
        {1, 1920, 1080, {960, 1080, 960, 0}}, {2, 1920, 1080, {1920, 540, 0, 540}},
        {1, 1918, 800, {958, 800, 960, 0}}, // half of 1918 is odd: a two-pixel seam
        {2, 720, 574, {720, 286, 0, 288}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.width << "x" << c.height);
        const auto kind = StereoLayout::fromType(c.type);
        ASSERT_TRUE(kind);
        const auto g = StereoLayout::geometry(*kind, c.width, c.height);
        EXPECT_EQ(g.eyeWidth, c.expected.eyeWidth);
        EXPECT_EQ(g.eyeHeight, c.expected.eyeHeight);
        EXPECT_EQ(g.rightX, c.expected.rightX);
        EXPECT_EQ(g.rightY, c.expected.rightY);
    }
    EXPECT_FALSE(StereoLayout::fromType(3));
    EXPECT_FALSE(StereoLayout::fromType(-1));
}

// What the worker is asked to do: the picture from a pipe after the source, sound and subtitles
// from the source, and a clear refusal where the 3D picture cannot be made.
TEST_F(StereoConvert, JobReadsThePictureFromAPipeAndTheSoundFromTheSource)
{
    auto item = stereoItem(1);
    item->addTrimSection(TrimSection::create(0.5, 1.0));
    const ConvertJob job = ConvertArgumentBuilder::build(*item, out.filePath(QStringLiteral("x.mp4")), {});
    ASSERT_TRUE(job.isValid()) << job.error.toStdString();
    ASSERT_EQ(job.stereoInputs.size(), 1);
    const StereoInput &input = job.stereoInputs.first();
    EXPECT_EQ(job.arguments.value(input.argumentIndex), StereoInput::placeholder());
    EXPECT_EQ(job.arguments.mid(input.argumentIndex - 9, 9).join(QLatin1Char(' ')),
              QStringLiteral("-f rawvideo -pixel_format yuv420p -video_size 320x240 -framerate 25 -i"));
    EXPECT_EQ(input.sourcePath, item->mediaPath());
    EXPECT_DOUBLE_EQ(input.start, 0.5);
    EXPECT_DOUBLE_EQ(input.length, 1.0);
    EXPECT_EQ(input.layout, 1);
    EXPECT_EQ(input.offset, 20);
    const QString args = job.arguments.join(QLatin1Char(' '));
    EXPECT_TRUE(args.contains(QStringLiteral("-ss 0.500000 -t 1.000000 -i ") + item->mediaPath()))
        << args.toStdString();
    EXPECT_TRUE(args.contains(QStringLiteral("-map 1:0"))) << args.toStdString();
    EXPECT_TRUE(args.contains(QStringLiteral("-map 0:1"))) << "the sound is the source's: " << args.toStdString();
    EXPECT_FALSE(job.videoCopied);

    // Refused: a type this engine does not know, and pieces of several stretches.
    auto unknown = stereoItem(9);
    EXPECT_EQ(ConvertArgumentBuilder::build(*unknown, out.filePath(QStringLiteral("y.mp4")), {}).error,
              QStringLiteral("Unknown 3D type 9"));
    auto pieces = stereoItem(0);
    pieces->addTrimSection(TrimSection::create(0.0, 0.5));
    pieces->addTrimSection(TrimSection::create(1.0, 0.5));
    EXPECT_FALSE(ConvertArgumentBuilder::build(*pieces, out.filePath(QStringLiteral("z.mp4")), {}).isValid());

    // A sound-only output has no picture to make 3D: converted as usual.
    auto sound = itemWithFormat(depthClip(), 69);
    sound->encodeParam()->bUse2Vov3E = 1;
    const ConvertJob audio = ConvertArgumentBuilder::build(*sound, out.filePath(QStringLiteral("a.mp3")), {});
    EXPECT_TRUE(audio.isValid()) << audio.error.toStdString();
    EXPECT_TRUE(audio.stereoInputs.isEmpty());
}

// Each layout gives two different views of the source's picture, the source's length and sound.
TEST_F(StereoConvert, EachLayoutGivesTwoViewsWithTheSourcesLengthAndSound)
{
    const auto source = probe(depthClip());
    ASSERT_TRUE(source);
    const auto &sourceProgram = source->programInfos.first();
    ASSERT_FALSE(sourceProgram.audioStreamInfos.isEmpty());
    const Pictures sourceRgb = decode(depthClip(), kW, kH, true);
    ASSERT_GE(sourceRgb.count(), 40);
    // The fixture is grey: a picture without 3D has red equal to green.
    EXPECT_LT(meanDifference(sourceRgb, 25, 40, 20, sourceRgb, 25, 40, 20, kW - 80, kH - 40, 0, 1), 2.0);

    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        const auto task = convert(stereoItem(type), QStringLiteral("3d-%1.mp4").arg(type));
        ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        EXPECT_EQ(task->progressPercent(), 100);
        const auto info = probe(task->outputFile());
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->duration, source->duration, 0.1);
        const auto &program = info->programInfos.first();
        ASSERT_EQ(program.videoStreamInfos.size(), 1);
        ASSERT_EQ(program.audioStreamInfos.size(), 1);
        EXPECT_EQ(program.videoStreamInfos.first().videoSrcInfo.width, kW);
        EXPECT_EQ(program.videoStreamInfos.first().videoSrcInfo.height, kH);
        EXPECT_EQ(program.audioStreamInfos.first().audioInfo.sampleRate,
                  sourceProgram.audioStreamInfos.first().audioInfo.sampleRate);
        EXPECT_EQ(program.audioStreamInfos.first().audioInfo.channels,
                  sourceProgram.audioStreamInfos.first().audioInfo.channels);

        const Pictures made = decode(task->outputFile(), kW, kH, type == 0);
        ASSERT_EQ(made.count(), sourceRgb.count()) << "a picture for every source frame";
        const int frame = made.count() / 2;
        if (type == 0) {
            // Red from the left eye, green from the right: apart where the views are.
            EXPECT_GT(meanDifference(made, frame, 40, 20, made, frame, 40, 20, kW - 80, kH - 40, 0, 1), 10.0);
            continue;
        }
        // The two halves: different views, each of them the source's picture.
        const Pictures squeezed
            = decode(depthClip(), kW, kH, false, type == 1 ? "scale=160:240,pad=320:240" : "scale=320:120,pad=320:240");
        const int w = type == 1 ? kW / 2 : kW;
        const int h = type == 2 ? kH / 2 : kH;
        const int rx = type == 1 ? kW / 2 : 0;
        const int ry = type == 2 ? kH / 2 : 0;
        // Leave out the borders that the views blacken.
        const int bx = 24;
        EXPECT_GT(meanDifference(made, frame, bx, 0, made, frame, rx + bx, ry, w - 2 * bx, h), 10.0);
        // While the picture moves, the left eye sees the frame before (the engine's motion parallax).
        const double left = std::min(meanDifference(made, frame, bx, 0, squeezed, frame - 1, bx, 0, w - 2 * bx, h),
                                     meanDifference(made, frame, bx, 0, squeezed, frame, bx, 0, w - 2 * bx, h));
        EXPECT_LT(left, 6.0);
    }
    EXPECT_EQ(filesIn(out.path()).size(), 3) << "no temporary file is left";
}

// A trimmed 3D conversion keeps picture and sound on the same stretch.
TEST_F(StereoConvert, TrimmedPictureStartsWhereTheSoundStarts)
{
    auto item = stereoItem(1);
    item->addTrimSection(TrimSection::create(1.0, 0.8));
    const auto task = convert(item, QStringLiteral("trimmed.mp4"));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    const auto info = probe(task->outputFile());
    EXPECT_NEAR(info->duration, 0.8, 0.1);
    const Pictures made = decode(task->outputFile(), kW, kH, false);
    EXPECT_EQ(made.count(), 20);
    const Pictures squeezed = decode(depthClip(), kW, kH, false, "scale=160:240,pad=320:240");
    // The first picture is the source's at 1 s (frame 25), not its first.
    const double atStart = meanDifference(made, 0, 16, 0, squeezed, 0, 16, 0, 128, kH);
    const double atTrim = meanDifference(made, 0, 16, 0, squeezed, 25, 16, 0, 128, kH);
    EXPECT_LT(atTrim, atStart);
}

// A transport stream with one key frame in 10 s: a seek there lands on a packet by its time and the
// decoder waits for the next key frame, so a stretch with none before its end lost all of its picture.
// The stretch from 4 s to 6 s is read from a point whose key frame lies before it.
TEST_F(StereoConvert, TrimOfATransportStreamWithFarApartKeyFramesKeepsItsPictures)
{
    const QString source = QString::fromStdString(TestMedia::cached("stereo-long-gop.ts", [](const std::string &tmp) {
        return TestMedia::ffmpeg({"-f",   "lavfi",   "-i",           "testsrc2=size=320x240:rate=25:duration=12",
                                  "-f",   "lavfi",   "-i",           "sine=duration=12",
                                  "-c:v", "libx264", "-preset",      "ultrafast",
                                  "-g",   "250",     "-x264-params", "scenecut=0",
                                  "-c:a", "aac",     "-f",           "mpegts"},
                                 tmp);
    }));
    ASSERT_FALSE(source.isEmpty());
    auto item = stereoItem(1, source);
    item->addTrimSection(TrimSection::create(4.0, 2.0));
    const auto task = convert(item, QStringLiteral("long-gop.mp4"));
    ASSERT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
    const Pictures made = decode(task->outputFile(), kW, kH, false);
    ASSERT_NEAR(made.count(), 50, 1); // the 3D chain's rate step may end a frame early
    const Pictures squeezed = decode(source, kW, kH, false, "scale=160:240,pad=320:240");
    // The first picture is the source's at 4 s (frame 100), the last the one before 6 s, not pictures 10 frames away.
    EXPECT_LT(meanDifference(made, 0, 16, 0, squeezed, 100, 16, 0, 128, kH),
              meanDifference(made, 0, 16, 0, squeezed, 90, 16, 0, 128, kH));
    EXPECT_LT(meanDifference(made, made.count() - 1, 16, 0, squeezed, 99 + made.count(), 16, 0, 128, kH),
              meanDifference(made, made.count() - 1, 16, 0, squeezed, 110 + made.count(), 16, 0, 128, kH));
}

// Paused, the feeder waits on the full pipe; cancelled then, it ends with the worker and nothing stays.
TEST_F(StereoConvert, CancelWhilePausedLeavesNoOutputAndNoProcess)
{
    auto item = stereoItem(1, longClip());
    auto &p = *item->encodeParam();
    p.VideoParam.VideoWidth = 1280;
    p.VideoParam.VideoHeight = 720;
    auto task = std::dynamic_pointer_cast<FFmpegConvertTask>(
        QelTranscodeKit::createConvertTask(item, out.filePath(QStringLiteral("cancelled.mp4")), &spy));
    ASSERT_TRUE(task);
    task->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task->dvdBytesFed() > 0 || task->isStop(); }, 60000));
    ASSERT_FALSE(task->isStop()) << task->failureReason().toStdString();
    task->pause();
    ASSERT_EQ(task->state(), IM_ConvertTask::Paused);
    QTest::qWait(300);
    const auto fed = task->dvdBytesFed();
    QTest::qWait(300);
    EXPECT_EQ(task->dvdBytesFed(), fed) << "a paused worker stops the feeding";
    task->syncCancel();
    EXPECT_EQ(task->state(), IM_ConvertTask::Cancelled);
    EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(task->isFeedingDVD());
    EXPECT_EQ(ffmpegChildren(), 0);
    task.reset();
    // A feeder still inside a read is joined off the main thread and goes a moment later; it must go.
    EXPECT_TRUE(QTest::qWaitFor([] { return StereoFrameFeeder::instanceCount() == 0; }, 5000))
        << StereoFrameFeeder::instanceCount();
}

// A picture that could not be made to the end fails the task: never a shorter or 2D file as success.
TEST_F(StereoConvert, FeederFailureFailsTheTask)
{
    StereoFrameFeeder::setFailAfterFramesForTesting(5);
    const auto task = convert(stereoItem(0), QStringLiteral("failed.mp4"));
    EXPECT_EQ(task->state(), IM_ConvertTask::Failed);
    EXPECT_TRUE(task->failureReason().contains(QStringLiteral("after frame 5"))) << task->failureReason().toStdString();
    EXPECT_TRUE(filesIn(out.path()).isEmpty()) << filesIn(out.path()).join(QLatin1Char(',')).toStdString();
}

// The picture chain runs before the 3D step: a chosen text subtitle is drawn into the views.
TEST_F(StereoConvert, ChosenTextSubtitleIsBurntIntoTheViews)
{
    const auto convertWith = [&](bool subtitle) {
        auto item = stereoItem(1, mkvWithSubtitles());
        if (subtitle) {
            item->setUseExternalSubtitle(false);
            item->setIndexOfSelectedSubtitle(0);
            item->setValue(QStringLiteral("isNoSubtitleKey"), false);
        }
        const auto task = convert(item, subtitle ? QStringLiteral("burnt.mp4") : QStringLiteral("plain.mp4"));
        EXPECT_EQ(task->state(), IM_ConvertTask::Succeeded) << task->failureReason().toStdString();
        return decode(task->outputFile(), kW, kH, false);
    };
    const Pictures plain = convertWith(false);
    const Pictures burnt = convertWith(true);
    ASSERT_GE(plain.count(), 5);
    ASSERT_EQ(burnt.count(), plain.count());
    int changed = 0; // the text is shown all along the short clip
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            changed += std::abs(plain.at(3, x, y) - burnt.at(3, x, y)) > 60;
    EXPECT_GT(changed, 100);
}
