// The exported interface: the engine handle, the input/output rhythm, and the two function tables.

#include "tridepth.h"

#include "TdEngineCore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// One engine with its stamp queue and the pool that both are made in. The output calls are steered
// by outputTaken, flushing and queued, which the input, flush and reset calls change.
struct TriDHandle
{
    int64_t mode; // 0: made in caller memory; 1: made on the heap
    void *pool;
    MySubPool *subPool;
    TdEngineCore *engine;
    TdTimeStamps *timeStamps;
    int32_t processingMode; // 0 processes frames; 2 and 3 name accelerators that do not exist here
    // 1 once a frame has been delivered; the next accepted input or a reset sets it back to 0.
    // Outside a flush it limits the caller to one output per input.
    int64_t outputTaken;
    // 1 from a flush until the next accepted input or a reset.
    int64_t flushing;
    int32_t queued; // frames accepted and not yet delivered, 0..2
};

const TriDVersion g_zqTriDv_Version = {1, 0, 0, 1, "1.0.0.1", "02/18/2011", "libTriDepth 2D-to-3D video engine"};

namespace {

// Upper limit of tsSize, 1048576, for both ways of making an engine.
constexpr int64_t kMaxTimeStamp = 1 << 20;

// As odd sizes are refused, the smallest side that passes is 10.
bool sizeOk(int64_t width, int64_t height)
{
    // The frame buffer holds even sizes only; odd ones are refused rather than cut.
    return width >= 9 && width <= 16000 && height >= 9 && height <= 16000 && !(width & 1) && !(height & 1);
}

// Answers 0 while the handle has no engine, as after ZQ_TriD_Init.
int64_t engineWidth(const TriDHandle *h)
{
    return h && h->engine ? zqTriDvVBWidth(h->engine->frames) : 0;
}

int64_t engineHeight(const TriDHandle *h)
{
    return h && h->engine ? zqTriDvVBHeight(h->engine->frames) : 0;
}

bool planesOk(uint8_t *const planes[3], const int64_t strides[3], int64_t width)
{
    return planes && strides && planes[0] && planes[1] && planes[2] && strides[0] >= width && strides[1] >= width / 2
        && strides[2] >= width / 2;
}

// Takes the pointers by reference, so that the handle's own fields are the ones cleared.
void releaseParts(TdEngineCore *&engine, TdTimeStamps *&queue, MySubPool *&subPool)
{
    // The engine's tracker lives on the heap, so the engine is released before its memory goes.
    zqTriDvERelease(&engine);
    zqTriDvTSRelease(&queue);
    if (subPool)
        myMemMgrDestroy(&subPool);
    // myMemMgrDestroy does not clear the caller's pointer; left in place, a second release would
    // free the pool again.
    subPool = nullptr;
}

// The gate common to the output calls: whether a frame is due, then the frame, then its time stamp.
template<typename Produce> int deliver(TriDHandle *h, void *tsOut, Produce produce)
{
    // Outside a flush a frame is due only with two queued. After input A the answer is 1; after
    // input B a frame is delivered and queued falls to 1; another call answers 1 until input C. A
    // flush then gives out the last frame, and after it the answer is 0.
    if (h->flushing) {
        if (h->queued < 1)
            return 0;
    } else if (h->outputTaken || h->queued < 2) {
        return 1;
    }
    const int r = produce();
    // On any other answer queued, outputTaken and the stamp queue stay as they were, so the gate
    // lets the caller try again.
    if (r != 2)
        return r;
    // The stamp leaves the queue with its frame even when the caller does not take it, so that the
    // next frame gets its own stamp.
    zqTriDvTSGet(h->timeStamps, tsOut);
    h->queued = std::max(0, h->queued - 1);
    h->outputTaken = 1;
    return 2;
}

} // namespace

namespace tridepth {

TdEngineCore *handleEngine(TriDHandle *handle)
{
    return handle ? handle->engine : nullptr;
}

} // namespace tridepth

