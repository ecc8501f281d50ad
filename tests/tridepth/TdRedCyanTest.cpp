/*
 * Checks the red-cyan composer, which joins two I420 eye pictures into one anaglyph, written as
 * BGR or I420. A test builds a memory pool, creates the buffers in it, fills both eyes through the
 * plane pointers and strides that the buffers expose, and then generates output from them.
 * Expected pixels are recomputed here with integer colour formulas, so a change in rounding shows
 * up as a failure.
 */
#include "TdRedCyan.h"
#include "TdMem.h"

#include "TdTestFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Owns the memory that the manager hands out, so it must outlive buffers created from it. The
// manager is built from the memory pointer, which is why the memory is declared first.
struct Pool
{
    std::unique_ptr<uint8_t[]> memory;
    void *manager;
    explicit Pool(int64_t size)
        : memory(new uint8_t[size_t(size)])
        , manager(ZQ_TriD_MMemMgrCreate(memory.get(), size))
    {
    }
};

// Copies row by row because the buffers' strides can be longer than the picture: a width of 30 has
// a luma stride of 32. Chroma planes have half the width and height.
void fillEye(RedCyanBuf *rc, bool left, const I420 &f)
{
    uint8_t **planes = left ? zqTriD_RC_LeftBuf(rc) : zqTriD_RC_RightBuf(rc);
    int64_t *strides = left ? zqTriD_RC_LeftStrides(rc) : zqTriD_RC_RightStrides(rc);
    for (int64_t y = 0; y < f.height(); ++y)
        std::memcpy(planes[0] + y * strides[0], &f.y.at(0, y), size_t(f.width()));
    for (int64_t y = 0; y < f.height() / 2; ++y) {
        std::memcpy(planes[1] + y * strides[1], &f.u.at(0, y), size_t(f.width() / 2));
        std::memcpy(planes[2] + y * strides[2], &f.v.at(0, y), size_t(f.width() / 2));
    }
}

int clip(int v)
{
    return std::clamp(v, 0, 255);
}

} // namespace

TEST(TriDRedCyan, SizesAndCreation)
{
    EXPECT_EQ(zqTriD_RC_MemSize(1920, 1080), 12 * 540 * 960 + 184);
    // Per eye, luma takes four times the bytes of one chroma plane, and U and V add two, so two
    // eyes make 12. A chroma row of 5 bytes is padded to 8. Odd sizes give 0.
    EXPECT_EQ(zqTriD_RC_MemSize(10, 10), 12 * 5 * 8 + 184) << "chroma rows rounded up to four bytes";
    EXPECT_EQ(zqTriD_RC_MemSize(11, 10), 0);
    EXPECT_EQ(zqTriD_RC_MemSize(10, 9), 0);

    Pool pool(zqTriD_RC_MemSize(30, 20) + 256);
    EXPECT_EQ(zqTriD_RC_BufCreate(nullptr, 30, 20), nullptr) << "the buffers live in a pool";
    EXPECT_EQ(zqTriD_RC_BufCreate(pool.manager, 31, 20), nullptr);
    RedCyanBuf *rc = zqTriD_RC_BufCreate(pool.manager, 30, 20);
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(zqTriD_RC_LeftStrides(rc)[0], 32);
    EXPECT_EQ(zqTriD_RC_LeftStrides(rc)[1], 16);
    // The planes lie back to back: the right eye's luma begins just after the left eye's V plane
    // of 10 rows of 16 bytes.
    EXPECT_EQ(zqTriD_RC_RightBuf(rc)[0], zqTriD_RC_LeftBuf(rc)[2] + 16 * 10);
    zqTriD_RC_BufRelease(&rc);
    EXPECT_EQ(rc, nullptr);
    EXPECT_EQ(zqTriD_RC_LeftBuf(nullptr), nullptr);
    EXPECT_EQ(RedCyanBuffer.width, 0);
}

