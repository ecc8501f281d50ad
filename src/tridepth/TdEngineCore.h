/* Engine core: a two-frame buffer, the depth stage, the motion, stereo and red-cyan units, and the
   generator of the selected profile that turns the buffered frames into a left and a right frame.
   Beside it, the two-record time-stamp queue of the engine handle. */
#ifndef TRIDEPTH_TDENGINECORE_H
#define TRIDEPTH_TDENGINECORE_H

#include "TdDepth.h"
#include "TdMem.h"
#include "TdMotion.h"
#include "TdRedCyan.h"
#include "TdStereo.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TdFrameBuffer
{
    uint8_t *planes[2][3];
    int32_t width;
    int32_t height;
    int64_t strides[3];
    int32_t readIndex; /* -1 while empty */
    int32_t writeIndex;
    void *pool;
} TdFrameBuffer;

typedef struct TdDepthStage
{
    MySubPool *subPool;
    void *pool;
    int32_t width;
    int32_t height;
    int32_t depthWidth;
    int32_t depthHeight;
    uint8_t *maps[2];
    uint8_t *output;
    int32_t ages[2];
    int32_t older;
    int32_t newer;
    int32_t step; /* how far the fade from the older map to the newer one has gone */
    A3DUnit *unit;
} TdDepthStage;

typedef struct TdTimeStamps
{
    void *pool;
    uint8_t *slots[2];
    int32_t size;
    int32_t readIndex;
    int32_t writeIndex;
    int32_t count;
} TdTimeStamps;

typedef struct TdEngineCore TdEngineCore;
typedef int (*TdGenerator)(TdEngineCore *core, uint8_t *const left[3], const int64_t leftStrides[3],
                           uint8_t *const right[3], const int64_t rightStrides[3]);

struct TdEngineCore
{
    MySubPool *subPool;
    void *pool;
    TdFrameBuffer *frames;
    TdDepthStage *depth;
    TdMotion *motion;
    RedCyanBuf *redCyan;
    TdStereo *stereo;
    int32_t depthFlag; /* 0 none, 1 depth, 2 depth as fall-back */
    int32_t motionFlag;
    int32_t thirdFlag;
    TdGenerator generator;
    int32_t lastInputType;
    int32_t previousRatio;
    int32_t ratio;
    int32_t direction;
    int64_t motionX;
    int64_t motionY;
    int32_t maxShift;
    int32_t offset;
    int32_t threadCount;
};

/* Frame buffer. */
TRID_API int64_t zqTriDvVBMemSize(int64_t width, int64_t height, int64_t frames);
TRID_API TdFrameBuffer *zqTriDvVBCreate(void *pool, int64_t width, int64_t height, int64_t frames);
TRID_API int zqTriDvVBAdd(TdFrameBuffer *buffer, uint8_t *const planes[3], const int64_t strides[3]);
/* which 0 = the newest frame, -1 = the one before: 2, 1 while fewer than two frames arrived, -1 for
   another which. */
TRID_API int zqTriDvVBVideo(TdFrameBuffer *buffer, uint8_t *planes[3], int64_t strides[3], int which);
TRID_API int64_t zqTriDvVBWidth(const TdFrameBuffer *buffer);
TRID_API int64_t zqTriDvVBHeight(const TdFrameBuffer *buffer);
TRID_API void zqTriDvVBReset(TdFrameBuffer *buffer);
TRID_API void zqTriDvVBFlush(TdFrameBuffer *buffer);
TRID_API void zqTriDvVBRelease(TdFrameBuffer **buffer);

/* Depth stage. */
TRID_API int64_t zqTriDvDMemSize(int64_t width, int64_t height);
TRID_API TdDepthStage *zqTriDvDCreate(void *pool, int64_t width, int64_t height);
TRID_API int zqTriDvDAdd(TdDepthStage *stage, uint8_t *const planes[3], const int64_t strides[3]);
TRID_API uint8_t *zqTriDvDDepth(TdDepthStage *stage);
TRID_API int zqTriDvDSize(const TdDepthStage *stage, int64_t *width, int64_t *height, int64_t *stride);
TRID_API void zqTriDvDReset(TdDepthStage *stage);
TRID_API void zqTriDvDRelease(TdDepthStage **stage);

