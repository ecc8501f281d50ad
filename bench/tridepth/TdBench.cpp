// Frames per second of libTriDepth's per-frame stages on 1920 x 1080 I420 frames, on one core.
// Run: taskset -c 0 bench_tridepth   (items_per_second is frames per second)

#include "TdDepth.h"
#include "TdMem.h"
#include "TdMotion.h"
#include "TdRedCyan.h"
#include "TdStereo.h"
#include "tridepth.h"

#include "TdTestFrames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Measures the stages with Google Benchmark: each function builds its pictures and its unit before
// the loop over state, so the setup stays out of the timing. Most call one unit directly, while
// BM_WholePipeline drives the engine from input frame to output frame. Pictures come from textures
// with fixed seeds, so runs can be compared, and DoNotOptimize keeps the compiler from dropping
// results nobody reads.
constexpr int64_t kW = 1920;
constexpr int64_t kH = 1080;

// Fills the luma plane from the seed and derives each chroma sample from the luma at twice its
// coordinates. Luma 200 gives u = 128 + 72 / 4 = 146 and v = 128 - 72 / 5 = 114, as the integer
// division truncates. Over all luma values u stays within 96 to 159 and v within 103 to 153, so
// the casts never wrap.
void texture(I420 &f, uint32_t seed)
{
    const Texture t(seed, 4.0);
    t.render(f.y, 0, 0);
    for (int64_t y = 0; y < kH / 2; ++y)
        for (int64_t x = 0; x < kW / 2; ++x) {
            f.u.at(x, y) = uint8_t(128 + (f.y.at(2 * x, 2 * y) - 128) / 4);
            f.v.at(x, y) = uint8_t(128 - (f.y.at(2 * x, 2 * y) - 128) / 5);
        }
}

// A smooth depth map with near and far regions, as the depth stage hands it over.
Plane depthMap()
{
    // Integer division makes this 213 x 120. The values below stay between 28 and 228, inside a
    // byte.
    Plane d(kW / 9, kH / 9);
    for (int64_t y = 0; y < d.height; ++y)
        for (int64_t x = 0; x < d.width; ++x)
            d.at(x, y) = uint8_t(128 + 100 * std::sin(double(x) / 17.0) * std::cos(double(y) / 11.0));
    return d;
}

void BM_StereoSynthesis(benchmark::State &state)
{
    I420 src(kW, kH), out(kW, kH);
    texture(src, 1);
    // Argument 1 takes the varying map and 0 the flat one, both of the same size, so the two runs
    // differ only in the depth content.
    Plane depth = state.range(0) ? depthMap() : Plane(kW / 9, kH / 9, 0, 128);
    TriDImage in = src.image(), o = out.image();
    TriDImage d = chunkyImage(depth, kW / 9, kH / 9, TRID_FMT_DEPTH);
    TdStereo *unit = TdStereoCreate(nullptr, kW, kH);
    for (auto _ : state) {
        TdStereopsis(unit, &in, &d, &o);
        benchmark::DoNotOptimize(out.y.data());
    }
    TdStereoRelease(&unit);
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(state.range(0) ? "varying depth" : "flat depth");
}
BENCHMARK(BM_StereoSynthesis)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

struct RedCyan
{
    // Members are initialised in the order they are declared, and each needs the one before: the
    // pool manages the bytes of memory, and the buffers are made from the pool. Keep this order,
    // and do not resize memory afterwards.
    std::vector<uint8_t> memory;
    void *pool;
    RedCyanBuf *buffers;
    RedCyan()
        : memory(size_t(zqTriD_RC_MemSize(kW, kH) + 256))
        , pool(ZQ_TriD_MMemMgrCreate(memory.data(), int64_t(memory.size())))
        , buffers(zqTriD_RC_BufCreate(pool, kW, kH))
    {
        I420 l(kW, kH), r(kW, kH);
        texture(l, 2);
        texture(r, 3);
        // Pass 0 fills the left eye and pass 1 the right, from different seeds. Rows are copied
        // one at a time because the buffers have strides of their own, which need not equal the
        // picture width.
        for (int e = 0; e < 2; ++e) {
            I420 &f = e ? r : l;
            uint8_t **planes = e ? zqTriD_RC_RightBuf(buffers) : zqTriD_RC_LeftBuf(buffers);
            int64_t *strides = e ? zqTriD_RC_RightStrides(buffers) : zqTriD_RC_LeftStrides(buffers);
            for (int64_t y = 0; y < kH; ++y)
                std::memcpy(planes[0] + y * strides[0], &f.y.at(0, y), kW);
            for (int64_t y = 0; y < kH / 2; ++y) {
                std::memcpy(planes[1] + y * strides[1], &f.u.at(0, y), kW / 2);
                std::memcpy(planes[2] + y * strides[2], &f.v.at(0, y), kW / 2);
            }
        }
    }
};

