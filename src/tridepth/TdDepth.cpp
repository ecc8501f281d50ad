/*
 * Estimates a one-byte-per-sample depth map from a single YUV frame. A3D_GetDepthMap reduces the
 * frame to a third and then a ninth of its size, splits the ninth into regions of similar colour,
 * and feeds features of sample points through a small neural network whose answers are averaged by
 * region. The region map is then smoothed, adjusted by colour differences and, for a full-size
 * destination, enlarged. Working buffers come from the unit's pool, so A3D_Init must run first and
 * A3D_UnInit last. Features, weights and predictions are fixed point, with 1024 standing for one.
 */
#include "TdDepth.h"

#include "TdDepthTables.h"
#include "TdMem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMatType = 5;
// Labels run from 1 to this value, so tables indexed by label have kMaxLabel + 1 entries and entry
// 0 stays unused.
constexpr int kMaxLabel = 998;
constexpr int kSegmentK = 10;
// Edge weights are capped at 4096 and divided by 128, which gives bucket numbers 0 to 32.
constexpr int kBuckets = 33;
constexpr int64_t kBatchBudget = 104857600;

// Working memory of one depth computation, taken from the unit's pool and returned when it goes.
template<typename T> class PoolArray
{
public:
    // A count of zero or less, or one whose byte size would reach 2^40, leaves the array null, so
    // callers test it before use. The elements are not cleared here; whoever needs a starting
    // value writes it.
    PoolArray(void *pool, int64_t count)
        : pool_(pool)
        , data_(count > 0 && count < (int64_t(1) << 40) / int64_t(sizeof(T))
                    ? static_cast<T *>(ZQ_TriD_MMemAlloc(pool, count * int64_t(sizeof(T))))
                    : nullptr)
    {
    }
    ~PoolArray() { ZQ_TriD_MMemFree(pool_, data_); }
    // A copy would hand the same block back to the pool twice.
    PoolArray(const PoolArray &) = delete;
    PoolArray &operator=(const PoolArray &) = delete;
    T *get() const { return data_; }
    T &operator[](int64_t i) const { return data_[i]; }
    explicit operator bool() const { return data_ != nullptr; }

private:
    void *pool_;
    T *data_;
};

// An image of packed three-byte YUV pixels.
struct Packed
{
    uint8_t *data = nullptr;
    int w = 0;
    int h = 0;
    int64_t stride = 0;
    const uint8_t *at(int x, int y) const { return data + int64_t(y) * stride + int64_t(x) * 3; }
};

// Where the features of one image are read: the first channel with p bytes per pixel, and the other two.
struct FeatureView
{
    enum Kind { Planar, Packed3, Yuyv } kind;
    const uint8_t *base;
    int64_t stride;
    int w, h, p;
    // The second and third channel pointers and their strides are set for Planar alone; the other
    // kinds find these values next to the first channel.
    const uint8_t *u = nullptr;
    const uint8_t *v = nullptr;
    int64_t us = 0, vs = 0;
};

// Oriented 5 x 5 masks, 16.16 fixed point, row by row, padded to 28 entries.
constexpr int32_t A = 65536, B = 20971, C = 51118, E = 60293;
const int32_t NB1[28] = {-A, -A, 0, A, A, -A, -A, 0, A, A, -A, -A, 0, A, A, -A, -A, 0, A, A, -A, -A, 0, A, A};
const int32_t NB2[28] = {-A, B, A, A, A, -A, -C, E, A, A, -A, -A, 0, A, A, -A, -A, -E, C, A, -A, -A, -A, -B, A};
const int32_t NB3[28] = {A, A, A, A, A, -B, C, A, A, A, -A, -E, 0, E, A, -A, -A, -A, -C, B, -A, -A, -A, -A, -A};
const int32_t NB4[28] = {A, A, A, A, A, A, A, A, A, A, 0, 0, 0, 0, 0, -A, -A, -A, -A, -A, -A, -A, -A, -A, -A};
const int32_t NB5[28] = {A, A, A, A, A, A, A, A, C, -B, A, E, 0, -E, -A, B, -C, -A, -A, -A, -A, -A, -A, -A, -A};
const int32_t NB6[28] = {A, A, A, B, -A, A, A, E, -C, -A, A, A, 0, -A, -A, A, C, -E, -A, -A, A, -B, -A, -A, -A};
const int32_t *const kMasks[6] = {NB1, NB2, NB3, NB4, NB5, NB6};

const int kL3[3] = {1, 2, 1};
const int kE3[3] = {-1, 0, 1};
const int kS3[3] = {-1, 2, -1};

// 18 features of one image at the normalised position (x, y) in 1/1024.
void imageFeatures(const FeatureView &v, int x, int y, int64_t *f)
{
    const int px = int((int64_t(x) * v.w) >> 10);
    const int py = int((int64_t(y) * v.h) >> 10);
    const uint8_t *at = v.base + int64_t(py) * v.stride + int64_t(px) * v.p;
    switch (v.kind) {
    case FeatureView::Planar:
        f[0] = at[0] * 1024;
        f[1] = v.u[int64_t(py / 2) * v.us + px / 2] * 1024;
        f[2] = v.v[int64_t(py / 2) * v.vs + px / 2] * 1024;
        break;
    case FeatureView::Packed3:
        f[0] = at[0] * 1024;
        f[1] = at[1] * 1024;
        f[2] = at[2] * 1024;
        break;
    case FeatureView::Yuyv:
        // The luma byte and its neighbours; at the row start the pair's last byte stands in.
        f[0] = at[0] * 1024;
        f[1] = (px > 0 ? at[-1] : at[3]) * 1024;
        f[2] = at[1] * 1024;
        break;
    }
    // The 5 x 5 windows reach two pixels out. Nearer to an edge the colour values stay and the
    // fifteen texture features are zero, so no read leaves the image.
    if (px < 2 || px >= v.w - 2 || py < 2 || py >= v.h - 2) {
        for (int i = 3; i < 18; ++i)
            f[i] = 0;
        return;
    }
    // Texture on the first channel. Every window is centred on the pixel: neighbours one pixel (p
    // bytes) along the row and one row along the column, 5 x 5 windows two pixels either way.
    const int64_t p = v.p;
    const int64_t s = v.stride;
    // The row masks on each of the three rows, then the column masks over those.
    const int *masks[3] = {kL3, kE3, kS3};
    // The nine row sums are computed once and shared by the nine mask pairs, which then cost three
    // products each.
    int64_t rowed[3][3]; // [row mask][row]
    for (int j = 0; j < 3; ++j) {
        const uint8_t *r = at + (j - 1) * s;
        const int a = r[-p], b = r[0], c = r[p];
        for (int m = 0; m < 3; ++m)
            rowed[m][j] = masks[m][0] * a + masks[m][1] * b + masks[m][2] * c;
    }
    auto combined = [&](int rowMask, int columnMask) {
        const int *col = masks[columnMask];
        return col[0] * rowed[rowMask][0] + col[1] * rowed[rowMask][1] + col[2] * rowed[rowMask][2];
    };
    f[3] = combined(0, 0) * 64; // (L3 x L3) / 16 x 1024
    int k = 4;
    // The pair (0, 0) is already in f[3], so the other eight fill f[4] to f[11] as absolute
    // values.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            if (row || column)
                f[k++] = std::llabs(combined(row, column)) * 1024;
    // The 5 x 5 window once, padded like the masks; a mask's sum (at most 25 x 65536 x 255) fits 32 bits.
    int32_t window[28] = {};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            window[r * 5 + c] = at[(r - 2) * s + (c - 2) * p];
    for (int m = 0; m < 6; ++m) {
        int32_t sum = 0;
        // The masks have 25 real entries; the three padding entries are zero in both mask and
        // window and add nothing.
        for (int k = 0; k < 28; ++k)
            sum += kMasks[m][k] * window[k];
        // Shifting 16.16 down by 6 leaves 1/1024 units, the scale of the other features: a
        // response of 10 is 655360 here and becomes 10240.
        f[12 + m] = std::llabs(int64_t(sum)) >> 6;
    }
}

