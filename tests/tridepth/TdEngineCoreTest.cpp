/*
 * Exercises the engine core and its helpers directly, below the public tables: ratio tuning,
 * settings, the depth fade, the time stamp queue, the frame buffer, the trapezoid warp and the
 * red-cyan output. Several tests write the structures' fields by hand to reach a state that would
 * otherwise take a long stream. Core tests add a frame and then fetch a picture, which succeeds
 * from the second frame on. The depth stage and the frame buffer are built in a pool laid over a
 * vector, so that vector has to outlive them.
 */
#include "TdEngineCore.h"

#include "TdTestFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The release function takes the address of a pointer; here that is the deleter's own copy.
struct CoreDeleter
{
    void operator()(TdEngineCore *c) const { zqTriDvERelease(&c); }
};
using Core = std::unique_ptr<TdEngineCore, CoreDeleter>;

Core makeCore(int64_t w, int64_t h)
{
    return Core(zqTriDvECreate(nullptr, w, h));
}

} // namespace

// Feeds chosen motions to tuneRatio by setting the core's fields, then checks the limits applied
// by the ratio and offset setters.
TEST(TriDEngineCore, RatioTuningFollowsTheMotion)
{
    Core core = makeCore(2048, 16);
    ASSERT_TRUE(core);
    const int64_t threshold = int64_t(0.048828125 * 2048); // 100: the motion in pixels is the score
    struct Case
    {
        // The score is the motion as a percentage of the threshold. Starting from 50, the ratio
        // moves only part of the way towards it: 90 gives 58 and 45 gives 48.
        int64_t score, expected;
    } cases[] = {{90, 58}, {250, 80}, {55, 52}, {45, 48}, {50, 50}};
    for (const Case &c : cases) {
        // Both values are restored, because the previous case left its own result in them.
        core->ratio = core->previousRatio = 50;
        core->direction = 1;
        core->motionX = -c.score; // either direction scores
        // Confirms the test's own set-up: a motion of -90 gives 90 x 100 / 100 = 90.
        ASSERT_EQ(std::llabs(core->motionX) * 100 / threshold, c.score);
        tridepth::tuneRatio(core.get());
        EXPECT_EQ(core->ratio, c.expected) << "score " << c.score;
        EXPECT_EQ(core->previousRatio, c.expected);
    }
    // Without motion the ratio drops by one every fifth step, starting with the first.
    tridepth::resetMotionlessCount();
    // The motionless count is kept outside the core, hence the reset just before. Of the six
    // steps, the first and the sixth lower the ratio, taking 30 to 28.
    core->ratio = 30;
    core->direction = 0;
    for (int i = 0; i < 6; ++i)
        tridepth::tuneRatio(core.get());
    EXPECT_EQ(core->ratio, 28);

    zqTriDvERatioSet(core.get(), 150);
    EXPECT_EQ(zqTriDvERatio(core.get()), 100);
    // The largest shift follows the clamped ratio: 2048 x 100 / 1000 = 204, which is already even.
    EXPECT_EQ(core->maxShift, ((2048 * 100) / 1000 + 1) & ~1);
    EXPECT_EQ(TdStereoDepthRatio(core->stereo), 4 * 30);
    zqTriDvEOffsetSet(core.get(), 250);
    // An offset of 250 would be 2048 x 2500 / 10000 = 512 pixels; the setter holds it to 204, the
    // amount an offset of 100 gives.
    EXPECT_EQ(zqTriDvEOffset(core.get()), 204);
}

TEST(TriDEngineCore, ProfilesReadBack)
{
    Core core = makeCore(64, 48);
    EXPECT_EQ(zqTriDvEProfile(core.get()), 2) << "the default";
    const int64_t readBack[5] = {0, 1, 2, 3, 3};
    for (int p = 0; p < 5; ++p) {
        zqTriDvEProfileSet(core.get(), p);
        EXPECT_EQ(zqTriDvEProfile(core.get()), readBack[p]);
    }
    // With the flag cleared the getter answers -1 instead of the stored profile.
    core->motionFlag = 0;
    EXPECT_EQ(zqTriDvEProfile(core.get()), -1);
    EXPECT_EQ(zqTriDvEThreadNum(core.get()), 3);
    // Nine threads are refused with 2, while eight, accepted with 0, is still within the limit.
    EXPECT_EQ(zqTriDvEThreadNumSet(core.get(), 9), 2);
    EXPECT_EQ(zqTriDvEThreadNumSet(core.get(), 8), 0);
}

