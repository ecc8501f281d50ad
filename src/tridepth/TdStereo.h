/* Stereo view synthesis: the second eye's view from one frame and a depth map of one 8-bit sample per
   9 x 9 pixels, by shifting every row through a piecewise-linear mapping built from the depth row. */
#ifndef TRIDEPTH_TDSTEREO_H
#define TRIDEPTH_TDSTEREO_H

#include "tridepth.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One linear piece of a row mapping; positions in 1/256 pixel. */
typedef struct TdStereoSeg
{
    int32_t src; /* source position */
    int32_t out; /* output position */
    int32_t step; /* source step per output pixel */
} TdStereoSeg;

typedef struct TdStereo
{
    void *pool;
    int64_t width;
    int64_t height;
    TdStereoSeg *segments; /* 12 bytes per pixel of width */
    uint8_t *row; /* one byte per pixel of width */
    int32_t shift[256]; /* 1/256 pixel */
    float shiftF[256]; /* pixels */
    int32_t pupil;
    int32_t zeroPlane;
    int32_t farPlane;
    int32_t nearPlane;
    int32_t outDenominator;
    int32_t ratio4; /* four times the depth ratio last set */
    int64_t aspect;
    int64_t offset;
} TdStereo;

TRID_API int64_t TdStereoMemSize(int64_t width, int64_t height);
TRID_API TdStereo *TdStereoCreate(void *pool, int64_t width, int64_t height);
TRID_API void TdStereoRelease(TdStereo **unit);
/* 0 ok; 2 for a null argument, differing formats or sizes, a depth map that is not a ninth of the frame,
   or a plane or stride that cannot hold the size; 4 when the buffers cannot grow for a wider frame
   (the unit then keeps its old buffers). */
TRID_API int TdStereopsis(TdStereo *unit, const TriDImage *frame, const TriDImage *depth, TriDImage *out);
TRID_API int TdStereoTrim(const TdStereo *unit, int64_t *left, int64_t *right);

TRID_API int64_t TdStereoAspect(const TdStereo *unit);
TRID_API void TdStereoAspectSet(TdStereo *unit, int64_t aspect);
TRID_API int64_t TdStereoPupilDist(const TdStereo *unit);
TRID_API void TdStereoPupilDistSet(TdStereo *unit, int64_t value);
TRID_API int64_t TdStereoDepthRatio(const TdStereo *unit);
TRID_API void TdStereoDepthRatioSet(TdStereo *unit, int64_t ratio);
TRID_API int64_t TdStereoOffset(const TdStereo *unit);
TRID_API void TdStereoOffsetSet(TdStereo *unit, int64_t offset);
TRID_API int64_t TdStereoOutDenominator(const TdStereo *unit);
TRID_API void TdStereoOutDenominatorSet(TdStereo *unit, int64_t denominator);
TRID_API const float *TdStereoGetFloatMapTable(const TdStereo *unit);

/* Row building blocks. SplitLine1_i420 writes at most n + 2 segments and answers their count. */
TRID_API int SplitLine1_i420(TdStereoSeg *segments, const uint8_t *depthRow, int n, const int32_t *table);
TRID_API void MapLinesGray(const TdStereoSeg *segments, int count, const uint8_t *src, uint8_t *dst, int width,
                           int fill);
TRID_API void MapLinesGray_4(const TdStereoSeg *segments, int count, const uint8_t *src, uint8_t *dst, int width);

#ifdef __cplusplus
}

namespace tridepth {

// The fast form of MapLinesGray used for I420 planes: the same result, computed through a scratch row
// of width source positions; wide allows the eight-sample path on processors that have it.
void mapLinePlanar(const TdStereoSeg *segments, int count, const uint8_t *src, uint8_t *dst, int width, int fill,
                   int32_t *scratch, bool wide);

} // namespace tridepth
#endif

#endif
