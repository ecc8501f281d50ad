/*
 * Checks the ffmpeg command lines that ConvertArgumentBuilder makes from a media item and a set of
 * options; the jobs are inspected, not run. Helpers create items from small clips and give them a
 * format by number, build turns an item into a job, and the tests look up single option values in
 * its argument list. The format catalogue and the encoder capabilities are shared by the whole
 * process, so whatever a test installs has to be taken out again. The last test covers the step
 * that lowers an item's audio rate in place when converting to a target size.
 */
#include "ConvertArgumentBuilder.h"
#include "EncFormatMgr.h"
#include "FFmpegCapabilities.h"
#include "FourCC.h"
#include "LosslessDecision.h"
#include "TargetSizeConvertTask.h"
#include "TranscodeTestSupport.h"
#include "TrimSection.h"

#include <gtest/gtest.h>

using namespace TranscodeTestSupport;

namespace {

// The fixed tag makes the temporary file name predictable. The flag sets httpMp4Repair, which for
// an MP4 output shows up as -movflags +faststart.
ConvertOptions options(bool repair = false)
{
    ConvertOptions o;
    o.httpMp4Repair = repair;
    o.tag = QStringLiteral("t1");
    return o;
}

// Gives the argument that follows the first occurrence of an option, or an empty string when the
// option is absent or comes last. Later occurrences of the same option are not seen.
QString after(const QStringList &args, const QString &option)
{
    const auto i = args.indexOf(option);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

// Installs the format catalogue, from which the tests pick formats by number, and clears the
// shared manager afterwards so that the catalogue does not reach other tests.
class ArgumentBuilder : public ::testing::Test
{
protected:
    void SetUp() override { installCatalogue(); }
    void TearDown() override { EncFormatMgr::installSharedManagerForTesting(nullptr); }
};

} // namespace

TEST_F(ArgumentBuilder, TemporaryNameIsHiddenBesideTheOutput)
{
    // The name gains a leading dot, which hides it on Unix systems, then the tag and .part. The
    // extension stays last, and different tags keep two jobs for the same output apart.
    EXPECT_EQ(ConvertArgumentBuilder::temporaryPathFor(QStringLiteral("/a/b/my clip.mp4"), QStringLiteral("x9")),
              QStringLiteral("/a/b/.my clip.x9.part.mp4"));
    EXPECT_EQ(ConvertArgumentBuilder::rateText(29.97002997), QStringLiteral("30000/1001"));
    // 30000/1001 is about 29.97003, so 29.971 is off by roughly 0.001 and still becomes the exact
    // fraction. 12.5 is near no such rate and stays a decimal.
    EXPECT_EQ(ConvertArgumentBuilder::rateText(29.971), QStringLiteral("30000/1001"));
    EXPECT_EQ(ConvertArgumentBuilder::rateText(25), QStringLiteral("25"));
    EXPECT_EQ(ConvertArgumentBuilder::rateText(12.5), QStringLiteral("12.5"));
}

TEST_F(ArgumentBuilder, EncodingJob)
{
    auto item = itemWithFormat(clip(), 49); // HD MP4: 1920x1080 H.264 8 Mbit/s
    ASSERT_TRUE(item);
    // Spaces, quotes and a semicolon have to come through unchanged: the arguments are a list, so
    // nothing in the path is quoted or escaped.
    const QString output = QStringLiteral("/out/it's a \"clip\"; rm -rf.mp4");
    const auto job = ConvertArgumentBuilder::build(*item, output, options(true));
    ASSERT_TRUE(job.isValid()) << job.error.toStdString();
    const auto &args = job.arguments;
    // ffmpeg takes the output as a bare last argument, and here that is the temporary file, not
    // the path the caller asked for.
    EXPECT_EQ(args.last(), job.temporaryOutput);
    EXPECT_EQ(job.temporaryOutput, ConvertArgumentBuilder::temporaryPathFor(output, QStringLiteral("t1")));
    // Sends progress as key=value lines to standard output, while -nostats turns off the usual
    // status line.
    EXPECT_EQ(after(args, QStringLiteral("-progress")), QStringLiteral("pipe:1"));
    EXPECT_TRUE(args.contains(QStringLiteral("-nostats")));
    EXPECT_EQ(after(args, QStringLiteral("-i")), item->mediaPath());
    EXPECT_EQ(after(args, QStringLiteral("-c:v")), QStringLiteral("libx264"));
    EXPECT_EQ(after(args, QStringLiteral("-preset")), QStringLiteral("ultrafast"));
    EXPECT_EQ(after(args, QStringLiteral("-b:v")), QStringLiteral("8000000"));
    EXPECT_TRUE(after(args, QStringLiteral("-vf")).contains(QStringLiteral("scale=1920:1080")));
    // The :0 limits the option to the first audio stream of the output.
    EXPECT_EQ(after(args, QStringLiteral("-c:a:0")), QStringLiteral("aac"));
    EXPECT_EQ(after(args, QStringLiteral("-ar:a:0")), QStringLiteral("44100"));
    EXPECT_EQ(after(args, QStringLiteral("-movflags")), QStringLiteral("+faststart"));
    EXPECT_EQ(after(args, QStringLiteral("-f")), QStringLiteral("mp4"));
    EXPECT_NEAR(job.duration, 1.0, 0.05);
    EXPECT_FALSE(job.videoCopied);

    // Moving the index only applies to MP4-style containers.
    auto mkv = itemWithFormat(clip(), 58);
    const auto mkvJob = ConvertArgumentBuilder::build(*mkv, QStringLiteral("/out/x.mkv"), options(true));
    EXPECT_FALSE(mkvJob.arguments.contains(QStringLiteral("-movflags")));
    EXPECT_EQ(after(mkvJob.arguments, QStringLiteral("-f")), QStringLiteral("matroska"));
}

TEST_F(ArgumentBuilder, CopyJobAfterTheDecision)
{
    auto item = itemWithFormat(clip(), 57);
    ASSERT_TRUE(LosslessDecision::isMediaItemLossless(*item, true));
    const auto job = ConvertArgumentBuilder::build(*item, QStringLiteral("/out/x.mkv"), options());
    ASSERT_TRUE(job.isValid());
    EXPECT_TRUE(job.videoCopied);
    EXPECT_TRUE(job.audioCopied);
    EXPECT_EQ(after(job.arguments, QStringLiteral("-c:v")), QStringLiteral("copy"));
    EXPECT_EQ(after(job.arguments, QStringLiteral("-c:a:0")), QStringLiteral("copy"));
    // ffmpeg cannot filter a stream that it copies, so a copy job must carry no filter chain.
    EXPECT_FALSE(job.arguments.contains(QStringLiteral("-vf")));
}

TEST_F(ArgumentBuilder, TrimSectionsBecomeOnePiecePerSection)
{
    auto item = itemWithFormat(twoSecondClip(), 47);
    // The second value is a length, not an end: these sections run from 0 to 0.5 s and from 1.0 to
    // 1.5 s.
    item->addTrimSection(TrimSection::create(0.0, 0.5));
    item->addTrimSection(TrimSection::create(1.0, 0.5));
    const auto job = ConvertArgumentBuilder::build(*item, QStringLiteral("/out/x.mp4"), options());
    ASSERT_TRUE(job.isValid()) << job.error.toStdString();
    // Picture and sound both copy: the sections travel through the cut picture's pipe alone.
    EXPECT_EQ(job.arguments.count(QStringLiteral("-i")), 1);
    EXPECT_TRUE(job.smartCut);
    // Both sections come from one source, so they share a single input entry.
    ASSERT_EQ(job.smartCutInputs.size(), 1);
    EXPECT_EQ(job.smartCutInputs.first().sections.size(), 2);
    // The output lasts as long as the sections together, 0.5 + 0.5 s, and not the two seconds of
    // the source.
    EXPECT_NEAR(job.duration, 1.0, 1e-6);

    // One section is cut the same way.
    auto one = itemWithFormat(twoSecondClip(), 47);
    one->addTrimSection(TrimSection::create(0.5, 1.0));
    const auto oneJob = ConvertArgumentBuilder::build(*one, QStringLiteral("/out/x.mp4"), options());
    EXPECT_TRUE(oneJob.smartCut);
    EXPECT_TRUE(oneJob.audioCopied);
    EXPECT_EQ(oneJob.arguments.count(QStringLiteral("-i")), 1);
    ASSERT_EQ(oneJob.smartCutInputs.size(), 1);
    ASSERT_EQ(oneJob.smartCutInputs.first().sections.size(), 1);
    EXPECT_EQ(oneJob.smartCutInputs.first().sections.first().start, 0.5);
    EXPECT_EQ(oneJob.smartCutInputs.first().sections.first().length, 1.0);
    EXPECT_NEAR(oneJob.duration, 1.0, 1e-6);

    // Encoded, one section seeks in the input; its sound, copied, is read from the section's first
    // picture (the first frame at or after 0.5 s) to the picture after its last.
    ConvertOptions encoded = options();
    encoded.smartCut = false;
    const auto encodedJob = ConvertArgumentBuilder::build(*one, QStringLiteral("/out/x.mp4"), encoded);
    EXPECT_FALSE(encodedJob.smartCut);
    EXPECT_TRUE(encodedJob.audioCopied);
    // The seek may lie up to 0.04 s past the section's start, the length of one frame at 25 frames
    // per second.
    const double seek = after(encodedJob.arguments, QStringLiteral("-ss")).toDouble();
    EXPECT_GE(seek, 0.5);
    EXPECT_LT(seek, 0.54);
    // Start plus length has to reach the section's end, 0.5 + 1.0 s, again to within about a
    // frame.
    EXPECT_NEAR(seek + after(encodedJob.arguments, QStringLiteral("-t")).toDouble(), 1.5, 0.04);
    // A single section has nothing to be joined to, so no filter graph is needed.
    EXPECT_FALSE(encodedJob.arguments.contains(QStringLiteral("-filter_complex")));
}

TEST_F(ArgumentBuilder, MergeJoinsTheChildrenInOrder)
{
    auto parent = IM_MediaItem::create(itemWithFormat(clip(), 47)->mediaInfo());
    // The children alone are the inputs: the parent adds none of its own, so three children give
    // three -i options.
    for (const auto &path : {clip(), clipSized(192, 108), clipSized(128, 96)})
        parent->addChild(itemFor(path));
    const auto job = ConvertArgumentBuilder::build(*parent, QStringLiteral("/out/merged.mp4"), options());
    ASSERT_TRUE(job.isValid()) << job.error.toStdString();
    EXPECT_EQ(job.arguments.count(QStringLiteral("-i")), 3);
    // One running end time per child, measured on the joined output, so the last equals the whole
    // duration.
    ASSERT_EQ(job.sourceEnds.size(), 3);
    EXPECT_NEAR(job.sourceEnds.at(0), 1.0, 0.05);
    EXPECT_NEAR(job.sourceEnds.at(2), job.duration, 1e-9);
    const QString graph = after(job.arguments, QStringLiteral("-filter_complex"));
    // Pictures must have equal sizes to be joined, so all three are padded to 160 x 120, the size
    // of the first clip. The 192 x 108 one, fitted to a width of 160, is 90 high and needs 30 more
    // rows.
    EXPECT_EQ(graph.count(QStringLiteral("pad=160:120")), 3) << graph.toStdString();
}

TEST_F(ArgumentBuilder, AudioOnlyOutputsAndSubtitles)
{
    auto mp3 = itemWithFormat(clip(), 69);
    const auto mp3Job = ConvertArgumentBuilder::build(*mp3, QStringLiteral("/out/x.mp3"), options());
    ASSERT_TRUE(mp3Job.isValid());
    EXPECT_TRUE(mp3Job.arguments.contains(QStringLiteral("-vn")));
    EXPECT_EQ(after(mp3Job.arguments, QStringLiteral("-c:a:0")), QStringLiteral("libmp3lame"));

    auto subs = itemWithFormat(mkvWithSubtitles(), 57);
    ASSERT_TRUE(subs);
    // Two separate settings: this one keeps the subtitles inside the output, while exportSubtitle
    // below also writes them to a file of their own.
    subs->setIsKeepAllSubtitle(true);
    ConvertOptions o = options();
    o.exportSubtitle = true;
    const auto job = ConvertArgumentBuilder::build(*subs, QStringLiteral("/out/x.mkv"), o);
    ASSERT_TRUE(job.isValid());
    EXPECT_EQ(after(job.arguments, QStringLiteral("-c:s")), QStringLiteral("copy"));
    // Each pair holds the path that ffmpeg writes to and then the final name, which is the
    // output's name with another extension.
    ASSERT_EQ(job.sideFiles.size(), 1);
    EXPECT_EQ(job.sideFiles.first().second, QStringLiteral("/out/x.srt"));
    // The side file is a further ffmpeg output placed after the main one, so in this job the last
    // argument is not the temporary output.
    EXPECT_EQ(job.arguments.last(), job.sideFiles.first().first);
}

TEST_F(ArgumentBuilder, EffectiveRecordAndPictureFilters)
{
    auto item = itemWithFormat(clip(), 47); // everything automatic, the fields still 0
    // A field left at 0 takes the source's value, here 160 x 120 at 25 frames per second.
    auto p = ConvertArgumentBuilder::effectiveParam(*item);
    EXPECT_EQ(p.VideoParam.VideoWidth, 160);
    EXPECT_EQ(p.VideoParam.VideoHeight, 120);
    EXPECT_NEAR(p.VideoParam.VideoFramerate, 25, 0.01);
    // Size and rate equal the source's, so neither a scale nor an fps step appears.
    EXPECT_EQ(ConvertArgumentBuilder::videoFilterText(*item, p), QStringLiteral("format=yuv420p"));
    p.VideoParam.VideoWidth = 320;
    p.VideoParam.VideoHeight = 240;
    p.VideoParam.VideoFramerate = 30000.0 / 1001;
    const QString chain = ConvertArgumentBuilder::videoFilterText(*item, p);
    EXPECT_TRUE(chain.contains(QStringLiteral("scale=320:240")));
    EXPECT_TRUE(chain.contains(QStringLiteral("pad=320:240")));
    EXPECT_TRUE(chain.contains(QStringLiteral("fps=30000/1001")));
    // In this mode setsar=1, which marks the pixels as square, follows the scale directly; the
    // item's earlier mode also produced a pad step.
    item->setImageResizeModel(0);
    EXPECT_TRUE(ConvertArgumentBuilder::videoFilterText(*item, p).startsWith(QStringLiteral("scale=320:240,setsar=1")));

    // No parameters at all: no job, and why.
    auto bare = itemFor(clip());
    // An item without parameters is reported through isValid and the error text.
    const auto job = ConvertArgumentBuilder::build(*bare, QStringLiteral("/out/x.mp4"), options());
    EXPECT_FALSE(job.isValid());
    EXPECT_FALSE(job.error.isEmpty());
}

TEST_F(ArgumentBuilder, HardwareEncoderOnlyWhereThereIsOne)
{
    auto item = itemWithFormat(clip(), 49);
    QSet<QString> encoders {QStringLiteral("libx264"), QStringLiteral("aac"), QStringLiteral("h264_vaapi")};
    // Replaces the detected capabilities: first the set of encoders, then whether the hardware
    // device is there. The accelerated path needs both.
    FFmpegCapabilities::overrideForTesting(encoders, true);
    auto job = ConvertArgumentBuilder::build(*item, QStringLiteral("/out/x.mp4"), options());
    EXPECT_TRUE(job.accelerated);
    EXPECT_EQ(after(job.arguments, QStringLiteral("-c:v")), QStringLiteral("h264_vaapi"));
    EXPECT_TRUE(job.arguments.contains(QStringLiteral("-vaapi_device")));
    // The software filters work on frames in system memory, so the conversion to nv12 and the
    // upload to the device have to come last in the chain.
    EXPECT_TRUE(after(job.arguments, QStringLiteral("-vf")).endsWith(QStringLiteral("format=nv12,hwupload")));

    ConvertOptions noHardware = options();
    // Turns acceleration off for this job alone; the override still reports a working device.
    noHardware.accelerateDisabled = true;
    job = ConvertArgumentBuilder::build(*item, QStringLiteral("/out/x.mp4"), noHardware);
    EXPECT_FALSE(job.accelerated);
    EXPECT_EQ(after(job.arguments, QStringLiteral("-c:v")), QStringLiteral("libx264"));

    FFmpegCapabilities::overrideForTesting(encoders, false); // the encoder exists, the device does not
    job = ConvertArgumentBuilder::build(*item, QStringLiteral("/out/x.mp4"), options());
    EXPECT_FALSE(job.accelerated);
    // TearDown does not undo the override, so it is undone here. The checks above are all EXPECT,
    // which lets a failing test still reach this line; an ASSERT would return before it.
    FFmpegCapabilities::resetForTesting();
}

// VP9 is encoded in libvpx's one-pass "good" mode (its real-time mode is the least efficient per
// byte) with rows and tiles in parallel and no look-ahead (one pass makes nothing of it but delay).
// "Fast" takes the real-time mode at cpu-used 5, the good mode's 5 being slower than its 4; the fastest
// settings take real time at 8.
TEST_F(ArgumentBuilder, Vp9SpeedSettings)
{
    struct Case
    {
        int speed;
        const char *deadline;
        const char *cpuUsed;
        const char *lag; // empty: libvpx's own
    };
    // The speed numbers are not a ranking: 4 gives the slowest setting, cpu-used 2, while 2 and 3
    // give the same fastest one.
    const Case cases[] = {{0, "good", "4", "0"},
                          {1, "realtime", "5", ""},
                          {4, "good", "2", "0"},
                          {2, "realtime", "8", ""},
                          {3, "realtime", "8", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.speed);
        auto item = itemWithFormat(clipSized(1280, 720), 72); // HD WebM
        ASSERT_TRUE(item);
        item->encodeParam()->VideoParam.VideoEncodeSpeed = c.speed;
        const auto job = ConvertArgumentBuilder::build(*item, QStringLiteral("/out/x.webm"), options());
        ASSERT_TRUE(job.isValid()) << job.error.toStdString();
        EXPECT_EQ(after(job.arguments, QStringLiteral("-c:v")), QStringLiteral("libvpx-vp9"));
        EXPECT_EQ(after(job.arguments, QStringLiteral("-deadline")), QLatin1String(c.deadline));
        EXPECT_EQ(after(job.arguments, QStringLiteral("-cpu-used")), QLatin1String(c.cpuUsed));
        EXPECT_EQ(after(job.arguments, QStringLiteral("-row-mt")), QStringLiteral("1"));
        // The value is a base-2 logarithm, so 2 asks for four tile columns.
        EXPECT_EQ(after(job.arguments, QStringLiteral("-tile-columns")), QStringLiteral("2"));
        // An empty expectation means that the option must be absent, since after returns an empty
        // string for an option it does not find.
        EXPECT_EQ(after(job.arguments, QStringLiteral("-lag-in-frames")), QLatin1String(c.lag));
    }
}

// Compressing to a size never encodes the sound at more than the source carries (the bytes would be
// taken from the picture); a copied sound, or a lower rate, is left as it is.
TEST_F(ArgumentBuilder, SizedConversionCapsTheSoundAtTheSourceRate)
{
    auto item = itemWithFormat(clip(), 47);
    ASSERT_TRUE(item);
    const auto *stream = LosslessDecision::selectedAudioStream(*item);
    // Below 250000 the rounded rate stays under the 320000 asked for in the first case, so the cap
    // has something to lower. A rate of 0 would give nothing to cap by.
    ASSERT_TRUE(stream && stream->bitRate > 0 && stream->bitRate < 250000);
    // Rounds up to a whole thousand by integer division: 127345 becomes 128000, and 128000 stays
    // as it is.
    const int rounded = int((stream->bitRate + 999) / 1000 * 1000);
    struct Case
    {
        int asked;
        bool copied;
        int expected;
    };
    // A rate above the source's is lowered to it, a rate below it is kept, and a copied sound
    // keeps its 320000 because it is not encoded.
    for (const Case &c : {Case {320000, false, rounded}, Case {64000, false, 64000}, Case {320000, true, 320000}}) {
        SCOPED_TRACE(c.asked);
        // capAudioRate writes its result into this same record, so each case has to set the rate
        // again.
        item->encodeParam()->AudioParam.AudioBitrate = c.asked;
        item->mediaInfo().audioCopied = c.copied;
        TargetSizeConvertTask::capAudioRate(*item);
        EXPECT_EQ(item->encodeParam()->AudioParam.AudioBitrate, c.expected);
    }
}
