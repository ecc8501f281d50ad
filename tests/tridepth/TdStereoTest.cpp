/*
 * Checks the synthesis of a shifted view from a frame and a coarse depth map with one sample per 9
 * x 9 pixels. Settings on the unit produce a table of shifts, one per depth value; a depth row is
 * split into segments with that table, and the segments then map source pixels to an output row,
 * with a fill value where nothing lands. Early tests pin the tables and flat shifts to known
 * numbers. Later ones cover refusals, narrow frames and growing buffers, and use the plain row
 * functions as the reference for the fast row mapping and for whole frames.
 */
#include "TdStereo.h"
#include "TdMem.h"

#include "TdTestFrames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Releases the unit when a test ends or an assertion leaves it early. The call takes a pointer's
// address and gets that of the by-value parameter.
struct UnitDeleter
{
    void operator()(TdStereo *u) const { TdStereoRelease(&u); }
};
using Unit = std::unique_ptr<TdStereo, UnitDeleter>;

// Without a pool the unit is not tied to caller memory; with one, the pool's memory has to outlive
// the unit.
Unit makeUnit(int64_t w, int64_t h, void *pool = nullptr)
{
    return Unit(TdStereoCreate(pool, w, h));
}

// Luma 50 + x and chroma 60 + x: a ramp whose shifted copy is easy to predict.
void ramp(I420 &f)
{
    // Values are bytes, so a width above 206 would wrap round and break the prediction; the widest
    // frame used here is 180, which ends at 229.
    for (int64_t y = 0; y < f.height(); ++y)
        for (int64_t x = 0; x < f.width(); ++x)
            f.y.at(x, y) = uint8_t(50 + x);
    for (int64_t y = 0; y < f.height() / 2; ++y)
        for (int64_t x = 0; x < f.width() / 2; ++x) {
            f.u.at(x, y) = uint8_t(60 + x);
            f.v.at(x, y) = uint8_t(60 + x);
        }
}

// Flat depth map for a frame of the given size. Divisions truncate, so 250 pixels have 27 samples
// and the last 7 columns have none of their own. The image refers to the plane, which therefore
// has to be declared first.
struct Depth
{
    Plane plane;
    TriDImage image;
    Depth(int64_t frameW, int64_t frameH, uint8_t value)
        : plane(frameW / 9, frameH / 9, 0, value)
        , image(chunkyImage(plane, frameW / 9, frameH / 9, TRID_FMT_DEPTH))
    {
    }
};

} // namespace

TEST(TriDStereo, DefaultTablesAndBorders)
{
    Unit u = makeUnit(1920, 1080);
    ASSERT_TRUE(u);
    EXPECT_EQ(TdStereoMemSize(1920, 1080), 13 * 1920 + 2432);
    // Shifts are in 1/256 pixel: -5726 / 256 = -22.37. The float table checked below holds pixels
    // with the opposite sign.
    EXPECT_EQ(u->shift[0], -5726); // about -22.4 pixels
    EXPECT_EQ(u->shift[128], 2871); // about +11.2
    EXPECT_EQ(u->shift[255], 5737); // about +22.4
    int64_t left = 0, right = 0;
    ASSERT_EQ(TdStereoTrim(u.get(), &left, &right), 0);
    EXPECT_EQ(left, 22);
    EXPECT_EQ(right, 24);
    EXPECT_EQ(TdStereoTrim(nullptr, &left, &right), 2);
    const float *f = TdStereoGetFloatMapTable(u.get());
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f[0], 22.37f, 0.01f);
    EXPECT_NEAR(f[255], -22.44f, 0.01f);

    // The other aspect shifts the other way, and the borders swap sides.
    TdStereoAspectSet(u.get(), 0);
    EXPECT_EQ(u->shift[0], 5726);
    EXPECT_EQ(u->shift[255], -5737);
    ASSERT_EQ(TdStereoTrim(u.get(), &left, &right), 0);
    EXPECT_EQ(left, 22);
    EXPECT_EQ(right, 24);

    EXPECT_EQ(TdStereoAspect(nullptr), 1);
    EXPECT_EQ(TdStereoPupilDist(nullptr), 45);
    EXPECT_EQ(TdStereoDepthRatio(nullptr), 1);
    EXPECT_EQ(TdStereoOffset(nullptr), 0);
    EXPECT_EQ(TdStereoOutDenominator(nullptr), 0);
    EXPECT_EQ(TdStereoGetFloatMapTable(nullptr), nullptr);
}

