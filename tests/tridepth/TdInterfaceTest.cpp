/*
 * Drives the TriD C interface from creation to release and checks its return codes, time stamps,
 * size limits and pixel output. Most tests place an engine in guarded caller memory, feed I420
 * frames through the input call and fetch stereo pairs or red-cyan pictures. An output call
 * answers 2 with a picture, 1 while another input is needed, 0 once a flush has drained the engine
 * and -1 for unusable arguments. The engine holds a frame back until the next one arrives, so a
 * test needs two inputs, or a flush, before its first picture. Two larger tests sweep random sizes
 * and measure the parallax of a scene with known depth.
 */
#include "tridepth.h"

#include "TdEngineCore.h"
#include "TdTestFrames.h"
#include "TdTrainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TD_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TD_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
// The arguments are still evaluated and cast to void, so a build without the sanitizer sees the
// same variables used and gives no warnings.
#define TD_POISON(p, n) ((void)(p), (void)(n))
#define TD_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// An engine in caller memory of exactly ZQ_TriD_WholeMemSize bytes at the given offset from a 32-byte
// boundary. The bytes around the block are poisoned, so a sanitizer build reports any use of them.
class CallerEngine
{
public:
    // The engine is created even for sizes it refuses; handle is then null and tests check for
    // that. tsSize is the byte size of one stamp, and the pointers passed as stamps must refer to
    // that many bytes.
    CallerEngine(int64_t w, int64_t h, int64_t tsSize = 8, int alignment = 0)
        : size_(ZQ_TriD_WholeMemSize(tsSize, w, h))
        , memory_(new uint8_t[size_t(size_ + 64)])
    {
        const auto start = reinterpret_cast<uintptr_t>(memory_.get());
        // Moves forward to the next address whose remainder modulo 32 equals alignment. With start
        // % 32 = 16 and alignment 5 the step is (5 + 32 - 16) % 32 = 21, and 16 + 21 = 37 leaves
        // 5. The step is at most 31, so at least 33 of the 64 spare bytes remain behind the block.
        block_ = memory_.get() + (uintptr_t(alignment) + 32 - start % 32) % 32;
        TD_POISON(memory_.get(), size_t(block_ - memory_.get()));
        // The tail starts directly after the last byte the engine asked for, so even a one-byte
        // overrun lands in poisoned memory.
        TD_POISON(block_ + size_, size_t(memory_.get() + size_ + 64 - (block_ + size_)));
        handle = ZQ_TriD_CreateEngine(block_, tsSize, w, h);
    }
    ~CallerEngine()
    {
        // The engine lives inside the block, so it is released while that memory still exists. The
        // poison is lifted afterwards, still ahead of the deallocation, because memory_ is
        // destroyed only after this body has run.
        ZQ_TriD_ReleaseEngine(&handle);
        TD_UNPOISON(memory_.get(), size_t(size_ + 64));
    }
    // A copy would release the same engine a second time, so copying is ruled out.
    CallerEngine(const CallerEngine &) = delete;
    CallerEngine &operator=(const CallerEngine &) = delete;
    TriDHandle *handle = nullptr;

private:
    // Must stay declared before memory_: members are initialised in declaration order and the
    // allocation reads size_.
    int64_t size_;
    std::unique_ptr<uint8_t[]> memory_;
    uint8_t *block_ = nullptr;
};

// Owns the two destination pictures of a stereo output. Their size has to match the engine's,
// since out passes only planes and strides and no dimensions.
struct Pair
{
    I420 left, right;
    Pair(int64_t w, int64_t h)
        : left(w, h)
        , right(w, h)
    {
    }
    int out(TriDHandle *h, int64_t *stamp)
    {
        return ZQ_TriD_OutputFrames(h, stamp, left.planes, left.strides, right.planes, right.strides);
    }
};

// Passes the address of its own 8-byte parameter, so it suits engines created with a stamp size of
// 8. Tests with stamps of 0 or 4 bytes call ZQ_TriD_InputFrame directly.
int in(TriDHandle *h, I420 &frame, int64_t stamp, int64_t type = 0)
{
    return ZQ_TriD_InputFrame(h, &stamp, type, frame.planes, frame.strides);
}

} // namespace

