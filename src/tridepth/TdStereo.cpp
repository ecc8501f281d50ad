#include "TdStereo.h"

#include "TdMem.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr int kCell = 2304; // nine pixels in 1/256 pixel

// Interpolation inside a segment: the 8-bit luma/chroma mapping adds a scaled difference, the
// four-byte-group members weight the two samples.
enum class Interp { Delta, Weighted };

inline int ceilPixel(int64_t position)
{
    return int((position + 255) >> 8);
}

// Where a row mapping starts writing: segments whose whole range lies left of the row write nothing.
// The first one that reaches into the row starts at its own output position, or at pixel 0 when it
// begins left of the row, so that a view shifted to the left keeps its picture.
struct RowStart
{
    int segment; // first segment that writes
    int x; // first pixel it interpolates
    int fillEnd; // pixels before this one are fill
    int blendPixel; // -1, or the partly covered pixel that blends the segment's first sample with fill
    int blendFraction;
};

RowStart rowStart(const TdStereoSeg *seg, int count, int width)
{
    int k = 0;
    while (k + 1 < count && ceilPixel(seg[k + 1].out) <= 0)
        ++k;
    RowStart r {k, 0, 0, -1, 0};
    if (seg[k].out >= 0) {
        const int x0 = std::min(seg[k].out >> 8, width);
        const int frac = seg[k].out & 255;
        r.fillEnd = x0;
        r.x = x0;
        if (frac && x0 < width) {
            r.blendPixel = x0;
            r.blendFraction = frac;
            r.x = x0 + 1;
        }
    }
    return r;
}

template<int Step, Interp kind> inline int interpolate(const uint8_t *src, int32_t q)
{
    const uint8_t *sp = src + int64_t(q >> 8) * Step;
    const int f = q & 255;
    const int s0 = sp[0];
    const int s1 = sp[Step];
    if constexpr (kind == Interp::Delta)
        return s0 + (((s1 - s0) * f) >> 8);
    else
        return (s0 * (255 - f) + s1 * f) >> 8;
}