TEST(TriDStereo, SettingsMoveThePlanesAndTheTables)
{
    Unit u = makeUnit(1920, 1080);
    // The setting is multiplied by four and capped: 25 reads back as 100, and 250 as 400 instead
    // of 1000. The far plane lies ratio x 256 / 100 beyond 171, so 256 and 1024 for these two.
    TdStereoDepthRatioSet(u.get(), 25);
    EXPECT_EQ(u->farPlane, 171 + 256);
    EXPECT_EQ(u->nearPlane, 171 + 64);
    EXPECT_EQ(TdStereoDepthRatio(u.get()), 100);
    TdStereoDepthRatioSet(u.get(), 250);
    EXPECT_EQ(TdStereoDepthRatio(u.get()), 400);
    EXPECT_EQ(u->farPlane, 171 + 1024);

    TdStereoDepthRatioSet(u.get(), 25);
    // The near plane is the far distance over the denominator: 256 / 2 = 128. A denominator of 0
    // puts it at 171 itself rather than dividing.
    TdStereoOutDenominatorSet(u.get(), 2);
    EXPECT_EQ(u->nearPlane, 171 + 128);
    TdStereoOutDenominatorSet(u.get(), 0);
    EXPECT_EQ(u->nearPlane, 171);

    TdStereoPupilDistSet(u.get(), 100);
    EXPECT_EQ(TdStereoPupilDist(u.get()), 5);
    Unit narrow = makeUnit(400, 300);
    TdStereoPupilDistSet(narrow.get(), 100);
    EXPECT_EQ(TdStereoPupilDist(narrow.get()), 5);
    TdStereoPupilDistSet(narrow.get(), 0);
    EXPECT_EQ(TdStereoPupilDist(narrow.get()), 0);

    // An offset moves every shift by whole pixels, here one.
    Unit o = makeUnit(1920, 1080);
    // The offset is capped at 100, and each table entry checked here moves by 256, which is one
    // pixel.
    TdStereoOffsetSet(o.get(), 250);
    EXPECT_EQ(TdStereoOffset(o.get()), 100);
    EXPECT_EQ(o->shift[0], -5726 + 256);
    EXPECT_EQ(o->shift[255], 5737 + 256);
    int64_t left = 0, right = 0;
    TdStereoTrim(o.get(), &left, &right);
    EXPECT_EQ(left, 24);
    EXPECT_EQ(right, 24);
}

