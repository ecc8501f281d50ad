/*
 * Tests the depth estimator from its integer parts up to finished maps. A small map has one byte
 * for each 9 x 9 block of the frame, a larger value being farther, and a full-size map is that one
 * enlarged. Arithmetic with exact results is compared with values worked out by hand, while the
 * model as a whole is judged on scenes rendered by tdtrain, whose true depth is known. The last
 * test rebuilds the model's tables and compares them with the committed file, so a change in the
 * trainer's output needs new tables too.
 */
#include "TdDepth.h"

#include "TdTestFrames.h"
#include "TdTrainer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// A3D_UnInit wants the address of a pointer, and the by-value parameter provides one.
struct UnitDeleter
{
    void operator()(A3DUnit *u) const { A3D_UnInit(&u); }
};
using Unit = std::unique_ptr<A3DUnit, UnitDeleter>;

Unit makeUnit()
{
    A3DUnit *u = nullptr;
    EXPECT_EQ(A3D_Init(nullptr, &u), 0);
    return Unit(u);
}

TriDImage depthInput(I420 &f)
{
    TriDImage img = f.image();
    img.lPixelArrayFormat = TRID_FMT_I420_DEPTH_INPUT;
    return img;
}

// The context comes back as an untyped pointer, so it must be a vector of DepthSample, as the
// sample test passes.
void collect(const tridepth::DepthSample &s, void *context)
{
    static_cast<std::vector<tridepth::DepthSample> *>(context)->push_back(s);
}

} // namespace

TEST(TriDDepth, SizesAreCheckedBeforeAnythingIsComputed)
{
    Unit u = makeUnit();
    // One and a half bytes per pixel plus 1 MiB: 3110400 + 1048576 = 4158976.
    EXPECT_EQ(A3D_GetMemorySize(1920, 1080), 3 * 1920 * 1080 / 2 + 1048576);
    // Eight pixels don't fill one 9-pixel block, so the frame is refused although the output has
    // its size.
    I420 narrow(8, 100);
    Plane out(8, 100);
    TriDImage in = depthInput(narrow), o = chunkyImage(out, 8, 100, TRID_FMT_DEPTH8);
    EXPECT_EQ(A3D_GetDepthMap(u.get(), &in, &o), 2);
    I420 frame(90, 54);
    in = depthInput(frame);
    // A ninth of 90 x 54 is 10 x 6, so this map is one row short.
    Plane wrong(10, 5);
    o = chunkyImage(wrong, 10, 5, TRID_FMT_DEPTH8);
    EXPECT_EQ(A3D_GetDepthMap(u.get(), &in, &o), 2) << "neither the frame's size nor a ninth of it";
    EXPECT_EQ(A3D_GetDepthMap(nullptr, &in, &o), 2);
    TriDImage noPlane = in;
    noPlane.pixelArray.planar.pPlane[1] = nullptr;
    // The map size is right this time, which leaves the missing chroma plane as the cause.
    Plane small(10, 6);
    o = chunkyImage(small, 10, 6, TRID_FMT_DEPTH8);
    EXPECT_EQ(A3D_GetDepthMap(u.get(), &noPlane, &o), 2);
    // The call returns the previous setting: camber is on in a new unit, then off.
    EXPECT_EQ(A3D_CamberEnable(u.get(), 0), 1);
    EXPECT_EQ(A3D_CamberEnable(u.get(), 1), 0);
}

