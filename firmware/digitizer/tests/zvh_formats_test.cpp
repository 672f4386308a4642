// The fast raster display formats and entry points: the XY pairs, the double XY
// format, the refused channel masks of the shell, the chopped-format priorities.
#include "digitizer/zvh_formats.h"

#include <gtest/gtest.h>

#include "acqboard_registers.h"
#include "acqproc_sim.h"
#include "acquisition/horizontal/acq_setup_records.h"
#include "demux_dsp_sim.h"
#include "demux_raster_sim.h"
#include "digitizer/raster_ops.h"
#include "digitizer/zvh_state.h"
#include "diagnostics/cal_ti_consts.h"
#include "gtl_chain_board.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"
#include "platform/inventory/hw_account.h"

namespace {

// Drives setupZvh, channelsOn and the chop priority call against simulated demuxes and checks them
// by reading registers back and by looking at the shared globals zvhState and tSetup. The fixture
// brings both globals and the registers to a known state before a test; the test then sets the
// channel mask or display mode, calls the entry point and compares. The globals outlive a test, so
// TearDown puts the display mode, channel mask and chop factor back.
constexpr uint32_t kYt = 0x000E0004;
constexpr uint32_t kXy = 0x000DC004;

// Demuxes are counted from 1 here, as in the 1 to 4 loop of SetUp.
int32_t rd(DemuxRegisterIndex r, int k) { return raxRead(demuxRegister(r), k, 0); }

class ZvhFormats : public ::testing::Test {
protected:
    // The time-interpolator compensation the entry points load needs the GTL, BTL and
    // DAC chains.
    static void SetUpTestSuite()
    {
        digtest::prepareGtlChains();
        ccTiBankToFactory();
    }
    void SetUp() override
    {
        rastKill(15);
        demuxRasterSimReset();
        hwAccount.Acq_memActual = 0x800000;
        // Each channel gets one demux of its own, named by a single bit: channels 1 to 4 own ids
        // 1, 2, 4 and 8. The zeros after the first entry mean no further digitizer is interleaved.
        for (int ch = 0; ch < 4; ++ch)
            for (int j = 0; j < TSETUP_DEMUX_IDS; ++j)
                tSetup.chanDemuxIds[ch][j] = j == 0 ? 1 << ch : 0;
        tSetup.chop = 1;
        tSetup.ilvRatio = 1;
        zvhState.timePerDiv = 18;
        zvhState.acqMode = 0;
        prellux2Plus2Present = 0;
        for (int k = 1; k <= 4; ++k) {
            // 0x55 is a value that no XY expectation uses, so a register the set-up failed to
            // write cannot pass by holding an old result.
            raxWrite(demuxRegister(DEMUX_XYMODE), k, 0, 0x55, nullptr);
            raxWrite(demuxRegister(DEMUX_XYNIBBER), k, 0, 0x55, nullptr);
        }
    }
    void TearDown() override
    {
        zvhState.dsyMode = static_cast<int32_t>(kYt);
        zvhState.chansOn = 1;
        tSetup.chop = 1;
    }
};

TEST_F(ZvhFormats, XyPairsByChannels)
{
    struct Case {
        // x names the demux whose mode, raster mode and DMA count are checked, y its partner,
        // recognised by the nibber value 48. For the double format the row describes only the
        // first pair; the second is checked in the numXys == 2 branch.
        int32_t chansOn;
        int32_t numXys;
        int x, y;            // demuxes of the pair
        int32_t xyMode;
    };
    const Case cases[] = {
        {0x3, 1, 1, 2, 8},   // channel 1 against 2
        {0xC, 1, 4, 3, 2},   // channel 4 against 3
        {0xF, 2, 1, 2, 8},   // the double format: channel 1's pair, and 4 against 3
    };
    for (const Case& c : cases) {
        zvhState.chansOn = c.chansOn;
        setupZvh(kXy);
        EXPECT_EQ(c.numXys, zvhState.numXys) << c.chansOn;
        EXPECT_EQ(c.xyMode, rd(DEMUX_XYMODE, c.x)) << c.chansOn;
        EXPECT_EQ(83, rd(DEMUX_RASTMODE, c.x)) << c.chansOn;
        EXPECT_EQ(48, rd(DEMUX_XYNIBBER, c.y)) << c.chansOn;
        EXPECT_EQ(249, rd(DEMUX_DMACOUNT, c.x)) << c.chansOn;
        // With two pairs, demux 4 leads the second one against demux 3. Its DMA start lies 0x200
        // above that of demux 1 (0x223 against 0x23), and one demux takes the even and the other
        // the odd offset flag.
        if (c.numXys == 2) {
            EXPECT_EQ(3, rd(DEMUX_XYMODE, 4));
            EXPECT_EQ(32, rd(DEMUX_XYNIBBER, 3));
            EXPECT_EQ(0x23, rd(DEMUX_DMASTART, 1));
            EXPECT_EQ(0x223, rd(DEMUX_DMASTART, 4));
            EXPECT_EQ(1, rd(DEMUX_OFFEVENXY, 1));
            EXPECT_EQ(1, rd(DEMUX_OFFODDXY, 4));
        } else {
            EXPECT_EQ(39, rd(DEMUX_XYNIBBER, c.x)) << c.chansOn;
        }
        // xyIt hands the set-up a 10,000-byte queue, the double format 1,000.
        EXPECT_EQ((c.numXys == 1 ? 10000 : 1000) / 16 - 1, rd(DEMUX_BUFFSTOP, 1)) << c.chansOn;
    }
    // Without demuxes 3 and 4 the pair stays channel 1 against 2.
    prellux2Plus2Present = 1;
    // The same mask put the pair on demux 4 in the table above, so the changed result comes from
    // the flag alone.
    zvhState.chansOn = 0xC;
    setupZvh(kXy);
    EXPECT_EQ(8, rd(DEMUX_XYMODE, 1));
}

TEST_F(ZvhFormats, ChannelMasksOfTheShell)
{
    zvhState.dsyMode = static_cast<int32_t>(kYt);
    zvhState.chansOn = 3;
    // 16 is the first value past the four channel bits, -1 is negative, and 255 has all four valid
    // bits set, so it would slip through if the argument were masked instead of compared.
    for (int32_t refused : {16, -1, 255}) {
        demuxDspSimRecordStores(true);
        // The operation log is compared by length before and after the call, so earlier entries do
        // not matter.
        const size_t ops = demuxRasterSimOps().size();
        testing::internal::CaptureStdout();
        channelsOn(refused);
        EXPECT_EQ("DON'T try to confuse me, 1 to 15 are valid arguments!\n\aDoing Nothing!\n",
                  testing::internal::GetCapturedStdout());
        EXPECT_EQ(3, zvhState.chansOn);
        EXPECT_TRUE(demuxDspSimStores().empty()) << refused;
        EXPECT_EQ(ops, demuxRasterSimOps().size()) << refused;
        demuxDspSimRecordStores(false);
    }
    // Zero is not refused but falls back to channel 1: the mask goes from 3 to 1 and demux 2 reads
    // as disabled.
    channelsOn(0);
    EXPECT_EQ(1, zvhState.chansOn);
    EXPECT_EQ(1, zvhState.chanCount);
    EXPECT_EQ(1, rd(DEMUX_CHANEN, 1));
    EXPECT_EQ(0, rd(DEMUX_CHANEN, 2));
    // In XY the command does nothing.
    zvhState.dsyMode = static_cast<int32_t>(kXy);
    // 6 lies within 1 to 15, so only the display mode can be the reason that the mask stays at 1.
    channelsOn(6);
    EXPECT_EQ(1, zvhState.chansOn);
}

TEST_F(ZvhFormats, ChoppedFormatMarksItsTwoChannelsAndSharesChannelTwosDemux)
{
    // All marks start at 1, so the zeros expected for channels 2 and 4 prove that the call clears
    // the channels it was not given, besides marking indexes 0 and 2.
    for (int16_t& mark : zvhChanPriMap)
        mark = 1;
    EXPECT_EQ(0, zvhSetChopChannelPriority(0, 2));
    EXPECT_EQ((std::vector<int16_t>{1, 0, 1, 0}), std::vector<int16_t>(zvhChanPriMap, zvhChanPriMap + 4));
    // The switch covers one set-up call only. The second setupZvh below runs without it and must
    // bring the chop factor back from 2 to 1.
    zvhTestChop = 1;
    zvhState.chansOn = 1;
    setupZvh(kYt);
    zvhTestChop = 0;
    EXPECT_EQ(2, tSetup.chop);
    EXPECT_EQ(2, tSetup.chanDemuxIds[1][0]);
    EXPECT_EQ(0, zvhState.bruskBy);
    setupZvh(kYt);
    EXPECT_EQ(1, tSetup.chop);
}

}  // namespace
