/*
 * Aligns the sample timing of four demuxes to a common step. doDigPhaseCal sets the hardware up
 * once, then makes up to five attempts: acquire a step, find its edge in each demux's record, move
 * each demux by the measured distance, acquire again and verify. Demux 1 goes first, because its
 * sub-sample remainder, phaseOffset_Frac, is the reference for the other three. Intermediate
 * results travel through globals (tiData, digTTOFF, DD, chBuffer), so the steps depend on their
 * order and two tasks cannot run them at once. Failures gather as bits in digPhaseCalErrorFlag.
 */
#include "digitizer/phase_cal.h"

#include <cstdio>
#include <cstring>

#include "acquisition/acq_engine_core.h"
#include "diagnostics/cal_manager_steps.h"
#include "diagnostics/cal_phase_consts.h"
#include "diagnostics/cal_ti_consts.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/dig_queue.h"
#include "digitizer/et_cal.h"
#include "digitizer/raster_ops.h"
#include "digitizer/track_hold.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "platform/sys_log.h"
#include "platform/time_tag.h"
#include "platform/wfm_mem.h"
#include "shellSym.h"
#include "taskLib.h"
#include "trigger/trig_counters.h"
#include "trigger/trig_source.h"
#include "trigger/trig_supervisor.h"
#include "trigger/trigger_logic.h"

int32_t enablePhaseCal = 1;
int32_t digPhaseDebug = 0;
int32_t digPhaseDebugFlag = 0;
int32_t digPhaseCalMode = 0;
// Cleared at the start of each attempt and only added to within it, so one word can carry several
// reasons. The word of the last attempt is the result of doDigPhaseCal.
uint16_t digPhaseCalErrorFlag = 0;
// Picoseconds from the trigger to the next whole sample, 1 to 800, set by digPhsFindTrigPos. One
// value serves all four demuxes of an acquisition.
int32_t digTTOFF = 0;
// Picoseconds from the sample before the edge to the 50% crossing. Each searchForStepPtr call
// overwrites it, so it has to be used before the next demux is searched.
int32_t DD = 0;
int32_t tiData = 0;
// Demux 1's remainder within a sample, in picoseconds. adjustPhase may lower it by 800, so it can
// be negative.
int32_t phaseOffset_Frac = 0;
// Verification error of each demux in whole samples; anything but 0 fails the attempt.
int32_t xer[4] = {};
// Holds the remainders left by adjustPhase after a calibration and the measured errors after a
// verification.
int32_t xer_ps[4] = {};
int32_t sysDelay = 356;
// The offset in samples at which a demux needs no move. Calibration and verification both subtract
// it, so a change takes effect on both sides alike.
int32_t sysOffset = 127;
// Enters the verification only: a nonzero value shifts the measured error by that many samples
// without changing the adjustment.
int32_t phaseFudge = 0;
int32_t tiScale = 0, tiOffset = 0, tiRange = 800;
double phaseCalTrigLevel = 0.0;
int32_t offsetTry = 1500, gainTry = 4095;
// Stands for all five buffers: when it is set, the four in chBuffer are set too, which is why
// allocation and release test only this one.
int16_t* wfmBuffer = nullptr;
int16_t* chBuffer[4] = {};

namespace {

using sl = long;

constexpr int32_t kSamplePs = 800;
// The interpolator's span equals four samples of 800 ps.
constexpr int32_t kTiSpanPs = 3200;
constexpr int32_t kCycle = 80;            // samples in a demux clock divider's cycle
// Room for 1000 samples of 16 bits. PHS_RECORD has to stay within that, since dmaWfmFromDemux does
// not check the buffer size.
constexpr int32_t kBufferBytes = 2000;
constexpr int32_t kAttempts = 5;
constexpr int32_t kChannel1 = 0x00448004;   // WFMch1
constexpr int32_t kMainEvent = 45;
constexpr int32_t kEdgeType = 47;
constexpr int32_t kAllDemuxes = 15;
constexpr int32_t kRastDmaStart = 0x80;
constexpr uint16_t kClipHigh = 0x7C00;
constexpr int32_t kMinStepSum = 1280000;   // 50 levels of 256 counts over 100 samples

// The position in this table is the bit number in the error word, so entries must keep their
// order.
const char* const kErrorLines[8] = {"not phase aligned\n",   "no trigger\n",    "clipped data at start\n",
                                    "clipped data at end\n", "unknown error\n", "step too small\n",
                                    "no mid found\n",        "negative phase offset\n"};

int32_t gtl(GtlRegisterIndex r) { return raxRead(gtlRegister(r), 0, 0); }
void setGtl(GtlRegisterIndex r, int32_t v) { raxWrite(gtlRegister(r), 0, 0, v, nullptr); }
int32_t demux(DemuxRegisterIndex r, int32_t k) { return raxRead(demuxRegister(r), k, 0); }
void setDemux(DemuxRegisterIndex r, int32_t k, int32_t v) { raxWrite(demuxRegister(r), k, 0, v, nullptr); }
void setDac(DacRegisterIndex r, int32_t member, int32_t v) { raxWrite(dacRegister(r), 0, member, v, nullptr); }

// Busy waits, as the calibration always did: it owns the hardware meanwhile.
void waitMs(int32_t ms) { wasteMicroseconds(static_cast<UINT32>(ms) * 1000u); }

bool debug(int32_t bits) { return (digPhaseDebugFlag & bits) != 0; }
// Needs both bits, 0x08 and 0x10, unlike debug(), where one matching bit is enough.
bool summaries() { return (digPhaseDebugFlag & 0x18) == 0x18; }

struct LowLevelState {
    int32_t acqAmInit, autoTrig, dravocReset;
};
// There is room for one saved state. A second set-up without a restore in between would save the
// bits already switched off and lose the real ones.
LowLevelState savedLowLevel{};

// The low-level trigger bits the step acquisition needs off (no auto trigger, no
// acquisition-memory init), saved for the restore.
void phsSetupLowLevelState()
{
    savedLowLevel.acqAmInit = gtl(GTL_ACQAMINITEN);
    savedLowLevel.autoTrig = gtl(GTL_AUTOTRIGEN);
    // Saved although it is not changed here, so that the restore also undoes a change made in the
    // meantime.
    savedLowLevel.dravocReset = gtl(GTL_DRAVOCRESET);
    setGtl(GTL_ACQAMINITEN, 0);
    setGtl(GTL_AUTOTRIGEN, 0);
}

void phsRestoreLowLevelState()
{
    setGtl(GTL_ACQAMINITEN, savedLowLevel.acqAmInit);
    setGtl(GTL_AUTOTRIGEN, savedLowLevel.autoTrig);
    setGtl(GTL_DRAVOCRESET, savedLowLevel.dravocReset);
}

void trigAndConnectorDefaults()
{
    setupTrigSupervisor();
    setupConnectorHwSupervisor();
}

// A word of 0x3 prints the first two reasons. Bits above the lowest eight show up in the hex value
// only.
void printErrorWord(uint16_t word)
{
    std::printf("\n\n\a---------> ERROR (0x%x): demux phase cal failed\n", static_cast<unsigned>(word));
    for (int bit = 0; bit < 8; ++bit)
        if (word & (1u << bit))
            std::printf("%s", kErrorLines[bit]);
}

int32_t sampleIndex(const int16_t* samples, const int16_t* p) { return static_cast<int32_t>(p - samples); }

}  // namespace

