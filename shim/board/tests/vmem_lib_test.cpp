// Bus addresses of processor memory: the simulated memory maps one to one, host
// buffers through slots that keep page offsets, and page lists cut at 4 KB.
#include "vMemLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "memLib.h"
#include "vmLib.h"
#include "sysLib.h"
#include "vMemPartLib.h"

namespace {

TEST(VMemLib, SimulatedProcessorMemoryIsItsOwnBusAddress)
{
    auto* p = static_cast<char*>(boardsimMapAddress(0x123456, 64));
    ASSERT_NE(nullptr, p);
    UINT32 a = 0;
    ASSERT_EQ(OK, vMemVirtToPhys(p, 64, &a));
    EXPECT_EQ(0x123456u, a);
    EXPECT_EQ(p, vMemPhysToVirt(a, 64));
}

TEST(VMemLib, HostBuffersRoundTripWithTheirPageOffsets)
{
    std::vector<char> heap(10000);
    auto* big = static_cast<char*>(std::malloc(3 << 20));   // likely elsewhere than the heap
    ASSERT_NE(nullptr, big);
    for (char* p : {heap.data() + 3, big + 4093}) {
        UINT32 a = 0;
        ASSERT_EQ(OK, vMemVirtToPhys(p, 5000, &a));
        EXPECT_GE(a, 0x10000000u);
        EXPECT_LT(a, 0x80000000u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) & 0xFFF, a & 0xFFF);
        EXPECT_EQ(p, vMemPhysToVirt(a, 5000));
        EXPECT_EQ(p + 4000, vMemPhysToVirt(a + 4000, 1000));
        UINT32 again = 0;
        ASSERT_EQ(OK, vMemVirtToPhys(p + 100, 10, &again));
        EXPECT_EQ(a + 100, again);
    }
    std::free(big);
    EXPECT_EQ(nullptr, vMemPhysToVirt(0x7FFFF000, 0x2000));   // past the last slot
    UINT32 a = 0;
    EXPECT_EQ(ERROR, vMemVirtToPhys(nullptr, 4, &a));
    EXPECT_EQ(nullptr, vMemGetNonAlignedMdl(heap.data(), 0));
}

TEST(VMemLib, PageListsCutAtPageBoundaries)
{
    auto* buf = static_cast<char*>(std::aligned_alloc(VMEM_PAGE_SIZE, 4 * VMEM_PAGE_SIZE));
    struct Case {
        UINT32 offset, bytes;
        std::vector<UINT32> pieces;
    } cases[] = {
        {0, 100, {100}},
        {0xFFE, 2, {2}},
        {0xFFE, 10, {2, 8}},
        {0x100, 2 * VMEM_PAGE_SIZE, {0xF00, 0x1000, 0x100}},
        {0, 2 * VMEM_PAGE_SIZE, {0x1000, 0x1000}},
    };
    for (const Case& c : cases) {
        VMEM_MDL* mdl = vMemGetNonAlignedMdl(buf + c.offset, c.bytes);
        ASSERT_NE(nullptr, mdl);
        ASSERT_EQ(static_cast<int>(c.pieces.size()), mdl->count) << c.offset << " " << c.bytes;
        UINT32 first = 0;
        ASSERT_EQ(OK, vMemVirtToPhys(buf + c.offset, 1, &first));
        EXPECT_EQ(first, mdl->pages[0].physAddr);
        for (int k = 0; k < mdl->count; ++k) {
            EXPECT_EQ(c.pieces[k], mdl->pages[k].bytes);
            if (k > 0) {
                EXPECT_EQ(0u, mdl->pages[k].physAddr & 0xFFF);
            }
        }
        EXPECT_EQ(OK, vMemFreeMdl(mdl));
    }
    std::free(buf);
}

TEST(VMemLib, PagesOfAVirtualPartitionBlockAreListedWhereTheirMemoryIs)
{
    VMEM_PART_ID part = vMemPartCreate(reinterpret_cast<char*>(0x44000000), 64 * VMEM_PAGE_SIZE, memSysPartId);
    ASSERT_NE(nullptr, part);
    auto* block = static_cast<UINT8*>(vMemPartAlloc(part, 3 * VMEM_PAGE_SIZE));
    ASSERT_NE(nullptr, block);
    for (UINT32 k = 0; k < 3 * VMEM_PAGE_SIZE; ++k)
        block[k] = static_cast<UINT8>(k * 7 + (k >> 12));
    VMEM_MDL* mdl = vMemGetNonAlignedMdl(block + 0x800, 2 * VMEM_PAGE_SIZE);
    ASSERT_NE(nullptr, mdl);
    ASSERT_EQ(3, mdl->count);
    UINT32 offset = 0x800;
    for (int k = 0; k < mdl->count; ++k) {
        auto* memory = static_cast<UINT8*>(vMemPhysToVirt(mdl->pages[k].physAddr, mdl->pages[k].bytes));
        ASSERT_NE(nullptr, memory);
        void* phys = nullptr;
        ASSERT_EQ(OK, vmTranslate(nullptr, block + offset, &phys));
        EXPECT_EQ(phys, memory);   // the system memory page, not the virtual alias
        EXPECT_EQ(0, std::memcmp(memory, block + offset, mdl->pages[k].bytes));
        offset += mdl->pages[k].bytes;
    }
    vMemFreeMdl(mdl);
    vMemPartFree(part, reinterpret_cast<char*>(block));
}

}  // namespace
