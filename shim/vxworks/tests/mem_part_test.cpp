// Memory partitions: blocks inside the pool that never overlap, coalescing back to
// one block, alignment, refused frees, added pools, statistics, several threads.
#include "memPartLib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

class MemPartTest : public ::testing::Test {
protected:
    static constexpr unsigned kPool = 256 * 1024;
    void SetUp() override
    {
        pool_.assign(kPool + 64, 0);
        // Deliberately misaligned start: the partition must align inside the pool.
        base_ = pool_.data() + 3;
        part_ = memPartCreate(base_, kPool);
        ASSERT_NE(part_, nullptr);
        initialMax_ = memPartFindMax(part_);
    }
    bool inPool(void* p, size_t n, char* base = nullptr, size_t size = kPool) const
    {
        char* b = base ? base : base_;
        auto* c = static_cast<char*>(p);
        return c >= b && c + n <= b + size;
    }
    MEM_PART_STATS stats()
    {
        MEM_PART_STATS s{};
        EXPECT_EQ(memPartInfoGet(part_, &s), OK);
        return s;
    }

    std::vector<char> pool_;
    char* base_ = nullptr;
    PART_ID part_ = nullptr;
    int initialMax_ = 0;
};

TEST_F(MemPartTest, RandomAllocAndFreeKeepBlocksApartAndIntactThenCoalesceToOne)
{
    ASSERT_GT(initialMax_, static_cast<int>(kPool) - 256);
    std::mt19937 rng(1234);
    struct Live {
        size_t size;
        unsigned char fill;
    };
    std::map<char*, Live> live;
    for (int step = 0; step < 4000; ++step) {
        bool doAlloc = live.empty() || rng() % 3 != 0;
        if (doAlloc) {
            size_t n = 1 + rng() % 3000;
            auto* p = static_cast<char*>(memPartAlloc(part_, static_cast<unsigned>(n)));
            if (!p)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            ASSERT_TRUE(inPool(p, n));
            auto after = live.lower_bound(p);
            if (after != live.end()) {
                ASSERT_LE(p + n, after->first) << "overlaps the next block";
            }
            if (after != live.begin()) {
                auto before = std::prev(after);
                ASSERT_LE(before->first + before->second.size, p) << "overlaps the previous block";
            }
            auto fill = static_cast<unsigned char>(rng());
            std::memset(p, fill, n);
            live[p] = {n, fill};
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            for (size_t k = 0; k < it->second.size; ++k)
                ASSERT_EQ(static_cast<unsigned char>(it->first[k]), it->second.fill) << "block overwritten";
            ASSERT_EQ(memPartFree(part_, it->first), OK);
            live.erase(it);
        }
    }
    EXPECT_EQ(stats().numBlocksAlloc, live.size());
    for (auto& [p, l] : live) {
        for (size_t k = 0; k < l.size; ++k)
            ASSERT_EQ(static_cast<unsigned char>(p[k]), l.fill);
        ASSERT_EQ(memPartFree(part_, p), OK);
    }
    MEM_PART_STATS s = stats();
    EXPECT_EQ(s.numBlocksFree, 1u);
    EXPECT_EQ(s.numBlocksAlloc, 0u);
    EXPECT_EQ(s.numBytesAlloc, 0u);
    EXPECT_EQ(memPartFindMax(part_), initialMax_);
}

TEST_F(MemPartTest, FreedNeighboursMergeWithBothSides)
{
    void* a = memPartAlloc(part_, 1000);
    void* b = memPartAlloc(part_, 1000);
    void* c = memPartAlloc(part_, 1000);
    void* guard = memPartAlloc(part_, static_cast<unsigned>(memPartFindMax(part_)));
    ASSERT_TRUE(a && b && c && guard);
    EXPECT_EQ(memPartAlloc(part_, 16), nullptr);
    // Freeing a and c leaves two 1000-byte holes: 2000 bytes do not fit.
    ASSERT_EQ(memPartFree(part_, static_cast<char*>(a)), OK);
    ASSERT_EQ(memPartFree(part_, static_cast<char*>(c)), OK);
    EXPECT_EQ(stats().numBlocksFree, 2u);
    EXPECT_EQ(memPartAlloc(part_, 2000), nullptr);
    // Freeing b joins all three into one block.
    ASSERT_EQ(memPartFree(part_, static_cast<char*>(b)), OK);
    EXPECT_EQ(stats().numBlocksFree, 1u);
    EXPECT_GE(memPartFindMax(part_), 3000);
    void* big = memPartAlloc(part_, 3000);
    EXPECT_NE(big, nullptr);
}

TEST_F(MemPartTest, FindMaxIsAllocatableAndStatisticsAddUp)
{
    MEM_PART_STATS before = stats();
    void* p = memPartAlloc(part_, 100);
    ASSERT_NE(p, nullptr);
    MEM_PART_STATS after = stats();
    EXPECT_EQ(after.numBlocksAlloc, 1u);
    EXPECT_GE(after.numBytesAlloc, 100u);
    EXPECT_LE(after.numBytesFree + after.numBytesAlloc, before.numBytesFree);
    EXPECT_EQ(static_cast<unsigned long>(memPartFindMax(part_)), after.maxBlockSizeFree);

    void* rest = memPartAlloc(part_, static_cast<unsigned>(memPartFindMax(part_)));
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(memPartFindMax(part_), 0);
    EXPECT_EQ(memPartAlloc(part_, 1), nullptr);
    EXPECT_EQ(memPartFree(part_, static_cast<char*>(rest)), OK);
    EXPECT_EQ(memPartFree(part_, static_cast<char*>(p)), OK);
    EXPECT_EQ(memPartFindMax(part_), initialMax_);
}

