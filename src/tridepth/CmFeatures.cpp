/*
 * Finds corner points in an 8-bit grey image and follows points from one such image into another.
 * The corner search turns gradients into a strength per pixel, then picks the strongest pixels
 * that keep a minimum distance from the points already taken. The tracker reduces both images to
 * pyramids, estimates each point's position on the coarsest level and refines it level by level,
 * comparing windows that icmGetRectSubPix_8u32f_C1R cuts out at fractional positions. Both take
 * image or matrix records through grey8View and report failure with negative codes. Pyramid memory
 * may come from the caller and be reused in later calls.
 */
#include "CmFeatures.h"

#include "CmFilter.h"
#include "TdMem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr float kPatchUnit = 6.1035156e-5f; // 1 / 16384
constexpr int kMaxLevels = 16;

struct AlignedDeleter
{
    void operator()(void *p) const { tridepth::alignedFree(p); }
};
template<typename T> using Buffer = std::unique_ptr<T[], AlignedDeleter>;

// Answers null when memory runs out, so the buffer has to be tested before use. The elements are
// raw memory without constructor calls, which limits T to plain data, and they must be written
// before they are read.
template<typename T> Buffer<T> allocate(int64_t count)
{
    return Buffer<T>(static_cast<T *>(tridepth::alignedAlloc(count * int64_t(sizeof(T)))));
}

struct View
{
    const uint8_t *data = nullptr;
    int step = 0;
    CmSize size {0, 0};
};

// An 8-bit single-channel view of an image or matrix record; answers a tracking result code.
int grey8View(const void *record, View &view)
{
    CmMat header;
    const CmMat *m = _zq3d_cmGetMat(record, &header);
    if (!m || !m->data)
        return CM_StsNullPtr;
    if ((m->type & CM_MAT_TYPE_MASK) != CM_8U)
        return CM_StsUnsupportedFormat;
    view.data = m->data;
    view.step = m->step ? m->step : m->cols;
    view.size = {m->cols, m->rows};
    return CM_OK;
}

int64_t recordBytes(const void *record)
{
    CmMat header;
    const CmMat *m = _zq3d_cmGetMat(record, &header);
    if (!m || !m->data)
        return -1;
    const int64_t rowBytes = int64_t(m->cols) * icmPixSize[m->type & CM_MAT_TYPE_MASK];
    return (m->step ? m->step : rowBytes) * m->rows;
}

uint8_t *recordData(void *record)
{
    CmMat header;
    CmMat *m = _zq3d_cmGetMat(record, &header);
    return m ? m->data : nullptr;
}

// Mirrors an index about the edge sample without repeating it: with n = 5, -1 becomes 1 and 5
// becomes 3. The clamp is for images narrower than the filter's reach, as with i = 3 and n = 2,
// where the mirrored index is -1 and becomes 0.
inline int reflect101(int i, int n)
{
    if (n <= 1)
        return 0;
    if (i < 0)
        i = -i;
    if (i >= n)
        i = 2 * n - 2 - i;
    return std::clamp(i, 0, n - 1);
}

// Levels 1..L of a Gaussian pyramid, packed one after the other with rows of the level's width.
struct Pyramid
{
    CmSize size[kMaxLevels + 1];
    const uint8_t *data[kMaxLevels + 1];
    int step[kMaxLevels + 1];
    int levels = 0;
};

// Level 0 is the image itself and is not counted. Odd sides round up, so 5 samples reduce to 3.
// For 640 x 480 and two levels the sum is 320 * 240 + 160 * 120 = 96000 bytes. layoutPyramid has
// to round the same way, or its levels would run past a buffer sized here.
int64_t pyramidBytes(CmSize base, int levels)
{
    int64_t total = 0;
    CmSize s = base;
    for (int l = 1; l <= levels; ++l) {
        s = {(s.width + 1) / 2, (s.height + 1) / 2};
        total += int64_t(s.width) * s.height;
    }
    return total;
}

