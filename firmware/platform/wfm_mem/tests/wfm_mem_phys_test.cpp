// The waveform memory in physical mode, with 210 MiB wanted and only about 200 MiB
// free in the system memory: the partition takes what there is, the banner is
// logged and the inventory shows the real size; then allocation, duplication,
// freeing (twice), the freed flag, refused calls, the shell tests, and a long run
// that leaks nothing.
#include "platform/wfm_mem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "hw_db_fixture.h"
#include "memLib.h"
#include "platform/hw_account.h"
#include "platform/wfm_mem_selftest.h"
#include "run_in_task.h"
#include "vmLib.h"

namespace {

constexpr unsigned kMiB = 1u << 20;

// Looks for a part of a line, so lines with varying text such as an id can be matched too.
bool hasLine(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// A failed assertion suspends the task it happens in, so fn runs in a task of its own and a wait
// result of 1 counts as the assertion. The suspended task would never end by itself and is
// deleted.
bool assertsInTask(std::function<void()> fn)
{
    TASK_ID tid = fwtest::spawnFunction("tWfmTest", &fn);
    bool suspended = vxsimTaskWait(tid, 5000) == 1;
    if (suspended)
        taskDelete(tid);
    return suspended;
}

// The memory is initialised once for the whole suite, because a second wfmMemInit is an assertion.
// All tests therefore share one partition, and each must free what it allocates: TearDown expects
// the largest free block to be back at its first size, which also needs freed neighbours to merge
// again.
class WfmMemPhysical : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The extra 64 KiB keep the largest free block above 200 MiB after the allocator's own
        // use. It is measured before wfmMemInit takes the block.
        ASSERT_EQ(OK, memSysPartSizeSet(200 * kMiB + 64 * 1024));
        largestFree = memPartFindMax(memSysPartId);
        hwtest::startDatabase(static_cast<int32_t>(210 * kMiB));
        hwAccount.systemWfmMemSize = static_cast<int32_t>(210 * kMiB);
        // The capture must exist before wfmMemInit logs its banner; the lines are copied out
        // because the capture ends with this function.
        fwtest::LogCapture log;
        wfmMemInit(0);
        initLog = new std::vector<std::string>(log.lines());
        initialMax = wfmMemPartFindMax();
    }
    void SetUp() override
    {
        ASSERT_TRUE(wfmMemInitialized);
        // Reading the flag clears it, so frees of an earlier test do not show in this one.
        checkWfmMemFreedFlag();
    }
    void TearDown() override { EXPECT_EQ(initialMax, wfmMemPartFindMax()) << "blocks left allocated"; }

    static int largestFree;
    static int initialMax;
    static std::vector<std::string>* initLog;
};

int WfmMemPhysical::largestFree = 0;
int WfmMemPhysical::initialMax = 0;
std::vector<std::string>* WfmMemPhysical::initLog = nullptr;

TEST_F(WfmMemPhysical, TakesTheLargestFreeBlockLogsTheBannerAndCorrectsTheInventory)
{
    // Checks the scene itself: the free block must be short of the 210 MiB wanted, or there would
    // be no banner and no correction to test.
    ASSERT_GT(largestFree, static_cast<int>(200 * kMiB));
    ASSERT_LT(largestFree, static_cast<int>(210 * kMiB));
    const int size = hwAccount.systemWfmMemSize;
    // The inventory now holds the size really taken: whole pages, with at most three pages of the
    // free block lost. The partition's own bookkeeping may take up to 256 bytes more.
    EXPECT_LE(size, largestFree);
    EXPECT_GE(size, largestFree - 3 * vmPageSizeGet());
    EXPECT_EQ(0, size % vmPageSizeGet());
    EXPECT_LE(initialMax, size);
    EXPECT_GE(initialMax, size - 256);
    EXPECT_EQ(0, wfmMemVirtualEnabled());

    const std::vector<std::string> banner = {
        "###########################################\n", "###########################################\n",
        "##                                       ##\n",     "## ERROR: Reported memory was less than  ##\n",
        "## max block size. HwAccountant has been ##\n",     "## modified to reflect this change!!     ##\n",
        "##                                       ##\n",     "###########################################\n",
        "###########################################\n"};
    EXPECT_EQ(banner, *initLog);
}

TEST_F(WfmMemPhysical, SecondInitIsAnAssertion)
{
    fwtest::LogCapture log;
    EXPECT_TRUE(assertsInTask([] { wfmMemInit(0); }));
    std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "wfmMemInit: ERROR: wfmMemInitialized == TRUE\n"));
    EXPECT_TRUE(hasLine(lines, "Assertion failed: !wfmMemInitialized"));
}

