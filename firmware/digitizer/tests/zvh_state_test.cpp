// The fast raster state the horizontal system sets: time/div and raster kind, the
// display settings, the trigger skew, and leaving the raster for normal acquisition.
#include "digitizer/zvh_state.h"

#include <gtest/gtest.h>

#include "acqboard_registers.h"
#include "demux_dsp_sim.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"

namespace {

constexpr uint32_t kSample = 0x000AC004;
constexpr uint32_t kPeakDetect = 0x000A8004;
constexpr uint32_t kHiRes = 0x000A4004;
constexpr uint32_t kOn = 0x00268004;
constexpr uint32_t kOff = 0x00264004;
constexpr uint32_t kVectors = 0x000D8004;
constexpr uint32_t kDots = 0x000C0004;
constexpr uint32_t kXy = 0x000DC004;

TEST(ZvhState, TimePerDivChannelsAndRasterKind)
{
    EXPECT_EQ(18, zvhState.timePerDiv);
    EXPECT_EQ(6336, zvhState.queueLength);
    struct Case {
        int32_t index;
        uint32_t mode;
        int32_t chans;
        int32_t chansOn, rasterKind;
    };
    const Case cases[] = {
        {9, kPeakDetect, 3, 3, 0},  {10, kPeakDetect, 0, 1, 1}, {10, kSample, -2, 1, 0},
        {13, kHiRes, 15, 15, 1},    {2, kHiRes, 8, 8, 0},
    };
    for (const Case& c : cases) {
        zvhTimePerDivAndAcqMode(c.index, c.mode, c.chans, 700 + c.index, c.index);
        EXPECT_EQ(c.index, zvhState.timePerDiv);
        EXPECT_EQ(c.chansOn, zvhState.chansOn) << c.chans;
        EXPECT_EQ(c.rasterKind, zvhState.acqMode) << c.index << " mode " << c.mode;
        EXPECT_EQ(700 + c.index, zvhState.queueLength);
        EXPECT_EQ(c.index, zvhState.offset);
    }
}

TEST(ZvhState, DisplaySettingsAndTriggerSkew)
{
    EXPECT_EQ(kDots, zvhSetStyle(kDots));
    EXPECT_EQ(1, zvhState.style);
    zvhSetStyle(kVectors);
    EXPECT_EQ(0, zvhState.style);
    EXPECT_EQ(1, zvhSetTimeInterpolator(1));
    EXPECT_EQ(2, zvhState.timebaseMode);
    zvhSetTimeInterpolator(0);
    EXPECT_EQ(1, zvhState.timebaseMode);
    zvhSetAutoBright(kOff);
    EXPECT_EQ(0, autoBright);
    zvhSetAutoBright(kOn);
    EXPECT_EQ(1, autoBright);
    EXPECT_FLOAT_EQ(35.5f, zvhSetBrightness(7, 35.5f));
    EXPECT_FLOAT_EQ(35.5f, brightness);
    EXPECT_FLOAT_EQ(35.5f, standingGamma);
    zvhSetPersistMode(0x000C4004);
    EXPECT_EQ(0x000C4004, zvhState.persistMode);
    const int32_t before = zvhSetupCount();
    setupZvh(kXy);
    EXPECT_EQ(static_cast<int32_t>(kXy), zvhState.dsyMode);
    EXPECT_EQ(before + 1, zvhSetupCount());

    struct Case {
        int32_t index;
        uint32_t mode;
        int32_t adjust;
        double skew;
    };
    const Case cases[] = {
        {0, kSample, 0, -10396e-12},   {13, kSample, 0, 52600e-12},  {13, kPeakDetect, 0, 52400e-12},
        {11, kPeakDetect, 0, 68400e-12}, {11, kHiRes, 0, -14900e-12}, {36, kSample, 0, -400e-12},
        {36, kSample, 400, 0.0},
    };
    for (const Case& c : cases) {
        offsetAdjustInPs = c.adjust;
        EXPECT_NEAR(c.skew, zvhSkew(c.index, c.mode), 1e-18) << c.index << " mode " << c.mode;
    }
    offsetAdjustInPs = 0;
}

TEST(ZvhState, LeavingTheRasterRestoresNormalAcquisition)
{
    raxInit();
    initSysWaiter();
    acqboardRegistersInstall();
    demuxDspSimInstall();
    raxWrite(demuxRegister(DEMUX_INT_REG), 0, 0, 0x0202, nullptr);
    raxWrite(demuxRegister(DEMUX_DMAMODE), 0, 0, 0, nullptr);
    raxWrite(demuxRegister(DEMUX_DEMUXINREG), 0, 0, 0, nullptr);
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 5, nullptr);
    int resets[4];
    for (int k = 0; k < 4; ++k)
        resets[k] = demuxDspSimResetCount(k);

    unVrsk();
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(0, raxRead(demuxRegister(DEMUX_INT_REG), k, 0)) << k;
        EXPECT_EQ(0x1001, raxRead(demuxRegister(DEMUX_DMAMODE), k, 0)) << k;
        EXPECT_EQ(0xFF, raxRead(demuxRegister(DEMUX_DEMUXINREG), k, 0)) << "default state " << k;
        EXPECT_GT(demuxDspSimResetCount(k - 1), resets[k - 1]) << k;
    }
    EXPECT_EQ(0, raxRead(gtlRegister(GTL_DRAVOCREG), 0, 0));
    EXPECT_EQ(1, raxRead(gtlRegister(GTL_ACQINIT), 0, 0)) << "acquisition frozen";
}

}  // namespace