extern "C" {

// The size of the memory that ZQ_TriD_CreateEngine needs. The extras shrink from layer to layer,
// 10248 here, 9736 for the outer manager and 9224 for the sub pool, which leaves room for
// alignment, block headers and the handle. Change them together.
int64_t ZQ_TriD_WholeMemSize(int64_t tsSize, int64_t width, int64_t height)
{
    return zqTriDvEMemSize(width, height) + zqTriDvTSMemSize(tsSize) + 10248;
}

// Builds everything inside the caller's memory: a manager over it, a sub pool in that, and in the
// sub pool the handle, the engine and the stamp queue. The memory must stay valid until the engine
// is released, and remains the caller's.
TriDHandle *ZQ_TriD_CreateEngine(void *memory, int64_t tsSize, int64_t width, int64_t height)
{
    if (!memory || !sizeOk(width, height) || tsSize < 0 || tsSize > kMaxTimeStamp)
        return nullptr;
    const int64_t parts = zqTriDvEMemSize(width, height) + zqTriDvTSMemSize(tsSize);
    void *manager = ZQ_TriD_MMemMgrCreate(memory, parts + 9736);
    MySubPool *sub = manager ? myMemMgrCreate(manager, parts + 9224) : nullptr;
    void *pool = myMemMgrHandle(sub);
    auto *h = pool ? static_cast<TriDHandle *>(ZQ_TriD_MMemAlloc(pool, sizeof(TriDHandle))) : nullptr;
    if (!h) {
        // sub may be null here, which myMemMgrDestroy accepts.
        myMemMgrDestroy(&sub);
        return nullptr;
    }
    std::memset(h, 0, sizeof(TriDHandle));
    h->mode = 0;
    h->pool = pool;
    h->subPool = sub;
    h->engine = zqTriDvECreate(pool, width, height);
    h->timeStamps = zqTriDvTSCreate(pool, tsSize);
    if (!h->engine || !h->timeStamps) {
        zqTriDvERelease(&h->engine);
        // Takes the handle with it, so h must not be used after this.
        myMemMgrDestroy(&sub);
        return nullptr;
    }
    return h;
}

// Makes a handle without an engine. Until ZQ_TriD_SetInfo succeeds, input is refused with 2 and
// the getters answer 0.
int ZQ_TriD_Init(TriDHandle **handle)
{
    if (!handle)
        return 2;
    auto *h = static_cast<TriDHandle *>(std::calloc(1, sizeof(TriDHandle)));
    if (!h)
        return 2;
    h->mode = 1;
    *handle = h;
    return 0;
}

// Answers 4 on failure and then leaves the old engine in use. Depth ratio, offset and profile are
// held by the engine and are not carried over, so set them again after a change of size.
int ZQ_TriD_SetInfo(TriDHandle *h, TriDInfo info)
{
    if (!h)
        return 4;
    // An engine in caller memory has its size fixed at creation; the call succeeds and info is
    // ignored.
    if (h->mode == 0)
        return 0;
    if (!sizeOk(info.width, info.height) || info.tsSize < 0 || info.tsSize > kMaxTimeStamp)
        return 4;
    // The new engine is made first; the old one goes only once the new one stands.
    MySubPool *sub
        = myMemMgrCreate(nullptr, zqTriDvEMemSize(info.width, info.height) + zqTriDvTSMemSize(info.tsSize) + 10504);
    void *pool = myMemMgrHandle(sub);
    TdEngineCore *engine = pool ? zqTriDvECreate(pool, info.width, info.height) : nullptr;
    TdTimeStamps *queue = pool ? zqTriDvTSCreate(pool, info.tsSize) : nullptr;
    if (!engine || !queue) {
        releaseParts(engine, queue, sub);
        return 4;
    }
    releaseParts(h->engine, h->timeStamps, h->subPool);
    h->subPool = sub;
    h->pool = pool;
    h->engine = engine;
    h->timeStamps = queue;
    return 0;
}

// The caller's pointer is not cleared and must not be used afterwards.
void ZQ_TriD_ReleaseEngine(TriDHandle **handle)
{
    if (!handle || !*handle)
        return;
    TriDHandle *h = *handle;
    if (h->mode == 0) {
        // Copied out first, because freeing the pool ends the life of h->subPool as well.
        MySubPool *sub = h->subPool; // the handle itself lives in it
        zqTriDvERelease(&h->engine);
        zqTriDvTSRelease(&h->timeStamps);
        myMemMgrDestroy(&sub);
        return;
    }
    releaseParts(h->engine, h->timeStamps, h->subPool);
    std::free(h);
}

int ZQ_TriD_Reset(TriDHandle *h)
{
    if (!h)
        return 2;
    h->outputTaken = 0;
    h->flushing = 0;
    h->queued = 0;
    // The stamps of the frames that were dropped go too: kept, they would be handed out with the
    // frames that come after the reset.
    zqTriDvTSClear(h->timeStamps);
    zqTriDvEReset(h->engine);
    return 0;
}

// Lets the queued frames out without waiting for another input. Call an output function until it
// answers 0; the next accepted input ends the flush.
int ZQ_TriD_Flush(TriDHandle *h)
{
    if (!h)
        return 2;
    h->flushing = 1;
    zqTriDvEFlush(h->engine);
    return 0;
}

// Values above 100 become 100. The argument is unsigned, so a caller's -1 arrives as 4294967295
// and also ends up as 100. Without an engine the call does nothing.
void ZQ_TriD_SetDepthRatio(TriDHandle *h, uint32_t ratio)
{
    if (h && h->engine)
        zqTriDvERatioSet(h->engine, std::min<uint32_t>(ratio, 100));
}

int64_t ZQ_TriD_GetDepthRatio(TriDHandle *h)
{
    return h && h->engine ? zqTriDvERatio(h->engine) : 0;
}

// Held within 0 to 4: 7 becomes 4 and -1 becomes 0.
void ZQ_TriD_SetAlgo(TriDHandle *h, int64_t profile)
{
    if (h && h->engine)
        zqTriDvEProfileSet(h->engine, std::clamp<int64_t>(profile, 0, 4));
}

int64_t ZQ_TriD_GetAlgo(TriDHandle *h)
{
    return h && h->engine ? zqTriDvEProfile(h->engine) : 0;
}

void ZQ_TriD_SetOffset(TriDHandle *h, uint32_t value)
{
    if (h && h->engine)
        zqTriDvEOffsetSet(h->engine, std::min<uint32_t>(value, 100));
}

int64_t ZQ_TriD_GetOffset(TriDHandle *h)
{
    return h && h->engine ? zqTriDvEOffset(h->engine) : 0;
}

int ZQ_TriD_SetThreadNum(TriDHandle *h, int64_t count)
{
    return h && h->engine ? zqTriDvEThreadNumSet(h->engine, count) : 2;
}

int64_t ZQ_TriD_GetThreadNum(TriDHandle *h)
{
    return h && h->engine ? zqTriDvEThreadNum(h->engine) : 0;
}

// The right width comes first in the arguments. Either pointer may be null, and without an engine
// both widths are given as 0.
int ZQ_TriD_GetPruneSize(TriDHandle *h, int64_t *rightWidth, int64_t *leftWidth)
{
    int64_t left = 0, right = 0;
    if (h && h->engine)
        zqTriDvETrimSize(h->engine, &left, &right);
    if (rightWidth)
        *rightWidth = right;
    if (leftWidth)
        *leftWidth = left;
    return h ? 0 : 2;
}

int ZQ_TriD_SetGPUInfo(TriDHandle *h, int64_t mode)
{
    // Modes 0 and 1 both mean normal processing; a mode other than 0, 1 and 2 is stored as 3. With
    // 2 or 3 stored, ZQ_TriD_InputFrame refuses frames.
    if (h)
        h->processingMode = mode == 0 || mode == 1 ? 0 : (mode == 2 ? 2 : 3);
    return 0;
}

// Checks that the pointers are there and keeps none of them.
int ZQ_TriD_SetD3DSurfaces(TriDHandle *h, void *surface1, int64_t, void *surface2, int64_t, void *surface3, int64_t)
{
    return !h || !surface1 || !surface2 || !surface3 ? 2 : 0;
}

const TriDVersion *ZQ_TriD_GetVersion(void)
{
    return &g_zqTriDv_Version;
}

// Hands the frame to the engine and opens the gate in deliver for one output.
int ZQ_TriD_InputFrame(TriDHandle *h, const void *tsRecord, int64_t type, uint8_t *const planes[3],
                       const int64_t strides[3])
{
    if (!h || !h->engine || h->processingMode != 0)
        return 2;
    if (!planesOk(planes, strides, engineWidth(h)))
        return 2;
    // A stamp may be missing only if the queue was made for records of size 0.
    if (!tsRecord && h->timeStamps->size > 0)
        return 2;
    // The engine goes first: a refused frame must not leave a stamp behind, or later frames would
    // get the wrong ones.
    if (zqTriDvEAdd(h->engine, planes, strides, type) != 1)
        return 2;
    zqTriDvTSAdd(h->timeStamps, tsRecord);
    h->outputTaken = 0;
    h->flushing = 0;
    // Stays at 2 when the caller goes on feeding frames without taking any out.
    h->queued = std::min(h->queued + 1, 2);
    return 0;
}

// The image must match the engine's size exactly; planes and strides are checked in
// ZQ_TriD_InputFrame.
int ZQ_TriD_InputFrameEx(TriDHandle *h, const TriDImage *image, const void *tsRecord, int64_t type)
{
    if (!h || !image || image->lPixelArrayFormat != TRID_FMT_I420)
        return 2;
    if (image->lWidth != engineWidth(h) || image->lHeight != engineHeight(h))
        return 2;
    return ZQ_TriD_InputFrame(h, tsRecord, type, image->pixelArray.planar.pPlane, image->pixelArray.planar.lStride);
}

// Answers 2 with a frame, 1 when none is due, 0 when a flush has run dry and -1 on an error. The
// gate comes before the plane checks, so with no frame due even null planes get 1.
int ZQ_TriD_OutputFrames(TriDHandle *h, void *tsOut, uint8_t *const leftPlanes[3], const int64_t leftStrides[3],
                         uint8_t *const rightPlanes[3], const int64_t rightStrides[3])
{
    if (!h)
        return -1;
    return deliver(h, tsOut, [&] {
        if (h->processingMode != 0 || !h->engine || !leftPlanes || !leftStrides || !rightPlanes || !rightStrides)
            return -1;
        return zqTriDvEGet(h->engine, leftPlanes, leftStrides, rightPlanes, rightStrides);
    });
}

int ZQ_TriD_OutputFramesEx(TriDHandle *h, TriDImage *left, TriDImage *right, void *tsOut)
{
    if (!h || !left || !right || left->lPixelArrayFormat != TRID_FMT_I420 || right->lPixelArrayFormat != TRID_FMT_I420
        || left->lWidth != right->lWidth || left->lHeight != right->lHeight)
        return -1;
    if (h->engine && (left->lWidth != engineWidth(h) || left->lHeight != engineHeight(h)))
        return -1;
    return ZQ_TriD_OutputFrames(h, tsOut, left->pixelArray.planar.pPlane, left->pixelArray.planar.lStride,
                                right->pixelArray.planar.pPlane, right->pixelArray.planar.lStride);
}

// Only a stride of 0 is refused here; a negative one goes on to the engine.
int ZQ_TriD_OutputAngRedCyan_BGR(TriDHandle *h, uint8_t *bgr, int64_t bgrStride, void *tsOut)
{
    if (!h || !bgr || bgrStride == 0)
        return -1;
    return deliver(h, tsOut, [&] {
        if (h->processingMode != 0)
            return 0;
        return h->engine ? zqTriDvEGetRedCyanBGR(h->engine, bgr, bgrStride) : -1;
    });
}

int ZQ_TriD_OutputAngRedCyan_I420(TriDHandle *h, uint8_t *const planes[3], const int64_t strides[3], void *tsOut)
{
    if (!h || !planes || !strides)
        return -1;
    return deliver(h, tsOut, [&] {
        if (h->processingMode != 0)
            return 0;
        return h->engine ? zqTriDvEGetRedCyanI420(h->engine, planes, strides) : -1;
    });
}

// Answers 1 when the table is filled and 0 for a null table, the reverse of the calls where 0
// means success.
int GetZqTriDInterface(TriDInterface *t)
{
    if (!t)
        return 0;
    t->WholeMemSize = ZQ_TriD_WholeMemSize;
    t->CreateEngine = ZQ_TriD_CreateEngine;
    t->ReleaseEngine = ZQ_TriD_ReleaseEngine;
    t->Reset = ZQ_TriD_Reset;
    t->GetPruneSize = ZQ_TriD_GetPruneSize;
    t->SetOffset = ZQ_TriD_SetOffset;
    t->GetOffset = ZQ_TriD_GetOffset;
    t->InputFrame = ZQ_TriD_InputFrame;
    t->OutputFrames = ZQ_TriD_OutputFrames;
    t->OutputAngRedCyan_BGR = ZQ_TriD_OutputAngRedCyan_BGR;
    t->OutputAngRedCyan_I420 = ZQ_TriD_OutputAngRedCyan_I420;
    return 1;
}

int GetZqTriDHideInterface(TriDHideInterface *t)
{
    if (!t)
        return 0;
    t->Flush = ZQ_TriD_Flush;
    t->GetVersion = ZQ_TriD_GetVersion;
    t->SetDepthRatio = ZQ_TriD_SetDepthRatio;
    t->GetDepthRatio = ZQ_TriD_GetDepthRatio;
    t->Init = ZQ_TriD_Init;
    t->SetInfo = ZQ_TriD_SetInfo;
    t->GetAlgo = ZQ_TriD_GetAlgo;
    t->SetAlgo = ZQ_TriD_SetAlgo;
    return 1;
}

} // extern "C"