TEST_F(MemPartTest, AlignedAllocationsHonourTheAlignment)
{
    std::vector<void*> blocks;
    for (unsigned align : {16u, 64u, 256u, 4096u, 8u}) {
        for (int k = 0; k < 3; ++k) {
            void* p = memPartAlignedAlloc(part_, 777, align);
            ASSERT_NE(p, nullptr) << align;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << align;
            EXPECT_TRUE(inPool(p, 777));
            std::memset(p, 0x5a, 777);
            blocks.push_back(p);
        }
    }
    EXPECT_EQ(memPartAlignedAlloc(part_, 10, 48), nullptr);
    for (void* p : blocks)
        ASSERT_EQ(memPartFree(part_, static_cast<char*>(p)), OK);
    EXPECT_EQ(stats().numBlocksFree, 1u);
    EXPECT_EQ(memPartFindMax(part_), initialMax_);
}

TEST_F(MemPartTest, RefusesFreesOfBlocksItDoesNotHold)
{
    auto* a = static_cast<char*>(memPartAlloc(part_, 64));
    auto* b = static_cast<char*>(memPartAlloc(part_, 64));
    ASSERT_TRUE(a && b);
    char outside[64];
    EXPECT_EQ(memPartFree(part_, nullptr), ERROR);
    EXPECT_EQ(memPartFree(part_, outside), ERROR);
    EXPECT_EQ(memPartFree(part_, a + 16), ERROR);
    EXPECT_EQ(memPartFree(part_, a), OK);
    EXPECT_EQ(memPartFree(part_, a), ERROR) << "double free";
    EXPECT_EQ(memPartFree(part_, b), OK);
    // b merged into the free block above a; its old header is no block any more.
    EXPECT_EQ(memPartFree(part_, b), ERROR);
    EXPECT_EQ(stats().numBlocksFree, 1u);
    EXPECT_EQ(memPartFindMax(part_), initialMax_);
}

TEST_F(MemPartTest, AddedPoolServesWhenTheFirstIsExhausted)
{
    void* all = memPartAlloc(part_, static_cast<unsigned>(initialMax_));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(memPartAlloc(part_, 100), nullptr);
    std::vector<char> second(8192);
    EXPECT_EQ(memPartAddToPool(part_, second.data(), 8192), OK);
    void* p = memPartAlloc(part_, 5000);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(inPool(p, 5000, second.data(), second.size()));
    EXPECT_EQ(memPartAlloc(part_, 5000), nullptr);
    EXPECT_EQ(memPartFree(part_, static_cast<char*>(p)), OK);
    EXPECT_EQ(memPartFree(part_, static_cast<char*>(all)), OK);
    EXPECT_EQ(stats().numBlocksFree, 2u) << "blocks of different pools never merge";
    char tiny[40];
    EXPECT_EQ(memPartAddToPool(part_, tiny, sizeof tiny), ERROR);
    EXPECT_EQ(memPartCreate(tiny, sizeof tiny), nullptr);
    EXPECT_EQ(memPartCreate(nullptr, 4096), nullptr);
}

TEST_F(MemPartTest, InitDiscardsEveryBlockAndAddedPoolAndClearsTheOptions)
{
    std::vector<char> second(8192);
    ASSERT_EQ(memPartAddToPool(part_, second.data(), 8192), OK);
    ASSERT_EQ(memPartOptionsSet(part_, MEM_ALLOC_ERROR_SUSPEND_FLAG | MEM_BLOCK_ERROR_LOG_FLAG |
                                           MEM_BLOCK_ERROR_SUSPEND_FLAG | MEM_BLOCK_CHECK),
              OK);
    EXPECT_EQ(memPartOptionsGet(part_), 0x1E0u);
    void* a = memPartAlloc(part_, 1000);
    void* b = memPartAlloc(part_, 5000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    memPartInit(part_, base_, kPool);
    EXPECT_EQ(memPartOptionsGet(part_), 0u);
    EXPECT_EQ(stats().numBlocksAlloc, 0u);
    EXPECT_EQ(stats().numBlocksFree, 1u);
    EXPECT_EQ(memPartFindMax(part_), initialMax_) << "only the first pool is left, whole";
    EXPECT_EQ(memPartFree(part_, static_cast<char*>(a)), ERROR) << "an earlier block is no longer held";
    void* c = memPartAlloc(part_, 1000);
    EXPECT_TRUE(inPool(c, 1000));
    EXPECT_EQ(memPartOptionsSet(nullptr, 0x1E0), ERROR);
}

TEST_F(MemPartTest, SeveralThreadsAllocateAndFreeSafely)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            std::mt19937 rng(t);
            std::vector<std::pair<char*, size_t>> mine;
            for (int k = 0; k < 3000; ++k) {
                if (mine.size() < 20 && rng() % 2) {
                    size_t n = 1 + rng() % 500;
                    auto* p = static_cast<char*>(memPartAlloc(part_, static_cast<unsigned>(n)));
                    if (p) {
                        std::memset(p, 'a' + t, n);
                        mine.push_back({p, n});
                    }
                } else if (!mine.empty()) {
                    auto [p, n] = mine.back();
                    mine.pop_back();
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ(p[i], 'a' + t);
                    ASSERT_EQ(memPartFree(part_, p), OK);
                }
            }
            for (auto [p, n] : mine)
                ASSERT_EQ(memPartFree(part_, p), OK);
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(stats().numBlocksFree, 1u);
    EXPECT_EQ(memPartFindMax(part_), initialMax_);
}

}  // namespace