// The plain row mapping, one pixel after the other (the exported members and the packed 4:2:2 path).
template<int Step, Interp kind>
void mapRow(const TdStereoSeg *seg, int count, const uint8_t *src, uint8_t *dst, int width, int fill)
{
    if (width <= 0)
        return;
    auto put = [dst](int x, int v) { dst[int64_t(x) * Step] = uint8_t(v); };
    auto sample = [src](int64_t i) { return int(src[i * Step]); };
    auto fillRange = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            put(x, fill);
    };
    if (count <= 0) {
        fillRange(0, width);
        return;
    }
    // A source position never reaches width - 2, so the right neighbour of every read stays in the row.
    const int64_t limit = int64_t(width - 2) * 256;
    const RowStart r = rowStart(seg, count, width);
    int k = r.segment;
    fillRange(0, r.fillEnd);
    if (r.blendPixel >= 0)
        put(r.blendPixel,
            (sample(std::min<int64_t>(seg[k].src >> 8, width - 1)) * r.blendFraction + fill * (255 - r.blendFraction))
                >> 8);
    int x = r.x;
    int64_t p = std::max(0, seg[k].src);
    bool cut = false;
    for (; k < count && x < width && !cut; ++k) {
        const TdStereoSeg &s = seg[k];
        const int end = k + 1 < count ? std::min(ceilPixel(seg[k + 1].out), width) : width;
        const int start = std::max(x, ceilPixel(s.out));
        if (start >= end)
            continue; // behind what is written already, or empty
        fillRange(x, start);
        x = start;
        p = std::max<int64_t>(0, s.src + ((int64_t(x) * 256 - s.out) * s.step) / 256);
        for (; x < end; ++x, p += s.step) {
            if (p >= limit) {
                cut = true;
                break;
            }
            put(x, interpolate<Step, kind>(src, int32_t(p)));
        }
    }
    if (x < width) {
        // After the last segment: the next pixel blends the last source sample with fill.
        const int f = int(p & 255);
        const int s = sample(std::min<int64_t>(p >> 8, width - 1));
        put(x, (fill * f + s * (255 - f)) >> 8);
        fillRange(x + 1, width);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Eight output samples at a time: each 32-bit gather brings a sample and its right neighbour. A gather
// reads four bytes, so a group is taken only while they all lie inside the row; the rest is left to the
// plain loop. Answers how many samples were written.
__attribute__((target("avx2"))) int interpolateAvx2(const uint8_t *src, const int32_t *pos, uint8_t *dst, int n,
                                                    int width)
{
    const __m256i safe = _mm256_set1_epi32((width - 3) * 256); // below it bytes i .. i + 3 are in the row
    const __m256i byteMask = _mm256_set1_epi32(255);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pos + k));
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(safe, q)) != -1)
            break;
        const __m256i index = _mm256_srli_epi32(q, 8);
        const __m256i frac = _mm256_and_si256(q, byteMask);
        const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int *>(src), index, 1);
        const __m256i s0 = _mm256_and_si256(words, byteMask);
        const __m256i s1 = _mm256_and_si256(_mm256_srli_epi32(words, 8), byteMask);
        const __m256i out
            = _mm256_add_epi32(s0, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(s1, s0), frac), 8));
        const __m256i packed16 = _mm256_packus_epi32(out, out);
        const __m256i packed8 = _mm256_packus_epi16(packed16, packed16);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + k),
                         _mm_unpacklo_epi32(_mm256_castsi256_si128(packed8), _mm256_extracti128_si256(packed8, 1)));
    }
    return k;
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// The row mapping of planar 8-bit samples in two passes: the source position of every output pixel
// first (segment by segment, into pos, a scratch row of width entries), then the samples, eight at a
// time where the processor allows. The chroma planes share one set of positions. Gives exactly what
// mapRow<1, Interp::Delta> gives for each plane.
template<int Planes>
void mapRowPlanar(const TdStereoSeg *seg, int count, const uint8_t *const *src, uint8_t *const *dst, int width,
                  int fill, int32_t *pos, bool wide)
{
    if (width <= 0)
        return;
    if (count <= 0) {
        for (int i = 0; i < Planes; ++i)
            std::memset(dst[i], fill, size_t(width));
        return;
    }
    const int64_t limit = int64_t(width - 2) * 256;
    const RowStart r = rowStart(seg, count, width);
    int k = r.segment;
    for (int i = 0; i < Planes; ++i) {
        std::memset(dst[i], fill, size_t(r.fillEnd));
        if (r.blendPixel >= 0)
            dst[i][r.blendPixel] = uint8_t((src[i][std::min<int64_t>(seg[k].src >> 8, width - 1)] * r.blendFraction
                                            + fill * (255 - r.blendFraction))
                                           >> 8);
    }
    int x = r.x;
    int pending = x; // positions in pos[pending .. x) still wait for their samples
    auto flush = [&] {
        for (int i = 0; i < Planes; ++i) {
            int done = pending;
#if defined(__x86_64__) || defined(__i386__)
            if (wide && x - pending >= 8)
                done += interpolateAvx2(src[i], pos + pending, dst[i] + pending, x - pending, width);
#endif
            for (; done < x; ++done)
                dst[i][done] = uint8_t(interpolate<1, Interp::Delta>(src[i], pos[done]));
        }
        pending = x;
    };
    int64_t p = std::max(0, seg[k].src);
    bool cut = false;
    for (; k < count && x < width && !cut; ++k) {
        const TdStereoSeg &s = seg[k];
        const int end = k + 1 < count ? std::min(ceilPixel(seg[k + 1].out), width) : width;
        const int start = std::max(x, ceilPixel(s.out));
        if (start >= end)
            continue;
        if (start > x) {
            // Not reached by any segment: fill.
            flush();
            for (int i = 0; i < Planes; ++i)
                std::memset(dst[i] + x, fill, size_t(start - x));
            x = pending = start;
        }
        p = std::max<int64_t>(0, s.src + ((int64_t(x) * 256 - s.out) * s.step) / 256);
        int run = end - x;
        if (p >= limit) {
            run = 0;
            cut = true;
        } else if (p + int64_t(run - 1) * s.step >= limit) {
            run = int((limit - p + s.step - 1) / s.step);
            cut = true;
        }
        const int32_t step = s.step;
        if (step == 256 && run >= 16) {
            // Constant depth gradient over a long run: one fraction for all, a plain shifted blend.
            flush();
            const int f = int(p & 255);
            for (int i = 0; i < Planes; ++i) {
                const uint8_t *sp = src[i] + (p >> 8);
                uint8_t *dp = dst[i] + x;
                for (int j = 0; j < run; ++j)
                    dp[j] = uint8_t(sp[j] + (((sp[j + 1] - sp[j]) * f) >> 8));
            }
            x += run;
            pending = x;
        } else {
            auto q = int32_t(p);
            int32_t *out = pos + x;
            for (int j = 0; j < run; ++j, q += step)
                out[j] = q;
            x += run;
        }
        p += int64_t(run) * step;
    }
    flush();
    if (x < width) {
        // After the last segment: the next pixel blends the last source sample with fill.
        const int f = int(p & 255);
        for (int i = 0; i < Planes; ++i) {
            const int sample = src[i][std::min<int64_t>(p >> 8, width - 1)];
            dst[i][x] = uint8_t((fill * f + sample * (255 - f)) >> 8);
            std::memset(dst[i] + x + 1, fill, size_t(width - x - 1));
        }
    }
}

