/*
 * Halves, copies, blackens, converts and trims 8-bit video planes, keeping no state between calls.
 * Each exported routine checks its pointers, sizes and strides first and answers 2 before any
 * sample is written; then it walks the rows and answers 0. I420_sample2 is built on
 * matrix_sample2, which hands aligned sources on to matrix_sample2_fast. trimI420 and
 * convertYUV444ToYUV420 share trimPosition, so luma and chroma take their columns from one
 * mapping. Averages drop the remainder and do not round.
 */
#include "TdImageRoutines.h"

#include <algorithm>
#include <cstring>

// I420 frames are even-sized; a routine handed an odd width or height works on the even part and leaves
// the last column or row as it was, the way copyColor always has.

namespace {

// Compares strides only: a row must hold width luma samples and width / 2 samples in either chroma
// plane. The number of rows is the caller's responsibility. The callers refuse a negative width
// first, since it would let negative strides pass here.
bool planesOk(uint8_t *const planes[3], const int64_t strides[3], int64_t width)
{
    return planes && strides && planes[0] && planes[1] && planes[2] && strides[0] >= width && strides[1] >= width / 2
        && strides[2] >= width / 2;
}

// Rounds up to an even number, 5 to 6 and 6 to 6, so that a border covers whole chroma samples. A
// negative value stays at or below 0: -3 gives -2.
int64_t evenUp(int64_t v)
{
    return (v + 1) & ~int64_t(1);
}

// Source position of output column x when the kept width k is stretched over the even width w.
struct TrimPosition
{
    int64_t index;
    int fraction; // 10 bits
};

// Needs w above 0. With w 640, left 20 and k 600, column 100 lands at 20 + 100 * 600 / 640 =
// 113.75, which gives index 113 and fraction 768. The last column, 639, lands at 619.0625, on the
// last kept sample.
TrimPosition trimPosition(int64_t x, int64_t left, int64_t k, int64_t w)
{
    const float pos = float(left) + float(x) * float(k) / float(w);
    const auto index = int64_t(pos);
    if (index > w - 1) // float rounding must never step past the row
        return {w - 1, 0};
    // The fraction runs from 0 to 1023, so the weights 1024 - fraction and fraction add up to 1024
    // and a shift by 10 brings a blend back to 8 bits.
    return {index, int((pos - float(index)) * 1024.0f)};
}

} // namespace

