// The fast raster XY diagnostic and the demux restore.
#include "digitizer/dig_xy_diag.h"

#include <cstdio>
#include <cstring>

#include "digitizer/acq_strobes.h"
#include "digitizer/demux_reg_io.h"
#include "digitizer/dig_mem_diag.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/dsp_port.h"
#include "digitizer/gtl_comp.h"
#include "digitizer/raster_ops.h"
#include "digitizer/zvh_formats.h"
#include "digitizer/zvh_setup.h"
#include "digitizer/zvh_state.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/log/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "tickLib.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_supervisor.h"

int32_t diag_data_ramp_or_random = 0x100;
uint16_t qbRastEvC[5] = {};
uint16_t qbRastEvB[5] = {};
uint32_t qbTimeTrack[5] = {};

namespace {

constexpr int32_t kPass = 'P';
constexpr int32_t kFail = 'F';
constexpr int32_t kAll = 0, kA = 1, kB = 2, kC = 3, kD = 4;
constexpr int32_t kDemuxB = 2, kDemuxBC = 6;
constexpr int32_t kRequesting = 1 << 6;
constexpr int32_t kWordBudget = 102000;
// Display formats (database codes).
constexpr uint32_t DSYxyFormat = 0x000DC004, DSYxyzFormat = 0x0058C004;

const char* const kSetNames[16] = {"",  "A",   "B",   "A-B",   "C",   "A-C",   "B-C",   "A-B-C",
                                   "D", "A-D", "B-D", "A-B-D", "C-D", "A-C-D", "B-C-D", "A-B-C-D"};

using demuxio::rd;
using demuxio::wr;

bool verbose(const TestParams_s* params) { return params != nullptr && params->verbose != 0; }

void pdWaitLoop()
{
    volatile int32_t sink = 0;
    for (int32_t n = 0; n < pdWait; ++n)
        sink = n;
    (void)sink;
}

void delayMs(int32_t ms)
{
    const int32_t ticks = (ms * sysClkRateGet() + 999) / 1000;
    taskDelay(ticks > 0 ? ticks : 1);
}

}  // namespace

const char* xyDemuxSetName(int32_t mask) { return kSetNames[mask & 15]; }

int32_t xyExpectedPosition(int32_t phaseB, int32_t phaseA) { return 483 + 2 * ((phaseB & 7) - (phaseA & 7)); }