void rebuildTables(TdStereo *u)
{
    const int64_t z0 = u->zeroPlane;
    const int64_t far = u->farPlane;
    const int64_t near = u->nearPlane;
    const int64_t p = u->aspect == 1 ? -int64_t(u->pupil) : int64_t(u->pupil);
    const int64_t g = -p * 256;
    for (int d = 0; d < 256; ++d) {
        const int64_t z = z0 + (d * (far - z0)) / 256;
        u->shift[d] = int32_t(z != 0 ? ((z - near) * g) / z : 0);
    }
    const int64_t o = u->offset;
    if (o != 0 && z0 != 0) {
        const int64_t b = ((z0 - near) * g) / z0;
        const int64_t b8 = b >> 8;
        int64_t c = 0;
        if (p < 0)
            c = b8 < 0 ? (2 - b8) & ~int64_t(1) : 0;
        else
            c = b8 > 0 ? (b8 + 1) & ~int64_t(1) : 0;
        const int64_t amount = ((c * o / 4) * 64 / 100) & ~int64_t(255);
        for (int d = 0; d < 256; ++d)
            u->shift[d] = int32_t(p < 0 ? u->shift[d] + amount : u->shift[d] - amount);
    }
    const int64_t q = z0 != 0 ? ((z0 - near) * -int64_t(u->pupil)) / z0 : 0;
    const int64_t c = q > 0 ? (q + 1) & ~int64_t(1) : 0;
    const float extra = float(c * o) / 4.0f / 100.0f;
    for (int d = 0; d < 256; ++d) {
        const float t = float(d) * float(far - z0) / 256.0f + float(z0);
        u->shiftF[d] = t != 0.0f ? (t - float(near)) * -float(u->pupil) / t + extra : 0.0f;
    }
}

void applyRatio(TdStereo *u, int64_t r)
{
    const int64_t k = (r * 1407374883840LL) >> 37; // truncate(r x 10.24)
    u->farPlane = int32_t(u->zeroPlane + k);
    u->nearPlane = int32_t(u->outDenominator ? u->zeroPlane + k / u->outDenominator : u->zeroPlane);
}