TEST(TriDInterface, InputOutputRhythmAndFlush)
{
    CallerEngine e(64, 48);
    ASSERT_NE(e.handle, nullptr);
    I420 frame(64, 48);
    frame.randomise(1);
    Pair p(64, 48);
    // Starts at a value no input uses, so a stamp that was never written cannot pass for a real
    // one.
    int64_t stamp = -1;
    EXPECT_EQ(p.out(e.handle, &stamp), 1) << "before any input";
    ASSERT_EQ(in(e.handle, frame, 10), 0);
    EXPECT_EQ(p.out(e.handle, &stamp), 1) << "after one input";
    ASSERT_EQ(in(e.handle, frame, 11), 0);
    ASSERT_EQ(p.out(e.handle, &stamp), 2);
    EXPECT_EQ(stamp, 10) << "the outputs carry the stamps of the inputs in order";
    EXPECT_EQ(p.out(e.handle, &stamp), 1) << "one output per input";
    ASSERT_EQ(in(e.handle, frame, 12), 0);
    ASSERT_EQ(p.out(e.handle, &stamp), 2);
    EXPECT_EQ(stamp, 11);
    // No further input will push frame 12 out, so the flush has to release it. From then on an
    // empty engine answers 0 instead of 1, which is how a caller's drain loop knows when to stop.
    ASSERT_EQ(ZQ_TriD_Flush(e.handle), 0);
    ASSERT_EQ(p.out(e.handle, &stamp), 2);
    EXPECT_EQ(stamp, 12);
    EXPECT_EQ(p.out(e.handle, &stamp), 0) << "nothing left after the flush";
    EXPECT_EQ(p.out(nullptr, &stamp), -1);
}

// The stamp queue holds two entries. Inputs 1, 2, 3 leave 1 and 2 queued; taking 1 and adding 4
// leaves 2 and 4; taking 2 and adding 5 leaves 4 and 5. The input call still answers 0 for frame
// 3, so a caller gets no sign that its stamp was dropped.
TEST(TriDInterface, ThirdInputWithoutOutputDropsItsStamp)
{
    CallerEngine e(64, 48);
    I420 frame(64, 48);
    Pair p(64, 48);
    int64_t stamp = 0;
    for (int64_t s : {1, 2, 3})
        ASSERT_EQ(in(e.handle, frame, s), 0);
    ASSERT_EQ(p.out(e.handle, &stamp), 2);
    EXPECT_EQ(stamp, 1);
    ASSERT_EQ(in(e.handle, frame, 4), 0);
    ASSERT_EQ(p.out(e.handle, &stamp), 2);
    EXPECT_EQ(stamp, 2);
    ASSERT_EQ(in(e.handle, frame, 5), 0);
    ASSERT_EQ(p.out(e.handle, &stamp), 2);
    EXPECT_EQ(stamp, 4) << "3 came while two were queued";
}

TEST(TriDInterface, AnOutputWithoutAStampBufferStillTakesItsStamp)
{
    CallerEngine e(64, 48);
    I420 frame(64, 48);
    Pair p(64, 48);
    ASSERT_EQ(in(e.handle, frame, 1), 0);
    ASSERT_EQ(in(e.handle, frame, 2), 0);
    // A null stamp pointer means the caller does not want the value, but stamp 1 must leave the
    // queue all the same. Otherwise the next output would report 1 for the picture of frame 2.
    ASSERT_EQ(p.out(e.handle, nullptr), 2);
    ASSERT_EQ(in(e.handle, frame, 3), 0);
    int64_t stamp = 0;
    ASSERT_EQ(p.out(e.handle, &stamp), 2);
    EXPECT_EQ(stamp, 2);
}

TEST(TriDInterface, CreationSizes)
{
    // Width and height must each be even and lie between 10 and 16000. The destructor also runs
    // for these refused engines, so ZQ_TriD_ReleaseEngine has to accept a pointer to a null
    // handle.
    for (auto [w, h] : {std::pair<int64_t, int64_t> {8, 100}, {100, 8}, {16001, 10}, {10, 16001}, {11, 10}, {10, 13}}) {
        CallerEngine e(w, h);
        EXPECT_EQ(e.handle, nullptr) << w << "x" << h;
    }
    // Both ends of the range are themselves accepted.
    for (auto [w, h] : {std::pair<int64_t, int64_t> {10, 10}, {16000, 10}, {10, 16000}}) {
        CallerEngine e(w, h);
        EXPECT_NE(e.handle, nullptr) << w << "x" << h;
    }
    // The caller has to provide more than the engine's own memory, so the total is tied to
    // zqTriDvEMemSize plus fixed parts for a stamp size of 8.
    EXPECT_EQ(ZQ_TriD_WholeMemSize(8, 64, 48), zqTriDvEMemSize(64, 48) + 56 + 10248);
    EXPECT_EQ(ZQ_TriD_CreateEngine(nullptr, 8, 64, 48), nullptr);
}