int32_t minSetForXY(int32_t twoDemux, int32_t dataSource, int32_t nibbleSelector)
{
    wr(DEMUX_RASTCTRL2, kAll, 1);
    wr(DEMUX_XYNIBBER, kAll, 0);
    wr(DEMUX_RASTMODE, kAll, 0);

    freezeAcq();
    dspInit(15);
    dspRegSet(kDemuxBC, 0x1A00, 0x500);
    dspRegSet(kDemuxBC, 0x1600, 1);
    dspRegSet(kDemuxBC, 0x5800, 0);
    dspLoadNamedProgToAcqMem(kDemuxBC, dataSource != 0 ? 6 : 3);
    dspCommand(kDemuxBC, 0x500);

    zvhSetTimePerDiv(17);
    zvhSetAcqMode(3);
    zvhSetBruskBy(1);
    if (twoDemux) {
        zvhSetChansOn(9);
        zvhSetChanCount(2);
        zvhSetDemuxCount(2);
        wr(DEMUX_DMAMODE, kC, 0x8210);
        wr(DEMUX_DMAMODE, kB, 0x8214);
    } else {
        zvhSetChansOn(1);
        zvhSetChanCount(1);
        zvhSetDemuxCount(1);
        wr(DEMUX_DMAMODE, kC, 0);
        wr(DEMUX_DMAMODE, kB, 0x8200);
    }

    gtlIIcompOff();
    for (DemuxRegisterIndex r : {DEMUX_INT_REG, DEMUX_RASTBASEMSB, DEMUX_RASTBASE, DEMUX_GSSCTRL})
        wr(r, kAll, 0);
    wr(DEMUX_DMAMODE, kD, 0);
    wr(DEMUX_DMAMODE, kA, 0);
    for (DemuxRegisterIndex r : {DEMUX_BIGPIXSHARING, DEMUX_STOPCOMM, DEMUX_DEMUXCOUNT})
        wr(r, kAll, 0);
    wr(DEMUX_IAM, kAll, 1);
    wr(DEMUX_DOTINT, kAll, 1);
    wr(DEMUX_GSSMAPDEADLINE, kAll, 300);
    dspRegSet(15, 0x1F00, 0x1919);
    wr(DEMUX_TSSTRIPS, kAll, 83);
    wr(DEMUX_RASTMODE, kAll, 83);
    wr(DEMUX_XYMODE, kC, 3);
    wr(DEMUX_XYMODE, kB, 8);

    const int32_t base = nibbleSelector == 1 ? 0xC0 : nibbleSelector == 2 ? 0x80 : nibbleSelector == 4 ? 0x40 : 0;
    wr(DEMUX_XYNIBBER, kC, base + 7);
    if (twoDemux) {
        wr(DEMUX_XYNIBBER, kD, base + 0x20);
        wr(DEMUX_XYNIBBER, kB, base + 7);
    } else {
        wr(DEMUX_XYNIBBER, kB, base + 0x27);
    }
    wr(DEMUX_XYNIBBER, kA, base + 0x30);

    wr(DEMUX_DMACOUNTMSBS, kB, 0);
    wr(DEMUX_DMACOUNT, kB, 249);
    wr(DEMUX_DMACOUNTMSBS, kC, 0);
    wr(DEMUX_DMACOUNT, kC, 249);
    wr(DEMUX_DMASTART, kB, 0x23);
    wr(DEMUX_DMASTART, kC, 0x223);
    wr(DEMUX_GSSDMATOMAP, kAll, 300);

    wr(DEMUX_DIAGREG, kAll, dataSource == 0 ? 0x0200 : dataSource == 2 ? 0x1300 : 0x1280);
    wr(DEMUX_RAMCONFIG, kAll, 0x7E00);
    wr(DEMUX_RASTCTRL2, kAll, 0x280);

    // At most five readings, 100 ms apart, for the DSPs to finish.
    for (int32_t reading = 1;; ++reading) {
        const bool busyB = (dspReadControlReg(kDemuxB) & 0x7FFF) != 0;
        const bool busyC = twoDemux && (dspReadControlReg(4) & 0x7FFF) != 0;
        if (!busyB && !busyC)
            break;
        if (reading == 5)
            return (busyB ? 2 : 0) + (busyC ? 4 : 0);
        delayMs(100);
    }
    if (dataSource == 0)
        zvhSetDefaultBkPtFracs();
    return 0;
}

void putRegistersToNormalMode()
{
    wr(DEMUX_INT_REG, kAll, 0x202);
    wr(DEMUX_DIAGREG, kAll, 0x1200);
    wr(DEMUX_FORMATCTRL, kAll, 0x20);
    for (int32_t k = kA; k <= kD; ++k)
        wr(DEMUX_ACQADDRDECODE, k, 0x3000 + 0x10 * (k - 1));
    wr(DEMUX_RASTCTRL2, kAll, 1);
    wr(DEMUX_RASTMODE, kAll, 0);
    wr(DEMUX_XYNIBBER, kAll, 0);
    for (int32_t k = kA; k <= kD; ++k) {
        wr(DEMUX_AGSTARTMSB, k, 32 * (k - 1));
        wr(DEMUX_AGSTARTLSB, k, 0);
        wr(DEMUX_AGSTOPMSB, k, 32 * k - 1);
        wr(DEMUX_AGSTOPLSB, k, 0xFF);
    }
    for (int32_t k = kA; k <= kD; ++k)
        wr(DEMUX_PHASE, k, rd(DEMUX_PHASE, k));
    raxWrite(gtlRegister(GTL_DRAVOCREG), 0, 0, 0x2000, nullptr);
}

void unVrskForDiag()
{
    stopGss(15);
    freezeAcq();
    gtlIIcompOff();
    putRegistersToNormalMode();
}

void shutDownPrelluxHw() { unVrskForDiag(); }

