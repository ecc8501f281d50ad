/*
 * Checks the picture routines on their own: halving, channel moves, copying, border blackening,
 * layout conversion and trimming. Most tests compute the expected samples with a plain reference
 * formula and compare them one by one, using seeded random or ramp-shaped input so that a failure
 * repeats. Filler values such as 0x11 and 200 reveal writes outside the intended samples. The
 * routines answer 0 on success and 2 when they refuse their arguments.
 */
#include "TdImageRoutines.h"

#include "TdTestFrames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reference value for halving: the sum of a 2 x 2 block divided by four and rounded down, so 1, 2,
// 2, 2 gives 7 >> 2 = 1. The sum is formed in int and cannot overflow a byte.
uint8_t halfOf(const Plane &p, int64_t x, int64_t y)
{
    return uint8_t((p.at(2 * x, 2 * y) + p.at(2 * x + 1, 2 * y) + p.at(2 * x, 2 * y + 1) + p.at(2 * x + 1, 2 * y + 1))
                   >> 2);
}

void randomise(Plane &p, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (auto &b : p.bytes)
        b = uint8_t(rng());
}

} // namespace

TEST(TriDImage, HalvingFastAndPlainPathsAgree)
{
    // Widths and strides that do and do not take the four-byte path, and sources at every offset of a
    // word, read from buffers that end exactly at the last sample.
    for (int64_t w = 1; w <= 23; ++w) {
        for (int64_t h : {1, 2, 3, 6}) {
            // The last choice brings the stride to a multiple of four: width 5 gets 3 and becomes
            // 8, width 8 gets 4 and becomes 12.
            for (int64_t pad : {int64_t(0), int64_t(1), 4 - (w % 4)}) {
                for (int offset = 0; offset < 4; ++offset) {
                    const int64_t stride = w + pad;
                    // The last row has no padding, so a word read past its final sample leaves the
                    // buffer.
                    std::vector<uint8_t> bytes(size_t(offset + stride * (h - 1) + w));
                    std::mt19937 rng(uint32_t(w * 100 + h * 10 + offset));
                    for (auto &b : bytes)
                        b = uint8_t(rng());
                    const uint8_t *src = bytes.data() + offset;
                    // An odd last column or row has no partner and is dropped; width 1 or height 1
                    // therefore yields no output at all.
                    const int64_t ow = w / 2, oh = h / 2;
                    // At least one byte is allocated, so the routine gets a real pointer even when
                    // there is nothing to write.
                    std::vector<uint8_t> out(size_t(std::max<int64_t>(1, ow * oh)), 0xee);
                    ASSERT_EQ(matrix_sample2(out.data(), ow, src, w, h, stride), 0);
                    for (int64_t y = 0; y < oh; ++y)
                        for (int64_t x = 0; x < ow; ++x) {
                            const uint8_t *a = src + 2 * y * stride + 2 * x;
                            ASSERT_EQ(out[size_t(y * ow + x)], (a[0] + a[1] + a[stride] + a[stride + 1]) >> 2)
                                << "w " << w << " h " << h << " pad " << pad << " offset " << offset;
                        }
                    if (ow > 0 && oh > 0) {
                        std::vector<uint8_t> fast(size_t(ow * oh));
                        // The fast routine takes the output size where the general one takes the
                        // source size. It is called only for non-empty results, and both outputs
                        // are tightly packed, so the vectors compare directly.
                        ASSERT_EQ(matrix_sample2_fast(fast.data(), ow, src, stride, ow, oh), 0);
                        ASSERT_EQ(fast, out);
                    }
                }
            }
        }
    }
}

TEST(TriDImage, FrameAndChannelHalving)
{
    // Rounding to multiples of four keeps the chroma planes even as well: 20 x 12 luma has 10 x 6
    // chroma, which halves to 5 x 3.
    I420 src(22, 14); // rounded down to 20 x 12
    src.randomise(3);
    I420 dst(10, 6);
    ASSERT_EQ(I420_sample2(dst.planes, dst.strides, src.planes, 22, 14, src.strides), 0);
    for (int64_t y = 0; y < 6; ++y)
        for (int64_t x = 0; x < 10; ++x)
            ASSERT_EQ(dst.y.at(x, y), halfOf(src.y, x, y));
    for (int64_t y = 0; y < 3; ++y)
        for (int64_t x = 0; x < 5; ++x) {
            ASSERT_EQ(dst.u.at(x, y), halfOf(src.u, x, y));
            ASSERT_EQ(dst.v.at(x, y), halfOf(src.v, x, y));
        }

    // One channel of an interleaved image, the others untouched.
    Plane rgb(3 * 6, 4);
    randomise(rgb, 5);
    Plane half(3 * 3, 2, 0, 0x11);
    // Starting one byte in selects the second channel, and the final 3 is the distance between
    // pixels.
    ASSERT_EQ(matrix_sample2c(half.data() + 1, half.stride, rgb.data() + 1, 6, 4, rgb.stride, 3), 0);
    for (int64_t y = 0; y < 2; ++y)
        for (int64_t x = 0; x < 3; ++x) {
            // Bytes 6x + 1 and 6x + 4 are the same channel of two neighbouring pixels.
            const int sum = rgb.at(6 * x + 1, 2 * y) + rgb.at(6 * x + 4, 2 * y) + rgb.at(6 * x + 1, 2 * y + 1)
                + rgb.at(6 * x + 4, 2 * y + 1);
            EXPECT_EQ(half.at(3 * x + 1, y), sum >> 2);
            EXPECT_EQ(half.at(3 * x, y), 0x11);
            EXPECT_EQ(half.at(3 * x + 2, y), 0x11);
        }
}

