/*
 * Turns the format in zvhState.dsyMode into demux and GTL II register writes for the fast raster.
 * setupZvh dispatches: YT goes to ytIt once the chop words are chosen, XY and XYZ go through
 * setupXYmode to a routine per format. These read the shared zvhState and tSetup, which must be
 * filled in first. The shell commands change one setting there and repeat the set-up, and unVrsk
 * takes the raster words back out.
 */
#include "digitizer/zvh_formats.h"

#include <cstdio>

#include "acquisition/horizontal/acq_setup_records.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/demux_reg_io.h"
#include "digitizer/dsp_port.h"
#include "digitizer/gtl_comp.h"
#include "digitizer/raster_ops.h"
#include "digitizer/zvh_setup.h"
#include "digitizer/zvh_state.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "shellSym.h"

int32_t zvhTestChop = 0;

namespace {

constexpr int32_t kYt = 0x000E0004;
constexpr int32_t kXy = 0x000DC004;
constexpr int32_t kXyz = 0x0058C004;
// The XY set-ups run at a fixed time/div index.
constexpr int32_t kXyIndex = 17;

int32_t setups = 0;

using demuxio::wr;

// Channel c's (0-3) primary demux, 1 to 4; 0 when the channel has no digitizer.
int demuxOfChannel(int c)
{
    return demuxInstanceOf(tSetup.chanDemuxIds[c][0]);
}

// A write to a channel's demux; nothing for a channel without one.
void wrOn(int demux, DemuxRegisterIndex r, int32_t value)
{
    // Instance 0 is what clearXyWords and unVrsk pass for their general writes, so a missing
    // channel's 0 must not reach wr.
    if (demux != 0)
        wr(r, demux, value);
}

void clearXyWords()
{
    wr(DEMUX_XYNIBBER, 0, 0);
    wr(DEMUX_RASTMODE, 0, 0);
    wr(DEMUX_XYMODE, 0, 0);
}

void compensationForXy()
{
    // Takes the fixed XY index instead of zvhState.timePerDiv, and does nothing when configdGtlII
    // is non-zero.
    if (configdGtlII == 0)
        setGtlIIcompNew(kXyIndex, zvhState.acqMode, zvhState.timebaseMode);
}

}  // namespace

void setupZvh(uint32_t format)
{
    // A format of 0 keeps the current one and repeats its set-up.
    if (format != 0)
        zvhSetFormat(format);
    ++setups;
    if (zvhState.dsyMode == kYt) {
        if (zvhTestChop)
            zvhChopModeSetup();
        else
            zvhUnChopModeSetup();
        ytIt();
        return;
    }
    if (zvhState.dsyMode == kXy || zvhState.dsyMode == kXyz) {
        determineChanAndBruskGlobals(kXyIndex, zvhState.chansOn);
        // Two channels make one pair: in XY, 4 channels give 2 and lead to xyxyIt, 2 or 3 give 1
        // and lead to xyIt. A single channel gives 0, which is raised to 1.
        const int32_t pairs = zvhState.chanCount / 2;
        setupXYmode(static_cast<uint32_t>(zvhState.dsyMode), pairs > 1 ? pairs : 1);
    }
}

int32_t zvhSetupCount() { return setups; }

void ytIt()
{
    setGtlIIcompNew(zvhState.timePerDiv, zvhState.acqMode, zvhState.timebaseMode);
    setupDemuxForZvh(zvhState.timePerDiv, zvhState.acqMode, zvhState.chansOn, zvhState.queueLength,
                     zvhState.offset);
}

void zvhChopModeSetup()
{
    tSetup.chanDemuxIds[1][0] = 2;
    tSetup.chop = 2;
    zvhState.chanCount = 2;
    zvhSetChopChannelPriority(0, 2);
}

void zvhUnChopModeSetup() { tSetup.chop = 1; }

int32_t zvhSetChopChannelPriority(int32_t a, int32_t b)
{
    // Old marks go first, so at most two remain. An argument outside 0 to 3 sets no mark, yet a is
    // returned unchanged.
    for (int16_t& mark : zvhChanPriMap)
        mark = 0;
    if (a >= 0 && a < 4)
        zvhChanPriMap[a] = 1;
    if (b >= 0 && b < 4)
        zvhChanPriMap[b] = 1;
    return a;
}

