/*
 * Measures how the whole picture moves from one frame to the next by following a small set of
 * feature points. The exported matching calls go through matchFrame, which makes a grey current
 * frame, detects or tracks points in it, reduces their displacements to a rounded mean, and hands
 * the frame over as the previous one. The tracker carries the frames, pyramids, points and
 * counters between calls, so frames must come in order and be of the size given at creation. The
 * first accepted frame only yields points; a measurement needs a later one.
 */
#include "AmcmTracker.h"

#include "CmFeatures.h"
#include "TdMem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr int kHalfWindow = 5;
constexpr int kLevels = 3;
constexpr double kMinDistance = 10;
constexpr double kQuality = 0.1;
// Five tracked points or fewer lead to a new detection and no measurement; 6 to 9 are measured and
// then topped up; 10 or more are just measured.
constexpr int kRedetectBelow = 6;
constexpr int kReplenishBelow = 10;

bool greyMode(int64_t mode)
{
    return mode == AMCM_MODE_GREY || mode == AMCM_MODE_GREY8;
}

bool colourMode(int64_t mode)
{
    return mode == AMCM_MODE_RGB24 || mode == AMCM_MODE_BGR24;
}

// n carries the room in the array in and the number of points found out. A negative result is an
// error code, so callers test the sign before using it as a count.
int detect(const CmImage *image, CmPoint2f *points, int maxCount)
{
    int n = maxCount;
    const int r = _zq3d_cmGoodFeaturesToTrack(image, points, &n, kMinDistance, kQuality);
    return r < 0 ? r : n;
}

// Rounds a mean half away from zero the way the measurement always has: the sign of a zero sum counts
// as negative and n / 2 is an integer halving.
int64_t roundedMean(float sum, int n)
{
    const float sign = sum > 0 ? 1.0f : -1.0f;
    // The cast drops the fraction, so half of n is added first, away from zero: a sum of -7 over 4
    // points gives -9 / 4 = -2.25, hence -2. A zero sum gives at most -0.5 and ends as 0. n must
    // be at least 1.
    return int64_t((sum + sign * float(n / 2)) / float(n));
}

struct Outcome
{
    bool measured = false;
    tridepth::AmcmMeasure measure {};
};

// Makes the current frame, its pyramid and its points the previous ones for the next call. After
// it the newest points are in previousPoints, and t->count refers to them.
void handOver(AmcmTracker *t)
{
    if (greyMode(t->mode)) {
        // In grey modes the current image is a header over the caller's pixels, which need not
        // outlive the call, so they are copied. It goes row by row because the two images may have
        // different row steps.
        const CmImage *c = t->current;
        CmImage *p = t->previous;
        if (c->imageData)
            for (int y = 0; y < p->height; ++y)
                std::memcpy(p->imageData + int64_t(y) * p->widthStep, c->imageData + int64_t(y) * c->widthStep,
                            size_t(p->width));
    } else if (colourMode(t->mode)) {
        // In colour modes the tracker owns both grey images, so exchanging the pointers is enough.
        std::swap(t->current, t->previous);
    }
    std::swap(t->pyramid[0], t->pyramid[1]);
    CmPoint2f points[AMCM_MAX_POINTS];
    std::memcpy(points, t->previousPoints, sizeof points);
    std::memcpy(t->previousPoints, t->currentPoints, sizeof points);
    std::memcpy(t->currentPoints, points, sizeof points);
}