struct FrameInput
{
    FeatureView view;
    int width, height;
};

// Checks the frame and fills the view that the rest of the path reads through. A side of at least
// 9 gives the ninth-size image at least one pixel, and the limit of 16000 keeps a pixel count (256
// million at most) within an int.
bool frameInput(const TriDImage *frame, FrameInput &in)
{
    const int64_t w = frame->lWidth, h = frame->lHeight;
    if (w < 9 || h < 9 || w > 16000 || h > 16000)
        return false;
    in.width = int(w);
    in.height = int(h);
    if (frame->lPixelArrayFormat == TRID_FMT_I420_DEPTH_INPUT || frame->lPixelArrayFormat == TRID_FMT_I420) {
        const auto &pl = frame->pixelArray.planar;
        // Chroma rows hold half the width rounded up, so a width of 9 needs strides of at least 9,
        // 5 and 5.
        if (!pl.pPlane[0] || !pl.pPlane[1] || !pl.pPlane[2] || pl.lStride[0] < w || pl.lStride[1] < (w + 1) / 2
            || pl.lStride[2] < (w + 1) / 2)
            return false;
        in.view = {FeatureView::Planar, pl.pPlane[0], pl.lStride[0], int(w),       int(h), 1,
                   pl.pPlane[1],        pl.pPlane[2], pl.lStride[1], pl.lStride[2]};
        return true;
    }
    const auto &ch = frame->pixelArray.chunky;
    if (!ch.pPixel)
        return false;
    if (frame->lPixelArrayFormat == TRID_FMT_YUV444_PACKED && ch.lLineBytes >= 3 * w) {
        in.view = {FeatureView::Packed3, ch.pPixel, ch.lLineBytes, int(w), int(h), 3};
        return true;
    }
    // Two neighbouring pixels share four bytes in this layout, so an odd width is refused.
    if (frame->lPixelArrayFormat == 22 && ch.lLineBytes >= 2 * w && w % 2 == 0) {
        in.view = {FeatureView::Yuyv, ch.pPixel, ch.lLineBytes, int(w), int(h), 2};
        return true;
    }
    return false;
}

// Step 1: the frame at a third of its size, packed three-byte YUV.
void reduceFrame(const FrameInput &in, Packed &t)
{
    const FeatureView &v = in.view;
    for (int y = 0; y < t.h; ++y) {
        uint8_t *o = t.data + int64_t(y) * t.stride;
        for (int x = 0; x < t.w; ++x, o += 3) {
            switch (v.kind) {
            case FeatureView::Planar: {
                o[0] = v.base[int64_t(3 * y + 1) * v.stride + 3 * x];
                // Chroma has half the resolution, so the block's middle pixel is halved: block (1,
                // 1) has its middle at (4, 4) and reads chroma at (2, 2).
                o[1] = v.u[int64_t((3 * y + 1) / 2) * v.us + (3 * x + 1) / 2];
                o[2] = v.v[int64_t((3 * y + 1) / 2) * v.vs + (3 * x + 1) / 2];
                break;
            }
            case FeatureView::Yuyv: {
                const uint8_t *row = v.base + int64_t(3 * y + 1) * v.stride;
                // Pair k occupies bytes 4k to 4k + 3 of the row, with its two chroma bytes at
                // offsets 1 and 3.
                const int pair = (3 * x + 1) / 2;
                o[0] = row[2 * (3 * x)];
                o[1] = row[4 * pair + 1];
                o[2] = row[4 * pair + 3];
                break;
            }
            case FeatureView::Packed3:
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int j = 0; j < 3; ++j)
                        for (int i = 0; i < 3; ++i)
                            sum += v.base[int64_t(3 * y + j) * v.stride + (3 * x + i) * 3 + c];
                    o[c] = uint8_t(sum / 9);
                }
                break;
            }
        }
    }
}

// The mean is truncated. The target must be no larger than a third of the source in either
// direction, or the 3 x 3 blocks would run past its end.
void reducePacked(const Packed &src, Packed &dst)
{
    for (int y = 0; y < dst.h; ++y)
        for (int x = 0; x < dst.w; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i)
                        sum += src.at(3 * x + i, 3 * y + j)[c];
                dst.data[int64_t(y) * dst.stride + int64_t(x) * 3 + c] = uint8_t(sum / 9);
            }
}

// The squared distance is at most 3 x 255 x 255 = 195075, so segment can multiply it by 1024 and
// stay within 32 bits.
uint32_t colourDistance(const uint8_t *a, const uint8_t *b)
{
    const int dy = a[0] - b[0], du = a[1] - b[1], dv = a[2] - b[2];
    return uint32_t(dy * dy + du * du + dv * dv);
}

// The two ends are pixel numbers, y x width + x.
struct Edge
{
    int32_t a, b, weight;
};