// ---- buffers -----------------------------------------------------------------------

int32_t allocateWfmMemory()
{
    // Buffers that already exist are kept, which lets every acquisition call this without
    // allocating again.
    if (wfmBuffer != nullptr)
        return 0;
    void* blocks[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (wfmMemAlloc(kBufferBytes, &blocks[i]) != 0 || blocks[i] == nullptr) {
            // Gives back the blocks obtained before the failing one, so a failure leaves nothing
            // allocated and the globals still null.
            for (int j = 0; j < i; ++j)
                wfmMemFree(blocks[j]);
            std::printf("doDigPhaseCal: no waveform memory for the work buffers\n");
            return -1;
        }
    }
    // The globals are set only after all five allocations succeeded.
    wfmBuffer = static_cast<int16_t*>(blocks[0]);
    for (int k = 0; k < 4; ++k)
        chBuffer[k] = static_cast<int16_t*>(blocks[k + 1]);
    return 0;
}

// May be called repeatedly: the null test makes a second call do nothing, which the several exits
// of the calibration rely on.
void freeWfmMemory()
{
    if (wfmBuffer == nullptr)
        return;
    wfmMemFree(wfmBuffer);
    for (int16_t*& b : chBuffer) {
        wfmMemFree(b);
        b = nullptr;
    }
    wfmBuffer = nullptr;
}

// ---- hardware ------------------------------------------------------------------------

void acqinit() { strobeAcqInit(); }

void digPhsCalSourceOFF()
{
    setGtl(GTL_OSCON, 0);
    setGtl(GTL_HFSTEP, 1);
}

// Pulses HFSTEP low for about a millisecond and ends at 1, the level digPhsCalSourceOFF also
// leaves, so each call starts from the same state.
void digPhsStepGen()
{
    setGtl(GTL_HFSTEP, 0);
    waitMs(1);
    setGtl(GTL_HFSTEP, 1);
}

void digPhsStartAcqAndStep()
{
    acqinit();
    // Waits for EPTHO after the init and before the step. The wait is bounded by reads, not by
    // time, and when it runs out the step is fired all the same; isAcqDn then tells whether the
    // acquisition completed.
    for (int i = 0; i < 1001 && gtl(GTL_EPTHO) == 0; ++i) {
    }
    digPhsStepGen();
}

int32_t digPhsReadDemuxStatus(int32_t k) { return demux(DEMUX_STATUS, k); }

// Returns 0 when the acquisition is done and -1 when it is not, so the result must not be read as
// a truth value. Only demux 1 is watched: one status read, then up to 49 more a millisecond apart.
int32_t isAcqDn()
{
    int32_t status = digPhsReadDemuxStatus(1);
    for (int i = 0; i < 49 && !(status & 0x2); ++i) {
        waitMs(1);
        status = digPhsReadDemuxStatus(1);
    }
    if (status & 0x2)
        return 0;
    std::printf("NO TRIGGER! DIGstatusReg = 0x%x\n", static_cast<unsigned>(status));
    return -1;
}

void digPhsWritePhase(int32_t k, int32_t value) { setDemux(DEMUX_PHASE, k, value); }

// A bump is a write of 1 followed by 0; without the 0 the next one would have no transition. A
// count of zero or less does nothing.
void digPhsBumpIt(int32_t k, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        setDemux(DEMUX_TOGGLEBMP, k, 1);
        setDemux(DEMUX_TOGGLEBMP, k, 0);
    }
}

void digPhsAdjustVertOffset(int32_t channel, int32_t value) { setDac(DAC_FineOffset, channel, value); }

// Reads count samples of demux k (1 to 4) into buffer, which must have room for them. The hardware
// takes the count as 7 + 16 bits and the start as 10 + 16 bits; higher bits are cut off without
// notice.
void dmaWfmFromDemux(int16_t* buffer, int32_t k, int32_t start, int32_t count)
{
    setDemux(DEMUX_DMAACQDATA, k, 1);
    setDemux(DEMUX_DMACOUNTMSBS, k, (count >> 16) & 0x7F);
    setDemux(DEMUX_DMACOUNT, k, count & 0xFFFF);
    setDemux(DEMUX_DMASTARTMSBS, k, (start >> 16) & 0x3FF);
    setDemux(DEMUX_DMASTART, k, start & 0xFFFF);
    // Demuxes count from 1 but the mask from bit 0, so demux 3 gives 4.
    const int32_t mask = 1 << (k - 1);
    rastOp(mask, kRastDmaStart);
    int polls = 0;
    while (demux(DEMUX_DMAEMPTY, k) != 0 && ++polls < 10) {
    }
    // A DMA that stays empty is only logged. The loop below still reads count words, so the buffer
    // is filled either way.
    if (demux(DEMUX_DMAEMPTY, k) != 0)
        SYS_logMsg("Warning: Demux DMA STUCK EMPTY!!\n");
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = static_cast<int16_t>(demux(DEMUX_DMADATA, k));
    rastKill(mask);
}

