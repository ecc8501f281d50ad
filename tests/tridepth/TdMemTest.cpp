/*
 * Checks the memory manager that carves blocks out of a caller's region, along with the sub-pools,
 * heap calls and aligned allocations around it. The tests read the block headers straight from the
 * region and compare the whole list before and after each operation, so they depend on the header
 * layout as well as on the calls. They hold the manager to a few rules: blocks fill the region
 * without gaps, free neighbours are merged, and a refused or repeated call leaves the list as it
 * was.
 */
#include "TdMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

// A copy of one block's header fields plus a pointer to its data. It describes the list at the
// time of the walk and does not follow later changes.
struct Block
{
    int64_t size;
    int64_t inUse;
    uint8_t *data;
};

// The blocks of a manager in address order, up to (not including) the end sentinel.
std::vector<Block> walk(void *manager)
{
    // Each block is a 40-byte header followed by its data, so the next header sits 40 + size bytes
    // further on. The size is at byte 0 and the in-use flag at byte 8, and a size of -1 marks the
    // end. The manager must be non-null with an intact list, because nothing else stops the loop.
    std::vector<Block> blocks;
    auto *h = static_cast<uint8_t *>(manager);
    for (;;) {
        int64_t size, inUse;
        std::memcpy(&size, h, 8);
        std::memcpy(&inUse, h + 8, 8);
        if (size == -1)
            break;
        blocks.push_back({size, inUse, h + 40});
        h += 40 + size;
    }
    return blocks;
}

// Adds headers, data and end sentinel. Splitting and merging only turn data bytes into headers and
// back, so this sum has to stay the same for the life of a manager.
int64_t managedBytes(void *manager)
{
    int64_t total = 40; // the sentinel
    for (const Block &b : walk(manager))
        total += 40 + b.size;
    return total;
}

// The fixed alignment of 64 makes an added offset decide the address modulo 32. The 64 extra bytes
// leave room for shifting the start of a pool.
struct Region
{
    alignas(64) uint8_t bytes[4096 + 64];
};

} // namespace

TEST(TriDMem, ManagerCoversTheAlignedPartOfTheRegionAtEveryAlignment)
{
    Region r;
    for (int offset = 0; offset < 32; ++offset) {
        // Steps by one byte up to 200, where the smallest possible manager lies, and by 37 above
        // that to keep the sweep short while still varying the remainder modulo 32.
        for (int64_t size = 0; size <= 1100; size += (size < 200 ? 1 : 37)) {
            uint8_t *memory = r.bytes + offset;
            void *m = ZQ_TriD_MMemMgrCreate(memory, size);
            const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + 31) & ~uintptr_t(31);
            const int64_t usable = int64_t(reinterpret_cast<uintptr_t>(memory) + size) - int64_t(start);
            // The start is rounded up and the length down to multiples of 32. For offset 8 and
            // size 1000 the manager starts at 32, leaving 1008 - 32 = 976 usable bytes, cut to
            // 960; less two headers of 40 the first block has 880.
            const int64_t total = usable > 0 ? usable & ~int64_t(31) : 0;
            SCOPED_TRACE(testing::Message() << "offset " << offset << " size " << size);
            // The first block's header and the end sentinel take 80 bytes. As the total is a
            // multiple of 32, the smallest manager has 96 bytes and a single block of 16.
            if (total - 80 < 1) {
                EXPECT_EQ(m, nullptr);
                continue;
            }
            ASSERT_EQ(reinterpret_cast<uintptr_t>(m), start);
            const auto blocks = walk(m);
            ASSERT_EQ(blocks.size(), 1u);
            EXPECT_EQ(blocks[0].size, total - 80);
            EXPECT_EQ(blocks[0].inUse, 0);
            EXPECT_EQ(managedBytes(m), total);
        }
    }
    EXPECT_EQ(ZQ_TriD_MMemMgrCreate(nullptr, 1000), nullptr);
}