// Step 3: regions of similar colour. Answers the number of labels used, or -1 when memory runs out.
int segment(void *pool, const Packed &s, int minSize, int32_t *labels)
{
    const int n = s.w * s.h;
    const int64_t edgeCount = 2 * int64_t(std::max(0, s.w - 1)) * std::max(0, s.h - 1);
    // An image one pixel wide or high has no edges. Asking for at least one element keeps that
    // case apart from a null array, which means that memory ran out.
    PoolArray<Edge> edges(pool, std::max<int64_t>(edgeCount, 1));
    PoolArray<Edge> sorted(pool, std::max<int64_t>(edgeCount, 1));
    PoolArray<int32_t> threshold(pool, n);
    Universe *u = universe_init(pool, n);
    if (!edges || !sorted || !threshold || !u) {
        universe_UnInit(pool, &u);
        return -1;
    }
    int64_t e = 0;
    for (int y = 0; y < s.h - 1; ++y)
        for (int x = 0; x < s.w - 1; ++x) {
            const int i = y * s.w + x;
            for (const int j : {i + 1, i + s.w}) {
                const uint8_t *pj = s.at(j % s.w, j / s.w);
                // The factor 1024 under the root gives 32 units per colour level: a difference of
                // one level weighs 32, and distances from 128 levels up share the cap of 4096.
                const uint32_t w = RootLong(colourDistance(s.at(x, y), pj) * 1024);
                edges[e++] = {i, j, int32_t(std::min<uint32_t>(w, 4096))};
            }
        }
    // Stable bucket sort by weight / 128.
    int64_t start[kBuckets + 1] = {};
    for (int64_t k = 0; k < e; ++k)
        ++start[edges[k].weight / 128 + 1];
    for (int b = 0; b < kBuckets; ++b)
        start[b + 1] += start[b];
    for (int64_t k = 0; k < e; ++k)
        sorted[start[edges[k].weight / 128]++] = edges[k];

    // With this start value just edges of weight 0 can join two single pixels, since the smallest
    // other weight is 32. Thresholds must grow through such joins before differing colours can
    // merge.
    for (int i = 0; i < n; ++i)
        threshold[i] = kSegmentK;
    for (int64_t k = 0; k < e; ++k) {
        const Edge &edge = sorted[k];
        const int a = universe_find(u, edge.a);
        const int b = universe_find(u, edge.b);
        // Both sides must accept the edge, so one tolerant region cannot absorb a strict neighbour
        // by itself. Thresholds are kept at the root, which is why they are looked up through
        // universe_find.
        if (a == b || edge.weight > threshold[a] || edge.weight > threshold[b])
            continue;
        const int32_t ta = threshold[a], tb = threshold[b];
        universe_join(u, a, b);
        const int r = universe_find(u, a);
        threshold[r] = tb + (r == a ? ta : tb) - 2 * edge.weight;
    }
    // Sets below minSize are merged with a neighbour whatever the colour. Using the same sorted
    // order means that they go across the lower weight buckets first.
    for (int64_t k = 0; k < e; ++k) {
        const int a = universe_find(u, sorted[k].a);
        const int b = universe_find(u, sorted[k].b);
        if (a != b && (universe_size(u, a) < minSize || universe_size(u, b) < minSize))
            universe_join(u, a, b);
    }
    // Number the sets in the order of their first pixel; the numbers stop growing at 998.
    PoolArray<int32_t> number(pool, n);
    if (!number) {
        universe_UnInit(pool, &u);
        return -1;
    }
    // Zero marks a root without a number, which works because numbering starts at 1.
    std::fill(number.get(), number.get() + n, 0);
    int next = 1;
    for (int i = 0; i < n; ++i) {
        const int root = universe_find(u, i);
        if (!number[root]) {
            number[root] = next;
            // Once 998 is reached, further sets share that label and are later treated as one
            // region.
            if (next < kMaxLabel)
                ++next;
        }
        labels[i] = number[root];
    }
    universe_UnInit(pool, &u);
    // This is the next number to give out: after sets 1 to 3 it is 4, and it stays at 998 once the
    // cap is reached. The caller tests just its sign.
    return next;
}

// Bundles the frame with its third-size and ninth-size copies (t and s); step is the grid spacing
// in pixels of s.
struct Sampler
{
    const FrameInput *frame;
    Packed t, s;
    int step;
};

// Lays out 2 + 3 x 18 = 56 values: the position, then the features of the frame, the third and the
// ninth at offsets 2, 20 and 38. The network's limits and weights depend on this order.
void sampleAt(const Sampler &sm, int nx, int ny, int region, tridepth::DepthSample &out)
{
    out.nx = nx;
    out.ny = ny;
    out.region = region;
    out.features[0] = nx;
    out.features[1] = ny;
    imageFeatures(sm.frame->view, nx, ny, out.features + 2);
    const FeatureView tv {FeatureView::Packed3, sm.t.data, sm.t.stride, sm.t.w, sm.t.h, 3};
    imageFeatures(tv, nx, ny, out.features + 20);
    const FeatureView sv {FeatureView::Packed3, sm.s.data, sm.s.stride, sm.s.w, sm.s.h, 3};
    imageFeatures(sv, nx, ny, out.features + 38);
}

struct ImagesDeleter
{
    void *pool;
};

// Steps 1 to 6, with the region labels of S kept for the caller.
int computeSamples(void *pool, const TriDImage *frame, PoolArray<int32_t> &labels, Packed &small,
                   tridepth::DepthSampleVisitor visit, void *context)
{
    FrameInput in;
    if (!frameInput(frame, in))
        return 2;
    Sampler sm;
    sm.frame = &in;
    sm.t.w = in.width / 3;
    sm.t.h = in.height / 3;
    sm.t.stride = int64_t(sm.t.w) * 3;
    sm.s.w = sm.t.w / 3;
    sm.s.h = sm.t.h / 3;
    sm.s.stride = int64_t(sm.s.w) * 3;
    PoolArray<uint8_t> tPixels(pool, sm.t.stride * sm.t.h);
    if (!tPixels || !small.data)
        return 3;
    sm.t.data = tPixels.get();
    sm.s.data = small.data;
    reduceFrame(in, sm.t);
    reducePacked(sm.t, sm.s);

    const int w9 = sm.s.w, h9 = sm.s.h;
    // The spacing grows with the area to hold down the number of samples. A 1920 x 1080 frame has
    // a ninth of 213 x 120 = 25560 pixels; 25560 / 7500 is 3, its root 1, so step is 2 and the
    // grid has 107 x 60 = 6420 points. Below 7500 pixels every pixel is sampled.
    sm.step = int(RootLong(uint32_t((int64_t(w9) * h9) / 7500))) + 1;
    const int labelCount = segment(pool, sm.s, 9 * sm.step, labels.get());
    if (labelCount < 0)
        return 3;

    // Region centroids, and which regions a grid sample reaches.
    PoolArray<int64_t> sumX(pool, kMaxLabel + 1), sumY(pool, kMaxLabel + 1), members(pool, kMaxLabel + 1);
    PoolArray<uint8_t> sampled(pool, kMaxLabel + 1);
    if (!sumX || !sumY || !members || !sampled)
        return 3;
    for (int r = 0; r <= kMaxLabel; ++r) {
        sumX[r] = sumY[r] = members[r] = 0;
        sampled[r] = 0;
    }
    for (int y = 0; y < h9; ++y)
        for (int x = 0; x < w9; ++x) {
            const int r = labels[int64_t(y) * w9 + x];
            sumX[r] += x;
            sumY[r] += y;
            ++members[r];
        }
    // One record is reused for all visits, so a visitor must copy what it wants to keep.
    tridepth::DepthSample sample;
    for (int y = 0; y < h9; y += sm.step)
        for (int x = 0; x < w9; x += sm.step) {
            const int r = labels[int64_t(y) * w9 + x];
            sampled[r] = 1;
            sampleAt(sm, int(int64_t(x) * 1024 / w9), int(int64_t(y) * 1024 / h9), r, sample);
            visit(sample, context);
        }
    // A region that slipped between the grid points gets one sample at its centroid, so that it
    // has a depth of its own. The clamp keeps the point two pixels short of the right and lower
    // edges where the image is large enough.
    for (int r = 1; r <= kMaxLabel; ++r) {
        if (!members[r] || sampled[r])
            continue;
        const int cx = std::clamp(int(sumX[r] / members[r]), 0, std::max(0, w9 - 3));
        const int cy = std::clamp(int(sumY[r] / members[r]), 0, std::max(0, h9 - 3));
        sampleAt(sm, int(int64_t(cx) * 1024 / w9), int(int64_t(cy) * 1024 / h9), r, sample);
        visit(sample, context);
    }
    return 0;
}