void setupXYmode(uint32_t format, int32_t numXys)
{
    // Stored before the choice, so channelsOn, which acts only in YT, sees the new mode. A format
    // that is neither XY nor XYZ is stored without any register write.
    zvhState.dsyMode = static_cast<int32_t>(format);
    zvhState.numXys = numXys;
    if (zvhState.dsyMode == kXy) {
        if (numXys == 1)
            xyIt();
        else
            xyxyIt();
    } else if (zvhState.dsyMode == kXyz) {
        xyzIt();
    }
}

void setupForXY() { setupXYmode(kXy, 1); }
void setupForXYXY() { setupXYmode(kXy, 2); }
void setupForXYZ() { setupXYmode(kXyz, 1); }

void xyIt()
{
    compensationForXy();
    runningStopGss();
    clearXyWords();
    freezeAcq();
    gtlIIcompOff();
    // Bit 3 of chansOn selects channel 4 as x and channel 3 as y, provided prellux2Plus2Present is
    // 0; otherwise channels 1 and 2 are used. So chansOn 12 can pick 4 and 3, while 3 picks 1 and
    // 2.
    const bool channel4 = (zvhState.chansOn & 8) && prellux2Plus2Present == 0;
    const int x = demuxOfChannel(channel4 ? 3 : 0);
    const int y = demuxOfChannel(channel4 ? 2 : 1);
    setupDemuxForZvh(kXyIndex, ZVH_XY_RASTER, channel4 ? 8 : 1, 10000, 10000);
    wrOn(x, DEMUX_TSSTRIPS, 83);
    wrOn(x, DEMUX_RASTMODE, 83);
    wrOn(x, DEMUX_XYMODE, channel4 ? 2 : 8);
    wrOn(x, DEMUX_XYNIBBER, 39);
    wrOn(y, DEMUX_XYNIBBER, 48);
    wrOn(x, DEMUX_DMACOUNT, 249);
}

void xyzIt()
{
    clearXyWords();
    compensationForXy();
    gtlIIcompOff();
    const int x = demuxOfChannel(0);
    const int y = demuxOfChannel(1);
    const int z = demuxOfChannel(2);
    // Channel 1's demux carries the raster and DMA words; y and z get only their DEMUX_XYNIBBER
    // word.
    setupDemuxForZvh(kXyIndex, ZVH_XY_RASTER, 1, 1000, 1000);
    wrOn(x, DEMUX_TSSTRIPS, 83);
    wrOn(x, DEMUX_RASTMODE, 211);
    wrOn(x, DEMUX_XYMODE, 56);
    wrOn(x, DEMUX_XYNIBBER, 7);
    wrOn(z, DEMUX_XYNIBBER, 32);
    wrOn(y, DEMUX_XYNIBBER, 48);
    wrOn(x, DEMUX_DMACOUNT, 249);
}

void xyxyIt()
{
    clearXyWords();
    compensationForXy();
    gtlIIcompOff();
    const int d1 = demuxOfChannel(0);
    const int d2 = demuxOfChannel(1);
    const int d3 = demuxOfChannel(2);
    const int d4 = demuxOfChannel(3);
    // Mask 9 is bits 0 and 3: channels 1 and 4 carry the two rasters, with channels 2 and 3 as
    // their partners.
    setupDemuxForZvh(kXyIndex, ZVH_XY_RASTER, 9, 1000, 1000);
    for (int d : {d4, d1}) {
        wrOn(d, DEMUX_TSSTRIPS, 83);
        wrOn(d, DEMUX_RASTMODE, 83);
    }
    wrOn(d4, DEMUX_XYMODE, 3);
    wrOn(d1, DEMUX_XYMODE, 8);
    wrOn(d1, DEMUX_XYNIBBER, 7);
    wrOn(d4, DEMUX_XYNIBBER, 7);
    wrOn(d2, DEMUX_XYNIBBER, 48);
    wrOn(d3, DEMUX_XYNIBBER, 32);
    wrOn(d4, DEMUX_DMACOUNT, 249);
    wrOn(d1, DEMUX_DMACOUNT, 249);
    wrOn(d1, DEMUX_OFFEVENXY, 1);
    wrOn(d4, DEMUX_OFFODDXY, 1);
    // The start words go last, when the mode and count words of both demuxes are in place.
    wrOn(d1, DEMUX_DMASTART, 0x23);
    wrOn(d4, DEMUX_DMASTART, 0x223);
}