void layoutPyramid(Pyramid &p, const View &base, uint8_t *buffer, int levels)
{
    p.levels = levels;
    p.size[0] = base.size;
    p.data[0] = base.data;
    p.step[0] = base.step;
    uint8_t *at = buffer;
    for (int l = 1; l <= levels; ++l) {
        p.size[l] = {(p.size[l - 1].width + 1) / 2, (p.size[l - 1].height + 1) / 2};
        p.data[l] = at;
        p.step[l] = p.size[l].width;
        at += int64_t(p.size[l].width) * p.size[l].height;
    }
}

// 5 x 5 Gaussian (1 4 6 4 1) / 256 with every second sample kept; edges mirrored about the edge sample.
void reduce(const uint8_t *src, int srcStep, CmSize srcSize, uint8_t *dst, int dstStep, CmSize dstSize,
            int32_t *columnSums)
{
    static const int k[5] = {1, 4, 6, 4, 1};
    for (int y = 0; y < dstSize.height; ++y) {
        const uint8_t *rows[5];
        for (int j = 0; j < 5; ++j)
            rows[j] = src + int64_t(reflect101(2 * y + j - 2, srcSize.height)) * srcStep;
        // Five rows are summed per column first, so the horizontal pass works on ready sums. Both
        // passes together weigh 16 * 16 = 256, and adding 128 before the shift by 8 rounds to
        // nearest; the largest sum, 256 * 255, still comes out as 255.
        for (int x = 0; x < srcSize.width; ++x)
            columnSums[x] = rows[0][x] + 4 * rows[1][x] + 6 * rows[2][x] + 4 * rows[3][x] + rows[4][x];
        uint8_t *d = dst + int64_t(y) * dstStep;
        for (int x = 0; x < dstSize.width; ++x) {
            int sum = 0;
            for (int i = 0; i < 5; ++i)
                sum += k[i] * columnSums[reflect101(2 * x + i - 2, srcSize.width)];
            d[x] = uint8_t((sum + 128) >> 8);
        }
    }
}

bool buildPyramid(Pyramid &p)
{
    auto sums = allocate<int32_t>(std::max(1, p.size[0].width));
    if (!sums)
        return false;
    // Levels go from fine to coarse because each is reduced from the one before. The const is cast
    // away only for levels 1 and up, which lie in the pyramid buffer; level 0 is the input image.
    for (int l = 1; l <= p.levels; ++l)
        reduce(p.data[l - 1], p.step[l - 1], p.size[l - 1], const_cast<uint8_t *>(p.data[l]), p.step[l], p.size[l],
               sums.get());
    return true;
}

struct Candidate
{
    int64_t response;
    int32_t index;
    bool operator<(const Candidate &o) const
    {
        // Heap order: the largest response first, and of equal ones the earlier pixel.
        return response != o.response ? response < o.response : index > o.index;
    }
};

} // namespace

