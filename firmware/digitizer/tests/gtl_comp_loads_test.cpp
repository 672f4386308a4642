// The GTL II compensation loads for the fast raster: which stored program and control
// bytes a time/div and timebase mode get, and the engine constants the interpolator
// calibration gives, read back from the simulated trigger logic's RAMs.
#include "digitizer/gtl_comp.h"

#include <gtest/gtest.h>

#include <string>

#include "acqboard_registers.h"
#include "acqproc_sim.h"
#include "demux_dsp_sim.h"
#include "diagnostics/cal_ti_consts.h"
#include "gtl_chain_board.h"
#include "digitizer/zvh_state.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"

namespace {

// The mask keeps only the low byte, so whatever the register holds above it never reaches a
// comparison and every result lies in 0..255.
int32_t gtl(GtlRegisterIndex r, int member = 0) { return raxRead(gtlRegister(r), 0, member) & 0xFF; }

uint32_t controlLine(int line)
{
    uint32_t w = 0;
    for (int b = 0; b < 4; ++b)
        w |= static_cast<uint32_t>(gtl(GTL_CTRLSTR, 4 * line + b)) << (8 * b);
    return w;
}

// A RAM entry spans two byte members, low byte first. The result is 0..0xFFFF and is never
// sign-extended, so a negative expectation has to be masked with 0xFFFF before comparing: -170
// reads back as 0xFF56.
int32_t entry(GtlRegisterIndex ram, int i) { return gtl(ram, 2 * i) | gtl(ram, 2 * i + 1) << 8; }
int32_t multiplier(int i) { return entry(GTL_MULTRAM, i); }
int32_t adder(int i) { return entry(GTL_ADDRAM, i); }
int32_t ramp(int element) { return raxRead(dacRegister(DAC_TISlowRamp), 0, element); }

// The simulated board is prepared once for the suite, so register and RAM contents carry over from
// test to test. SetUp therefore re-establishes what the tests rely on: factory constants, mode 1,
// a known multiplier fill and compensation switched off.
class GtlCompLoads : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        digtest::prepareGtlChains();
    }
    void SetUp() override
    {
        ccTiBankToFactory();
        zvhState.style = 1;
        zvhState.timebaseMode = 1;
        // The fill marks entries that a load does not write. Tests look for 0x5A5A afterwards to
        // tell an untouched entry from one that was loaded.
        for (int i = 0; i < 16; ++i)
            setGtlIImultiplierRam(i, 0x5A5A);
        gtlIIcompOff();
    }
    // The tests write straight into the global constants, so they are put back for whatever runs
    // next.
    void TearDown() override { ccTiBankToFactory(); }
    static void expectProgram(const uint32_t* program)
    {
        for (int line = 0; line < GTL_PROG_LINES; ++line)
            EXPECT_EQ(program[line], controlLine(line)) << "line " << line;
    }
};