TEST(TriDInterface, Configuration)
{
    CallerEngine e(1920, 10);
    ASSERT_NE(e.handle, nullptr);
    // Out-of-range profiles are clamped to 0..3 and not refused: 9 becomes 3 and -3 becomes 0.
    ZQ_TriD_SetAlgo(e.handle, 9);
    EXPECT_EQ(ZQ_TriD_GetAlgo(e.handle), 3);
    ZQ_TriD_SetAlgo(e.handle, -3);
    EXPECT_EQ(ZQ_TriD_GetAlgo(e.handle), 0);
    // The getter does not return the number that was set. On a width of 1920, 250 and 100 both
    // read back as 192, a tenth of the width, so raising the setting from 100 to 250 changes
    // nothing.
    ZQ_TriD_SetOffset(e.handle, 250);
    EXPECT_EQ(ZQ_TriD_GetOffset(e.handle), 192);
    ZQ_TriD_SetOffset(e.handle, 100);
    EXPECT_EQ(ZQ_TriD_GetOffset(e.handle), 192);
    ZQ_TriD_SetDepthRatio(e.handle, 500);
    EXPECT_EQ(ZQ_TriD_GetDepthRatio(e.handle), 100);
    EXPECT_EQ(ZQ_TriD_SetThreadNum(e.handle, 2), 2);
    // The answer is not the stored count: setting 3 returns 0 while the getter then reads 3.
    EXPECT_EQ(ZQ_TriD_SetThreadNum(e.handle, 3), 0);
    EXPECT_EQ(ZQ_TriD_GetThreadNum(e.handle), 3);
    int64_t right = -1, left = -1;
    ZQ_TriD_SetDepthRatio(e.handle, 0);
    ASSERT_EQ(ZQ_TriD_GetPruneSize(e.handle, &right, &left), 0);
    EXPECT_EQ(left, 0) << "ratio 0 puts every depth on the zero plane";
    EXPECT_EQ(right, 0);
    // A second engine is needed because the settings of the first were changed above; this one
    // shows the borders that the default settings give.
    CallerEngine fresh(1920, 10);
    ASSERT_EQ(ZQ_TriD_GetPruneSize(fresh.handle, &right, &left), 0);
    EXPECT_EQ(right, 24) << "the right border comes first";
    EXPECT_EQ(left, 22);
    // The address of left only serves as a non-null pointer. One missing surface out of three is
    // enough for a refusal.
    EXPECT_EQ(ZQ_TriD_SetD3DSurfaces(e.handle, &left, 0, &left, 0, nullptr, 0), 2);
    EXPECT_EQ(ZQ_TriD_SetD3DSurfaces(e.handle, &left, 0, &left, 0, &left, 0), 0);
    EXPECT_EQ(ZQ_TriD_GetDepthRatio(nullptr), 0);
    EXPECT_EQ(ZQ_TriD_GetAlgo(nullptr), 0);
    const TriDVersion *v = ZQ_TriD_GetVersion();
    EXPECT_EQ(v->major, 1);
    EXPECT_EQ(v->build, 1);
    EXPECT_STREQ(v->version, "1.0.0.1");
    EXPECT_STREQ(v->date, "02/18/2011");
}