extern "C" {

int icmGetRectSubPix_8u32f_C1R(const uint8_t *src, int srcStep, CmSize srcSize, int32_t *patch, int patchStep,
                               CmSize patchSize, CmPoint2f centre)
{
    if (!src || !patch)
        return CM_StsNullPtr;
    if (srcSize.width < 1 || srcSize.height < 1 || patchSize.width < 1 || patchSize.height < 1)
        return CM_StsBadSize;
    const float x0 = centre.x - float((patchSize.width - 1) / 2);
    const float y0 = centre.y - float((patchSize.height - 1) / 2);
    // Refuses NaN, infinity and far-off positions before the conversion to int, which is undefined
    // for values out of range.
    if (!std::isfinite(x0) || !std::isfinite(y0) || std::fabs(x0) > 1e8f || std::fabs(y0) > 1e8f)
        return CM_StsOutOfRange;
    const int ix = int(x0);
    const int iy = int(y0);
    const int a = int((x0 - float(ix)) * 16384.0f);
    const int b = int((y0 - float(iy)) * 16384.0f);
    // Bilinear weights in 14-bit fixed point; the remainder goes into w00, so the four add up to
    // exactly 16384. Fractions 0.25 and 0.5 give a = 4096 and b = 8192, hence w11 = 2048, w10 =
    // 2048, w01 = 6144 and w00 = 6144. Patch values are therefore grey levels times 16384, which
    // kPatchUnit undoes.
    const int w11 = (a * b) / 16384;
    const int w10 = a - w11;
    const int w01 = b - w11;
    const int w00 = 16384 - a - b + w11;
    const int pw = patchSize.width;
    const int ph = patchSize.height;
    // The test is strict because column ix + pw and row iy + ph are read as well: a patch 3 wide
    // at ix = 0 needs at least 4 columns.
    if (ix >= 0 && iy >= 0 && int64_t(ix) + pw < srcSize.width && int64_t(iy) + ph < srcSize.height) {
        for (int j = 0; j < ph; ++j) {
            const uint8_t *s0 = src + int64_t(iy + j) * srcStep + ix;
            const uint8_t *s1 = s0 + srcStep;
            int32_t *d = reinterpret_cast<int32_t *>(reinterpret_cast<uint8_t *>(patch) + int64_t(j) * patchStep);
            for (int i = 0; i < pw; ++i)
                d[i] = s0[i] * w00 + s0[i + 1] * w10 + s1[i] * w01 + s1[i + 1] * w11;
        }
        return CM_OK;
    }
    // Outside the image the edge samples stand in: a column beyond the edge is interpolated only
    // vertically along the edge column, a row beyond it only horizontally along the edge row.
    auto cx = [&](int64_t x) { return int(std::clamp<int64_t>(x, 0, srcSize.width - 1)); };
    auto cy = [&](int64_t y) { return int(std::clamp<int64_t>(y, 0, srcSize.height - 1)); };
    for (int j = 0; j < ph; ++j) {
        const uint8_t *s0 = src + int64_t(cy(int64_t(iy) + j)) * srcStep;
        const uint8_t *s1 = src + int64_t(cy(int64_t(iy) + j + 1)) * srcStep;
        int32_t *d = reinterpret_cast<int32_t *>(reinterpret_cast<uint8_t *>(patch) + int64_t(j) * patchStep);
        for (int i = 0; i < pw; ++i) {
            const int xa = cx(int64_t(ix) + i);
            const int xb = cx(int64_t(ix) + i + 1);
            d[i] = s0[xa] * w00 + s0[xb] * w10 + s1[xa] * w01 + s1[xb] * w11;
        }
    }
    return CM_OK;
}

// Gives the part of the window around point that lies inside the image, in window coordinates with
// end exclusive. With half width 5 and an image 100 wide, x = 3 gives columns 2 to 11 and x = 98
// gives 0 to 7. A window wholly off one side gets start equal to end on that axis.
void icmIntersect(CmSize halfWindow, CmSize imageSize, CmPoint *start, CmPoint *end, CmPoint2f point)
{
    const int64_t left = int64_t(point.x) - halfWindow.width;
    const int64_t top = int64_t(point.y) - halfWindow.height;
    const int64_t ww = 2 * int64_t(halfWindow.width) + 1;
    const int64_t wh = 2 * int64_t(halfWindow.height) + 1;
    if (start)
        *start = {int(std::clamp<int64_t>(-left, 0, ww)), int(std::clamp<int64_t>(-top, 0, wh))};
    if (end)
        *end = {int(std::clamp<int64_t>(imageSize.width - left, 0, ww)),
                int(std::clamp<int64_t>(imageSize.height - top, 0, wh))};
}

// count goes in as the most points wanted and comes back as the number found, ordered from
// strongest to weakest. It is set to 0 once the image is accepted, so later failures report no
// points.
int _zq3d_cmGoodFeaturesToTrack(const void *image, CmPoint2f *points, int *count, double minDistance, double quality)
{
    if (!image || !points || !count)
        return CM_StsNullPtr;
    View v;
    if (const int r = grey8View(image, v); r != CM_OK)
        return r;
    const int wanted = *count;
    *count = 0;
    if (wanted < 1)
        return CM_OK;
    const int w = v.size.width;
    const int h = v.size.height;
    const int64_t n = int64_t(w) * h;
    auto dx = allocate<int16_t>(n);
    auto dy = allocate<int16_t>(n);
    auto products = allocate<int32_t>(3 * n);
    auto sums = allocate<int32_t>(3 * n);
    auto response = allocate<int64_t>(n);
    IcmFilterState *sobelX = nullptr;
    IcmFilterState *sobelY = nullptr;
    IcmFilterState *box = nullptr;
    int result = CM_OK;
    if (!dx || !dy || !products || !sums || !response)
        result = CM_StsNoMem;
    if (result == CM_OK)
        result = __zq3d_icmSobelInitAlloc(w, ICM_16S, 3, 1, 0, &sobelX);
    if (result == CM_OK)
        result = __zq3d_icmSobelInitAlloc(w, ICM_16S, 3, 0, 1, &sobelY);
    if (result == CM_OK)
        result = __zq3d_icmBlurInitAlloc(w, ICM_32S, 3, {3, 3}, &box);

    int64_t largest = INT64_MIN;
    if (result == CM_OK) {
        // Derivatives, their products, the 3 x 3 sums and the response run strip by strip; the filter
        // states carry their rows across strips, so the result is that of one pass.
        int productRows = 0;
        int responseRows = 0;
        const int step16 = w * 2;
        const int step32 = w * 12;
        for (int y0 = 0; y0 < h && result >= 0; y0 += 10) {
            const int rows = std::min(10, h - y0);
            const int doneX = __zq3d_icmSobel_8u16s_C1R(v.data, v.step, dx.get(), step16, v.size, y0, rows, sobelX);
            const int doneY = __zq3d_icmSobel_8u16s_C1R(v.data, v.step, dy.get(), step16, v.size, y0, rows, sobelY);
            if (doneX < 0 || doneY < 0) {
                result = std::min(doneX, doneY);
                break;
            }
            // Products need both gradients, so only rows finished by both filters are taken. The
            // filters' answers are used as running row totals, not as the size of the strip.
            const int ready = std::min(doneX, doneY);
            for (int r = productRows; r < ready; ++r) {
                for (int x = 0; x < w; ++x) {
                    const int64_t i = int64_t(r) * w + x;
                    const int32_t gx = dx[i];
                    const int32_t gy = dy[i];
                    products[3 * i] = gx * gx;
                    products[3 * i + 1] = gx * gy;
                    products[3 * i + 2] = gy * gy;
                }
            }
            const int summed = __zq3d_icmBlur_32s_CnR(products.get(), step32, sums.get(), step32, v.size, productRows,
                                                      ready - productRows, box);
            productRows = ready;
            if (summed < 0) {
                result = summed;
                break;
            }
            for (int r = responseRows; r < summed; ++r) {
                for (int x = 0; x < w; ++x) {
                    const int64_t i = int64_t(r) * w + x;
                    const int64_t ixx = sums[3 * i];
                    const int64_t ixy = sums[3 * i + 1];
                    const int64_t iyy = sums[3 * i + 2];
                    int64_t value = 0;
                    // Roughly the determinant of the gradient matrix with 500 taken off both
                    // diagonal sums, so gradients in a single direction tend to score low. The
                    // scaling by 36720 is integer division, which means ixx below 37220 yields no
                    // positive value. With ixx = iyy = 73940 and ixy = 0 the result is 73440 * 2 =
                    // 146880.
                    if (ixx >= 501)
                        value = (iyy - 500) * ((ixx - 500) / 36720) - (ixy / 36720) * ixy;
                    largest = std::max(largest, value);
                    response[i] = std::max<int64_t>(value, 0);
                }
            }
            responseRows = summed;
        }
    }
    // The strip loop leaves by break instead of returning, so failed and finished runs both
    // release the filter states here.
    __zq3d_icmFilterFree(&sobelX);
    __zq3d_icmFilterFree(&sobelY);
    __zq3d_icmFilterFree(&box);
    if (result < 0)
        return result;

    const auto threshold = int64_t(double(largest) * quality);
    int64_t candidates = 0;
    // The count here and the fill below must apply the same test, since the heap is allocated for
    // this many entries. The comparison with 0 matters in images without texture, where largest,
    // and with it the threshold, can be negative.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            if (response[int64_t(y) * w + x] > threshold && response[int64_t(y) * w + x] > 0)
                ++candidates;
    auto heap = allocate<Candidate>(std::max<int64_t>(candidates, 1));
    if (!heap)
        return CM_StsNoMem;
    int64_t c = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            const int64_t value = response[int64_t(y) * w + x];
            if (value > threshold && value > 0)
                heap[c++] = {value, int32_t(int64_t(y) * w + x)};
        }
    // A heap avoids sorting all candidates: each pop moves the strongest remaining one to the end,
    // and the loop stops once enough points are accepted.
    std::make_heap(heap.get(), heap.get() + c);
    const double minSq = minDistance * minDistance;
    int accepted = 0;
    for (int64_t end = c; end > 0 && accepted < wanted; --end) {
        std::pop_heap(heap.get(), heap.get() + end);
        const Candidate best = heap[end - 1];
        const float px = float(best.index % w);
        const float py = float(best.index / w);
        // Candidates are not tested for being local maxima; the distance test alone keeps the
        // neighbours of a strong corner out. With minDistance 5, a point 3 across and 4 down from
        // an accepted one passes, as 9 + 16 = 25 is not below 25.
        bool farEnough = true;
        for (int k = 0; k < accepted && farEnough; ++k) {
            const double ddx = double(points[k].x) - px;
            const double ddy = double(points[k].y) - py;
            farEnough = ddx * ddx + ddy * ddy >= minSq;
        }
        if (farEnough)
            points[accepted++] = {px, py};
    }
    *count = accepted;
    return CM_OK;
}