TEST(TriDStereo, FlatDepthShiftsTheWholeViewWithBlackWhereNothingLands)
{
    const int64_t w = 180, h = 36;
    Unit u = makeUnit(w, h);
    I420 src(w, h);
    ramp(src);

    // Depth 128: about 11.2 pixels to the right, black on the left.
    {
        Depth depth(w, h, 128);
        // The start value 0xee is 238, above the ramp's highest value of 229, so a pixel that was
        // never written fails the comparison.
        I420 out(w, h, 0, 0xee, 0xee);
        TriDImage in = src.image(), o = out.image();
        ASSERT_EQ(TdStereopsis(u.get(), &in, &depth.image, &o), 0);
        for (int64_t y = 0; y < h; ++y) {
            for (int64_t x = 0; x < 11; ++x)
                ASSERT_EQ(out.y.at(x, y), 0);
            // The weight 55 is the fraction in a shift of 2871: 2871 - 11 x 256 = 55, and (50 x
            // 55) >> 8 = 10.
            ASSERT_EQ(out.y.at(11, y), (50 * 55) >> 8) << "the partly covered pixel blends with black";
            // Source positions are truncated: column 12 lies at 12 - 11.2 = 0.8 and takes source
            // column 0.
            for (int64_t x = 12; x < w; ++x)
                ASSERT_EQ(out.y.at(x, y), 50 + x - 12) << x;
        }
        for (int64_t y = 0; y < h / 2; ++y) {
            for (int64_t x = 0; x < 5; ++x) {
                ASSERT_EQ(out.u.at(x, y), 128);
                ASSERT_EQ(out.v.at(x, y), 128);
            }
            // Chroma moves by half the shift, about 5.6 samples, so column 6 takes source 0.
            // Column 5 is the partly covered one and is left out.
            for (int64_t x = 6; x < w / 2; ++x)
                ASSERT_EQ(out.u.at(x, y), 60 + x - 6);
        }
    }
    // Depth 0: about 22.4 pixels to the left; the picture reaches the left edge and the right border
    // is black.
    {
        Depth depth(w, h, 0);
        I420 out(w, h, 0, 0xee, 0xee);
        TriDImage in = src.image(), o = out.image();
        ASSERT_EQ(TdStereopsis(u.get(), &in, &depth.image, &o), 0);
        for (int64_t y = 0; y < h; ++y) {
            for (int64_t x = 0; x <= 155; ++x)
                ASSERT_EQ(out.y.at(x, y), 50 + x + 22) << x;
            for (int64_t x = 157; x < w; ++x)
                ASSERT_EQ(out.y.at(x, y), 0);
        }
        // Half of 22.4 is 11.2, truncated to a chroma shift of 11 samples to the left.
        for (int64_t x = 0; x < 60; ++x)
            ASSERT_EQ(out.u.at(x, 3), 60 + x + 11);
        EXPECT_EQ(out.u.at(w / 2 - 1, 3), 128);
    }
}

TEST(TriDStereo, NoPupilDistanceCopiesTheFrame)
{
    const int64_t w = 40, h = 20;
    Unit u = makeUnit(w, h);
    // A pupil distance of 0 means no shift at any depth, so the output has to equal the source
    // whatever the depth map holds.
    TdStereoPupilDistSet(u.get(), 0);
    I420 src(w, h, 6);
    src.randomise(8);
    I420 out(w, h);
    Depth depth(w, h, 77);
    TriDImage in = src.image(), o = out.image();
    ASSERT_EQ(TdStereopsis(u.get(), &in, &depth.image, &o), 0);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x)
            ASSERT_EQ(out.y.at(x, y), src.y.at(x, y));
    for (int64_t y = 0; y < h / 2; ++y)
        for (int64_t x = 0; x < w / 2; ++x)
            ASSERT_EQ(out.v.at(x, y), src.v.at(x, y));

    // Packed three-byte pixels are only ever copied: with a pupil distance they are refused.
    Plane rgb(3 * w, h), rgbOut(3 * w, h);
    rgb.bytes.assign(rgb.bytes.size(), 9);
    TriDImage a = chunkyImage(rgb, w, h, TRID_FMT_RGB24), b = chunkyImage(rgbOut, w, h, TRID_FMT_RGB24);
    ASSERT_EQ(TdStereopsis(u.get(), &a, &depth.image, &b), 0);
    EXPECT_EQ(rgbOut.bytes, rgb.bytes);
    Unit withPupil = makeUnit(w, h);
    EXPECT_EQ(TdStereopsis(withPupil.get(), &a, &depth.image, &b), 2);
}

