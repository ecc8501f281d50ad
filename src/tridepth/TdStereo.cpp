#include "TdStereo.h"

#include "TdMem.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kCell = 2304; // nine pixels in 1/256 pixel

// Interpolation inside a segment: the 8-bit luma/chroma mapping adds a scaled difference, the
// four-byte-group members weight the two samples.
enum class Interp { Delta, Weighted };

inline int ceilPixel(int64_t position)
{
    return int((position + 255) >> 8);
}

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

    // Segments whose whole range lies left of the row write nothing. The first one that reaches into
    // the row starts at its own output position, or at pixel 0 when it begins left of the row, so a
    // view shifted to the left keeps its picture.
    int k = 0;
    while (k + 1 < count && ceilPixel(seg[k + 1].out) <= 0)
        ++k;
    int x = 0;
    if (seg[k].out >= 0) {
        const int x0 = std::min(seg[k].out >> 8, width);
        const int frac = seg[k].out & 255;
        fillRange(0, x0);
        x = x0;
        if (frac && x0 < width) {
            const int s = sample(std::min<int64_t>(seg[k].src >> 8, width - 1));
            put(x0, (s * frac + fill * (255 - frac)) >> 8);
            x = x0 + 1;
        }
    }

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
        p = s.src + ((int64_t(x) * 256 - s.out) * s.step) / 256;
        for (; x < end; ++x, p += s.step) {
            if (p >= limit) {
                cut = true;
                break;
            }
            const int64_t q = std::max<int64_t>(p, 0);
            const int64_t i = q >> 8;
            const int f = int(q & 255);
            const int s0 = sample(i);
            const int s1 = sample(i + 1);
            if constexpr (kind == Interp::Delta)
                put(x, s0 + (((s1 - s0) * f) >> 8));
            else
                put(x, (s0 * (255 - f) + s1 * f) >> 8);
        }
    }
    if (x < width) {
        const int64_t q = std::max<int64_t>(p, 0);
        const int f = int(q & 255);
        const int s = sample(std::min<int64_t>(q >> 8, width - 1));
        put(x, (fill * f + s * (255 - f)) >> 8);
        fillRange(x + 1, width);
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
    for (int64_t y = 0; y < frame->lHeight; ++y) {
        const int count = SplitLine1_i420(u->segments, depthRowFor(u, depth, y), n, u->shift);
        mapRow<1, Interp::Delta>(u->segments, count, s.pPlane[0] + y * s.lStride[0], d.pPlane[0] + y * d.lStride[0], w,
                                 0);
        if (y & 1)
            continue;
        halve(u->segments, count);
        const int64_t cy = y / 2;
        for (int i = 1; i < 3; ++i)
            mapRow<1, Interp::Delta>(u->segments, count, s.pPlane[i] + cy * s.lStride[i],
                                     d.pPlane[i] + cy * d.lStride[i], w / 2, 128);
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