int _zq3d_cmCalcOpticalFlowPyrLK(const void *previous, const void *current, void *previousPyramid, void *currentPyramid,
                                 const CmPoint2f *previousPoints, CmPoint2f *currentPoints, int count,
                                 CmSize halfWindow, int levels, char *status, float *error, CmTermCriteria criteria,
                                 int flags)
{
    if (!previous || !current || !previousPoints || !currentPoints)
        return CM_StsNullPtr;
    View a, b;
    int r = grey8View(previous, a);
    if (r == CM_OK)
        r = grey8View(current, b);
    if (r != CM_OK)
        return r;
    if (a.size.width != b.size.width || a.size.height != b.size.height || a.step != b.step)
        return CM_StsUnmatchedSizes;
    levels = std::clamp(levels, 0, kMaxLevels);
    // A caller's pyramid must hold a third of the image area with its width rounded up to 8, as
    // well as the levels actually asked for. For 640 x 480 the first limit is 102400 bytes,
    // against 96000 needed for two levels.
    const int64_t minimum = ((int64_t(a.size.width) + 7) & ~int64_t(7)) * a.size.height / 3;
    const int64_t needed = pyramidBytes(a.size, levels);
    for (void *pyr : {previousPyramid, currentPyramid})
        if (pyr && (recordBytes(pyr) < minimum || recordBytes(pyr) < needed))
            return CM_StsBadFlag;
    if (halfWindow.width < 2 || halfWindow.height < 2)
        return CM_StsBadSize;
    if (count < 1)
        return CM_StsBadArg;
    if (flags < 0 || flags > 7 || ((flags & CM_LKFLOW_PYR_A_READY) && !previousPyramid)
        || ((flags & CM_LKFLOW_PYR_B_READY) && !currentPyramid))
        return CM_StsOutOfRange;
    int maxIter = 0;
    double epsilon = 0;
    switch (criteria.type) {
    case CM_TERMCRIT_ITER:
        maxIter = criteria.maxIter;
        break;
    case CM_TERMCRIT_EPS:
        maxIter = 100;
        epsilon = criteria.epsilon;
        break;
    case CM_TERMCRIT_ITER | CM_TERMCRIT_EPS:
        maxIter = criteria.maxIter;
        epsilon = criteria.epsilon;
        break;
    default:
        return CM_StsOutOfRange;
    }
    // At least one step is tried even for maxIter 0. With the iteration criterion alone eps stays
    // 0 and the strict comparison below never holds, so the loop runs until the limit, the
    // oscillation test or a lost point ends it.
    maxIter = std::clamp(maxIter, 1, 100);
    const float eps = float(std::max(0.0, epsilon));

    const int rx = halfWindow.width;
    const int ry = halfWindow.height;
    const int64_t ww = 2 * int64_t(rx) + 1;
    const int64_t wh = 2 * int64_t(ry) + 1;
    if (ww * wh > (int64_t(1) << 22))
        return CM_StsBadSize;
    auto patchI = allocate<int32_t>((ww + 2) * (wh + 2));
    auto patchJ = allocate<int32_t>(ww * wh);
    auto gradX = allocate<float>(ww * wh);
    auto gradY = allocate<float>(ww * wh);
    Buffer<uint8_t> ownA, ownB;
    if (!previousPyramid && needed > 0)
        ownA = allocate<uint8_t>(needed);
    if (!currentPyramid && needed > 0)
        ownB = allocate<uint8_t>(needed);
    Buffer<char> ownStatus;
    if (!status) {
        ownStatus = allocate<char>(count);
        status = ownStatus.get();
    }
    if (!patchI || !patchJ || !gradX || !gradY || !status || (needed > 0 && !previousPyramid && !ownA)
        || (needed > 0 && !currentPyramid && !ownB))
        return CM_StsNoMem;

    Pyramid pa, pb;
    layoutPyramid(pa, a, previousPyramid ? recordData(previousPyramid) : ownA.get(), levels);
    layoutPyramid(pb, b, currentPyramid ? recordData(currentPyramid) : ownB.get(), levels);
    // A buffer from the caller is filled here unless its READY flag is set, so the current frame's
    // pyramid can serve as the previous one in the next call. That works only with the same image
    // size and levels, because the layout is computed anew from them.
    if (!(flags & CM_LKFLOW_PYR_A_READY) && !buildPyramid(pa))
        return CM_StsNoMem;
    if (!(flags & CM_LKFLOW_PYR_B_READY) && !buildPyramid(pb))
        return CM_StsNoMem;

    const int64_t patchStep = (ww + 2) * 4;
    for (int k = 0; k < count; ++k) {
        const CmPoint2f prevPoint = previousPoints[k];
        const float top = 1.0f / float(1 << levels);
        CmPoint2f next = (flags & CM_LKFLOW_INITIAL_GUESSES) ? currentPoints[k] : prevPoint;
        // The start position is moved to the scale of the coarsest level and doubled on each step
        // down. With levels = 3, x = 80 starts as 10 and grows to 20, 40 and 80, plus the
        // corrections found on the way.
        next = {next.x * top, next.y * top};
        bool found = std::isfinite(prevPoint.x) && std::isfinite(prevPoint.y);
        float lastError = 0;
        for (int l = levels; l >= 0 && found; --l) {
            const float scale = 1.0f / float(1 << l);
            const CmPoint2f p = {prevPoint.x * scale, prevPoint.y * scale};
            if (l != levels)
                next = {next.x * 2, next.y * 2};
            const CmSize size = pa.size[l];
            if (icmGetRectSubPix_8u32f_C1R(pa.data[l], pa.step[l], size, patchI.get(), int(patchStep),
                                           {int(ww + 2), int(wh + 2)}, p)
                != CM_OK) {
                found = false;
                break;
            }
            // Scharr-type derivatives of the previous patch, in grey levels per pixel.
            for (int64_t j = 0; j < wh; ++j) {
                const int32_t *r0 = patchI.get() + j * (ww + 2);
                const int32_t *r1 = r0 + (ww + 2);
                const int32_t *r2 = r1 + (ww + 2);
                for (int64_t i = 0; i < ww; ++i) {
                    // The weights add up to 16 and the difference spans two pixels, hence the
                    // division by 32. A ramp of one grey level per pixel gives 16 * 2 * 16384 =
                    // 524288, which scales to a gradient of 1.
                    const int32_t ix = 3 * (r0[i + 2] - r0[i]) + 10 * (r1[i + 2] - r1[i]) + 3 * (r2[i + 2] - r2[i]);
                    const int32_t iy = 3 * (r2[i] - r0[i]) + 10 * (r2[i + 1] - r0[i + 1]) + 3 * (r2[i + 2] - r0[i + 2]);
                    gradX[j * ww + i] = float(ix) * (1.0f / 32.0f) * kPatchUnit;
                    gradY[j * ww + i] = float(iy) * (1.0f / 32.0f) * kPatchUnit;
                }
            }
            CmPoint s1, e1;
            icmIntersect(halfWindow, size, &s1, &e1, p);
            CmPoint lastStart {-1, -1}, lastEnd {-1, -1};
            float gxx = 0, gxy = 0, gyy = 0, det = 0;
            CmPoint2f prevDelta {0, 0};
            for (int it = 0; it < maxIter; ++it) {
                if (!std::isfinite(next.x) || !std::isfinite(next.y) || std::fabs(next.x) > 1e7f
                    || std::fabs(next.y) > 1e7f) {
                    found = false;
                    break;
                }
                CmPoint s2, e2;
                icmIntersect(halfWindow, size, &s2, &e2, next);
                // The sums run only over window positions that lie inside both images; with none
                // left the point is lost.
                const CmPoint s {std::max(s1.x, s2.x), std::max(s1.y, s2.y)};
                const CmPoint e {std::min(e1.x, e2.x), std::min(e1.y, e2.y)};
                if (s.x >= e.x || s.y >= e.y) {
                    found = false;
                    break;
                }
                // The gradient matrix depends on the previous patch and the overlap alone, so it
                // is summed again only when the overlap changes; lastStart at -1 forces the first
                // pass on each level.
                if (s.x != lastStart.x || s.y != lastStart.y || e.x != lastEnd.x || e.y != lastEnd.y) {
                    gxx = gxy = gyy = 0;
                    for (int j = s.y; j < e.y; ++j)
                        for (int i = s.x; i < e.x; ++i) {
                            const float ix = gradX[j * ww + i];
                            const float iy = gradY[j * ww + i];
                            gxx += ix * ix;
                            gxy += ix * iy;
                            gyy += iy * iy;
                        }
                    det = gxx * gyy - gxy * gxy;
                    // A determinant near zero means a flat window or a single edge direction,
                    // where the step has no stable solution and the division below would blow up.
                    if (det < FLT_EPSILON) {
                        found = false;
                        break;
                    }
                    lastStart = s;
                    lastEnd = e;
                }
                if (icmGetRectSubPix_8u32f_C1R(pb.data[l], pb.step[l], size, patchJ.get(), int(ww * 4),
                                               {int(ww), int(wh)}, next)
                    != CM_OK) {
                    found = false;
                    break;
                }
                float bx = 0, by = 0, errorSum = 0;
                for (int j = s.y; j < e.y; ++j)
                    for (int i = s.x; i < e.x; ++i) {
                        const float diff = float(patchI[(j + 1) * (ww + 2) + i + 1] - patchJ[j * ww + i]) * kPatchUnit;
                        bx += diff * gradX[j * ww + i];
                        by += diff * gradY[j * ww + i];
                        errorSum += std::fabs(diff);
                    }
                // Mean absolute grey difference at the position before this step; level 0 comes
                // last, so its value is the one reported.
                lastError = errorSum / float((e.x - s.x) * (e.y - s.y));
                // Solves the 2 x 2 system by Cramer's rule: gxx = 4, gyy = 2, gxy = 0, bx = 2 and
                // by = 1 give det = 8 and a step of (0.5, 0.5).
                const CmPoint2f delta {(gyy * bx - gxy * by) / det, (gxx * by - gxy * bx) / det};
                next = {next.x + delta.x, next.y + delta.y};
                if (std::fabs(delta.x) < eps && std::fabs(delta.y) < eps)
                    break;
                // A step that undoes the previous one means the estimate oscillates: settle between.
                if (it > 0 && std::fabs(delta.x + prevDelta.x) < 0.01f && std::fabs(delta.y + prevDelta.y) < 0.01f) {
                    // After steps of +0.3 and -0.3 the estimate is back where it began, and taking
                    // back half of the last step leaves it at +0.15.
                    next = {next.x - delta.x * 0.5f, next.y - delta.y * 0.5f};
                    break;
                }
                prevDelta = delta;
            }
        }
        if (found
            && (next.x < 0 || next.y < 0 || next.x > float(a.size.width - 1) || next.y > float(a.size.height - 1)))
            found = false;
        status[k] = found ? 1 : 0;
        // The position is written for lost points as well and may be in the scale of a coarser
        // level, so use it only where status is 1. Losing points is no error: the result is CM_OK
        // even with every status 0.
        currentPoints[k] = next;
        if (error)
            error[k] = found ? lastError : 0;
    }
    return CM_OK;
}

} // extern "C"