TEST(TriDStereo, MismatchedImagesAreRefusedBeforeAnythingIsWritten)
{
    const int64_t w = 36, h = 18;
    Unit u = makeUnit(w, h);
    I420 src(w, h), out(w, h, 0, 0xee, 0xee), small(w - 2, h);
    Depth depth(w, h, 128), wrongDepth(w + 9, h, 128);
    TriDImage in = src.image(), o = out.image(), s = small.image();
    EXPECT_EQ(TdStereopsis(nullptr, &in, &depth.image, &o), 2);
    EXPECT_EQ(TdStereopsis(u.get(), &in, &wrongDepth.image, &o), 2);
    EXPECT_EQ(TdStereopsis(u.get(), &in, &depth.image, &s), 2);
    // The altered records are copies that still point at the same output planes. Each one changes
    // a single field, and the loop at the end shows that no refused call has touched the luma.
    TriDImage otherFormat = o;
    otherFormat.lPixelArrayFormat = TRID_FMT_YUYV;
    EXPECT_EQ(TdStereopsis(u.get(), &in, &depth.image, &otherFormat), 2);
    TriDImage shortStride = o;
    shortStride.pixelArray.planar.lStride[0] = w - 1;
    EXPECT_EQ(TdStereopsis(u.get(), &in, &depth.image, &shortStride), 2);
    TriDImage noDepth = depth.image;
    noDepth.pixelArray.chunky.pPixel = nullptr;
    EXPECT_EQ(TdStereopsis(u.get(), &in, &noDepth, &o), 2);
    for (uint8_t b : out.y.bytes)
        ASSERT_EQ(b, 0xee);
}

TEST(TriDStereo, NarrowFramesWithFewDepthSamplesAreWrittenWholeAndReadInside)
{
    // Depth rows of one, two and three samples; exactly sized planes let the sanitizer see any read
    // past a row at the end of a plane.
    std::mt19937 rng(12);
    for (int64_t w : {10, 12, 18, 20, 26, 28, 36, 46}) {
        for (int64_t h : {10, 18, 30}) {
            Unit u = makeUnit(w, h);
            I420 src(w, h, 0, 100, 100);
            Depth depth(w, h, 0);
            for (auto &d : depth.plane.bytes)
                d = uint8_t(rng());
            I420 out(w, h, 0, 0xee, 0xee);
            TriDImage in = src.image(), o = out.image();
            ASSERT_EQ(TdStereopsis(u.get(), &in, &depth.image, &o), 0) << w << "x" << h;
            // A constant source of 100 can only yield 100, black or a blend of the two, so a byte
            // above that was never written. In chroma the fill is 128, and truncating a blend may
            // lose one, which allows 99.
            for (uint8_t b : out.y.bytes)
                ASSERT_LE(b, 100) << w << "x" << h;
            for (uint8_t b : out.u.bytes)
                ASSERT_TRUE(b >= 99 && b <= 128) << w << "x" << h << ": " << int(b);
        }
    }
}

TEST(TriDStereo, AWiderFrameGrowsTheBuffersOrKeepsTheOldOnes)
{
    const int64_t w = 60, h = 18;
    I420 src(w, h), wide(2 * w, h);
    ramp(src);
    ramp(wide);
    Depth depth(w, h, 128), wideDepth(2 * w, h, 128);
    I420 expected(w, h);
    {
        Unit reference = makeUnit(w, h);
        TriDImage in = src.image(), o = expected.image();
        ASSERT_EQ(TdStereopsis(reference.get(), &in, &depth.image, &o), 0);
    }

    // In a pool with room for the unit alone the growth fails, and the unit still serves its width.
    std::vector<uint8_t> memory(size_t(TdStereoMemSize(w, h) + 64));
    void *pool = ZQ_TriD_MMemMgrCreate(memory.data(), int64_t(memory.size()));
    Unit u = makeUnit(w, h, pool);
    ASSERT_TRUE(u);
    I420 wideOut(2 * w, h);
    TriDImage win = wide.image(), wo = wideOut.image();
    // The failed growth answers 4 and must leave the old buffers and width in place, since the
    // next call at the old width is compared byte for byte with a unit that never tried to grow.
    EXPECT_EQ(TdStereopsis(u.get(), &win, &wideDepth.image, &wo), 4);
    EXPECT_EQ(u->width, w);
    I420 out(w, h);
    TriDImage in = src.image(), o = out.image();
    ASSERT_EQ(TdStereopsis(u.get(), &in, &depth.image, &o), 0);
    EXPECT_EQ(out.y.bytes, expected.y.bytes);
    EXPECT_EQ(out.u.bytes, expected.u.bytes);
    u.reset();

    Unit heap = makeUnit(w, h);
    ASSERT_EQ(TdStereopsis(heap.get(), &win, &wideDepth.image, &wo), 0);
    EXPECT_EQ(heap->width, 2 * w);
    // The grown unit shifts by the same 11.2 pixels as before, so column 12 shows source column 0,
    // which is 50.
    EXPECT_EQ(wideOut.y.at(12, 5), 50);
}