// ---- set-up and restore ------------------------------------------------------------

void digPhsHwSupervisors()
{
    // The defaults come first, so the low-level bits saved next are those that hold with the
    // defaults in place.
    trigAndConnectorDefaults();
    phsSetupLowLevelState();
    raxInitializeDevice(&Preamp);
    raxInitializeDevice(&Attenuator);
}

void restoreSetupAfterPhaseCal()
{
    raxInitializeDevice(&Preamp);
    raxInitializeDevice(&Attenuator);
    trigAndConnectorDefaults();
    // Follows the trigger defaults, so that the saved bits are the last word on these registers.
    phsRestoreLowLevelState();
    setupDigSupervisor();
}

void digPhsSetupStepThroughPreamp()
{
    for (int ch = 0; ch < 4; ++ch) {
        raxWrite(preampRegister(PREAMP_Gain), 0, ch, 4, nullptr);              // 20mV
        raxWrite(attenuatorRegister(ATTENUATOR_Gain), 0, ch, 0, nullptr);      // 100X
        raxWrite(preampRegister(PREAMP_Invert), 0, ch, 1, nullptr);
        raxWrite(preampRegister(PREAMP_Bandwidth), 0, ch, 3, nullptr);         // HFSTEP
        raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, ch, 3, nullptr);  // CAL
        raxWrite(preampRegister(PREAMP_Pipe1), 0, ch, 1, nullptr);
        raxWrite(preampRegister(PREAMP_Pipe2), 0, ch, 1, nullptr);
        raxWrite(preampRegister(PREAMP_Pipe3), 0, ch, 1, nullptr);
    }
}

// Finds by successive halving the level at which BTL_MUT changes. Starting at 0.5, a nonzero
// reading raises the level and a zero lowers it: nonzero, then zero gives 0.5, 0.75, 0.625. Twelve
// rounds end with a step of about 0.0001, and the result lies between 0 and 1.
double digPhsFindHighLevelForPhaseCal()
{
    setTimeForPreTrigger(0.0, 12.8e-9);
    double level = 0.5, step = 0.25;
    for (int i = 0; i < 12; ++i) {
        // Each trial first goes to 1.0 and re-initialises the acquisition there, so that every
        // trial level is approached from above and no earlier trigger counts.
        setLevelForSource(kChannel1, kMainEvent, 1.0);
        waitMs(5);
        strobeAcqInit();
        forceHOLoad();
        setLevelForSource(kChannel1, kMainEvent, level);
        waitMs(5);
        if (raxRead(btlRegister(BTL_MUT), 0, 0) != 0)
            level += step;
        else
            level -= step;
        step /= 2;
    }
    // Puts back the count that digPhsAcqHw had set before the search changed the pre-trigger.
    setPreTrigCntValue(50);
    return level;
}

double setLevelTo50PercentForPhaseCal()
{
    const double quiet = digPhsFindHighLevelForPhaseCal();
    const double level = quiet + 0.03;
    if (digPhaseDebugFlag != 0)
        std::printf("\nIn setLevelTo50 quietLevel %6.4f;  newLevel %6.4f\n", quiet, level);
    // The search leaves its last trial level in the hardware, so the final level has to be written
    // explicitly.
    setLevelForSource(kChannel1, kMainEvent, level);
    return level;
}

double setupStepTrigger(int32_t mode, int32_t verbose)
{
    selectSourceForTrigger(kChannel1, kMainEvent, kEdgeType);
    selectSlopeForTrigger(kMainEvent, trigcode::TRIGslopePositive, kChannel1);
    double level = 0.0;
    // A stored level of 199 or more counts as none. A mode other than 0 searches again even when a
    // usable level is stored.
    if (phaseCalInitFiftyPELM >= 199.0f || mode != 0) {
        level = setLevelTo50PercentForPhaseCal();
        if (verbose)
            std::printf("doInit50 phaseCalTrigLevel %f\n", level);
    } else {
        level = phaseCalInitFiftyPELM;
        setLevelForSource(kChannel1, kMainEvent, level);
        if (verbose)
            std::printf("\nreuse phaseCalTrigLevel %f\n", level);
    }
    const float stored = static_cast<float>(level);
    cc_atIdPut(CC_ACQ_PHS_INIT50_PU, &stored);
    uint16_t ramp = 0;
    cc_query(&ramp, CC_ACQTI_MAIN_ET_DAC);
    setDac(DAC_TISlowRamp, 0, ramp);
    return level;
}

double digPhsAcqHw(int32_t mode, int32_t decimation, int32_t fineOffset, int32_t varigain, int32_t verbose)
{
    setConnection(1, 5);
    for (int i = 0; i < 8; ++i) {
        setDac(DAC_DigPhase, i, 2048);
        setDac(DAC_DigReference, i, 3072);
        setDac(DAC_DigOffset, i, 2048);
    }
    setDac(DAC_DigHFTrim, 0, 2048);
    setDac(DAC_DigHFTrim, 1, 2048);
    for (int ch = 0; ch < 4; ++ch) {
        setDac(DAC_FineOffset, ch, fineOffset);
        setDac(DAC_CoarseOffset, ch, 2048);
        setDac(DAC_Varigain, ch, varigain);
    }
    digPhsSetupStepThroughPreamp();
    setupDigSupervisorForPhaseCal();
    digPhsCalSourceOFF();
    setDemux(DEMUX_FORMATCTRL, 0, 0x20);
    setDemux(DEMUX_DECIREG, 0, 0);
    digQueueStartStopRegisters(kAllDemuxes, 0, 0x3FF);
    setDemux(DEMUX_DFACTMSBS, 0, 0);
    setDemux(DEMUX_DFACTLSBS, 0, decimation);
    // Mode 0 starts each demux from the same timing, with the phase value 2 that adjustPhase
    // writes for an even move. Any other mode leaves these registers as they are.
    if (mode == 0) {
        for (int32_t k = 1; k <= 4; ++k) {
            setDemux(DEMUX_D5BUMP, k, 0);
            setDemux(DEMUX_PHASEREG, k, 0);
            setDemux(DEMUX_DELAYA, k, 0);
            setDemux(DEMUX_DELAYB, k, 0);
            setDemux(DEMUX_RUNSELECT, k, 0);
            setDemux(DEMUX_RUNCKSEL, k, 0);
            setDemux(DEMUX_PHASE, k, 2);
        }
    }
    setPreTrigCntValue(50);
    setMPostTrigCntValue(15);
    setDPostTrigCntValue(15);
    // Comes last because the level search arms acquisitions and needs the signal path and counts
    // above.
    return setupStepTrigger(mode, verbose);
}