TEST(TriDInterface, AcceleratorModesProduceNothing)
{
    CallerEngine e(64, 48);
    I420 frame(64, 48);
    Pair p(64, 48);
    int64_t stamp = 0;
    EXPECT_EQ(ZQ_TriD_SetGPUInfo(e.handle, 1), 0);
    ASSERT_EQ(in(e.handle, frame, 1), 0) << "mode 1 processes frames";
    // Clears the frame accepted in mode 1, so the answers that follow come from mode 2 alone.
    ZQ_TriD_Reset(e.handle);
    ZQ_TriD_SetGPUInfo(e.handle, 2);
    EXPECT_EQ(in(e.handle, frame, 1), 2);
    EXPECT_EQ(in(e.handle, frame, 2), 2);
    EXPECT_EQ(p.out(e.handle, &stamp), 1);
    std::vector<uint8_t> bgr(64 * 48 * 3);
    EXPECT_EQ(ZQ_TriD_OutputAngRedCyan_BGR(e.handle, bgr.data(), 64 * 3, &stamp), 1);
    // Mode 2 queued nothing, yet the flush still switches the answer from 1 to 0, so a drain loop
    // ends in this mode too.
    ZQ_TriD_Flush(e.handle);
    EXPECT_EQ(p.out(e.handle, &stamp), 0);
}

TEST(TriDInterface, ExInputsAreCheckedAgainstTheEngine)
{
    CallerEngine e(64, 48);
    I420 frame(64, 48), other(62, 48);
    Pair p(64, 48);
    int64_t stamp = 0;
    TriDImage img = frame.image();
    // The one accepted frame stays queued during the refusals that follow. If one of them were
    // queued as well, the output call further down would find two frames and answer 2.
    ASSERT_EQ(ZQ_TriD_InputFrameEx(e.handle, &img, &stamp, 0), 0);
    TriDImage wrongFormat = img;
    wrongFormat.lPixelArrayFormat = 0;
    EXPECT_EQ(ZQ_TriD_InputFrameEx(e.handle, &wrongFormat, &stamp, 0), 2);
    TriDImage narrow = other.image();
    EXPECT_EQ(ZQ_TriD_InputFrameEx(e.handle, &narrow, &stamp, 0), 2) << "another size than the engine's";
    EXPECT_EQ(ZQ_TriD_InputFrame(e.handle, &stamp, 0, frame.planes, nullptr), 2);
    EXPECT_EQ(ZQ_TriD_InputFrame(e.handle, nullptr, 0, frame.planes, frame.strides), 2) << "no stamp of 8 bytes";
    // Only the luma stride is too short, 60 bytes for 64 pixels; the chroma strides of 32 match
    // half the width.
    const int64_t shortStrides[3] = {60, 32, 32};
    EXPECT_EQ(ZQ_TriD_InputFrame(e.handle, &stamp, 0, frame.planes, shortStrides), 2);
    EXPECT_EQ(ZQ_TriD_InputFrame(e.handle, &stamp, 5, frame.planes, frame.strides), 2);
    EXPECT_EQ(p.out(e.handle, &stamp), 1) << "none of the refused frames was queued";

    // With a stamp size of 0 there is nothing to read, so the null stamp refused above is valid
    // here.
    CallerEngine noStamps(64, 48, 0);
    EXPECT_EQ(ZQ_TriD_InputFrame(noStamps.handle, nullptr, 0, frame.planes, frame.strides), 0);

    // OutputFramesEx passes the inner answer on.
    TriDImage l = p.left.image(), r = p.right.image();
    EXPECT_EQ(ZQ_TriD_OutputFramesEx(e.handle, &l, &r, &stamp), 1);
    ASSERT_EQ(ZQ_TriD_InputFrameEx(e.handle, &img, &stamp, 0), 0);
    EXPECT_EQ(ZQ_TriD_OutputFramesEx(e.handle, &l, &r, &stamp), 2);
    // Each destination is checked, not just the first: a correct left image does not make up for a
    // right one of the wrong size.
    EXPECT_EQ(ZQ_TriD_OutputFramesEx(e.handle, &l, &narrow, &stamp), -1);
    EXPECT_EQ(ZQ_TriD_OutputFramesEx(e.handle, &narrow, &narrow, &stamp), -1) << "another size than the engine's";
}