void BM_RedCyanBgr(benchmark::State &state)
{
    RedCyan rc;
    std::vector<uint8_t> out(size_t(3 * kW * kH));
    for (auto _ : state) {
        // The last argument is the output stride in bytes: three per pixel, 5760 a row, with no
        // padding, which is how out was sized.
        zqTriD_RC_GenRC_bgr(rc.buffers, out.data(), 3 * kW);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RedCyanBgr)->Unit(benchmark::kMillisecond);

void BM_RedCyanI420(benchmark::State &state)
{
    RedCyan rc;
    I420 out(kW, kH);
    for (auto _ : state) {
        zqTriD_RC_GenRC_i420(rc.buffers, out.planes, out.strides);
        benchmark::DoNotOptimize(out.y.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RedCyanI420)->Unit(benchmark::kMillisecond);

// One motion measurement per new frame, that is per frame pair, on a picture panning 6 pixels a frame.
void BM_MotionPerFramePair(benchmark::State &state)
{
    const Texture t(4, 4.0);
    Plane world(kW + 2400, kH + 16);
    t.render(world, 0, 0);
    TdMotion *unit = zqTriDvOFCreate(nullptr, kW, kH);
    int64_t mx = 0, my = 0, k = 0;
    for (auto _ : state) {
        // The window starts at column 2400 and moves 6 to the left each frame: 2394 for k = 1, 6
        // for k = 399, then back to 2400. At its rightmost it ends at 2400 + 1920 = 4320, exactly
        // the width of world. Starting at row 8 leaves 8 spare rows above and below.
        const uint8_t *frame = world.data() + 8 * world.stride + 2400 - 6 * (k % 400);
        benchmark::DoNotOptimize(zqTriDvOFDirect(unit, frame, world.stride, &mx, &my));
        ++k;
    }
    zqTriDvOFRelease(&unit);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MotionPerFramePair)->Unit(benchmark::kMillisecond);

// One depth map of a 1080p frame at the engine's scale (213 x 120).
void BM_DepthMap(benchmark::State &state)
{
    I420 frame(kW, kH);
    texture(frame, 5);
    A3DUnit *unit = nullptr;
    A3D_Init(nullptr, &unit);
    TriDImage in = frame.image();
    // Replaces the format that image() set; the depth unit is given its input under this one.
    in.lPixelArrayFormat = TRID_FMT_I420_DEPTH_INPUT;
    Plane map(kW / 9, kH / 9);
    TriDImage out = chunkyImage(map, kW / 9, kH / 9, TRID_FMT_DEPTH8);
    for (auto _ : state)
        benchmark::DoNotOptimize(A3D_GetDepthMap(unit, &in, &out));
    A3D_UnInit(&unit);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DepthMap)->Unit(benchmark::kMillisecond);

// The whole pipeline through the exported interface: one input and one output per frame, on a picture
// panning 6 pixels a frame. Arguments: profile, depth every n-th frame (0: never), output kind (0 stereo
// pair, 1 red-cyan BGR).
void BM_WholePipeline(benchmark::State &state)
{
    const int64_t profile = state.range(0), depthEvery = state.range(1), redCyan = state.range(2);
    const Texture t(4, 4.0);
    I420 world(kW + 2400, kH);
    t.render(world.y, 0, 0);
    for (int64_t y = 0; y < kH / 2; ++y)
        for (int64_t x = 0; x < (kW + 2400) / 2; ++x) {
            world.u.at(x, y) = uint8_t(128 + (world.y.at(2 * x, 2 * y) - 128) / 4);
            world.v.at(x, y) = uint8_t(128 - (world.y.at(2 * x, 2 * y) - 128) / 5);
        }
    // The size is asked for with the same three values that create the engine in this memory, so
    // change them in both calls together.
    std::vector<uint8_t> memory(size_t(ZQ_TriD_WholeMemSize(8, kW, kH)));
    TriDHandle *h = ZQ_TriD_CreateEngine(memory.data(), 8, kW, kH);
    ZQ_TriD_SetAlgo(h, profile);
    ZQ_TriD_SetDepthRatio(h, 60);
    ZQ_TriD_SetOffset(h, 20);
    I420 left(kW, kH), right(kW, kH);
    std::vector<uint8_t> bgr(size_t(3 * kW * kH));
    int64_t k = 0, stamp = 0, delivered = 0;
    for (auto _ : state) {
        // shift is always even, so the chroma offsets are exactly half the luma offset: for k = 1,
        // luma starts at column 2394 and chroma at 1197. An odd step would pull the planes apart.
        const int64_t shift = 6 * (k % 400);
        uint8_t *planes[3] = {world.planes[0] + 2400 - shift, world.planes[1] + (2400 - shift) / 2,
                              world.planes[2] + (2400 - shift) / 2};
        // With depthEvery 10, frames 0, 10, 20 and so on get type 1. Testing depthEvery first also
        // avoids a modulo by zero when it is 0.
        const int64_t type = depthEvery && k % depthEvery == 0 ? 1 : 0;
        ZQ_TriD_InputFrame(h, &k, type, planes, world.strides);
        const int r = redCyan ? ZQ_TriD_OutputAngRedCyan_BGR(h, bgr.data(), 3 * kW, &stamp)
                              : ZQ_TriD_OutputFrames(h, &stamp, left.planes, left.strides, right.planes, right.strides);
        // Only calls that return 2 count as a delivered frame, so the rate reported is that of
        // output, not input; the other calls still add to the time.
        delivered += r == 2;
        ++k;
    }
    ZQ_TriD_ReleaseEngine(&h);
    state.SetItemsProcessed(delivered);
    state.SetLabel(std::string("profile ") + std::to_string(profile)
                   + (depthEvery ? ", depth every " + std::to_string(depthEvery) : std::string(", no depth"))
                   + (redCyan ? ", red-cyan" : ", pair"));
}
// {3, 10, 1} is profile 3 with depth every 10th frame and red-cyan output. The first two runs
// differ only in the output kind, the next two only in how often depth is asked for.
BENCHMARK(BM_WholePipeline)
    ->Args({2, 0, 0})
    ->Args({2, 0, 1})
    ->Args({0, 1, 0})
    ->Args({0, 10, 0})
    ->Args({1, 1, 0})
    ->Args({3, 10, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines above register their functions during static initialisation, before this
// main runs them.
BENCHMARK_MAIN();