bool i420Ok(const TriDImage *img)
{
    const auto &pl = img->pixelArray.planar;
    const int64_t w = img->lWidth;
    return w > 0 && img->lHeight > 0 && !(w & 1) && !(img->lHeight & 1) && pl.pPlane[0] && pl.pPlane[1] && pl.pPlane[2]
        && pl.lStride[0] >= w && pl.lStride[1] >= w / 2 && pl.lStride[2] >= w / 2;
}

int64_t packedRowBytes(int64_t format, int64_t width)
{
    switch (format) {
    case TRID_FMT_RGB24:
    case TRID_FMT_BGR24:
    case TRID_FMT_YUV444_PACKED:
        return 3 * width;
    case TRID_FMT_YUYV:
        return 2 * width;
    default:
        return -1;
    }
}

bool packedOk(const TriDImage *img)
{
    const int64_t row = packedRowBytes(img->lPixelArrayFormat, img->lWidth);
    return row >= 0 && img->lWidth > 0 && img->lHeight > 0 && img->pixelArray.chunky.pPixel
        && img->pixelArray.chunky.lLineBytes >= row;
}

void copyRows(uint8_t *dst, int64_t dstStride, const uint8_t *src, int64_t srcStride, int64_t bytes, int64_t rows)
{
    if (dstStride == srcStride && dstStride == bytes) {
        std::memmove(dst, src, size_t(bytes * rows));
        return;
    }
    for (int64_t y = 0; y < rows; ++y)
        std::memmove(dst + y * dstStride, src + y * srcStride, size_t(bytes));
}

void copyImage(const TriDImage *frame, TriDImage *out)
{
    const int64_t w = frame->lWidth;
    const int64_t h = frame->lHeight;
    if (frame->lPixelArrayFormat == TRID_FMT_I420) {
        const auto &s = frame->pixelArray.planar;
        auto &d = out->pixelArray.planar;
        copyRows(d.pPlane[0], d.lStride[0], s.pPlane[0], s.lStride[0], w, h);
        copyRows(d.pPlane[1], d.lStride[1], s.pPlane[1], s.lStride[1], w / 2, h / 2);
        copyRows(d.pPlane[2], d.lStride[2], s.pPlane[2], s.lStride[2], w / 2, h / 2);
        return;
    }
    copyRows(out->pixelArray.chunky.pPixel, out->pixelArray.chunky.lLineBytes, frame->pixelArray.chunky.pPixel,
             frame->pixelArray.chunky.lLineBytes, packedRowBytes(frame->lPixelArrayFormat, w), h);
}

// The depth row that steers output row y: a blend of the two depth rows around it, one block behind.
const uint8_t *depthRowFor(TdStereo *u, const TriDImage *depth, int64_t y)
{
    const uint8_t *map = depth->pixelArray.chunky.pPixel;
    const int64_t stride = depth->pixelArray.chunky.lLineBytes;
    const int64_t n = depth->lWidth;
    const int64_t rows = depth->lHeight;
    if (y < 9)
        return map;
    const int64_t j = y / 9;
    if (j >= rows)
        return map + (rows - 1) * stride;
    const uint8_t *upper = map + (j - 1) * stride;
    const uint8_t *lower = map + j * stride;
    const int64_t f = ((y % 9) * 65536) / 9;
    for (int64_t i = 0; i < n; ++i)
        u->row[i] = uint8_t((upper[i] * (65536 - f) + lower[i] * f) >> 16);
    return u->row;
}

void halve(TdStereoSeg *seg, int count)
{
    for (int i = 0; i < count; ++i) {
        seg[i].src >>= 1;
        seg[i].out >>= 1;
    }
}