void setupAcqHwForPhaseCal(int32_t decimation)
{
    digPhsHwSupervisors();
    int32_t range = 0;
    cc_query(&range, CC_ACQTI_MAIN_ET_RANGE);
    // A range of 800 is taken as not yet calibrated, and mode 0 then runs the interpolator
    // calibration first. That is why the constants, range included, are read again below.
    if (range == 800 && digPhaseCalMode == 0)
        etCal();
    int32_t scale = 0;
    int16_t offset = 0;
    cc_query(&scale, CC_ACQTI_MAIN_ET_SCALE);
    cc_query(&offset, CC_ACQTI_MAIN_ET_OFFSET);
    cc_query(&range, CC_ACQTI_MAIN_ET_RANGE);
    // Stand-by values cover constants that cannot be used: scale 31118 for 0, offset 176 for 0 or
    // more than 352. An offset of 352 itself is still accepted.
    tiScale = scale != 0 ? scale : 31118;
    tiOffset = offset == 0 || offset > 352 ? 176 : offset;
    tiRange = range;
    phaseCalTrigLevel = digPhsAcqHw(digPhaseCalMode, decimation, offsetTry, gainTry, digPhaseDebugFlag);
    waitMs(50);
}

// ---- trigger position --------------------------------------------------------------

int32_t digPhsGetTIcontribution(int32_t scale, int32_t offset, int32_t range, int32_t dbg)
{
    // Converts the main interpolator's count to picoseconds. The count is read even when MTIDONE
    // did not come within the 20001 polls. range is a divisor and must not be 0.
    for (int i = 0; i < 20001 && gtl(GTL_MTIDONE) != 1; ++i) {
    }
    // Five high bits and eight low bits make a 13-bit count. With raw 576, offset 176, scale 31118
    // and range 800 the steps are 400, then 379, then about 1516 ps.
    const int32_t raw = ((gtl(GTL_MTICOUNTH) << 8) & 0x1F00) | gtl(GTL_MTICOUNTL);
    int32_t v = raw - offset;
    // Counts below the calibrated offset are treated as 0; together with the upper limit below,
    // the result stays within 0 to 3200 ps.
    if (v < 0)
        v = 0;
    v = static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(scale) / 32767u);
    auto ti = static_cast<int32_t>(v * 3.2e-9 / range * 1e12);
    if (ti > kTiSpanPs)
        ti = kTiSpanPs;
    if (dbg & 2)
        std::printf("scaled TI= %ld; tiRaw=%ld; tiScale=%ld; tiOffset=%d\n", sl{ti}, sl{raw}, sl{scale}, offset);
    return ti;
}

// The bits count groups of four samples, so a reading of 5 contributes 20.
int32_t digPhsGetBTLcontribution() { return (raxRead(btlRegister(BTL_MAINBTLBITS), 0, 0) << 2) & 0xFFFC; }

// Returns the trigger position in whole samples and the rest through ttoff. With address and BTL
// bits adding up to 3556, sysDelay 356, no skew and 1500 ps, it computes 2000 x 800 + 1700 =
// 1601700 ps, which is sample 2002 with ttoff 700.
int32_t digPhsFindTrigPos(int32_t dbg, int32_t tiPs, int32_t* ttoff)
{
    // Demux 2 is the first digitizer of channel 1 in the four-way connection.
    const int32_t a = (demux(DEMUX_AGMSB, 2) << 16) | demux(DEMUX_AGLSB, 2);
    const int32_t btl = digPhsGetBTLcontribution();
    int32_t pos = (a + btl - sysDelay - 1200) * kSamplePs - (tiPs - kTiSpanPs) + phaseCalCenteringSkew;
    // Positions before sample 300 are moved on by one queue length, so that the samples ahead of
    // the trigger are read from the queue's end. A result that is negative even then makes
    // acquireAveragedStep acquire again.
    if (pos <= 239999) {
        pos += 26214400;   // one queue of 32768 samples
        if (pos < 0)
            std::printf("trigPos_ps is STILL negative!\n");
    }
    // ttoff is the distance up to the next sample, not the remainder itself, and is 800 when the
    // position falls exactly on a sample.
    const int32_t samples = pos / kSamplePs;
    *ttoff = kSamplePs - (pos - samples * kSamplePs);
    if (dbg & 8) {
        std::printf("addrGen = 0x%lx, btlData = %d, offset = %d, tiData = %ld\n", static_cast<unsigned long>(a >> 5),
                    btl, a & 0x1F, sl{tiPs});
        std::printf("trigPos_ps = %ld, trigPos_samples = 0x%lx, digTTOFF = %ld\n", sl{pos},
                    static_cast<unsigned long>(samples), sl{*ttoff});
    }
    return samples;
}

// ---- acquisition ---------------------------------------------------------------------

int32_t acquireGoodStep()
{
    // The interpolator is read only after the acquisition completed. On a missing trigger tiData
    // keeps its previous value.
    digPhsStartAcqAndStep();
    if (isAcqDn() != 0)
        return -1;
    tiData = digPhsGetTIcontribution(tiScale, tiOffset, tiRange, digPhaseDebugFlag);
    return 0;
}

