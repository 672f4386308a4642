// The fast raster set-up against the simulated demultiplexers and their DSPs: the
// registers and DSP parameters one configuration leaves behind.
#include "digitizer/zvh_setup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "acqboard_registers.h"
#include "acquisition/horizontal/acq_setup_records.h"
#include "demux_dsp_sim.h"
#include "demux_raster_sim.h"
#include "digitizer/dsp_programs.h"
#include "digitizer/raster_ops.h"
#include "digitizer/zvh_state.h"
#include "display/dsy_prellux.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/inventory/hw_account.h"

namespace {

// Calls the set-up routines one by one and compares the registers and DSP words they leave in the
// simulated demuxes with values worked out by hand or from the same formulas. Inputs come partly
// as arguments and partly through globals such as tSetup, autoBright and extraGssStandardHoldoff,
// which the fixture sets before a test and largely restores after it. The timer routine also
// relies on the table rows that an earlier lookup selected through usedBufs and usedTimes.
constexpr int32_t kYt = 0x000E0004;

// Demuxes count from 1 here but from 0 in the demuxDspSim calls: rd(r, 1) and demuxDspSimR1(0, i)
// look at the same demux.
int32_t rd(DemuxRegisterIndex r, int k) { return raxRead(demuxRegister(r), k, 0); }

class ZvhSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        initSysWaiter();
        acqboardRegistersInstall();
        demuxDspSimInstall();
        rastKill(15);
        demuxRasterSimReset();
        // The map base and the upper limit of the break points are derived from this memory size
        // in the tests below.
        hwAccount.Acq_memActual = 0x800000;
        for (int ch = 0; ch < 4; ++ch)
            for (int j = 0; j < TSETUP_DEMUX_IDS; ++j)
                tSetup.chanDemuxIds[ch][j] = j == 0 ? 1 << ch : 0;
        tSetup.chop = 1;
        tSetup.ilvRatio = 1;
        tSetup.siVal = 1e-9f;
        zvhState.dsyMode = kYt;
        zvhState.style = 0;
        zvhState.chansOn = 1;
        zvhState.queueLength = 6336;
        zvhState.offset = 5000;
        autoBright = 1;
        extraGssStandardHoldoff = 0;
    }
    void TearDown() override
    {
        autoBright = 1;
        extraGssStandardHoldoff = 0;
        tSetup.chop = 1;
        tSetup.ilvRatio = 1;
    }
};

TEST_F(ZvhSetup, TheRasterProgramFollowsBrightnessKindAndIndex)
{
    // The rows sit on both sides of each choice: mode 1 changes program between index 9 and 10,
    // mode 0 differs between index 5 and 18, and mode 3 gives the XY program whatever autoBright
    // says.
    struct Case {
        int32_t autoBright;
        int16_t index, mode;
        int32_t program;
    };
    const Case cases[] = {
        {0, 9, 1, RT_TIME_SCALE_DSP_PROG},     {0, 10, 1, PK_DET_TIME_SCALE_DSP_PROG},
        {0, 3, 3, XY_MAX_PIX_DSP_PROG},        {0, 5, 0, ET_TIME_SCALE_DSP_PROG},
        {1, 5, 0, ET_MAX_PIX_DSP_PROG},        {1, 10, 1, PK_DET_MAX_PIX_DSP_PROG},
        {1, 18, 0, RT_MAX_PIX_DSP_PROG},       {1, 3, 3, XY_MAX_PIX_DSP_PROG},
    };
    for (const Case& c : cases) {
        autoBright = c.autoBright;
        setupAndStartDsp(c.index, c.mode);
        // The loaded image carries its program number after the mark.
        for (int k = 0; k < 4; ++k) {
            // Word 0 holds the mark and word 2 the program number; all four demuxes must carry the
            // same image.
            EXPECT_EQ(DSP_PROG_MARK, demuxDspSimPeek(k, 0));
            EXPECT_EQ(c.program, demuxDspSimPeek(k, 2)) << "auto " << c.autoBright << " index " << c.index
                                                       << " mode " << c.mode << " demux " << k;
        }
    }
}