TEST(TriDImage, ChannelMoveChecksItsPreconditions)
{
    Plane a(4 * 3, 5), b(4 * 3, 5, 0, 0);
    randomise(a, 9);
    TriDImage src = chunkyImage(a, 4, 5, TRID_FMT_RGB24);
    TriDImage dst = chunkyImage(b, 4, 5, TRID_FMT_RGB24);
    // Moves channel 2 alone; channel 0 of the target must keep its zeros.
    ASSERT_EQ(tdImageMoveC(&dst, &src, 2, 3), 0);
    for (int64_t y = 0; y < 5; ++y)
        for (int64_t x = 0; x < 4; ++x) {
            EXPECT_EQ(b.at(3 * x + 2, y), a.at(3 * x + 2, y));
            EXPECT_EQ(b.at(3 * x, y), 0);
        }
    // Each refusal starts from a fresh copy of the valid description, so only one thing is wrong
    // at a time.
    TriDImage other = dst;
    other.lWidth = 3;
    EXPECT_EQ(tdImageMoveC(&other, &src, 0, 3), 2);
    // Three-byte pixels have channels 0 to 2, so both 3 and -1 are out of range.
    EXPECT_EQ(tdImageMoveC(&dst, &src, 3, 3), 2);
    EXPECT_EQ(tdImageMoveC(&dst, &src, -1, 3), 2);
    other = dst;
    other.pixelArray.chunky.pPixel = nullptr;
    EXPECT_EQ(tdImageMoveC(&other, &src, 0, 3), 2);
    other = dst;
    other.pixelArray.chunky.lLineBytes = 11; // shorter than a row of 4 three-byte pixels
    EXPECT_EQ(tdImageMoveC(&other, &src, 0, 3), 2);
}

TEST(TriDImage, CopyAndBorderBlackening)
{
    // Source rows carry padding and target rows do not, so the copy has to advance each side by
    // its own stride.
    I420 src(16, 10, 3);
    src.randomise(11);
    I420 dst(16, 10);
    ASSERT_EQ(copyColor(dst.planes, 16, 10, dst.strides, src.planes, src.strides), 0);
    for (int64_t y = 0; y < 10; ++y)
        for (int64_t x = 0; x < 16; ++x)
            ASSERT_EQ(dst.y.at(x, y), src.y.at(x, y));
    for (int64_t y = 0; y < 5; ++y)
        for (int64_t x = 0; x < 8; ++x)
            ASSERT_EQ(dst.u.at(x, y), src.u.at(x, y));

    // Borders are rounded up to even; chroma columns are halved.
    struct Case
    {
        // The expected luma borders: 3 becomes 4, a negative border counts as 0 and 40 is limited
        // to the width of 16. In the last case two borders of 10 overlap and blacken the whole
        // row.
        int64_t left, right, lumaLeft, lumaRight;
    } cases[] = {{3, 1, 4, 2}, {0, 6, 0, 6}, {-4, 2, 0, 2}, {40, 0, 16, 0}, {9, 9, 10, 10}};
    for (const Case &c : cases) {
        I420 f(16, 10, 2, 200, 50);
        ASSERT_EQ(fill_black(f.planes, 16, 10, f.strides, c.left, c.right), 0);
        for (int64_t y = 0; y < 10; ++y)
            for (int64_t x = 0; x < 16; ++x) {
                const bool black = x < c.lumaLeft || x >= 16 - c.lumaRight;
                ASSERT_EQ(f.y.at(x, y), black ? 0 : 200) << c.left << "/" << c.right << " at " << x;
            }
        for (int64_t y = 0; y < 5; ++y)
            for (int64_t x = 0; x < 8; ++x) {
                // Chroma borders are half the rounded luma borders, which is why those must be
                // even, and black chroma is 128.
                const bool black = x < c.lumaLeft / 2 || x >= 8 - c.lumaRight / 2;
                ASSERT_EQ(f.u.at(x, y), black ? 128 : 50);
                ASSERT_EQ(f.v.at(x, y), black ? 128 : 50);
            }
        for (int64_t x = 16; x < 18; ++x)
            ASSERT_EQ(f.y.at(x, 3), 200) << "the stride padding is not part of the frame";
    }
}

