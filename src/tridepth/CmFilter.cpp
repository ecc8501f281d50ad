/*
 * Runs separable three-tap filters over images delivered in horizontal strips, and builds the
 * kernels and the state they need. Set-up takes derivative taps from icmCalcKer, or unit taps for
 * box sums, and ends in __zq3d_icmFilterInitAlloc, which lays the state and its row buffers into
 * one block. The typed entry points check the state's type and hand over to runStrip, which
 * filters rows horizontally into the ring and combines them vertically once the row below is
 * known. Strips of one image share a state and must arrive in order; a strip starting at row 0
 * begins a new image.
 */
#include "CmFilter.h"

#include "TdMem.h"

#include <algorithm>
#include <cstring>
#include <new>

// One allocated block holds this record, then the ring rows, then the spare row, so a single free
// releases them together. runStrip applies the integer kernels.
struct IcmFilterState
{
    int type;
    int channels;
    int maxWidth;
    CmSize kernelSize;
    CmPoint anchor;
    int flags;
    int32_t rowKernel[8];
    int32_t columnKernel[8];
    float rowKernelF[8];
    float columnKernelF[8];
    int64_t rowLength; // elements of one ring row: (maxWidth + kernel width) x channels
    int32_t *ring; // kernel height rows, used in turn
    int32_t *spare; // the current input row with its edge samples repeated
    int nextRow; // next input row a strip must start with
    int produced; // output rows written so far
};

namespace {

constexpr int kMaxTaps = 7;

bool validType(int type)
{
    return type == ICM_8U || type == ICM_16S || type == ICM_32S || type == ICM_32F;
}

// Rows of the image are fed one by one: each is filtered along the row into the ring, and every
// output row whose three input rows are present is filtered along the column.
template<typename In, typename Out>
int runStrip(const In *src, int srcStep, Out *dst, int dstStep, CmSize roi, int firstRow, int rows, IcmFilterState *s)
{
    if (!src || !dst || !s)
        return CM_StsNullPtr;
    // Set-up accepts up to seven taps a side, but the ring arithmetic below (row % 3, one edge
    // sample on either side) holds for a centred 3 x 3 kernel, so other shapes are refused here.
    if (s->kernelSize.width != 3 || s->kernelSize.height != 3 || s->anchor.x != 1 || s->anchor.y != 1)
        return CM_StsBadArg;
    const int cn = s->channels;
    if (roi.width < 1 || roi.height < 1 || roi.width > s->maxWidth || rows < 0 || firstRow < 0
        || int64_t(firstRow) + rows > roi.height)
        return CM_StsBadSize;
    if (int64_t(srcStep) < int64_t(roi.width) * cn * int64_t(sizeof(In))
        || int64_t(dstStep) < int64_t(roi.width) * cn * int64_t(sizeof(Out)))
        return CM_StsBadSize;
    // Row 0 restarts the state, so one state can serve several images in turn. Other strips must
    // begin exactly where the last one ended, because the ring holds just the rows before that
    // point.
    if (firstRow == 0) {
        s->nextRow = 0;
        s->produced = 0;
    }
    if (firstRow != s->nextRow)
        return CM_StsOutOfRange;

    const int w = roi.width;
    const int32_t *rk = s->rowKernel;
    const int32_t *ck = s->columnKernel;
    // Three slots suffice because output row r needs rows r - 1, r and r + 1: when row 5 goes into
    // slot 2 it replaces row 2, last needed for output row 3.
    auto ringRow = [s](int row) { return s->ring + (row % 3) * s->rowLength; };
    // Clamping the row numbers repeats the first and last rows beyond the image. For a height of 1
    // the three pointers meet on row 0.
    auto emit = [&](int r) {
        const int32_t *a = ringRow(std::max(r - 1, 0));
        const int32_t *b = ringRow(r);
        const int32_t *c = ringRow(std::min(r + 1, roi.height - 1));
        Out *o = reinterpret_cast<Out *>(reinterpret_cast<uint8_t *>(dst) + int64_t(r) * dstStep);
        for (int64_t i = 0; i < int64_t(w) * cn; ++i)
            o[i] = Out(ck[0] * a[i] + ck[1] * b[i] + ck[2] * c[i]);
    };
    for (int y = firstRow; y < firstRow + rows; ++y) {
        const In *in = reinterpret_cast<const In *>(reinterpret_cast<const uint8_t *>(src) + int64_t(y) * srcStep);
        int32_t *sp = s->spare;
        // The spare row becomes edge, row, edge: samples a b c turn into a a b c c, channel by
        // channel. Tap k of pixel i then reads spare pixel i + k with no edge test.
        for (int c = 0; c < cn; ++c) {
            sp[c] = in[c];
            sp[int64_t(w + 1) * cn + c] = in[int64_t(w - 1) * cn + c];
        }
        for (int64_t i = 0; i < int64_t(w) * cn; ++i)
            sp[cn + i] = in[i];
        int32_t *h = ringRow(y);
        for (int64_t i = 0; i < int64_t(w) * cn; ++i)
            h[i] = rk[0] * sp[i] + rk[1] * sp[i + cn] + rk[2] * sp[i + 2 * cn];
        // Row y completes the neighbourhood of row y - 1. The last row has nothing below it, so it
        // follows in the same pass.
        if (y >= 1)
            emit(y - 1);
        if (y == roi.height - 1)
            emit(y);
    }
    s->nextRow = firstRow + rows;
    // One row stays pending until the image ends: after rows 0 to 3 of ten, nextRow is 4 and 3
    // rows are written.
    s->produced = s->nextRow == roi.height ? roi.height : std::max(0, s->nextRow - 1);
    return s->produced;
}

} // namespace