// Requests are rounded up to multiples of 32. A block is split only if at least 72 bytes are left
// over, 40 for a new header and 32 for the smallest block.
TEST(TriDMem, FirstFitSplitsOnlyWhenTheRestHoldsAHeaderAndABlock)
{
    Region r;
    void *m = ZQ_TriD_MMemMgrCreate(r.bytes + 8, 1000);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(walk(m)[0].size, 880);

    // One byte takes a 32-byte block; the rest stays free behind it.
    void *one = ZQ_TriD_MMemAllocStatic(m, 1);
    ASSERT_NE(one, nullptr);
    // Only 8-byte alignment is promised for the data, since the 40-byte header shifts it off the
    // 32-byte boundary the manager starts on.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(one) % 8, 0u);
    auto blocks = walk(m);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].size, 32);
    EXPECT_EQ(blocks[1].size, 880 - 32 - 40);
    ZQ_TriD_MMemFreeStatic(m, one);
    ASSERT_EQ(walk(m).size(), 1u);

    // A block less than 72 bytes larger than the rounded request is given whole.
    void *whole = ZQ_TriD_MMemAllocStatic(m, 820); // rounds to 832; 880 - 832 < 72
    ASSERT_NE(whole, nullptr);
    blocks = walk(m);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 880);
    // The only block was handed out whole, so even one byte finds no room although 60 of its bytes
    // were never asked for.
    EXPECT_EQ(ZQ_TriD_MMemAllocStatic(m, 1), nullptr);
    ZQ_TriD_MMemFreeStatic(m, whole);

    void *split = ZQ_TriD_MMemAllocStatic(m, 800); // 880 - 800 = 80: a 40-byte rest after its header
    ASSERT_NE(split, nullptr);
    blocks = walk(m);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].size, 800);
    EXPECT_EQ(blocks[1].size, 40);

    EXPECT_EQ(ZQ_TriD_MMemAllocStatic(m, 0), nullptr);
    EXPECT_EQ(ZQ_TriD_MMemAllocStatic(m, -5), nullptr);
    EXPECT_EQ(ZQ_TriD_MMemAllocStatic(nullptr, 8), nullptr);
    // 41 rounds up to 64, and the only free block has 40 bytes.
    EXPECT_EQ(ZQ_TriD_MMemAllocStatic(m, 41), nullptr) << "no free block holds 64 bytes";
}

TEST(TriDMem, ReleaseMergesNeighboursAndIgnoresForeignPointers)
{
    Region r;
    void *m = ZQ_TriD_MMemMgrCreate(r.bytes + 8, 1000);
    void *a = ZQ_TriD_MMemAllocStatic(m, 64);
    void *b = ZQ_TriD_MMemAllocStatic(m, 64);
    void *c = ZQ_TriD_MMemAllocStatic(m, 64);
    ASSERT_TRUE(a && b && c);
    // Three blocks in use and the free rest, which has 880 - 3 * (40 + 64) = 568 bytes.
    ASSERT_EQ(walk(m).size(), 4u);

    // Pointers the manager never handed out change nothing: outside memory, the middle of a block.
    uint8_t outside[64];
    const auto before = walk(m);
    ZQ_TriD_MMemFreeStatic(m, outside);
    // This address lies inside a live block but is not the start of its data, so it must not be
    // taken for a block.
    ZQ_TriD_MMemFreeStatic(m, static_cast<uint8_t *>(b) + 8);
    ZQ_TriD_MMemFreeStatic(m, nullptr);
    auto after = walk(m);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].size, before[i].size);

    // The neighbours of b are in use, so it stays alone at first. Releasing a then takes in b
    // together with its header, giving 64 + 40 + 64 = 168.
    ZQ_TriD_MMemFreeStatic(m, b);
    ZQ_TriD_MMemFreeStatic(m, a);
    auto blocks = walk(m);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].size, 64 + 40 + 64);
    EXPECT_EQ(blocks[0].inUse, 0);
    ZQ_TriD_MMemFreeStatic(m, b); // already merged away: ignored
    // Block c now has free neighbours on both sides, and one release joins all three: 168 + 40 +
    // 64 + 40 + 568 = 880.
    ZQ_TriD_MMemFreeStatic(m, c);
    blocks = walk(m);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 880);
}

