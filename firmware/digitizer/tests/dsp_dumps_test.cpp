// The service dumps, each printed on a state the simulated board's back doors set:
// DSP registers, R1 bank, cache, status, the trigger logic's interpolator and GTL II
// words, time stamps and phase registers, compared line by line.
#include "digitizer/dsp_dumps.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "acqboard.h"
#include "acqboard_btl_regs.h"
#include "acqboard_demux_regs.h"
#include "acqboard_registers.h"
#include "demux_acq_sim.h"
#include "demux_dsp_sim.h"
#include "digitizer/dsp_port.h"
#include "digitizer/gtl_comp.h"
#include "platform/hw/rax_init.h"
#include "vxsim.h"

namespace {

// Standard output is captured while the dump runs and then split at the newlines. The newline
// closing the last line adds no empty element, so the size of the result is the number of lines
// printed. Blanks at the end of a line are kept, and the comparisons below depend on them. An
// expectation that fails inside the dump reports into the captured text.
std::vector<std::string> printed(const std::function<void()>& dump)
{
    testing::internal::CaptureStdout();
    dump();
    std::istringstream text(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// A word of the trigger logic as the processor would find it on the bus.
void gtlWord(int word, UINT32 value) { acqboardBusStore(ACQBOARD_GTL_BASE + 4 * word, __builtin_bswap32(value)); }

// The simulated registers and pdWait are globals that outlive a test, so SetUp and TearDown both
// reset the acquisition simulation. A test still has to write whatever state its dump reads,
// because words stored on the bus by an earlier test may remain.
class DspDumps : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        acqboardRegistersInstall();
        demuxAcqSimReset();
        // pdWait is 0 for the length of a test; TearDown puts 5 back for the tests that follow in
        // the same program.
        pdWait = 0;
    }
    void TearDown() override
    {
        demuxAcqSimReset();
        pdWait = 5;
    }
};

TEST_F(DspDumps, InterruptControlAndAddressRegisters)
{
    // The demux number goes into the upper bits, so that a swapped column would show. Demux B with
    // i = 2 gets 2 << 16 | 0xA2 = 0x200A2, printed as 0200a2 in row 2.
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 4; ++i)
            demuxDspSimSetRegister(k, 0x20 + i, static_cast<uint32_t>((k + 1) << 16 | (0xA0 + i)));
        // The ar1 registers lie two addresses apart: ar1[7] is at 0x4E and holds 0x107 on demux A
        // and 0x407 on demux D.
        for (int i = 0; i < 8; ++i)
            demuxDspSimSetRegister(k, 0x40 + 2 * i, static_cast<uint32_t>(0x100 * (k + 1) + i));
        demuxDspSimSetRegister(k, 0x38 + 3, 0xABCDE);
        demuxDspSimSetRegister(k, 0x34, static_cast<uint32_t>(k));
    }
    EXPECT_EQ((std::vector<std::string>{"duh  dmuxA  dmuxB  dmuxC  dmuxD", " 0  0100a0 0200a0 0300a0 0400a0",
                                        " 1  0100a1 0200a1 0300a1 0400a1", " 2  0100a2 0200a2 0300a2 0400a2",
                                        " 3  0100a3 0200a3 0300a3 0400a3"}),
              printed(readAllIcs));

    const auto lines = printed(dumpAllAddressRegisters);
    ASSERT_EQ(21u, lines.size());
    EXPECT_EQ("duh  dmuxA  dmuxB  dmuxC  dmuxD", lines[0]);
    EXPECT_EQ("ar1[0]=    100     200     300     400", lines[1]);
    EXPECT_EQ("ar1[7]=    107     207     307     407", lines[8]);
    EXPECT_EQ("ar2[3]=  abcde   abcde   abcde   abcde", lines[12]);
    EXPECT_EQ("ar3[0]=      0       0       0       0", lines[13]);
    EXPECT_EQ("ar4[0]=      0       1       2       3", lines[17]);
}

TEST_F(DspDumps, R1BankWithTagsAndThePointersBeforeAndAfter)
{
    for (int k = 0; k < 4; ++k) {
        // One register holds both pointers, P1 in the high byte and P2 in the low byte. Demux C
        // gets 0x0300 + 0x10 + 2 = 0x0312, which prints as P1 03 and P2 12.
        demuxDspSimSetRegister(k, 0x1F, static_cast<uint32_t>(0x0100 * (k + 1) + 0x10 + k));
        // The last argument is the tag, printed before the value: 0 gives blanks, 1 (+), 2 (-) and
        // 3 (*). With k as the tag, one row shows all four forms.
        demuxDspSimSetR1(k, 5, static_cast<uint32_t>(0x11111 * (k + 1)), k);
    }
    const auto lines = printed(readAllR1s);
    ASSERT_EQ(1u + 2 + 1 + 64 + 1 + 2, lines.size());
    EXPECT_EQ("P's were:    dmuxA  dmuxB  dmuxC  dmuxD", lines[0]);
    EXPECT_EQ("         P1   01     02     03     04", lines[1]);
    EXPECT_EQ("         P2   10     11     12     13", lines[2]);
    EXPECT_EQ("R1[] dmuxA     dmuxB     dmuxC     dmuxD", lines[3]);
    EXPECT_EQ(" 0   000000    000000    000000    000000", lines[4]);
    EXPECT_EQ(" 5   011111 (+)022222 (-)033333 (*)044444", lines[9]);
    EXPECT_EQ("P's are now: dmuxA  dmuxB  dmuxC  dmuxD", lines[68]);
    EXPECT_EQ("         P1   01     02     03     04", lines[69]);
    EXPECT_EQ("         P2   10     11     12     13", lines[70]);
}

