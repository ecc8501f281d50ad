/*
 * Exercises frame-to-frame motion measurement, from its small helpers up to the unit that answers
 * with a pan direction. The pure rules (working size, hysteresis, measuring, search rectangle) are
 * checked against hand-computed tables, and the image routines (strip filter, corner finder,
 * pyramidal tracking, sub-pixel patches) against synthetic pictures whose answer is known. Later
 * tests feed whole frames to the unit and the tracker, where call order matters because a frame is
 * measured against what came before. Test pictures are planes owned by the test, and the image
 * headers only point into them, so a plane has to outlive its header.
 */
#include "TdMotion.h"
#include "AmcmTracker.h"
#include "CmFeatures.h"
#include "CmFilter.h"

#include "TdTestFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Frees the unit even when a failed ASSERT leaves the test early. The release call wants the
// address of a pointer, so it gets that of the parameter, a copy; the smart pointer's own value is
// not touched.
struct MotionDeleter
{
    void operator()(TdMotion *u) const { zqTriDvOFRelease(&u); }
};
using Motion = std::unique_ptr<TdMotion, MotionDeleter>;

// Wraps a plane as an 8-bit, single-channel image without copying its pixels. The plane keeps
// ownership, so the header must not outlive it or be handed to a call that frees pixels.
CmImage header(Plane &p)
{
    CmImage img;
    _zq3d_cmInitImageHeader(&img, {int32_t(p.width), int32_t(p.height)}, CM_DEPTH_8U, 1, 0, 4);
    img.imageData = p.data();
    // The initialiser works out a step rounded up to four bytes. The plane's own stride replaces
    // it, and the size follows, or rows would be read from the wrong place wherever the two
    // differ.
    img.widthStep = int32_t(p.stride);
    img.imageSize = int32_t(p.stride * p.height);
    return img;
}

} // namespace

TEST(TriDMotion, WorkingSizeKeepsTheAspectInsideQuarterVga)
{
    // The expected sizes fit one rule: divide by the smallest whole number that brings the frame
    // inside 320 x 240, then cut the width to a multiple of four. For 700 x 240, a divisor of 2
    // leaves 350, still too wide; 3 gives 233 x 80, cut to 232 x 80.
    struct Case
    {
        int64_t w, h;
        int32_t ww, wh;
    } cases[] = {{1920, 1080, 320, 180}, {1280, 720, 320, 180}, {640, 480, 320, 240}, {700, 240, 232, 80},
                 {320, 240, 320, 240},   {10, 10, 8, 10},       {330, 100, 164, 50},  {720, 576, 240, 192}};
    for (const Case &c : cases) {
        int32_t ww = -1, wh = -1;
        zqTriDvOFImageSize_OutBuffer(c.w, c.h, &ww, &wh);
        EXPECT_EQ(ww, c.ww) << c.w << "x" << c.h;
        EXPECT_EQ(wh, c.wh) << c.w << "x" << c.h;
        EXPECT_EQ(zqTriDvOFMemSize(c.w, c.h), int64_t(c.ww) * c.wh + 16);
    }
    // Taken over a working size of 320 x 180, these fractions give about 15.6 and 4.4 pixels, the
    // limits that the measurement test below passes in.
    EXPECT_FLOAT_EQ(zqTriDvOFThreadX(), 50.0f / 1024.0f);
    EXPECT_NEAR(zqTriDvOFThreadY(), 25.0 / 1024.0, 1e-8);
    EXPECT_EQ(zqTriDvOFCreate(nullptr, 0, 100), nullptr);
    // A width of 16000 needs a divisor of 50, and ten rows divided by 50 leave none. Creation
    // still has to yield a unit, and a frame given to it has to answer 0.
    Motion flat(zqTriDvOFCreate(nullptr, 16000, 10));
    ASSERT_TRUE(flat);
    std::vector<uint8_t> luma(16000 * 10, 90);
    int64_t mx = 0, my = 0;
    EXPECT_EQ(zqTriDvOFDirect(flat.get(), luma.data(), 16000, &mx, &my), 0);
}

