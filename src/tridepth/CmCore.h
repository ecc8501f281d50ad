/* Image and matrix records of the tracking routines. Both kinds start with a 32-bit word that tells
   them apart: an image holds its own record size (56), a matrix the signature 0x4242 in its upper half. */
#ifndef TRIDEPTH_CMCORE_H
#define TRIDEPTH_CMCORE_H

#include "tridepth.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    CM_DEPTH_SIGN = (int)0x80000000,
    CM_DEPTH_1U = 1,
    CM_DEPTH_8U = 8,
    CM_DEPTH_16U = 16,
    CM_DEPTH_32F = 32,
    CM_DEPTH_64F = 64
};
#define CM_DEPTH_8S ((uint32_t)0x80000008u)
#define CM_DEPTH_16S ((uint32_t)0x80000010u)
#define CM_DEPTH_32S ((uint32_t)0x80000020u)

/* Element types: bits 0-2 the sample kind, bits 3-4 the channel count less one. */
enum { CM_8U = 0, CM_8S = 1, CM_16U = 2, CM_16S = 3, CM_32S = 4, CM_32F = 5, CM_64F = 6 };
#define CM_MAKETYPE(kind, channels) ((kind) | (((channels)-1) << 3))
#define CM_MAT_MAGIC 0x42420000
#define CM_MAT_MAGIC_MASK 0xFFFF0000
#define CM_MAT_CONT_FLAG 0x200
#define CM_MAT_TYPE_MASK 31

/* Result codes of the tracking routines. */
enum {
    CM_OK = 0,
    CM_StsBadSize = -1, /* a size below its minimum */
    CM_StsNullPtr = -2,
    CM_StsNoMem = -3,
    CM_StsOutOfRange = -9,
    CM_StsBadArg = -11,
    CM_StsBadFlag = -14,
    CM_StsBadNumChannels = -102,
    CM_StsUnsupportedFormat = -104,
    CM_StsUnmatchedSizes = -105,
    CM_StsBadDepth = -108
};

typedef struct CmSize
{
    int32_t width;
    int32_t height;
} CmSize;

typedef struct CmRect
{
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} CmRect;

typedef struct CmPoint
{
    int32_t x;
    int32_t y;
} CmPoint;

typedef struct CmPoint2f
{
    float x;
    float y;
} CmPoint2f;

typedef struct CmImage
{
    int32_t nSize; /* 56 */
    int32_t nChannels;
    uint32_t depth;
    int32_t layout;
    int32_t width;
    int32_t height;
    int32_t imageSize;
    uint8_t *imageData;
    int32_t widthStep;
    uint8_t *imageDataOrigin; /* what is freed */
} CmImage;

typedef struct CmMat
{
    int32_t type;
    int32_t step; /* 0 for a single row */
    int32_t *refcount;
    uint8_t *data;
    int32_t rows;
    int32_t cols;
} CmMat;

TRID_API extern const int icmPixSize[32];
/* Element type of an image depth; -1 for a depth without one. */
TRID_API int icmDepthToType(uint32_t depth);

TRID_API CmMat *_zq3d_cmCreateMatHeader(int rows, int cols, int type);
TRID_API CmMat *_zq3d_cmInitMatHeader(CmMat *mat, int rows, int cols, int type, void *data, int step);
TRID_API int _zq3d_cmCreateData(void *record);
TRID_API CmMat *_zq3d_cmCreateMat(int rows, int cols, int type);
TRID_API void _zq3d_cmReleaseMat(CmMat **mat);

TRID_API CmImage *_zq3d_cmInitImageHeader(CmImage *image, CmSize size, uint32_t depth, int channels, int layout,
                                          int alignment);
TRID_API CmImage *_zq3d_cmCreateImageHeader(CmSize size, uint32_t depth, int channels);
TRID_API CmImage *_zq3d_cmCreateImage(CmSize size, uint32_t depth, int channels);
TRID_API void _zq3d_cmReleaseImage(CmImage **image);
TRID_API void _zq3d_cmReleaseImageHeader(CmImage **image);
TRID_API CmSize _zq3d_cmGetSize(const void *record);
/* A matrix answers itself; an image fills header as a matrix view of its pixels. */
TRID_API CmMat *_zq3d_cmGetMat(const void *record, CmMat *header);

/* A header around caller pixels (8-bit samples); freeing it leaves the pixels alone. */
TRID_API CmImage *CM_RenderImage(uint8_t *pixels, int width, int height, int stride, int channels);
TRID_API void CM_FreeImage(CmImage **image);
/* A new image holding a copy of rect of image (8-bit); null when the rectangle leaves the image. */
TRID_API CmImage *CM_CropImage(const CmImage *image, CmRect rect);
/* Packed 24-bit colour to grey: mode 1 weighs the first byte as red, mode 2 as blue. */
TRID_API int CM_RGB24ToGrey(const CmImage *src, CmImage *dst, int mode);
TRID_API int CM_YUVPlanarToGrey(CmImage *dst, const uint8_t *plane, int64_t stride, int width, int height);

#ifdef __cplusplus
}
#endif

#endif