TEST(TriDImage, LayoutRoundTrips)
{
    const int64_t w = 18, h = 8;
    I420 src(w, h);
    src.randomise(21);

    Plane packed444(3 * w, h);
    ASSERT_EQ(convertYUV420ToYUV444(packed444.data(), w, h, packed444.stride, src.planes, src.strides), 0);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            ASSERT_EQ(packed444.at(3 * x, y), src.y.at(x, y));
            // Each chroma sample is repeated over a 2 x 2 block of pixels.
            ASSERT_EQ(packed444.at(3 * x + 1, y), src.u.at(x / 2, y / 2));
            ASSERT_EQ(packed444.at(3 * x + 2, y), src.v.at(x / 2, y / 2));
        }
    // The packed 4:4:4 reader expects rows of 3 x width bytes rounded up to 32.
    const int64_t stride444 = (3 * w + 31) & ~int64_t(31);
    // A row of 54 bytes needs a stride of 64, so the tightly packed rows are copied into a wider
    // plane.
    Plane aligned444(stride444, h);
    for (int64_t y = 0; y < h; ++y)
        std::memcpy(&aligned444.at(0, y), &packed444.at(0, y), size_t(3 * w));
    I420 back(w, h);
    ASSERT_EQ(convertYUV444ToYUV420(back.planes, back.strides, aligned444.data(), w, h, 0, 0, 0), 0);
    // The way back is exact because the averaged chroma samples are copies of one another.
    EXPECT_EQ(back.y.bytes, src.y.bytes);
    EXPECT_EQ(back.u.bytes, src.u.bytes);
    EXPECT_EQ(back.v.bytes, src.v.bytes);

    Plane packed422(2 * w, h);
    ASSERT_EQ(convertI420ToYUV422L(packed422.data(), w, h, packed422.stride, src.planes, src.strides), 0);
    // The packed order is luma, first chroma, luma, second chroma. Row 1 is checked to show that
    // it shares chroma row 0.
    EXPECT_EQ(packed422.at(0, 1), src.y.at(0, 1));
    EXPECT_EQ(packed422.at(1, 1), src.u.at(0, 0));
    EXPECT_EQ(packed422.at(2, 1), src.y.at(1, 1));
    EXPECT_EQ(packed422.at(3, 1), src.v.at(0, 0));
    I420 back422(w, h);
    ASSERT_EQ(convertYUV422LToI420(back422.planes, w, h, back422.strides, packed422.data(), packed422.stride), 0);
    EXPECT_EQ(back422.y.bytes, src.y.bytes);
    EXPECT_EQ(back422.u.bytes, src.u.bytes);
    EXPECT_EQ(back422.v.bytes, src.v.bytes);

    // Chroma of distinct rows and pixels is averaged: 4:2:2 over the two rows, 4:4:4 over the upper pair.
    packed422.at(1, 0) = 10;
    packed422.at(1, 1) = 21;
    ASSERT_EQ(convertYUV422LToI420(back422.planes, w, h, back422.strides, packed422.data(), packed422.stride), 0);
    // Rows 0 and 1 average to (10 + 21) / 2 = 15, rounded down.
    EXPECT_EQ(back422.u.at(0, 0), 15);
    aligned444.at(1, 0) = 100;
    aligned444.at(4, 0) = 51;
    aligned444.at(1, 1) = 255;
    ASSERT_EQ(convertYUV444ToYUV420(back.planes, back.strides, aligned444.data(), w, h, 0, 0, 0), 0);
    // Only the two pixels of the upper row count: (100 + 51) / 2 = 75. The 255 written in the row
    // below must have no influence.
    EXPECT_EQ(back.u.at(0, 0), 75);
}