TEST(TriDInterface, SelfAllocatingHandles)
{
    // Init yields a handle that has no engine yet, and SetInfo allocates one for the given stamp
    // size, width and height. Until then inputs are refused with 2. SetInfo itself reports
    // refusals with 4, whether the cause is a width under 10, an odd width or a null handle.
    TriDHandle *h = nullptr;
    ASSERT_EQ(ZQ_TriD_Init(&h), 0);
    EXPECT_EQ(ZQ_TriD_Init(nullptr), 2);
    I420 frame(64, 48), wide(96, 48);
    Pair p(64, 48), pw(96, 48);
    int64_t stamp = 0;
    EXPECT_EQ(in(h, frame, 1), 2) << "no engine before SetInfo";
    EXPECT_EQ(ZQ_TriD_SetInfo(h, {8, 64, 48}), 0);
    ASSERT_EQ(in(h, frame, 1), 0);
    ASSERT_EQ(in(h, frame, 2), 0);
    // A refused SetInfo keeps the engine the handle had.
    EXPECT_EQ(ZQ_TriD_SetInfo(h, {8, 8, 48}), 4);
    EXPECT_EQ(ZQ_TriD_SetInfo(h, {8, 63, 48}), 4);
    EXPECT_EQ(ZQ_TriD_SetInfo(nullptr, {8, 64, 48}), 4);
    // Frames 1 and 2 went in before the refused calls. Getting stamp 1 now shows that the old
    // engine kept its queue as well as its size.
    ASSERT_EQ(p.out(h, &stamp), 2);
    EXPECT_EQ(stamp, 1);
    // An accepted new size takes effect for the following inputs, so frames and destinations must
    // be 96 wide from here on.
    EXPECT_EQ(ZQ_TriD_SetInfo(h, {8, 96, 48}), 0);
    ASSERT_EQ(in(h, wide, 3), 0);
    ASSERT_EQ(in(h, wide, 4), 0);
    EXPECT_EQ(pw.out(h, &stamp), 2);
    ZQ_TriD_ReleaseEngine(&h);

    CallerEngine e(64, 48);
    // SetInfo answers 0 here although the size does not change. The two inputs below show it: the
    // 96-wide image is refused and the 64-wide one is taken.
    EXPECT_EQ(ZQ_TriD_SetInfo(e.handle, {8, 96, 48}), 0) << "a caller-memory engine keeps its size";
    TriDImage wideImage = wide.image(), image = frame.image();
    EXPECT_EQ(ZQ_TriD_InputFrameEx(e.handle, &wideImage, &stamp, 0), 2);
    EXPECT_EQ(ZQ_TriD_InputFrameEx(e.handle, &image, &stamp, 0), 0);
}

// A reset empties the queue and brings back the initial delay: frame 10 alone yields no output,
// and the first stamp delivered after frame 11 is 10, not 1.
TEST(TriDInterface, ResetStartsOverWithoutOldStamps)
{
    CallerEngine e(64, 48);
    I420 frame(64, 48);
    Pair p(64, 48);
    int64_t stamp = 0;
    ASSERT_EQ(in(e.handle, frame, 1), 0);
    ASSERT_EQ(in(e.handle, frame, 2), 0);
    ASSERT_EQ(ZQ_TriD_Reset(e.handle), 0);
    EXPECT_EQ(p.out(e.handle, &stamp), 1);
    ASSERT_EQ(in(e.handle, frame, 10), 0);
    EXPECT_EQ(p.out(e.handle, &stamp), 1);
    ASSERT_EQ(in(e.handle, frame, 11), 0);
    ASSERT_EQ(p.out(e.handle, &stamp), 2);
    EXPECT_EQ(stamp, 10);
}

TEST(TriDInterface, RedCyanOutputs)
{
    CallerEngine e(64, 48);
    // A flat picture looks the same however its pixels are shifted, so the expected output is
    // known without knowing the depth.
    I420 grey(64, 48, 0, 126, 128);
    int64_t stamp = 0;
    std::vector<uint8_t> bgr(64 * 48 * 3);
    // A zero stride or a null buffer gives -1 even though no frame has arrived yet, so bad
    // arguments win over the answer 1 for nothing ready.
    EXPECT_EQ(ZQ_TriD_OutputAngRedCyan_BGR(e.handle, bgr.data(), 0, &stamp), -1);
    EXPECT_EQ(ZQ_TriD_OutputAngRedCyan_BGR(e.handle, nullptr, 64 * 3, &stamp), -1);
    ASSERT_EQ(in(e.handle, grey, 1, 2), 0);
    ASSERT_EQ(in(e.handle, grey, 2, 2), 0);
    ASSERT_EQ(ZQ_TriD_OutputAngRedCyan_BGR(e.handle, bgr.data(), 64 * 3, &stamp), 2);
    EXPECT_EQ(stamp, 1);
    // In the limited-range conversion luma 126 with neutral chroma gives (126 - 16) * 255 / 219 =
    // 128.08, which is 128 in blue, green and red alike.
    EXPECT_TRUE(std::all_of(bgr.begin(), bgr.end(), [](uint8_t b) { return b == 128; }));
    ASSERT_EQ(in(e.handle, grey, 3, 2), 0);
    I420 out(64, 48);
    // The BGR and I420 forms draw on the same stamp queue: the BGR call took stamp 1, so this one
    // reports 2.
    ASSERT_EQ(ZQ_TriD_OutputAngRedCyan_I420(e.handle, out.planes, out.strides, &stamp), 2);
    EXPECT_EQ(stamp, 2);
    EXPECT_EQ(out.y.at(10, 10), 126);
    EXPECT_EQ(ZQ_TriD_OutputAngRedCyan_I420(e.handle, nullptr, out.strides, &stamp), -1);
}

