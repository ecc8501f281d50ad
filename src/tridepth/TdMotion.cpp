/*
 * Detects a sideways pan by matching each small grey picture through an AMCM tracker and steadying
 * the answer over time. Creation picks the working size, places the record and its grey image in
 * one block and sets up the tracker. Each frame is then point-sampled into that image, or arrives
 * already reduced, and both routes meet in one matching step. The held direction and its frame
 * count live in the record, so a unit should see the frames of one sequence in order.
 */
#include "TdMotion.h"

#include "TdMem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

static_assert(sizeof(TdMotion) == 48);

namespace {

// Fractions of the working size, not pixels: a 320 x 180 image gets thresholds of 15.625 and about
// 4.39.
constexpr float kThresholdX = 0.048828125f; // 50 / 1024
constexpr float kThresholdY = 0.024414063f; // 25 / 1024

// A tracker failure answers 0 and leaves the held direction and frame count untouched. A frame
// without a measurement passes the held direction on as its own, so the hysteresis just counts it
// and the caller's motion values stay.
int32_t direct(TdMotion *u, const uint8_t *grey, int64_t stride, int64_t *motionX, int64_t *motionY)
{
    CmImage header;
    _zq3d_cmInitImageHeader(&header, {u->workWidth, u->workHeight}, CM_DEPTH_8U, 1, 0, 4);
    header.imageData = const_cast<uint8_t *>(grey);
    header.widthStep = int32_t(stride);
    header.imageSize = int32_t(stride * u->workHeight);
    bool measured = false;
    tridepth::AmcmMeasure m {};
    if (tridepth::amcmMatchOffsetx(u->tracker, &header, u->heldDirection, measured, m) != CM_OK)
        return 0;
    int32_t d = u->heldDirection;
    if (measured) {
        d = m.direction;
        *motionX = m.x * u->frameWidth / u->workWidth;
        *motionY = m.y * u->frameHeight / u->workHeight;
    }
    // The vertical motion is in frame pixels by now, so the hysteresis limit does not depend on
    // the reduction factor.
    return tridepth::ofHysteresis(u->heldDirection, u->framesSinceChange, d, *motionY);
}

} // namespace

namespace tridepth {

int32_t ofHysteresis(int32_t &held, int32_t &framesSinceChange, int32_t d, int64_t motionY)
{
    if (d == 0) {
        if (held != 0) {
            held = 0;
            framesSinceChange = 1;
        } else {
            ++framesSinceChange;
        }
        return 0;
    }
    if (d != held) {
        // A change sets the count to 1, so ten more frames bring it to 11 and the eleventh may
        // switch again. A refused direction still counts as a frame, and the old one is answered.
        if (std::llabs(motionY) <= 4 && framesSinceChange >= 11) {
            held = d;
            framesSinceChange = 1;
            return d;
        }
        ++framesSinceChange;
        return held;
    }
    ++framesSinceChange;
    return d;
}

} // namespace tridepth