TEST(TriDStereo, PackedFourTwoTwoFollowsTheSameRows)
{
    const int64_t w = 90, h = 18;
    Unit u = makeUnit(w, h);
    Plane src(2 * w, h), out(2 * w, h, 0, 0xee);
    // Four bytes hold two pixels: luma, U, luma, V. Luma forms the same 50 + x ramp as in the
    // planar test, and U and V start at different values so that a swap would show.
    for (int64_t y = 0; y < h; ++y)
        for (int64_t p = 0; p < w / 2; ++p) {
            src.at(4 * p, y) = uint8_t(50 + 2 * p);
            src.at(4 * p + 1, y) = uint8_t(60 + p);
            src.at(4 * p + 2, y) = uint8_t(51 + 2 * p);
            src.at(4 * p + 3, y) = uint8_t(70 + p);
        }
    Depth depth(w, h, 128);
    TriDImage in = chunkyImage(src, w, h, TRID_FMT_YUYV), o = chunkyImage(out, w, h, TRID_FMT_YUYV);
    ASSERT_EQ(TdStereopsis(u.get(), &in, &depth.image, &o), 0);
    for (int64_t y = 0; y < h; ++y) {
        for (int64_t x = 0; x < 11; ++x)
            ASSERT_EQ(out.at(2 * x, y), 0);
        // One level of tolerance is allowed here, unlike in the planar test. Column 11 is partly
        // covered and is not checked.
        for (int64_t x = 12; x < w; ++x)
            ASSERT_NEAR(out.at(2 * x, y), 50 + x - 12, 1) << x;
        for (int64_t p = 0; p < 5; ++p) {
            ASSERT_EQ(out.at(4 * p + 1, y), 128);
            ASSERT_EQ(out.at(4 * p + 3, y), 128);
        }
        ASSERT_NEAR(out.at(4 * 20 + 1, y), 60 + 20 - 6, 1);
    }
}

TEST(TriDStereo, FastRowMappingAgreesWithThePlainOne)
{
    // Random depth rows through shift tables of both directions and strengths, including outputs that
    // run backwards (occlusions) and segments left of the row.
    std::mt19937 rng(44);
    for (int round = 0; round < 400; ++round) {
        const int width = 9 + int(rng() % 300);
        const int n = width / 9;
        std::vector<uint8_t> depth(static_cast<size_t>(n));
        // Odd rounds walk the depth by at most 4 per sample, like a real surface; even rounds are
        // pure noise, which makes the segments jump.
        const bool smooth = round % 2;
        int level = int(rng() % 256);
        for (auto &d : depth) {
            level = smooth ? std::clamp(level + int(rng() % 9) - 4, 0, 255) : int(rng() % 256);
            d = uint8_t(level);
        }
        // The slope may run either way, up to about 6000 / 256 = 23 pixels, and the jitter of up
        // to 150 makes the table locally uneven, so neighbouring depths can swap order.
        int32_t table[256];
        const int strength = int(rng() % 12000) - 6000;
        for (int i = 0; i < 256; ++i)
            table[i] = (i - 128) * strength / 128 + int(rng() % 300) - 150;
        // A row of n samples gives at most n + 2 segments, so this is the room the split needs.
        std::vector<TdStereoSeg> segments(size_t(n + 2));
        const int count = SplitLine1_i420(segments.data(), depth.data(), n, table);
        ASSERT_LE(count, n + 2);
        std::vector<uint8_t> src(static_cast<size_t>(width));
        for (auto &b : src)
            b = uint8_t(rng());
        // Three different start values make a byte that one mapping leaves unwritten show up as a
        // difference between the rows.
        std::vector<uint8_t> plain(size_t(width), 0xee), fast(size_t(width), 0xdd), narrow(size_t(width), 0xcc);
        std::vector<int32_t> scratch(static_cast<size_t>(width));
        const int fill = round % 3 ? 0 : 128;
        MapLinesGray(segments.data(), count, src.data(), plain.data(), width, fill);
        // The last argument selects between two ways of mapping the same row; both must match the
        // plain one exactly, with the luma fill of 0 as well as the chroma fill of 128.
        tridepth::mapLinePlanar(segments.data(), count, src.data(), fast.data(), width, fill, scratch.data(), true);
        tridepth::mapLinePlanar(segments.data(), count, src.data(), narrow.data(), width, fill, scratch.data(), false);
        ASSERT_EQ(fast, plain) << "round " << round << " width " << width;
        ASSERT_EQ(narrow, plain) << "round " << round << " width " << width;
    }
}