void synthesiseI420(TdStereo *u, const TriDImage *frame, const TriDImage *depth, TriDImage *out)
{
    const auto &s = frame->pixelArray.planar;
    auto &d = out->pixelArray.planar;
    const int w = int(frame->lWidth);
    const int n = int(depth->lWidth);
    // The segment buffer holds 12 bytes per pixel of the unit's width; a row needs at most n + 2
    // segments, and the rest of the buffer holds the source positions of one row.
    int32_t *pos = reinterpret_cast<int32_t *>(u->segments + (n + 2));
#if defined(__x86_64__) || defined(__i386__)
    const bool wide = haveAvx2();
#else
    const bool wide = false;
#endif
    for (int64_t y = 0; y < frame->lHeight; ++y) {
        const int count = SplitLine1_i420(u->segments, depthRowFor(u, depth, y), n, u->shift);
        const uint8_t *lumaIn = s.pPlane[0] + y * s.lStride[0];
        uint8_t *lumaOut = d.pPlane[0] + y * d.lStride[0];
        mapRowPlanar<1>(u->segments, count, &lumaIn, &lumaOut, w, 0, pos, wide);
        if (y & 1)
            continue;
        halve(u->segments, count);
        const int64_t cy = y / 2;
        const uint8_t *chromaIn[2] = {s.pPlane[1] + cy * s.lStride[1], s.pPlane[2] + cy * s.lStride[2]};
        uint8_t *chromaOut[2] = {d.pPlane[1] + cy * d.lStride[1], d.pPlane[2] + cy * d.lStride[2]};
        mapRowPlanar<2>(u->segments, count, chromaIn, chromaOut, w / 2, 128, pos, wide);
    }
}

void synthesiseYuyv(TdStereo *u, const TriDImage *frame, const TriDImage *depth, TriDImage *out)
{
    const int w = int(frame->lWidth);
    const int n = int(depth->lWidth);
    for (int64_t y = 0; y < frame->lHeight; ++y) {
        const uint8_t *src = frame->pixelArray.chunky.pPixel + y * frame->pixelArray.chunky.lLineBytes;
        uint8_t *dst = out->pixelArray.chunky.pPixel + y * out->pixelArray.chunky.lLineBytes;
        const int count = SplitLine1_i420(u->segments, depthRowFor(u, depth, y), n, u->shift);
        mapRow<2, Interp::Weighted>(u->segments, count, src, dst, w, 0);
        halve(u->segments, count);
        mapRow<4, Interp::Weighted>(u->segments, count, src + 1, dst + 1, w / 2, 128);
        mapRow<4, Interp::Weighted>(u->segments, count, src + 3, dst + 3, w / 2, 128);
    }
}

bool grow(TdStereo *u, int64_t width)
{
    auto *segments = static_cast<TdStereoSeg *>(ZQ_TriD_MMemAlloc(u->pool, 12 * width));
    auto *row = static_cast<uint8_t *>(ZQ_TriD_MMemAlloc(u->pool, width));
    if (!segments || !row) {
        // The old buffers stay: the unit goes on working for frames of the width it had.
        ZQ_TriD_MMemFree(u->pool, segments);
        ZQ_TriD_MMemFree(u->pool, row);
        return false;
    }
    ZQ_TriD_MMemFree(u->pool, u->segments);
    ZQ_TriD_MMemFree(u->pool, u->row);
    u->segments = segments;
    u->row = row;
    u->width = width;
    return true;
}

} // namespace

namespace tridepth {

void mapLinePlanar(const TdStereoSeg *segments, int count, const uint8_t *src, uint8_t *dst, int width, int fill,
                   int32_t *scratch, bool wide)
{
#if defined(__x86_64__) || defined(__i386__)
    wide = wide && haveAvx2();
#else
    wide = false;
#endif
    mapRowPlanar<1>(segments, count, &src, &dst, width, fill, scratch, wide);
}

} // namespace tridepth

