#include "GifEncoder.h"

#include "GifMillTestMedia.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace GifMillTestMedia;

namespace {

// A smooth picture: a hue sweep over a vertical gradient, with a white box at (boxX, boxY).
RgbaImage picture(int w, int h, int boxX, int boxY)
{
    RgbaImage image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t *p = image.row(y) + x * 4;
            p[0] = static_cast<std::uint8_t>(255 * x / (w - 1));
            p[1] = static_cast<std::uint8_t>(255 * y / (h - 1));
            p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.05));
            p[3] = 255;
            if (x >= boxX && x < boxX + 10 && y >= boxY && y < boxY + 10)
                p[0] = p[1] = p[2] = 255;
        }
    }
    return image;
}

GifInfo encodeAndRead(std::vector<RgbaImage> frames, int delay)
{
    std::string error;
    const auto bytes = GifEncoder::encode(std::move(frames), delay, &error);
    EXPECT_TRUE(bytes) << error;
    if (!bytes)
        return {};
    const std::string path = TempHome::path() + "/encoded.gif";
    writeFile(path, std::string(bytes->begin(), bytes->end()));
    return readGif(path);
}

} // namespace

TEST(GifEncoder, LoopsForeverWithOneColourMapAndStoresOnlyWhatChanged)
{
    const std::vector<RgbaImage> frames
        = {picture(160, 120, 10, 10), picture(160, 120, 10, 10), picture(160, 120, 60, 40), picture(160, 120, 100, 90)};
    const GifInfo gif = encodeAndRead(frames, 25);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.width, 160);
    EXPECT_EQ(gif.height, 120);
    EXPECT_TRUE(gif.globalColorMap);
    EXPECT_EQ(gif.loopCount, 0);
    EXPECT_EQ(gif.delays, (std::vector<int> {25, 25, 25, 25}));
    ASSERT_EQ(gif.frames.size(), 4u);

    // The first frame covers the canvas; later ones only the area around the moving box.
    EXPECT_EQ(gif.frameWidths[0], 160);
    EXPECT_EQ(gif.frameHeights[0], 120);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_LT(gif.frameWidths[i] * gif.frameHeights[i], 160 * 120 / 2) << "frame " << i;

    // What a viewer shows stays close to the source, also where later frames left pixels unchanged.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_GT(psnr(gif.frames[i], frames[i]), 30.0) << "frame " << i;
}

TEST(GifEncoder, FitsOtherSizesIntoTheFirstAndFlattensTransparency)
{
    RgbaImage wide = picture(200, 50, 0, 0);
    RgbaImage translucent(80, 80);
    for (std::size_t i = 0; i < translucent.pixels.size(); i += 4) {
        translucent.pixels[i] = 255;
        translucent.pixels[i + 3] = 128; // half-covered red
    }
    const GifInfo gif = encodeAndRead({translucent, wide}, 30);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.width, 80);
    EXPECT_EQ(gif.height, 80);
    ASSERT_EQ(gif.frames.size(), 2u);

    const std::uint8_t *centre = gif.frames[0].row(40) + 40 * 4;
    EXPECT_NEAR(centre[0], 128, 6); // red at half strength over black
    EXPECT_LT(centre[1], 6);
    // The 200x50 picture becomes 80x20, centred: black bands above and below.
    const std::uint8_t *top = gif.frames[1].row(5) + 40 * 4;
    EXPECT_LT(top[0] + top[1] + top[2], 15);
    const std::uint8_t *middle = gif.frames[1].row(40) + 79 * 4;
    EXPECT_GT(middle[0], 200); // the red end of the sweep
}

TEST(GifEncoder, StillPictureAndNothing)
{
    const GifInfo single = encodeAndRead({picture(32, 32, 0, 0)}, 100);
    ASSERT_TRUE(single.ok);
    EXPECT_EQ(single.frames.size(), 1u);
    EXPECT_EQ(single.delays, std::vector<int> {100});

    std::string error;
    EXPECT_FALSE(GifEncoder::encode({}, 30, &error));
    EXPECT_FALSE(GifEncoder::encode({RgbaImage()}, 30, &error));
}