extern "C" {

// The sizes are those of the result; the source must hold twice as many columns and rows. Works on
// two output samples at a time.
int matrix_sample2_fast(uint8_t *dst, int64_t dstStride, const uint8_t *src, int64_t srcStride, int64_t outWidth,
                        int64_t outHeight)
{
    if (!dst || !src || outWidth < 0 || outHeight < 0 || dstStride < outWidth || srcStride < 2 * outWidth)
        return 2;
    const int64_t pairs = outWidth / 2;
    for (int64_t y = 0; y < outHeight; ++y) {
        const uint8_t *a = src + 2 * y * srcStride;
        const uint8_t *b = a + srcStride;
        uint8_t *d = dst + y * dstStride;
        for (int64_t p = 0; p < pairs; ++p) {
            // Four source bytes of each row give two output samples. The pixels of a pool are only
            // 8-byte aligned, so the words are read with unaligned loads.
            uint32_t wa, wb;
            std::memcpy(&wa, a + 4 * p, 4);
            std::memcpy(&wb, b + 4 * p, 4);
            // In little-endian order the low half of a word holds the two left pixels, so s0
            // belongs to the left output sample. Pixels 10, 11, 12 and 12 add up to 45, and 45 >>
            // 2 gives 11.
            const uint32_t s0 = (wa & 0xff) + ((wa >> 8) & 0xff) + (wb & 0xff) + ((wb >> 8) & 0xff);
            const uint32_t s1 = ((wa >> 16) & 0xff) + (wa >> 24) + ((wb >> 16) & 0xff) + (wb >> 24);
            d[2 * p] = uint8_t(s0 >> 2);
            d[2 * p + 1] = uint8_t(s1 >> 2);
        }
        // With outWidth 5 the pairs fill columns 0 to 3 and column 4 is left for here. It is read
        // byte by byte, because a word would reach two bytes past the 2 * outWidth bytes that were
        // checked.
        if (outWidth & 1) {
            const int64_t x = outWidth - 1;
            d[x] = uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
        }
    }
    return 0;
}

// The sizes are those of the source and are halved downwards: 7 columns give 3, and the seventh is
// not read.
int matrix_sample2(uint8_t *dst, int64_t dstStride, const uint8_t *src, int64_t width, int64_t height,
                   int64_t srcStride)
{
    const int64_t ow = width / 2;
    const int64_t oh = height / 2;
    if (!dst || !src || width < 0 || height < 0 || dstStride < ow || srcStride < 2 * ow)
        return 2;
    // A choice of speed only, as the loop below computes the same averages. The fast routine wants
    // the source stride before the sizes, and output sizes instead of source sizes.
    if (reinterpret_cast<uintptr_t>(src) % 4 == 0 && srcStride % 4 == 0)
        return matrix_sample2_fast(dst, dstStride, src, srcStride, ow, oh);
    for (int64_t y = 0; y < oh; ++y) {
        const uint8_t *a = src + 2 * y * srcStride;
        const uint8_t *b = a + srcStride;
        uint8_t *d = dst + y * dstStride;
        for (int64_t x = 0; x < ow; ++x)
            d[x] = uint8_t((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
    }
    return 0;
}

int I420_sample2(uint8_t *const dstPlanes[3], const int64_t dstStrides[3], uint8_t *const srcPlanes[3], int64_t width,
                 int64_t height, const int64_t srcStrides[3])
{
    // Cut to multiples of four because the chroma planes, already half as large, must halve evenly
    // once more. A 1922x1082 frame is treated as 1920x1080 and gives 960x540 luma and 480x270
    // chroma.
    const int64_t w = width & ~int64_t(3);
    const int64_t h = height & ~int64_t(3);
    if (width < 0 || height < 0 || !planesOk(srcPlanes, srcStrides, w) || !planesOk(dstPlanes, dstStrides, w / 2))
        return 2;
    int r = matrix_sample2(dstPlanes[0], dstStrides[0], srcPlanes[0], w, h, srcStrides[0]);
    for (int i = 1; i < 3 && r == 0; ++i)
        r = matrix_sample2(dstPlanes[i], dstStrides[i], srcPlanes[i], w / 2, h / 2, srcStrides[i]);
    return r;
}

// Halves one channel of interleaved samples. Both pointers must already stand on the first sample
// of that channel; the bytes of the other channels in dst are not touched.
int matrix_sample2c(uint8_t *dst, int64_t dstStride, const uint8_t *src, int64_t width, int64_t height,
                    int64_t srcStride, int64_t channels)
{
    const int64_t ow = width / 2;
    const int64_t oh = height / 2;
    if (!dst || !src || channels < 1 || width < 0 || height < 0)
        return 2;
    // Asks only for the bytes up to the last sample used, so that a pointer moved on to a later
    // channel still passes. With width 4 and 3 channels, dst needs 4 bytes a row and src needs 10.
    if (ow > 0 && (dstStride < (ow - 1) * channels + 1 || srcStride < (2 * ow - 1) * channels + 1))
        return 2;
    for (int64_t y = 0; y < oh; ++y) {
        const uint8_t *a = src + 2 * y * srcStride;
        const uint8_t *b = a + srcStride;
        uint8_t *d = dst + y * dstStride;
        for (int64_t x = 0; x < ow; ++x) {
            const int64_t i = 2 * x * channels;
            d[x * channels] = uint8_t((a[i] + a[i + channels] + b[i] + b[i + channels]) >> 2);
        }
    }
    return 0;
}

// Copies channel index of every pixel and leaves the other channels of dst alone. The images must
// be equal in size, and both must be interleaved with the given number of channels: the pixel
// format is not looked at.
int tdImageMoveC(TriDImage *dst, const TriDImage *src, int64_t index, int64_t channels)
{
    if (!dst || !src || !dst->pixelArray.chunky.pPixel || !src->pixelArray.chunky.pPixel || index < 0
        || index >= channels || dst->lWidth != src->lWidth || dst->lHeight != src->lHeight || src->lWidth < 0
        || src->lHeight < 0)
        return 2;
    const int64_t row = src->lWidth * channels;
    if (src->pixelArray.chunky.lLineBytes < row || dst->pixelArray.chunky.lLineBytes < row)
        return 2;
    for (int64_t y = 0; y < src->lHeight; ++y) {
        const uint8_t *s = src->pixelArray.chunky.pPixel + y * src->pixelArray.chunky.lLineBytes + index;
        uint8_t *d = dst->pixelArray.chunky.pPixel + y * dst->pixelArray.chunky.lLineBytes + index;
        for (int64_t x = 0; x < src->lWidth; ++x)
            d[x * channels] = s[x * channels];
    }
    return 0;
}

// Copies two luma rows and one row of either chroma plane per step. Source and destination must
// not overlap, since memcpy does the work.
int copyColor(uint8_t *const dstPlanes[3], int64_t width, int64_t height, const int64_t dstStrides[3],
              uint8_t *const srcPlanes[3], const int64_t srcStrides[3])
{
    if (width < 0 || height < 0 || !planesOk(dstPlanes, dstStrides, width) || !planesOk(srcPlanes, srcStrides, width))
        return 2;
    const int64_t h = height & ~int64_t(1);
    const int64_t cw = width / 2;
    for (int64_t y = 0; y < h; y += 2) {
        // Luma is copied over the full width, an odd last column included; only the chroma width
        // is halved downwards.
        std::memcpy(dstPlanes[0] + y * dstStrides[0], srcPlanes[0] + y * srcStrides[0], size_t(width));
        std::memcpy(dstPlanes[0] + (y + 1) * dstStrides[0], srcPlanes[0] + (y + 1) * srcStrides[0], size_t(width));
        std::memcpy(dstPlanes[1] + y / 2 * dstStrides[1], srcPlanes[1] + y / 2 * srcStrides[1], size_t(cw));
        std::memcpy(dstPlanes[2] + y / 2 * dstStrides[2], srcPlanes[2] + y / 2 * srcStrides[2], size_t(cw));
    }
    return 0;
}

// Blackens the two side borders in place. Their widths are in luma pixels and grow to even: left 5
// clears 6 luma samples and sets 3 samples in either chroma plane.
int fill_black(uint8_t *const planes[3], int64_t width, int64_t height, const int64_t strides[3], int64_t left,
               int64_t right)
{
    if (width < 0 || height < 0 || !planesOk(planes, strides, width))
        return 2;
    // Borders wider than the frame blacken the whole row, never past it.
    const int64_t l = left < 1 ? 0 : std::min(evenUp(left), width);
    // A negative border counts as none; passed on to memset as a size it would turn into a huge
    // one.
    const int64_t r = right < 1 ? 0 : std::min(evenUp(right), width);
    const int64_t cw = width / 2;
    const int64_t cl = std::min(l / 2, cw);
    const int64_t cr = std::min(r / 2, cw);
    for (int64_t y = 0; y < height; ++y) {
        uint8_t *row = planes[0] + y * strides[0];
        std::memset(row, 0, size_t(l));
        std::memset(row + width - r, 0, size_t(r));
    }
    for (int64_t y = 0; y < height / 2; ++y) {
        for (int i = 1; i < 3; ++i) {
            uint8_t *row = planes[i] + y * strides[i];
            // 128 is the neutral chroma value, so the border shows no colour; 0 would tint it.
            std::memset(row, 128, size_t(cl));
            std::memset(row + cw - cr, 128, size_t(cr));
        }
    }
    return 0;
}

// Writes three bytes per pixel in the order Y, U, V. Chroma is repeated, not interpolated: the
// four pixels of a 2x2 block get the same U and V.
int convertYUV420ToYUV444(uint8_t *dst, int64_t width, int64_t height, int64_t dstStride, uint8_t *const srcPlanes[3],
                          const int64_t srcStrides[3])
{
    const int64_t w = width & ~int64_t(1);
    const int64_t h = height & ~int64_t(1);
    if (!dst || width < 0 || height < 0 || dstStride < 3 * w || !planesOk(srcPlanes, srcStrides, w))
        return 2;
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t *sy = srcPlanes[0] + y * srcStrides[0];
        const uint8_t *su = srcPlanes[1] + y / 2 * srcStrides[1];
        const uint8_t *sv = srcPlanes[2] + y / 2 * srcStrides[2];
        uint8_t *d = dst + y * dstStride;
        for (int64_t x = 0; x < w; ++x) {
            d[3 * x] = sy[x];
            d[3 * x + 1] = su[x / 2];
            d[3 * x + 2] = sv[x / 2];
        }
    }
    return 0;
}

int convertYUV444ToYUV420(uint8_t *const dstPlanes[3], const int64_t dstStrides[3], const uint8_t *src, int64_t width,
                          int64_t height, int64_t mode, int64_t left, int64_t right)
{
    const int64_t w = width & ~int64_t(1);
    const int64_t h = height & ~int64_t(1);
    if (!src || width < 0 || height < 0 || !planesOk(dstPlanes, dstStrides, w))
        return 2;
    // The source stride is not an argument: rows are taken to be padded to a multiple of 32 bytes,
    // counted from the uncut width. Width 100 means 300 bytes of pixels and a stride of 320.
    const int64_t srcStride = (3 * width + 31) & ~int64_t(31);
    // Mode 0 converts the whole width; another mode cuts the borders and stretches the rest back to the
    // full width the way trimI420 does, luma interpolated and chroma from the nearest lower block.
    const int64_t l = mode ? std::max<int64_t>(0, evenUp(left)) : 0;
    const int64_t r = mode ? std::max<int64_t>(0, evenUp(right)) : 0;
    const int64_t k = w - l - r;
    // An empty frame passes whatever the borders are, as the loops below then do nothing.
    // Otherwise at least one column must be kept.
    if (w > 0 && k <= 0)
        return 2;
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t *s = src + y * srcStride;
        uint8_t *d = dstPlanes[0] + y * dstStrides[0];
        for (int64_t x = 0; x < w; ++x) {
            if (!mode) {
                d[x] = s[3 * x];
                continue;
            }
            const TrimPosition p = trimPosition(x, l, k, w);
            // The neighbour is bounded by the end of the row, not by the end of the kept part.
            const int64_t i1 = std::min(p.index + 1, w - 1);
            d[x] = uint8_t((s[3 * p.index] * (1024 - p.fraction) + s[3 * i1] * p.fraction) >> 10);
        }
    }
    for (int64_t cy = 0; cy < h / 2; ++cy) {
        const uint8_t *s = src + 2 * cy * srcStride;
        uint8_t *du = dstPlanes[1] + cy * dstStrides[1];
        uint8_t *dv = dstPlanes[2] + cy * dstStrides[2];
        for (int64_t cx = 0; cx < w / 2; ++cx) {
            // The column is doubled to a luma position, mapped, and halved again. In the example
            // at trimPosition, chroma column 50 becomes luma 100, lands at 113 and reads block 56.
            const int64_t block = mode ? trimPosition(2 * cx, l, k, w).index / 2 : cx;
            const uint8_t *a = s + 6 * block;
            // A block is two pixels of three bytes, so 1 and 4 are its U values and 2 and 5 its V
            // values. They come from the upper row of each pair; the lower row gives luma only.
            du[cx] = uint8_t((a[1] + a[4]) >> 1);
            dv[cx] = uint8_t((a[2] + a[5]) >> 1);
        }
    }
    return 0;
}

// Packs two pixels into four bytes, Y U Y V. Rows 2n and 2n + 1 both take chroma row n.
int convertI420ToYUV422L(uint8_t *dst, int64_t width, int64_t height, int64_t dstStride, uint8_t *const srcPlanes[3],
                         const int64_t srcStrides[3])
{
    const int64_t w = width & ~int64_t(1);
    const int64_t h = height & ~int64_t(1);
    if (!dst || width < 0 || height < 0 || dstStride < 2 * w || !planesOk(srcPlanes, srcStrides, w))
        return 2;
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t *sy = srcPlanes[0] + y * srcStrides[0];
        const uint8_t *su = srcPlanes[1] + y / 2 * srcStrides[1];
        const uint8_t *sv = srcPlanes[2] + y / 2 * srcStrides[2];
        uint8_t *d = dst + y * dstStride;
        for (int64_t p = 0; p < w / 2; ++p) {
            d[4 * p] = sy[2 * p];
            d[4 * p + 1] = su[p];
            d[4 * p + 2] = sy[2 * p + 1];
            d[4 * p + 3] = sv[p];
        }
    }
    return 0;
}