// Runs one frame through the tracker. An image that does not fit, or a failed colour conversion,
// returns before the hand-over, so the next good frame is still compared with the last accepted
// one. The outcome is filled only when enough points were tracked.
int matchFrame(AmcmTracker *t, const CmImage *image, bool withDirection, int32_t held, Outcome &outcome)
{
    const CmImage *prev = t->previous;
    if (greyMode(t->mode)) {
        // The row step must cover the width, since handOver reads width bytes from each row.
        if (image->nSize != 56 || image->nChannels != 1 || image->depth != CM_DEPTH_8U || !image->imageData
            || image->width != prev->width || image->height != prev->height || image->widthStep < image->width)
            return CM_StsUnmatchedSizes;
        t->current->imageData = image->imageData;
        t->current->widthStep = image->widthStep;
        t->current->imageSize = image->imageSize;
    } else if (colourMode(t->mode)) {
        if (image->nSize != 56 || image->nChannels != 3 || image->depth != CM_DEPTH_8U || !image->imageData
            || image->width != prev->width || image->height != prev->height)
            return CM_StsUnmatchedSizes;
        const int r = CM_RGB24ToGrey(image, t->current, int(t->mode));
        if (r != CM_OK)
            return r;
    } else {
        handOver(t);
        return CM_StsUnsupportedFormat;
    }

    int result = CM_OK;
    // Taken on the first frame, as creation sets redetect, and whenever too few points are left.
    // There is nothing to compare with yet, so no measurement comes out.
    if (t->redetect || t->count < kRedetectBelow) {
        const int n = detect(t->current, t->currentPoints, AMCM_MAX_POINTS);
        if (n < 0) {
            result = n;
        } else {
            t->count = n;
            t->redetect = 0;
            // No flow call has filled a pyramid for this frame, so the mark that CM_TrackingPoint
            // sets after a successful one must go.
            t->flags = 0;
            t->framesSinceDetection = 1;
        }
    } else {
        const int n = CM_TrackingPoint(t);
        if (n < 0) {
            result = n;
        } else if (n >= kRedetectBelow) {
            // Detection leaves the counter at 1, so the very next frame that keeps enough points
            // is already measured.
            const int64_t before = t->framesSinceDetection++;
            if (before >= 1) {
                outcome.measured = true;
                outcome.measure = withDirection
                    ? tridepth::amcmMeasureOffsetx(t->displacement, n, held, t->xThreshold, t->yThreshold)
                    : tridepth::amcmMeasurePlain(t->displacement, n);
                if (n < kReplenishBelow) {
                    const CmRect rect = tridepth::amcmReplenishRect(outcome.measure.x, outcome.measure.y,
                                                                    t->current->width, t->current->height);
                    // The new points are appended after the n tracked ones and have no
                    // displacement yet; they first count in the next frame's measurement. If this
                    // fails, the measurement stands beside the error code.
                    const int added = CM_AddPointsToTracker(t, rect, AMCM_MAX_POINTS - n);
                    if (added < 0)
                        result = added;
                }
            }
        } else {
            // Too many points were lost, so the set is replaced from this frame. The flags stay as
            // they are, because the flow call has just succeeded on it.
            const int found = detect(t->current, t->currentPoints, AMCM_MAX_POINTS);
            if (found < 0) {
                result = found;
            } else {
                t->count = found;
                t->framesSinceDetection = 1;
            }
        }
    }
    // Runs after failed detection or tracking too, so the next call compares with this frame.
    handOver(t);
    return result;
}

CmImage *pyramidImage(int width, int height)
{
    // At least a third of the frame (rows rounded up to 8) and whatever three levels take.
    const int64_t minimum = ((int64_t(width) + 7) & ~int64_t(7)) * height / 3;
    int64_t levels = 0;
    CmSize s {width, height};
    for (int l = 0; l < kLevels; ++l) {
        s = {(s.width + 1) / 2, (s.height + 1) / 2};
        levels += int64_t(s.width) * s.height;
    }
    const int64_t stride = (int64_t(width) + 3) & ~int64_t(3);
    const int64_t bytes = std::max(minimum, levels);
    // For 640x480 the third is 102400 bytes and the levels take 76800 + 19200 + 4800 = 100800; 160
    // rows would hold that, but half the height gives 240. For tiny frames the rounded-up division
    // counts: 1x1 needs 3 bytes at a stride of 4, so one row, where half the height would be 0.
    const int64_t rows = std::max<int64_t>(height / 2, (bytes + stride - 1) / stride);
    return _zq3d_cmCreateImage({width, int(rows)}, CM_DEPTH_8U, 1);
}

} // namespace