// Fills chBuffer with the records of all four demuxes, taken from one and the same acquisition so
// that their edges can be compared. Returns demux 1's peak-to-peak height, -1 without memory or
// trigger, -2 or -3 for samples beyond the upper or lower limit. Callers stop at -1 only. On
// success the buffers stay allocated for the edge search.
int32_t acquireAveragedStep()
{
    if (allocateWfmMemory() != 0) {
        digPhaseCalErrorFlag |= PHS_ERR_UNKNOWN;
        return -1;
    }
    for (int16_t* b : chBuffer)
        std::memset(b, 0, kBufferBytes);
    int32_t position = -1;
    // Only a negative position is worth another try; a missing trigger ends the loop at once,
    // since isAcqDn has already waited.
    for (int attempt = 0; attempt < kAttempts && position < 0; ++attempt) {
        if (acquireGoodStep() == -1)
            break;
        position = digPhsFindTrigPos(digPhaseDebugFlag, tiData, &digTTOFF);
    }
    // Covers both a missing trigger and five unusable positions; either is reported as no trigger.
    if (position < 0) {
        digPhaseCalErrorFlag |= PHS_ERR_NO_TRIGGER;
        freeWfmMemory();
        return -1;
    }
    int32_t result = 0;
    int16_t lowest = 0x7FFF, highest = -0x8000;
    for (int32_t k = 1; k <= 4; ++k) {
        dmaWfmFromDemux(wfmBuffer, k, position - PHS_STEP_AT, PHS_RECORD);
        std::memcpy(chBuffer[k - 1], wfmBuffer, PHS_RECORD * sizeof(int16_t));
        // Height and limits are judged on demux 1 alone.
        if (k != 1)
            continue;
        for (int32_t i = 0; i < PHS_RECORD; ++i) {
            const int16_t v = wfmBuffer[i];
            lowest = v < lowest ? v : lowest;
            highest = v > highest ? v : highest;
            if (v >= static_cast<int16_t>(kClipHigh))
                result = -2;
            else if (v < -static_cast<int32_t>(kClipHigh))
                result = -3;
        }
    }
    return result != 0 ? result : highest - lowest;
}

// ---- edge search ---------------------------------------------------------------------

int16_t* searchForStepPtr(int16_t* samples, int32_t* width)
{
    // Looks for a rising edge: the first 100 samples give the low level, samples 599 to 698 the
    // high one, so the record needs at least 699 samples. Returns the last sample before the 50%
    // crossing, or null without an edge, and leaves the sub-sample part in DD.
    const int32_t last = PHS_RECORD - 1;
    auto clipped = [](int16_t v) { return v >= 0x7F00 || v <= -0x7F01; };
    int32_t low = 0, high = 0;
    for (int32_t i = 0; i < 100; ++i) {
        low += samples[i];
        if (clipped(samples[i]))
            digPhaseCalErrorFlag |= PHS_ERR_CLIP_START;
    }
    for (int32_t i = 698; i >= 599; --i) {
        high += samples[i];
        if (clipped(samples[i]))
            digPhaseCalErrorFlag |= PHS_ERR_CLIP_END;
    }
    const int32_t d = high - low;
    // A small step sets its error bit and turns debug printing on, but the search goes on.
    if (d < kMinStepSum) {
        std::printf("ERROR ... step of %2.2f DLs is too small\n", d / 25600.0);
        digPhaseDebugFlag |= 1;
        digPhaseCalErrorFlag |= PHS_ERR_STEP_SMALL;
    }
    // low and high are sums of 100 samples, hence the division by 100. Averages of 0 and 20000
    // give 18000, 10000 and 2000 for the 90%, 50% and 10% levels.
    const int32_t distLev = (high - d / 10) / 100;
    const int32_t midLev = (low + high) / 200;
    const int32_t proxLev = (low + d / 10) / 100;
    if (debug(0x7))
        std::printf("high = %1.2f low = %1.2f distLev %1.2f midLev %1.2f proxLev %1.2f\n", high / 25600.0,
                    low / 25600.0, distLev / 256.0, midLev / 256.0, proxLev / 256.0);
    // Stops at the last sample at the latest, so the index is usable as it is; a level never
    // exceeded shows only in the sample found there.
    auto firstAbove = [&](int32_t from, int32_t level) {
        int32_t i = from;
        while (i < last && samples[i] <= level)
            ++i;
        return i;
    };
    const int32_t prox = firstAbove(0, proxLev);
    // Each search starts where the previous one ended, which keeps the three crossings in order.
    const int32_t mid = firstAbove(prox, midLev);
    const int32_t dist = firstAbove(mid, distLev);
    if (width != nullptr)
        *width = dist - prox;
    // No rising step in the record: the middle never exceeded, or exceeded from
    // the first sample on (no sample before the crossing to measure from).
    if (samples[mid] <= midLev || mid == 0) {
        DD = 0;
        std::printf("Failed to find an edge!  proxPtr=%p, distPtr=%p\n", static_cast<void*>(samples + prox),
                    static_cast<void*>(samples + dist));
        digPhaseDebugFlag |= 1;
        return nullptr;
    }
    // mid is at least 1 here, so the sample before it exists.
    int16_t* edge = samples + mid - 1;
    if (samples[prox] == samples[dist]) {
        DD = 0;
        std::printf("Failed to find an edge!  proxPtr=%p, distPtr=%p\n", static_cast<void*>(samples + prox),
                    static_cast<void*>(samples + dist));
        digPhaseDebugFlag |= 1;
    } else {
        // Linear interpolation between the two samples around the crossing: 9000 and 13000 with a
        // middle of 10000 give 1000 x 800 / 4000 = 200 ps.
        DD = (midLev - *edge) * kSamplePs / (samples[mid] - *edge);
    }
    if (debug(1))
        std::printf("Found edge at %p, Value at edge is %d, edge size is %d samples\n", static_cast<void*>(edge),
                    *edge, dist - prox);
    if (debug(4)) {
        std::printf("Print all 700 averaged values read back\n");
        for (int32_t i = 0; i < 700; ++i) {
            if (i % 16 == 0)
                std::printf("\n%p  ", static_cast<void*>(samples + i));
            std::printf("%4d", samples[i] >> 8);
        }
        std::printf("\n");
    }
    if (debug(1)) {
        std::printf("First 16; 64 around M1; last 16 of 700 values in acqmem\n%p  ", static_cast<void*>(samples));
        for (int32_t i = 0; i < 16; ++i)
            std::printf("%4d", samples[i] >> 8);
        std::printf("\n...\n");
        // Keeps the excerpt inside the record when the edge lies near its start.
        const int32_t from = mid - 32 < 0 ? 0 : mid - 32;
        for (int32_t i = from; i < from + 64 && i < 700; ++i)
            std::printf("%4d", samples[i] >> 8);
        std::printf("\n...\n");
        for (int32_t i = 684; i < 700; ++i)
            std::printf("%4d", samples[i] >> 8);
        std::printf("\n");
    }
    return edge;
}