TEST(TriDMotion, HysteresisTakesAFallAtOnceAndANewDirectionAfterElevenFrames)
{
    struct Step
    {
        int32_t measured;
        int64_t motionY;
        int32_t answer;
    };
    // The count of frames since the last change starts at 0, so frame k finds k frames counted.
    std::vector<Step> steps = {{0, 0, 0}};
    for (int k = 1; k < 11; ++k)
        steps.push_back({1, 2, 0});
    steps.push_back({1, 2, 1}); // eleven frames since the last change
    steps.push_back({1, 9, 1}); // same direction: kept whatever the vertical motion
    steps.push_back({-1, 0, 1}); // a reversal needs eleven frames again
    steps.push_back({0, 0, 0}); // a fall to 0 is immediate
    for (int k = 0; k < 10; ++k)
        steps.push_back({-1, 5, 0}); // vertical motion above 4 keeps the held 0
    // This is the eleventh frame after the fall, and a vertical motion of exactly 4 is still
    // accepted. The ten frames turned down before it count towards the wait.
    steps.push_back({-1, 4, -1});
    // Both variables are the state of the rule: each call reads and updates them, so the steps
    // only make sense in this order. The loop stops at the first wrong answer because later ones
    // depend on it.
    int32_t held = 0, frames = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        ASSERT_EQ(tridepth::ofHysteresis(held, frames, steps[i].measured, steps[i].motionY), steps[i].answer)
            << "step " << i;
}

