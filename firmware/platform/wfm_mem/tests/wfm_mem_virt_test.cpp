// The waveform memory in virtual mode over a fragmented system memory: the
// physical partition gathers several blocks and reports what it could gather;
// blocks larger than any physical piece are valid and translate page by page;
// freeing twice is refused; the shell tests pass and a long run leaks nothing.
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

bool hasLine(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The tests share one initialised waveform memory because wfmMemInit asserts on a second call. The
// static members carry the set-up's measurements to the tests, and each test must free what it
// allocates, since TearDown compares the largest free physical block with physFree.
class WfmMemVirtual : public ::testing::Test {
protected:
    // 40 MiB wanted from 32 MiB of system memory cut into 6 MiB pieces.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(OK, memSysPartSizeSet(32 * kMiB));
        std::vector<void*> pieces;
        // Five pieces use 30 of the 32 MiB, so a remainder of less than 2 MiB stays free behind
        // them.
        for (int k = 0; k < 5; ++k) {
            pieces.push_back(memPartAlloc(memSysPartId, 6 * kMiB));
            ASSERT_NE(pieces.back(), nullptr);
            // The 64-byte blocks are deliberately never freed: without them the freed pieces would
            // merge into one large block.
            ASSERT_NE(memPartAlloc(memSysPartId, 64), nullptr);   // keeps the pieces apart
        }
        for (void* piece : pieces)
            memPartFree(memSysPartId, static_cast<char*>(piece));
        // Measured before the database and wfmMemInit take their share, which makes it an upper
        // bound for what can be gathered.
        systemFree = freeBytes(memSysPartId);
        // The database must exist before wfmMemInit, which asserts on it and reads the wanted size
        // from it. 40 MiB exceeds the whole system memory, so gathering has to fall short.
        hwtest::startDatabase(static_cast<int32_t>(40 * kMiB));
        fwtest::LogCapture log;
        wfmMemInit(1);
        // Copied to the heap because the capture ends with this function while a later test still
        // examines the lines.
        initLog = new std::vector<std::string>(log.lines());
        physFree = wfmMemPartFindMax();
    }
    static unsigned long freeBytes(PART_ID part)
    {
        MEM_PART_STATS s{};
        memPartInfoGet(part, &s);
        return s.numBytesFree;
    }
    void SetUp() override { ASSERT_TRUE(wfmMemInitialized); }
    void TearDown() override { EXPECT_EQ(physFree, wfmMemPartFindMax()) << "physical blocks left allocated"; }

    static unsigned long systemFree;
    static int physFree;
    static std::vector<std::string>* initLog;
};

unsigned long WfmMemVirtual::systemFree = 0;
int WfmMemVirtual::physFree = 0;
std::vector<std::string>* WfmMemVirtual::initLog = nullptr;

TEST_F(WfmMemVirtual, GathersThePiecesAndReportsWhatItGot)
{
    EXPECT_EQ(1, wfmMemVirtualEnabled());
    const int gathered = hwAccount.systemWfmMemSize;
    // The five pieces come to about 30 MiB, so a larger sum shows that the small remainder was
    // gathered too.
    EXPECT_GT(gathered, static_cast<int>(30 * kMiB));
    EXPECT_LE(static_cast<unsigned long>(gathered), systemFree);
    EXPECT_LT(gathered, static_cast<int>(40 * kMiB));
    EXPECT_TRUE(hasLine(*initLog, "## ERROR: Reported memory was less than  ##\n"));
    // No physical piece is larger than a piece of the system memory.
    EXPECT_LE(physFree, static_cast<int>(6 * kMiB));
}

TEST_F(WfmMemVirtual, BlockLargerThanAnyPieceIsValidAndTranslatesPageByPage)
{
    // With pieces of at most about 6 MiB, 20 MiB needs at least four of them.
    const UINT32 size = 20 * kMiB;
    void* block = nullptr;
    ASSERT_EQ(0, wfmMemAlloc(size, &block));
    auto* p = static_cast<unsigned char*>(block);
    EXPECT_EQ(static_cast<int>(size), wfmMemGetBlockSize(block));
    const int page = wfmMemPageSizeGet();
    // The extra 13 bytes shift the position within the page on each round. With 4096-byte pages
    // the step is 262157 bytes, which gives 80 probes.
    for (UINT32 off = 0; off < size; off += 64 * page + 13) {
        p[off] = static_cast<unsigned char>(off / page);
        void* phys = nullptr;
        // Starts at 1 so that the 0 checked below must have been written by the call.
        UINT32 n = 1;
        ASSERT_EQ(0, wfmMemPhysAddrGet(p + off, &phys, &n));
        EXPECT_EQ(0u, n);
        ASSERT_NE(phys, nullptr);
        EXPECT_NE(phys, static_cast<void*>(p + off));
        // The same byte read through a different address shows that both refer to one piece of
        // memory.
        EXPECT_EQ(p[off], *static_cast<unsigned char*>(phys));
    }
    EXPECT_EQ(0, wfmMemFree(block));
    UINT state = 0;
    ASSERT_EQ(OK, vmStateGet(nullptr, block, &state));
    EXPECT_EQ(0u, state & VM_STATE_VALID);
    // Freeing it again is refused.
    EXPECT_EQ(-1, wfmMemFree(block));
    // A refused free raises the flag as well. It is a flag and not a count: two frees yield a
    // single 1, and reading it clears it.
    EXPECT_EQ(1, checkWfmMemFreedFlag());
    EXPECT_EQ(0, checkWfmMemFreedFlag());
}

TEST_F(WfmMemVirtual, ShellTestsAndFragmentationPassInVirtualMode)
{
    EXPECT_TRUE(fwtest::runInTask([] {
        test1(10);
        test2(10);
    }));
    fwtest::LogCapture log;
    EXPECT_TRUE(fwtest::runInTask([] { wfmMemSimpleMemFrag(); }));
    std::vector<std::string> lines = log.lines();
    EXPECT_FALSE(hasLine(lines, "ERROR"));
    // The closing line proves the routine ran to its end; an absence of errors alone would also
    // fit an early stop.
    EXPECT_TRUE(hasLine(lines, "EXITING wfmMemSimpleMemFrag...\n\n\n\n"));
}

TEST_F(WfmMemVirtual, LongAllocateFreeRunLeaksNothing)
{
    std::mt19937 rng(7);
    std::vector<std::pair<unsigned char*, UINT32>> live;
    for (int step = 0; step < 4000; ++step) {
        // At 52 percent allocations the number of live blocks drifts upwards until the cap of 40
        // forces a free.
        if (live.empty() || (rng() % 100 < 52 && live.size() < 40)) {
            // About one size in eight may reach 2 MiB, the others 30000 bytes; the leading 1 rules
            // out a size of zero.
            UINT32 size = 1 + rng() % (rng() % 8 == 0 ? 2 * kMiB : 30000);
            void* b = nullptr;
            if (wfmMemAlloc(size, &b) != 0)
                continue;   // the physical memory is used up for now
            auto* p = static_cast<unsigned char*>(b);
            p[0] = static_cast<unsigned char>(step);
            // Touching both ends checks that the first and the last page are mapped; for size 1 it
            // is the same byte.
            p[size - 1] = static_cast<unsigned char>(step);
            live.push_back({p, size});
        } else {
            size_t k = rng() % live.size();
            ASSERT_EQ(0, wfmMemFree(live[k].first));
            live.erase(live.begin() + static_cast<long>(k));
        }
    }
    // The survivors must go before TearDown compares the physical memory with its starting value.
    for (auto& [p, size] : live)
        ASSERT_EQ(0, wfmMemFree(p));
}

}  // namespace
