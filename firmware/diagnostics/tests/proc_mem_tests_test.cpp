// The processor memory, NVRAM and PCI bus tests against the board's back doors: a
// stuck memory word, the PCI slots' identifier words, and the live NVRAM, which the
// NVRAM test must give back byte for byte.
#include "diagnostics/proc_mem_tests.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "boardsim.h"
#include "dram_faults_sim.h"
#include "memLib.h"
#include "platform/nvram_use_lock.h"
#include "sysLib.h"

namespace {

// gtest builds a new object for each test, so params and text start afresh, while stuck words and
// PCI identifier words live in the board simulator and outlast the object; hence TearDown. A test
// sets a fault, calls a diagnostic with params and text, then checks the status letter and the
// message.
class ProcMemTests : public ::testing::Test {
protected:
    void TearDown() override
    {
        boardsimClearStuckWords();
        boardsimPciClearIdWords();
    }
    TestParams_s params{'1', 0, 0, 0, 0};
    char text[kCalDiagResultBytes] = {};
};

TEST_F(ProcMemTests, CellTestVisitsEveryStepAndEndsWithTheLastPattern)
{
    std::array<uint32_t, 5> words = {1, 2, 3, 4, 0x12345678};
    EXPECT_EQ('P', memCellTest(words.data(), 16, 4, text)) << text;
    // Four words visited, each left with the last pattern; the fifth is outside.
    EXPECT_EQ((std::array<uint32_t, 5>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x12345678}), words);
    // A step of 8 over 32 bytes touches offsets 0, 8, 16 and 24, that is words 0, 2, 4 and 6; the
    // words between must stay 0.
    std::array<uint32_t, 8> sparse = {};
    EXPECT_EQ('P', memCellTest(sparse.data(), 32, 8, text));
    EXPECT_EQ((std::array<uint32_t, 8>{0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0}), sparse);
}

TEST_F(ProcMemTests, AStuckWordFailsTheCellAndMarchTestsAtItsAddress)
{
    std::array<uint32_t, 4> words = {};
    // The stuck value equals one of the cell test's own patterns, so that pattern reads back right
    // and the first mismatch comes with 0xCCCCCCCC.
    boardsimSetStuckWord(reinterpret_cast<uintptr_t>(&words[2]), 0xAAAAAAAA);
    char expected[128];
    std::snprintf(expected, sizeof expected, "addr=0x%lx: exp=0xcccccccc act=0xaaaaaaaa \n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&words[2])));
    EXPECT_EQ('F', memCellTest(words.data(), 16, 4, text));
    EXPECT_STREQ(expected, text);
    // The march message expects the word to hold its own address, cut to 32 bits: on a 64-bit host
    // 0x7ffd12345678 becomes 0x12345678, while addr= prints it in full.
    const auto own = static_cast<unsigned long>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&words[2])));
    std::snprintf(expected, sizeof expected, "addr=0x%lx: exp=0x%lx act=0xaaaaaaaa \n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&words[2])), own);
    EXPECT_EQ('F', memMarchTest(words.data(), 16, 4, text));
    EXPECT_STREQ(expected, text);
    text[0] = '\0';
    EXPECT_EQ('P', memMarchTest(words.data(), 8, 4, text)) << "the stuck word lies outside the first two";
}

TEST_F(ProcMemTests, WalkingOneNamesTheFirstFailingBit)
{
    uint32_t word = 0;
    EXPECT_EQ('P', diagWalkingOne(&word, 0, 0, text));
    // Bit 0 writes 1, which the stuck value happens to match, so bit 1 fails first: 2 expected, 1
    // read.
    boardsimSetStuckWord(reinterpret_cast<uintptr_t>(&word), 0x00000001);
    EXPECT_EQ('F', diagWalkingOne(&word, 0, 0, text));
    EXPECT_STREQ("bit 1 failed: act/exp = 00000001/00000002", text);
}

TEST_F(ProcMemTests, DramTestsPassWithinTheCappedBlock)
{
    EXPECT_EQ('P', testDramWalkingOne(&params, text)) << text;
    EXPECT_EQ('P', testDramCellTest(&params, text)) << text;
    EXPECT_EQ('P', testDramMarchTest(&params, text)) << text;
    char* block = nullptr;
    uint32_t size = 0;
    // The block belongs to the caller from here on and must go back to the system partition.
    getDramMemToTest(&block, &size);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(static_cast<uint32_t>(DramTestMaxPoolBytes - 0x80000), size);
    memPartFree(memSysPartId, block);
}

TEST_F(ProcMemTests, ChecksumFoldsBothSumsModulo255)
{
    struct Case {
        std::vector<uint8_t> bytes;
        uint8_t s2, s1;
    };
    const Case cases[] = {
        {{0x01, 0x02}, 4, 3},
        {{}, 0, 0},
        {{0xFF}, 255, 255},        // 255 stays: only 256 and up fold
        {{0xFF, 0x01}, 1, 1},      // s1 256 -> 1, s2 255 + 1 -> 1
        {{0x80, 0x80, 0x80}, 0x03, 0x81},   // s1 0x80 0x01 0x81, s2 0x80 0x81 0x03
    };
    for (const Case& c : cases) {
        // The preset 0xEE proves that both outputs are written even for empty input. The first
        // output takes s2, the sum of the running s1 values: for 01 02, s1 goes 1, 3 and s2 goes
        // 1, 4.
        uint8_t first = 0xEE, second = 0xEE;
        csum_bytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &first, &second);
        EXPECT_EQ(c.s2, first);
        EXPECT_EQ(c.s1, second);
    }
}