TEST_F(ZvhSetup, EquivalentTimeIndexEightAgainstRealTimeNine)
{
    struct Case {
        int32_t index;
        int32_t buffer0, agStart, columns, etBit;
    };
    // The address columns belong together: agStart is half of buffer0 (0x4300 / 2 = 8576, 0x41B0 /
    // 2 = 8408), and the DSP word checked below is buffer0 times 16.
    const Case cases[] = {{8, 0x4300, 8576, 250, 2}, {9, 0x41B0, 8408, 499, 0}};
    for (const Case& c : cases) {
        setupDemuxForZvh(c.index, 0, 1, 6336, 5000);
        EXPECT_EQ(c.buffer0, rd(DEMUX_BUFFER0, 1)) << c.index;
        EXPECT_EQ(c.agStart, rd(DEMUX_AGSTARTLSB, 1)) << c.index;
        // The stop address is inclusive. 6336 / 32 = 198 units from 8576 end at 8773.
        EXPECT_EQ(6336 / 32 + c.agStart - 1, rd(DEMUX_AGSTOPLSB, 1)) << c.index;
        EXPECT_EQ(c.columns, rd(DEMUX_RASTCOLS, 1)) << c.index;
        EXPECT_EQ(c.etBit, rd(DEMUX_RASTMODE, 1) & 2) << c.index;
        EXPECT_EQ(c.etBit ? 0x43000u : 0x41B00u, demuxDspSimR1(0, 20) & 0xFFFFFF) << c.index;
    }
    // The map base from the acquisition memory: (0x800000 >> 4) - 3257.
    constexpr int32_t mapBase = (0x800000 >> 4) - 3257;
    // The base is 521031, or 0x7F347. The low register takes 0xF347, and the other keeps two bits
    // of the remaining 7, which gives 3.
    EXPECT_EQ(mapBase & 0xFFFF, rd(DEMUX_MAPBASEREG, 2));
    EXPECT_EQ((mapBase >> 16) & 3, rd(DEMUX_MAPBASEMSB, 2));
    // Buffer 1 at half the map base plus 8408, halved again and shifted to a word address.
    constexpr int32_t buf1 = mapBase / 2 + 8408;
    // Halving and shifting back clears the lowest bit: 521031 / 2 + 8408 = 268923 becomes 268922,
    // whose low 16 bits are 0x1A7A.
    EXPECT_EQ(((buf1 / 2) << 1) & 0xFFFE, rd(DEMUX_BUFBASE1REG, 2));
    EXPECT_EQ(0x1919u, demuxDspSimRegister(0, 0x1F)) << "the buffer pointer last";
}

TEST_F(ZvhSetup, DitherWordsByDecimation)
{
    struct Case {
        int32_t decimation, control, numbers;
    };
    // In the larger rows a tenth of the decimation sits from bit 7 up: 50 gives 5 << 7 | 1 =
    // 0x281. For 10,000 the tenth, 1000, would need 17 bits after the shift, so it is halved to
    // 500 and the halving count 1 goes in at bit 2, giving 0xFA05.
    const Case cases[] = {
        {3, 7, 0x81},   {4, 11, 0x80},  {6, 15, 0x80},  {8, 11, 0x81},
        {32, 11, 0x83}, {50, 15, 0x281}, {1000, 15, ((100 << 7) & 0xFF80) | 1},
        // From 10,000 up the tenths are shifted: h = trunc(log2(1000) + 1.00001 - 9) = 1.
        {10000, 15, (((1000 >> 1) << 7) & 0xFF80) | (1 << 2) | 1},
    };
    for (const Case& c : cases) {
        const ZvhDither d = zvhDitherWords(c.decimation);
        EXPECT_EQ(c.control, d.control) << c.decimation;
        EXPECT_EQ(c.numbers, d.numbers) << c.decimation;
    }
    ditherActivate(50);
    // Demux 3 is read to show that the words reach more than the first demux; the values are those
    // of the row for 50 above.
    EXPECT_EQ(15, rd(DEMUX_DITHERCONTROL, 3));
    EXPECT_EQ(0x281, rd(DEMUX_DITHERNUMBERS, 3));
    ditherDeactivate();
    EXPECT_EQ(0, rd(DEMUX_DITHERCONTROL, 3));
}