// Passed through the visitor's context pointer; sum and count are indexed by region label and must
// be zero before the first sample.
struct RegionDepth
{
    const A3DUnit *unit;
    float *sum;
    int32_t *count;
};

void predictSample(const tridepth::DepthSample &sample, void *context)
{
    auto *rd = static_cast<RegionDepth *>(context);
    int64_t scaled[tridepth::kDepthFeatures];
    tridepth::scaleFeatures(sample.features, rd->unit->featureMin->data, rd->unit->featureMax->data, scaled);
    int64_t p = 0;
    ANN_MLP_Predict(rd->unit->mlp, scaled, &p);
    // Depths run from 0 to 261120, so the division gives a fraction below 1. computeMap later
    // divides the sum by the count.
    rd->sum[sample.region] += float(tridepth::depthFromPrediction(p)) / 262144.0f;
    ++rd->count[sample.region];
}

// Step 12: every inner sample becomes the mean of its 3 x 3 neighbourhood.
void smooth(const uint8_t *src, uint8_t *dst, int w, int h)
{
    std::memcpy(dst, src, size_t(w) * size_t(h));
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            int sum = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i)
                    sum += src[int64_t(y + j) * w + x + i];
            dst[int64_t(y) * w + x] = uint8_t(sum / 9);
        }
}

// The minimum of 1 keeps the divisor in correct above zero for equal colours. The largest root is
// 441, which fits the 16-bit gap tables.
uint32_t colourGap(const Packed &s, int x0, int y0, int x1, int y1)
{
    return std::max<uint32_t>(1, RootLong(colourDistance(s.at(x0, y0), s.at(x1, y1))));
}

// Step 14: two rounds of four sweeps, each from another corner, pulling every value towards its
// neighbours on the side already passed, weighted by how close their colours are. gaps holds the
// colour distances to the right neighbour (w x h) and then to the lower neighbour (w x h).
void correct(uint8_t *map, const Packed &s, uint16_t *gaps)
{
    const int w = s.w, h = s.h;
    uint16_t *right = gaps;
    uint16_t *down = gaps + int64_t(w) * h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The last column and row have no neighbour on that side; their entry of 1 is a filler
            // that the sweeps do not read.
            right[int64_t(y) * w + x] = uint16_t(x + 1 < w ? colourGap(s, x, y, x + 1, y) : 1);
            down[int64_t(y) * w + x] = uint16_t(y + 1 < h ? colourGap(s, x, y, x, y + 1) : 1);
        }
    for (int round = 0; round < 2; ++round)
        for (int sweep = 0; sweep < 4; ++sweep) {
            // The low bit of sweep mirrors x and the next bit mirrors y, so the four sweeps start
            // from the four corners. xi and yi count away from that corner.
            const int dx = (sweep & 1) ? -1 : 1;
            const int dy = (sweep & 2) ? -1 : 1;
            auto update = [&](int xi, int yi) {
                const int y = dy > 0 ? yi : h - 1 - yi;
                const int x = dx > 0 ? xi : w - 1 - xi;
                uint8_t *row = map + int64_t(y) * w;
                const uint32_t d = row[x];
                const uint32_t d1 = row[x - dx];
                const uint32_t d2 = map[int64_t(y - dy) * w + x];
                // A gap is stored with the left or upper pixel of its pair, so the index depends
                // on the side from which the sweep comes.
                const uint32_t c1 = right[int64_t(y) * w + (dx > 0 ? x - 1 : x)];
                const uint32_t c2 = down[int64_t(dy > 0 ? y - 1 : y) * w + x];
                // Divided through by c1 x c2, the value itself weighs 1/2 and each neighbour
                // 1/gap. With d = 100 and both neighbours at 200, gaps of 1 give 400 / 2 = 200,
                // while gaps of 100 give 540000 / 5200 = 103: depth spreads within a colour and
                // hardly crosses a colour edge.
                const uint32_t half = c1 * c2 / 2;
                // Operands below 2^32: the double quotient truncates to the exact integer one.
                const uint32_t num = d * half + d2 * c1 + d1 * c2;
                const auto v = uint32_t(double(num) / double(half + c1 + c2));
                row[x] = uint8_t(std::min<uint32_t>(v, 255));
            };
            // Every value depends on the one just before it in its row, so rows are taken four at a
            // time on a diagonal front: each row one sample behind the row above, whose value there it
            // needs. The values are those of a row-by-row sweep; the four chains just overlap.
            for (int y0 = 1; y0 < h; y0 += 4) {
                const int rows = std::min(4, h - y0);
                // Row r works on sample t - r, so the last row reaches its last sample w - 1 at t
                // = w + rows - 2. The range test skips rows that have not started or are already
                // done.
                for (int t = 1; t < w + rows - 1; ++t)
                    for (int r = 0; r < rows; ++r) {
                        const int xi = t - r;
                        if (xi >= 1 && xi < w)
                            update(xi, y0 + r);
                    }
            }
        }
}

