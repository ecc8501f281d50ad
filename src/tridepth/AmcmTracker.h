/* Global motion tracker: follows up to 16 corner points from frame to frame and reports the mean
   displacement and a majority direction of the horizontal motion. */
#ifndef TRIDEPTH_AMCMTRACKER_H
#define TRIDEPTH_AMCMTRACKER_H

#include "CmCore.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    AMCM_MAX_POINTS = 16,
    AMCM_MODE_RGB24 = 1, /* packed colour, first byte red */
    AMCM_MODE_BGR24 = 2, /* packed colour, first byte blue */
    AMCM_MODE_GREY = 4,
    AMCM_MODE_GREY8 = 8
};

typedef struct AmcmTracker
{
    CmImage *current; /* a header around the caller's pixels in the grey modes */
    CmImage *previous;
    CmImage *pyramid[2];
    CmPoint2f displacement[AMCM_MAX_POINTS];
    CmPoint2f previousPoints[AMCM_MAX_POINTS];
    CmPoint2f currentPoints[AMCM_MAX_POINTS];
    int64_t count;
    int64_t mode;
    int64_t flags; /* bit 0: the previous frame's pyramid is built */
    int64_t framesSinceDetection;
    int64_t redetect;
    float xThreshold;
    float yThreshold;
} AmcmTracker;

/* 0, -2 for a null out-pointer or a size below 1, -3 when memory runs out. */
TRID_API int __zq3d_AMCM_CreateTracker(AmcmTracker **tracker, int width, int height, int mode);
TRID_API void __zq3d_AMCM_DestroyTracker(AmcmTracker **tracker);
TRID_API void __zq3d_AMCM_SetThresholds(AmcmTracker *tracker, float x, float y);
/* One frame: 0 ok, -2 null argument, -104 unsupported mode, -105 image of another size or kind; other
   negative codes come from detection or tracking. direction, x and y are written only on a frame that
   measures motion (x and y in pixels of the tracker's image). */
TRID_API int __zq3d_AMCM_GlobalMatching_Offsetx(AmcmTracker *tracker, const CmImage *image, int32_t *direction,
                                                int64_t *x, int64_t *y);
/* The same without thresholds or direction; x and y are cleared first. */
TRID_API int __zq3d_AMCM_GlobalMatching(AmcmTracker *tracker, const CmImage *image, int64_t *x, int64_t *y);
/* Points as pairs of 64-bit integers: which 1 the current points, any other value the previous ones. */
TRID_API int __zq3d_AMCM_GetFeaturePoints(const AmcmTracker *tracker, int64_t *out, int64_t *count, int which);

/* Steps of a frame: track the previous points into the current image and keep the ones found (answers
   how many, or a negative code); detect corners inside rect of the current image and append up to
   maxCount of them (answers how many were added). */
TRID_API int CM_TrackingPoint(AmcmTracker *tracker);
TRID_API int CM_AddPointsToTracker(AmcmTracker *tracker, CmRect rect, int maxCount);

#ifdef __cplusplus
}

namespace tridepth {

struct AmcmMeasure
{
    int32_t direction;
    int64_t x;
    int64_t y;
};

// The motion of one frame from the displacements of the points that survived tracking.
AmcmMeasure amcmMeasureOffsetx(const CmPoint2f *displacement, int n, int32_t held, float xThreshold, float yThreshold);
AmcmMeasure amcmMeasurePlain(const CmPoint2f *displacement, int n);
// Where new points are sought: the part of the image the motion brings in, at least a third and at
// most two thirds of each side.
CmRect amcmReplenishRect(int64_t x, int64_t y, int width, int height);
// One frame of the direction-measuring entry; measured tells whether m holds a new measurement.
int amcmMatchOffsetx(AmcmTracker *tracker, const CmImage *image, int32_t held, bool &measured, AmcmMeasure &m);

} // namespace tridepth
#endif

#endif
