/*
 * Hands out memory from a caller's block, from sub pools and from the heap. A manager is a row of
 * blocks, each behind a header, closed by a sentinel; allocation and release both walk it from the
 * start. A null pool means the heap in ZQ_TriD_MMemAlloc and ZQ_TriD_MMemFree, which is how a sub
 * pool can lie in another pool or stand alone. Nothing here takes a lock, so calls on one manager
 * must not overlap.
 */
#include "TdMem.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t kSentinel = -1;
// Keeps the rounding and the header sums far from overflow.
constexpr int64_t kMaxRequest = int64_t(1) << 40;

// The header takes 40 bytes and the first one starts on a multiple of 32, so the data behind
// headers is aligned to 8 bytes and no more.
struct BlockHeader
{
    int64_t size;
    int64_t inUse;
    int64_t unused[3];
};
static_assert(sizeof(BlockHeader) == tridepth::kBlockHeader);

// Not to be called on the sentinel, whose size is a mark and not a length.
BlockHeader *nextHeader(BlockHeader *h)
{
    return reinterpret_cast<BlockHeader *>(reinterpret_cast<uint8_t *>(h) + tridepth::kBlockHeader + h->size);
}

uint8_t *dataOf(BlockHeader *h)
{
    return reinterpret_cast<uint8_t *>(h) + tridepth::kBlockHeader;
}

} // namespace