TEST_F(DspDumps, CacheLines)
{
    // A cache line is an upper byte followed by 32 bits, here printed together as 1289abcdef. The
    // upper byte is padded with a blank instead of a zero, which is why an empty line shows nine
    // digits and not ten.
    demuxDspSimSetCacheLine(0, 1, 0x12, 0x89ABCDEF);
    demuxDspSimSetCacheLine(3, 0, 0xC5, 0x1);
    EXPECT_EQ((std::vector<std::string>{"duh     dmuxA        dmuxB        dmuxC        dmuxD",
                                        " 0   000000000    000000000    000000000   c500000001",
                                        " 1  1289abcdef    000000000    000000000    000000000"}),
              printed([] { readAllCache(2); }));
    // A count of 0 stands for the whole cache: 64 lines and the heading.
    EXPECT_EQ(65u, printed([] { readAllCache(0); }).size());
}

TEST_F(DspDumps, StatusOfOneAndOfEveryDsp)
{
    // Register 0x58 supplies the acquisition PC and 0x1B the cache PC. The simulation counts
    // demuxes from 0, while dspStat takes a bit mask: index 1 is identifier 2 (demux B) and index
    // 2 is identifier 4 (demux C).
    demuxDspSimSetRegister(1, 0x58, 0x1234);
    demuxDspSimSetRegister(1, 0x1B, 0x42);
    demuxDspSimSetStatus(1, 1u << 12 | 1u << 7 | 1u << 6 | 1u << 9 | 1u << 3);
    EXPECT_EQ((std::vector<std::string>{"acq: active busy  cache: busy  transfer: idle  uP: busy  One Step Stopped",
                                        "Acq PC=001234    Cache PC=42"}),
              printed([] { dspStat(2); }));
    // Demux C has an idle acquisition and PC registers of 0, and its report is a single line
    // without the PCs. The state set for demux B stays, so the table for all DSPs shows both.
    demuxDspSimSetStatus(2, 1u << 10 | 1u << 5);
    EXPECT_EQ((std::vector<std::string>{"acq: idle  cache: idle  transfer: active  uP: idle  Move Wait"}),
              printed([] { dspStat(4); }));
    EXPECT_EQ((std::vector<std::string>{
                  "       Acq PC Cache PC    acq         cache     transfer    uP      other",
                  "dmuxA: 000000    00       idle        idle        idle     idle",
                  "dmuxB: 001234    42    active busy    busy        idle     busy  One Step Stopped",
                  "dmuxC: 000000    00       idle        idle       active    idle  Move Wait",
                  "dmuxD: 000000    00       idle        idle        idle     idle"}),
              printed(allDspStat));
}

TEST_F(DspDumps, TriggerBitsAndMetastability)
{
    // The pms value is a bit mask listed from the highest bit down: 5 gives pms2 pms0, 2 gives
    // pms1 and 0 gives none. The blank after a name belongs to pms2 and pms1, so the heading for 2
    // ends in a blank.
    acqboardRegistersSetStatus(ACQBOARD_BTL_BASE + 4 * 27, 5);      // PMS
    acqboardRegistersSetStatus(ACQBOARD_BTL_BASE + 4 * 28, 0x1A);   // MAINBTLBITS
    acqboardRegistersSetStatus(ACQBOARD_BTL_BASE + 4 * 29, 0x03);   // DELAYBTLBITS
    gtlWord(0x41, 0x80);                                            // MMETADET, as latched
    EXPECT_EQ((std::vector<std::string>{"       Btl Bits    Ti     Btl pms: pms2 pms0", " Main:    1a      0000  Metastable",
                                        "Delay:    03      0000  "}),
              printed(trigStuff));
    acqboardRegistersSetStatus(ACQBOARD_BTL_BASE + 4 * 27, 2);
    EXPECT_EQ("       Btl Bits    Ti     Btl pms: pms1 ", printed(trigStuff)[0]);
    acqboardRegistersSetStatus(ACQBOARD_BTL_BASE + 4 * 27, 0);
    EXPECT_EQ("       Btl Bits    Ti     Btl pms: none", printed(trigStuff)[0]);
}