TEST(TriDEngineCore, DepthFadeFollowsTheAgeOfTheOlderMap)
{
    std::vector<uint8_t> memory(size_t(zqTriDvDMemSize(90, 46) + 256));
    void *pool = ZQ_TriD_MMemMgrCreate(memory.data(), int64_t(memory.size()));
    TdDepthStage *stage = zqTriDvDCreate(pool, 90, 46);
    ASSERT_NE(stage, nullptr);
    // An all-black older map and an all-white newer one make each output a direct reading of the
    // newer map's weight.
    std::memset(stage->maps[stage->older], 0, 50);
    std::memset(stage->maps[stage->newer], 255, 50);
    stage->ages[stage->older] = 4;
    stage->step = 0;
    // At output k, counted from 1, the weight is k² / (k² + (5 - k)²) for an age of 4: 1/17, 4/13,
    // 9/13, 16/17. In samples that is 14, 78, 176 and 239. From the fourth output on the weight
    // stays put and never quite reaches one.
    const int expected[6]
        = {255 * (65536 / 17) >> 16,      255 * (4 * 65536 / 13) >> 16,  255 * (9 * 65536 / 13) >> 16,
           255 * (16 * 65536 / 17) >> 16, 255 * (16 * 65536 / 17) >> 16, 255 * (16 * 65536 / 17) >> 16};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(zqTriDvDDepth(stage)[0], expected[k]) << "output " << k;

    // A map older than 255 outputs still hands over to the next one.
    std::memset(stage->maps[stage->newer], 200, 50);
    // The hand-over must be slow at first and complete within the 301 outputs. The final weight
    // stays just below one, so 199 is accepted for a map of 200.
    stage->ages[stage->older] = 100000;
    stage->step = 0;
    const uint8_t first = zqTriDvDDepth(stage)[0];
    for (int k = 0; k < 300; ++k)
        zqTriDvDDepth(stage);
    EXPECT_LT(first, 20);
    EXPECT_GE(zqTriDvDDepth(stage)[0], 199);
    zqTriDvDReset(stage);
    EXPECT_EQ(zqTriDvDDepth(stage)[0], 128);
    zqTriDvDRelease(&stage);
    EXPECT_EQ(stage, nullptr);
}