// The cases sit at both ends of each program's index range: 0 and 5, 6 and 8, 9 and 36. The mode
// picks the main or delayed-trigger variant and, with it, the two control bytes.
TEST_F(GtlCompLoads, EachTimeDivRangeAndModeLoadsItsProgramAndControlBytes)
{
    struct Case {
        int32_t index, mode;
        const uint32_t* program;
        int32_t bratCtrl, dravocCtrl;
    };
    const Case cases[] = {
        {0, 1, gtl1000EtMain, 0x3D, 0x82},       {5, 2, gtl1000EtDelayTrig, 0x3E, 0x41},
        {6, 1, gtl200EtMain, 0x3D, 0x82},        {8, 2, gtl200EtDelayTrig, 0x3E, 0x41},
        {9, 1, gtlProgMain, 0x3D, 0x82},         {36, 2, gtlProgDelayTrig, 0x3E, 0x41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << ", mode " << c.mode);
        // The mode is given twice, in the shared state and as an argument; the tests keep the two
        // in step.
        zvhState.timebaseMode = c.mode;
        // A recognisable value written before the load, which must turn up in GTL_FORCETRIGSHADOW
        // afterwards.
        raxWrite(btlRegister(BTL_MTRIGCTRL), 0, 0, 0x15, nullptr);
        setGtlIIcompNew(c.index, 0, c.mode);
        expectProgram(c.program);
        EXPECT_EQ(c.bratCtrl, gtl(GTL_BRATCTRL));
        EXPECT_EQ(c.dravocCtrl, gtl(GTL_DRAVOCCTRLREG));
        EXPECT_EQ(9, gtl(GTL_DRAVOCREG));
        EXPECT_EQ(1, gtl(GTL_CC_ON) & 1);
        EXPECT_EQ(0, raxRead(gtlRegister(GTL_CLKSEL), 0, 0));
        EXPECT_EQ(0x1C, gtl(GTL_MBTLBITSREG));
        EXPECT_EQ(0x1D, gtl(GTL_DBTLBITSREG));
        EXPECT_EQ(0x1B, gtl(GTL_BTLPMSAD));
        EXPECT_EQ(8, gtl(GTL_BTLFORCETRIGADDR));
        EXPECT_EQ(0x15, raxRead(gtlRegister(GTL_FORCETRIGSHADOW), 0, 0));
        EXPECT_EQ(1, configdGtlII);
        // Fixed entries, the adder's basic 2 then overwritten, and the compression.
        EXPECT_EQ(0, adder(0));
        EXPECT_EQ(32, adder(2));
        EXPECT_EQ(0x8001, adder(3));
        EXPECT_EQ(0, adder(4));
        EXPECT_EQ(1, multiplier(0));
        EXPECT_EQ(128 / sampleBufs[c.index].decimation, multiplier(2));
        // Negation binds first, then the division, then the mask: a compress of 100 gives -50,
        // stored as 0xFFCE.
        EXPECT_EQ(-sampleBufs[c.index].compress / 2 & 0xFFFF, multiplier(10));
        EXPECT_EQ(0x6666, multiplier(11));
        EXPECT_EQ(0x29, multiplier(12));
        EXPECT_EQ(0x800, multiplier(13));
    }
}

TEST_F(GtlCompLoads, AboveIndexTenTheMainEquivalentTimeSetServesAndNothingIsDividedByZero)
{
    cc_acqTICons[0][0].zeroOffset = 170;
    cc_acqTICons[0][0].slowRamp = 1700;
    cc_acqTICons[0][1].slowRamp = 1800;
    cc_acqTICons[0][1].zeroOffset = 99;   // the delayed set would give -99
    zvhState.timebaseMode = 1;
    setGtlIIcompNew(12, 0, 1);
    expectProgram(gtlProgMain);
    EXPECT_EQ(0x3D, gtl(GTL_BRATCTRL));
    EXPECT_EQ(0x82, gtl(GTL_DRAVOCCTRLREG));
    EXPECT_EQ(0, multiplier(9));
    EXPECT_EQ(0x5A5A, multiplier(1)) << "without a point step the entry is left alone";
    EXPECT_EQ(-170 & 0xFFFF, adder(1));
    EXPECT_EQ(32767, multiplier(6));
    EXPECT_EQ(1700, ramp(0));
    EXPECT_EQ(1800, ramp(1));
    EXPECT_EQ(1, gtl(GTL_CC_ON) & 1);
    EXPECT_EQ(9, gtl(GTL_DRAVOCREG));

    // The delayed mode still takes the main set there.
    zvhState.timebaseMode = 2;
    // This load runs on top of the previous one, so the delayed program must replace the main one
    // line by line.
    setGtlIIcompNew(20, 0, 2);
    expectProgram(gtlProgDelayTrig);
    EXPECT_EQ(-170 & 0xFFFF, adder(1));
}

