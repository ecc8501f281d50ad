/*
 * Turns a stream of I420 frames into left and right views of a stereo pair. zqTriDvEAdd copies a
 * frame into a two-slot buffer and, depending on its type and the profile's flags, feeds the depth
 * stage and the motion unit. zqTriDvEGet then calls the profile's generator, which builds the
 * right view by stereo synthesis from the depth map or by the trapezoid warp, copies a buffered
 * frame to the left and blackens the borders. Generators and zqTriDvEGet share one result code: 2
 * written, 1 too few frames, -1 failure. The units are allocated from the core's own sub-pool, so
 * their memory sizes must add up in zqTriDvEMemSize.
 */
#include "TdEngineCore.h"

#include "TdImageRoutines.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Steps of the ratio tuning without motion, counted over all engines of the process.
std::atomic<int32_t> g_motionless {0};

int64_t lumaStride(int64_t width)
{
    // Rounds up to a multiple of 4: a width of 1918 gives 1920.
    return (width + 3) & ~int64_t(3);
}

int64_t chromaStride(int64_t width)
{
    return (width / 2 + 3) & ~int64_t(3);
}

bool planesOk(uint8_t *const planes[3], const int64_t strides[3], int64_t width)
{
    // A stride below the row width, which includes negative ones, is refused, so bottom-up images
    // do not pass. The width is trusted to be the engine's own; the plane heights cannot be
    // checked here.
    return planes && strides && planes[0] && planes[1] && planes[2] && strides[0] >= width && strides[1] >= width / 2
        && strides[2] >= width / 2;
}

// One row of the profile table. zqTriDvEProfileSet copies these fields into the core, where the
// flags steer zqTriDvEAdd and the generator steers zqTriDvEGet.
struct Profile
{
    int32_t depthFlag, motionFlag, thirdFlag;
    TdGenerator generator;
};

int genAll(TdEngineCore *, uint8_t *const[3], const int64_t[3], uint8_t *const[3], const int64_t[3]);
int genAi(TdEngineCore *, uint8_t *const[3], const int64_t[3], uint8_t *const[3], const int64_t[3]);
int genOf(TdEngineCore *, uint8_t *const[3], const int64_t[3], uint8_t *const[3], const int64_t[3]);
int genMux2(TdEngineCore *, uint8_t *const[3], const int64_t[3], uint8_t *const[3], const int64_t[3]);

// Indexed by profile number. zqTriDvEProfile finds the number again from the flags alone, so a new
// row needs its own flag combination to be told apart; rows 3 and 4 are equal and both read back
// as 3.
const Profile s_profiles[5] = {
    {1, 1, 1, genAll}, {1, 0, 0, genAi}, {0, 1, 1, genOf}, {2, 1, 1, genMux2}, {2, 1, 1, genMux2},
};

TriDImage planarImage(int64_t w, int64_t h, uint8_t *const planes[3], const int64_t strides[3])
{
    // The image only points at the caller's planes, so it must not outlive them. Fields not set
    // below stay zero.
    TriDImage img {};
    img.lWidth = w;
    img.lHeight = h;
    img.lPixelArrayFormat = TRID_FMT_I420;
    for (int i = 0; i < 3; ++i) {
        img.pixelArray.planar.pPlane[i] = planes[i];
        img.pixelArray.planar.lStride[i] = strides[i];
    }
    return img;
}

// The right view synthesised from the current frame and the faded depth map.
int stereoView(TdEngineCore *c, uint8_t *const cur[3], const int64_t curStrides[3], const uint8_t *depth,
               uint8_t *const right[3], const int64_t rightStrides[3])
{
    const int64_t w = c->frames->width, h = c->frames->height;
    TriDImage frame = planarImage(w, h, cur, curStrides);
    TriDImage out = planarImage(w, h, right, rightStrides);
    TriDImage map {};
    int64_t dw = 0, dh = 0, ds = 0;
    // The depth map is about a ninth of the frame in each direction, so its size and stride come
    // from the stage and not from the frame.
    zqTriDvDSize(c->depth, &dw, &dh, &ds);
    map.lWidth = dw;
    map.lHeight = dh;
    map.lPixelArrayFormat = TRID_FMT_DEPTH;
    map.pixelArray.chunky.lLineBytes = ds;
    map.pixelArray.chunky.pPixel = const_cast<uint8_t *>(depth);
    // Translates the stereo unit's 0 for success into the generators' 2.
    return TdStereopsis(c->stereo, &frame, &map, &out) == 0 ? 2 : -1;
}

int blackenBorders(TdEngineCore *c, uint8_t *const left[3], const int64_t leftStrides[3], uint8_t *const right[3],
                   const int64_t rightStrides[3], int64_t l, int64_t r)
{
    const int64_t w = c->frames->width, h = c->frames->height;
    // Both views get the same margins, so the blackened columns match between the eyes.
    fill_black(left, w, h, leftStrides, l, r);
    fill_black(right, w, h, rightStrides, l, r);
    return 2;
}