TEST(TriDStereo, FrameSynthesisAgreesWithRowByRowPlainMapping)
{
    // The frame path shares one set of source positions between the chroma planes and takes eight
    // samples at a time; rebuild the frame from the plain row members and compare.
    const int64_t w = 250, h = 60;
    Unit u = makeUnit(w, h);
    I420 src(w, h);
    src.randomise(31);
    Depth depth(w, h, 0);
    std::mt19937 rng(32);
    for (auto &d : depth.plane.bytes)
        d = uint8_t(rng());
    I420 out(w, h);
    TriDImage in = src.image(), o = out.image();
    ASSERT_EQ(TdStereopsis(u.get(), &in, &depth.image, &o), 0);

    const int n = int(w / 9);
    const int rows = int(h / 9);
    std::vector<TdStereoSeg> seg(size_t(n + 2));
    std::vector<uint8_t> row(static_cast<size_t>(n)), expected(static_cast<size_t>(w));
    for (int64_t y = 0; y < h; ++y) {
        const int64_t j = y / 9;
        for (int i = 0; i < n; ++i) {
            // Above the first sample row's reach and below the last one's, the nearest depth row
            // is used alone: 60 rows have 6 depth rows, so rows 54 to 59 repeat row 5.
            if (y < 9 || j >= rows) {
                row[size_t(i)] = depth.plane.at(i, y < 9 ? 0 : rows - 1);
            } else {
                // Blend in 1/65536 units. For y = 13, f = 4 x 65536 / 9 = 29127, so depth row 0
                // weighs 36409 and row 1 weighs 29127. At y = 9, f is 0 and row 0 stands alone.
                const int64_t f = ((y % 9) * 65536) / 9;
                row[size_t(i)] = uint8_t((depth.plane.at(i, j - 1) * (65536 - f) + depth.plane.at(i, j) * f) >> 16);
            }
        }
        const int count = SplitLine1_i420(seg.data(), row.data(), n, u->shift);
        MapLinesGray(seg.data(), count, &src.y.at(0, y), expected.data(), int(w), 0);
        ASSERT_EQ(0, std::memcmp(expected.data(), &out.y.at(0, y), size_t(w))) << "luma row " << y;
        // A chroma row takes its segments from the even luma row of its pair; the odd row has no
        // part in it.
        if (y & 1)
            continue;
        // Halves the segments in place for the half-width planes. This has to come after the luma
        // row is mapped, and it does no harm to the next row, which is split afresh. Both U and V
        // use the halved set.
        for (int i = 0; i < count; ++i) {
            seg[size_t(i)].src >>= 1;
            seg[size_t(i)].out >>= 1;
        }
        MapLinesGray(seg.data(), count, &src.u.at(0, y / 2), expected.data(), int(w / 2), 128);
        ASSERT_EQ(0, std::memcmp(expected.data(), &out.u.at(0, y / 2), size_t(w / 2))) << "U row " << y / 2;
        MapLinesGray(seg.data(), count, &src.v.at(0, y / 2), expected.data(), int(w / 2), 128);
        ASSERT_EQ(0, std::memcmp(expected.data(), &out.v.at(0, y / 2), size_t(w / 2))) << "V row " << y / 2;
    }
}
