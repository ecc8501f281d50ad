/* Memory pools: the system heap (a null pool) or a first-fit block manager over a fixed region.
   Every unit takes its records and buffers from the pool its creator passes. */
#ifndef TRIDEPTH_TDMEM_H
#define TRIDEPTH_TDMEM_H

#include "tridepth.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A sub-pool: a block taken from a parent pool with its own manager over it. */
typedef struct MySubPool
{
    void *parent; /* null = system heap */
    void *block; /* taken from the parent */
    void *manager; /* the allocation handle units receive */
} MySubPool;

TRID_API void *ZQ_TriD_MMemMgrCreate(void *memory, int64_t size);
TRID_API void ZQ_TriD_MMemMgrDestroy(void *manager);
TRID_API void *ZQ_TriD_MMemAllocStatic(void *manager, int64_t size);
TRID_API void ZQ_TriD_MMemFreeStatic(void *manager, void *pointer);

TRID_API void *ZQ_TriD_MMemAlloc(void *pool, int64_t size);
TRID_API void ZQ_TriD_MMemFree(void *pool, void *pointer);
TRID_API void *ZQ_TriD_MMemRealloc(void *pool, void *pointer, int64_t size);
TRID_API void ZQ_TriD_MMemSet(void *dst, int value, int64_t size);
TRID_API void ZQ_TriD_MMemCpy(void *dst, const void *src, int64_t size);
TRID_API void ZQ_TriD_MMemMove(void *dst, const void *src, int64_t size);
TRID_API int ZQ_TriD_MMemCmp(const void *a, const void *b, int64_t size);

/* Large blocks always come from the system heap; lock answers the block itself and the remaining
   members do nothing (no unit calls them). */
TRID_API void *ZQ_TriD_MHugeMemAlloc(void *pool, int64_t size);
TRID_API void ZQ_TriD_MHugeMemFree(void *pool, void *pointer);
TRID_API void *ZQ_TriD_MHugeMemReAlloc(void *pool, void *pointer, int64_t size);
TRID_API void *ZQ_TriD_MHugeMemLock(void *pool, void *block);
TRID_API void ZQ_TriD_MHugeMemUnlock(void *pool, void *block);
TRID_API void ZQ_TriD_MHugeMemSet(void *pool, void *block, int value, int64_t size);
TRID_API void ZQ_TriD_MHugeMemCpy(void *pool, void *dst, const void *src, int64_t size);
TRID_API void ZQ_TriD_MHugeMemCpy2D(void *pool, void *dst, int64_t dstPitch, const void *src, int64_t srcPitch,
                                    int64_t width, int64_t height);

TRID_API MySubPool *myMemMgrCreate(void *parent, int64_t size);
TRID_API void *myMemMgrHandle(MySubPool *record);
TRID_API void myMemMgrDestroy(MySubPool **record);

#ifdef __cplusplus
}

namespace tridepth {

// Block header layout of the manager: 40 bytes, word 0 the data size (-1 for the end sentinel),
// word 1 the in-use flag. Data sizes are kept at multiples of 32 (the first block's size is 16 past one).
constexpr int64_t kBlockHeader = 40;

// The tracker's working buffers: system heap, 64-byte aligned, with the address the heap returned kept
// just before the aligned block. Requests above 1 GiB are refused.
void *alignedAlloc(int64_t size);
void alignedFree(void *pointer);

} // namespace tridepth
#endif

#endif