int convertYUV422LToI420(uint8_t *const dstPlanes[3], int64_t width, int64_t height, const int64_t dstStrides[3],
                         const uint8_t *src, int64_t srcStride)
{
    const int64_t w = width & ~int64_t(1);
    const int64_t h = height & ~int64_t(1);
    if (!src || width < 0 || height < 0 || srcStride < 2 * w || !planesOk(dstPlanes, dstStrides, w))
        return 2;
    for (int64_t cy = 0; cy < h / 2; ++cy) {
        const uint8_t *a = src + 2 * cy * srcStride;
        const uint8_t *b = a + srcStride;
        uint8_t *y0 = dstPlanes[0] + 2 * cy * dstStrides[0];
        uint8_t *y1 = y0 + dstStrides[0];
        uint8_t *du = dstPlanes[1] + cy * dstStrides[1];
        uint8_t *dv = dstPlanes[2] + cy * dstStrides[2];
        for (int64_t p = 0; p < w / 2; ++p) {
            y0[2 * p] = a[4 * p];
            y0[2 * p + 1] = a[4 * p + 2];
            y1[2 * p] = b[4 * p];
            y1[2 * p + 1] = b[4 * p + 2];
            // Two source rows share one chroma row, so they are averaged. Frames made by
            // convertI420ToYUV422L hold equal values in both and come back unchanged.
            du[p] = uint8_t((a[4 * p + 1] + b[4 * p + 1]) >> 1);
            dv[p] = uint8_t((a[4 * p + 3] + b[4 * p + 3]) >> 1);
        }
    }
    return 0;
}