// The two table getters answer 1 for success and 0 for a null table, unlike the engine calls in
// these tests that answer 0 on success.
TEST(TriDInterface, FunctionTables)
{
    TriDInterface t {};
    TriDHideInterface hide {};
    EXPECT_EQ(GetZqTriDInterface(nullptr), 0);
    EXPECT_EQ(GetZqTriDHideInterface(nullptr), 0);
    ASSERT_EQ(GetZqTriDInterface(&t), 1);
    ASSERT_EQ(GetZqTriDHideInterface(&hide), 1);
    EXPECT_EQ(t.WholeMemSize, &ZQ_TriD_WholeMemSize);
    EXPECT_EQ(t.OutputAngRedCyan_I420, &ZQ_TriD_OutputAngRedCyan_I420);
    EXPECT_EQ(hide.Flush, &ZQ_TriD_Flush);
    EXPECT_EQ(hide.SetAlgo, &ZQ_TriD_SetAlgo);
}

TEST(TriDInterface, RandomSizesStayInsideEveryBuffer)
{
    // Even sizes 10..400 in caller memory of exactly the asked size at varied alignments, every
    // profile, depth on every frame, pairs and both red-cyan forms into exactly sized buffers. The
    // sanitizers see any access outside them; the depth stage must find room for every map.
    std::mt19937 rng(2024);
    for (int round = 0; round < 24; ++round) {
        // rng() % 196 is 0..195, so each side is an even number from 10 to 400.
        const int64_t w = 10 + 2 * int64_t(rng() % 196), h = 10 + 2 * int64_t(rng() % 196);
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        CallerEngine e(w, h, 4, int(rng() % 32));
        ASSERT_NE(e.handle, nullptr);
        // The value 4 lies above the last profile and is clamped to 3, so profile 3 runs twice as
        // often as the others in full cycles of five rounds.
        ZQ_TriD_SetAlgo(e.handle, round % 5);
        ZQ_TriD_SetOffset(e.handle, uint32_t(rng() % 120));
        ZQ_TriD_SetDepthRatio(e.handle, uint32_t(rng() % 101));
        const Texture texture(static_cast<uint32_t>(round));
        Pair p(w, h);
        std::vector<uint8_t> bgr(size_t(3 * w * h));
        I420 anaglyph(w, h);
        int delivered = 0;
        for (int k = 0; k < 5; ++k) {
            I420 frame(w, h);
            texture.render(frame.y, 3.0 * k, 0.5 * k);
            // Four bytes wide because this engine was created with a stamp size of 4.
            int32_t stamp = k;
            ASSERT_EQ(ZQ_TriD_InputFrame(e.handle, &stamp, 1, frame.planes, frame.strides), 0);
            // Looks inside the engine after each input because the return codes do not tell
            // whether a depth map was computed for the frame.
            const TdDepthStage *stage = tridepth::handleEngine(e.handle)->depth;
            if (round % 5 != 2) { // profile 2 estimates no depth
                EXPECT_EQ(stage->ages[stage->newer], 1) << "the depth map of frame " << k << " was computed";
            }
            int r;
            // Rotates through the three output forms by round and frame, so different rounds start
            // with a different form on the same engine.
            switch ((round + k) % 3) {
            case 0:
                r = p.out(e.handle, nullptr);
                break;
            case 1:
                r = ZQ_TriD_OutputAngRedCyan_BGR(e.handle, bgr.data(), 3 * w, nullptr);
                break;
            default:
                r = ZQ_TriD_OutputAngRedCyan_I420(e.handle, anaglyph.planes, anaglyph.strides, nullptr);
            }
            // The first frame only fills the queue; each later one releases a picture, which makes
            // four deliveries from five inputs.
            ASSERT_EQ(r, k == 0 ? 1 : 2);
            delivered += r == 2;
        }
        EXPECT_EQ(delivered, 4);
    }
}