int32_t vrskXYdiagSetup(int32_t xyz, int32_t pass, TestParams_s* params, char* result)
{
    const int32_t r = minSetForXY(0, 1, pass);
    freezeAcq();
    rastKill(15);
    if (r != 0) {
        if (verbose(params))
            std::snprintf(result, kCalDiagResultBytes,
                          pass == 1 ? "DSP initialization time out on demux%s(?)" : "Phase check DSP init time out on demux%s(?)",
                          xyDemuxSetName(r));
        return -1;
    }
    const uint32_t format = xyz ? DSYxyzFormat : DSYxyFormat;
    zvhSetChansOn(2);
    zvhSetAcqMode(3);
    zvhSetDsyMode(format);
    zvhSetTimebaseMode(1);
    setupXYmode(format, 1);
    wr(DEMUX_DIAGREG, kAll, diag_data_ramp_or_random | 0x1200);
    wr(DEMUX_RAMCONFIG, kAll, 0x7E00);
    wr(DEMUX_RASTCTRL2, kAll, 0x280);
    wr(DEMUX_DMAMODE, kB, 0x8200);
    wr(DEMUX_DMACOUNTMSBS, kB, 0);
    wr(DEMUX_DMACOUNT, kB, 249);
    wr(DEMUX_DMACOUNTMSBS, kC, 0);
    wr(DEMUX_DMACOUNT, kC, 249);
    wr(DEMUX_DMASTART, kB, 0x23);
    wr(DEMUX_DMASTART, kC, 0x223);

    raxWrite(gtlRegister(GTL_AUTOTRIGEN), 0, 0, 0, nullptr);
    raxWrite(btlRegister(BTL_FORCETRIG), 0, 0, 0, nullptr);
    shadowUpdate(14, 8);
    setHoldoffTime(2.5e-7);
    setPreTrigCntValue(1.0);
    setMPostTrigCntValue(10.0);
    gtlIIcompOff();
    wr(DEMUX_INT_REG, kAll, 0);
    startZvhUsingMode();
    wr(DEMUX_DIAGREG, kAll, diag_data_ramp_or_random | 0x1220);
    if (xyz) {
        pdWaitLoop();
        wr(DEMUX_DIAGREG, kC, 0x12A0);
    }
    pdWaitLoop();
    stopGss(kDemuxB);
    for (int32_t reading = 0; reading < 10; ++reading) {
        if (rd(DEMUX_RASTEVENTR, kB) & kRequesting)
            return 0;
        delayMs(100);
    }
    freezeAcq();
    rastKill(15);
    unVrskForDiag();
    SYS_logMsg(pass == 1 ? "DMA timeout on demux %s(?)\n" : "Phase check DMA timeout on demux %s(?)\n",
               reinterpret_cast<_Vx_usr_arg_t>("B"));
    return -2;
}

int32_t vrskXYdiagCheck(int32_t xyz, int32_t, TestParams_s*, char* result)
{
    const int32_t phaseB = rd(DEMUX_PHASEREG, kB);
    const int32_t phaseA = rd(DEMUX_PHASEREG, kA);
    rd(DEMUX_PHASEREG, kD);
    rd(DEMUX_PHASEREG, kC);
    const int32_t expected = xyExpectedPosition(phaseB, phaseA);
    int32_t valid = 0, invalid = 0, column = 0, budget = kWordBudget;
    for (;;) {
        if (!(rd(DEMUX_RASTEVENTR, kB) & kRequesting))
            break;
        if (--budget == 0)
            break;
        const int32_t w = rd(DEMUX_DMADATA, kB) & 0xFFFF;
        if (w & 1) {
            if (w & 4)
                column += 2;
        } else if ((w >> 7) + column == expected) {
            ++valid;
        } else {
            ++invalid;
        }
        if (!(rd(DEMUX_RASTEVENTR, kB) & kRequesting))
            taskDelay(1);
    }
    if (budget == 0) {
        std::snprintf(result, kCalDiagResultBytes, "WAY too much data from demuxes");
        return -3;
    }
    if (column <= 499) {
        std::snprintf(result, kCalDiagResultBytes, "DMA quit quit at column %ld instead of 500",
                      static_cast<long>(column));
        return -5;
    }
    if (valid == 200 && invalid < 1600)
        return 0;
    std::snprintf(result, kCalDiagResultBytes, "%s mode bPointValids = %ld, bPointInvalids = %ld\n", xyz ? "XYZ" : "XY",
                  static_cast<long>(valid), static_cast<long>(invalid));
    return -6;
}