extern "C" {

// The taps go into the caller's array, which needs room for aperture taps, or for three when the
// aperture is -1 or 1. An answer of 0 means the combination is refused and nothing was written.
int icmCalcKer(int32_t *kernel, int order, int aperture)
{
    if (!kernel || order < 0 || order > 2)
        return 0;
    if (aperture == -1) {
        const int32_t smooth[3] = {3, 10, 3};
        const int32_t diff[3] = {-1, 0, 1};
        if (order > 1)
            return 0;
        std::memcpy(kernel, order ? diff : smooth, sizeof smooth);
        return 3;
    }
    if (aperture == 1) {
        // One tap without smoothing, held as three so that the three-tap routines can run it.
        const int32_t k[3][3] = {{0, 1, 0}, {-1, 0, 1}, {1, -2, 1}};
        std::memcpy(kernel, k[order], sizeof k[order]);
        return 3;
    }
    if (aperture < 3 || aperture > kMaxTaps || !(aperture & 1) || order > aperture - 1)
        return 0;
    // Binomial row of order n - 1 - k, then k differencing steps new[i] = old[i - 1] - old[i].
    int32_t taps[kMaxTaps + 1] = {1};
    int length = 1;
    // Going down in i keeps taps[i - 1] at its old value, so the row grows in place: 1, then 1 1,
    // then 1 2 1.
    for (int m = 0; m < aperture - 1 - order; ++m) {
        for (int i = length; i > 0; --i)
            taps[i] += taps[i - 1];
        ++length;
    }
    // For aperture 3 and order 1 the row 1 1 becomes -1 0 1. Each step adds one tap, so the final
    // length equals the aperture.
    for (int d = 0; d < order; ++d) {
        int32_t next[kMaxTaps + 1] = {};
        for (int i = 0; i <= length; ++i)
            next[i] = (i > 0 ? taps[i - 1] : 0) - (i < length ? taps[i] : 0);
        std::memcpy(taps, next, sizeof taps);
        ++length;
    }
    std::memcpy(kernel, taps, sizeof(int32_t) * size_t(length));
    return length;
}

int __zq3d_icmFilterInitAlloc(int maxWidth, int type, int channels, CmSize kernelSize, CmPoint anchor,
                              const void *kernel, int flags, IcmFilterState **state)
{
    if (!state)
        return CM_StsNullPtr;
    *state = nullptr;
    if (maxWidth < 1 || kernelSize.width < 1 || kernelSize.height < 1)
        return CM_StsBadSize;
    if (!validType(type))
        return CM_StsBadDepth;
    if (channels < 1 || channels > 4)
        return CM_StsBadNumChannels;
    if (anchor.x < 0 || anchor.y < 0 || anchor.x >= kernelSize.width || anchor.y >= kernelSize.height)
        return CM_StsBadArg;
    if (kernelSize.width > kMaxTaps || kernelSize.height > kMaxTaps || maxWidth > (1 << 24))
        return CM_StsBadArg;
    if (!(flags & ICM_FILTER_BOX) && !kernel)
        return CM_StsNullPtr;
    // The kernel width added to maxWidth leaves room for the repeated edge samples of the spare
    // row. The limit on maxWidth above keeps this int sum from overflowing.
    const int64_t rowLength = int64_t(maxWidth + kernelSize.width) * channels;
    const int64_t header = (int64_t(sizeof(IcmFilterState)) + 63) & ~int64_t(63);
    const int64_t bytes = header + (int64_t(kernelSize.height) + 1) * rowLength * int64_t(sizeof(int32_t));
    auto *block = static_cast<uint8_t *>(tridepth::alignedAlloc(bytes));
    if (!block)
        return CM_StsNoMem;
    auto *s = new (block) IcmFilterState {};
    s->type = type;
    s->channels = channels;
    s->maxWidth = maxWidth;
    s->kernelSize = kernelSize;
    s->anchor = anchor;
    s->flags = flags;
    for (int i = 0; i < kernelSize.width; ++i) {
        // Float taps are cut to integers here, so 0.5 becomes 0; the uncut value is kept in
        // rowKernelF.
        s->rowKernel[i] = (flags & ICM_FILTER_BOX) ? 1
            : type == ICM_32F                      ? int32_t(static_cast<const float *>(kernel)[i])
                                                   : static_cast<const int32_t *>(kernel)[i];
        s->rowKernelF[i] = (flags & ICM_FILTER_BOX) ? 1.0f
            : type == ICM_32F                       ? static_cast<const float *>(kernel)[i]
                                                    : float(s->rowKernel[i]);
    }
    for (int i = 0; i < kernelSize.height; ++i) {
        const int k = kernelSize.width + i;
        s->columnKernel[i] = (flags & ICM_FILTER_BOX) ? 1
            : type == ICM_32F                         ? int32_t(static_cast<const float *>(kernel)[k])
                                                      : static_cast<const int32_t *>(kernel)[k];
        s->columnKernelF[i] = (flags & ICM_FILTER_BOX) ? 1.0f
            : type == ICM_32F                          ? static_cast<const float *>(kernel)[k]
                                                       : float(s->columnKernel[i]);
    }
    s->rowLength = rowLength;
    s->ring = reinterpret_cast<int32_t *>(block + header);
    s->spare = s->ring + int64_t(kernelSize.height) * rowLength;
    *state = s;
    return CM_OK;
}

int __zq3d_icmSobelInitAlloc(int maxWidth, int type, int aperture, int xOrder, int yOrder, IcmFilterState **state)
{
    if (!state)
        return CM_StsNullPtr;
    *state = nullptr;
    if (maxWidth < 1)
        return CM_StsBadSize;
    if (!validType(type))
        return CM_StsBadDepth;
    const bool apertureOk = aperture == -1 || (aperture >= 1 && aperture <= 7 && (aperture & 1));
    if (!apertureOk || xOrder < 0 || yOrder < 0 || xOrder > 2 || yOrder > 2)
        return CM_StsBadArg;
    if (aperture == -1 && !((xOrder == 1 && yOrder == 0) || (xOrder == 0 && yOrder == 1)))
        return CM_StsBadArg;
    if (aperture == 1 && xOrder && yOrder)
        return CM_StsBadFlag;
    // The column taps are written directly behind the row taps, the layout that
    // __zq3d_icmFilterInitAlloc reads. The tap counts are odd, so half of each, rounded down, is
    // the middle tap.
    int32_t kernel[2 * kMaxTaps] = {};
    const int kw = icmCalcKer(kernel, xOrder, aperture);
    const int kh = icmCalcKer(kernel + kw, yOrder, aperture);
    if (kw < 1 || kh < 1)
        return CM_StsBadArg;
    return __zq3d_icmFilterInitAlloc(maxWidth, type, 1, {kw, kh}, {kw / 2, kh / 2}, kernel, 0, state);
}

// The result is a plain sum, not a mean: a 3 x 3 box over samples of 5 gives 45, and scaling is
// left to the caller.
int __zq3d_icmBlurInitAlloc(int maxWidth, int type, int channels, CmSize size, IcmFilterState **state)
{
    return __zq3d_icmFilterInitAlloc(maxWidth, type, channels, size, {size.width / 2, size.height / 2}, nullptr,
                                     ICM_FILTER_BOX, state);
}

int __zq3d_icmFilterFree(IcmFilterState **state)
{
    if (!state)
        return CM_StsNullPtr;
    // Placement new built the state inside the block, so it is destroyed by hand before the block
    // is released.
    if (*state) {
        (*state)->~IcmFilterState();
        tridepth::alignedFree(*state);
        *state = nullptr;
    }
    return CM_OK;
}

int __zq3d_icmSobel_8u16s_C1R(const uint8_t *src, int srcStep, int16_t *dst, int dstStep, CmSize roi, int firstRow,
                              int rows, IcmFilterState *state)
{
    // ICM_16S names the output type here. A null state passes this test and is answered by
    // runStrip with CM_StsNullPtr. Scharr taps on 8-bit samples reach at most 16 x 255 = 4080,
    // which fits int16_t.
    if (state && (state->type != ICM_16S || state->channels != 1))
        return CM_StsBadDepth;
    return runStrip(src, srcStep, dst, dstStep, roi, firstRow, rows, state);
}

int __zq3d_icmBlur_32s_CnR(const int32_t *src, int srcStep, int32_t *dst, int dstStep, CmSize roi, int firstRow,
                           int rows, IcmFilterState *state)
{
    if (state && state->type != ICM_32S)
        return CM_StsBadDepth;
    return runStrip(src, srcStep, dst, dstStep, roi, firstRow, rows, state);
}

} // extern "C"