// A block released a second time: whether it still stands alone, has taken in its free neighbour or
// has been taken in by one, the second release changes nothing and the pool stays whole.
TEST(TriDMem, ReleasingABlockTwiceChangesNothing)
{
    // The first releases run in the listed order, which decides who merges with whom; again is the
    // index released a second time.
    struct Case
    {
        const char *what;
        std::vector<int> firstReleases; // indexes of a..d (d is the last block before the free rest)
        int again;
    };
    const Case cases[] = {
        {"alone between blocks in use", {1}, 1},
        {"the first block, alone", {0}, 0},
        {"after taking in the free block behind it", {3}, 3},
        {"after being taken in by the block before it", {1, 2}, 2},
        {"between two released neighbours", {0, 2, 1}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Region r;
        void *m = ZQ_TriD_MMemMgrCreate(r.bytes, 2000);
        ASSERT_NE(m, nullptr);
        const int64_t total = managedBytes(m);
        std::vector<uint8_t *> blocks;
        for (int i = 0; i < 4; ++i) {
            blocks.push_back(static_cast<uint8_t *>(ZQ_TriD_MMemAllocStatic(m, 100)));
            ASSERT_NE(blocks.back(), nullptr);
            // A different letter for each block, so that a stray write by the second release would
            // show in the blocks still held.
            std::memset(blocks.back(), 'a' + i, 100);
        }
        for (int i : c.firstReleases)
            ZQ_TriD_MMemFreeStatic(m, blocks[size_t(i)]);
        const auto before = walk(m);

        ZQ_TriD_MMemFreeStatic(m, blocks[size_t(c.again)]);
        const auto after = walk(m);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].size, before[i].size) << i;
            EXPECT_EQ(after[i].inUse, before[i].inUse) << i;
        }
        EXPECT_EQ(managedBytes(m), total);

        // What is still held is intact, and releasing it gives back one free block over everything.
        for (int i = 0; i < 4; ++i) {
            if (std::find(c.firstReleases.begin(), c.firstReleases.end(), i) != c.firstReleases.end())
                continue;
            // Checks the last requested byte, the one nearest to the header that follows.
            EXPECT_EQ(blocks[size_t(i)][99], 'a' + i) << i;
            ZQ_TriD_MMemFreeStatic(m, blocks[size_t(i)]);
        }
        const auto empty = walk(m);
        ASSERT_EQ(empty.size(), 1u);
        EXPECT_EQ(empty[0].inUse, 0);
        EXPECT_EQ(empty[0].size, total - 80);
    }
}

TEST(TriDMem, RandomAllocationsKeepTheBlockListSound)
{
    std::mt19937 rng(7);
    Region r;
    for (int round = 0; round < 32; ++round) {
        const int offset = round % 32;
        // The size shrinks as the offset grows, so the region ends at byte 4000 in each round
        // while its start takes on every remainder modulo 32.
        void *m = ZQ_TriD_MMemMgrCreate(r.bytes + offset, 4000 - round);
        ASSERT_NE(m, nullptr);
        const int64_t total = managedBytes(m);
        std::map<uint8_t *, std::pair<int64_t, uint8_t>> live; // data -> (requested size, fill byte)
        for (int step = 0; step < 150; ++step) {
            // Allocates in two of three steps on average, so the pool fills up and failing
            // requests are tested too. An empty pool has nothing to release and must allocate.
            if (live.empty() || rng() % 3) {
                const int64_t n = 1 + int64_t(rng() % 400);
                const int64_t rounded = (n + 31) & ~int64_t(31);
                bool fits = false;
                // Predicts the result from the list before the call, because the allocation
                // changes the list.
                for (const Block &b : walk(m))
                    fits = fits || (!b.inUse && b.size >= rounded);
                auto *p = static_cast<uint8_t *>(ZQ_TriD_MMemAllocStatic(m, n));
                ASSERT_EQ(p != nullptr, fits) << "first fit must find a block exactly when one is large enough";
                if (p) {
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
                    const auto fill = uint8_t(rng());
                    std::memset(p, fill, size_t(n));
                    live[p] = {n, fill};
                }
            } else {
                auto it = live.begin();
                std::advance(it, rng() % live.size());
                ZQ_TriD_MMemFreeStatic(m, it->first);
                live.erase(it);
            }
            // Live data is intact, the blocks tile the region and no two free blocks touch.
            for (const auto &[p, info] : live)
                for (int64_t i = 0; i < info.first; ++i)
                    ASSERT_EQ(p[i], info.second);
            const auto blocks = walk(m);
            ASSERT_EQ(managedBytes(m), total);
            // Two free blocks side by side would mean a missed merge, and a request that fits
            // their joint size would then fail.
            for (size_t i = 1; i < blocks.size(); ++i)
                ASSERT_FALSE(!blocks[i].inUse && !blocks[i - 1].inUse);
            size_t used = 0;
            for (const Block &b : blocks)
                used += b.inUse ? 1 : 0;
            ASSERT_EQ(used, live.size());
        }
    }
}

