/*
 * Sequences the register writes that freeze, start and speed up acquisitions, and puts the
 * digitizers into their default state. The strobes rest on write order around ACQINIT, which is
 * raised first and lowered last. The default set-up depends on two flags: one marks the first
 * call, the other a running phase calibration, and together they decide whether the PLL tweak is
 * zeroed.
 */
#include "digitizer/acq_strobes.h"

#include "acquisition/acq_dma.h"
#include "acquisition/acq_interp.h"
#include "acquisition/acq_interp_filter.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/dsp_port.h"
#include "digitizer/gtl_comp.h"
#include "digitizer/raster_ops.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_pll.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

namespace {

void writeGtl(GtlRegisterIndex reg, int32_t value)
{
    raxWrite(gtlRegister(reg), 0, 0, value, nullptr);
}

}  // namespace

void freezeAcq()
{
    writeGtl(GTL_ACQINIT, 1);
    // Both words are set and then cleared in the same order; leaving out the clearing writes would
    // leave the reset bits standing.
    if (configdGtlII) {
        // Pulses the compensation engine's reset through its state and diagnostic words.
        writeGtl(GTL_AMSTATE, 0x20);
        writeGtl(GTL_ACQDIAG4W, 0x10);
        writeGtl(GTL_AMSTATE, 0);
        writeGtl(GTL_ACQDIAG4W, 0);
    }
}

void startAnAcq()
{
    writeGtl(GTL_HASTLUMEEN, 0);
    writeGtl(GTL_ACQINIT, 1);
    // The wait falls while ACQINIT is still high, so the acquisition is released only after it.
    zvhWait();
    writeGtl(GTL_ACQINIT, 0);
}

void enableHastlume() { writeGtl(GTL_HASTLUMEEN, 1); }

// HASTLUMEEN changes while ACQINIT is high, so the fast mode is already chosen when ACQINIT falls.
void startHastlume()
{
    writeGtl(GTL_ACQINIT, 1);
    writeGtl(GTL_HASTLUMEEN, 1);
    writeGtl(GTL_ACQINIT, 0);
}

namespace {

constexpr uint32_t kSample = 0x000AC004;
constexpr double kFastestInterval = 0.4e-9;
constexpr double kDefaultTrigSamples = 250.0;
constexpr uint32_t kDefaultQueueStop = 0x17F8;

int32_t setupDigNotYetCalled = 1;

void writeBtl(BtlRegisterIndex reg, int32_t value) { raxWrite(btlRegister(reg), 0, 0, value, nullptr); }

void writeDemux(DemuxRegisterIndex reg, int32_t instance, int32_t value)
{
    raxWrite(demuxRegister(reg), instance, 0, value, nullptr);
}

}  // namespace

int32_t doingPhaseCal = 0;

void initPllLock() { raxWrite(pllRegister(PLL_SampleClockTweak), 0, 0, 0, nullptr); }

// Every DSP stopped by a reset pulse, then the digitizers' default acquisition set-up.
void setupDigSupervisor()
{
    dspInit(15);
    // Later ordinary calls leave the tweak alone, so a clock boost from setSampleClockBoost
    // outlasts this set-up when a speed test runs it.
    if (setupDigNotYetCalled || doingPhaseCal)
        initPllLock();
    if (setupDigNotYetCalled) {
        // The boot's digitizer set-up may have made the transfer buffers and the
        // deskew tables already.
        if (acqDmafPtr[0] == nullptr)
            acqWfmDmaInit();
        if (acqSinxFilter[0] == nullptr)
            initForAcqDeskewInterp();
    }
    writeBtl(BTL_TICLK, 1);
    writeBtl(BTL_PCCLK, 2);
    writeBtl(BTL_GFTCLK, 0);
    writeBtl(BTL_RESETCLK, 1);
    digAcqMode(15, kSample);
    digSampleInterval(15, 0, kSample, 1);
    // 250 samples at 0.4 ns make 100 ns on each side of the trigger.
    digPreTrig(15, kDefaultTrigSamples, kFastestInterval);
    digPostTrig(15, kDefaultTrigSamples, kFastestInterval);
    digInterleaveAndAddressing(0);
    for (int32_t k = 1; k <= 4; ++k)
        writeDemux(DEMUX_A17EN, k, 1);
    // These calls take ids (1, 2, 4, 8), while writeDemux takes instances 1 to 4, with 0
    // addressing all.
    for (int32_t mask : {1, 2, 4, 8})
        digQueueStartAndQueueStop(mask, 0, kDefaultQueueStop);
    for (int32_t k = 1; k <= 4; ++k) {
        writeDemux(DEMUX_DELAYA, k, 3);
        writeDemux(DEMUX_DELAYB, k, 3);
    }
    writeDemux(DEMUX_DEMUXINREG, 0, 0xFF);
    for (int32_t k = 1; k <= 4; ++k)
        writeDemux(DEMUX_INPUTCONFIG, k, 1);
    writeBtl(BTL_MPTSRC, 1);
    writeBtl(BTL_DPTSRC, 1);
    writeDemux(DEMUX_RAMEDGEDA_REG, 0, 0x550);
    writeDemux(DEMUX_RAMEDGEWE_REG, 0, 0xFFF);
    setupDigNotYetCalled = 0;
}

void setupDigSupervisorForPhaseCal()
{
    // The flag is raised just for this call, which makes the set-up zero the tweak even when it
    // isn't the first.
    doingPhaseCal = 1;
    setupDigSupervisor();
    doingPhaseCal = 0;
}

void horzSetDefault() { setupDigSupervisor(); }

SHELL_FUNC(freezeAcq);
SHELL_FUNC(startAnAcq);
SHELL_FUNC(enableHastlume);
SHELL_FUNC(setupDigSupervisorForPhaseCal);
SHELL_FUNC(horzSetDefault);
SHELL_FUNC(initPllLock);
SHELL_FUNC(startHastlume);
SHELL_FUNC(setupDigSupervisor);