TEST(TriDDepth, SamplesOfAFullHdFrame)
{
    // S is 213 x 120 and the grid step isqrt(25560 / 7500) + 1 = 2: every second sample in each
    // direction, at positions in 1/1024 of S.
    I420 frame(1920, 1080);
    frame.randomise(3);
    TriDImage in = depthInput(frame);
    std::vector<tridepth::DepthSample> samples;
    // Samples can be taken without a unit. The grid comes row by row, 107 samples across and 60
    // down, so sample 107 begins the second row.
    ASSERT_EQ(tridepth::depthSamples(nullptr, &in, collect, &samples), 0);
    ASSERT_GE(samples.size(), size_t(60 * 107));
    EXPECT_EQ(samples[0].nx, 0);
    // Integer division cuts the position: 2048 / 213 gives 9, and 2048 / 120 below gives 17.
    EXPECT_EQ(samples[1].nx, 2 * 1024 / 213);
    EXPECT_EQ(samples[107].nx, 0);
    EXPECT_EQ(samples[107].ny, 2 * 1024 / 120);
    for (size_t i = 0; i < 60 * 107; ++i) {
        ASSERT_EQ(samples[i].features[0], samples[i].nx);
        ASSERT_GE(samples[i].region, 1);
        ASSERT_LE(samples[i].region, 998);
    }
    // Any further samples sit at the centroids of regions no grid point reached, inside the border.
    for (size_t i = 60 * 107; i < samples.size(); ++i) {
        EXPECT_LE(samples[i].nx, 210 * 1024 / 213);
        EXPECT_LE(samples[i].ny, 117 * 1024 / 120);
    }
}

TEST(TriDDepth, PredictionsBecomeDepthsAndCamberAddsARamp)
{
    // A larger prediction means nearer. From 1024 up the depth is 0, and from 128 down, negatives
    // included, it stays at 261120 = 255 x 1024, which still fits a byte after a shift by 10.
    EXPECT_EQ(tridepth::depthFromPrediction(1024), 0);
    EXPECT_EQ(tridepth::depthFromPrediction(5000), 0);
    EXPECT_EQ(tridepth::depthFromPrediction(640), 24576); // 0.09375 of 262144
    EXPECT_EQ(tridepth::depthFromPrediction(128), 261120);
    EXPECT_EQ(tridepth::depthFromPrediction(3), 261120);
    EXPECT_EQ(tridepth::depthFromPrediction(-7), 261120);

    // The ramp adds 100 on the top row and nothing on the bottom one, and depth then weighs less:
    // 0.5 gives 102 there, against 128 without camber. Values past the range stop at 255.
    EXPECT_EQ(tridepth::smallMapValue(0.0f, 0, 120, true), 100);
    EXPECT_EQ(tridepth::smallMapValue(0.0f, 119, 120, true), 0);
    EXPECT_EQ(tridepth::smallMapValue(0.5f, 119, 120, true), 102);
    EXPECT_EQ(tridepth::smallMapValue(0.5f, 0, 120, false), 128);
    EXPECT_EQ(tridepth::smallMapValue(1.2f, 0, 120, false), 255);
}

TEST(TriDDepth, FullSizeMapIsTheEnlargedSmallMap)
{
    Unit u = makeUnit();
    tdtrain::Scene scene = tdtrain::renderScene(77, 200, 110);
    TriDImage in = scene.image();
    // The divisions give 22 x 12 blocks, which cover 198 x 108 pixels and leave two columns and
    // two rows over.
    Plane small(200 / 9, 110 / 9), full(200, 110, 203);
    TriDImage s = chunkyImage(small, 200 / 9, 110 / 9, TRID_FMT_DEPTH8);
    TriDImage f = chunkyImage(full, 200, 110, TRID_FMT_DEPTH8);
    ASSERT_EQ(A3D_GetDepthMap(u.get(), &in, &s), 0);
    ASSERT_EQ(A3D_GetDepthMap(u.get(), &in, &f), 0);
    // Offset 4 is the middle of a 9-pixel block, where the enlarged map must still hold the small
    // map's value unmixed.
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            ASSERT_EQ(full.at(9 * x + 4, 9 * y + 4), small.at(x, y)) << x << "," << y;
    // Beyond 9 x w9 the last column repeats; beyond 9 x h9 the last row does.
    for (int y = 0; y < 110; ++y)
        for (int x = 198; x < 200; ++x)
            ASSERT_EQ(full.at(x, y), full.at(197, y));
    for (int x = 0; x < 200; ++x) {
        ASSERT_EQ(full.at(x, 108), full.at(x, 107));
        ASSERT_EQ(full.at(x, 109), full.at(x, 107));
    }
}