extern "C" {

int SplitLine1_i420(TdStereoSeg *segments, const uint8_t *depthRow, int n, const int32_t *table)
{
    if (!segments || !depthRow || !table || n < 1)
        return 0;
    const int d0 = depthRow[0];
    // A row of one sample has no second one: it is its own neighbour.
    const int d1 = depthRow[n > 1 ? 1 : 0];
    int count = 0;
    const int slope = (table[d1] - table[d0]) / 9;
    segments[count++] = {0, table[d0], slope > -256 ? 65536 / (256 + slope) : 256};
    int gradient = d1 - d0;
    int previous = 0; // the first comparison is against the run's first sample
    // The walk stops before cell n - 3, so it never reads past a row of fewer than three samples.
    for (int i = 2;; ++i) {
        if (i >= n - 3) {
            segments[count++] = {(n - 2) * kCell, (n + 1) * kCell, 256};
            break;
        }
        const int difference = depthRow[i] - depthRow[previous];
        if (difference != gradient) {
            // The breakpoint's source cell is paired with the depth sample one cell further on.
            const int src = (i - 2) * kCell;
            const int out = src + table[depthRow[i - 1]];
            const int next = src + kCell + table[depthRow[i]];
            segments[count++] = {src, out, next > out ? 9 * 65536 / (next - out) : 256};
            gradient = difference;
        }
        previous = i;
    }
    return count;
}

void MapLinesGray(const TdStereoSeg *segments, int count, const uint8_t *src, uint8_t *dst, int width, int fill)
{
    if (segments && src && dst)
        mapRow<1, Interp::Delta>(segments, count, src, dst, width, fill);
}

void MapLinesGray_4(const TdStereoSeg *segments, int count, const uint8_t *src, uint8_t *dst, int width)
{
    if (segments && src && dst)
        mapRow<4, Interp::Weighted>(segments, count, src, dst, width, 128);
}

int64_t TdStereoMemSize(int64_t width, int64_t)
{
    return 13 * width + 2432;
}

TdStereo *TdStereoCreate(void *pool, int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || width > (int64_t(1) << 24))
        return nullptr;
    auto *u = static_cast<TdStereo *>(ZQ_TriD_MMemAlloc(pool, sizeof(TdStereo)));
    if (!u)
        return nullptr;
    std::memset(u, 0, sizeof(TdStereo));
    u->pool = pool;
    u->width = width;
    u->height = height;
    u->segments = static_cast<TdStereoSeg *>(ZQ_TriD_MMemAlloc(pool, 12 * width));
    u->row = static_cast<uint8_t *>(ZQ_TriD_MMemAlloc(pool, width));
    if (!u->segments || !u->row) {
        TdStereoRelease(&u);
        return nullptr;
    }
    u->pupil = 45;
    u->zeroPlane = 171;
    u->farPlane = 512;
    u->nearPlane = 256;
    u->outDenominator = 4;
    u->ratio4 = 100;
    u->aspect = 1;
    u->offset = 0;
    rebuildTables(u);
    return u;
}

void TdStereoRelease(TdStereo **unit)
{
    if (!unit || !*unit)
        return;
    TdStereo *u = *unit;
    ZQ_TriD_MMemFree(u->pool, u->segments);
    ZQ_TriD_MMemFree(u->pool, u->row);
    ZQ_TriD_MMemFree(u->pool, u);
    *unit = nullptr;
}

