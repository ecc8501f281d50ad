/* Separable 3 x 3 filters that run over an image in successive horizontal strips: the state keeps
   the last rows in a ring, so strips of any height give the same result as one pass. Samples beyond an
   edge take the edge sample's value. */
#ifndef TRIDEPTH_CMFILTER_H
#define TRIDEPTH_CMFILTER_H

#include "CmCore.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Element type codes of the filter set-up. */
enum { ICM_8U = 1, ICM_16S = 4, ICM_32S = 7, ICM_32F = 9 };
/* Set-up flag: the kernels are plain sums (box filter); the kernel argument is not read. */
enum { ICM_FILTER_BOX = 1 };

typedef struct IcmFilterState IcmFilterState;

/* kernel: kernelSize.width row taps, then kernelSize.height column taps (int32, or float for ICM_32F). */
TRID_API int __zq3d_icmFilterInitAlloc(int maxWidth, int type, int channels, CmSize kernelSize, CmPoint anchor,
                                       const void *kernel, int flags, IcmFilterState **state);
TRID_API int __zq3d_icmSobelInitAlloc(int maxWidth, int type, int aperture, int xOrder, int yOrder,
                                      IcmFilterState **state);
TRID_API int __zq3d_icmBlurInitAlloc(int maxWidth, int type, int channels, CmSize size, IcmFilterState **state);
TRID_API int __zq3d_icmFilterFree(IcmFilterState **state);
/* Kernel taps of a derivative of the given order; aperture -1 is Scharr's. Answers the tap count. */
TRID_API int icmCalcKer(int32_t *kernel, int order, int aperture);

/* Feed input rows [firstRow, firstRow + rows) of an image of size roi (src and dst point at row 0 of
   the whole images) and write every output row whose neighbourhood is complete; the last row is
   written when the strip that ends the image arrives. Strips must follow each other from row 0.
   Answers the number of output rows written so far, or a negative code. */
TRID_API int __zq3d_icmSobel_8u16s_C1R(const uint8_t *src, int srcStep, int16_t *dst, int dstStep, CmSize roi,
                                       int firstRow, int rows, IcmFilterState *state);
TRID_API int __zq3d_icmBlur_32s_CnR(const int32_t *src, int srcStep, int32_t *dst, int dstStep, CmSize roi,
                                    int firstRow, int rows, IcmFilterState *state);

#ifdef __cplusplus
}
#endif

#endif
