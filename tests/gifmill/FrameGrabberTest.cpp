#include "FrameGrabber.h"

#include "GifMillTestMedia.h"
#include "TempHome.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GifMillTestMedia;

TEST(FrameGrabber, GivesTheFrameShownAtEachTimeInAnyOrder)
{
    FrameGrabber grabber;
    std::string error;
    ASSERT_TRUE(grabber.open(counterVideo(), &error)) << error;
    EXPECT_NEAR(grabber.duration(), 4.0, 0.01);
    EXPECT_EQ(grabber.displayWidth(), 64);
    EXPECT_EQ(grabber.displayHeight(), 48);

    // 10 frames a second, key frames every 0.8 s: forward steps, jumps back, repeats, times between
    // frames, just before a key frame, and the last frame.
    const double times[] = {0, 0.25, 0.5, 0.75, 1.0, 0.3, 0.3, 0.79, 0.8, 3.2, 1.55, 3.99, 2.0, 0.0};
    for (double t : times) {
        const auto image = grabber.copyImageAt(t);
        ASSERT_TRUE(image) << t;
        EXPECT_EQ(frameIndexOf(*image), static_cast<int>(std::floor(t * 10 + 1e-9))) << "at " << t << " s";
    }
    // Past the end there is no picture; earlier ones are still there.
    EXPECT_FALSE(grabber.copyImageAt(4.5));
    EXPECT_TRUE(grabber.copyImageAt(1.0));
}

TEST(FrameGrabber, MatchesFfmpegsPictureAndFitsTheMaximumSize)
{
    const std::string video = TestMedia::path(TestMedia::Kind::Mp4H264Aac); // 320x240
    FrameGrabber grabber;
    ASSERT_TRUE(grabber.open(video));
    const auto full = grabber.copyImageAt(1.0);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->width, 320);
    ASSERT_EQ(full->height, 240);
    const RgbaImage reference = ffmpegFrameAt(video, 1.0, 320, 240);
    ASSERT_FALSE(reference.isNull());
    EXPECT_LT(meanDifference(*full, reference), 3.0);

    // Fitted keeping the shape: 320x240 into 100x100 is 100x75.
    grabber.setMaximumSize(100, 100);
    EXPECT_EQ(grabber.outputWidth(), 100);
    EXPECT_EQ(grabber.outputHeight(), 75);
    const auto small = grabber.copyImageAt(1.0);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 100);
    EXPECT_EQ(small->height, 75);
    // Never enlarged.
    grabber.setMaximumSize(1000, 1000);
    EXPECT_EQ(grabber.outputWidth(), 320);
}

TEST(FrameGrabber, AppliesTheDisplayRotation)
{
    const std::string video = rotatedVideo(); // stored 600x120, shown a quarter turn clockwise
    FrameGrabber grabber;
    ASSERT_TRUE(grabber.open(video));
    EXPECT_EQ(grabber.displayWidth(), 120);
    EXPECT_EQ(grabber.displayHeight(), 600);
    const auto image = grabber.copyImageAt(0.5);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 120);
    ASSERT_EQ(image->height, 600);
    const RgbaImage reference = ffmpegFrameAt(video, 0.5, 120, 600);
    ASSERT_FALSE(reference.isNull());
    EXPECT_LT(meanDifference(*image, reference), 3.0);
}

TEST(FrameGrabber, RefusesWhatIsNotAVideo)
{
    const std::string folder = TempHome::path();
    const std::string cases[] = {
        "",
        folder + "/missing.mp4",
        folder,
        writeFile(folder + "/text.mp4", "just some text, not a video\n"),
        writeFile(folder + "/http:", "x"), // a file name that looks like a URL is still a file
        TestMedia::path(TestMedia::Kind::Wav),
    };
    for (const std::string &path : cases) {
        FrameGrabber grabber;
        std::string error;
        EXPECT_FALSE(grabber.open(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        EXPECT_FALSE(grabber.copyImageAt(0)) << path;
    }
}