/* Time-stamp queue: two records; a record added while two are queued is dropped. */
TRID_API int64_t zqTriDvTSMemSize(int64_t size);
TRID_API TdTimeStamps *zqTriDvTSCreate(void *pool, int64_t size);
TRID_API int zqTriDvTSAdd(TdTimeStamps *queue, const void *record);
/* 1 with the oldest record copied into out (when out is given), 0 when empty. */
TRID_API int zqTriDvTSGet(TdTimeStamps *queue, void *out);
TRID_API void zqTriDvTSClear(TdTimeStamps *queue);
TRID_API void zqTriDvTSRelease(TdTimeStamps **queue);

/* Engine core. */
TRID_API int64_t zqTriDvEMemSize(int64_t width, int64_t height);
TRID_API TdEngineCore *zqTriDvECreate(void *pool, int64_t width, int64_t height);
TRID_API void zqTriDvERelease(TdEngineCore **core);
/* 1 accepted, 0 for a type other than 0, 1, 2 (or planes that cannot be read). */
TRID_API int zqTriDvEAdd(TdEngineCore *core, uint8_t *const planes[3], const int64_t strides[3], int64_t type);
/* 2 with the pair written, 1 while fewer than two frames arrived, -1 on failure. */
TRID_API int zqTriDvEGet(TdEngineCore *core, uint8_t *const left[3], const int64_t leftStrides[3],
                         uint8_t *const right[3], const int64_t rightStrides[3]);
TRID_API int zqTriDvEGetRedCyanBGR(TdEngineCore *core, uint8_t *out, int64_t outStride);
TRID_API int zqTriDvEGetRedCyanI420(TdEngineCore *core, uint8_t *const out[3], const int64_t outStrides[3]);
TRID_API void zqTriDvEProfileSet(TdEngineCore *core, int64_t profile);
TRID_API int64_t zqTriDvEProfile(const TdEngineCore *core);
TRID_API void zqTriDvERatioSet(TdEngineCore *core, int64_t ratio);
TRID_API int64_t zqTriDvERatio(const TdEngineCore *core);
TRID_API void zqTriDvEOffsetSet(TdEngineCore *core, int64_t value);
TRID_API int64_t zqTriDvEOffset(const TdEngineCore *core);
TRID_API int zqTriDvETrimSize(const TdEngineCore *core, int64_t *left, int64_t *right);
TRID_API void zqTriDvEFlush(TdEngineCore *core);
TRID_API void zqTriDvEReset(TdEngineCore *core);
TRID_API int zqTriDvEThreadNumSet(TdEngineCore *core, int64_t count);
TRID_API int64_t zqTriDvEThreadNum(const TdEngineCore *core);
/* Accelerator entries: no accelerator exists here, so they refuse or do nothing. */
TRID_API int zqTriDvEAddForGPU(TdEngineCore *core, int64_t processingMode);
TRID_API int zqTriDvEGetForGPU(TdEngineCore *core);
TRID_API int zqTriDvEAddForCUDA(TdEngineCore *core);
TRID_API int zqTriDvEGetForCUDA(TdEngineCore *core);
TRID_API void *zqTriDvECUDACreateEngine(int64_t width, int64_t height);
TRID_API void zqTriDvECUDASetSurfaces(void *engine, void *a, void *b, void *c);

/* The trapezoid warp: rows magnified towards the top, by maxShift pixels at most, offset columns cut. */
TRID_API void trapezoid(uint8_t *const src[3], const int64_t srcStrides[3], uint8_t *const dst[3],
                        const int64_t dstStrides[3], int64_t width, int64_t height, int64_t maxShift, int64_t offset);
TRID_API void trapezoid_Single(const uint8_t *src, int64_t srcStride, uint8_t *dst, int64_t dstStride, int64_t width,
                               int64_t height, int64_t maxShift, int64_t offset);
/* count outputs from a position starting at the 16.16 fraction start and advancing by step. */
TRID_API void trapezoidLine(const uint8_t *src, uint8_t *dst, uint32_t step, uint32_t start, int64_t count);

#ifdef __cplusplus
}

namespace tridepth {

// One step of the depth ratio's tuning from the measured motion; the count of steps without motion is
// shared by all engines of the process.
void tuneRatio(TdEngineCore *core);
void resetMotionlessCount();
// The two blend weights (of 65536) of the depth fade for an older map of age a at step t.
void fadeWeights(int32_t age, int32_t step, int64_t &older, int64_t &newer);
// The engine core a handle drives (null without one).
TdEngineCore *handleEngine(TriDHandle *handle);

} // namespace tridepth
#endif

#endif