int stereoBorders(TdEngineCore *c, uint8_t *const left[3], const int64_t leftStrides[3], uint8_t *const right[3],
                  const int64_t rightStrides[3])
{
    int64_t l = 0, r = 0;
    // The margins come from the stereo unit, so this serves the generators that follow its trim. A
    // failure here yields -1 although both views are already written.
    if (TdStereoTrim(c->stereo, &l, &r) != 0)
        return -1;
    return blackenBorders(c, left, leftStrides, right, rightStrides, l, r);
}

int copyFrame(TdEngineCore *c, uint8_t *const dst[3], const int64_t dstStrides[3], uint8_t *const src[3],
              const int64_t srcStrides[3])
{
    return copyColor(dst, c->frames->width, c->frames->height, dstStrides, src, srcStrides) == 0 ? 2 : -1;
}

void warp(TdEngineCore *c, uint8_t *const src[3], const int64_t srcStrides[3], uint8_t *const dst[3],
          const int64_t dstStrides[3])
{
    // maxShift and offset are pixel counts prepared beforehand by zqTriDvECreate, zqTriDvERatioSet
    // and zqTriDvEOffsetSet.
    trapezoid(src, srcStrides, dst, dstStrides, c->frames->width, c->frames->height, c->maxShift, c->offset);
}

// Pointers into the frame buffer's slots, not copies: they hold their frames only until the next
// zqTriDvVBAdd. prev stays unset unless fetch was asked for the previous frame.
struct Frames
{
    uint8_t *prev[3];
    int64_t prevStrides[3];
    uint8_t *cur[3];
    int64_t curStrides[3];
};

int fetch(TdEngineCore *c, Frames &f, bool withPrevious)
{
    // The buffer answers 1 until it holds two frames, even for the current one, so the depth-only
    // profile also produces nothing after the first frame.
    int r = zqTriDvVBVideo(c->frames, f.cur, f.curStrides, 0);
    if (r == 2 && withPrevious)
        r = zqTriDvVBVideo(c->frames, f.prev, f.prevStrides, -1);
    return r;
}

int genAll(TdEngineCore *c, uint8_t *const left[3], const int64_t ls[3], uint8_t *const right[3], const int64_t rs[3])
{
    Frames f;
    const int r = fetch(c, f, true);
    // Passing r on unchanged lets the caller tell 1, wait for more frames, from -1.
    if (r != 2)
        return r;
    // Fetching the depth also advances the fade by one output, so it must happen once per
    // generated pair.
    const uint8_t *depth = zqTriDvDDepth(c->depth);
    if (!depth || stereoView(c, f.cur, f.curStrides, depth, right, rs) != 2)
        return -1;
    // With motion the left view is the previous frame, which adds the parallax of the movement to
    // that of the depth map; without motion both views come from the current frame.
    const int copied = c->direction != 0 ? copyFrame(c, left, ls, f.prev, f.prevStrides)
                                         : copyFrame(c, left, ls, f.cur, f.curStrides);
    if (copied != 2)
        return -1;
    return stereoBorders(c, left, ls, right, rs);
}

int genAi(TdEngineCore *c, uint8_t *const left[3], const int64_t ls[3], uint8_t *const right[3], const int64_t rs[3])
{
    Frames f;
    // This path never looks at motion, so the previous frame is not requested.
    const int r = fetch(c, f, false);
    if (r != 2)
        return r;
    const uint8_t *depth = zqTriDvDDepth(c->depth);
    if (!depth || stereoView(c, f.cur, f.curStrides, depth, right, rs) != 2
        || copyFrame(c, left, ls, f.cur, f.curStrides) != 2)
        return -1;
    return stereoBorders(c, left, ls, right, rs);
}

int genOf(TdEngineCore *c, uint8_t *const left[3], const int64_t ls[3], uint8_t *const right[3], const int64_t rs[3])
{
    Frames f;
    const int r = fetch(c, f, true);
    if (r != 2)
        return r;
    // The sign of the direction decides which of the two frames is warped into the right view; the
    // other one becomes the left view. Without motion both views come from the current frame and
    // differ by the warp alone.
    if (c->direction < 0) {
        warp(c, f.prev, f.prevStrides, right, rs);
        copyFrame(c, left, ls, f.cur, f.curStrides);
    } else if (c->direction > 0) {
        warp(c, f.cur, f.curStrides, right, rs);
        copyFrame(c, left, ls, f.prev, f.prevStrides);
    } else {
        warp(c, f.cur, f.curStrides, right, rs);
        copyFrame(c, left, ls, f.cur, f.curStrides);
    }
    // No stereo synthesis took place, so the margin is the warp's own: the offset columns it
    // leaves unwritten on the right.
    return blackenBorders(c, left, ls, right, rs, 0, c->offset);
}