TEST(TriDDepth, TheSkyIsFartherThanANearObject)
{
    // A rendered scene whose depth is known: the model must put the sky behind the nearest object.
    Unit u = makeUnit();
    // The camber ramp makes upper rows farther, so with it on the sky could pass without any help
    // from the model.
    A3D_CamberEnable(u.get(), 0);
    int checked = 0;
    for (uint32_t seed : {11u, 12u, 13u, 14u}) {
        tdtrain::Scene scene = tdtrain::renderScene(seed, 360, 270);
        TriDImage in = scene.image();
        // 360 x 270 gives 40 x 30 blocks, so map bytes and true block depths share one index.
        Plane map(40, 30);
        TriDImage o = chunkyImage(map, 40, 30, TRID_FMT_DEPTH8);
        ASSERT_EQ(A3D_GetDepthMap(u.get(), &in, &o), 0);
        const std::vector<float> truth = scene.blockDepth();
        double nearSum = 0, farSum = 0;
        int nearCount = 0, farCount = 0;
        for (size_t i = 0; i < truth.size(); ++i) {
            if (truth[i] < 0.5f) {
                nearSum += map.bytes[i];
                ++nearCount;
            } else if (truth[i] > 0.985f) {
                farSum += map.bytes[i];
                ++farCount;
            }
        }
        // Too few blocks make a poor average, and none would divide by zero. Such a scene is
        // skipped, and the count after the loop demands that at least two were compared.
        if (nearCount < 4 || farCount < 4)
            continue;
        ++checked;
        EXPECT_LT(nearSum / nearCount + 20, farSum / farCount) << "seed " << seed;
    }
    EXPECT_GE(checked, 2);
}

TEST(TriDDepth, MatrixAndSetRoutines)
{
    A3DMat *a = CreateMat(nullptr, 2, 3, 5);
    A3DMat *b = CreateMat(nullptr, 3, 2, 5);
    A3DMat *c = CreateMat(nullptr, 2, 2, 5);
    ASSERT_TRUE(a && b && c);
    for (int i = 0; i < 6; ++i) {
        a->data[i] = 1024 * (i + 1);
        b->data[i] = 512 * (i % 3);
    }
    // Values are fixed point with 1024 as one. The first element is 0 + 2048 + 1536 = 3584, or
    // 3.5.
    ASSERT_EQ(MatMulF(a, b, c), 0);
    // Row 0 of a: 1, 2, 3 (in 1/1024); columns of b: (0, 1024, 512), (512, 0, 1024) in 1/1024 steps.
    EXPECT_EQ(c->data[0], (1024 * 0 >> 10) + (2048 * 1024 >> 10) + (3072 * 512 >> 10));
    // Two 2 x 3 matrices can't be multiplied, which gives -2; a null one gives -1.
    EXPECT_EQ(MatMulF(a, a, c), -2);
    EXPECT_EQ(MatMulF(nullptr, b, c), -1);
    A3DMat view;
    // The end index is exclusive. Rows 1 to 3 run past a matrix of two rows, while columns 1 to 3
    // select the last two.
    EXPECT_EQ(GetRows(a, &view, 1, 3), nullptr);
    ASSERT_NE(GetCols(a, &view, 1, 3), nullptr);
    EXPECT_EQ(view.data[0], 2048);
    EXPECT_EQ(view.cols, 2);
    EXPECT_EQ(CreateMat(nullptr, 0, 3, 5), nullptr);
    ReleaseMat(nullptr, &a);
    ReleaseMat(nullptr, &b);
    ReleaseMat(nullptr, &c);
    EXPECT_EQ(a, nullptr);

    // The root is rounded down. 4294836225 is 65535 squared and the value below it must give
    // 65534. For the largest input, (r + 1) squared needs 33 bits, hence the 64-bit r.
    for (uint32_t v : {0u, 1u, 3u, 4u, 15u, 16u, 4294967295u, 4294836225u, 4294836224u}) {
        const uint64_t r = RootLong(v);
        EXPECT_LE(r * r, v);
        EXPECT_GT((r + 1) * (r + 1), v);
    }

    // Lower rank goes under the other; on equal ranks the first under the second, whose rank grows.
    Universe *u = universe_init(nullptr, 4);
    universe_join(u, 0, 1);
    EXPECT_EQ(universe_find(u, 0), 1);
    EXPECT_EQ(universe_size(u, 1), 2);
    // Here the root is the first argument and still stays on top, so rank decides before argument
    // order.
    universe_join(u, 1, 2);
    EXPECT_EQ(universe_find(u, 2), 1) << "rank 0 goes under rank 1";
    universe_join(u, 3, 1);
    EXPECT_EQ(universe_find(u, 3), 1);
    EXPECT_EQ(universe_size(u, 1), 4);
    universe_UnInit(nullptr, &u);
    EXPECT_EQ(u, nullptr);
}