extern "C" {

// Memory at address 1000 with size 1000 starts at 1024 and keeps 960 bytes: the first header
// there, 880 bytes of data from 1064, and the sentinel at 1944. Answers null if less than one byte
// of data would remain.
void *ZQ_TriD_MMemMgrCreate(void *memory, int64_t size)
{
    if (!memory || size <= 0)
        return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t start = (base + 31) & ~uintptr_t(31);
    if (start - base >= uint64_t(size))
        return nullptr;
    const int64_t total = int64_t(base + uint64_t(size) - start) & ~int64_t(31);
    if (total - 2 * tridepth::kBlockHeader < 1)
        return nullptr;
    auto *first = reinterpret_cast<BlockHeader *>(start);
    first->size = total - 2 * tridepth::kBlockHeader;
    first->inUse = 0;
    auto *sentinel = reinterpret_cast<BlockHeader *>(start + uint64_t(total) - tridepth::kBlockHeader);
    sentinel->size = kSentinel;
    sentinel->inUse = 0;
    return first;
}

void ZQ_TriD_MMemMgrDestroy(void *) { }

// Takes the first free block that is large enough. A request for 100 bytes is rounded to 128; cut
// from a block of 880 it leaves a free block of 880 - 128 - 40 = 712.
void *ZQ_TriD_MMemAllocStatic(void *manager, int64_t size)
{
    if (!manager || size <= 0 || size > kMaxRequest)
        return nullptr;
    const int64_t rounded = (size + 31) & ~int64_t(31);
    for (auto *h = static_cast<BlockHeader *>(manager); h->size != kSentinel; h = nextHeader(h)) {
        if (h->inUse || h->size < rounded)
            continue;
        const int64_t rest = h->size - rounded - tridepth::kBlockHeader;
        // A smaller rest is not worth a header and stays with the block.
        if (rest >= 32) {
            // Must come before nextHeader, which finds the split by this size.
            h->size = rounded;
            BlockHeader *split = nextHeader(h);
            split->size = rest;
            split->inUse = 0;
        }
        h->inUse = 1;
        return dataOf(h);
    }
    return nullptr;
}

void ZQ_TriD_MMemFreeStatic(void *manager, void *pointer)
{
    if (!manager || !pointer)
        return;
    BlockHeader *previous = nullptr;
    for (auto *h = static_cast<BlockHeader *>(manager); h->size != kSentinel; previous = h, h = nextHeader(h)) {
        if (dataOf(h) != pointer)
            continue;
        // Every release merges with free neighbours, so a free block never has one: releasing a
        // block twice finds nothing to merge the second time and changes nothing.
        h->inUse = 0;
        // The next block is merged first, so that a free previous block takes in the grown size.
        // Blocks of 128 and 712 become one of 880, as the header between them turns into data.
        BlockHeader *next = nextHeader(h);
        if (next->size != kSentinel && !next->inUse)
            h->size += tridepth::kBlockHeader + next->size;
        if (previous && !previous->inUse)
            previous->size += h->size + tridepth::kBlockHeader;
        return;
    }
    // A pointer this manager never handed out is ignored: writing into foreign memory would be worse.
}

void *ZQ_TriD_MMemAlloc(void *pool, int64_t size)
{
    if (!pool)
        return size > 0 && size <= kMaxRequest ? std::malloc(size_t(size)) : nullptr;
    return ZQ_TriD_MMemAllocStatic(pool, size);
}

// The pool must be the one the pointer was allocated from.
void ZQ_TriD_MMemFree(void *pool, void *pointer)
{
    if (!pool)
        std::free(pointer);
    else
        ZQ_TriD_MMemFreeStatic(pool, pointer);
}

// Works on heap blocks only; the pool argument is not used. A refused size leaves the old block
// valid.
void *ZQ_TriD_MMemRealloc(void *, void *pointer, int64_t size)
{
    if (size <= 0 || size > kMaxRequest)
        return nullptr;
    return std::realloc(pointer, size_t(size));
}

void ZQ_TriD_MMemSet(void *dst, int value, int64_t size)
{
    if (dst && size > 0)
        std::memset(dst, value, size_t(size));
}

void ZQ_TriD_MMemCpy(void *dst, const void *src, int64_t size)
{
    if (dst && src && size > 0)
        std::memcpy(dst, src, size_t(size));
}

void ZQ_TriD_MMemMove(void *dst, const void *src, int64_t size)
{
    if (dst && src && size > 0)
        std::memmove(dst, src, size_t(size));
}

int ZQ_TriD_MMemCmp(const void *a, const void *b, int64_t size)
{
    if (size <= 0 || a == b)
        return 0;
    // A null pointer sorts before any other; two nulls were already found equal above.
    if (!a || !b)
        return a ? 1 : -1;
    return std::memcmp(a, b, size_t(size));
}

void *ZQ_TriD_MHugeMemAlloc(void *, int64_t size)
{
    return ZQ_TriD_MMemAlloc(nullptr, size);
}

void ZQ_TriD_MHugeMemFree(void *, void *pointer)
{
    std::free(pointer);
}

void *ZQ_TriD_MHugeMemReAlloc(void *, void *pointer, int64_t size)
{
    return ZQ_TriD_MMemRealloc(nullptr, pointer, size);
}

void *ZQ_TriD_MHugeMemLock(void *, void *block)
{
    return block;
}

void ZQ_TriD_MHugeMemUnlock(void *, void *) { }

void ZQ_TriD_MHugeMemSet(void *, void *, int, int64_t) { }

void ZQ_TriD_MHugeMemCpy(void *, void *, const void *, int64_t) { }

void ZQ_TriD_MHugeMemCpy2D(void *, void *, int64_t, const void *, int64_t, int64_t, int64_t) { }

// Takes a record and a block from parent and sets up a manager in the block. size is the whole
// budget: 1000 leaves a block of 912.
MySubPool *myMemMgrCreate(void *parent, int64_t size)
{
    constexpr int64_t kOverhead = 88;
    if (size <= kOverhead)
        return nullptr;
    auto *record = static_cast<MySubPool *>(ZQ_TriD_MMemAlloc(parent, sizeof(MySubPool)));
    if (!record)
        return nullptr;
    record->parent = parent;
    record->block = ZQ_TriD_MMemAlloc(parent, size - kOverhead);
    record->manager = record->block ? ZQ_TriD_MMemMgrCreate(record->block, size - kOverhead) : nullptr;
    if (!record->manager) {
        // The block may be null here, which both ways of freeing accept.
        ZQ_TriD_MMemFree(parent, record->block);
        ZQ_TriD_MMemFree(parent, record);
        return nullptr;
    }
    return record;
}

void *myMemMgrHandle(MySubPool *record)
{
    return record ? record->manager : nullptr;
}

// Frees everything allocated in the sub pool at once. The record goes last, since the block's
// address is read from it.
void myMemMgrDestroy(MySubPool **record)
{
    if (!record || !*record)
        return;
    MySubPool *r = *record;
    void *parent = r->parent;
    ZQ_TriD_MMemMgrDestroy(r->manager);
    ZQ_TriD_MMemFree(parent, r->block);
    ZQ_TriD_MMemFree(parent, r);
}

} // extern "C"

namespace tridepth {

// Gives memory aligned to 64 bytes, at most 1 GiB. With 8-byte pointers a raw block at 1008 gives
// 1024, and the raw address is kept at 1016 for alignedFree.
void *alignedAlloc(int64_t size)
{
    if (size <= 0 || size > (int64_t(1) << 30))
        return nullptr;
    const int64_t slack = size >= 4096 ? 128 : 64;
    void *raw = std::malloc(size_t(size + slack + int64_t(sizeof(void *))));
    if (!raw)
        return nullptr;
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(raw) + sizeof(void *) + 63) & ~uintptr_t(63);
    reinterpret_cast<void **>(aligned)[-1] = raw;
    return reinterpret_cast<void *>(aligned);
}

// Only for pointers from alignedAlloc: it frees the address stored just in front of the data.
void alignedFree(void *pointer)
{
    if (pointer)
        std::free(static_cast<void **>(pointer)[-1]);
}

} // namespace tridepth
