/* Corner detection and pyramidal Lucas-Kanade tracking on 8-bit single-channel images. */
#ifndef TRIDEPTH_CMFEATURES_H
#define TRIDEPTH_CMFEATURES_H

#include "CmCore.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { CM_TERMCRIT_ITER = 1, CM_TERMCRIT_EPS = 2 };
/* Tracking flags: the previous / current pyramid is already built; the current points are guesses. */
enum { CM_LKFLOW_PYR_A_READY = 1, CM_LKFLOW_PYR_B_READY = 2, CM_LKFLOW_INITIAL_GUESSES = 4 };

typedef struct CmTermCriteria
{
    int32_t type;
    int32_t maxIter;
    double epsilon;
} CmTermCriteria;

/* Up to *count corners, at least minDistance apart, whose response exceeds quality x the largest.
 *count becomes the number found. */
TRID_API int _zq3d_cmGoodFeaturesToTrack(const void *image, CmPoint2f *points, int *count, double minDistance,
                                         double quality);

/* Pyramid buffers are images or matrices of at least (width rounded up to 8) x height / 3 bytes (or
   null: the routine then builds the pyramid in its own memory). halfWindow is the half size of the
   tracking window in each direction. */
TRID_API int _zq3d_cmCalcOpticalFlowPyrLK(const void *previous, const void *current, void *previousPyramid,
                                          void *currentPyramid, const CmPoint2f *previousPoints,
                                          CmPoint2f *currentPoints, int count, CmSize halfWindow, int levels,
                                          char *status, float *error, CmTermCriteria criteria, int flags);

/* Patch of patchSize samples centred on centre, in units of 1/16384 grey level. */
TRID_API int icmGetRectSubPix_8u32f_C1R(const uint8_t *src, int srcStep, CmSize srcSize, int32_t *patch, int patchStep,
                                        CmSize patchSize, CmPoint2f centre);
/* The part of a (2 rx + 1) x (2 ry + 1) window around point inside an image, in window coordinates
   (end exclusive). */
TRID_API void icmIntersect(CmSize halfWindow, CmSize imageSize, CmPoint *start, CmPoint *end, CmPoint2f point);

#ifdef __cplusplus
}
#endif

#endif