TEST_F(GtlCompLoads, CalibrationConstantsBecomeEngineConstantsPerPointStep)
{
    struct Case {
        int32_t index, mode, set;   // set: row of cc_acqTICons as mode x 2 + interpolator
        int32_t scale, offset;
        // Entry 1 is minus the gain over the point step, truncated toward zero: 32767 / 100 gives
        // -327 and 30000 / 50 gives -600. Entry 9 scales the gain: 16000 / 32767 x 20971.5 =
        // 10240.3, stored as -10240.
        int32_t entry1, entry9;     // multiplier entries 1 and 9 as signed values
        // Rows whose slowRamp must reach the two DACs. Both ramps come from the same pair whatever
        // the mode, so the second case takes its scale from row 1 yet still loads ramps 0 and 1.
        int32_t mainRampSet, delayRampSet;
    };
    const Case cases[] = {
        // Indexes 0-5: step 100, equivalent-time pair, 20971.5 full scale.
        {3, 1, 0, 32767, 151, -327, -20971, 0, 1},
        {3, 2, 1, 16000, 161, -160, -10240, 0, 1},
        // 6-10: step from the seconds per division (10 ns/div: 50), fast raster pair.
        {7, 2, 3, 30000, 40, -600, -24000, 2, 3},
        {10, 1, 2, 32767, 45, -32767 / 400, -26214, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << ", mode " << c.mode);
        ccTiBankToFactory();
        // Each row gets its own ramp value, 1000 to 1003, so a DAC reading names its source row.
        // The shared gain and offset are decoys: 11111 or 222 in the results would mean the wrong
        // row was used.
        for (int s = 0; s < 4; ++s) {
            cc_acqTICons[s / 2][s % 2].slowRamp = static_cast<uint16_t>(1000 + s);
            cc_acqTICons[s / 2][s % 2].gain = 11111;
            cc_acqTICons[s / 2][s % 2].zeroOffset = 222;
        }
        TiCalEntry& e = cc_acqTICons[c.set / 2][c.set % 2];
        e.gain = c.scale;
        e.zeroOffset = static_cast<int16_t>(c.offset);
        zvhState.timebaseMode = c.mode;
        setGtlIIcompNew(c.index, 0, c.mode);
        EXPECT_EQ(c.entry1 & 0xFFFF, multiplier(1));
        EXPECT_EQ(c.entry9 & 0xFFFF, multiplier(9));
        EXPECT_EQ(c.scale & 0xFFFF, multiplier(6));
        EXPECT_EQ(-c.offset & 0xFFFF, adder(1));
        EXPECT_EQ(1000 + c.mainRampSet, ramp(0));
        EXPECT_EQ(1000 + c.delayRampSet, ramp(1));
    }
}

// Clipping comes before the derived entries: they follow from 32767, giving -327, where an
// unclipped 40000 would give -400.
TEST_F(GtlCompLoads, AnOverflowingScaleIsClippedWithItsMessage)
{
    cc_acqTICons[0][0].gain = 40000;
    testing::internal::CaptureStdout();
    setGtlIIcompNew(3, 0, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("zvhAcqSys:  tiScale overflowed: 40000 clipped to 32767\n", out);
    EXPECT_EQ(32767, multiplier(6));
    EXPECT_EQ(-327 & 0xFFFF, multiplier(1));
    EXPECT_EQ(-20971 & 0xFFFF, multiplier(9));
}

TEST_F(GtlCompLoads, AnIndexOutsideTheTableLoadsNothing)
{
    // A marker unlike the 0x3D and 0x3E that successful loads put here.
    raxWrite(gtlRegister(GTL_BRATCTRL), 0, 0, 0x11, nullptr);
    // -1 and 37 lie just outside the valid 0..36. Nothing is reset between the rounds, so a write
    // by one index would also show in the later ones.
    for (int32_t index : {-1, 37, 1000}) {
        setGtlIIcompNew(index, 0, 1);
        EXPECT_EQ(0x11, gtl(GTL_BRATCTRL)) << index;
        EXPECT_EQ(0, gtl(GTL_CC_ON) & 1) << index;
        EXPECT_EQ(0x5A5A, multiplier(9)) << index;
    }
}

}  // namespace