TEST(TriDRedCyan, GreyStaysGreyAndABlackRightEyeRemovesGreenAndBlue)
{
    Pool pool(zqTriD_RC_MemSize(8, 4) + 256);
    RedCyanBuf *rc = zqTriD_RC_BufCreate(pool.manager, 8, 4);
    ASSERT_NE(rc, nullptr);
    // Luma 126 gives (298 x 126 - 4640) >> 8 = 128 for blue, and the other channels agree. On the
    // way back, (220 x 128 + 128) >> 8 = 110, plus 16, is 126 again.
    I420 grey(8, 4, 0, 126, 128);
    fillEye(rc, true, grey);
    fillEye(rc, false, grey);
    Plane bgr(24, 4);
    ASSERT_EQ(zqTriD_RC_GenRC_bgr(rc, bgr.data(), bgr.stride), 0);
    for (uint8_t b : bgr.bytes)
        ASSERT_EQ(b, 128);
    I420 out(8, 4);
    ASSERT_EQ(zqTriD_RC_GenRC_i420(rc, out.planes, out.strides), 0);
    for (uint8_t b : out.y.bytes)
        ASSERT_EQ(b, 126);
    for (uint8_t b : out.u.bytes)
        ASSERT_EQ(b, 128);
    for (uint8_t b : out.v.bytes)
        ASSERT_EQ(b, 128);

    I420 left(8, 4);
    left.randomise(4);
    // Luma 16 with neutral chroma is video black: (298 x 16 - 4640) >> 8 = 0.
    I420 black(8, 4, 0, 16, 128);
    fillEye(rc, true, left);
    fillEye(rc, false, black);
    ASSERT_EQ(zqTriD_RC_GenRC_bgr(rc, bgr.data(), bgr.stride), 0);
    for (int64_t y = 0; y < 4; ++y)
        for (int64_t x = 0; x < 8; ++x) {
            EXPECT_EQ(bgr.at(3 * x, y), 0);
            EXPECT_EQ(bgr.at(3 * x + 1, y), 0);
        }
}

TEST(TriDRedCyan, EveryPixelTakesRedFromTheLeftEyeAndChromaFromTheBlockCorner)
{
    const int64_t w = 1100, h = 6; // rows are composed in chunks: three of them here, the last one short
    Pool pool(zqTriD_RC_MemSize(w, h) + 256);
    RedCyanBuf *rc = zqTriD_RC_BufCreate(pool.manager, w, h);
    ASSERT_NE(rc, nullptr);
    I420 left(w, h), right(w, h);
    left.randomise(1);
    right.randomise(2);
    fillEye(rc, true, left);
    fillEye(rc, false, right);
    Plane bgr(3 * w + 5, h); // a stride longer than the row
    I420 out(w, h);
    ASSERT_EQ(zqTriD_RC_GenRC_bgr(rc, bgr.data(), bgr.stride), 0);
    ASSERT_EQ(zqTriD_RC_GenRC_i420(rc, out.planes, out.strides), 0);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const int yl = left.y.at(x, y), vl = left.v.at(x / 2, y / 2);
            const int yr = right.y.at(x, y), ur = right.u.at(x / 2, y / 2), vr = right.v.at(x / 2, y / 2);
            // The constants fold in the offsets and the rounding: 298 x 16 + 409 x 128 - 128 =
            // 56992. Only red reads the left eye.
            const int r = clip((298 * yl + 409 * vl - 56992) >> 8);
            const int g = clip((298 * yr - 100 * (ur - 128) - 208 * vr + 21984) >> 8);
            const int b = clip((298 * yr + 516 * (ur - 128) - 4640) >> 8);
            ASSERT_EQ(bgr.at(3 * x, y), b);
            ASSERT_EQ(bgr.at(3 * x + 1, y), g);
            ASSERT_EQ(bgr.at(3 * x + 2, y), r);
            ASSERT_EQ(out.y.at(x, y), ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
            // Output chroma comes from the top-left pixel of each 2 x 2 block, not from an average
            // of the four.
            if (x % 2 == 0 && y % 2 == 0) {
                ASSERT_EQ(out.u.at(x / 2, y / 2), ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
                ASSERT_EQ(out.v.at(x / 2, y / 2), ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
            }
        }
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 3 * w; x < bgr.stride; ++x)
            ASSERT_EQ(bgr.at(x, y), 0) << "nothing is written past a row";
    EXPECT_EQ(zqTriD_RC_GenRC_bgr(rc, bgr.data(), 3 * w - 1), 2);
    EXPECT_EQ(zqTriD_RC_GenRC_bgr(nullptr, bgr.data(), bgr.stride), 2);
}