// ---- adjustment and verification ------------------------------------------------------

void adjustPhase(int32_t k, int32_t a, int32_t fraction)
{
    // From 600 ps on, the move goes to the next sample. For demux 1 the reference drops by 800
    // too, so the others follow: at 100700 ps demux 1 has 125 samples and 700 ps, which becomes
    // 126 and -100. Another demux at 100700 is then measured as 100800, also 126.
    if (fraction >= 600) {
        fraction -= kSamplePs;
        a += 1;
        if (k == 1)
            phaseOffset_Frac -= kSamplePs;
        if (debug(1))
            std::printf("rounding up 1 sample\n");
    }
    xer_ps[k - 1] = fraction;
    // Moves repeat after 80 samples, so larger ones are reduced. The remainder keeps its sign: 85
    // becomes 5 and -85 becomes -5.
    if (a < -(kCycle - 1) || a >= kCycle) {
        const int32_t moded = a % kCycle;
        if (debug(1))
            std::printf("edge adjustment of %ld is too large, moding to %ld\n", sl{a}, sl{moded});
        a = moded;
    }
    // A bump moves two samples and the phase value adds the odd one. A negative move goes forward
    // round the cycle: -3 becomes 38 bumps plus the odd sample, 77 in all, which is 80 - 3.
    const int32_t bumps = a < 0 ? kCycle / 2 - ((1 - a) >> 1) : a >> 1;
    const int32_t phase = (a & 1) == 0 ? 2 : 0;
    if (debug(8))
        std::printf("to move %ld, phase = %d bumps = %ld\n", sl{a}, phase, sl{bumps});
    digPhsWritePhase(k, phase);
    digPhsBumpIt(k, bumps);
}

// Measures one demux's edge and moves it. It needs chBuffer filled by acquireAveragedStep and, for
// demuxes 2 to 4, the reference left by demux 1 in the same pass.
int32_t calibrateOneDemux(int32_t k)
{
    if (debug(1))
        std::printf("-------- ADJUST DEMUX %d PHASE ----------\n", k);
    int32_t width = 0;
    int16_t* edge = searchForStepPtr(chBuffer[k - 1], &width);
    if (edge == nullptr)
        return -1;
    const int32_t t = (sampleIndex(chBuffer[k - 1], edge) - PHS_STEP_AT) * kSamplePs + digTTOFF + DD;
    int32_t fraction = 0, offset = 0;
    if (k == 1) {
        // With t = 102900 demux 1 gets offset 128 and remainder 500. Less sysOffset 127 that is a
        // move of one sample: phase 0 and no bumps.
        phaseOffset_Frac = t % kSamplePs;
        fraction = t % kSamplePs;
        offset = t / kSamplePs;
    } else {
        fraction = (t - phaseOffset_Frac) % kSamplePs;
        offset = (t - phaseOffset_Frac) / kSamplePs;
    }
    if (debug(8)) {
        std::printf("Demux %d DD=  %ld, totalPhaseOffset_ps= %ld, ps remainder = %ld\n", k, sl{DD}, sl{t},
                    sl{fraction});
        std::printf("totalPhaseOffset_samples %ld, deltaFract = %ld\n", sl{offset}, sl{fraction});
    }
    // The demux is left untouched and the pass ends here; demuxes handled before it keep their new
    // phase.
    if (offset < 0) {
        digPhaseCalErrorFlag |= PHS_ERR_NEGATIVE;
        std::printf(" ERROR: negative phase offset of %ld on dig %d\n", sl{offset}, k);
        return -1;
    }
    adjustPhase(k, offset - sysOffset, fraction);
    return 0;
}

// Uses a single acquisition for all four demuxes and stops at the first that fails. The buffers
// remain allocated on return, for verifyPhaseCal to reuse.
int32_t calibratePhaseCal()
{
    if (acquireAveragedStep() == -1)
        return -1;
    if (debug(1))
        std::printf("Demux[%d]status=0x%x\n", 1, static_cast<unsigned>(digPhsReadDemuxStatus(1)));
    for (int32_t k = 1; k <= 4; ++k)
        if (calibrateOneDemux(k) == -1)
            return -1;
    cc_atIdPut(CC_ACQ_PHSOFFS_FRAC_PU, &phaseOffset_Frac);
    float adjust = 0.0f;
    // 0x7FFFFFFF means that no earlier fraction is stored, and the adjustment is then 0. Otherwise
    // a jump of more than half a sample is offset by one sample: 590 stored and -190 now, after
    // the rounding in adjustPhase, differ by 780 and give -0.8 ns.
    if (phaseCalFractionPELM != 0x7FFFFFFF) {
        const int32_t diff = phaseCalFractionPELM - phaseOffset_Frac;
        if (diff < -400)
            adjust = 0.8e-9f;
        else if (diff > 400)
            adjust = -0.8e-9f;
    }
    cc_atIdPut(CC_ACQ_PHS_SKEW_ADJ, &adjust);
    if (summaries()) {
        std::printf("at cal:");
        for (int32_t k = 0; k < 4; ++k)
            std::printf(" ps%d=%ld", k + 1, sl{xer_ps[k]});
        std::printf("\n");
    }
    return 0;
}