TEST(TriDDepth, EnlargingByThreeKeepsTheEdgesAndMixesNeighbours)
{
    const uint8_t src[2 * 3] = {0, 100, 200, 40, 40, 40};
    uint8_t dst[6 * 9];
    ASSERT_EQ(GrayImageResample3X3(src, 3, 2, 3, dst, 9), 0);
    // The middle row of each source row: s0, s0, (3 s0 + s1) >> 2, ...
    const uint8_t row1[9] = {0, 0, 25, 75, 100, 125, 175, 200, 200};
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(dst[9 + x], row1[x]);
    EXPECT_EQ(dst[0 * 9 + 4], 100) << "the top row repeats its source";
    // Rows mix the same way: next to the seam, 100 over 40 gives 85 above it and 55 below.
    EXPECT_EQ(dst[2 * 9 + 4], (3 * 100 + 40) >> 2);
    EXPECT_EQ(dst[3 * 9 + 4], (3 * 40 + 100) >> 2);
    // Nine output pixels don't fit a stride of 8.
    EXPECT_EQ(GrayImageResample3X3(src, 3, 2, 3, dst, 8), 1);
}

TEST(TriDDepth, PerceptronLayersAndScales)
{
    // 2 inputs, hidden 2 and 2, 1 output: the layout input scale, layers with bias rows, output scale.
    int64_t w[2 * 2 + 3 * 2 + 3 * 2 + 3 * 1 + 4] = {
        2048, 10,   1024, -5, // inputs: x0 x 2 + 10, x1 - 5
        1024, 0,    0,    1024, 7, 0, // layer 1: identity, bias (7, 0)
        512,  0,    0,    2048, 0, 1, // layer 2: halves the first, doubles the second, bias (0, 1)
        1024, 1024, 3, // layer 3: sum, bias 3
        2048, -4,   0,    0, // output: x 2 - 4
    };
    AnnMlp mlp {{2, 2, 2, 1}, 4, 0, w, 2, 0, nullptr};
    const int64_t in[2] = {100, 40};
    int64_t out = 0;
    ASSERT_EQ(ANN_MLP_Predict(&mlp, in, &out), 0);
    // Inputs 100 and 40 scale to 210 and 35. Layer 1 gives 217 and 35, layer 2 gives 108 and 71,
    // the sum with its bias is 182, and the output scale makes 360.
    const int64_t h1a = 210 + 7, h1b = 35;
    const int64_t h2a = h1a / 2, h2b = 2 * h1b + 1;
    EXPECT_EQ(out, (h2a + h2b + 3) * 2 - 4);
    mlp.activation = 1; // a non-zero code adds no bias
    ASSERT_EQ(ANN_MLP_Predict(&mlp, in, &out), 0);
    // The input and output offsets still apply: (105 + 70) x 2 - 4 = 346.
    EXPECT_EQ(out, (210 / 2 + 2 * 35) * 2 - 4);
}

TEST(TriDDepthTables, TheCommittedTablesAreWhatTheTrainerMakes)
{
    std::ifstream file(TRIDEPTH_TABLES_PATH, std::ios::binary);
    ASSERT_TRUE(file.good()) << TRIDEPTH_TABLES_PATH;
    std::stringstream committed;
    committed << file.rdbuf();
    tdtrain::Report report;
    // The comparison is byte for byte, so the seed must be the one the committed file was made
    // with.
    const std::string generated = tdtrain::generateTables(tdtrain::kDefaultSeed, &report);
    EXPECT_TRUE(generated == committed.str()) << "regenerate with the target tridepth_tables";
    EXPECT_LT(report.modelError, report.flatError * 0.7) << "the model must beat a flat map clearly";
}