TEST(TriDInterface, ANearObjectGetsLessParallaxThanTheSky)
{
    // A rendered scene with known depth: the stereo pair shifts the near object less to the right
    // than the far sky and ground (nearer regions come towards the viewer).
    const int w = 360, h = 270;
    tdtrain::Scene scene = tdtrain::renderScene(12, w, h);
    const std::vector<float> truth = scene.blockDepth();
    CallerEngine e(w, h);
    ZQ_TriD_SetAlgo(e.handle, 1);
    I420 frame(w, h);
    std::copy(scene.y.begin(), scene.y.end(), frame.y.bytes.begin());
    std::copy(scene.u.begin(), scene.u.end(), frame.u.bytes.begin());
    std::copy(scene.v.begin(), scene.v.end(), frame.v.bytes.begin());
    Pair p(w, h);
    // The same picture goes in five times. The first output call finds nothing ready and its
    // answer is ignored; the later ones overwrite p, so the last pair is the one measured.
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(in(e.handle, frame, k, 1), 0);
        p.out(e.handle, nullptr);
    }
    // The shift of every textured 18 x 18 block: right(x + dx) matches left(x).
    std::vector<int> nearShifts, farShifts;
    for (int by = 1; by + 1 < h / 18; ++by)
        for (int bx = 2; bx + 2 < w / 18; ++bx) {
            const int x0 = bx * 18, y0 = by * 18;
            double mean = 0, var = 0;
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 18; ++x)
                    mean += p.left.y.at(x0 + x, y0 + y);
            mean /= 324;
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 18; ++x)
                    var += (p.left.y.at(x0 + x, y0 + y) - mean) * (p.left.y.at(x0 + x, y0 + y) - mean);
            // A nearly flat block matches about equally well at many shifts, so blocks with a
            // variance under 4 are left out. 324 is the 18 * 18 pixels of a block.
            if (var / 324 < 4)
                continue;
            int best = 0;
            // A negative value marks that no shift has been tried yet. Later shifts must be
            // strictly better, so on a tie the smallest dx is kept.
            long bestSad = -1;
            for (int dx = -30; dx <= 30; ++dx) {
                long sad = 0;
                for (int y = 0; y < 18; ++y)
                    for (int x = 0; x < 18; ++x)
                        sad += std::abs(p.left.y.at(x0 + x, y0 + y) - p.right.y.at(x0 + x + dx, y0 + y));
                if (bestSad < 0 || sad < bestSad) {
                    bestSad = sad;
                    best = dx;
                }
            }
            // The block's true depth, from the 9 x 9 blocks it covers.
            double d = 0;
            // The truth has w / 9 = 40 entries per row. Block by = 1, bx = 2 covers rows 2 and 3
            // and columns 4 and 5, which are the entries 84, 85, 124 and 125.
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                    d += truth[size_t((2 * by + j) * (w / 9) + 2 * bx + i)];
            d /= 4;
            // Smaller values are nearer. Blocks between 0.5 and 0.9 count for neither side, which
            // keeps edges and middle distances out of the comparison.
            if (d < 0.5)
                nearShifts.push_back(best);
            else if (d > 0.9)
                farShifts.push_back(best);
        }
    ASSERT_GE(nearShifts.size(), 3u);
    ASSERT_GE(farShifts.size(), 3u);
    std::sort(nearShifts.begin(), nearShifts.end());
    std::sort(farShifts.begin(), farShifts.end());
    // Medians keep a few wrongly matched blocks from deciding the result.
    const int nearMedian = nearShifts[nearShifts.size() / 2];
    const int farMedian = farShifts[farShifts.size() / 2];
    // The shifts are whole pixels, so the far median must exceed the near one by at least 4.
    EXPECT_LT(nearMedian + 3, farMedian) << "near " << nearMedian << " far " << farMedian;
}