TEST_F(ZvhSetup, BreakPointsAreSentNegatedWithinTwentyFourBitsAndThePointerIsKept)
{
    struct Case {
        int32_t point;
        uint32_t word;
    };
    // The point is held within 1 to 8388607 before it is negated. 100 becomes 0x1000000 - 100 =
    // 0xFFFF9C, 0 is treated as 1, and everything from 8388607 up ends at 0x800001.
    const Case cases[] = {{0, 0xFFFFFF}, {1, 0xFFFFFF}, {100, 0xFFFF9C}, {8388607, 0x800001}, {8388608, 0x800001},
                          {0x7FFFFFFF, 0x800001}};
    for (const Case& c : cases)
        EXPECT_EQ(c.word, zvhBreakPointWord(c.point)) << c.point;

    // Each demux gets a different pointer value, so the final loop would notice a pointer that was
    // lost or put back from another demux.
    for (int k = 0; k < 4; ++k)
        demuxDspSimSetRegister(k, 0x1F, 0x0500u + static_cast<uint32_t>(k));
    setAllDemuxBkPtFracs(35.0f);
    int32_t points[DSY_BREAK_POINTS];
    // The expected points are computed again from the same fraction and the memory size, then
    // compared with what each DSP received.
    calculateBreakPoints(points, 35, 1, 0x800000);
    for (int i = 0; i < DSY_BREAK_POINTS; ++i) {
        // Strictly ascending from at least 1: two equal neighbours would fail.
        EXPECT_GE(points[i], i == 0 ? 1 : points[i - 1] + 1) << "ascending " << i;
        EXPECT_LE(points[i], 0x800000);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(zvhBreakPointWord(points[i]), demuxDspSimR1(k, i) & 0xFFFFFF) << i << " demux " << k;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0x0500u + static_cast<uint32_t>(k), demuxDspSimRegister(k, 0x1F)) << k;
}

TEST_F(ZvhSetup, StandardHoldOffThatShiftsToZeroOrOneIsWrittenAsOne)
{
    // Selects the row that usedTimes points to. Both checks are assertions because the cases below
    // are built around its 4992 ns and mean nothing with another row.
    ASSERT_TRUE(findUsedBufsUsedTimes(20, 0, 6336, 5000, 0));
    ASSERT_EQ(4992, usedTimes->stdHoldOffTimeNs);
    struct Case {
        int32_t extra, written;
    };
    // The sum of hold-off and extra is shifted right by 6. 4992 alone gives 78, a sum of 128 gives
    // 2, and 64 gives 1; sums of 0 and -4008 would give less than 1 and are raised to it.
    const Case cases[] = {{-4992, 1}, {-4992 + 64, 1}, {-4992 + 128, 2}, {0, 4992 >> 6}, {-9000, 1}};
    for (const Case& c : cases) {
        extraGssStandardHoldoff = c.extra;
        zvhSetupTimers(20, 6);
        EXPECT_EQ(c.written, rd(DEMUX_GSSSTANDARDHOLDOFF, 1)) << c.extra;
    }
    // The comma operator fixes the order: the row for index 9 is selected, the timers are set from
    // it, and only then is the register read. The expected value is 0x60 | 0x580 = 0x5E0.
    EXPECT_EQ((12 << 3 | 0x580) & 0xFFFF, (findUsedTimes(9, 0), zvhSetupTimers(9, 6), rd(DEMUX_RASTCTRL2, 1)));
}

TEST_F(ZvhSetup, TimeScaleParametersAgainstTheirFormulas)
{
    // 40 us/div, sample raster, one digitizer: decimation 20, code 128 (factor 100).
    loadR1sForTimeScale(18, 0, 1, timeDivs[18]);
    // Ten divisions of 40 us make 400,000 ns. The ratio is this time over itself plus 4992 ns,
    // scaled so that 0x7FFFFF stands for one, here about 0.988 of full scale.
    const float acqNs = static_cast<float>(timeDivs[18] * 10 * 1e9);
    const auto fRatio = static_cast<uint32_t>(acqNs * 8388607.0f / (acqNs + 4992.0f));
    for (int k = 0; k < 4; ++k) {
        // The decimation is passed as its reciprocal on the same scale: 0x7FFFFF / 20 = 419430. At
        // index 8 the divisor is 2.
        EXPECT_EQ(static_cast<uint32_t>(0x7FFFFF / 20), demuxDspSimR1(k, 24) & 0xFFFFFF) << k;
        EXPECT_EQ(fRatio & 0xFFFFFF, demuxDspSimR1(k, 29) & 0xFFFFFF) << k;
        EXPECT_EQ(100u << 8, demuxDspSimR1(k, 30) & 0xFFFFFF) << k;
        EXPECT_EQ(0x100u, demuxDspSimR1(k, 31) & 0xFFFFFF);
        EXPECT_EQ(0x8000u, demuxDspSimR1(k, 38) & 0xFFFFFF);
        EXPECT_EQ(0x10624Cu, demuxDspSimR1(k, 23) & 0xFFFFFF);
    }
    // Equivalent time: the DSP's os register by Brusk factor, and c = 2 at index 8.
    loadR1sForTimeScale(8, 0, 1, timeDivs[8]);
    // Index 1 is the second demux. The low byte is 254 with Brusk factor 1 and 252 with factor 4
    // below.
    EXPECT_EQ(0xFF0100u + 254, demuxDspSimRegister(1, 0x1E));
    EXPECT_EQ(static_cast<uint32_t>(0x7FFFFF / 2), demuxDspSimR1(1, 24) & 0xFFFFFF);
    loadR1sForTimeScale(5, 0, 4, timeDivs[5]);
    EXPECT_EQ(0xFF0100u + 252, demuxDspSimRegister(1, 0x1E));
}