// A sub-pool takes its memory from the parent as ordinary blocks and runs a manager of its own
// inside it. Destroying it must leave the parent with the single free block it began with.
TEST(TriDMem, SubPoolLivesInItsParentAndReturnsEverything)
{
    Region r;
    void *parent = ZQ_TriD_MMemMgrCreate(r.bytes, 4096);
    const auto pristine = walk(parent);
    MySubPool *sub = myMemMgrCreate(parent, 2000);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parent, parent);
    void *handle = myMemMgrHandle(sub);
    ASSERT_NE(handle, nullptr);
    void *p = ZQ_TriD_MMemAlloc(handle, 1500);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(static_cast<uint8_t *>(p), static_cast<uint8_t *>(sub->block));
    // The parent still has enough free memory for this request, so the null shows that the
    // sub-pool does not borrow from it.
    EXPECT_EQ(ZQ_TriD_MMemAlloc(handle, 1000), nullptr) << "a sub-pool never grows past its size";
    myMemMgrDestroy(&sub);
    const auto after = walk(parent);
    ASSERT_EQ(after.size(), pristine.size());
    EXPECT_EQ(after[0].size, pristine[0].size);

    EXPECT_EQ(myMemMgrCreate(parent, 5000), nullptr);
    EXPECT_EQ(walk(parent).size(), pristine.size()) << "a failed creation returns its pieces";
    // 88 bytes hold at most 64 once cut to multiples of 32, less than the 80 that the two headers
    // need.
    EXPECT_EQ(myMemMgrCreate(parent, 88), nullptr);
    EXPECT_EQ(myMemMgrHandle(nullptr), nullptr);

    // Without a parent the sub-pool takes its memory from the heap, and its handle is used in the
    // same way.
    MySubPool *onHeap = myMemMgrCreate(nullptr, 10000);
    ASSERT_NE(onHeap, nullptr);
    EXPECT_NE(ZQ_TriD_MMemAlloc(myMemMgrHandle(onHeap), 9000), nullptr);
    myMemMgrDestroy(&onHeap);
}

TEST(TriDMem, HeapAndLargeBlockFamilies)
{
    // A null manager selects the heap in the allocate, reallocate and free calls, so a block
    // obtained this way must go back with a null manager too.
    void *p = ZQ_TriD_MMemAlloc(nullptr, 100);
    ASSERT_NE(p, nullptr);
    ZQ_TriD_MMemSet(p, 0x5a, 100);
    p = ZQ_TriD_MMemRealloc(nullptr, p, 200);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<uint8_t *>(p)[99], 0x5a);
    uint8_t copy[100];
    ZQ_TriD_MMemCpy(copy, p, 100);
    EXPECT_EQ(ZQ_TriD_MMemCmp(copy, p, 100), 0);
    // Source and destination overlap by 149 bytes, which a move must handle. The last byte written
    // is at index 150, inside the 200-byte block.
    ZQ_TriD_MMemMove(static_cast<uint8_t *>(p) + 1, p, 150);
    ZQ_TriD_MMemFree(nullptr, p);
    EXPECT_EQ(ZQ_TriD_MMemAlloc(nullptr, 0), nullptr);

    // The first argument is not a usable address, so the call can only succeed if it never reads
    // through it.
    void *huge = ZQ_TriD_MHugeMemAlloc(reinterpret_cast<void *>(0x1234), 64);
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(ZQ_TriD_MHugeMemLock(nullptr, huge), huge);
    std::memset(huge, 7, 64);
    uint8_t src[64] = {};
    ZQ_TriD_MHugeMemCpy(nullptr, huge, src, 64);
    ZQ_TriD_MHugeMemSet(nullptr, huge, 0, 64);
    // The source is all zeros and the fill value is 0, so the 7 would be gone if either call had
    // written anything.
    EXPECT_EQ(static_cast<uint8_t *>(huge)[10], 7) << "the large-block copy and fill do nothing";
    ZQ_TriD_MHugeMemFree(nullptr, huge);
}

TEST(TriDMem, AlignedHeapBlocks)
{
    // Sizes just below, at and above the alignment and a page, since the 64-byte alignment must
    // not depend on the size being a multiple of it.
    for (int64_t size : {1, 63, 64, 4095, 4096, 100000}) {
        void *p = tridepth::alignedAlloc(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        std::memset(p, 1, size_t(size));
        tridepth::alignedFree(p);
    }
    // One byte above the limit of 2^30 is refused, as is a size of zero; freeing null is allowed.
    EXPECT_EQ(tridepth::alignedAlloc((int64_t(1) << 30) + 1), nullptr);
    EXPECT_EQ(tridepth::alignedAlloc(0), nullptr);
    tridepth::alignedFree(nullptr);
}
