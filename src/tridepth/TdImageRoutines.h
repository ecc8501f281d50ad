/* Plane and frame routines on 8-bit samples. Strides are in bytes; nothing is allocated.
   Each answers 0, or 2 for a null pointer or a size or stride that would reach outside a row. */
#ifndef TRIDEPTH_TDIMAGEROUTINES_H
#define TRIDEPTH_TDIMAGEROUTINES_H

#include "tridepth.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Takes source sizes; dst needs half of each, rounded down. */
TRID_API int matrix_sample2(uint8_t *dst, int64_t dstStride, const uint8_t *src, int64_t width, int64_t height,
                            int64_t srcStride);
/* Takes output sizes, after both strides. src needs no alignment. */
TRID_API int matrix_sample2_fast(uint8_t *dst, int64_t dstStride, const uint8_t *src, int64_t srcStride,
                                 int64_t outWidth, int64_t outHeight);
/* The destination planes need half the frame size once width and height are cut to multiples of
   four. */
TRID_API int I420_sample2(uint8_t *const dstPlanes[3], const int64_t dstStrides[3], uint8_t *const srcPlanes[3],
                          int64_t width, int64_t height, const int64_t srcStrides[3]);
/* To halve channel n, pass both pointers already moved on by n bytes. */
TRID_API int matrix_sample2c(uint8_t *dst, int64_t dstStride, const uint8_t *src, int64_t width, int64_t height,
                             int64_t srcStride, int64_t channels);
/* index counts from 0 and must be below channels. */
TRID_API int tdImageMoveC(TriDImage *dst, const TriDImage *src, int64_t index, int64_t channels);
TRID_API int copyColor(uint8_t *const dstPlanes[3], int64_t width, int64_t height, const int64_t dstStrides[3],
                       uint8_t *const srcPlanes[3], const int64_t srcStrides[3]);
/* left and right are in luma pixels; 0 or less leaves that side as it is. */
TRID_API int fill_black(uint8_t *const planes[3], int64_t width, int64_t height, const int64_t strides[3], int64_t left,
                        int64_t right);
/* dstStride is free here, but must be the width's three bytes per pixel padded to 32 if the result
   goes to convertYUV444ToYUV420. */
TRID_API int convertYUV420ToYUV444(uint8_t *dst, int64_t width, int64_t height, int64_t dstStride,
                                   uint8_t *const srcPlanes[3], const int64_t srcStrides[3]);
/* left and right count only when mode is not 0. */
TRID_API int convertYUV444ToYUV420(uint8_t *const dstPlanes[3], const int64_t dstStrides[3], const uint8_t *src,
                                   int64_t width, int64_t height, int64_t mode, int64_t left, int64_t right);
TRID_API int convertI420ToYUV422L(uint8_t *dst, int64_t width, int64_t height, int64_t dstStride,
                                  uint8_t *const srcPlanes[3], const int64_t srcStrides[3]);
/* Chroma is averaged over each pair of rows. */
TRID_API int convertYUV422LToI420(uint8_t *const dstPlanes[3], int64_t width, int64_t height,
                                  const int64_t dstStrides[3], const uint8_t *src, int64_t srcStride);
/* Fails with 2 when the borders leave no column. */
TRID_API int trimI420(uint8_t *const dstPlanes[3], int64_t width, int64_t height, const int64_t dstStrides[3],
                      uint8_t *const srcPlanes[3], const int64_t srcStrides[3], int64_t left, int64_t right);

#ifdef __cplusplus
}
#endif

#endif