// The destination must be exactly a ninth of the frame (rounded down) or exactly its size. Answers
// 0, or 2 for unusable images and 3 when memory runs out.
int computeMap(A3DUnit *unit, const TriDImage *frame, TriDImage *depth)
{
    FrameInput in;
    if (!frameInput(frame, in) || !depth->pixelArray.chunky.pPixel)
        return 2;
    const int w9 = in.width / 9, h9 = in.height / 9;
    const bool small = depth->lWidth == w9 && depth->lHeight == h9;
    const bool full = depth->lWidth == in.width && depth->lHeight == in.height;
    if ((!small && !full) || depth->pixelArray.chunky.lLineBytes < depth->lWidth)
        return 2;
    void *pool = unit->pool;
    const int64_t n = int64_t(w9) * h9;
    PoolArray<int32_t> labels(pool, n);
    PoolArray<uint8_t> sPixels(pool, n * 3);
    PoolArray<float> sums(pool, kMaxLabel + 1);
    PoolArray<int32_t> counts(pool, kMaxLabel + 1);
    PoolArray<uint8_t> raw(pool, n);
    PoolArray<uint8_t> map(pool, n);
    PoolArray<uint16_t> gaps(pool, 2 * n);
    if (!labels || !sPixels || !sums || !counts || !raw || !map || !gaps)
        return 3;
    // These totals are summed up by predictSample, so they must be cleared before computeSamples
    // runs.
    for (int r = 0; r <= kMaxLabel; ++r) {
        sums[r] = 0;
        counts[r] = 0;
    }
    Packed s;
    s.data = sPixels.get();
    s.w = w9;
    s.h = h9;
    s.stride = int64_t(w9) * 3;
    RegionDepth rd {unit, sums.get(), counts.get()};
    // Fills the labels and the pixels of s as well as the totals; the steps below depend on all
    // three.
    const int r = computeSamples(pool, frame, labels, s, predictSample, &rd);
    if (r != 0)
        return r;

    // Steps 10 and 11: region depths, with the top-to-bottom ramp when camber is on.
    for (int y = 0; y < h9; ++y)
        for (int x = 0; x < w9; ++x) {
            const int region = labels[int64_t(y) * w9 + x];
            const float d = counts[region] ? sums[region] / float(counts[region]) : 0.0f;
            raw[int64_t(y) * w9 + x] = tridepth::smallMapValue(d, y, h9, unit->camber != 0);
        }
    // Smoothing comes first: it softens the steps between regions, and correct then works in place
    // on the result, guided by the colours of s.
    smooth(raw.get(), map.get(), w9, h9);
    correct(map.get(), s, gaps.get());

    uint8_t *out = depth->pixelArray.chunky.pPixel;
    const int64_t stride = depth->pixelArray.chunky.lLineBytes;
    if (small) {
        // Copied row by row because the destination's line may be longer than the map's.
        for (int y = 0; y < h9; ++y)
            std::memcpy(out + y * stride, map.get() + int64_t(y) * w9, size_t(w9));
        return 0;
    }
    // A full-size destination: enlarged three times twice, the last columns and rows repeated.
    PoolArray<uint8_t> mid(pool, int64_t(3 * w9) * (3 * h9));
    if (!mid)
        return 3;
    GrayImageResample3X3(map.get(), w9, h9, w9, mid.get(), 3 * w9);
    GrayImageResample3X3(mid.get(), 3 * w9, 3 * h9, 3 * w9, out, stride);
    // Enlarging covers 9 x w9 columns, which leaves up to 8: a width of 1920 gives 9 x 213 = 1917
    // and three repeated columns. The columns must be filled before the rows, since the row copy
    // below takes the whole width.
    for (int y = 0; y < 9 * h9; ++y)
        for (int x = 9 * w9; x < in.width; ++x)
            out[y * stride + x] = out[y * stride + 9 * w9 - 1];
    for (int y = 9 * h9; y < in.height; ++y)
        std::memcpy(out + y * stride, out + (y - 1) * stride, size_t(in.width));
    return 0;
}

} // namespace