int32_t vrskXYdiag(int32_t, TestParams_s* params, char* result)
{
    for (int32_t attempt = 1; attempt <= 2; ++attempt) {
        wr(DEMUX_PHASEREG, kAll, 0);
        int32_t e = vrskXYdiagSetup(1, 1, params, result);
        if (e != 0) {
            std::snprintf(result, kCalDiagResultBytes, "vrskXYdiagSetup(xyzMode, 1) returned error %ld",
                          static_cast<long>(e));
            return kFail;
        }
        if (vrskXYdiagCheck(1, 1, params, result) == 0) {
            unVrskForDiag();
            return kPass;
        }
        e = vrskXYdiagSetup(1, 0, params, result);
        if (e != 0) {
            std::snprintf(result, kCalDiagResultBytes, "vrskXYdiagSetup(xyzMode, 0) returned error %ld",
                          static_cast<long>(e));
            unVrskForDiag();
            return kFail;
        }
        vrskXYdiagCheck(1, 0, params, result);
        unVrskForDiag();
        if (attempt == 1) {
            digHFStepConf(params, result);
            std::printf("*** vrskXYdiag(%d) retry #%d\n", 1, 1);
        }
    }
    return kFail;
}

int32_t digPrelluxXYConf(TestParams_s* params, char* result)
{
    return vrskXYdiag(0, params, result) == kPass ? kPass : kFail;
}

namespace {
const bool kEntrySet = calDiagSetEntry(73, digPrelluxXYConf);
}  // namespace

// ---- shell service routines -------------------------------------------------------------

void testXY(int32_t twoDemux, int32_t dataSource, int32_t nibbleSelector)
{
    runningStopGss();
    minSetForXY(twoDemux, dataSource, nibbleSelector);
    startGss(twoDemux ? 6 : 2);
    startAnAcq();
}

int32_t xyQb(int32_t twoDemux, int32_t nibbleSelector)
{
    runningStopGss();
    wr(DEMUX_XYNIBBER, kAll, 0);
    wr(DEMUX_RASTMODE, kAll, 0);
    freezeAcq();
    gtlIIcompOff();
    if (minSetForXY(twoDemux, 1, nibbleSelector) != 0) {
        freezeAcq();
        rastKill(15);
        if (nibbleSelector == 0)
            return -1;
    }
    startGss(6);
    startAnAcq();
    stopGss(6);
    int32_t evB = 0, evC = 0;
    for (int32_t reading = 0; reading < 6; ++reading) {
        evC = rd(DEMUX_RASTEVENTR, kC);
        if (reading < 5)
            qbRastEvC[reading] = static_cast<uint16_t>(evC);
        bool goOn = false;
        if (twoDemux && !(evC & kRequesting)) {
            evB = rd(DEMUX_RASTEVENTR, kB);
            if (reading < 5)
                qbRastEvB[reading] = static_cast<uint16_t>(evB);
            goOn = !(evB & (1 << 5));
        }
        if (!goOn)
            return 0;
        if (reading < 5)
            qbTimeTrack[reading] = getMsbsTimeStamp(2);
        delayMs(100);
    }
    int32_t failures = 0;
    if (twoDemux ? !(evB & (1 << 5)) : !(evC & kRequesting))
        failures |= 2;
    if (twoDemux && !(evC & kRequesting))
        failures |= 4;
    return failures ? -2 : 0;
}

void qbCheckHistory()
{
    // Typed arguments: the log task prints the values later, so they go by value.
    for (int32_t k = 0; k < 5; ++k) {
        const double ms = static_cast<double>(static_cast<int32_t>(qbTimeTrack[k] - qbTimeTrack[0])) * 5.24288;
        SYS_logMsg("%6.2fmSec  %04x %04x\n", ms, static_cast<int32_t>(qbRastEvB[k]), static_cast<int32_t>(qbRastEvC[k]));
    }
}

SHELL_VAR(diag_data_ramp_or_random);
SHELL_FUNC(vrskXYdiag);
SHELL_FUNC(vrskXYdiagSetup);
SHELL_FUNC(vrskXYdiagCheck);
SHELL_FUNC(minSetForXY);
SHELL_FUNC(unVrskForDiag);
SHELL_FUNC(shutDownPrelluxHw);
SHELL_FUNC(putRegistersToNormalMode);
SHELL_FUNC(digPrelluxXYConf);
SHELL_FUNC(testXY);
SHELL_FUNC(xyQb);
SHELL_FUNC(qbCheckHistory);
