/*
 * libTriDepth: turns a stream of planar I420 frames into stereo pairs or red-cyan anaglyph frames.
 *
 * Contract
 * - Plain C functions; every call runs to completion on the caller's thread and the library never
 *   starts a thread. One engine (and every unit it owns) is used by one thread at a time.
 * - Units are records taken from a pool handle passed by their creator: a null pool means the system
 *   heap, otherwise a block manager (see TdMem.h). Release functions take the address of the caller's
 *   pointer.
 * - Results are integer codes, never exceptions or logs.
 * - Memory handed out by a pool is only 8-byte aligned.
 */
#ifndef TRIDEPTH_H
#define TRIDEPTH_H

#include <stdint.h>

#if defined(__GNUC__)
#define TRID_API __attribute__((visibility("default")))
#else
#define TRID_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Pixel array format codes of TriDImage. */
enum {
    TRID_FMT_DEPTH = 0, /* 8-bit map, one byte per sample (the engine's depth maps) */
    TRID_FMT_RGB24 = 1,
    TRID_FMT_BGR24 = 2,
    TRID_FMT_YUV444_PACKED = 20,
    TRID_FMT_YUYV = 21, /* packed 4:2:2, bytes Y0 U Y1 V */
    TRID_FMT_I420 = 30, /* planar I420, the only format of the Ex functions */
    TRID_FMT_DEPTH8 = 40, /* 8-bit map handed to the depth unit */
    TRID_FMT_I420_DEPTH_INPUT = 80 /* planar I420 as the depth unit reads it */
};

/* Image descriptor. Planar formats use lStride/pPlane (Y, U, V; the fourth entry is unused);
   packed formats and 8-bit maps use chunky.lLineBytes (row stride in bytes) and chunky.pPixel. */
typedef struct TriDImage
{
    int64_t lWidth;
    int64_t lHeight;
    int64_t lPixelArrayFormat;
    union {
        struct
        {
            int64_t lStride[4];
            uint8_t *pPlane[4];
        } planar;
        struct
        {
            int64_t lLineBytes;
            uint8_t *pPixel;
        } chunky;
    } pixelArray;
} TriDImage;

#ifdef __cplusplus
}
#endif

#endif /* TRIDEPTH_H */
