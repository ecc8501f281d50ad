/*
 * Feeds a decoded clip frame by frame to the TriD engine and checks the left and right pictures it
 * gives back. The engine runs one frame behind: the first output call returns 1, later ones return
 * 2 with the stamp of the frame before, and a flush releases the last pair. Stamps must therefore
 * come out in input order with none lost or repeated.
 */
#include "tridepth.h"

#include "TdTestFrames.h"
#include "TestMedia.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

constexpr int kW = 320, kH = 240;
// I420 holds full-size luma and two quarter-size chroma planes: 76800 + 2 x 19200 = 115200 bytes.
constexpr size_t kFrameBytes = kW * kH * 3 / 2;

// One second of a test pattern with a smaller pattern moving across it, decoded to raw I420.
std::vector<uint8_t> clip()
{
    const std::string path
        = TestMedia::cachedFfmpeg("tridepth-foreground-320x240.yuv",
                                  {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i",
                                   "testsrc=size=96x96:rate=25:duration=1", "-filter_complex",
                                   "[0][1]overlay=x='10+t*180':y=120", "-f", "rawvideo", "-pix_fmt", "yuv420p"});
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

TEST(TriDClip, ADecodedClipWithAMovingForegroundGivesStereoPairsInOrder)
{
    const std::vector<uint8_t> bytes = clip();
    const size_t frames = bytes.size() / kFrameBytes;
    ASSERT_GE(frames, 20u);
    // The engine is created in this buffer, which must have the size asked for with the same
    // arguments and outlive the handle.
    std::vector<uint8_t> memory(size_t(ZQ_TriD_WholeMemSize(4, kW, kH)));
    TriDHandle *h = ZQ_TriD_CreateEngine(memory.data(), 4, kW, kH);
    ASSERT_NE(h, nullptr);
    ZQ_TriD_SetAlgo(h, 0); // depth and motion
    int64_t right = 0, left = 0;
    // These are the widths of the black margins: the left picture's first columns and the right
    // picture's last ones.
    ZQ_TriD_GetPruneSize(h, &right, &left);
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    I420 l(kW, kH), r(kW, kH);
    int32_t expected = 0;
    int differing = 0;
    auto check = [&](int result, int32_t stamp) {
        ASSERT_EQ(result, 2);
        EXPECT_EQ(stamp, expected++);
        for (int64_t y = 0; y < kH; y += 17) {
            for (int64_t x = 0; x < left; ++x)
                ASSERT_EQ(l.y.at(x, y), 0);
            for (int64_t x = kW - right; x < kW; ++x)
                ASSERT_EQ(r.y.at(x, y), 0);
            for (int64_t x = left; x < kW - right; ++x)
                differing += l.y.at(x, y) != r.y.at(x, y);
        }
    };
    for (size_t k = 0; k < frames; ++k) {
        uint8_t *base = const_cast<uint8_t *>(bytes.data()) + k * kFrameBytes;
        // U starts after 76800 bytes of luma, V at 76800 x 5 / 4 = 96000.
        uint8_t *planes[3] = {base, base + kW * kH, base + kW * kH * 5 / 4};
        const int64_t strides[3] = {kW, kW / 2, kW / 2};
        const auto stamp = int32_t(k);
        ASSERT_EQ(ZQ_TriD_InputFrame(h, &stamp, k % 4 == 0 ? 1 : 0, planes, strides), 0);
        int32_t out = -1;
        const int result = ZQ_TriD_OutputFrames(h, &out, l.planes, l.strides, r.planes, r.strides);
        if (k == 0) {
            EXPECT_EQ(result, 1);
        } else {
            check(result, out);
        }
    }
    ZQ_TriD_Flush(h);
    int32_t out = -1;
    const int last = ZQ_TriD_OutputFrames(h, &out, l.planes, l.strides, r.planes, r.strides);
    check(last, out);
    // With the held frame delivered, a further call has nothing to give and returns 0.
    EXPECT_EQ(ZQ_TriD_OutputFrames(h, &out, l.planes, l.strides, r.planes, r.strides), 0);
    EXPECT_EQ(expected, int32_t(frames));
    EXPECT_GT(differing, 100) << "the right eye is a view of its own";
    ZQ_TriD_ReleaseEngine(&h);
}