extern "C" {

void OFTImageSize(int64_t width, int64_t height, int32_t *workWidth, int32_t *workHeight)
{
    const int64_t fx = width / 320;
    const int64_t fy = height / 240;
    int64_t factor;
    // The axis needing the stronger reduction decides, rounded up: 1920 x 1080 gives 6 against 4,
    // hence 320 x 180. On a tie either remainder must round up: 700 x 500 takes 3, hence 232 x
    // 166.
    if (fx > fy)
        factor = fx + (width % 320 ? 1 : 0);
    else if (fx == fy)
        factor = fx + ((width % 320 || height % 240) ? 1 : 0);
    else
        factor = fy + (height % 240 ? 1 : 0);
    if (factor == 0)
        factor = 1;
    // A frame far wider than tall (or the reverse) would leave no working row (or column): the working
    // image keeps at least 4 x 2 samples.
    if (workWidth)
        *workWidth = width > 0 ? int32_t(std::max<int64_t>(4, (width / factor) & ~int64_t(3))) : 0;
    if (workHeight)
        *workHeight = height > 0 ? int32_t(std::max<int64_t>(2, (height / factor) & ~int64_t(1))) : 0;
}

void zqTriDvOFImageSize_OutBuffer(int64_t width, int64_t height, int32_t *workWidth, int32_t *workHeight)
{
    OFTImageSize(width, height, workWidth, workHeight);
}

float zqTriDvOFThreadX(void)
{
    return kThresholdX;
}

float zqTriDvOFThreadY(void)
{
    return kThresholdY;
}

int64_t zqTriDvOFMemSize(int64_t width, int64_t height)
{
    int32_t w = 0, h = 0;
    OFTImageSize(width, height, &w, &h);
    return int64_t(w) * h + 16;
}

TdMotion *zqTriDvOFCreate(void *pool, int64_t width, int64_t height)
{
    if (width < 1 || height < 1 || width > 0x7fffffff || height > 0x7fffffff)
        return nullptr;
    int32_t w = 0, h = 0;
    OFTImageSize(width, height, &w, &h);
    if (w < 1 || h < 1)
        return nullptr;
    auto *u = static_cast<TdMotion *>(ZQ_TriD_MMemAlloc(pool, int64_t(sizeof(TdMotion)) + int64_t(w) * h));
    if (!u)
        return nullptr;
    // Clears the record alone; the grey bytes stay undefined until a frame is sampled into them.
    std::memset(u, 0, sizeof(TdMotion));
    u->workWidth = w;
    u->workHeight = h;
    u->grey = reinterpret_cast<uint8_t *>(u) + sizeof(TdMotion);
    u->frameWidth = int32_t(width);
    u->frameHeight = int32_t(height);
    u->pool = pool;
    if (__zq3d_AMCM_CreateTracker(&u->tracker, w, h, AMCM_MODE_GREY) != CM_OK) {
        ZQ_TriD_MMemFree(pool, u);
        return nullptr;
    }
    __zq3d_AMCM_SetThresholds(u->tracker, float(w) * kThresholdX, float(h) * kThresholdY);
    return u;
}

void zqTriDvOFRelease(TdMotion **unit)
{
    if (!unit || !*unit)
        return;
    TdMotion *u = *unit;
    // The tracker goes first because its pointer lies in the block freed next, which also holds
    // the grey image.
    __zq3d_AMCM_DestroyTracker(&u->tracker);
    ZQ_TriD_MMemFree(u->pool, u);
    *unit = nullptr;
}

void zqTriDvOFReset(TdMotion *) { }

int32_t zqTriDvOFDirect(TdMotion *unit, const uint8_t *luma, int64_t lumaStride, int64_t *motionX, int64_t *motionY)
{
    if (!unit || !luma || !motionX || !motionY || lumaStride < unit->frameWidth)
        return 0;
    const int64_t w = unit->workWidth;
    const int64_t h = unit->workHeight;
    for (int64_t r = 0; r < h; ++r) {
        // The row index is truncated before the stride is applied, so reads start at a row's
        // beginning and stay below the frame height. A frame narrower than the working image
        // repeats columns: width 3 spread over 4 reads 0, 0, 1, 2.
        const uint8_t *src = luma + (r * unit->frameHeight) / h * lumaStride;
        uint8_t *dst = unit->grey + r * w;
        for (int64_t c = 0; c < w; ++c)
            dst[c] = src[(c * unit->frameWidth) / w];
    }
    return direct(unit, unit->grey, w, motionX, motionY);
}

int32_t zqTriDvOFDirect_OutBuffer(TdMotion *unit, const uint8_t *grey, int64_t greyStride, int64_t *motionX,
                                  int64_t *motionY)
{
    // The upper bound keeps the stride within the 32-bit widthStep of the image header.
    if (!unit || !grey || !motionX || !motionY || greyStride < unit->workWidth || greyStride > 0x7fffffff / 4)
        return 0;
    return direct(unit, grey, greyStride, motionX, motionY);
}

} // extern "C"