namespace tridepth {

// Adds a direction to the mean motion: 1 when more points moved towards positive x, -1 when fewer
// did, 0 when the mean absolute motion passes a threshold on either axis. Below one pixel of mean
// horizontal motion, or on a tie, the held direction stays. Six points at +3 and two at -1 in x,
// with no vertical motion and an x threshold of 31.25, have a mean absolute x of 2.5 and give
// direction 1 and x 2.
AmcmMeasure amcmMeasureOffsetx(const CmPoint2f *displacement, int n, int32_t held, float xThreshold, float yThreshold)
{
    if (n < 1)
        return {held, 0, 0};
    float sx = 0, sy = 0, ax = 0, ay = 0;
    int right = 0;
    for (int i = 0; i < n; ++i) {
        sx += displacement[i].x;
        sy += displacement[i].y;
        ax += std::fabs(displacement[i].x);
        ay += std::fabs(displacement[i].y);
        if (displacement[i].x > 0)
            ++right;
    }
    ax /= float(n);
    ay /= float(n);
    // Points that did not move in x count as left here.
    const int left = n - right;
    AmcmMeasure m {held, roundedMean(sx, n), roundedMean(sy, n)};
    if (ay > yThreshold || ax > xThreshold)
        m.direction = 0;
    else if (ax < 1)
        m.direction = held;
    else if (right != left)
        m.direction = right > left ? 1 : -1;
    return m;
}

// Takes the size of x from the mean but its sign from the majority, so one stray point cannot turn
// it round. Five points at -1 and one at +20 sum to 15, which rounds to 3, and the result is -3. A
// tie keeps the sign of the mean.
AmcmMeasure amcmMeasurePlain(const CmPoint2f *displacement, int n)
{
    if (n < 1)
        return {0, 0, 0};
    float sx = 0, sy = 0;
    int right = 0;
    for (int i = 0; i < n; ++i) {
        sx += displacement[i].x;
        sy += displacement[i].y;
        if (displacement[i].x > 0)
            ++right;
    }
    const int left = n - right;
    AmcmMeasure m {0, roundedMean(sx, n), roundedMean(sy, n)};
    if (right < left)
        m.x = -std::llabs(m.x);
    else if (right > left)
        m.x = std::llabs(m.x);
    return m;
}

// Unlike the exported call, tells the caller whether a measurement was made; m is left untouched
// when there was none.
int amcmMatchOffsetx(AmcmTracker *tracker, const CmImage *image, int32_t held, bool &measured, AmcmMeasure &m)
{
    measured = false;
    if (!tracker || !image)
        return CM_StsNullPtr;
    Outcome o;
    const int r = matchFrame(tracker, image, true, held, o);
    measured = o.measured;
    if (o.measured)
        m = o.measure;
    return r;
}

// Picks the part of the frame to search for more points, shifted by ten times the motion. For a
// width of 640, x = -5 gives start 50 and extent 590, cut to 426.
CmRect amcmReplenishRect(int64_t x, int64_t y, int width, int height)
{
    auto axis = [](int64_t motion, int size, int32_t &start, int32_t &extent) {
        const int64_t m = 10 * motion;
        int64_t s = m <= 0 ? -m : 0;
        int64_t e = m <= 0 ? size + m : size - m;
        // The extent stays between one and two thirds of the size. Below 3 pixels both bounds are
        // 0, and CM_AddPointsToTracker then adds nothing.
        e = std::clamp<int64_t>(e, size / 3, 2 * (size / 3));
        if (s < 0)
            s = 0;
        // The lower bound can push the end past the edge: x = -50 at 640 gives start 500 and
        // extent 213, so the start moves back to 427.
        if (s + e > size)
            s = size - e;
        start = int32_t(std::max<int64_t>(s, 0));
        extent = int32_t(e);
    };
    CmRect r {};
    axis(x, width, r.x, r.width);
    axis(y, height, r.y, r.height);
    return r;
}

} // namespace tridepth