int genMux2(TdEngineCore *c, uint8_t *const left[3], const int64_t ls[3], uint8_t *const right[3], const int64_t rs[3])
{
    Frames f;
    const int r = fetch(c, f, true);
    if (r != 2)
        return r;
    // Motion is preferred and depth is the fall-back. The motion branch does not call
    // zqTriDvDDepth, so the depth fade stands still while there is movement.
    if (c->direction != 0) {
        warp(c, f.cur, f.curStrides, right, rs);
        copyFrame(c, left, ls, f.prev, f.prevStrides);
        return stereoBorders(c, left, ls, right, rs);
    }
    const uint8_t *depth = zqTriDvDDepth(c->depth);
    if (!depth || stereoView(c, f.cur, f.curStrides, depth, right, rs) != 2
        || copyFrame(c, left, ls, f.cur, f.curStrides) != 2)
        return -1;
    return stereoBorders(c, left, ls, right, rs);
}

int64_t evenShift(int64_t width, int64_t ratio)
{
    // The ratio counts thousandths of the width, and the result is rounded up to an even number:
    // width 1920 at ratio 30 gives 57, then 58.
    return ((width * ratio) / 1000 + 1) & ~int64_t(1);
}

} // namespace

namespace tridepth {

void tuneRatio(TdEngineCore *c)
{
    // About 4.9 percent of the width is the motion that scores 100: 93 pixels at width 1920, so a
    // horizontal motion of 40 pixels scores 4000 / 93 = 43.
    const auto threshold = int64_t(0.048828125 * double(c->frames->width));
    // Frames narrower than 21 pixels have no motion threshold: their motion scores nothing.
    const int64_t score = threshold > 0 ? std::llabs(int64_t(int32_t(c->motionX))) * 100 / threshold : 0;
    if (c->direction != 0) {
        g_motionless.store(0, std::memory_order_relaxed);
        // The ratio chases the score: a lead above 9 adds a fifth of it, capped at 30, and smaller
        // differences move it by 2. With score 43, ratio 30 and previousRatio 0, steps of equal
        // motion give 38, 40, 42, 44, then swing between 42 and 44.
        const int64_t d = score - c->previousRatio;
        int64_t ratio = c->ratio;
        if (d > 9)
            ratio += d <= 154 ? d / 5 : 30;
        else if (score > c->previousRatio)
            ratio += 2;
        else if (score < c->previousRatio)
            ratio -= 2;
        // While there is motion the ratio stays within 30 to 100; only the motionless branch below
        // can take it under 30, and the next motion lifts it back.
        c->ratio = int32_t(std::clamp<int64_t>(ratio, 30, 100));
        // Holds the clamped ratio, not the score, so the next step measures its lead from where
        // the ratio really stands.
        c->previousRatio = c->ratio;
        return;
    }
    // fetch_add returns the count before the increment, so the ratio drops on the first motionless
    // step after a reset, then on the 6th, the 11th and so on. Relaxed order is enough because the
    // counter guards no other data.
    if (g_motionless.fetch_add(1, std::memory_order_relaxed) % 5 == 0)
        c->ratio -= 1;
    if (c->ratio < 0)
        c->ratio = 0;
}

void resetMotionlessCount()
{
    // The next motionless step, in whichever engine it occurs, lowers that engine's ratio at once.
    g_motionless.store(0, std::memory_order_relaxed);
}

void fadeWeights(int32_t age, int32_t step, int64_t &older, int64_t &newer)
{
    // The weights follow the squares of the outputs left and the outputs done. Age 4 at step 0
    // gives 16 to 1, so 61680 and 3855; at step 3 the two are swapped. A step of 0 or more keeps
    // the divisor above zero, and truncation keeps the sum at or below 65536, so a blended byte
    // cannot overflow.
    const int64_t p = int64_t(age - step) * (age - step);
    const int64_t q = int64_t(step + 1) * (step + 1);
    older = p * 65536 / (p + q);
    newer = q * 65536 / (p + q);
}

} // namespace tridepth