// The third record is dropped although the call answers 1: a full queue gives no sign of the loss,
// and 3 never comes out.
TEST(TriDEngineCore, TimeStampQueueKeepsTwoRecordsInOrder)
{
    TdTimeStamps *q = zqTriDvTSCreate(nullptr, 8);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(zqTriDvTSMemSize(8), 56);
    for (int64_t r : {1, 2, 3})
        EXPECT_EQ(zqTriDvTSAdd(q, &r), 1);
    int64_t out = 0;
    ASSERT_EQ(zqTriDvTSGet(q, &out), 1);
    EXPECT_EQ(out, 1);
    // Taking one record frees a place, so this one is kept and comes out after 2.
    ASSERT_EQ(zqTriDvTSAdd(q, &out), 1); // 1 again, now after 2
    ASSERT_EQ(zqTriDvTSGet(q, &out), 1);
    EXPECT_EQ(out, 2);
    ASSERT_EQ(zqTriDvTSGet(q, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(zqTriDvTSGet(q, &out), 0);
    zqTriDvTSRelease(&q);
}

TEST(TriDEngineCore, FrameBufferNeedsTwoFrames)
{
    std::vector<uint8_t> memory(size_t(zqTriDvVBMemSize(20, 10, 2) + 128));
    void *pool = ZQ_TriD_MMemMgrCreate(memory.data(), int64_t(memory.size()));
    TdFrameBuffer *b = zqTriDvVBCreate(pool, 20, 10, 2);
    ASSERT_NE(b, nullptr);
    // An odd width is refused, and so is a missing pool, unlike the queue and core creators, which
    // accept null.
    EXPECT_EQ(zqTriDvVBCreate(pool, 21, 10, 2), nullptr);
    EXPECT_EQ(zqTriDvVBCreate(nullptr, 20, 10, 2), nullptr);
    I420 a(20, 10, 0, 11, 12), c(20, 10, 0, 21, 22);
    uint8_t *planes[3];
    int64_t strides[3];
    EXPECT_EQ(zqTriDvVBVideo(b, planes, strides, 0), 1);
    zqTriDvVBAdd(b, a.planes, a.strides);
    EXPECT_EQ(zqTriDvVBVideo(b, planes, strides, 0), 1);
    zqTriDvVBAdd(b, c.planes, c.strides);
    ASSERT_EQ(zqTriDvVBVideo(b, planes, strides, 0), 2);
    EXPECT_EQ(planes[0][0], 21);
    EXPECT_EQ(strides[0], 20);
    // Chroma rows are 10 samples wide but lie 12 apart, so callers must use the returned strides.
    EXPECT_EQ(strides[1], 12);
    // Index 0 is the newest frame and -1 the one before it; 1 is out of range and answers -1.
    ASSERT_EQ(zqTriDvVBVideo(b, planes, strides, -1), 2);
    EXPECT_EQ(planes[1][0], 12);
    EXPECT_EQ(zqTriDvVBVideo(b, planes, strides, 1), -1);
    zqTriDvVBReset(b);
    EXPECT_EQ(zqTriDvVBVideo(b, planes, strides, 0), 1);
    zqTriDvVBAdd(b, a.planes, a.strides);
    EXPECT_EQ(zqTriDvVBVideo(b, planes, strides, 0), 2) << "one more frame after a reset";
    zqTriDvVBRelease(&b);
}

TEST(TriDEngineCore, DefaultProfileWarpsTheCurrentFrame)
{
    const int64_t w = 64, h = 32;
    Core core = makeCore(w, h);
    zqTriDvEOffsetSet(core.get(), 50); // 64 x 500 / 10000 = 3 pixels
    ASSERT_EQ(core->offset, 3);
    I420 frame(w, h);
    frame.randomise(5);
    I420 left(w, h), right(w, h);
    ASSERT_EQ(zqTriDvEAdd(core.get(), frame.planes, frame.strides, 0), 1);
    EXPECT_EQ(zqTriDvEGet(core.get(), left.planes, left.strides, right.planes, right.strides), 1);
    // The same frame again, so there is no motion and the direction stays 0.
    ASSERT_EQ(zqTriDvEAdd(core.get(), frame.planes, frame.strides, 0), 1);
    ASSERT_EQ(zqTriDvEGet(core.get(), left.planes, left.strides, right.planes, right.strides), 2);
    EXPECT_EQ(core->direction, 0);
    I420 warped(w, h);
    // The expected right view comes from the warp routine itself, run with the core's own shift
    // and offset. This checks how the core applies it, not the warp's arithmetic.
    trapezoid(frame.planes, frame.strides, warped.planes, warped.strides, w, h, core->maxShift, core->offset);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const bool border = x >= w - 4; // 3 rounded up to even
            ASSERT_EQ(left.y.at(x, y), border ? 0 : frame.y.at(x, y)) << x << "," << y;
            ASSERT_EQ(right.y.at(x, y), border ? 0 : warped.y.at(x, y)) << x << "," << y;
        }
    // Blackened chroma is 128, the neutral value, not 0.
    EXPECT_EQ(right.u.at(w / 2 - 1, 3), 128);

    // A pass-through frame goes to both eyes unchanged.
    I420 still(w, h);
    still.randomise(6);
    ASSERT_EQ(zqTriDvEAdd(core.get(), still.planes, still.strides, 2), 1);
    ASSERT_EQ(zqTriDvEGet(core.get(), left.planes, left.strides, right.planes, right.strides), 2);
    EXPECT_EQ(left.y.bytes, still.y.bytes);
    EXPECT_EQ(right.v.bytes, still.v.bytes);
    EXPECT_EQ(core->direction, 0);
    EXPECT_EQ(zqTriDvEAdd(core.get(), still.planes, still.strides, 3), 0);
}

TEST(TriDEngineCore, TrapezoidMagnifiesTheTopRowsAndReadsInsideTheRow)
{
    // Exactly sized planes: a read past a row's end at the last row would leave the plane.
    const int64_t w = 40, h = 10;
    Plane src(w, h), out(w, h, 0, 0xee);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            src.at(x, y) = uint8_t(4 * x + 20);
    trapezoid_Single(src.data(), w, out.data(), w, w, h, 0, 0);
    // The interpolation weights add up to 65535, not 65536, so any nonzero sample comes out one
    // lower: 20 becomes 19.
    for (int64_t x = 0; x < w; ++x)
        EXPECT_EQ(out.at(x, h - 1), (src.at(x, h - 1) * 65535) >> 16) << "no shift: the row itself";
    trapezoid_Single(src.data(), w, out.data(), w, w, h, 8, 0);
    // Top row: k = 65536 x 8 / 40; it starts at half the shrink, 4 pixels in, and steps 0.8 pixel.
    EXPECT_EQ(out.at(0, 0), (src.at(4, 0) * 65535) >> 16);
    // Column 10 reads source position 4 + 10 x 0.8 = 12, whose value is 68.
    EXPECT_NEAR(out.at(10, 0), 20 + 4 * 12, 1);
    // The bottom row shrinks by a tenth of the top row's: it starts 0.4 pixel in.
    EXPECT_NEAR(out.at(0, h - 1), 20 + 4 * 0.4, 1);
    std::fill(out.bytes.begin(), out.bytes.end(), 0xee);
    // An offset of 30 leaves 40 - 30 = 10 written columns; from column 10 on the 0xee filling must
    // survive.
    trapezoid_Single(src.data(), w, out.data(), w, w, h, 4, 30);
    for (int64_t x = 10; x < w; ++x)
        EXPECT_EQ(out.at(x, 5), 0xee) << "an offset shortens the row, the rest is left for the border";

    uint8_t line[3];
    const uint8_t ramp[6] = {0, 100, 200, 250, 250, 250};
    // Positions are 16.16 fixed point: 0.5, 2.0 and 3.5. The first lies midway between 0 and 100
    // and gives 50, the second falls exactly on 200 and gives 199.
    trapezoidLine(ramp, line, 0x18000, 0x8000, 3); // start at 0.5, step 1.5: reads up to sample 4
    EXPECT_EQ(line[0], (100 * 0x8000 + 0 * (65535 - 0x8000)) >> 16);
    EXPECT_EQ(line[1], (250 * 0x0 + 200 * 65535) >> 16);
}

TEST(TriDEngineCore, RedCyanThroughTheCore)
{
    const int64_t w = 32, h = 18;
    Core core = makeCore(w, h);
    // Luma 126 with neutral chroma is mid grey: 1.164 x (126 - 16) is about 128 in every colour
    // channel.
    I420 grey(w, h, 0, 126, 128);
    zqTriDvEAdd(core.get(), grey.planes, grey.strides, 2);
    Plane bgr(3 * w, h);
    EXPECT_EQ(zqTriDvEGetRedCyanBGR(core.get(), bgr.data(), 3 * w), 1);
    zqTriDvEAdd(core.get(), grey.planes, grey.strides, 2);
    ASSERT_EQ(zqTriDvEGetRedCyanBGR(core.get(), bgr.data(), 3 * w), 2);
    for (uint8_t b : bgr.bytes)
        ASSERT_EQ(b, 128);
    I420 out(w, h);
    // Fetching does not use up the frame at this level, so a second output kind still answers 2
    // without new input.
    ASSERT_EQ(zqTriDvEGetRedCyanI420(core.get(), out.planes, out.strides), 2);
    for (uint8_t b : out.y.bytes)
        ASSERT_EQ(b, 126);
    EXPECT_EQ(zqTriDvEGetRedCyanBGR(core.get(), nullptr, 3 * w), -1);
    // One byte less than three per pixel is refused before anything is written past a row.
    EXPECT_EQ(zqTriDvEGetRedCyanBGR(core.get(), bgr.data(), 3 * w - 1), -1);
}