int TdStereopsis(TdStereo *unit, const TriDImage *frame, const TriDImage *depth, TriDImage *out)
{
    if (!unit || !frame || !depth || !out)
        return 2;
    const int64_t format = frame->lPixelArrayFormat;
    if (out->lPixelArrayFormat != format || out->lWidth != frame->lWidth || out->lHeight != frame->lHeight)
        return 2;
    if (depth->lWidth != frame->lWidth / 9 || depth->lHeight != frame->lHeight / 9)
        return 2;
    if (format == TRID_FMT_I420) {
        if (!i420Ok(frame) || !i420Ok(out))
            return 2;
    } else if (!packedOk(frame) || !packedOk(out)) {
        return 2;
    }
    if (frame->lWidth > (int64_t(1) << 24))
        return 2;
    if (frame->lWidth > unit->width && !grow(unit, frame->lWidth))
        return 4;
    if (unit->pupil == 0) {
        copyImage(frame, out);
        return 0;
    }
    // Packed three-byte formats would need a depth sample per pixel, which the size test above never
    // lets through; view synthesis exists for I420 and packed 4:2:2 only.
    if (format != TRID_FMT_I420 && format != TRID_FMT_YUYV)
        return 2;
    if (depth->lWidth < 1 || depth->lHeight < 1 || !depth->pixelArray.chunky.pPixel
        || depth->pixelArray.chunky.lLineBytes < depth->lWidth)
        return 2;
    if (format == TRID_FMT_I420)
        synthesiseI420(unit, frame, depth, out);
    else
        synthesiseYuyv(unit, frame, depth, out);
    return 0;
}

int TdStereoTrim(const TdStereo *unit, int64_t *left, int64_t *right)
{
    if (!unit)
        return 2;
    const int32_t positive = unit->aspect == 1 ? unit->shift[255] : unit->shift[0];
    const int32_t negative = unit->aspect == 1 ? unit->shift[0] : unit->shift[255];
    const int64_t pos8 = positive >> 8;
    const int64_t neg8 = negative >> 8;
    if (left)
        *left = pos8 > 0 ? (pos8 + 1) & ~int64_t(1) : 0;
    if (right)
        *right = neg8 < 0 ? (2 - neg8) & ~int64_t(1) : 0;
    return 0;
}

int64_t TdStereoAspect(const TdStereo *unit)
{
    return unit ? unit->aspect : 1;
}

void TdStereoAspectSet(TdStereo *unit, int64_t aspect)
{
    if (!unit || unit->aspect == aspect)
        return;
    unit->aspect = aspect;
    rebuildTables(unit);
}

int64_t TdStereoPupilDist(const TdStereo *unit)
{
    return unit ? unit->pupil : 45;
}

void TdStereoPupilDistSet(TdStereo *unit, int64_t value)
{
    if (!unit)
        return;
    if (value <= 0) {
        unit->pupil = 0;
    } else {
        const int64_t v = std::min<int64_t>(value, 100);
        unit->pupil = int32_t(unit->width < 450 ? ((v * (unit->width / 5)) / 4 / 100) / 4 : ((v * 90) / 4 / 100) / 4);
    }
    rebuildTables(unit);
}

int64_t TdStereoDepthRatio(const TdStereo *unit)
{
    return unit ? unit->ratio4 : 1;
}

void TdStereoDepthRatioSet(TdStereo *unit, int64_t ratio)
{
    if (!unit)
        return;
    const int64_t r = std::clamp<int64_t>(ratio, 0, 100);
    unit->ratio4 = int32_t(4 * r);
    applyRatio(unit, r);
    rebuildTables(unit);
}

int64_t TdStereoOffset(const TdStereo *unit)
{
    return unit ? unit->offset : 0;
}

void TdStereoOffsetSet(TdStereo *unit, int64_t offset)
{
    if (!unit)
        return;
    const int64_t o = std::clamp<int64_t>(offset, 0, 100);
    if (o == unit->offset)
        return;
    unit->offset = o;
    rebuildTables(unit);
}

int64_t TdStereoOutDenominator(const TdStereo *unit)
{
    return unit ? unit->outDenominator : 0;
}

void TdStereoOutDenominatorSet(TdStereo *unit, int64_t denominator)
{
    if (!unit || denominator == unit->outDenominator)
        return;
    unit->outDenominator = int32_t(std::clamp<int64_t>(denominator, 0, 100));
    applyRatio(unit, unit->ratio4 / 4);
    rebuildTables(unit);
}

const float *TdStereoGetFloatMapTable(const TdStereo *unit)
{
    return unit ? unit->shiftF : nullptr;
}

} // extern "C"
