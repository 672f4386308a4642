// Virtual memory partitions over a small physical partition carved from the system
// memory: blocks larger than any free physical block, what the block header lists,
// freeing, refused frees, failed allocations that give everything back, and a long
// random run that leaks nothing.
#include "memLib.h"
#include "vMemPartLib.h"
#include "vmLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

class VMemPartTest : public ::testing::Test {
protected:
    static constexpr int kPhysPages = 64;
    static constexpr int kVirtPages = 512;
    void SetUp() override
    {
        page_ = vmPageSizeGet();
        pool_ = static_cast<char*>(memPartAlignedAlloc(memSysPartId, (kPhysPages + 2) * page_, page_));
        ASSERT_NE(pool_, nullptr);
        phys_ = memPartCreate(pool_, (kPhysPages + 2) * page_);
        ASSERT_NE(phys_, nullptr);
        part_ = vMemPartCreate(reinterpret_cast<char*>(0x44000000), kVirtPages * page_, phys_);
        ASSERT_NE(part_, nullptr);
        initial_ = stats();
    }
    void TearDown() override { memPartFree(memSysPartId, pool_); }
    MEM_PART_STATS stats()
    {
        MEM_PART_STATS s{};
        EXPECT_EQ(OK, memPartInfoGet(phys_, &s));
        return s;
    }
    void expectPhysAsAtStart()
    {
        MEM_PART_STATS s = stats();
        EXPECT_EQ(initial_.numBlocksAlloc, s.numBlocksAlloc);
        EXPECT_EQ(initial_.numBytesFree, s.numBytesFree);
        EXPECT_EQ(initial_.maxBlockSizeFree, s.maxBlockSizeFree);
    }
    std::vector<char*> headerList(char* block)
    {
        auto* h = reinterpret_cast<VMEM_BLOCK_HDR*>(block - page_);
        char** list = vMemBlockHdrList(h);
        size_t max = (page_ - sizeof(VMEM_BLOCK_HDR)) / sizeof(char*);
        return std::vector<char*>(list, std::find(list, list + max, nullptr));
    }
    bool valid(char* p)
    {
        UINT s = 0;
        return vmStateGet(nullptr, p, &s) == OK && (s & VM_STATE_VALID);
    }
    int page_ = 0;
    char* pool_ = nullptr;
    PART_ID phys_ = nullptr;
    VMEM_PART_ID part_ = nullptr;
    MEM_PART_STATS initial_{};
};

TEST_F(VMemPartTest, BlockLargerThanAnyFreePhysicalBlockIsPiecedTogetherInOrder)
{
    // Split the physical memory into pieces of about 16 pages.
    std::vector<void*> separators;
    for (int k = 1; k < 4; ++k) {
        void* sep = memPartAlignedAlloc(phys_, 16, page_);
        ASSERT_NE(sep, nullptr);
        separators.push_back(sep);
        void* filler = memPartAlignedAlloc(phys_, 15 * page_, page_);
        ASSERT_NE(filler, nullptr);
        separators.push_back(filler);
    }
    for (size_t k = 1; k < separators.size(); k += 2)
        memPartFree(phys_, static_cast<char*>(separators[k]));
    int largest = memPartFindMax(phys_);
    unsigned want = static_cast<unsigned>(largest) + 10 * page_;

    auto* block = static_cast<char*>(vMemPartAlloc(part_, want));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % page_);
    EXPECT_GE(vMemPartBlockSize(part_, block), static_cast<int>(want));
    auto* header = reinterpret_cast<VMEM_BLOCK_HDR*>(block - page_);
    EXPECT_EQ(static_cast<UINT32>(VMEM_BLOCK_IN_USE), header->status);
    std::vector<char*> list = headerList(block);
    ASSERT_GE(list.size(), 3u);   // header page and at least two data pieces
    for (char* piece : list) {
        unsigned long size = 0;
        BOOL isFree = TRUE;
        ASSERT_EQ(OK, memPartBlockInfoGet(phys_, piece, &size, &isFree));
        EXPECT_FALSE(isFree);
    }

    // Every data page is valid and is the next page of the listed pieces.
    for (unsigned off = 0; off < want; off += page_)
        block[off] = static_cast<char>(off / page_);
    size_t pieceIndex = 1;
    unsigned pieceOffset = 0;
    for (unsigned off = 0; off < want; off += page_) {
        ASSERT_TRUE(valid(block + off));
        void* phys = nullptr;
        ASSERT_EQ(OK, vmTranslate(nullptr, block + off, &phys));
        unsigned long size = 0;
        BOOL isFree = FALSE;
        memPartBlockInfoGet(phys_, list[pieceIndex], &size, &isFree);
        if (pieceOffset >= size) {
            ++pieceIndex;
            pieceOffset = 0;
        }
        ASSERT_LT(pieceIndex, list.size());
        EXPECT_EQ(list[pieceIndex] + pieceOffset, phys);
        EXPECT_EQ(static_cast<char>(off / page_), *static_cast<char*>(phys));
        pieceOffset += page_;
    }

    EXPECT_EQ(OK, vMemPartFree(part_, block));
    for (size_t k = 0; k < separators.size(); k += 2)
        memPartFree(phys_, static_cast<char*>(separators[k]));
    expectPhysAsAtStart();
}