extern "C" {

int __zq3d_AMCM_CreateTracker(AmcmTracker **tracker, int width, int height, int mode)
{
    if (!tracker)
        return CM_StsNullPtr;
    *tracker = nullptr;
    if (width < 1 || height < 1)
        return CM_StsNullPtr;
    void *block = tridepth::alignedAlloc(sizeof(AmcmTracker));
    if (!block)
        return CM_StsNoMem;
    auto *t = new (block) AmcmTracker {};
    const CmSize size {width, height};
    t->mode = mode;
    // Colour modes need an image of their own to convert into; the others get a bare header. The
    // destroy call repeats this test to choose the matching release, so mode must not change in
    // between.
    t->current = colourMode(mode) ? _zq3d_cmCreateImage(size, CM_DEPTH_8U, 1)
                                  : _zq3d_cmCreateImageHeader(size, CM_DEPTH_8U, 1);
    t->previous = _zq3d_cmCreateImage(size, CM_DEPTH_8U, 1);
    t->pyramid[0] = pyramidImage(width, height);
    t->pyramid[1] = pyramidImage(width, height);
    if (!t->current || !t->previous || !t->pyramid[0] || !t->pyramid[1]) {
        __zq3d_AMCM_DestroyTracker(&t);
        return CM_StsNoMem;
    }
    std::memset(t->previous->imageData, 0, size_t(t->previous->imageSize));
    t->redetect = 1;
    // The defaults grow with the frame: 640x480 gives 31.25 and about 11.72 pixels.
    t->xThreshold = float(width) * 0.048828125f;
    t->yThreshold = float(height) * 0.024414063f;
    *tracker = t;
    return CM_OK;
}

void __zq3d_AMCM_DestroyTracker(AmcmTracker **tracker)
{
    if (!tracker || !*tracker)
        return;
    AmcmTracker *t = *tracker;
    if (colourMode(t->mode))
        _zq3d_cmReleaseImage(&t->current);
    else
        _zq3d_cmReleaseImageHeader(&t->current);
    _zq3d_cmReleaseImage(&t->previous);
    _zq3d_cmReleaseImage(&t->pyramid[0]);
    _zq3d_cmReleaseImage(&t->pyramid[1]);
    // The object was built by placement new in an aligned block, so its destructor and the freeing
    // are two separate steps.
    t->~AmcmTracker();
    tridepth::alignedFree(t);
    *tracker = nullptr;
}

// Replaces the defaults derived from the frame size. The plain matching does not use them.
void __zq3d_AMCM_SetThresholds(AmcmTracker *tracker, float x, float y)
{
    if (!tracker)
        return;
    tracker->xThreshold = x;
    tracker->yThreshold = y;
}

// direction works both ways: it brings in the direction held so far and takes the new one out.
// Without a measurement all three values stay as the caller left them.
int __zq3d_AMCM_GlobalMatching_Offsetx(AmcmTracker *tracker, const CmImage *image, int32_t *direction, int64_t *x,
                                       int64_t *y)
{
    if (!tracker || !image || !direction || !x || !y)
        return CM_StsNullPtr;
    Outcome o;
    const int r = matchFrame(tracker, image, true, *direction, o);
    if (o.measured) {
        *direction = o.measure.direction;
        *x = o.measure.x;
        *y = o.measure.y;
    }
    return r;
}

// Without a measurement x and y are 0, so the result code alone does not tell a still picture from
// a fresh detection.
int __zq3d_AMCM_GlobalMatching(AmcmTracker *tracker, const CmImage *image, int64_t *x, int64_t *y)
{
    if (!tracker || !image || !x || !y)
        return CM_StsNullPtr;
    *x = 0;
    *y = 0;
    Outcome o;
    const int r = matchFrame(tracker, image, false, 0, o);
    if (o.measured) {
        *x = o.measure.x;
        *y = o.measure.y;
    }
    return r;
}

// Writes x, y pairs cut to whole pixels, so out needs room for two values per point.
int __zq3d_AMCM_GetFeaturePoints(const AmcmTracker *tracker, int64_t *out, int64_t *count, int which)
{
    if (!tracker || !out || !count)
        return CM_StsNullPtr;
    *count = tracker->count;
    const CmPoint2f *points = which == 1 ? tracker->currentPoints : tracker->previousPoints;
    for (int64_t i = 0; i < tracker->count && i < AMCM_MAX_POINTS; ++i) {
        out[2 * i] = int64_t(points[i].x);
        out[2 * i + 1] = int64_t(points[i].y);
    }
    return CM_OK;
}

// Follows the previous points into the current frame and returns how many were found, or a
// negative error.
int CM_TrackingPoint(AmcmTracker *t)
{
    if (!t)
        return CM_StsNullPtr;
    const int n = int(std::clamp<int64_t>(t->count, 0, AMCM_MAX_POINTS));
    if (n < 1)
        return 0;
    char status[AMCM_MAX_POINTS] = {};
    const CmTermCriteria criteria {3, 10, 0.1};
    const int r = _zq3d_cmCalcOpticalFlowPyrLK(t->previous, t->current, t->pyramid[0], t->pyramid[1], t->previousPoints,
                                               t->currentPoints, n, {kHalfWindow, kHalfWindow}, kLevels, status,
                                               nullptr, criteria, int(t->flags & 7));
    if (r != CM_OK)
        return r;
    t->flags |= 1;
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        if (!status[k])
            continue;
        // Closes the gaps left by lost points: with status 1, 0, 1 the third point moves to slot 1
        // and the count becomes 2. kept never passes k, so no unread point is overwritten.
        // previousPoints is not packed, so from here on only displacement holds the right pairs.
        t->currentPoints[kept] = t->currentPoints[k];
        t->displacement[kept]
            = {t->currentPoints[k].x - t->previousPoints[k].x, t->currentPoints[k].y - t->previousPoints[k].y};
        ++kept;
    }
    t->count = kept;
    return kept;
}

// Detects in a cut-out of the current frame, adding no more points than the arrays still have room
// for.
int CM_AddPointsToTracker(AmcmTracker *t, CmRect rect, int maxCount)
{
    if (!t || !t->current || !t->current->imageData)
        return CM_StsNullPtr;
    const int room = int(std::clamp<int64_t>(AMCM_MAX_POINTS - t->count, 0, AMCM_MAX_POINTS));
    maxCount = std::min(maxCount, room);
    if (maxCount < 1 || rect.width < 1 || rect.height < 1)
        return 0;
    CmImage *crop = CM_CropImage(t->current, rect);
    if (!crop)
        return CM_StsNoMem;
    CmPoint2f found[AMCM_MAX_POINTS];
    const int n = detect(crop, found, maxCount);
    _zq3d_cmReleaseImage(&crop);
    if (n < 0)
        return n;
    // Positions found in the cut-out are relative to its corner: (12, 7) in a rect at (50, 0)
    // becomes (62, 7) in the frame.
    for (int i = 0; i < n; ++i)
        t->currentPoints[t->count + i] = {found[i].x + float(rect.x), found[i].y + float(rect.y)};
    t->count += n;
    return n;
}

} // extern "C"