extern "C" {

// Frame buffer ----------------------------------------------------------------------------------------

int64_t zqTriDvVBMemSize(int64_t width, int64_t height, int64_t)
{
    // Twice the chroma stride is never below the luma stride, so twelve half-height chroma planes
    // hold two whole frames. At 1920x1080 that is 12 * 960 * 540 = 6220800 bytes, exactly two
    // slots; the 520 leaves room for the header.
    return 12 * (chromaStride(width) * height / 2) + 520;
}

TdFrameBuffer *zqTriDvVBCreate(void *pool, int64_t width, int64_t height, int64_t frames)
{
    // Even sizes are required because the chroma planes are half as wide and half as high. A
    // frames value above 2 is accepted, but two slots are built regardless.
    if (!pool || width <= 0 || height <= 0 || (width & 1) || (height & 1) || frames < 2 || width > 16000
        || height > 16000)
        return nullptr;
    const int64_t ys = lumaStride(width), cs = chromaStride(width);
    const int64_t slot = ys * height + 2 * cs * (height / 2);
    // Header and pixels share one block, with the slots directly behind the header in the order Y,
    // U, V, so a single free releases them.
    auto *b = static_cast<TdFrameBuffer *>(ZQ_TriD_MMemAlloc(pool, int64_t(sizeof(TdFrameBuffer)) + 2 * slot));
    if (!b)
        return nullptr;
    std::memset(b, 0, sizeof(TdFrameBuffer));
    b->width = int32_t(width);
    b->height = int32_t(height);
    b->strides[0] = ys;
    b->strides[1] = b->strides[2] = cs;
    b->readIndex = b->writeIndex = -1;
    b->pool = pool;
    uint8_t *p = reinterpret_cast<uint8_t *>(b + 1);
    for (int s = 0; s < 2; ++s) {
        b->planes[s][0] = p;
        b->planes[s][1] = p + ys * height;
        b->planes[s][2] = b->planes[s][1] + cs * (height / 2);
        p += slot;
    }
    return b;
}

int zqTriDvVBAdd(TdFrameBuffer *b, uint8_t *const planes[3], const int64_t strides[3])
{
    if (!b || !planesOk(planes, strides, b->width))
        return 0;
    // From an empty buffer the first frame goes to slot 0 and readIndex stays -1; the second sets
    // read 0 and write 1, the third read 1 and write 0. Thus readIndex trails one frame behind,
    // and the older frame is the one overwritten.
    if (b->readIndex == -1 && b->writeIndex == -1) {
        b->writeIndex = 0;
    } else {
        b->readIndex = (b->readIndex + 1) % 2;
        b->writeIndex = (b->writeIndex + 1) % 2;
    }
    copyColor(b->planes[b->writeIndex], b->width, b->height, b->strides, planes, strides);
    return 1;
}

int zqTriDvVBVideo(TdFrameBuffer *b, uint8_t *planes[3], int64_t strides[3], int which)
{
    if (!b || !planes || !strides || (which != 0 && which != -1))
        return -1;
    if (b->readIndex == -1 || b->writeIndex == -1)
        return 1;
    const int slot = which == 0 ? b->writeIndex : b->readIndex;
    for (int i = 0; i < 3; ++i) {
        // Hands out the buffer's own planes without copying; the next add overwrites the older
        // slot.
        planes[i] = b->planes[slot][i];
        strides[i] = b->strides[i];
    }
    return 2;
}

int64_t zqTriDvVBWidth(const TdFrameBuffer *b)
{
    return b ? b->width : 0;
}

int64_t zqTriDvVBHeight(const TdFrameBuffer *b)
{
    return b ? b->height : 0;
}

void zqTriDvVBReset(TdFrameBuffer *b)
{
    if (b)
        b->readIndex = -1;
}

// Frames are copied as soon as they are added, so there is nothing pending to flush.
void zqTriDvVBFlush(TdFrameBuffer *) { }

void zqTriDvVBRelease(TdFrameBuffer **b)
{
    // The caller's pointer is cleared below, which makes a second release do nothing.
    if (!b || !*b)
        return;
    ZQ_TriD_MMemFree((*b)->pool, *b);
    *b = nullptr;
}

// Depth stage ----------------------------------------------------------------------------------------

int64_t zqTriDvDMemSize(int64_t width, int64_t height)
{
    // Room for the depth unit, the two maps and the output, which are a ninth of the frame in each
    // direction. Dividing the height last can only round in favour of more space than the maps
    // take.
    return A3D_GetMemorySize(width, height) + 3 * ((width / 9) * height / 9) + 1032;
}

TdDepthStage *zqTriDvDCreate(void *pool, int64_t width, int64_t height)
{
    if (!pool || width < 9 || height < 9 || (width & 1) || (height & 1) || width > 16000 || height > 16000)
        return nullptr;
    MySubPool *sub = myMemMgrCreate(pool, zqTriDvDMemSize(width, height));
    if (!sub)
        return nullptr;
    void *own = myMemMgrHandle(sub);
    const int64_t dw = width / 9, dh = height / 9;
    // The stage and its three maps form one block inside the sub-pool, so the failure paths need
    // only destroy that pool.
    auto *s = static_cast<TdDepthStage *>(ZQ_TriD_MMemAlloc(own, int64_t(sizeof(TdDepthStage)) + 3 * dw * dh));
    if (!s) {
        myMemMgrDestroy(&sub);
        return nullptr;
    }
    std::memset(s, 0, sizeof(TdDepthStage));
    s->subPool = sub;
    s->pool = own;
    s->width = int32_t(width);
    s->height = int32_t(height);
    s->depthWidth = int32_t(dw);
    s->depthHeight = int32_t(dh);
    uint8_t *p = reinterpret_cast<uint8_t *>(s + 1);
    s->maps[0] = p;
    s->maps[1] = p + dw * dh;
    s->output = p + 2 * dw * dh;
    if (A3D_Init(own, &s->unit) != 0) {
        myMemMgrDestroy(&sub);
        return nullptr;
    }
    // zqTriDvDReset refills the two maps but not the output, so the output gets its mid-grey start
    // here. The reset relies on the sizes and map pointers set above.
    std::memset(s->output, 128, size_t(dw * dh));
    zqTriDvDReset(s);
    return s;
}

int zqTriDvDAdd(TdDepthStage *s, uint8_t *const planes[3], const int64_t strides[3])
{
    if (!s || !planesOk(planes, strides, s->width))
        return 2;
    // The indices swap before the new map is computed: the former newest map becomes the one to
    // fade from, keeping its age, and the oldest is overwritten.
    s->newer = (s->newer + 1) % 2;
    s->older = (s->older + 1) % 2;
    TriDImage frame = planarImage(s->width, s->height, planes, strides);
    frame.lPixelArrayFormat = TRID_FMT_I420_DEPTH_INPUT;
    TriDImage map {};
    map.lWidth = s->depthWidth;
    map.lHeight = s->depthHeight;
    map.lPixelArrayFormat = TRID_FMT_DEPTH8;
    map.pixelArray.chunky.lLineBytes = s->depthWidth;
    map.pixelArray.chunky.pPixel = s->maps[s->newer];
    const int r = A3D_GetDepthMap(s->unit, &frame, &map);
    if (r == 0) {
        // Age 1 and step 0 start a new fade towards this map; its age then grows by one per
        // output.
        s->ages[s->newer] = 1;
        s->step = 0;
    }
    return r;
}

uint8_t *zqTriDvDDepth(TdDepthStage *s)
{
    if (!s)
        return nullptr;
    // A map that lived longer than 255 outputs fades out over 255 outputs; without this bound the
    // next map would never be shown.
    const int32_t a = std::min(s->ages[s->older], 255);
    if (a >= 1) {
        int64_t wOld = 0, wNew = 0;
        // The older map's age sets the length of the fade: shown for 3 outputs it has age 4, and
        // the fade takes 4 outputs. At age 1 both weights are 32768, an even mix. Step is held
        // below the age so the older weight does not start growing again.
        tridepth::fadeWeights(a, std::min(s->step, a - 1), wOld, wNew);
        const uint8_t *older = s->maps[s->older];
        const uint8_t *newer = s->maps[s->newer];
        const int64_t n = int64_t(s->depthWidth) * s->depthHeight;
        for (int64_t i = 0; i < n; ++i)
            s->output[i] = uint8_t((newer[i] * wNew + older[i] * wOld) >> 16);
    }
    // The cap stops the counter from overflowing when no new map arrives for a very long time.
    if (s->ages[s->newer] < (1 << 30))
        ++s->ages[s->newer];
    if (s->step < a - 1)
        ++s->step;
    // The buffer belongs to the stage and is rewritten by the next call.
    return s->output;
}

int zqTriDvDSize(const TdDepthStage *s, int64_t *width, int64_t *height, int64_t *stride)
{
    if (!s)
        return 2;
    // Null outputs are skipped, so a caller can ask for a single value. The stride equals the
    // width because the rows are packed.
    if (width)
        *width = s->depthWidth;
    if (height)
        *height = s->depthHeight;
    if (stride)
        *stride = s->depthWidth;
    return 0;
}

void zqTriDvDReset(TdDepthStage *s)
{
    if (!s)
        return;
    const size_t n = size_t(s->depthWidth) * size_t(s->depthHeight);
    // Mid-grey in both maps means the first real map after a reset fades in from flat depth
    // instead of appearing at once.
    std::memset(s->maps[0], 128, n);
    std::memset(s->maps[1], 128, n);
    s->ages[0] = s->ages[1] = 1;
    s->older = 1;
    s->newer = 0;
    s->step = 0;
}

void zqTriDvDRelease(TdDepthStage **s)
{
    if (!s || !*s)
        return;
    // The stage itself lives in the sub-pool, so the pool pointer is taken out first and the depth
    // unit is shut down before the pool goes.
    MySubPool *sub = (*s)->subPool;
    A3D_UnInit(&(*s)->unit);
    myMemMgrDestroy(&sub);
    *s = nullptr;
}

// Time-stamp queue -----------------------------------------------------------------------------------

int64_t zqTriDvTSMemSize(int64_t size)
{
    // Two records plus the 40-byte header of a platform with 8-byte pointers.
    return 2 * size + 40;
}

TdTimeStamps *zqTriDvTSCreate(void *pool, int64_t size)
{
    // The limit keeps twice the size within 32 bits. Size 0 is allowed: the queue then only counts
    // its entries.
    if (size < 0 || size > 0x7fffffff / 2)
        return nullptr;
    auto *q = static_cast<TdTimeStamps *>(ZQ_TriD_MMemAlloc(pool, int64_t(sizeof(TdTimeStamps)) + 2 * size));
    if (!q)
        return nullptr;
    std::memset(q, 0, sizeof(TdTimeStamps));
    q->pool = pool;
    q->slots[0] = reinterpret_cast<uint8_t *>(q + 1);
    q->slots[1] = q->slots[0] + size;
    q->size = int32_t(size);
    q->readIndex = q->writeIndex = -1;
    return q;
}

int zqTriDvTSAdd(TdTimeStamps *q, const void *record)
{
    if (!q)
        return 0;
    // A full queue also answers 1, so the caller cannot tell a dropped record from a stored one.
    if (q->count == 2)
        return 1;
    if (q->readIndex == -1 && q->writeIndex == -1) {
        q->writeIndex = 0;
    } else {
        q->readIndex = (q->readIndex + 1) % 2;
        q->writeIndex = (q->writeIndex + 1) % 2;
    }
    if (record && q->size > 0)
        std::memcpy(q->slots[q->writeIndex], record, size_t(q->size));
    else if (q->size > 0)
        std::memset(q->slots[q->writeIndex], 0, size_t(q->size));
    ++q->count;
    return 1;
}

int zqTriDvTSGet(TdTimeStamps *q, void *out)
{
    if (!q || q->count == 0)
        return 0;
    // The indices name the last two records added. Add A and B, and A is read from readIndex; with
    // one left, B is the newest and sits at writeIndex. If C arrives in between, the indices move
    // on and readIndex points at B, so the order holds.
    const int slot = q->count == 1 ? q->writeIndex : q->readIndex;
    if (out && q->size > 0)
        std::memcpy(out, q->slots[slot], size_t(q->size));
    // A null out still removes the record, which discards it.
    --q->count;
    return 1;
}

void zqTriDvTSClear(TdTimeStamps *q)
{
    if (!q)
        return;
    q->count = 0;
    q->readIndex = q->writeIndex = -1;
}

void zqTriDvTSRelease(TdTimeStamps **q)
{
    if (!q || !*q)
        return;
    ZQ_TriD_MMemFree((*q)->pool, *q);
    *q = nullptr;
}

// Engine core ----------------------------------------------------------------------------------------

int64_t zqTriDvEMemSize(int64_t width, int64_t height)
{
    // One term per unit that zqTriDvECreate places in the sub-pool, plus room for the core. A unit
    // added there needs its term here.
    return zqTriDvVBMemSize(width, height, 2) + zqTriDvDMemSize(width, height) + zqTriDvOFMemSize(width, height)
        + TdStereoMemSize(width, height) + zqTriD_RC_MemSize(width, height) + 520;
}

TdEngineCore *zqTriDvECreate(void *pool, int64_t width, int64_t height)
{
    if (width < 9 || height < 9 || width > 16000 || height > 16000 || (width & 1) || (height & 1))
        return nullptr;
    MySubPool *sub = myMemMgrCreate(pool, zqTriDvEMemSize(width, height));
    if (!sub)
        return nullptr;
    void *own = myMemMgrHandle(sub);
    auto *c = static_cast<TdEngineCore *>(ZQ_TriD_MMemAlloc(own, sizeof(TdEngineCore)));
    if (!c) {
        myMemMgrDestroy(&sub);
        return nullptr;
    }
    std::memset(c, 0, sizeof(TdEngineCore));
    c->subPool = sub;
    c->pool = own;
    c->frames = zqTriDvVBCreate(own, width, height, 2);
    // Each unit is created only if the one before it succeeded, so a non-null redCyan at the end
    // proves the whole chain and one test suffices.
    c->depth = c->frames ? zqTriDvDCreate(own, width, height) : nullptr;
    c->motion = c->depth ? zqTriDvOFCreate(own, width, height) : nullptr;
    c->stereo = c->motion ? TdStereoCreate(own, width, height) : nullptr;
    c->redCyan = c->stereo ? zqTriD_RC_BufCreate(own, width, height) : nullptr;
    if (!c->redCyan) {
        zqTriDvERelease(&c);
        return nullptr;
    }
    // The start state is profile 2, the motion-only generator, with maxShift matching ratio 30.
    // The zeroed direction means no motion until a frame has been measured.
    zqTriDvEProfileSet(c, 2);
    c->ratio = 30;
    c->maxShift = int32_t(evenShift(width, 30));
    c->offset = 0;
    c->threadCount = 3;
    return c;
}

void zqTriDvERelease(TdEngineCore **core)
{
    if (!core || !*core)
        return;
    TdEngineCore *c = *core;
    // The core lies in its own sub-pool, so the pool pointer is saved and the destruction comes
    // last, after the units have been released through the core.
    MySubPool *sub = c->subPool;
    // The motion unit's tracker lives on the heap; everything else goes with the sub-pool.
    zqTriDvOFRelease(&c->motion);
    zqTriDvDRelease(&c->depth);
    zqTriDvVBRelease(&c->frames);
    zqTriD_RC_BufRelease(&c->redCyan);
    TdStereoRelease(&c->stereo);
    myMemMgrDestroy(&sub);
    *core = nullptr;
}

int zqTriDvEAdd(TdEngineCore *c, uint8_t *const planes[3], const int64_t strides[3], int64_t type)
{
    if (!c || type < 0 || type > 2 || !planesOk(planes, strides, c->frames->width))
        return 0;
    zqTriDvVBAdd(c->frames, planes, strides);
    // Type 2 marks a frame to be shown unchanged in both views: it is buffered, but neither depth
    // nor motion sees it, and zqTriDvEGet bypasses the generator.
    if (type == 2) {
        c->direction = 0;
        c->lastInputType = 2;
        return 1;
    }
    // Only type 1 computes a new depth map; after type 0 the generators continue with the maps
    // already there.
    if (type == 1 && c->depthFlag)
        zqTriDvDAdd(c->depth, planes, strides);
    if (c->motionFlag) {
        c->direction = zqTriDvOFDirect(c->motion, planes[0], strides[0], &c->motionX, &c->motionY);
        // Must follow the motion measurement, because the tuning reads the direction and motionX
        // just stored.
        tridepth::tuneRatio(c);
    }
    c->lastInputType = int32_t(type);
    return 1;
}

int zqTriDvEGet(TdEngineCore *c, uint8_t *const left[3], const int64_t leftStrides[3], uint8_t *const right[3],
                const int64_t rightStrides[3])
{
    if (!c || !planesOk(left, leftStrides, c->frames->width) || !planesOk(right, rightStrides, c->frames->width))
        return -1;
    if (c->lastInputType == 2) {
        uint8_t *cur[3];
        int64_t curStrides[3];
        // The two-frame rule holds here as well, although only the current frame is used.
        const int r = zqTriDvVBVideo(c->frames, cur, curStrides, 0);
        if (r != 2)
            return r;
        copyFrame(c, left, leftStrides, cur, curStrides);
        copyFrame(c, right, rightStrides, cur, curStrides);
        return 2;
    }
    if (!c->generator)
        return -1;
    return c->generator(c, left, leftStrides, right, rightStrides);
}

int zqTriDvEGetRedCyanBGR(TdEngineCore *c, uint8_t *out, int64_t outStride)
{
    // A BGR row needs three bytes per pixel: at least 5760 at width 1920.
    if (!c || !out || outStride < 3 * int64_t(c->frames->width))
        return -1;
    const int r
        = zqTriDvEGet(c, c->redCyan->left, c->redCyan->leftStrides, c->redCyan->right, c->redCyan->rightStrides);
    if (r != 2)
        return r;
    return zqTriD_RC_GenRC_bgr(c->redCyan, out, outStride) == 0 ? 2 : -1;
}

int zqTriDvEGetRedCyanI420(TdEngineCore *c, uint8_t *const out[3], const int64_t outStrides[3])
{
    if (!c || !planesOk(out, outStrides, c->frames->width))
        return -1;
    const int r
        = zqTriDvEGet(c, c->redCyan->left, c->redCyan->leftStrides, c->redCyan->right, c->redCyan->rightStrides);
    if (r != 2)
        return r;
    return zqTriD_RC_GenRC_i420(c->redCyan, out, outStrides) == 0 ? 2 : -1;
}

void zqTriDvEProfileSet(TdEngineCore *c, int64_t profile)
{
    if (!c)
        return;
    // Out-of-range numbers are clamped, so -1 selects profile 0 and 9 selects profile 4. Buffered
    // frames, depth maps and the ratio carry over.
    const Profile &p = s_profiles[std::clamp<int64_t>(profile, 0, 4)];
    c->depthFlag = p.depthFlag;
    c->motionFlag = p.motionFlag;
    c->thirdFlag = p.thirdFlag;
    c->generator = p.generator;
}

int64_t zqTriDvEProfile(const TdEngineCore *c)
{
    if (!c)
        return -1;
    if (c->motionFlag == 1 && c->thirdFlag == 1) {
        if (c->depthFlag == 0)
            return 2;
        if (c->depthFlag == 1)
            return 0;
        if (c->depthFlag == 2)
            return 3;
    }
    if (c->depthFlag == 1 && c->motionFlag == 0 && c->thirdFlag == 0)
        return 1;
    return -1;
}

void zqTriDvERatioSet(TdEngineCore *c, int64_t ratio)
{
    if (!c)
        return;
    c->ratio = int32_t(std::clamp<int64_t>(ratio, 0, 100));
    c->maxShift = int32_t(evenShift(c->frames->width, c->ratio));
    // The stereo unit works on a scale of 0 to 30, so a ratio of 50 becomes 15; the warp gets its
    // own value through maxShift, 96 pixels at width 1920.
    TdStereoDepthRatioSet(c->stereo, c->ratio * 30 / 100);
}

int64_t zqTriDvERatio(const TdEngineCore *c)
{
    return c ? c->ratio : 0;
}

void zqTriDvEOffsetSet(TdEngineCore *c, int64_t value)
{
    if (!c)
        return;
    // Maps 0 to 100 onto at most a tenth of the width: 50 becomes 500, and 1920 * 500 / 10000
    // gives 96 columns.
    const int64_t permille = value > 100 ? 1000 : std::max<int64_t>(value, 0) * 10;
    c->offset = int32_t(int64_t(c->frames->width) * permille / 10000);
}

int64_t zqTriDvEOffset(const TdEngineCore *c)
{
    // Returns the column count, not the value that was set: after setting 50 at width 1920 this
    // reads 96.
    return c ? c->offset : 0;
}

int zqTriDvETrimSize(const TdEngineCore *c, int64_t *left, int64_t *right)
{
    if (!c)
        return 2;
    return TdStereoTrim(c->stereo, left, right);
}

void zqTriDvEFlush(TdEngineCore *c)
{
    if (c)
        zqTriDvVBFlush(c->frames);
}

void zqTriDvEReset(TdEngineCore *c)
{
    if (!c)
        return;
    // Clears what was learned from past frames; profile, ratio, offset and the last input type
    // stay as they are.
    zqTriDvVBReset(c->frames);
    zqTriDvDReset(c->depth);
    zqTriDvOFReset(c->motion);
}

int zqTriDvEThreadNumSet(TdEngineCore *c, int64_t count)
{
    return !c || count < 3 || count > 8 ? 2 : 0;
}

int64_t zqTriDvEThreadNum(const TdEngineCore *c)
{
    return c ? c->threadCount : 0;
}

int zqTriDvEAddForGPU(TdEngineCore *, int64_t processingMode)
{
    return processingMode == 1 ? 1 : 0;
}

int zqTriDvEGetForGPU(TdEngineCore *)
{
    return -1;
}

int zqTriDvEAddForCUDA(TdEngineCore *)
{
    return 1;
}

int zqTriDvEGetForCUDA(TdEngineCore *)
{
    return -1;
}

void *zqTriDvECUDACreateEngine(int64_t, int64_t)
{
    return nullptr;
}

void zqTriDvECUDASetSurfaces(void *, void *, void *, void *) { }

// Trapezoid warp -------------------------------------------------------------------------------------

void trapezoidLine(const uint8_t *src, uint8_t *dst, uint32_t step, uint32_t start, int64_t count)
{
    if (!src || !dst)
        return;
    uint64_t pos = start;
    for (int64_t x = 0; x < count; ++x, pos += step) {
        // Position in 16.16 form: i is the left sample, f the weight of its right neighbour. There
        // is no bound check, so src must hold one sample beyond the last i reached.
        const uint64_t i = pos >> 16, f = pos & 0xffff;
        dst[x] = uint8_t((src[i + 1] * f + src[i] * (65535 - f)) >> 16);
    }
}

void trapezoid_Single(const uint8_t *src, int64_t srcStride, uint8_t *dst, int64_t dstStride, int64_t width,
                      int64_t height, int64_t maxShift, int64_t offset)
{
    if (!src || !dst || width < 1 || height < 1 || maxShift < 0 || offset < 0)
        return;
    // The source start moves right by offset, so the last offset columns of the row stay
    // unwritten; an offset of the full width or more writes nothing.
    const int64_t outWidth = width - offset;
    const uint64_t last = uint64_t(width - 1);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t *s = src + y * srcStride;
        uint8_t *d = dst + y * dstStride;
        // The shrink per sample in 16.16 form, largest at the top and nearly zero at the bottom.
        // With width 1920, maxShift 58 and height 1080, k is 1979 in the top row and 1 in the
        // last.
        const uint64_t k = uint64_t(((height - y) * 65536) / height) * uint64_t(maxShift) / uint64_t(width);
        // A step below 65536 magnifies the row. If maxShift reaches the width the step becomes 0
        // instead of wrapping around, and the row repeats one sample.
        const uint64_t step = k < 65536 ? 65536 - k : 0;
        // Half of the columns lost to magnification are skipped on the left, about 29 of 58 in the
        // top row, which keeps the picture centred.
        uint64_t pos = ((k * uint64_t(width)) >> 1) + (uint64_t(offset) << 16);
        int64_t x = 0;
        // Every read stays inside the row: while the right neighbour exists the plain loop runs, the
        // last samples lean on the row's last sample.
        for (; x < outWidth && (pos >> 16) < last; ++x, pos += step) {
            const uint64_t i = pos >> 16, f = pos & 0xffff;
            d[x] = uint8_t((s[i + 1] * f + s[i] * (65535 - f)) >> 16);
        }
        for (; x < outWidth; ++x, pos += step) {
            const uint64_t i = std::min<uint64_t>(pos >> 16, last);
            // The factor 65535 matches the sum of the two weights in the loop above, so flat areas
            // keep the same level across the change of loops: 200 comes out as 199 in both.
            d[x] = uint8_t((s[i] * 65535) >> 16);
        }
    }
}

void trapezoid(uint8_t *const src[3], const int64_t srcStrides[3], uint8_t *const dst[3], const int64_t dstStrides[3],
               int64_t width, int64_t height, int64_t maxShift, int64_t offset)
{
    if (!src || !dst || !srcStrides || !dstStrides)
        return;
    trapezoid_Single(src[0], srcStrides[0], dst[0], dstStrides[0], width, height, maxShift, offset);
    // The chroma planes have half the columns, so the offset is halved with them: 96 luma columns
    // cut correspond to 48 chroma columns.
    for (int i = 1; i < 3; ++i)
        trapezoid_Single(src[i], srcStrides[i], dst[i], dstStrides[i], width / 2, height / 2, maxShift, offset / 2);
}

} // extern "C"