TEST_F(ProcMemTests, PciScanReportsTheFirstFaultOfTheBus)
{
    struct Case {
        const char* what;
        // Pairs of configuration address and identifier word, device in the upper 16 bits and
        // vendor in the lower: 0x02031234 is reported as 0203/1234.
        std::vector<std::pair<uint32_t, uint32_t>> ids;
        char status;
        const char* text;
    };
    // The second row breaks two slots but expects the PAI chip's message alone. The GPIB row
    // passes with device 7777, as its vendor 1093 is enough.
    const Case cases[] = {
        {"sound bus", {}, 'P', ""},
        {"PAI of another vendor, system I/O chip missing",
         {{0x80006000, 0x02031234}, {0x8000A000, 0xFFFFFFFF}}, 'F',
         "addr:80006000 dev/venId= 0203/1234 expVenId=1a5e (PAI chip)"},
        // A scanned slot that does not answer reads vendor 0xFFFF.
        {"system I/O chip missing", {{0x8000A000, 0xFFFFFFFF}}, 'F',
         "addr:8000a000 dev/venId= ffff/ffff expVenId=100b (System I/O chip)"},
        {"a device on the ignore list", {{0x80007000, 0x0001ABCD}}, 'P', ""},
        {"an unknown device", {{0x80007800, 0x0001ABCD}}, 'F',
         "addr: 80007800 dev/vendId: 0001/abcd (UNKNOWN DEVICE)"},
        {"another device identifier of the GPIB chip", {{0x80006800, 0x77771093}}, 'P', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boardsimPciClearIdWords();
        for (const auto& [address, id] : c.ids)
            ASSERT_EQ(0, boardsimPciSetIdWord(address, id));
        EXPECT_EQ(c.status, testScanPciBus(&params, text));
        // The rows share text, so a pass must empty it: the ignore-list row follows a failing one
        // and still expects "".
        EXPECT_STREQ(c.text, text);
    }
}

TEST_F(ProcMemTests, ConfigurationReadsSeeTheBoardsIdentifiers)
{
    EXPECT_EQ(0x0203u << 16 | SYS_PAI_PCI_VENDOR_ID, scanPciDevice2(0x80006000));
    EXPECT_EQ(0xFFFFFFFFu, scanPciDevice2(0x80008000));
}

TEST_F(ProcMemTests, NvramTestGivesTheLiveNvramBack)
{
    auto* nv = static_cast<uint8_t*>(boardsimMapAddress(NVRAM_START_ADDR, NVRAM_SIZE));
    ASSERT_NE(nullptr, nv);
    // k * 7 alone repeats every 256 bytes; k >> 9 adds 1 per 512-byte block, so byte 0 holds 0 and
    // byte 512 holds 1, and a block put back in its neighbour's place shows up.
    for (int k = 0; k < NVRAM_SIZE; ++k)
        nv[k] = static_cast<uint8_t>(k * 7 + (k >> 9));
    const std::vector<uint8_t> before(nv, nv + NVRAM_SIZE);
    EXPECT_EQ('P', testNvram(&params, text)) << text;
    EXPECT_EQ(before, std::vector<uint8_t>(nv, nv + NVRAM_SIZE));
    // A stuck first word fails the walking one and the contents still come back.
    boardsimSetStuckWord(reinterpret_cast<uintptr_t>(nv), 0);
    EXPECT_EQ('F', testNvram(&params, text));
    EXPECT_STREQ("bit 0 failed: act/exp = 00000000/00000001", text);
    EXPECT_EQ(before, std::vector<uint8_t>(nv, nv + NVRAM_SIZE));
    // A word further on fails the cell test instead.
    boardsimClearStuckWords();
    // The first word has to be sound again by now, or the walking one would fail there before the
    // cell test.
    boardsimSetStuckWord(reinterpret_cast<uintptr_t>(nv + 0x100), 0x12345678);
    EXPECT_EQ('F', testNvram(&params, text));
    EXPECT_EQ(0, std::strncmp(text, "addr=0x", 7)) << text;
    EXPECT_NE(nullptr, std::strstr(text, "exp=0xaaaaaaaa act=0x12345678")) << text;
    EXPECT_EQ(before, std::vector<uint8_t>(nv, nv + NVRAM_SIZE));
}

TEST_F(ProcMemTests, NvramTestWaitsForTheNvramsWritersAndNeverRunsBesideOne)
{
    auto* nv = static_cast<uint8_t*>(boardsimMapAddress(NVRAM_START_ADDR, NVRAM_SIZE));
    ASSERT_NE(nullptr, nv);
    nv[0] = 0x5A;
    const std::vector<uint8_t> before(nv, nv + NVRAM_SIZE);
    const int32_t wait = NvramTestLockWaitMs;
    // Keeps the refused call below short; the old value is put back afterwards because this global
    // outlives the test.
    NvramTestLockWaitMs = 20;
    {
        // A writer of the NVRAM (a database save, the event log) in the middle of its write.
        NvramUseGuard writer;
        // '*' is neither pass nor fail. The contents are compared while the guard is still held,
        // so a refused test must not have changed them.
        EXPECT_EQ('*', testNvram(&params, text));
        EXPECT_STREQ("NVRAM in use, not tested", text);
        EXPECT_EQ(before, std::vector<uint8_t>(nv, nv + NVRAM_SIZE));
    }
    NvramTestLockWaitMs = wait;
    EXPECT_EQ('P', testNvram(&params, text)) << text;
    // A wait of 0 succeeds if the lock is free at once, and then leaves it held here, hence the
    // unlock that follows.
    EXPECT_TRUE(nvramUseLockFor(0)) << "the test let go of the lock";
    nvramUseUnlock();
}

}  // namespace