namespace tridepth {

// The ramp adds almost half at the top and nothing in the bottom row, and the sum is then scaled
// by 4/5. For d = 0.5 and h = 120 the top row gets 254 x 4 / 5 = 203 and the bottom row 128 x 4 /
// 5 = 102; without the ramp both get 128.
uint8_t smallMapValue(float d, int y, int h, bool camber)
{
    int64_t v;
    if (camber)
        v = int64_t(int64_t((d + 0.5f * float(h - 1 - y) / float(h)) * 256.0f) * 4 / 5);
    else
        v = int64_t(d * 256.0f);
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// Depth falls as the prediction rises: 1024 gives 5120 x 8 - 40960 = 0, 512 gives 40960, and 138
// or less reaches the cap of 261120. Clamping p first also rules out a division by zero.
int64_t depthFromPrediction(int64_t p)
{
    p = std::clamp<int64_t>(p, 1, 1024);
    return std::min<int64_t>((5242880 / p) * 8 - 40960, 261120);
}

// Maps the range min to max onto 0 to 1024, so 50 between 0 and 200 becomes 256. Values outside
// the range are not clamped, and a feature with an empty range becomes 0.
void scaleFeatures(const int64_t *raw, const int64_t *min, const int64_t *max, int64_t *scaled)
{
    for (int i = 0; i < kDepthFeatures; ++i) {
        const int64_t range = max[i] - min[i];
        const int64_t numerator = (raw[i] - min[i]) * 1024;
        // Below 2^52 a double quotient truncates to the integer quotient exactly; beyond, divide as
        // integers.
        if (!range)
            scaled[i] = 0;
        else if (std::llabs(numerator) < (int64_t(1) << 52) && std::llabs(range) < (int64_t(1) << 52))
            scaled[i] = int64_t(double(numerator) / double(range));
        else
            scaled[i] = numerator / range;
    }
}

// Runs the sampling path without a network, passing the raw features to the visitor. The frame is
// examined here to size the buffers; computeSamples examines it again for its own view.
int depthSamples(void *pool, const TriDImage *frame, DepthSampleVisitor visit, void *context)
{
    if (!frame || !visit)
        return 2;
    FrameInput in;
    if (!frameInput(frame, in))
        return 2;
    const int64_t n = int64_t(in.width / 9) * (in.height / 9);
    PoolArray<int32_t> labels(pool, n);
    PoolArray<uint8_t> sPixels(pool, n * 3);
    if (!labels || !sPixels)
        return 3;
    Packed s;
    s.data = sPixels.get();
    return computeSamples(pool, frame, labels, s, visit, context);
}

// For every layer and output, the inputs whose weight is not zero: offsets (outputs + 1), then indices.
// A zero weight adds (x x 0) >> 10 = 0, so leaving it out changes nothing but the time taken.
int32_t *annNonZeroWeights(void *pool, const AnnMlp *m)
{
    // The first pass counts the entries and the second writes them, so both must walk the weights
    // alike. The table opens with a scale and an offset per input, and each layer then has rows x
    // cols weights followed by one row of cols biases, hence the step of (rows + 1) x cols.
    int64_t words = 0;
    const int64_t *w = m->weights + 2 * m->layerSizes[0];
    for (int64_t l = 1; l < m->layerCount; ++l) {
        const int64_t rows = m->layerSizes[l - 1], cols = m->layerSizes[l];
        words += cols + 1;
        for (int64_t k = 0; k < rows * cols; ++k)
            words += w[k] != 0;
        w += (rows + 1) * cols;
    }
    auto *out = static_cast<int32_t *>(ZQ_TriD_MMemAlloc(pool, words * 4));
    if (!out)
        return nullptr;
    int32_t *at = out;
    w = m->weights + 2 * m->layerSizes[0];
    for (int64_t l = 1; l < m->layerCount; ++l) {
        const int64_t rows = m->layerSizes[l - 1], cols = m->layerSizes[l];
        int32_t *offsets = at;
        int32_t *indices = at + cols + 1;
        int32_t n = 0;
        for (int64_t j = 0; j < cols; ++j) {
            offsets[j] = n;
            for (int64_t i = 0; i < rows; ++i)
                if (w[i * cols + j] != 0)
                    indices[n++] = int32_t(i);
        }
        offsets[cols] = n;
        // The next layer's table begins right behind this one's indices. ANN_MLP_Predict finds it
        // the same way, through offsets[cols].
        at = indices + n;
        w += (rows + 1) * cols;
    }
    return out;
}

} // namespace tridepth

extern "C" {

// One and a half bytes per pixel plus 1048576: 1920 x 1080 gives 3110400 + 1048576 = 4158976.
int64_t A3D_GetMemorySize(int64_t width, int64_t height)
{
    return 3 * width * height / 2 + 1048576;
}

int A3D_Init(void *pool, A3DUnit **unit)
{
    if (!unit)
        return 2;
    *unit = nullptr;
    auto *u = static_cast<A3DUnit *>(ZQ_TriD_MMemAlloc(pool, sizeof(A3DUnit)));
    if (!u)
        return 2;
    // Clearing the record makes its pointers null, so A3D_UnInit can take down a unit of which
    // just some parts were created. The pool is stored straight afterwards because A3D_UnInit
    // reads it from the unit.
    std::memset(u, 0, sizeof(A3DUnit));
    u->pool = pool;
    u->camber = 1;
    u->featureMin = CreateMat(pool, 1, TD_FEATURES, kMatType);
    u->featureMax = CreateMat(pool, 1, TD_FEATURES, kMatType);
    u->pcaMean = CreateMat(pool, 1, TD_FEATURES, kMatType);
    u->pcaEigenvectors = CreateMat(pool, TD_FEATURES, TD_FEATURES, kMatType);
    if (ANN_MLP_load(pool, &u->mlp) != 0 || !u->featureMin || !u->featureMax || !u->pcaMean || !u->pcaEigenvectors) {
        A3D_UnInit(&u);
        return 2;
    }
    // The sizes come from the tables, not from the matrices, so a table must not hold more values
    // than the matrix created for it above.
    std::memcpy(u->featureMin->data, g_pfMin, sizeof g_pfMin);
    std::memcpy(u->featureMax->data, g_pfMax, sizeof g_pfMax);
    std::memcpy(u->pcaMean->data, g_pfavg, sizeof g_pfavg);
    std::memcpy(u->pcaEigenvectors->data, g_pfeigenvectors, sizeof g_pfeigenvectors);
    for (int i = 0; i < TD_FEATURES; ++i) {
        const int64_t range = g_pfMax[i] - g_pfMin[i];
        // The reciprocal is scaled by 2^20: a range of 2048 gives 512, and an empty range gives 0
        // instead of a division by zero.
        u->reciprocalRange[i] = range ? 1048576 / range : 0;
    }
    InitCenter(u->centres, A3D_CENTRES);
    *unit = u;
    return 0;
}

int A3D_GetDepthMap(A3DUnit *unit, const TriDImage *frame, TriDImage *depth)
{
    if (!unit || !frame || !depth || !unit->mlp)
        return 2;
    return computeMap(unit, frame, depth);
}

// Any value but zero turns the ramp on. The previous setting is returned so that a caller can
// restore it; a null unit answers 0.
int64_t A3D_CamberEnable(A3DUnit *unit, int64_t on)
{
    if (!unit)
        return 0;
    const int64_t previous = unit->camber;
    unit->camber = on;
    return previous;
}

// The parts go first and the unit last, because the pointers to the parts and to the pool live in
// the unit. The caller's pointer is cleared, so a second call does nothing.
void A3D_UnInit(A3DUnit **unit)
{
    if (!unit || !*unit)
        return;
    A3DUnit *u = *unit;
    ANN_MLP_release(u->pool, &u->mlp);
    ReleaseMat(u->pool, &u->featureMin);
    ReleaseMat(u->pool, &u->featureMax);
    ReleaseMat(u->pool, &u->pcaMean);
    ReleaseMat(u->pool, &u->pcaEigenvectors);
    ZQ_TriD_MMemFree(u->pool, u);
    *unit = nullptr;
}

A3DMat *InitMatHeader(A3DMat *mat, int rows, int cols, int type, int64_t *data)
{
    if (!mat || rows < 1 || cols < 1)
        return nullptr;
    mat->type = type;
    // The step is in bytes, at eight per element. The header just points at the data and does not
    // take ownership of it.
    mat->step = cols * 8;
    mat->reserved[0] = mat->reserved[1] = 0;
    mat->data = data;
    mat->rows = rows;
    mat->cols = cols;
    return mat;
}

A3DMat *CreateMat(void *pool, int rows, int cols, int type)
{
    if (rows < 1 || cols < 1 || int64_t(rows) * cols > (int64_t(1) << 32))
        return nullptr;
    // The data follows the record in the same block, so releasing the record releases both.
    auto *m = static_cast<A3DMat *>(
        ZQ_TriD_MMemAlloc(pool, int64_t(sizeof(A3DMat)) + int64_t(rows) * cols * int64_t(sizeof(int64_t))));
    if (!m)
        return nullptr;
    InitMatHeader(m, rows, cols, type, reinterpret_cast<int64_t *>(m + 1));
    std::memset(m->data, 0, size_t(rows) * size_t(cols) * sizeof(int64_t));
    return m;
}

// Wraps data that the caller owns. ReleaseMat then frees the record alone, and the data must stay
// valid as long as the matrix is used.
A3DMat *GenMat(void *pool, int rows, int cols, int type, int64_t *data)
{
    if (rows < 1 || cols < 1 || !data)
        return nullptr;
    auto *m = static_cast<A3DMat *>(ZQ_TriD_MMemAlloc(pool, sizeof(A3DMat)));
    return m ? InitMatHeader(m, rows, cols, type, data) : nullptr;
}

// Meant for matrices from CreateMat or GenMat. The views filled by GetRows and GetCols live in the
// caller's own record and must not be passed here.
void ReleaseMat(void *pool, A3DMat **mat)
{
    if (!mat || !*mat)
        return;
    ZQ_TriD_MMemFree(pool, *mat);
    *mat = nullptr;
}

// The view shares the parent's data, so writes through it change the parent and it must not
// outlive it. The end is exclusive: 2 to 5 gives three rows.
A3DMat *GetRows(const A3DMat *mat, A3DMat *view, int start, int end)
{
    if (!mat || !view || start < 0 || end > mat->rows || start >= end)
        return nullptr;
    *view = *mat;
    view->data = reinterpret_cast<int64_t *>(reinterpret_cast<uint8_t *>(mat->data) + int64_t(start) * mat->step);
    view->rows = end - start;
    return view;
}

A3DMat *GetCols(const A3DMat *mat, A3DMat *view, int start, int end)
{
    if (!mat || !view || start < 0 || end > mat->cols || start >= end)
        return nullptr;
    *view = *mat;
    // The step stays that of the parent, so the rows of the view are not adjacent in memory; they
    // have to be reached through step, as rowOf does.
    view->data = mat->data + start;
    view->cols = end - start;
    return view;
}

// Tiles the source over the destination in both directions: a 1 x 3 row a b c fills a 2 x 5 target
// with a b c a b in both rows.
int Repeat(const A3DMat *src, A3DMat *dst)
{
    if (!src || !dst)
        return -1;
    for (int r = 0; r < dst->rows; ++r) {
        const auto *s = reinterpret_cast<const int64_t *>(reinterpret_cast<const uint8_t *>(src->data)
                                                          + int64_t(r % src->rows) * src->step);
        auto *d = reinterpret_cast<int64_t *>(reinterpret_cast<uint8_t *>(dst->data) + int64_t(r) * dst->step);
        for (int c = 0; c < dst->cols; ++c)
            d[c] = s[c % src->cols];
    }
    return 0;
}

static inline const int64_t *rowOf(const A3DMat *m, int r)
{
    return reinterpret_cast<const int64_t *>(reinterpret_cast<const uint8_t *>(m->data) + int64_t(r) * m->step);
}

// Multiplies values in 1/1024 units, so 512 x 2048 gives 1024 (0.5 x 2 = 1). Products are shifted
// down one by one before adding, and the operands are cut to 32 bits first. The result must not
// share memory with an operand, as it is written while they are still being read.
int MatMulF(const A3DMat *a, const A3DMat *b, A3DMat *c)
{
    if (!a || !b || !c)
        return -1;
    if (a->cols != b->rows || a->rows != c->rows || b->cols != c->cols)
        return -2;
    for (int i = 0; i < a->rows; ++i) {
        const int64_t *ar = rowOf(a, i);
        auto *cr = const_cast<int64_t *>(rowOf(c, i));
        for (int j = 0; j < b->cols; ++j) {
            int64_t sum = 0;
            for (int k = 0; k < a->cols; ++k)
                sum += (int64_t(int32_t(ar[k])) * int32_t(rowOf(b, k)[j])) >> 10;
            cr[j] = sum;
        }
    }
    return 0;
}

// Multiplies the single row a by the transpose of b: output j is the product of a with row j of b,
// which is why the column counts must match. Unlike MatMulF it multiplies the full 64-bit values.
int MatMulF2(const A3DMat *a, const A3DMat *b, A3DMat *c)
{
    if (!a || !b || !c)
        return -1;
    if (a->cols != b->cols || a->rows != c->rows || b->rows != c->cols)
        return -2;
    if (a->rows != 1)
        return 0;
    auto *cr = const_cast<int64_t *>(rowOf(c, 0));
    for (int j = 0; j < b->rows; ++j) {
        int64_t sum = 0;
        for (int i = 0; i < a->cols; ++i)
            sum += (a->data[i] * rowOf(b, j)[i]) >> 10;
        cr[j] = sum;
    }
    return 0;
}

// Subtracts the mean from each data row and projects the difference on the rows of eigenvectors,
// one output column per eigenvector row. A mean with fewer rows than the data is reused in turn.
int ProjectPCA(void *pool, const A3DMat *data, const A3DMat *mean, const A3DMat *eigenvectors, A3DMat *result)
{
    if (!data || !mean || !eigenvectors || !result)
        return -1;
    if (data->cols != mean->cols || data->rows != result->rows || eigenvectors->rows != result->cols
        || eigenvectors->cols != data->cols)
        return -2;
    A3DMat *centred = CreateMat(pool, 1, data->cols, kMatType);
    if (!centred)
        return -3;
    for (int r = 0; r < data->rows; ++r) {
        const int64_t *row = rowOf(data, r);
        const int64_t *m = rowOf(mean, r % mean->rows);
        for (int c = 0; c < data->cols; ++c)
            centred->data[c] = row[c] - m[c];
        A3DMat out;
        // The view lets MatMulF2 write directly into row r of the result.
        GetRows(result, &out, r, r + 1);
        MatMulF2(centred, eigenvectors, &out);
    }
    ReleaseMat(pool, &centred);
    return 0;
}

Universe *universe_init(void *pool, int count)
{
    if (count < 1)
        return nullptr;
    // Each element takes three 32-bit words, 12 bytes, stored right behind the record; a single
    // release therefore frees both.
    auto *u = static_cast<Universe *>(ZQ_TriD_MMemAlloc(pool, int64_t(sizeof(Universe)) + 12 * int64_t(count)));
    if (!u)
        return nullptr;
    u->count = count;
    u->entries = reinterpret_cast<int32_t *>(u + 1);
    for (int i = 0; i < count; ++i) {
        u->entries[3 * i] = 0; // rank
        u->entries[3 * i + 1] = i; // parent
        u->entries[3 * i + 2] = 1; // size
    }
    return u;
}

int universe_find(Universe *u, int element)
{
    int root = element;
    while (u->entries[3 * root + 1] != root)
        root = u->entries[3 * root + 1];
    // Every element on the way now points straight at the root: the roots, and so every join, stay
    // the same, only later look-ups get shorter.
    while (u->entries[3 * element + 1] != root) {
        const int next = u->entries[3 * element + 1];
        u->entries[3 * element + 1] = root;
        element = next;
    }
    return root;
}

// Both arguments must be different roots, as found by universe_find; joining a root to itself
// would double its size. The set of lower rank goes under the other. On equal ranks b becomes the
// root and its rank rises by one, so callers look the root up again.
void universe_join(Universe *u, int a, int b)
{
    int32_t *ea = u->entries + 3 * a;
    int32_t *eb = u->entries + 3 * b;
    if (ea[0] > eb[0]) {
        eb[1] = a;
        ea[2] += eb[2];
    } else {
        ea[1] = b;
        eb[2] += ea[2];
        if (ea[0] == eb[0])
            ++eb[0];
    }
}

// The size is kept up to date at roots alone; for other elements the value is left over from
// before they were joined.
int universe_size(const Universe *u, int root)
{
    return u->entries[3 * root + 2];
}

void universe_UnInit(void *pool, Universe **u)
{
    if (!u || !*u)
        return;
    ZQ_TriD_MMemFree(pool, *u);
    *u = nullptr;
}

// The integer root, rounded down: 1023 gives 31 and 1024 gives 32. The checks multiply in 64 bits
// because 65536 x 65536 no longer fits 32.
uint32_t RootLong(uint32_t value)
{
    // A double holds every 32-bit value exactly and its square root is correctly rounded, so the
    // truncated root is off by at most one; the checks settle it.
    auto root = uint32_t(std::sqrt(double(value)));
    while (uint64_t(root) * root > value)
        --root;
    while (uint64_t(root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

int ANN_MLP_load(void *pool, AnnMlp **mlp)
{
    if (!mlp)
        return -1;
    auto *m = static_cast<AnnMlp *>(ZQ_TriD_MMemAlloc(pool, sizeof(AnnMlp)));
    if (!m)
        return -3;
    const int64_t layers = g_nLayerSizes_rows * g_nLayerSizes_cols;
    // The record has room for four layer sizes, so further ones are cut off and unused slots are
    // set to 0.
    m->layerCount = std::clamp<int64_t>(layers, 0, 4);
    m->maxLayerSize = 0;
    for (int i = 0; i < 4; ++i) {
        m->layerSizes[i] = i < m->layerCount ? g_pnLayerSizes_data[i] : 0;
        m->maxLayerSize = std::max(m->maxLayerSize, m->layerSizes[i]);
    }
    m->activation = g_activ_func;
    // The weights stay in the static table and are not copied, so release frees the index table
    // and the record but not them.
    m->weights = g_pfweights;
    m->batchBudget = kBatchBudget;
    // The limit of 64 matches the two layer buffers in ANN_MLP_Predict. A network that is too wide
    // or has fewer than two layers takes the same exit as failed memory, and the caller's pointer
    // is left as it was.
    m->nonZero = m->maxLayerSize <= 64 && m->layerCount >= 2 ? tridepth::annNonZeroWeights(pool, m) : nullptr;
    if (!m->nonZero) {
        ZQ_TriD_MMemFree(pool, m);
        return -3;
    }
    *mlp = m;
    return 0;
}

int ANN_MLP_Predict(const AnnMlp *mlp, const int64_t *input, int64_t *output)
{
    if (!mlp || !input || !output || mlp->layerCount < 2 || mlp->maxLayerSize > 64)
        return -1;
    int64_t a[64], b[64];
    const int64_t *w = mlp->weights;
    const int64_t inputs = mlp->layerSizes[0];
    // Each input has its own scale and offset in 1/1024 units: input 512 with scale 2048 and
    // offset -1024 becomes 1024 - 1024 = 0.
    for (int64_t i = 0; i < inputs; ++i)
        a[i] = ((input[i] * w[2 * i]) >> 10) + w[2 * i + 1];
    w += 2 * inputs;
    int64_t *in = a, *out = b;
    const int32_t *sparse = mlp->nonZero;
    for (int64_t l = 1; l < mlp->layerCount; ++l) {
        const int64_t rows = mlp->layerSizes[l - 1];
        const int64_t cols = mlp->layerSizes[l];
        const int32_t *offsets = sparse;
        const int32_t *indices = sparse ? sparse + cols + 1 : nullptr;
        for (int64_t j = 0; j < cols; ++j) {
            int64_t sum = 0;
            if (sparse) {
                // Visits just the inputs listed for output j. The dense loop below gives the same
                // sum, as a weight of zero adds nothing.
                for (int32_t k = offsets[j]; k < offsets[j + 1]; ++k) {
                    const int32_t i = indices[k];
                    sum += (int64_t(int32_t(in[i])) * int32_t(w[i * cols + j])) >> 10;
                }
            } else {
                for (int64_t i = 0; i < rows; ++i)
                    sum += (int64_t(int32_t(in[i])) * int32_t(w[i * cols + j])) >> 10;
            }
            // The biases form the row behind the rows x cols weights.
            out[j] = mlp->activation == 0 ? sum + w[rows * cols + j] : sum;
        }
        if (sparse)
            sparse = indices + offsets[cols];
        w += (rows + 1) * cols;
        // This layer's output becomes the next one's input, so two buffers serve any depth and the
        // last result is found in in.
        std::swap(in, out);
    }
    *output = ((in[0] * w[0]) >> 10) + w[1];
    return 0;
}

void ANN_MLP_release(void *pool, AnnMlp **mlp)
{
    if (!mlp || !*mlp)
        return;
    ZQ_TriD_MMemFree(pool, (*mlp)->nonZero);
    ZQ_TriD_MMemFree(pool, *mlp);
    *mlp = nullptr;
}

// A centre record holds five running sums, the five coordinates of the centre, and the number of
// points added. The first coordinates are spread evenly from 0 to below 86: four centres start at
// 0, 21, 43 and 64.
void InitCenter(int32_t *centres, int k)
{
    if (!centres || k < 1)
        return;
    std::memset(centres, 0, sizeof(int32_t) * A3D_CENTRE_WORDS * size_t(k));
    for (int i = 0; i < k; ++i)
        centres[i * A3D_CENTRE_WORDS + 5] = 86 * i / k;
}

// Adds the point to the sums of the nearest centre and answers its index; on equal distance the
// lower index wins. The centre itself does not move until ReCalCenter, so a whole round is
// assigned against the same positions.
int AddNode(int32_t *centres, int k, const int32_t *point)
{
    if (!centres || !point || k < 1)
        return -1;
    int best = 0;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < k; ++i) {
        const int32_t *c = centres + i * A3D_CENTRE_WORDS + 5;
        int64_t d = 0;
        for (int j = 0; j < 5; ++j)
            d += int64_t(point[j] - c[j]) * (point[j] - c[j]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    int32_t *c = centres + best * A3D_CENTRE_WORDS;
    for (int j = 0; j < 5; ++j)
        c[j] += point[j];
    ++c[10];
    return best;
}

// Moves each centre to the truncated mean of its points and clears the sums for the next round. A
// centre without points keeps its place, which also avoids dividing by zero. The answer is the
// total movement, so 0 means that the round changed nothing.
int64_t ReCalCenter(int32_t *centres, int k)
{
    int64_t change = 0;
    for (int i = 0; centres && i < k; ++i) {
        int32_t *c = centres + i * A3D_CENTRE_WORDS;
        if (!c[10])
            continue;
        for (int j = 0; j < 5; ++j) {
            const int32_t mean = c[j] / c[10];
            change += std::abs(mean - c[5 + j]);
            c[5 + j] = mean;
            c[j] = 0;
        }
        c[10] = 0;
    }
    return change;
}

// Writes 3 x width by 3 x height samples, so dst needs that many rows. The middle of each group of
// three is the source sample and the outer two lean a quarter towards the neighbour: 100 200
// becomes 100 100 125 175 200 200. At the borders the sample stands in for its missing neighbour.
int GrayImageResample3X3(const uint8_t *src, int width, int height, int64_t srcStride, uint8_t *dst, int64_t dstStride)
{
    if (!src || !dst || width < 1 || height < 1 || dstStride < 3 * int64_t(width))
        return 1;
    auto spread = [](const uint8_t *in, int n, int64_t inStep, uint8_t *out, int64_t outStep) {
        for (int i = 0; i < n; ++i) {
            const int s = in[i * inStep];
            const int left = in[(i > 0 ? i - 1 : i) * inStep];
            const int right = in[(i + 1 < n ? i + 1 : i) * inStep];
            out[(3 * i) * outStep] = uint8_t((3 * s + left) >> 2);
            out[(3 * i + 1) * outStep] = uint8_t(s);
            out[(3 * i + 2) * outStep] = uint8_t((3 * s + right) >> 2);
        }
    };
    // Along the rows into every third destination row, then along the columns of the whole width.
    for (int y = 0; y < height; ++y)
        spread(src + y * srcStride, width, 1, dst + int64_t(3 * y + 1) * dstStride, 1);
    for (int x = 0; x < 3 * width; ++x) {
        // The column's source samples sit on the middle rows; spread them from the bottom up so that
        // no sample is overwritten before it is read.
        for (int y = height - 1; y >= 0; --y) {
            // The middle rows 3y + 1 hold the widened source rows; the writes go to the rows
            // directly above and below them.
            const int64_t row = int64_t(3 * y + 1) * dstStride + x;
            const int s = dst[row];
            const int up = y > 0 ? dst[row - 3 * dstStride] : s;
            const int down = y + 1 < height ? dst[row + 3 * dstStride] : s;
            dst[row - dstStride] = uint8_t((3 * s + up) >> 2);
            dst[row + dstStride] = uint8_t((3 * s + down) >> 2);
        }
    }
    return 0;
}

} // extern "C"