void verifyOneDemux(int32_t k)
{
    // Preset to values that count as an error, so a demux whose edge is not found fails the
    // verification.
    xer[k - 1] = 9999;
    xer_ps[k - 1] = 99999999;
    if (debug(1))
        std::printf("-------- Verify Demux %d Phase ----------\n", k);
    int32_t width = 0;
    int16_t* edge = searchForStepPtr(chBuffer[k - 1], &width);
    if (edge == nullptr)
        return;
    // Same measure as in calibrateOneDemux, but with sysOffset taken off here, so an aligned demux
    // comes out close to phaseOffset_Frac.
    const int32_t t =
        ((sampleIndex(chBuffer[k - 1], edge) - PHS_STEP_AT) - phaseFudge - sysOffset) * kSamplePs + digTTOFF + DD;
    const int32_t diff = t - phaseOffset_Frac;
    xer_ps[k - 1] = diff;
    xer[k - 1] = (diff + 400) / kSamplePs;
    if (debug(8)) {
        std::printf("time error = %ld ps\n", sl{diff});
        std::printf("phaseOffset_Frac=%ld, diffFromPhaseOffset_Frac=%ld, DD=%ld, ", sl{phaseOffset_Frac}, sl{diff},
                    sl{DD});
        std::printf("xer= %d, totalPhaseOffset_ps %ld\n", xer[k - 1], sl{t});
    }
}

// Checks the adjustment on a fresh acquisition, which replaces the records and the trigger values
// of the calibration. It returns nothing: the caller reads the outcome from digPhaseCalErrorFlag,
// which a failed acquisition has already set.
void verifyPhaseCal()
{
    if (acquireAveragedStep() == -1)
        return;
    bool off = false;
    for (int32_t k = 1; k <= 4; ++k) {
        verifyOneDemux(k);
        off = off || xer[k - 1] != 0;
    }
    if (off) {
        digPhaseCalErrorFlag |= PHS_ERR_NOT_ALIGNED;
        std::printf("ERROR");
        for (int32_t k = 0; k < 4; ++k)
            std::printf(" xer%d= %d", k + 1, xer[k]);
        std::printf("\n");
    }
    if (summaries()) {
        std::printf("verify:");
        for (int32_t k = 0; k < 4; ++k)
            std::printf(" ps%d=%ld", k + 1, sl{xer_ps[k]});
        std::printf("\n");
    }
    freeWfmMemory();
}

// ---- top level -------------------------------------------------------------------------

int32_t doDigPhaseCal(int32_t mode)
{
    // A nonzero digPhaseDebug overrides the working flag on each run; the stored constant applies
    // only while the flag is still 0.
    if (digPhaseDebug != 0)
        digPhaseDebugFlag = digPhaseDebug;
    if (digPhaseDebugFlag == 0)
        digPhaseDebugFlag = digPhaseDebugConst;
    // Only the value 1 enables the calibration. The bypass returns 0, the same as a pass, and
    // leaves before any set-up, so nothing has to be restored.
    if (enablePhaseCal != 1) {
        digPhsCalSourceOFF();
        SYS_logMsg("\n############ bypassing Phase Cal ############\n");
        return 0;
    }
    // Has to be set before the set-up, which reads it to choose between stored and freshly
    // searched values.
    digPhaseCalMode = mode;
    setupAcqHwForPhaseCal(2);
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        digPhaseCalErrorFlag = 0;
        const int32_t pass = calibratePhaseCal();
        // Bit 0x100 limits debug output to one calibration pass: the whole flag is cleared before
        // the verification.
        if (digPhaseDebugFlag & 0x100)
            digPhaseDebugFlag = 0;
        // Verification makes sense only when all four demuxes were moved.
        if (pass == 0)
            verifyPhaseCal();
        else if (digPhaseCalErrorFlag == 0)
            digPhaseCalErrorFlag = PHS_ERR_UNKNOWN;   // a pass that ended without a reason still failed
        if (digPhaseCalErrorFlag == 0) {
            if (digPhaseDebugFlag != 0)
                std::printf("--------> PASS!!, demux phase cal succeeded\n");
            break;
        }
        printErrorWord(digPhaseCalErrorFlag);
        if (attempt < kAttempts) {
            std::printf("recalibrating demuxes ...\n");
            continue;
        }
        // Only the last attempt asks why there was no trigger; earlier ones simply go round again.
        if (digPhaseCalErrorFlag & PHS_ERR_NO_TRIGGER)
            whyDontAcqGo();
        std::printf("giving up, leaving demuxes uncalibrated ...\n");
    }
    // A calibration pass that failed in the edge search still holds its buffers; after a
    // verification this does nothing.
    freeWfmMemory();
    restoreSetupAfterPhaseCal();
    return digPhaseCalErrorFlag;
}

// ---- service functions --------------------------------------------------------------

int32_t dumpAcqMem(int32_t k, int32_t start, int32_t count)
{
    // Uses a block of its own, since count may exceed the work buffers. A demux outside 1 to 4 or
    // a count below 1 is refused before the hardware is touched.
    if (k < 1 || k > 4 || count <= 0)
        return -1;
    void* block = nullptr;
    if (wfmMemAlloc(static_cast<UINT32>(count) * 2u, &block) != 0 || block == nullptr) {
        std::printf("dumpAcqMem: no waveform memory for %ld samples\n", sl{count});
        return -1;
    }
    auto* samples = static_cast<int16_t*>(block);
    dmaWfmFromDemux(samples, k, start, count);
    std::printf("DMA acqMem from digIndex(%d) starting at (%ld/0x%lx) pointLen (%ld)", k, sl{start},
                static_cast<unsigned long>(start), sl{count});
    for (int32_t i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            if (i % 100 == 0)
                std::printf("\n");
            std::printf("\n%6ld\t", sl{start + i});
        }
        // The cast to 16 unsigned bits keeps a negative sample at four digits: -1 prints as ffff.
        std::printf("%4x ", static_cast<unsigned>(static_cast<uint16_t>(samples[i])));
    }
    std::printf("\n");
    wfmMemFree(block);
    return 0;
}