TEST_F(VMemPartTest, FreeGivesThePagesBackAndRetiresTheHeader)
{
    auto* block = static_cast<char*>(vMemPartAlloc(part_, 3 * page_ + 1));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(4 * page_, vMemPartBlockSize(part_, block));
    std::memset(block, 0x11, 4 * page_);
    ASSERT_EQ(OK, vMemPartFree(part_, block));
    expectPhysAsAtStart();
    EXPECT_FALSE(valid(block));
    EXPECT_FALSE(valid(block + 3 * page_));
    // The header still reads, now with a non-zero status; a second free is refused.
    auto* header = reinterpret_cast<VMEM_BLOCK_HDR*>(block - page_);
    EXPECT_NE(static_cast<UINT32>(VMEM_BLOCK_IN_USE), header->status);
    EXPECT_EQ(ERROR, vMemPartFree(part_, block));
    EXPECT_EQ(ERROR, vMemPartFree(part_, block + page_));   // not a block
    EXPECT_EQ(ERROR, vMemPartBlockSize(part_, block));
    expectPhysAsAtStart();
}

TEST_F(VMemPartTest, FailedAllocationGivesBackEverythingItTook)
{
    auto* keep = static_cast<char*>(vMemPartAlloc(part_, page_));
    ASSERT_NE(keep, nullptr);
    MEM_PART_STATS before = stats();
    // More physical memory than there is, and more virtual memory than there is.
    EXPECT_EQ(nullptr, vMemPartAlloc(part_, (kPhysPages + 4) * page_));
    EXPECT_EQ(nullptr, vMemPartAlloc(part_, kVirtPages * page_));
    MEM_PART_STATS after = stats();
    EXPECT_EQ(before.numBlocksAlloc, after.numBlocksAlloc);
    EXPECT_EQ(before.numBytesFree, after.numBytesFree);
    // The virtual pages it had taken are free again: almost all physical memory fits.
    auto* big = static_cast<char*>(vMemPartAlloc(part_, (kPhysPages - 8) * page_));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(keep + 2 * page_, big);
    EXPECT_EQ(OK, vMemPartFree(part_, big));
    EXPECT_EQ(OK, vMemPartFree(part_, keep));
    expectPhysAsAtStart();
}

TEST_F(VMemPartTest, LongRandomRunKeepsContentsApartAndLeaksNothing)
{
    std::mt19937 rng(1234);
    std::map<char*, std::pair<unsigned, char>> live;
    for (int step = 0; step < 3000; ++step) {
        bool doAlloc = live.empty() || (rng() % 100 < 55 && live.size() < 20);
        if (doAlloc) {
            unsigned n = 1 + rng() % (6 * page_);
            auto* b = static_cast<char*>(vMemPartAlloc(part_, n));
            if (!b)
                continue;   // physical memory used up for now
            char fill = static_cast<char>(rng());
            std::memset(b, fill, n);
            live[b] = {n, fill};
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            const auto [n, fill] = it->second;
            for (unsigned k = 0; k < n; k += 97)
                ASSERT_EQ(fill, it->first[k]) << "block overwritten at step " << step;
            ASSERT_EQ(OK, vMemPartFree(part_, it->first));
            live.erase(it);
        }
    }
    for (auto& [b, v] : live)
        ASSERT_EQ(OK, vMemPartFree(part_, b));
    expectPhysAsAtStart();
    // The whole virtual range is one free run again.
    auto* all = static_cast<char*>(vMemPartAlloc(part_, 8 * page_));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(OK, vMemPartFree(part_, all));
    EXPECT_EQ(OK, vMemPartShow(part_, 1));
    vMemShow();
}

}  // namespace
