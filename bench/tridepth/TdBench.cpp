// Frames per second of libTriDepth's per-frame stages on 1920 x 1080 I420 frames, on one core.
// Run: taskset -c 0 bench_tridepth   (items_per_second is frames per second)

#include "TdMem.h"
#include "TdMotion.h"
#include "TdRedCyan.h"
#include "TdStereo.h"

#include "TdTestFrames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int64_t kW = 1920;
constexpr int64_t kH = 1080;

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
        const uint8_t *frame = world.data() + 8 * world.stride + 2400 - 6 * (k % 400);
        benchmark::DoNotOptimize(zqTriDvOFDirect(unit, frame, world.stride, &mx, &my));
        ++k;
    }
    zqTriDvOFRelease(&unit);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MotionPerFramePair)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
