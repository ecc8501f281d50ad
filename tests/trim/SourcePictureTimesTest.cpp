// The times a source's pictures start at, read from its file for the trim window's frame steps: on the
// time line (from the first picture shown), every picture once and in order, whatever the container's
// clock, and none where a picture's time would be a guess.
#include "SourcePictureTimes.h"
#include "IM_MediaItem.h"
#include "LongGopClips.h"
#include "MediaProbe.h"
#include "TestMedia.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Shape
{
    const char *name;
    std::function<std::string()> make;
    // The pictures expected: frame numbers of a clip at `rate` whose picture n starts at n / rate on
    // its own clock, the first of them on the time line's start; empty: none read.
    std::vector<int> frames;
    double rate = 25;
};

std::vector<int> range(int first, int count)
{
    std::vector<int> frames;
    for (int n = first; n < first + count; ++n)
        frames.push_back(n);
    return frames;
}

// 30 fps with the odd frames from 15 to 36 left out (15 fps there), 2 s.
std::vector<int> slowerStretch()
{
    std::vector<int> frames;
    for (int n = 0; n < 60; ++n) {
        if (!(n >= 15 && n <= 36 && n % 2 == 1))
            frames.push_back(n);
    }
    return frames;
}

std::string variableRateMp4()
{
    return TestMedia::cachedFfmpeg("vfr_stretch_h264.mp4",
                                   {"-f", "lavfi", "-i",
                                    "color=c=gray:s=160x120:r=30:d=2,format=yuv420p,"
                                    "geq=lum='16+6*if(lt(X,W/2),mod(N,32),floor(N/32))':cb=128:cr=128,"
                                    "select='not(between(n\\,15\\,36)*mod(n\\,2))'",
                                    "-fps_mode", "vfr", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "10"});
}

// Cut by a stream copy half a second in, between key frames: the file holds the pictures from the key
// frame before, and its edit list shows them from frame 13 on.
std::string editListMp4()
{
    const std::string source = TestMedia::numberedClipWithClockAt(".mp4", 0, 2);
    return TestMedia::cached("numbered_edit_list.mp4", [&](const std::string &tmp) {
        return TestMedia::ffmpeg({"-ss", "0.5", "-i", source, "-c", "copy", "-f", "mp4"}, tmp);
    });
}

const Shape kShapes[] = {
    {"a variable rate in MP4", variableRateMp4, slowerStretch(), 30},
    {"Matroska whose clock starts 30 s in", [] { return TestMedia::numberedClipWithClockAt(".mkv", 30); },
     range(0, 100)},
    {"MP4 whose edit list hides its first pictures", editListMp4, range(13, 37)},
    {"a transport stream whose clock wraps",
     [] { return LongGopClips::path(LongGopClips::Kind::WrappedH264Ts).toStdString(); }, range(0, 300)},
    // Its B-pictures carry no times of their own: the steps go by its rate.
    {"an MPEG-2 program stream", [] { return LongGopClips::path(LongGopClips::Kind::Mpeg2Ps).toStdString(); }, {}},
};

} // namespace

TEST(SourcePictureTimes, EveryPictureShownOnceOnTheTimeLine)
{
    for (const Shape &shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const QString path = QString::fromStdString(shape.make());
        const ZQMediaFileInfoPtr info = MediaProbe::probeFile(path);
        ASSERT_TRUE(info && !info->programInfos.isEmpty());
        const IM_MediaItemPtr item = IM_MediaItem::create(info->programInfos.first(), info);
        ASSERT_TRUE(item->selectedVideoStreamInfo());
        SourcePictureTimes::Request request;
        request.path = path;
        request.streamIndex = item->selectedVideoStreamInfo()->index;
        request.fileStart = info->startTime;
        request.frameRate = item->mediaInfo().frameRate;
        const std::vector<double> starts = SourcePictureTimes::read(request, {});
        std::vector<double> expected;
        for (const int n : shape.frames)
            expected.push_back((n - shape.frames.front()) / shape.rate);
        ASSERT_EQ(starts.size(), expected.size());
        for (std::size_t k = 0; k < starts.size(); ++k)
            ASSERT_NEAR(starts[k], expected[k], 2e-5) << "picture " << k;
    }
}

// A file read before and changed since (another clip saved under its name) is read again.
TEST(SourcePictureTimes, AFileChangedSinceIsReadAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("clip.mp4"));
    const auto readOf = [&](const std::string &from) {
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QString::fromStdString(from), path));
        const ZQMediaFileInfoPtr info = MediaProbe::probeFile(path);
        SourcePictureTimes::Request request;
        request.path = path;
        request.fileStart = info ? info->startTime : 0;
        return SourcePictureTimes::read(request, {});
    };
    EXPECT_EQ(readOf(variableRateMp4()).size(), slowerStretch().size());
    EXPECT_EQ(readOf(TestMedia::numberedClipWithClockAt(".mp4", 0, 2)).size(), 50U);
}

// A window closed before the reading ends stops it.
TEST(SourcePictureTimes, AStoppedReadingReadsNothing)
{
    SourcePictureTimes::Request request;
    request.path = LongGopClips::path(LongGopClips::Kind::Mpeg2Ps);
    const auto stop = std::make_shared<std::atomic<bool>>(true);
    EXPECT_TRUE(SourcePictureTimes::read(request, stop).empty());
}