// Widens the queue of all demuxes for the dump so that addresses outside the current queue can be
// read. The saved limits are written back even when dumpAcqMem refuses or fails.
int32_t dumpAcqMemRaw(int32_t k, int32_t start, int32_t count)
{
    int32_t queue[4][4];
    for (int32_t d = 1; d <= 4; ++d) {
        queue[d - 1][0] = demux(DEMUX_AGSTARTMSB, d);
        queue[d - 1][1] = demux(DEMUX_AGSTARTLSB, d);
        queue[d - 1][2] = demux(DEMUX_AGSTOPMSB, d);
        queue[d - 1][3] = demux(DEMUX_AGSTOPLSB, d);
    }
    digQueueStartStopRegisters(kAllDemuxes, 0, 0x7FFFE);
    const int32_t result = dumpAcqMem(k, start, count);
    for (int32_t d = 1; d <= 4; ++d) {
        setDemux(DEMUX_AGSTARTMSB, d, queue[d - 1][0]);
        setDemux(DEMUX_AGSTARTLSB, d, queue[d - 1][1]);
        setDemux(DEMUX_AGSTOPMSB, d, queue[d - 1][2]);
        setDemux(DEMUX_AGSTOPLSB, d, queue[d - 1][3]);
    }
    return result;
}

// Never returns. The 1 ms wait is a busy one, so the taskDelay is what gives other tasks time to
// run.
void testHFstep()
{
    for (;;) {
        setGtl(GTL_HFSTEP, 0);
        waitMs(1);
        setGtl(GTL_HFSTEP, 1);
        taskDelay(1);
    }
}

// Estimates when a record crosses the middle of its two end values, by fitting time as a straight
// line over the distance from ref. last points at the final sample itself. With -30, -10, 10, 30,
// ref 0 and dt 1 the fit uses the first three samples and gives slope 0.05 and result 1.5.
double comp_edge(const int16_t* first, const int16_t* last, int32_t ref, double dt)
{
    if (first == nullptr || last == nullptr || last <= first)
        return 0.0;
    // The edge's direction: the side of the reference the record ends on.
    const double direction = (*last - ref) >= 0 ? 1.0 : -1.0;
    double n = 0, sd = 0, sdd = 0, st = 0, sdt = 0, running = 0, t = 0;
    for (const int16_t* p = first; p < last; ++p, t += dt) {
        const double d = *p - ref;
        running += d;
        // Ends the fit once the samples past the reference outweigh those before it, so the
        // settled part after the edge does not tilt the line.
        if (running * direction > 0)
            break;
        n += 1;
        sd += d;
        sdd += d * d;
        st += t;
        sdt += d * t;
    }
    const double denom = n * sdd - sd * sd;
    // One sample, or samples all of equal value, define no line. The 0.0 returned then cannot be
    // told from a crossing at time 0.
    if (n < 2 || denom == 0)
        return 0.0;
    const double slope = (n * sdt - sd * st) / denom;
    const double intercept = (st - slope * sd) / n;
    const double at = (static_cast<double>(*first) + *last) / 2 - ref;
    return intercept + slope * at;
}

namespace {
// Registers the calibration during static initialisation. The order against other files'
// initialisers is not fixed, so calSetPhaseCalStep must not depend on any of them.
const bool stepRegistered = [] {
    calSetPhaseCalStep(&doDigPhaseCal);
    return true;
}();
}  // namespace

SHELL_VAR(enablePhaseCal);
SHELL_VAR(digPhaseDebug);
SHELL_VAR(digPhaseDebugFlag);
SHELL_VAR(digPhaseCalMode);
SHELL_VAR(digPhaseCalErrorFlag);
SHELL_VAR(digTTOFF);
SHELL_VAR(DD);
SHELL_VAR(tiData);
SHELL_VAR(phaseOffset_Frac);
SHELL_VAR(xer);
SHELL_VAR(xer_ps);
SHELL_VAR(sysDelay);
SHELL_VAR(sysOffset);
SHELL_VAR(phaseFudge);
SHELL_VAR(phaseCalTrigLevel);
SHELL_VAR(offsetTry);
SHELL_VAR(gainTry);
SHELL_FUNC(doDigPhaseCal);
SHELL_FUNC(setupAcqHwForPhaseCal);
SHELL_FUNC(calibratePhaseCal);
SHELL_FUNC(calibrateOneDemux);
SHELL_FUNC(adjustPhase);
SHELL_FUNC(verifyPhaseCal);
SHELL_FUNC(verifyOneDemux);
SHELL_FUNC(acquireAveragedStep);
SHELL_FUNC(acquireGoodStep);
SHELL_FUNC(searchForStepPtr);
SHELL_FUNC(digPhsFindTrigPos);
SHELL_FUNC(digPhsGetTIcontribution);
SHELL_FUNC(digPhsGetBTLcontribution);
SHELL_FUNC(digPhsFindHighLevelForPhaseCal);
SHELL_FUNC(setLevelTo50PercentForPhaseCal);
SHELL_FUNC(setupStepTrigger);
SHELL_FUNC(digPhsAcqHw);
SHELL_FUNC(digPhsSetupStepThroughPreamp);
SHELL_FUNC(digPhsHwSupervisors);
SHELL_FUNC(restoreSetupAfterPhaseCal);
SHELL_FUNC(digPhsCalSourceOFF);
SHELL_FUNC(digPhsStepGen);
SHELL_FUNC(digPhsStartAcqAndStep);
SHELL_FUNC(digPhsReadDemuxStatus);
SHELL_FUNC(isAcqDn);
SHELL_FUNC(digPhsWritePhase);
SHELL_FUNC(digPhsBumpIt);
SHELL_FUNC(digPhsAdjustVertOffset);
SHELL_FUNC(dmaWfmFromDemux);
SHELL_FUNC(allocateWfmMemory);
SHELL_FUNC(freeWfmMemory);
SHELL_FUNC(acqinit);
SHELL_FUNC(dumpAcqMem);
SHELL_FUNC(dumpAcqMemRaw);
SHELL_FUNC(testHFstep);
SHELL_FUNC(comp_edge);