void unVrsk()
{
    // Mask 15 covers all four demuxes, whatever chansOn holds now.
    rastKill(15);
    freezeAcq();
    gtlIIcompOff();
    dspInit(15);
    ditherDeactivate();
    wr(DEMUX_INT_REG, 0, 0);
    wr(DEMUX_RASTMODE, 0, 0);
    wr(DEMUX_XYNIBBER, 0, 0);
    wr(DEMUX_DMAMODE, 0, 0x1001);
    // Pulses bit 5 (32): set, held for zvhWait, then cleared before the supervisor is set up.
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 32, nullptr);
    zvhWait();
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 0, nullptr);
    setupDigSupervisor();
}

void timePerDivIt(int32_t index)
{
    // A negative answer ends the command before anything is started.
    if (timePerDivSet(index, static_cast<uint32_t>(zvhState.acqMode)) < 0)
        return;
    startGss(onDMUXS());
    startHastlume();
}

void pkDetIt(int32_t index)
{
    // Checked before zvhState is touched, so a refused index changes neither state nor hardware.
    if (index < 0 || index >= TIME_DIV_ROWS) {
        std::printf("pkDetIt: time/div index %ld refused: 0 to %d\n", static_cast<long>(index), TIME_DIV_ROWS - 1);
        return;
    }
    zvhState.acqMode = 0;
    runningStopGss();
    wr(DEMUX_RASTMODE, 0, 0);
    wr(DEMUX_XYNIBBER, 0, 0);
    freezeAcq();
    zvhState.timePerDiv = index;
    // Index 9 still gives mode 0, index 10 gives mode 1. Both settings are stored before the calls
    // below read them.
    zvhState.acqMode = index >= 10 ? 1 : 0;
    setGtlIIcompNew(zvhState.timePerDiv, zvhState.acqMode, zvhState.timebaseMode);
    setupDemuxForZvh(zvhState.timePerDiv, zvhState.acqMode, zvhState.chansOn, zvhState.queueLength, zvhState.offset);
}

void channelsOn(int32_t mask)
{
    if (zvhState.dsyMode != kYt)
        return;
    if (mask == 0)
        mask = 1;
    // One bit per channel, so 5 means channels 1 and 3. A refused mask leaves chansOn as it was.
    if (mask > 15 || mask < 0) {
        std::printf("DON'T try to confuse me, 1 to 15 are valid arguments!\n");
        std::printf("\aDoing Nothing!\n");
        return;
    }
    zvhState.chansOn = mask;
    setGtlIIcompNew(zvhState.timePerDiv, zvhState.acqMode, zvhState.timebaseMode);
    setupDemuxForZvh(zvhState.timePerDiv, zvhState.acqMode, zvhState.chansOn, zvhState.queueLength, zvhState.offset);
}

void chansIt(int32_t mask)
{
    channelsOn(mask);
    startGss(onDMUXS());
    startHastlume();
}

SHELL_VAR(zvhTestChop);
SHELL_FUNC(setupZvh);
SHELL_FUNC(ytIt);
SHELL_FUNC(zvhChopModeSetup);
SHELL_FUNC(zvhUnChopModeSetup);
SHELL_FUNC(zvhSetChopChannelPriority);
SHELL_FUNC(setupXYmode);
SHELL_FUNC(setupForXY);
SHELL_FUNC(setupForXYXY);
SHELL_FUNC(setupForXYZ);
SHELL_FUNC(xyIt);
SHELL_FUNC(xyzIt);
SHELL_FUNC(xyxyIt);
SHELL_FUNC(unVrsk);
SHELL_FUNC(timePerDivIt);
SHELL_FUNC(pkDetIt);
SHELL_FUNC(channelsOn);
SHELL_FUNC(chansIt);