TEST(TriDImage, TrimStretchesTheKeptColumns)
{
    const int64_t w = 40, h = 6;
    I420 src(w, h);
    // The largest value is 5 x 39 + 5 = 200, so the ramp never wraps round.
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            src.y.at(x, y) = uint8_t(5 * x + y);
    for (int64_t y = 0; y < h / 2; ++y)
        for (int64_t x = 0; x < w / 2; ++x) {
            // Each chroma sample holds its column number, the second plane with 100 added, so an
            // output sample tells which column it came from.
            src.u.at(x, y) = uint8_t(x);
            src.v.at(x, y) = uint8_t(100 + x);
        }

    I420 same(w, h);
    ASSERT_EQ(trimI420(same.planes, w, h, same.strides, src.planes, src.strides, 0, 0), 0);
    EXPECT_EQ(same.y.bytes, src.y.bytes);
    EXPECT_EQ(same.u.bytes, src.u.bytes);

    // Borders 3 and 5 become 4 and 6: 30 kept columns stretched over 40.
    I420 out(w, h);
    ASSERT_EQ(trimI420(out.planes, w, h, out.strides, src.planes, src.strides, 3, 5), 0);
    for (int64_t x = 0; x < w; ++x) {
        // Output column 1 reads position 4.75: i = 4 and f = 768. In row 2 that mixes 22 and 27
        // into (22 x 256 + 27 x 768) >> 10 = 25.
        const float pos = 4.0f + float(x) * 30.0f / 40.0f;
        const auto i = int64_t(pos);
        const int f = int((pos - float(i)) * 1024.0f);
        const int expected = (src.y.at(i, 2) * (1024 - f) + src.y.at(std::min<int64_t>(i + 1, w - 1), 2) * f) >> 10;
        ASSERT_EQ(out.y.at(x, 2), expected) << x;
    }
    EXPECT_EQ(out.u.at(0, 1), 2) << "chroma from the nearest lower source position";
    // Chroma column 19 corresponds to luma column 38, which reads position 32.5; 32 / 2 is chroma
    // column 16, hence 116.
    EXPECT_EQ(out.v.at(19, 0), 100 + int((4.0f + 38.0f * 30.0f / 40.0f)) / 2);

    // No right border: the last output column reads the last sample and nothing beyond it.
    I420 edge(w, h);
    // The last column reads position 2 + 39 x 38 / 40 = 39.05, so its right neighbour would be
    // column 40, outside the row.
    ASSERT_EQ(trimI420(edge.planes, w, h, edge.strides, src.planes, src.strides, 2, 0), 0);
    EXPECT_LE(edge.y.at(w - 1, h - 1), src.y.at(w - 1, h - 1));

    // Borders of 20 and 20 leave no columns to stretch, so the call is refused.
    EXPECT_EQ(trimI420(out.planes, w, h, out.strides, src.planes, src.strides, 20, 20), 2);

    // The 4:4:4 converter's trimming mode gives the trimmed frame of the same picture.
    const int64_t stride444 = (3 * w + 31) & ~int64_t(31);
    Plane packed(stride444, h);
    ASSERT_EQ(convertYUV420ToYUV444(packed.data(), w, h, stride444, src.planes, src.strides), 0);
    I420 viaPacked(w, h);
    // The flag 1 turns trimming on with borders 3 and 5. The comparison relies on out still
    // holding the earlier trimmed picture, so the refused call above must not have written to it.
    ASSERT_EQ(convertYUV444ToYUV420(viaPacked.planes, viaPacked.strides, packed.data(), w, h, 1, 3, 5), 0);
    EXPECT_EQ(viaPacked.y.bytes, out.y.bytes);
    EXPECT_EQ(viaPacked.u.bytes, out.u.bytes);
    EXPECT_EQ(viaPacked.v.bytes, out.v.bytes);
}

TEST(TriDImage, RoutinesRefuseArgumentsThatReachOutsideARow)
{
    I420 f(16, 8);
    // The luma stride is one byte short of the width of 16, while the chroma strides are valid.
    const int64_t shortStrides[3] = {15, 8, 8};
    EXPECT_EQ(copyColor(f.planes, 16, 8, shortStrides, f.planes, f.strides), 2);
    EXPECT_EQ(fill_black(f.planes, 16, 8, shortStrides, 2, 2), 2);
    EXPECT_EQ(fill_black(nullptr, 16, 8, f.strides, 2, 2), 2);
    // One missing plane is enough for a refusal, even with no border to trim.
    uint8_t *holes[3] = {f.planes[0], nullptr, f.planes[2]};
    EXPECT_EQ(trimI420(f.planes, 16, 8, f.strides, holes, f.strides, 0, 0), 2);
    uint8_t out[8];
    EXPECT_EQ(matrix_sample2(out, 4, f.planes[0], 16, 2, 7), 2);
    // A pixel distance of 0 would never move on to the next pixel.
    EXPECT_EQ(matrix_sample2c(out, 8, f.planes[0], 16, 2, 16, 0), 2);
}