TEST_F(WfmMemPhysical, AllocateDuplicateAndFreeTwice)
{
    void* block = nullptr;
    ASSERT_EQ(0, wfmMemAlloc(1000, &block));
    ASSERT_NE(nullptr, block);
    EXPECT_GE(wfmMemGetBlockSize(block), 1000);
    EXPECT_EQ(0, wfmMemValidityCheck(block));
    std::memset(block, 0x5C, 1000);
    // A last byte unlike the rest makes the comparison below fail if the copy stops one byte
    // short.
    static_cast<char*>(block)[999] = 0x01;

    void* copy = nullptr;
    ASSERT_EQ(0, wfmMemDuplicate(1000, block, &copy));
    EXPECT_EQ(0, std::memcmp(block, copy, 1000));
    void* phys = nullptr;
    // Preset to 77 so that the 0 expected below must have been written by the call. In physical
    // mode the physical address is the block's own address.
    UINT32 size = 77;
    EXPECT_EQ(0, wfmMemPhysAddrGet(copy, &phys, &size));
    EXPECT_EQ(copy, phys);
    EXPECT_EQ(0u, size);

    // Allocating and duplicating do not raise the flag; only the frees that follow do.
    EXPECT_EQ(0, checkWfmMemFreedFlag());
    EXPECT_EQ(0, wfmMemFree(copy));
    EXPECT_EQ(0, wfmMemFree(block));
    EXPECT_EQ(-1, wfmMemValidityCheck(block));
    // The second free changes nothing.
    EXPECT_EQ(0, wfmMemFree(block));
    EXPECT_EQ(initialMax, wfmMemPartFindMax());
    // The flag does not count: after several frees the first read gives 1 and clears it, the
    // second gives 0.
    EXPECT_EQ(1, checkWfmMemFreedFlag());
    EXPECT_EQ(0, checkWfmMemFreedFlag());

    // Too much for the partition: -1 with a null result.
    block = reinterpret_cast<void*>(1);
    // One byte more than the largest free block. The pointer starts as non-null so that the null
    // result is seen to be written.
    EXPECT_EQ(-1, wfmMemAlloc(static_cast<UINT32>(initialMax) + 1, &block));
    EXPECT_EQ(nullptr, block);
}

TEST_F(WfmMemPhysical, RefusedArgumentsAreLoggedAndNullFreeIsAnAssertion)
{
    fwtest::LogCapture log;
    void* phys = nullptr;
    UINT32 size = 0;
    EXPECT_EQ(-1, wfmMemAlloc(10, nullptr));
    EXPECT_EQ(-1, wfmMemDuplicate(10, "x", nullptr));
    // The address of size merely serves as a non-null argument; the null result pointer is what
    // gets the call refused.
    EXPECT_EQ(-1, wfmMemPhysAddrGet(&size, nullptr, &size));
    EXPECT_EQ(-1, wfmMemPhysAddrGet(&size, &phys, nullptr));
    // Unlike the calls above, which return -1, this one does not return, so it needs a task of its
    // own.
    EXPECT_TRUE(assertsInTask([] { wfmMemFree(nullptr); }));
    std::vector<std::string> lines = log.lines();
    for (const char* line : {"virtAddrPtr is NULL\n", "destAddrPtr is NULL\n", "physAddrPtr is NULL\n",
                             "sizeInBytesPtr is NULL\n", "wfmMemFree: ERROR: Asked to free address 0x0000.\n",
                             "Assertion failed: block != nullptr"})
        EXPECT_TRUE(hasLine(lines, line)) << line;
}

TEST_F(WfmMemPhysical, ShellTestsRunCleanAndFragmentationShowsInPhysicalMode)
{
    // Blocks these leave allocated would show in TearDown.
    EXPECT_TRUE(fwtest::runInTask([] {
        test1(20);
        test2(20);
    }));
    fwtest::LogCapture log;
    // Two iterations are asked for, and each is expected to log one failed allocation, hence the
    // count of 2 below.
    EXPECT_TRUE(fwtest::runInTask([] { wfmMemTestPhysFrag(2); }));
    std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(hasLine(lines, "ENTERING wfmMemTestPhysFrag...\n"));
    EXPECT_TRUE(hasLine(lines, "   ####### TEST ITTERATION: 1 #######\n"));
    EXPECT_TRUE(hasLine(lines, "wfm mem partition Id = "));
    // Two thirds of the largest block no longer fit once a twentieth sits in it.
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(), " wfmMemTestFragmentation: ERROR: wfmMemAlloc failed\n"));
    EXPECT_TRUE(hasLine(lines, "EXITING wfmMemTestPhysFrag...\n"));
}

TEST_F(WfmMemPhysical, LongAllocateFreeRunLeaksNothing)
{
    // A fixed seed, so that a failing step comes up again on the next run.
    std::mt19937 rng(99);
    std::vector<std::pair<unsigned char*, UINT32>> live;
    for (int step = 0; step < 20000; ++step) {
        // Allocating a little more often than freeing fills the list towards 200 blocks, where
        // only a free is possible, so the partition stays well populated and fragmented.
        if (live.empty() || (rng() % 100 < 52 && live.size() < 200)) {
            // About one block in ten may reach 4 MiB, the others 20000 bytes. With 200 live, some
            // 20 large ones of 2 MiB on average take about 40 MiB, far below the partition's size,
            // so every allocation is expected to succeed.
            UINT32 size = 1 + rng() % (rng() % 10 == 0 ? 4 * kMiB : 20000);
            void* b = nullptr;
            ASSERT_EQ(0, wfmMemAlloc(size, &b)) << step;
            auto* p = static_cast<unsigned char*>(b);
            // Touches both ends of the block; for size 1 they are the same byte.
            p[0] = static_cast<unsigned char>(step);
            p[size - 1] = static_cast<unsigned char>(step >> 8);
            live.push_back({p, size});
        } else {
            size_t k = rng() % live.size();
            // Copied out of the list, since the entry is erased below.
            auto [p, size] = live[k];
            ASSERT_GE(wfmMemGetBlockSize(p), static_cast<int>(size));
            ASSERT_EQ(0, wfmMemFree(p));
            live.erase(live.begin() + static_cast<long>(k));
        }
    }
    // With the rest freed, TearDown's check of the largest block shows whether 20000 steps lost or
    // split off anything.
    for (auto& [p, size] : live)
        ASSERT_EQ(0, wfmMemFree(p));
}

}  // namespace
