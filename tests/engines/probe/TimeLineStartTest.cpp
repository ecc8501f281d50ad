// Where an item's time line starts: at the first picture of the picture stream the item shows, however
// far its sound runs ahead of it, and whatever other picture stream starts before it.
#include "IM_MediaItem.h"
#include "MediaProbe.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named: the test programs are built in batches of files, whose unnamed namespaces are one.
namespace time_line_start {

using Args = std::vector<std::string>;

Args operator+(Args a, const Args &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 2 s of 160x120 pictures at 25 fps.
Args pictures(double delay)
{
    return {"-itsoffset", std::to_string(delay), "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2"};
}

Args sound(double delay, double seconds)
{
    return {"-itsoffset", std::to_string(delay),
            "-f",         "lavfi",
            "-i",         "sine=sample_rate=48000:duration=" + std::to_string(seconds)};
}

const Args kCoding {"-c:v",     "libx264", "-preset", "ultrafast", "-g",   "25",
                    "-pix_fmt", "yuv420p", "-c:a",    "aac",       "-b:a", "32k"};

// A transport stream whose picture comes in `delay` seconds after its sound (which runs on with it).
std::string latePicture(int delay)
{
    return TestMedia::cachedFfmpeg("timeline-picture-" + std::to_string(delay) + "s-late.ts",
                                   pictures(delay) + sound(0, delay + 2) + Args {"-map", "0:v", "-map", "1:a"} + kCoding
                                       + Args {"-f", "mpegts"});
}

// The same as a program stream (MPEG-2 and MP2), each picture kept at its own time.
std::string latePictureProgramStream(int delay)
{
    return TestMedia::cachedFfmpeg("timeline-picture-" + std::to_string(delay) + "s-late.vob",
                                   pictures(delay) + sound(0, delay + 2)
                                       + Args {"-map", "0:v", "-map", "1:a", "-c:v", "mpeg2video", "-c:a", "mp2",
                                               "-fps_mode", "passthrough", "-f", "vob"});
}

// The picture and its sound from 1 s on, and behind them a second small picture stream (a thumbnail
// track, not marked as a cover) from 0.
std::string earlierSecondPicture(const std::string &extension)
{
    return TestMedia::cachedFfmpeg("timeline-second-picture-ahead" + extension,
                                   pictures(1) + sound(1, 2)
                                       + Args {"-f", "lavfi", "-i", "color=c=red:size=32x32:rate=5:duration=3", "-map",
                                               "0:v", "-map", "2:v", "-map", "1:a"}
                                       + kCoding);
}

struct Shape
{
    const char *name;
    std::string (*make)();
    double leadIn; // how far the picture starts after the file's earliest timestamp
};

// The file of a shape probed: its one item shows the picture, and its time line runs from that picture.
void expectTimeLineOfThePicture(const Shape &shape)
{
    const QString path = QString::fromStdString(shape.make());
    MediaProbe::ProbeError error = MediaProbe::ProbeError::None;
    const auto info = MediaProbe::probeFile(path, {}, &error);
    ASSERT_TRUE(info) << MediaProbe::errorText(error).toStdString();
    const auto items = MediaProbe::itemsForFile(info);
    ASSERT_EQ(items.size(), 1);
    const IM_MediaItem &item = *items.first();
    // The picture is found, with its size: the item is no sound file, nor one whose picture is unreadable.
    ASSERT_TRUE(item.hasVideo());
    EXPECT_FALSE(item.hasOnlyUnreadableVideo());
    EXPECT_EQ(item.width(), 160);
    EXPECT_EQ(item.height(), 120);
    // The time line starts at its first picture (an AAC priming or an H.264 delay moves it a frame
    // at most) and runs as long as the picture.
    EXPECT_NEAR(info->leadIn, shape.leadIn, 0.05);
    EXPECT_NEAR(item.length(), 2.0, 0.1);
    ASSERT_NE(item.selectedVideoStreamInfo(), nullptr);
    EXPECT_EQ(item.selectedVideoStreamInfo()->videoSrcInfo.width, 160);
}

TEST(TimeLineStart, StartsAtTheFirstPictureOfTheStreamTheItemShows)
{
    const Shape shapes[] = {
        {"TS, picture 4 s after the sound", [] { return latePicture(4); }, 4},
        {"TS, picture 8 s after the sound", [] { return latePicture(8); }, 8},
        {"TS, picture 20 s after the sound", [] { return latePicture(20); }, 20},
        {"TS, picture 60 s after the sound", [] { return latePicture(60); }, 60},
        {"VOB, picture 20 s after the sound", [] { return latePictureProgramStream(20); }, 20},
        {"MKV, a second picture stream 1 s ahead", [] { return earlierSecondPicture(".mkv"); }, 1},
        {"TS, a second picture stream 1 s ahead", [] { return earlierSecondPicture(".ts"); }, 1},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        expectTimeLineOfThePicture(shape);
    }
}

} // namespace time_line_start
