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

/* The engine handle. */
typedef struct TriDHandle TriDHandle;

/* What ZQ_TriD_SetInfo receives: the size of the caller's time-stamp record and the frame size. */
typedef struct TriDInfo
{
    int32_t tsSize;
    int64_t width;
    int64_t height;
} TriDInfo;

typedef struct TriDVersion
{
    int64_t major;
    int64_t minor;
    int64_t release;
    int64_t build;
    const char *version;
    const char *date;
    const char *notice;
} TriDVersion;

TRID_API extern const TriDVersion g_zqTriDv_Version;

/*
 * Results: creation and configuration answer 0 for success, 2 for a bad argument or a failure, 4 for a
 * failed ZQ_TriD_SetInfo. Output calls answer 2 when a frame was delivered, 1 when more input is needed
 * first, 0 when nothing is left after a flush, -1 for a bad argument or a failure (nothing changes
 * then, so the call can be repeated).
 *
 * Frames are planar I420 (format 30) of the engine's size, given as three plane pointers (Y, U, V) and
 * three strides in bytes; width and height are even and lie in 10..16000.
 *
 * Rhythm: after the first input an output call answers 1; after the second it delivers the first pair,
 * and from then on each input allows one output. At the end call ZQ_TriD_Flush, then output calls until
 * they answer 0. Every delivered frame carries the time-stamp record of its input, in order, whether or
 * not the caller asks for it.
 */

/* Caller-memory mode: a block of ZQ_TriD_WholeMemSize bytes, any alignment, that the caller frees
   after ZQ_TriD_ReleaseEngine. */
TRID_API int64_t ZQ_TriD_WholeMemSize(int64_t tsSize, int64_t width, int64_t height);
TRID_API TriDHandle *ZQ_TriD_CreateEngine(void *memory, int64_t tsSize, int64_t width, int64_t height);
/* Self-allocating mode: ZQ_TriD_Init, then ZQ_TriD_SetInfo (again whenever the frame size changes). A
   refused ZQ_TriD_SetInfo leaves the engine the handle had. */
TRID_API int ZQ_TriD_Init(TriDHandle **handle);
TRID_API int ZQ_TriD_SetInfo(TriDHandle *handle, TriDInfo info);
/* Releases the engine (and, in self-allocating mode, the handle). The caller's pointer is left as it was:
   do not use it again. */
TRID_API void ZQ_TriD_ReleaseEngine(TriDHandle **handle);
/* Forgets the buffered frames, their time stamps and the depth maps; settings stay. */
TRID_API int ZQ_TriD_Reset(TriDHandle *handle);
TRID_API int ZQ_TriD_Flush(TriDHandle *handle);

TRID_API void ZQ_TriD_SetDepthRatio(TriDHandle *handle, uint32_t ratio);
TRID_API int64_t ZQ_TriD_GetDepthRatio(TriDHandle *handle);
/* Generator profiles 0..4 (larger values select 4, which reads back as 3). */
TRID_API void ZQ_TriD_SetAlgo(TriDHandle *handle, int64_t profile);
TRID_API int64_t ZQ_TriD_GetAlgo(TriDHandle *handle);
/* Black border on the right of both eyes: width x min(value, 100) x 10 / 10000 pixels. */
TRID_API void ZQ_TriD_SetOffset(TriDHandle *handle, uint32_t value);
TRID_API int64_t ZQ_TriD_GetOffset(TriDHandle *handle);
TRID_API int ZQ_TriD_SetThreadNum(TriDHandle *handle, int64_t count);
TRID_API int64_t ZQ_TriD_GetThreadNum(TriDHandle *handle);
/* The borders view synthesis leaves invalid. Note the order: right first, then left. */
TRID_API int ZQ_TriD_GetPruneSize(TriDHandle *handle, int64_t *rightWidth, int64_t *leftWidth);
/* Modes 0 and 1 process frames; 2 and above select accelerators that do not exist here and produce
   nothing. */
TRID_API int ZQ_TriD_SetGPUInfo(TriDHandle *handle, int64_t mode);
TRID_API int ZQ_TriD_SetD3DSurfaces(TriDHandle *handle, void *surface1, int64_t value1, void *surface2, int64_t value2,
                                    void *surface3, int64_t value3);
TRID_API const TriDVersion *ZQ_TriD_GetVersion(void);

/* type 0: a frame; 1: a frame on which depth is also estimated; 2: passed through to both eyes. The
   time-stamp record (tsSize bytes; may be null only when tsSize is 0) is copied. */
TRID_API int ZQ_TriD_InputFrame(TriDHandle *handle, const void *tsRecord, int64_t type, uint8_t *const planes[3],
                                const int64_t strides[3]);
TRID_API int ZQ_TriD_InputFrameEx(TriDHandle *handle, const TriDImage *image, const void *tsRecord, int64_t type);
TRID_API int ZQ_TriD_OutputFrames(TriDHandle *handle, void *tsOut, uint8_t *const leftPlanes[3],
                                  const int64_t leftStrides[3], uint8_t *const rightPlanes[3],
                                  const int64_t rightStrides[3]);
TRID_API int ZQ_TriD_OutputFramesEx(TriDHandle *handle, TriDImage *left, TriDImage *right, void *tsOut);
/* Red from the left eye, green and blue from the right: packed B, G, R rows bgrStride bytes apart, or I420. */
TRID_API int ZQ_TriD_OutputAngRedCyan_BGR(TriDHandle *handle, uint8_t *bgr, int64_t bgrStride, void *tsOut);
TRID_API int ZQ_TriD_OutputAngRedCyan_I420(TriDHandle *handle, uint8_t *const planes[3], const int64_t strides[3],
                                           void *tsOut);

/* The two function tables, for callers that bind the library by two symbol look-ups. */
typedef struct TriDInterface
{
    int64_t (*WholeMemSize)(int64_t, int64_t, int64_t);
    TriDHandle *(*CreateEngine)(void *, int64_t, int64_t, int64_t);
    void (*ReleaseEngine)(TriDHandle **);
    int (*Reset)(TriDHandle *);
    int (*GetPruneSize)(TriDHandle *, int64_t *, int64_t *);
    void (*SetOffset)(TriDHandle *, uint32_t);
    int64_t (*GetOffset)(TriDHandle *);
    int (*InputFrame)(TriDHandle *, const void *, int64_t, uint8_t *const[3], const int64_t[3]);
    int (*OutputFrames)(TriDHandle *, void *, uint8_t *const[3], const int64_t[3], uint8_t *const[3], const int64_t[3]);
    int (*OutputAngRedCyan_BGR)(TriDHandle *, uint8_t *, int64_t, void *);
    int (*OutputAngRedCyan_I420)(TriDHandle *, uint8_t *const[3], const int64_t[3], void *);
} TriDInterface;

typedef struct TriDHideInterface
{
    int (*Flush)(TriDHandle *);
    const TriDVersion *(*GetVersion)(void);
    void (*SetDepthRatio)(TriDHandle *, uint32_t);
    int64_t (*GetDepthRatio)(TriDHandle *);
    int (*Init)(TriDHandle **);
    int (*SetInfo)(TriDHandle *, TriDInfo);
    int64_t (*GetAlgo)(TriDHandle *);
    void (*SetAlgo)(TriDHandle *, int64_t);
} TriDHideInterface;

/* Fill the table and answer 1; 0 for a null table. */
TRID_API int GetZqTriDInterface(TriDInterface *table);
TRID_API int GetZqTriDHideInterface(TriDHideInterface *table);

#ifdef __cplusplus
}
#endif

#endif /* TRIDEPTH_H */