// Cuts the borders and stretches the kept columns over the full width; the height does not change.
// It cannot run in place: with a right border, later columns read samples to their left that would
// already be overwritten.
int trimI420(uint8_t *const dstPlanes[3], int64_t width, int64_t height, const int64_t dstStrides[3],
             uint8_t *const srcPlanes[3], const int64_t srcStrides[3], int64_t left, int64_t right)
{
    const int64_t w = width & ~int64_t(1);
    const int64_t h = height & ~int64_t(1);
    if (width < 0 || height < 0 || !planesOk(dstPlanes, dstStrides, w) || !planesOk(srcPlanes, srcStrides, w))
        return 2;
    const int64_t l = std::max<int64_t>(0, evenUp(left));
    const int64_t r = std::max<int64_t>(0, evenUp(right));
    const int64_t k = w - l - r;
    // Tested before k, so that an empty frame succeeds even with borders given.
    if (w == 0)
        return 0;
    if (k <= 0)
        return 2;
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t *s = srcPlanes[0] + y * srcStrides[0];
        uint8_t *d = dstPlanes[0] + y * dstStrides[0];
        for (int64_t x = 0; x < w; ++x) {
            const TrimPosition p = trimPosition(x, l, k, w);
            // The last kept sample has no right neighbour inside the row: it stands alone.
            const int64_t i1 = std::min(p.index + 1, w - 1);
            d[x] = uint8_t((s[p.index] * (1024 - p.fraction) + s[i1] * p.fraction) >> 10);
        }
    }
    for (int64_t cx = 0; cx < w / 2; ++cx) {
        // The source column depends on cx alone, so it is worked out once and used for all chroma
        // rows.
        const int64_t c = trimPosition(2 * cx, l, k, w).index / 2;
        for (int64_t cy = 0; cy < h / 2; ++cy) {
            dstPlanes[1][cy * dstStrides[1] + cx] = srcPlanes[1][cy * srcStrides[1] + c];
            dstPlanes[2][cy * dstStrides[2] + cx] = srcPlanes[2][cy * srcStrides[2] + c];
        }
    }
    return 0;
}

} // extern "C"