TEST(TriDMotion, MeasurementRules)
{
    auto measure = [](std::vector<CmPoint2f> d, int32_t held) {
        return tridepth::amcmMeasureOffsetx(d.data(), int(d.size()), held, 15.6f, 4.4f);
    };
    // Equal numbers to the left and to the right keep the held direction.
    std::vector<CmPoint2f> split(8, {3.0f, 0});
    // Four points at -2 and four at +3 have a mean |dx| of 2.5, well above one pixel, so the tie
    // alone decides and the held direction has to come back unchanged.
    for (int i = 0; i < 4; ++i)
        split[size_t(i)].x = -2.0f;
    EXPECT_EQ(measure(split, -1).direction, -1);
    EXPECT_EQ(measure(split, 1).direction, 1);
    // A mean |dx| below one pixel keeps it too.
    EXPECT_EQ(measure(std::vector<CmPoint2f>(7, {0.6f, 0.1f}), 1).direction, 1);
    EXPECT_EQ(measure(std::vector<CmPoint2f>(7, {0.6f, 0.1f}), 0).direction, 0);
    // A majority decides; motion beyond a threshold gives 0.
    std::vector<CmPoint2f> right(7, {2.5f, 0.5f});
    // Six of seven points still go right, and the mean |dx| is 16 / 7, about 2.3, so the majority
    // overrides the held -1.
    right[0].x = -1.0f;
    EXPECT_EQ(measure(right, -1).direction, 1);
    EXPECT_EQ(measure(std::vector<CmPoint2f>(7, {-2.0f, 5.0f}), 1).direction, 0);
    EXPECT_EQ(measure(std::vector<CmPoint2f>(7, {-16.0f, 0.0f}), 1).direction, 0);

    // Means rounded half away from zero: (sum + sign x (n / 2)) / n, truncated.
    EXPECT_EQ(measure(std::vector<CmPoint2f>(8, {2.5f, -2.5f}), 0).x, 3);
    // Traced: 8 x 2.5 = 20, plus 4 is 24, and 24 / 8 = 3; the negative side mirrors it. With 2.4
    // the sum is 19.2, plus 4 is 23.2, and 23.2 / 8 = 2.9 truncates to 2.
    EXPECT_EQ(measure(std::vector<CmPoint2f>(8, {2.5f, -2.5f}), 0).y, -3);
    EXPECT_EQ(measure(std::vector<CmPoint2f>(8, {2.4f, 0.0f}), 0).x, 2);
    EXPECT_EQ(measure(std::vector<CmPoint2f>(8, {0.0f, 0.0f}), 0).y, 0);

    // The plain measurement signs x by the majority.
    std::vector<CmPoint2f> mixed = {{5, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
    // One point at +5 cancels five at -1: the sum is 0, so the mean is 0 and the majority's sign
    // has nothing to act on.
    EXPECT_EQ(tridepth::amcmMeasurePlain(mixed.data(), 6).x, 0);
    mixed[1].x = -0.5f;
    mixed = {{9, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
    EXPECT_EQ(tridepth::amcmMeasurePlain(mixed.data(), 6).x, -1) << "mean +0.67 rounds to 1, made negative";
}

TEST(TriDMotion, ReplenishingLooksWhereTheMotionBringsNewPicture)
{
    // The expected rectangles fit a start of ten times the motion in a 320 x 180 picture. For x =
    // -12 that is column 120, leaving 200. For x = -25 it would be 250, leaving 70, less than the
    // minimum of a third (106), so the rectangle starts at 320 - 106 = 214. Two thirds count as
    // twice the truncated third: 2 x 106 = 212.
    struct Case
    {
        int64_t x, y;
        CmRect rect;
    } cases[] = {
        {0, 0, {0, 0, 212, 120}}, // clamped to two thirds from the start
        {-5, 0, {50, 0, 212, 120}}, // moving left: new picture on the right
        {-12, 0, {120, 0, 200, 120}}, {-25, 0, {214, 0, 106, 120}}, // at least a third, moved back inside
        {6, 2, {0, 0, 212, 120}}, // moving right: the left part
        {30, -30, {0, 120, 106, 60}},
    };
    for (const Case &c : cases) {
        const CmRect r = tridepth::amcmReplenishRect(c.x, c.y, 320, 180);
        EXPECT_EQ(r.x, c.rect.x) << c.x << "," << c.y;
        EXPECT_EQ(r.y, c.rect.y) << c.x << "," << c.y;
        EXPECT_EQ(r.width, c.rect.width) << c.x << "," << c.y;
        EXPECT_EQ(r.height, c.rect.height) << c.x << "," << c.y;
    }
}

TEST(TriDMotion, StripFilteringEqualsOnePass)
{
    const int w = 37, h = 23;
    Plane img(w, h);
    std::mt19937 rng(3);
    for (auto &b : img.bytes)
        b = uint8_t(rng());
    // Clamped coordinates repeat the edge pixels outside the picture, the border rule that the
    // filter has to match.
    auto at = [&](int x, int y) { return int(img.at(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1))); };
    std::vector<int16_t> reference(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = 0;
            for (int j = -1; j <= 1; ++j)
                v += (j == 0 ? 2 : 1) * (at(x + 1, y + j) - at(x - 1, y + j));
            reference[size_t(y * w + x)] = int16_t(v);
        }
    // Strips that do not divide 23 rows leave a short last one: 10 gives 10, 10 and 3. The state
    // carries the filter from strip to strip, so each size starts with a fresh one.
    for (int strip : {1, 3, 10, h}) {
        IcmFilterState *state = nullptr;
        ASSERT_EQ(__zq3d_icmSobelInitAlloc(64, ICM_16S, 3, 1, 0, &state), 0);
        // The start value 0x7777 is 30583, while a 3 x 3 Sobel sum of bytes stays within 4 x 255 =
        // 1020, so a sample left unwritten cannot pass for a result.
        std::vector<int16_t> out(size_t(w * h), 0x7777);
        int done = 0;
        for (int y = 0; y < h; y += strip)
            done
                = __zq3d_icmSobel_8u16s_C1R(img.data(), w, out.data(), w * 2, {w, h}, y, std::min(strip, h - y), state);
        // The return value is the row reached so far, not the rows of one call: with strips of one
        // row the last call still returns 23.
        EXPECT_EQ(done, h);
        EXPECT_EQ(out, reference) << "strips of " << strip;
        // Once the whole picture has gone through, going back to row 5 is refused; strips have to
        // arrive in order.
        EXPECT_EQ(__zq3d_icmSobel_8u16s_C1R(img.data(), w, out.data(), w * 2, {w, h}, 5, 1, state), CM_StsOutOfRange);
        __zq3d_icmFilterFree(&state);
        EXPECT_EQ(state, nullptr);
    }
}

TEST(TriDMotion, FilterSetUpCodes)
{
    IcmFilterState *s = nullptr;
    EXPECT_EQ(__zq3d_icmSobelInitAlloc(10, ICM_16S, 3, 1, 0, nullptr), CM_StsNullPtr);
    EXPECT_EQ(__zq3d_icmSobelInitAlloc(0, ICM_16S, 3, 1, 0, &s), CM_StsBadSize);
    EXPECT_EQ(__zq3d_icmSobelInitAlloc(10, 2, 3, 1, 0, &s), CM_StsBadDepth);
    EXPECT_EQ(__zq3d_icmSobelInitAlloc(10, ICM_16S, 4, 1, 0, &s), CM_StsBadArg);
    EXPECT_EQ(__zq3d_icmSobelInitAlloc(10, ICM_16S, 3, 3, 0, &s), CM_StsBadArg);
    // The size -1 picks the 3, 10, 3 kernel, which takes one first derivative in a single
    // direction: orders 1 and 1 together are refused, while 0 and 1 are accepted further down.
    EXPECT_EQ(__zq3d_icmSobelInitAlloc(10, ICM_16S, -1, 1, 1, &s), CM_StsBadArg);
    EXPECT_EQ(__zq3d_icmSobelInitAlloc(10, ICM_16S, 1, 1, 1, &s), CM_StsBadFlag);
    EXPECT_EQ(__zq3d_icmBlurInitAlloc(10, ICM_32S, 5, {3, 3}, &s), CM_StsBadNumChannels);
    // An anchor in column 3 lies outside a kernel whose columns are 0 to 2.
    EXPECT_EQ(__zq3d_icmFilterInitAlloc(10, ICM_32S, 1, {3, 3}, {3, 1}, nullptr, ICM_FILTER_BOX, &s), CM_StsBadArg);
    EXPECT_EQ(__zq3d_icmFilterFree(nullptr), CM_StsNullPtr);
    ASSERT_EQ(__zq3d_icmSobelInitAlloc(10, ICM_16S, -1, 0, 1, &s), CM_OK);
    __zq3d_icmFilterFree(&s);

    int32_t k[8];
    ASSERT_EQ(icmCalcKer(k, 1, 5), 5);
    EXPECT_EQ(std::vector<int32_t>(k, k + 5), (std::vector<int32_t> {-1, -2, 0, 2, 1}));
    ASSERT_EQ(icmCalcKer(k, 2, 3), 3);
    EXPECT_EQ(std::vector<int32_t>(k, k + 3), (std::vector<int32_t> {1, -2, 1}));
    ASSERT_EQ(icmCalcKer(k, 0, -1), 3);
    EXPECT_EQ(std::vector<int32_t>(k, k + 3), (std::vector<int32_t> {3, 10, 3}));
}

TEST(TriDMotion, ImageAndMatrixRecords)
{
    CmImage img;
    // Ten pixels of three bytes make 30, rounded up to a step of 32, and three rows make 96. In
    // the next case five 16-bit samples take 10 bytes, rounded to 16 by the alignment of 8, and a
    // channel count of 0 is stored as 1.
    ASSERT_NE(_zq3d_cmInitImageHeader(&img, {10, 3}, CM_DEPTH_8U, 3, 0, 4), nullptr);
    EXPECT_EQ(img.widthStep, 32);
    EXPECT_EQ(img.imageSize, 96);
    ASSERT_NE(_zq3d_cmInitImageHeader(&img, {5, 2}, CM_DEPTH_16S, 0, 0, 8), nullptr);
    EXPECT_EQ(img.nChannels, 1);
    EXPECT_EQ(img.widthStep, 16);
    EXPECT_EQ(_zq3d_cmInitImageHeader(&img, {5, 2}, 24, 1, 0, 4), nullptr);
    EXPECT_EQ(_zq3d_cmInitImageHeader(&img, {5, 2}, CM_DEPTH_8U, 1, 0, 2), nullptr);
    EXPECT_EQ(_zq3d_cmInitImageHeader(&img, {-1, 2}, CM_DEPTH_8U, 1, 0, 4), nullptr);

    CmImage *owned = _zq3d_cmCreateImage({7, 5}, CM_DEPTH_32F, 1);
    ASSERT_NE(owned, nullptr);
    CmMat view;
    CmMat *m = _zq3d_cmGetMat(owned, &view);
    ASSERT_EQ(m, &view);
    EXPECT_EQ(m->type & CM_MAT_TYPE_MASK, CM_32F);
    EXPECT_EQ(m->rows, 5);
    EXPECT_EQ(m->cols, 7);
    EXPECT_EQ(m->step, 28);
    EXPECT_EQ(_zq3d_cmGetSize(owned).width, 7);
    EXPECT_EQ(_zq3d_cmCreateData(owned), CM_StsBadFlag) << "it has its pixels already";
    _zq3d_cmReleaseImage(&owned);
    EXPECT_EQ(owned, nullptr);

    // A single-row matrix keeps a step of 0 but still gets room for its whole row.
    CmMat *row = _zq3d_cmCreateMat(1, 16, CM_MAKETYPE(CM_32F, 2));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->step, 0);
    EXPECT_TRUE(row->type & CM_MAT_CONT_FLAG);
    EXPECT_EQ(*row->refcount, 1);
    // Writes the whole row, 16 elements of two floats, so an allocation sized from the step of 0
    // would be overrun here.
    std::memset(row->data, 0, 16 * 8);
    EXPECT_EQ(_zq3d_cmGetMat(row, nullptr), row);
    EXPECT_EQ(_zq3d_cmGetSize(row).height, 1);
    _zq3d_cmReleaseMat(&row);
    EXPECT_EQ(row, nullptr);
    EXPECT_EQ(_zq3d_cmCreateMatHeader(0, 3, CM_8U), nullptr);
    CmMat h;
    uint8_t data[40];
    EXPECT_EQ(_zq3d_cmInitMatHeader(&h, 4, 10, CM_8U, data, 9), nullptr) << "a step shorter than a row";
    // The step 0x7fffffff asks the call to work out the step itself: ten one-byte columns give 10.
    ASSERT_NE(_zq3d_cmInitMatHeader(&h, 4, 10, CM_8U, data, 0x7fffffff), nullptr);
    EXPECT_EQ(h.step, 10);
    EXPECT_EQ(_zq3d_cmCreateData(nullptr), CM_StsBadFlag);
    // Memory that is neither an image nor a matrix has to give a null matrix and an empty size.
    int junk = 5;
    EXPECT_EQ(_zq3d_cmGetMat(&junk, &h), nullptr);
    EXPECT_EQ(_zq3d_cmGetSize(&junk).width, 0);

    Plane rgb(3 * 4, 2);
    rgb.at(0, 0) = 200; // first byte
    rgb.at(1, 0) = 100;
    rgb.at(2, 0) = 10;
    Plane grey(4, 2);
    CmImage *src = CM_RenderImage(rgb.data(), 4, 2, int(rgb.stride), 3);
    CmImage dst = header(grey);
    ASSERT_EQ(CM_RGB24ToGrey(src, &dst, 1), 0);
    // The weights add up to 1024, hence the shift by 10 with 512 for rounding. Mode 1 takes the
    // first byte as red: (60100 + 61200 + 1170 + 512) >> 10 = 120. Mode 2 takes it as blue and
    // gives 85.
    EXPECT_EQ(grey.at(0, 0), (601 * 100 + 306 * 200 + 117 * 10 + 512) >> 10);
    ASSERT_EQ(CM_RGB24ToGrey(src, &dst, 2), 0);
    EXPECT_EQ(grey.at(0, 0), (601 * 100 + 117 * 200 + 306 * 10 + 512) >> 10);
    CM_FreeImage(&src);
    EXPECT_EQ(src, nullptr);
}

TEST(TriDMotion, CornersAreFoundApartAndInsideTheBorder)
{
    // Bright squares on a dark ground: their corners are the strongest responses.
    Plane img(120, 80, 0, 20);
    for (auto [x0, y0] : {std::pair {20, 20}, {70, 30}})
        for (int y = y0; y < y0 + 25; ++y)
            for (int x = x0; x < x0 + 25; ++x)
                img.at(x, y) = 220;
    CmImage hdr = header(img);
    CmPoint2f pts[16];
    // On entry the count is the room in the array, on return the number of corners found. The two
    // squares offer eight corners at least 24 pixels apart, so the minimum distance of 10 drops
    // none of them.
    int count = 16;
    ASSERT_EQ(_zq3d_cmGoodFeaturesToTrack(&hdr, pts, &count, 10, 0.1), 0);
    ASSERT_GE(count, 8);
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(pts[i].x, 1);
        EXPECT_LE(pts[i].x, 118);
        for (int j = 0; j < i; ++j)
            EXPECT_GE(std::hypot(pts[i].x - pts[j].x, pts[i].y - pts[j].y), 10.0);
        const bool nearCorner = [&] {
            for (auto [x0, y0] : {std::pair {20, 20}, {70, 30}})
                for (int cx : {x0, x0 + 24})
                    for (int cy : {y0, y0 + 24})
                        if (std::abs(pts[i].x - cx) <= 3 && std::abs(pts[i].y - cy) <= 3)
                            return true;
            return false;
        }();
        EXPECT_TRUE(nearCorner) << pts[i].x << "," << pts[i].y;
    }
    // With room for three points only, the result is cut to three and is not an error. A flat
    // picture likewise succeeds, with a count of 0.
    int one = 3;
    ASSERT_EQ(_zq3d_cmGoodFeaturesToTrack(&hdr, pts, &one, 10, 0.1), 0);
    EXPECT_EQ(one, 3);

    Plane flat(40, 30, 0, 77);
    CmImage f = header(flat);
    count = 16;
    ASSERT_EQ(_zq3d_cmGoodFeaturesToTrack(&f, pts, &count, 10, 0.1), 0);
    EXPECT_EQ(count, 0);
}

TEST(TriDMotion, PyramidalTrackingRecoversSubPixelShifts)
{
    const Texture texture(17);
    Plane a(160, 120);
    texture.render(a, 0, 0);
    CmImage ha = header(a);
    CmPoint2f from[16];
    int n = 16;
    ASSERT_EQ(_zq3d_cmGoodFeaturesToTrack(&ha, from, &n, 10, 0.1), 0);
    ASSERT_GE(n, 10);
    // The shifts cover fractions, both signs and motion larger than the window argument. Halving
    // the picture three times turns -9.6 pixels into -1.2, which lets the coarse levels find what
    // the full size could not.
    const std::pair<double, double> shifts[] = {{0.3, -0.2}, {1.5, 0.7}, {-3.25, 2.0}, {6.0, -4.5}, {-9.6, 0.4}};
    for (auto [sx, sy] : shifts) {
        Plane b(160, 120);
        texture.render(b, sx, sy);
        CmImage hb = header(b);
        CmPoint2f to[16];
        char status[16];
        ASSERT_EQ(_zq3d_cmCalcOpticalFlowPyrLK(&ha, &hb, nullptr, nullptr, from, to, n, {5, 5}, 3, status, nullptr,
                                               {3, 10, 0.1}, 0),
                  0);
        int good = 0;
        double errorSum = 0;
        for (int i = 0; i < n; ++i) {
            // Lost points have no meaningful position, so they stay out of the mean error; the
            // check on the number of good points keeps them from hiding a failure.
            if (!status[i])
                continue;
            ++good;
            errorSum += std::hypot(to[i].x - from[i].x - sx, to[i].y - from[i].y - sy);
        }
        EXPECT_GE(good, n - 2) << sx << "," << sy;
        EXPECT_LT(errorSum / good, 0.15) << "mean error for shift " << sx << "," << sy;
    }

    CmPoint2f to[16];
    const CmTermCriteria c {3, 10, 0.1};
    Plane small(80, 60);
    CmImage hs = header(small);
    EXPECT_EQ(_zq3d_cmCalcOpticalFlowPyrLK(&ha, &hs, nullptr, nullptr, from, to, n, {5, 5}, 3, nullptr, nullptr, c, 0),
              CM_StsUnmatchedSizes);
    EXPECT_EQ(_zq3d_cmCalcOpticalFlowPyrLK(&ha, &ha, nullptr, nullptr, from, to, n, {1, 5}, 3, nullptr, nullptr, c, 0),
              CM_StsBadSize);
    EXPECT_EQ(_zq3d_cmCalcOpticalFlowPyrLK(&ha, &ha, nullptr, nullptr, from, to, 0, {5, 5}, 3, nullptr, nullptr, c, 0),
              CM_StsBadArg);
    EXPECT_EQ(_zq3d_cmCalcOpticalFlowPyrLK(&ha, &ha, nullptr, nullptr, from, to, n, {5, 5}, 3, nullptr, nullptr, c, 1),
              CM_StsOutOfRange);
    EXPECT_EQ(_zq3d_cmCalcOpticalFlowPyrLK(&ha, &ha, nullptr, nullptr, from, to, n, {5, 5}, 3, nullptr, nullptr,
                                           {4, 10, 0.1}, 0),
              CM_StsOutOfRange);
    // Halved levels of 80 x 60, 40 x 30 and 20 x 15 need 6300 bytes, while this caller-supplied
    // pyramid buffer offers 3200.
    Plane tinyPyramid(160, 20);
    CmImage hp = header(tinyPyramid);
    EXPECT_EQ(_zq3d_cmCalcOpticalFlowPyrLK(&ha, &ha, &hp, nullptr, from, to, n, {5, 5}, 3, nullptr, nullptr, c, 0),
              CM_StsBadFlag);
    EXPECT_EQ(
        _zq3d_cmCalcOpticalFlowPyrLK(nullptr, &ha, nullptr, nullptr, from, to, n, {5, 5}, 3, nullptr, nullptr, c, 0),
        CM_StsNullPtr);
}

TEST(TriDMotion, SubPixelPatchesUseEdgeSamplesOutsideTheImage)
{
    Plane img(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            img.at(x, y) = uint8_t(10 * x + y);
    // Samples are 32-bit fixed point, so a patch row takes 12 bytes. The first one is 15 x 3/4 +
    // 16 x 1/4 = 15.25, stored as 249856.
    int32_t patch[9];
    ASSERT_EQ(icmGetRectSubPix_8u32f_C1R(img.data(), 6, {6, 4}, patch, 12, {3, 3}, {2.5f, 1.25f}), 0);
    // Top-left sample at (1.5, 0.25): bilinear in units of 1/16384.
    EXPECT_EQ(patch[0], (10 * 8192 + 20 * 8192) * 3 / 4 * 1 + (11 * 8192 + 21 * 8192) / 4);
    ASSERT_EQ(icmGetRectSubPix_8u32f_C1R(img.data(), 6, {6, 4}, patch, 12, {3, 3}, {-3.0f, 10.0f}), 0);
    for (int32_t v : patch)
        EXPECT_EQ(v, 3 * 16384) << "beyond the corner every sample is the corner sample";

    // The window reaches five samples either side of the truncated centre. Columns start at 2 - 5
    // = -3, so the first inside is 3 and the end is 11, exclusive. Rows start at 43 and the
    // picture ends at 50, leaving 7.
    CmPoint s, e;
    icmIntersect({5, 5}, {100, 50}, &s, &e, {2.7f, 48.0f});
    EXPECT_EQ(s.x, 3);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(e.x, 11);
    EXPECT_EQ(e.y, 7);
}

TEST(TriDMotion, APanIsTakenAfterElevenFramesAndAVerticalJumpDropsIt)
{
    // 640 x 360 frames work at 320 x 180. The picture pans right by 5 frame pixels a frame.
    const int64_t w = 640, h = 360;
    const Texture texture(5, 2.0);
    // The margin lets the window slide without leaving the world: at offset 75 it starts at column
    // 225, and at a vertical offset of -12 it starts at row 8.
    Plane world(w + 400, h + 40);
    texture.render(world, 0, 0);
    Motion unit(zqTriDvOFCreate(nullptr, w, h));
    ASSERT_TRUE(unit);
    int64_t mx = 0, my = 0;
    auto frameAt = [&](int64_t offsetX, int64_t offsetY) {
        // Content moving right: the window onto the world moves left.
        return world.data() + (20 + offsetY) * world.stride + (300 - offsetX);
    };
    std::vector<int32_t> directions;
    for (int k = 0; k < 15; ++k)
        directions.push_back(zqTriDvOFDirect(unit.get(), frameAt(5 * k, 0), world.stride, &mx, &my));
    // Frame 0 has nothing to be compared with, and the hysteresis holds 0 until frame 11, although
    // the pan can be measured earlier.
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(directions[size_t(k)], 0) << "frame " << k;
    for (int k = 11; k < 15; ++k)
        EXPECT_EQ(directions[size_t(k)], 1) << "frame " << k;
    EXPECT_TRUE(mx == 4 || mx == 6) << "2.5 working pixels, rounded, in frame pixels: " << mx;
    EXPECT_EQ(my, 0);

    // The next frame jumps down by 12 frame pixels: beyond the vertical threshold.
    EXPECT_EQ(zqTriDvOFDirect(unit.get(), frameAt(5 * 15, -12), world.stride, &mx, &my), 0);
    EXPECT_EQ(unit->heldDirection, 0);

    int64_t points[32];
    int64_t count = 0;
    ASSERT_EQ(__zq3d_AMCM_GetFeaturePoints(unit->tracker, points, &count, 0), 0);
    EXPECT_GE(count, 6);
    EXPECT_LE(count, 16);
    EXPECT_EQ(zqTriDvOFDirect(nullptr, frameAt(0, 0), world.stride, &mx, &my), 0);
}

TEST(TriDMotion, TrackerRefusesWhatItCannotRead)
{
    AmcmTracker *t = nullptr;
    EXPECT_EQ(__zq3d_AMCM_CreateTracker(nullptr, 32, 32, AMCM_MODE_GREY), CM_StsNullPtr);
    ASSERT_EQ(__zq3d_AMCM_CreateTracker(&t, 64, 48, AMCM_MODE_GREY), 0);
    Plane wrong(60, 48);
    CmImage hw = header(wrong);
    int32_t d = 0;
    int64_t x = 0, y = 0;
    EXPECT_EQ(__zq3d_AMCM_GlobalMatching_Offsetx(t, &hw, &d, &x, &y), CM_StsUnmatchedSizes);
    EXPECT_EQ(__zq3d_AMCM_GlobalMatching_Offsetx(t, nullptr, &d, &x, &y), CM_StsNullPtr);
    __zq3d_AMCM_DestroyTracker(&t);
    EXPECT_EQ(t, nullptr);

    // Creation accepts an unknown mode; the refusal only comes when a picture is matched.
    ASSERT_EQ(__zq3d_AMCM_CreateTracker(&t, 64, 48, 3), 0);
    Plane ok(64, 48);
    CmImage ho = header(ok);
    EXPECT_EQ(__zq3d_AMCM_GlobalMatching_Offsetx(t, &ho, &d, &x, &y), CM_StsUnsupportedFormat);
    __zq3d_AMCM_DestroyTracker(&t);

    // Colour input is turned grey first; the plain entry clears x and y.
    ASSERT_EQ(__zq3d_AMCM_CreateTracker(&t, 64, 48, AMCM_MODE_BGR24), 0);
    const Texture texture(9);
    Plane g(64, 48);
    texture.render(g, 0, 0);
    Plane bgr(((3 * 64) + 3) & ~3, 48);
    // With three equal bytes per pixel the grey conversion returns that same value, since its
    // weights add up to one.
    for (int64_t r = 0; r < 48; ++r)
        for (int64_t c = 0; c < 64; ++c)
            for (int k = 0; k < 3; ++k)
                bgr.at(3 * c + k, r) = g.at(c, r);
    CmImage *colour = CM_RenderImage(bgr.data(), 64, 48, int(bgr.stride), 3);
    // Non-zero start values make it visible that the call clears both, even on a first picture
    // with no predecessor.
    x = y = 7;
    EXPECT_EQ(__zq3d_AMCM_GlobalMatching(t, colour, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(__zq3d_AMCM_GlobalMatching_Offsetx(t, &hw, &d, &x, &y), CM_StsUnmatchedSizes);
    CM_FreeImage(&colour);
    __zq3d_AMCM_DestroyTracker(&t);
}