TEST_F(DspDumps, GtlIICompensationResultsAndRams)
{
    for (int i = 0; i < 4; ++i)
        gtlWord(0x144 + i, 0x10 + i);
    // A row is the word of the low byte, the low byte and the high byte, which goes into the next
    // word. Words 0x14C and 0x14D hold 0x34 and 0x12 and read as main min 1234; the delay pair
    // comes first in address order, at 0x148.
    const int ti[][3] = {{0x14C, 0x34, 0x12}, {0x14E, 0x78, 0x56}, {0x148, 0xBC, 0x9A}, {0x14A, 0xF0, 0xDE}};
    for (const auto& t : ti) {
        gtlWord(t[0], t[1]);
        gtlWord(t[0] + 1, t[2]);
    }
    gtlIIcompOn();
    // Result 2 is read from word 0x146, which holds 0x10 + 2. An index of 4 is outside 0 to 3 and
    // yields the message and 7.
    EXPECT_EQ(0x12, gtlIIcompResult(2));
    EXPECT_EQ((std::vector<std::string>{"Gtl comp result registers are 0 to 3"}), printed([] {
                  EXPECT_EQ(7, gtlIIcompResult(4));
              }));
    EXPECT_EQ((std::vector<std::string>{" (Gtl Comp is On)", "Gtl Results:  res3=13  res2=12  res1=11  res0=10",
                                        "Main ti min=1234 max=5678  Delay ti min=9abc max=def0"}),
              printed(gtlIIcompRes));
    gtlIIcompOff();
    EXPECT_EQ(" (Gtl Comp is Off)", printed(gtlIIcompRes)[0]);

    cramLineII(0, 0x2000'0211);   // Btl source, WaitOnPtMandD, GetBtlM, Nibpmsm
    cramLineII(1, 0x6000'07C7);   // Tim, Stop, N1b1; bits 6-7 masked off
    cramLineII(2, 0);             // an earlier test may have loaded a program
    setGtlIImultiplierRam(15, 0xBEEF);
    setGtlIIadderRam(7, 0x0102);
    const auto control = printed(gtlIIcRamDump);
    ASSERT_EQ(17u, control.size());
    EXPECT_EQ("Freezing acquisition", control[0]);
    EXPECT_EQ("  0: 20000211 (Btl + WaitOnPtMandD + GetBtlM + Nibpmsm)", control[1]);
    EXPECT_EQ("  1: 60000707 (Tim + Stop + N1b1)", control[2]);
    EXPECT_EQ("  2: 00000000 (Rc + WaitOnPtD)", control[3]);
    const auto multiplier = printed(gtlIImRamDump);
    ASSERT_EQ(17u, multiplier.size());
    EXPECT_EQ(" 15: beef", multiplier[16]);
    const auto adder = printed(gtlIIaRamDump);
    ASSERT_EQ(8u, adder.size());
    EXPECT_EQ("  7: 0102", adder[7]);
}

TEST_F(DspDumps, TimeStampsAndPhaseRegisters)
{
    // 1 week, 2 days, 3 h, 4 min, 5 s and 6.007040 ms: ticks of 80 ns.
    const uint64_t ns = ((((7 + 2) * 24 + 3) * 60 + 4) * 60 + 5) * 1000000000ull + 6007040;
    // The time is 788645006007040 ns, a whole multiple of 80, so the division loses nothing. The
    // stamp goes out as three 16-bit words, lowest first: 26096, 16977 and 2295. A swapped word
    // would change the weeks and days.
    const uint64_t ticks = ns / 80;
    // The other digitizers' stamps are 0 (an earlier test's acquisitions left theirs).
    for (int k = 0; k < 4; ++k)
        for (int m = 0; m < 3; ++m)
            acqboardRegistersSetStatus(ACQBOARD_DIGA_BASE + 0x1000 * k + 4 * (24 + m),
                                       k == 2 ? static_cast<UINT32>((ticks >> (16 * m)) & 0xFFFF) : 0);
    EXPECT_EQ((std::vector<std::string>{"     weeks days hours minutes seconds milli micro nano",
                                        "DMUXA:  0   0     0      0       0       0      0    0",
                                        "DMUXB:  0   0     0      0       0       0      0    0",
                                        "DMUXC:  1   2     3      4       5       6      7   40",
                                        "DMUXD:  0   0     0      0       0       0      0    0"}),
              printed(dumpAllTimeStamps));

    // PHASEREG: delay in bits 8-10, run in 5-6, chop phase in 3-4, phase in 0-2.
    const uint32_t phase[4] = {0x0000, 3u << 8 | 1u << 5 | 2u << 3 | 5, 7u << 8 | 1u << 6 | 3u << 3 | 7, 1u << 6 | 1u << 5};
    // Demux B's 0x335 splits into delay 3, run 1, chop phase 2 and phase 5. The run codes 0 to 3
    // appear once each across the demuxes. The words are byte-swapped because the processor reads
    // them through the bus.
    for (int k = 0; k < 4; ++k)
        acqboardBusStore(ACQBOARD_DIGA_BASE + 0x1000 * k + 4 * 0x13, __builtin_bswap32(phase[k]));
    EXPECT_EQ((std::vector<std::string>{"               DMUXA        DMUXB        DMUXC        DMUXD",
                                        "     Delay:      0            3            7            0",
                                        "       Run: runM@80nSec  runM@32nSec  runD@80nSec  runD@32nSec",
                                        "Chop Phase:      0            2            3            0",
                                        "     Phase:      0            5            7            0"}),
              printed(showPhaseRegs));
}

}  // namespace