TEST_F(ZvhSetup, StreamsAndChannelBitsOfTheSequencerAndDmaModes)
{
    // One digitizer per channel, channels 1, 2 and 4: three streams numbered in order.
    setupDemuxForZvh(18, 0, 0xB, 6336, 5000);
    EXPECT_EQ(3, zvhState.demuxCount);
    // The number of streams less one sits at bit 4, here 2, and the stream's own number at bit 2.
    // Demux 4 carries the third stream, so it adds 8 and not 12.
    EXPECT_EQ(0x3000 + 16 * 2 + 0, rd(DEMUX_DMAMODE, 1));
    EXPECT_EQ(0x3000 + 16 * 2 + 4, rd(DEMUX_DMAMODE, 2));
    EXPECT_EQ(0x3000 + 16 * 2 + 8, rd(DEMUX_DMAMODE, 4));
    EXPECT_EQ(1, rd(DEMUX_CHANEN, 1));
    EXPECT_EQ(2, rd(DEMUX_CHANEN, 2));
    EXPECT_EQ(0, rd(DEMUX_CHANEN, 3));
    // Channel 4 is the third one enabled and so gets the third bit. zvhChanChanIdMap holds the
    // same ids by channel, with 0 for channel 3, which is off.
    EXPECT_EQ(4, rd(DEMUX_CHANEN, 4));
    EXPECT_EQ((std::vector<int16_t>{1, 2, 0, 4}), std::vector<int16_t>(zvhChanChanIdMap, zvhChanChanIdMap + 4));
    // The tick is 64 ns (n = 6): (6 - 4) x 128 plus 0x1000 without scaling.
    EXPECT_EQ(0x1100, rd(DEMUX_GSSCTRL, 3));

    // Two digitizers on channel 1 (Brusk 2): each its own sequencer phase and stream.
    tSetup.ilvRatio = 2;
    // Demux 2 moves to channel 1, and the loop below clears the first entries of the other
    // channels so that no demux has two owners.
    tSetup.chanDemuxIds[0][1] = 2;
    for (int ch = 1; ch < 4; ++ch)
        tSetup.chanDemuxIds[ch][0] = 0;
    setupDemuxForZvh(14, 0, 1, 6336, 5000);
    EXPECT_EQ(2, zvhState.bruskBy);
    EXPECT_EQ(0x1100 + 1, rd(DEMUX_GSSCTRL, 1));
    // The second digitizer differs from the first only by the 4 of its phase. In the DMA mode,
    // 0x10 stands for two streams less one.
    EXPECT_EQ(0x1100 + 1 + 4, rd(DEMUX_GSSCTRL, 2));
    EXPECT_EQ(0x3000 + 0x10, rd(DEMUX_DMAMODE, 1));
    EXPECT_EQ(0x3000 + 0x10 + 4, rd(DEMUX_DMAMODE, 2));
}

TEST_F(ZvhSetup, ChoppedFormatSharesADemuxWithTags)
{
    tSetup.chop = 2;
    // Mask 5 below enables channels 1 and 3, which now both name demux 1.
    tSetup.chanDemuxIds[2][0] = 1;   // channel 3 on channel 1's demux
    setupDemuxForZvh(12, 0, 5, 6336, 5000);
    EXPECT_EQ(0, zvhState.bruskBy);
    // Demuxes are counted, not channels: two channels sharing one give 1.
    EXPECT_EQ(1, zvhState.demuxCount);
    EXPECT_EQ(2, usedBufs->count) << "half the row's 4";
    EXPECT_EQ(0x400, rd(DEMUX_DECIREG, 1) & 0x400);
    // The bits of both channels meet in one register, 1 | 2 = 3, matching ids 1 and 2 in the map
    // checked below.
    EXPECT_EQ(3, rd(DEMUX_CHANEN, 1)) << "both channels on one demux";
    EXPECT_EQ(8, rd(DEMUX_RASTMODE, 1) & 8) << "tags";
    EXPECT_EQ((std::vector<int16_t>{1, 0, 2, 0}), std::vector<int16_t>(zvhChanChanIdMap, zvhChanChanIdMap + 4));
}

}  // namespace
