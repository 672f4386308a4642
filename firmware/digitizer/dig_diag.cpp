// Digitizer and demultiplexer diagnostics: set-ups, forced acquisitions, the tests
// and their runners.
#include "digitizer/dig_diag.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "acquisition/acq_dma.h"
#include "acquisition/acq_engine_core.h"
#include "diagnostics/reg_diags.h"
#include "digitizer/acq_strobes.h"
#include "digitizer/demux_numbering.h"
#include "digitizer/demux_reg_io.h"
#include "digitizer/dig_public_cmds.h"
#include "digitizer/dsp_port.h"
#include "digitizer/phase_cal.h"
#include "digitizer/raster_ops.h"
#include "digitizer/track_hold.h"
#include "digitizer/zvh_state.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_pll.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_init.h"
#include "platform/log/sys_log.h"
#include "shellSym.h"
#include "taskLib.h"
#include "trigger/trig_supervisor.h"

// Log selector set from the shell: 1 logs mismatches in the pipe and word checks, 9 logs counters
// and status words.
int32_t digDiagDbgPrt = 0;
// One counter per 8-bit A/D code; checkMissingCodes takes a zero entry as a code that never
// occurred.
uint16_t D0DxBin[256] = {};

namespace {

constexpr int32_t kPass = 'P';
constexpr int32_t kFail = 'F';
// Samples compared per acquisition. The random peak-detect test waits for its counter to pass 511
// for this reason.
constexpr int32_t kSamples = 512;
constexpr int32_t kDemuxIds[4] = {1, 2, 4, 8};
constexpr int32_t kBoostPercent = 5;
constexpr int32_t kDeciPeak = 1, kDeciHiRes = 2;
constexpr int32_t kPsuRamp = 2;
constexpr int32_t kCouplingOff = 0, kCouplingCal = 3;
// Middle of the 0 to 4095 DAC range, where doAcqAtDacValue leaves the offsets.
constexpr int32_t kDacMid = 2047;

using demuxio::rd;
using demuxio::wr;

int32_t instanceOf(int32_t id) { return demuxInstanceOf(id); }

// Instance 0 means all demultiplexers, so a combined mask or an unknown id counts as not single.
bool singleDemux(int32_t id) { return instanceOf(id) != 0; }

bool verbose(const TestParams_s* params) { return params != nullptr && params->verbose != 0; }

// The text goes through "%s", so a percent sign in it is copied and not taken as a format.
void setText(char* result, const char* text)
{
    std::snprintf(result, kCalDiagResultBytes, "%s", text);
}

// Writes the four start words in order, lets the acquisition run for 1 ms, then writes the stop
// word. The start words choose what is acquired: the tests use the 0x12xx set for the ramp and the
// 0x10xx set for the A/D inputs.
void forcedAcq(int32_t k, const int32_t (&start)[4], int32_t stopWord)
{
    for (int32_t w : start)
        wr(DEMUX_DIAGREG, k, w);
    diagDelayLoop(1);
    wr(DEMUX_DIAGREG, k, stopWord);
}

// Set-up S of the data-path tests.
void setupS(int32_t id)
{
    // setupADG439ForDiag calls raxInitializeDevices, so it has to come first; the later steps lay
    // their settings over that state.
    setupADG439ForDiag(id);
    initDspForReadOrWrite();
    setupDigSupervisor();
    setupTrigSupervisor();
}

// The port hands out the samples in sequence, one per read. An extra read inside a compare loop
// would shift every later sample against its expected value.
int32_t readSample(int32_t k) { return rd(DEMUX_DMADATA, k) & 0xFFFF; }

void setCoarseOffsets(int32_t value)
{
    for (int32_t ch = 0; ch < 4; ++ch)
        raxWrite(dacRegister(DAC_CoarseOffset), 0, ch, value, nullptr);
}

// Stops at the first failing demultiplexer, so the text in result belongs to that one. Runs at the
// normal clock, unlike digSpeedTester.
int32_t runPerDemux(TestParams_s* params, char* result, DigDiagBody test)
{
    for (int32_t id : kDemuxIds)
        if (test(id, params, result) != kPass)
            return kFail;
    return kPass;
}

int32_t countPipe(int32_t k, int32_t expected, int32_t first, const char* label)
{
    int32_t errors = 0;
    // A step of 2 visits 8 of the 16 entries: the odd ones when first is 1 (A data), the even ones
    // when it is 0 (D data). A count of 8 therefore means that every entry was wrong.
    for (int32_t e = first; e < 16; e += 2) {
        const int32_t got = rd(DEMUX_BREG, k, e) & 0xFFFF;
        if (got != (expected & 0xFFFF)) {
            // Logs at most three mismatches per pipe, though all are counted.
            if (digDiagDbgPrt == 1 && errors < 3)
                SYS_logMsg(label, e, got, expected & 0xFFFF);
            ++errors;
        }
    }
    return errors;
}

}  // namespace

// ---- set-ups ---------------------------------------------------------------------

void setupADG439ForDiag(int32_t id)
{
    // An id that isn't a single demultiplexer gives instance 0, and the per-instance writes below
    // then reach all four.
    const int32_t k = instanceOf(id);
    raxInitializeDevices(true);
    wr(DEMUX_ACQADDRDECODE, k, 0);
    wr(DEMUX_PHASEREG, 0, 0);
    wr(DEMUX_DMAACQDATA, k, 1);
    wr(DEMUX_RAMEDGEDA_REG, k, 0x550);
    wr(DEMUX_RAMEDGEWE_REG, k, 0xFFF);
    wr(DEMUX_DECIREG, k, 0);
    wr(DEMUX_DFACTMSBS, k, 0);
    wr(DEMUX_DFACTLSBS, k, 0);
    wr(DEMUX_FORMATCTRL, k, 0);
    wr(DEMUX_AGSTARTMSB, k, 0);
    wr(DEMUX_AGSTARTLSB, k, 0);
    wr(DEMUX_AGSTOPMSB, k, 0);
    wr(DEMUX_AGSTOPLSB, k, 1599);
}

void initDspForReadOrWrite()
{
    // dspInit resets the DSPs, so the register settings must follow it, and the acquisition is
    // frozen before they are made.
    dspInit(15);
    freezeAcq();
    dspRegSet(15, 0x1A00, 0x500);
    dspRegSet(15, 0x1600, 1);
    dspRegSet(15, 0x5800, 0);
}

// Gives all four channels the same fixed path from the calibration input, so the converters'
// readings depend on the offset DACs and not on the user's settings.
void diagSetupVertHw()
{
    for (int32_t ch = 3; ch >= 0; --ch) {
        raxWrite(attenuatorRegister(ATTENUATOR_Coupling), 0, ch, kCouplingCal, nullptr);
        raxWrite(attenuatorRegister(ATTENUATOR_Gain), 0, ch, 2, nullptr);           // 1X
        raxWrite(preampRegister(PREAMP_Gain), 0, ch, 6, nullptr);                   // 50mV
        raxWrite(attenuatorRegister(ATTENUATOR_Termination), 0, ch, 0, nullptr);    // 1MEG
        raxWrite(preampRegister(PREAMP_Bandwidth), 0, ch, 3, nullptr);              // HFSTEP
        raxWrite(preampRegister(PREAMP_Pipe1), 0, ch, 1, nullptr);
        raxWrite(preampRegister(PREAMP_Pipe2), 0, ch, 1, nullptr);
        raxWrite(preampRegister(PREAMP_Pipe3), 0, ch, 1, nullptr);
    }
    raxWrite(gtlRegister(GTL_NCVR), 0, 0, 0, nullptr);   // GND
}

void multPathInit()
{
    initDspForReadOrWrite();
    diagSetupVertHw();
    setupTrigSupervisor();
    setupConnectorHwSupervisor();
    setupDigSupervisor();
}

int32_t digDiagDmaSetup(int32_t id, int32_t count, int32_t start)
{
    // The list has four places; unused ones are 0.
    const int32_t list[4] = {id, 0, 0, 0};
    const int32_t saved = pseudo_acq_dma;
    // Raised for this one set-up and then put back to its earlier value, not simply to 0, so a
    // caller that had it set keeps it. Afterwards the tests fetch the samples themselves through
    // readSample.
    pseudo_acq_dma = 1;
    const STATUS status = digDmaSetup(list, count, start);
    pseudo_acq_dma = saved;
    return status;
}

void diagDelayLoop(int32_t milliseconds)
{
    timespec t{};
    // Zero or a negative time still sleeps, for 1 microsecond.
    if (milliseconds <= 0) {
        t.tv_nsec = 1000;
    } else {
        // nanosleep needs the nanoseconds below one second, hence the split: 1500 ms becomes 1 s
        // and 500000000 ns.
        t.tv_sec = milliseconds / 1000;
        t.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    }
    nanosleep(&t, nullptr);
}

int32_t setupADG439ForFullDataRate(int32_t value) { return value; }

// ---- forced acquisitions -----------------------------------------------------------

void startForcedAcqRamp(int32_t k)
{
    for (int32_t w : {0x12D0, 0x12D8, 0x12D0, 0x12F0})
        wr(DEMUX_DIAGREG, k, w);
}
void stopForcedAcqRamp(int32_t k) { wr(DEMUX_DIAGREG, k, 0x12D0); }
void startForcedAcqUp(int32_t k)
{
    for (int32_t w : {0x13D0, 0x13D8, 0x13D0, 0x13F0})
        wr(DEMUX_DIAGREG, k, w);
}
void stopForcedAcqUp(int32_t k) { wr(DEMUX_DIAGREG, k, 0x13D2); }
// The start words of doAcqAtDacValue, for running its acquisition by hand.
void startForcedAcqDin(int32_t k)
{
    for (int32_t w : {0x1050, 0x1058, 0x1050, 0x1070})
        wr(DEMUX_DIAGREG, k, w);
}
void stopForcedAcqDin(int32_t k) { wr(DEMUX_DIAGREG, k, 0x1050); }

// ---- pipe checks -------------------------------------------------------------------

int32_t verifyAPipe(int32_t k, int32_t expected)
{
    const int32_t errors = countPipe(k, expected, 1, "Breg %d: AData = 0x%x, expected Value = 0x%x\n");
    if (errors == 0)
        return kPass;
    if (digDiagDbgPrt == 1)
        SYS_logMsg(errors == 8 ? "APipe, errCnt = 8, A2D pins to GND\n" : "APipe,stuck A2D pins\n");
    return kFail;
}

int32_t verifyDPipe(int32_t k, int32_t expected)
{
    const int32_t errors = countPipe(k, expected, 0, "Breg %d: DData = 0x%x, expected Value = 0x%x\n");
    if (errors == 0)
        return kPass;
    if (digDiagDbgPrt == 1)
        SYS_logMsg(errors == 8 ? "DPipe, errCnt = 8, A2D pins to GND\n" : "DPipe, stuck A2D pins\n");
    return kFail;
}

// Forces one acquisition with all channel offsets at dacValue and checks both pipes. The result is
// a bit mask, not kPass or kFail: 1 for the A pipe, 2 for the D pipe, 3 for both, 0 when both
// match.
int32_t doAcqAtDacValue(int32_t k, int32_t dacValue, int32_t expected)
{
    setCoarseOffsets(dacValue);
    forcedAcq(k, {0x1050, 0x1058, 0x1050, 0x1070}, 0x1050);
    int32_t r = 0;
    if (verifyAPipe(k, expected) != kPass)
        r |= 1;
    if (verifyDPipe(k, expected) != kPass)
        r |= 2;
    // Back to mid-scale whatever the checks found, so the next test doesn't start with the inputs
    // driven to an end.
    setCoarseOffsets(kDacMid);
    return r;
}

void reportErr(int32_t id, int32_t code, char* result)
{
    const char* message = digA2DConnectMessage(code);
    // Codes without a message of their own are reported by number.
    if (message != nullptr)
        std::snprintf(result, kCalDiagResultBytes, " %s - demux%s", message, digToString(id));
    else
        std::snprintf(result, kCalDiagResultBytes, "ERROR %d in A2D - demux%s interconnects", static_cast<int>(code),
                      digToString(id));
}

// ---- clock boost and runners --------------------------------------------------------

void setSampleClockBoost(int32_t percent)
{
    // The tweak takes 20 steps per percent: the 5 % boost writes 100, and 0 restores the nominal
    // clock.
    const int32_t want = 20 * percent;
    const RaxRegister* tweak = pllRegister(PLL_SampleClockTweak);
    // When the tweak already holds the value, both the write and the settling delay are skipped.
    if (raxRead(tweak, 0, 0) == want)
        return;
    raxWrite(tweak, 0, 0, want, nullptr);
    taskDelay(2);
}

int32_t digSpeedTester(TestParams_s* params, char* result, DigDiagBody test, const char* name)
{
    int32_t r = kPass;
    for (int32_t id : kDemuxIds) {
        // Asked for again before each demultiplexer, since a test's set-up can change the tweak;
        // it costs one read when nothing changed.
        setSampleClockBoost(kBoostPercent);
        r = test(id, params, result);
        if (r != kPass) {
            SYS_logMsg("%s[demux%s] failed at %d%% clock boost\n", reinterpret_cast<_Vx_usr_arg_t>(name),
                       reinterpret_cast<_Vx_usr_arg_t>(digToString(id)), kBoostPercent);
            // Leaves the loop without returning, so the boost is taken off below after a failure
            // too.
            break;
        }
    }
    setSampleClockBoost(0);
    return r;
}

// ---- data-path tests ------------------------------------------------------------------

int32_t digAcqSubSample(int32_t id, int32_t decimation, TestParams_s*, char* result)
{
    const int32_t k = instanceOf(id);
    wr(DEMUX_DFACTLSBS, k, decimation);
    wr(DEMUX_PHASE, k, 14);
    forcedAcq(k, {0x12D0, 0x12D8, 0x12D0, 0x12F0}, 0x12D0);
    // Fills dataPattern with the values the ramp should give at this decimation; the loop below
    // compares against it.
    expectedRampValueForSS(decimation);
    wr(DEMUX_FORMATCTRL, 0, 0);
    digDiagDmaSetup(id, kSamples, 0);
    for (int32_t i = 0; i < kSamples; ++i) {
        // Only the high byte counts here: a word 0x1234 is compared as 0x12.
        const int32_t got = (readSample(k) >> 8) & 0xFF;
        const int32_t want = (dataPattern[i] >> 8) & 0xFF;
        if (got != want) {
            // The XOR leaves a 1 in each differing data bit, from which the chip number is looked
            // up: 0x12 against 0x13 gives 0x01.
            std::snprintf(result, kCalDiagResultBytes, "SubSmplBy %d, demux%s, U%x, addr 0x%03x, act/exp=0x%02x/0x%02x",
                          static_cast<int>(decimation), digToString(id),
                          static_cast<unsigned>(xlateAcqAddr2ICnumber(id, i, got ^ want)), static_cast<unsigned>(i),
                          static_cast<unsigned>(got), static_cast<unsigned>(want));
            std::printf("digAcqSubSample: %s\n", result);
            return kFail;
        }
    }
    return kPass;
}

int32_t digAcqSubSampleDiag(int32_t id, TestParams_s* params, char* result)
{
    setupS(id);
    // Both decimations run on the one set-up above; only the factor and the phase are written
    // again.
    for (int32_t n : {1, 10})
        if (digAcqSubSample(id, n, params, result) != kPass)
            return kFail;
    return kPass;
}

int32_t digAcqHiRes(int32_t id, int32_t factor, TestParams_s*, char* result)
{
    const int32_t k = instanceOf(id);
    wr(DEMUX_DECIMODE, 0, kDeciHiRes);
    wr(DEMUX_PHASE, k, 14);
    wr(DEMUX_DFACTMSBS, k, 0);
    wr(DEMUX_DFACTLSBS, k, factor);
    forcedAcq(k, {0x12D0, 0x12D8, 0x12D0, 0x12F0}, 0x12D0);
    expectedRampValueForHiRes(factor, 0);
    // The format is cleared on all demultiplexers first, then 0x10 is set on the tested one alone.
    wr(DEMUX_FORMATCTRL, 0, 0);
    wr(DEMUX_FORMATCTRL, k, 0x10);
    digDiagDmaSetup(id, kSamples, 0);
    for (int32_t i = 0; i < kSamples; ++i) {
        const int32_t got = readSample(k);
        // The cast to 16 bits drops the sign extension, so an expected -1 compares as 0xFFFF with
        // the unsigned word read.
        const int32_t want = static_cast<uint16_t>(dataPattern[i]);
        if (got != want) {
            // HiRes samples are compared as full 16-bit words and reported at address 2 * i:
            // sample 5 shows as 0x00a.
            std::snprintf(result, kCalDiagResultBytes, "demux%s, U%x, addr 0x%03x, act/exp=0x%03x/0x%03x",
                          digToString(id), static_cast<unsigned>(xlateAcqAddr2ICnumber(id, 2 * i, got ^ want)),
                          static_cast<unsigned>(2 * i), static_cast<unsigned>(got), static_cast<unsigned>(want));
            std::printf("digAcqHiRes: %s\n", result);
            return kFail;
        }
    }
    return kPass;
}

int32_t digAcqHiResDiag(int32_t id, TestParams_s* params, char* result)
{
    setupS(id);
    for (int32_t n : {2, 10})
        if (digAcqHiRes(id, n, params, result) != kPass)
            return kFail;
    return kPass;
}

int32_t digAcqPeakDetectRamp(int32_t id, int32_t decimation, TestParams_s*, char* result)
{
    const int32_t k = instanceOf(id);
    // Makes its own set-up, so each decimation starts afresh. The peak-detect mode must be written
    // after setupDigSupervisor, which selects sample mode.
    setupADG439ForDiag(id);
    setupDigSupervisor();
    wr(DEMUX_DECIMODE, 0, kDeciPeak);
    wr(DEMUX_PHASE, k, 14);
    wr(DEMUX_DFACTMSBS, k, 0);
    wr(DEMUX_DFACTLSBS, k, decimation);
    forcedAcq(k, {0x12D0, 0x12D8, 0x12D0, 0x12F0}, 0x12D0);
    expectedRampValueForPeakDetect(decimation);
    wr(DEMUX_CONVEN, k, 0);
    wr(DEMUX_WORDEN, k, 0);
    digDiagDmaSetup(id, kSamples, 0);
    for (int32_t i = 0; i < kSamples; ++i) {
        const int32_t got = (readSample(k) >> 8) & 0xFF;
        const int32_t want = (dataPattern[i] >> 8) & 0xFF;
        if (got != want) {
            std::snprintf(result, kCalDiagResultBytes,
                          "ramp, decBy %d, demux%s, U%x, addr 0x%03x, act/exp=0x%02x/0x%02x",
                          static_cast<int>(decimation), digToString(id),
                          static_cast<unsigned>(xlateAcqAddr2ICnumber(id, i, got ^ want)), static_cast<unsigned>(i),
                          static_cast<unsigned>(got), static_cast<unsigned>(want));
            std::printf("digAcqPeakDetectRamp: %s\n", result);
            return kFail;
        }
    }
    return kPass;
}

// Peak detection on the demultiplexer's internal data source, started and stopped by register bits
// in place of a trigger. The polls argument limits the number of counter reads, not a time, so how
// long it waits depends on register access speed.
int32_t digAcqPeakDetectRandom(int32_t id, int32_t decimation, int32_t polls, TestParams_s* params, char* result)
{
    const int32_t k = instanceOf(id);
    setupS(id);
    // Automatic triggering is turned off so that it can't disturb the forced run.
    raxWrite(gtlRegister(GTL_AUTOTRIGEN), 0, 0, 0, nullptr);
    wr(DEMUX_AGSTOPMSB, k, 0);
    wr(DEMUX_AGSTOPLSB, k, 12774);
    wr(DEMUX_DECIMODE, 0, kDeciPeak);
    wr(DEMUX_PHASE, k, 14);
    wr(DEMUX_DFACTMSBS, k, 0);
    wr(DEMUX_DFACTLSBS, k, decimation);
    wr(DEMUX_ACQINTIGN, k, 1);
    wr(DEMUX_RUNIGN, k, 1);
    wr(DEMUX_DATASRC, k, kPsuRamp);
    wr(DEMUX_FBINARY, k, 1);
    // The source and ignore bits are in place before FACQINT is pulsed, and FGO starts the run
    // only after the pulse.
    wr(DEMUX_FACQINT, k, 1);
    wr(DEMUX_FACQINT, k, 0);
    wr(DEMUX_FGO, k, 1);
    // Joins the two counter halves: 1 in the high word and 0x10 in the low word make 65552.
    auto counter = [&] { return rd(DEMUX_AGMSB, k) << 16 | rd(DEMUX_AGLSB, k); };
    for (int32_t p = 0; p < polls; ++p)
        if (counter() > 511)
            break;
    // The run is stopped before the counter is read again, so c is the final sample count used in
    // the check below.
    wr(DEMUX_FGO, k, 0);
    const int32_t c = counter();
    if (digDiagDbgPrt == 9)
        SYS_logMsg("digAcqPeakDetectRandom: %d samples after %d polls\n", c, polls);
    expectedRandomValueForPeakDetect(decimation);
    wr(DEMUX_CONVEN, k, 0);
    wr(DEMUX_WORDEN, k, 0);
    digDiagDmaSetup(id, kSamples, 0);
    int32_t differences = 0;
    // Normally the first difference ends the comparison; verbose mode goes on up to 17. Each one
    // overwrites result, so the last one found remains there, while all are printed.
    const int32_t most = verbose(params) ? 17 : 1;
    for (int32_t i = 0; i < kSamples && differences < most; ++i) {
        const int32_t got = readSample(k);
        const int32_t want = static_cast<uint16_t>(dataPattern[i]);
        if (got == want)
            continue;
        std::snprintf(result, kCalDiagResultBytes,
                      "random, decBy %d, demux%s, U%x, addr 0x%03x, act/exp=0x%02x/0x%02x", static_cast<int>(decimation),
                      digToString(id), static_cast<unsigned>(xlateAcqAddr2ICnumber(id, i, got ^ want)),
                      static_cast<unsigned>(i), static_cast<unsigned>(got >> 8), static_cast<unsigned>(want >> 8));
        std::printf("digAcqPeakDetectRandom: %s\n", result);
        // A difference at or beyond the acquired count is laid to too short a wait and not to the
        // data. With c = 300, sample 300 gives the waitTime text, while sample 299 counts as a
        // real difference.
        if (c <= 511 && i >= c) {
            std::snprintf(result, kCalDiagResultBytes, "waitTime %d too small. %ld of required 512 samples for d=%d",
                          static_cast<int>(polls), static_cast<long>(c), static_cast<int>(decimation));
            return kFail;
        }
        ++differences;
    }
    return differences ? kFail : kPass;
}

int32_t digAcqPeakDetectDiag(int32_t id, TestParams_s* params, char* result)
{
    for (int32_t n : {2, 10})
        if (digAcqPeakDetectRamp(id, n, params, result) != kPass)
            return kFail;
    // Pairs of decimation and poll limit. A limit too low for its decimation fails with the
    // waitTime text.
    constexpr int32_t kRuns[6][2] = {{4, 2}, {8, 5}, {10, 120}, {20, 80}, {100, 5500}, {200, 1000}};
    for (const auto& run : kRuns)
        if (digAcqPeakDetectRandom(id, run[0], run[1], params, result) != kPass)
            return kFail;
    return kPass;
}

// ---- data format -----------------------------------------------------------------------

namespace {

constexpr uint16_t kFormatWords[16] = {0x8000, 0x7FFF, 0xAAAA, 0x5555, 0x00FF, 0xFF00, 0xFFFF, 0x0000,
                                       0x7FFF, 0x8000, 0x1234, 0x5678, 0x7FFF, 0x8000, 0x1234, 0x5678};
// The samples byte mode must return for the 16 words above, two per word, so a change to
// kFormatWords needs a matching change here.
constexpr uint16_t kByteWords[32] = {
    0x0000, 0x8001, 0xFF00, 0x7FFF, 0xAA00, 0xAA00, 0x5500, 0x5500, 0xFF00, 0x0000, 0x0000,
    0xFF00, 0xFF00, 0xFF00, 0x0000, 0x0000, 0xFF00, 0x7FFF, 0x0000, 0x8001, 0x3400, 0x1200,
    0x7800, 0x5600, 0xFF00, 0x7FFF, 0x0000, 0x8001, 0x3400, 0x1200, 0x7800, 0x5600};

// Reads count samples and compares them with the table; the failure text on the first difference.
bool formatMatches(int32_t id, int32_t k, const uint16_t* want, int32_t count, const char* mode, char* result)
{
    // Starts at address 0 on each call, so byte and word mode both read the same loaded words.
    digDiagDmaSetup(id, count, 0);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t got = readSample(k);
        if (got != want[i]) {
            std::snprintf(result, kCalDiagResultBytes, "%s mode, demux%s, U%x, addr 0x%03x, act/exp = 0x%04x/0x%04x",
                          mode, digToString(id), static_cast<unsigned>(xlateAcqAddr2ICnumber(id, i, got ^ want[i])),
                          static_cast<unsigned>(i), static_cast<unsigned>(got), static_cast<unsigned>(want[i]));
            std::printf("digDataFormatDiag: %s\n", result);
            // Ends the unfinished transfer on failure; after a match the caller does it.
            rastKill(id);
            return false;
        }
    }
    return true;
}

}  // namespace

int32_t digDataFormatDiag(int32_t id, TestParams_s*, char* result)
{
    setupS(id);
    // The steps below load and read back one demultiplexer, so a mask can't be tested.
    if (!singleDemux(id)) {
        setText(result, "invalid digId");
        return kFail;
    }
    const int32_t k = instanceOf(id);
    wr(DEMUX_FORMATCTRL, 0, 0);
    wr(DEMUX_CONVEN, k, 1);
    wr(DEMUX_DIAGREG, k, 0x1250);
    // The DSPs are synchronised before one of them is used to load the acquisition memory.
    dspSync(15);
    dspLoadAcqMem(id, kFormatWords, 16);
    rastKill(id);
    if (!formatMatches(id, k, kByteWords, 32, "BYTE", result))
        return kFail;
    // The byte-mode transfer has to be ended before the format changes and a new one is set up.
    rastKill(id);
    wr(DEMUX_WORDEN, k, 1);
    if (!formatMatches(id, k, kFormatWords, 16, "WORD", result))
        return kFail;
    rastKill(id);
    // Leaves the demultiplexer in byte mode, the format the test began with.
    wr(DEMUX_CONVEN, k, 1);
    wr(DEMUX_WORDEN, k, 0);
    return kPass;
}

// ---- interrupts ----------------------------------------------------------------------------

int32_t digInterruptDiag(int32_t id, TestParams_s*, char* result)
{
    if (!singleDemux(id)) {
        SYS_logMsg("invalid digId\n");
        return kFail;
    }
    const int32_t k = instanceOf(id);
    setupADG439ForDiag(id);
    initDspForReadOrWrite();
    setupDigSupervisor();
    // Masks the acquisition-done interrupt while the test raises it on purpose; the end of a
    // passing run unmasks it.
    digMaskAcqDn(id);
    // Written before the first check, which requires both interrupts to be low, and again after a
    // pass.
    wr(DEMUX_INT_REG, k, 3);
    if (digInterrupt(k, 0x300) != 0) {
        setText(result, "** interrupt failed. Interrupt should be low before acquisition");
        return kFail;
    }
    forcedAcq(k, {0x12D0, 0x12D8, 0x12D0, 0x12F0}, 0x12D0);
    const char* failure = nullptr;
    // 0x100 selects the PtAvail interrupt, 0x200 ACQDONE and 0x300 both together. The chain stops
    // at the first that is not raised, so result names one cause.
    if (digInterrupt(k, 0x100) != 1)
        failure = "Demux%s, PtAvail interrupt failed. Should be hi after acquisition";
    else if (digInterrupt(k, 0x200) != 1)
        failure = "demux%s, ACQDONE interrupt failed. Should be hi after acquisition";
    else if (digInterrupt(k, 0x300) != 1)
        failure = "demux%s, interrupts failed. Should be hi after acquisition";
    if (failure != nullptr) {
        // The chosen text is itself the format string, so each one must contain exactly one %s for
        // the demultiplexer's name.
        std::snprintf(result, kCalDiagResultBytes, failure, digToString(id));
        return kFail;
    }
    wr(DEMUX_INT_REG, k, 3);
    digUnMaskAcqDn(id);
    return kPass;
}

// ---- A/D interconnections -------------------------------------------------------------------

int32_t digA2DConnectsDiag(int32_t id, TestParams_s*, char* result)
{
    if (!singleDemux(id)) {
        setText(result, "invalid digId");
        return kFail;
    }
    const int32_t k = instanceOf(id);
    setupADG439ForDiag(id);
    multPathInit();
    const RaxRegister* coupling = attenuatorRegister(ATTENUATOR_Coupling);
    int32_t saved[4];
    RaxDeferredList list = nullptr;
    for (int32_t ch = 0; ch < 4; ++ch) {
        // Read after multPathInit, so the value put back later is the diagnostic coupling, not the
        // one from before the test.
        saved[ch] = raxRead(coupling, 0, ch);
        raxWrite(coupling, 0, ch, kCouplingOff, &list);
    }
    // The writes gathered in the list are carried out here; the same list then serves for putting
    // the couplings back.
    raxConsumeDeferredList(&list);
    // Gives the inputs 5 ms to settle with the coupling off before the offsets alone drive the
    // converters.
    diagDelayLoop(5);
    wr(DEMUX_CONVEN, k, 0);
    wr(DEMUX_WORDEN, k, 0);
    wr(DEMUX_PHASE, k, 14);
    // Drives the converters to both ends of their range. The expected high bytes, 0x80 and 0x7F,
    // are bitwise opposites, so each of the 8 data lines is checked once at 0 and once at 1.
    const int32_t r0 = doAcqAtDacValue(k, 0, 0x8000);
    const int32_t r1 = doAcqAtDacValue(k, 4095, 0x7F00);
    for (int32_t ch = 0; ch < 4; ++ch)
        raxWrite(coupling, 0, ch, saved[ch], &list);
    raxConsumeDeferredList(&list);
    // Bits 0 and 1 hold the pipe errors at DAC 0, bits 2 and 3 those at 4095. A D-pipe error at 0
    // with an A-pipe error at 4095 gives 2 | (1 << 2) = 6.
    const int32_t code = r0 | (r1 << 2);
    if (code == 0)
        return kPass;
    reportErr(id, code, result);
    return kFail;
}

// ---- function-table entries -------------------------------------------------------------------

int32_t digDataFormatConf(TestParams_s* params, char* result) { return runPerDemux(params, result, digDataFormatDiag); }
int32_t digA2DConnectsConf(TestParams_s* params, char* result) { return runPerDemux(params, result, digA2DConnectsDiag); }
int32_t digInterruptConf(TestParams_s* params, char* result) { return runPerDemux(params, result, digInterruptDiag); }

int32_t digAtoDPropDelayDiag(TestParams_s*, char* result)
{
    std::printf("digAtoDPropDelayDiag will not be implemented - stubbed out\n");
    setText(result, "digAtoDPropDelayDiag will not be implemented - stubbed out");
    return kPass;
}

int32_t digAcqSubSampleConf(TestParams_s* params, char* result)
{
    // The acquisition tests run with the sample clock boosted, so a path with little timing margin
    // fails here first.
    return digSpeedTester(params, result, digAcqSubSampleDiag, "digAcqSubSampleDiag");
}
int32_t digAcqPeakDetectConf(TestParams_s* params, char* result)
{
    return digSpeedTester(params, result, digAcqPeakDetectDiag, "digAcqPeakDetectDiag");
}
int32_t digAcqHiResConf(TestParams_s* params, char* result)
{
    return digSpeedTester(params, result, digAcqHiResDiag, "digAcqHiResDiag");
}

int32_t digRegisterConf(TestParams_s* params, char* result)
{
    // The walking test runs only after the plain register test passes, so its text can't replace
    // that test's failure.
    if (testRegDEMUX(params, result) != kPass)
        return kFail;
    return testRegWalkDEMUX(params, result);
}

namespace {

// The digitizer's entries of the diagnostics manager's table.
const bool kEntriesSet = [] {
    // Runs during static initialisation, so calDiagSetEntry must not depend on another file's
    // initialisers having run. The numbers are the tests' places in the manager's table.
    calDiagSetEntry(62, digDataFormatConf);
    calDiagSetEntry(64, digA2DConnectsConf);
    calDiagSetEntry(65, digAtoDPropDelayDiag);
    calDiagSetEntry(66, digAcqSubSampleConf);
    calDiagSetEntry(67, digAcqPeakDetectConf);
    calDiagSetEntry(68, digAcqHiResConf);
    calDiagSetEntry(71, digInterruptConf);
    return true;
}();

}  // namespace

// ---- fast raster set-up ---------------------------------------------------------------------

int32_t firstDemux()
{
    const int32_t present = onDMUXS();
    // The order of preference is 4, 8, 1, 2, not numeric: with ids 1 and 2 present the answer is
    // 1, with all present 4. If none is present, 4 is returned as well.
    for (int32_t id : {4, 8, 1, 2})
        if (present & id)
            return id;
    return 4;
}

int32_t indexOfFirstDemux() { return xlateDigIdToIndex(firstDemux()); }

// ---- shell service routines --------------------------------------------------------------------

int32_t digAcqSubSampleUP(int32_t id, TestParams_s* params, char* result)
{
    if (verbose(params) && result != nullptr)
        setText(result, "digAcqSubSampleUp");
    const int32_t k = instanceOf(id);
    setupADG439ForDiag(id);
    wr(DEMUX_DECIREG, k, 0);
    wr(DEMUX_FORMATCTRL, k, 0);
    startForcedAcqUp(k);
    rd(DEMUX_DIAGREG, k);
    // The volatile variable keeps the compiler from removing the loop, which lets the acquisition
    // run between start and stop. Its length depends on the processor's speed.
    volatile int32_t sink = 0;
    for (int32_t n = 0; n < 6000; ++n)
        sink = n;
    (void)sink;
    stopForcedAcqUp(k);
    rd(DEMUX_DIAGREG, k);
    return kPass;
}

int32_t digINT_REG(int32_t k, int32_t value)
{
    wr(DEMUX_INT_REG, k, value);
    // Bits 8 to 15 of the value are the enables, and the result is 1 only if all of them read back
    // set. For 0x300 both bits are needed; a value with no enable bits, such as 3, gives 1.
    const int32_t enables = (value >> 8) & 0xFF;
    return ((rd(DEMUX_INT_REG, k) >> 8) & enables) == enables ? 1 : 0;
}

void digEnablePipe(int32_t k, int32_t value)
{
    // Both words go through the same data port, so their order must be kept.
    wr(DEMUX_DSPPD, k, 0x5400);
    wr(DEMUX_DSPPD, k, value);
}

int32_t readThenVerifyResults(const uint16_t* words, int32_t n)
{
    constexpr uint16_t kExpected[3] = {0x1CCD, 0x3666, 0x1CCD};
    if (words == nullptr)
        return kFail;
    // Looks at no more than three words, however large n is; an n of 0 or less compares nothing
    // and passes.
    for (int32_t i = 0; i < n && i < 3; ++i) {
        if (digDiagDbgPrt == 1)
            SYS_logMsg("data= %x, (startAddr + 2) = %x\n", words[i], reinterpret_cast<_Vx_usr_arg_t>(words + i));
        if (words[i] != kExpected[i]) {
            SYS_logMsg("readThenVerifyResults: word %d at 0x%lx is 0x%x, expected 0x%x\n", i,
                       reinterpret_cast<_Vx_usr_arg_t>(words + i), words[i], kExpected[i]);
            return kFail;
        }
    }
    return kPass;
}

// Compares just the first D entry and the first A entry, as whole register values without the
// 16-bit mask that countPipe applies.
int32_t compareRollRegToExpectedResults(int32_t k, int32_t expected)
{
    const int32_t d = rd(DEMUX_BREG, k, 0);
    if (d != expected) {
        SYS_logMsg("DData = %d, expected Value = %d\n", d, expected);
        return kFail;
    }
    const int32_t a = rd(DEMUX_BREG, k, 1);
    if (a != expected) {
        SYS_logMsg("AData = %d, expected Value = %d\n", a, expected);
        return kFail;
    }
    return kPass;
}

// Reads the even BREG entries like verifyDPipe, but unmasked. Mismatches show in the log alone;
// the return value is kPass either way.
int32_t verifyDPipe0(int32_t k, int32_t expected)
{
    int32_t errors = 0;
    for (int32_t e = 0; e < 16; e += 2) {
        const int32_t got = rd(DEMUX_BREG, k, e);
        if (got != expected) {
            if (digDiagDbgPrt == 1)
                SYS_logMsg((e % 4) == 0 ? "DData = %d, expected Value = %d\n" : "AData = %d, expected Value = %d\n", got,
                           expected);
            ++errors;
        }
    }
    // Turns instance 1 to 4 back into its id (3 becomes 4) for the name; any other instance is
    // named as id 0.
    const char* name = digToString(k >= 1 && k <= 4 ? kDemuxIds[k - 1] : 0);
    if (errors >= 1 && errors <= 7)
        SYS_logMsg("stuck A2D pins or demux%s\n", reinterpret_cast<_Vx_usr_arg_t>(name));
    else if (errors == 8)
        SYS_logMsg("A2D pin To GND or demux%s\n", reinterpret_cast<_Vx_usr_arg_t>(name));
    return kPass;
}

void signalPathSetup(int32_t channel)
{
    digPreTrig(15, 6000, 0.0);
    digPostTrig(15, 18000, 0.0);
    SYS_logMsg("?vertCpl(channelId %ld, VERTcal, 0)\n", channel);
}

int32_t swingCvrThenAcquire() { return kFail; }

int32_t checkMissingCodes(int32_t n)
{
    // The counters are 256: a larger count typed at the shell stops there.
    const int32_t codes = n < 0 ? 0 : (n > 256 ? 256 : n);
    int32_t missing = 0;
    // Stops after four missing codes, so an empty histogram doesn't flood the log. A count of 0 or
    // less checks nothing and passes.
    for (int32_t c = 0; c < codes && missing < 4; ++c) {
        if (D0DxBin[c] == 0) {
            SYS_logMsg("A2D missing code: %d\n", c);
            ++missing;
        }
    }
    return missing ? kFail : kPass;
}

// Returns 0 once the whole status word reads 0. It reads up to 11 times with 2 ms between, so it
// gives up with -1 after about 20 ms.
int32_t checkDemuxForDspDn(int32_t id)
{
    const int32_t k = instanceOf(id);
    for (int32_t repeat = 0;; ++repeat) {
        const int32_t status = rd(DEMUX_STATUS, k);
        if (digDiagDbgPrt == 9)
            SYS_logMsg(" dspStatus %d\n", status);
        if (status == 0)
            return 0;
        if (repeat == 10)
            return -1;
        diagDelayLoop(2);
    }
}

// A missing acquisition-done gives -1000, not kFail, so callers should compare with kPass.
int32_t doAcqAndPrintDiag(int32_t id)
{
    isAcqDn();
    if (checkDemuxForAcqDn(instanceOf(id)) == -1) {
        SYS_logMsg("No acqDone in demux%s\n", reinterpret_cast<_Vx_usr_arg_t>(digToString(id)));
        return -1000;
    }
    return kPass;
}

int32_t readPostTrigCntr()
{
    const int32_t btl = raxRead(btlRegister(BTL_MPT), 0, 0) & 0xF;
    const int32_t gtl = raxRead(gtlRegister(GTL_MPTCNTR), 0, 0) & 0xFF;
    // The BTL holds the low 4 bits of the count and the GTL the next 8: 5 and 3 make 5 + 16 * 3 =
    // 53, and the largest total is 4095.
    const int32_t total = btl + 16 * gtl;
    if (digDiagDbgPrt == 9) {
        SYS_logMsg("   BTL_postTrigVal  = 0x%x\n", btl);
        SYS_logMsg("  GTL 0x53 postTrigCnts = 0x%x\n", gtl);
        SYS_logMsg("  Total postTrigVal = 0x%x\n", total);
    }
    return total;
}

SHELL_VAR(digDiagDbgPrt);
SHELL_FUNC(setupADG439ForDiag);
SHELL_FUNC(initDspForReadOrWrite);
SHELL_FUNC(diagSetupVertHw);
SHELL_FUNC(multPathInit);
SHELL_FUNC(digDiagDmaSetup);
SHELL_FUNC(diagDelayLoop);
SHELL_FUNC(setupADG439ForFullDataRate);
SHELL_FUNC(startForcedAcqRamp);
SHELL_FUNC(stopForcedAcqRamp);
SHELL_FUNC(startForcedAcqUp);
SHELL_FUNC(stopForcedAcqUp);
SHELL_FUNC(startForcedAcqDin);
SHELL_FUNC(stopForcedAcqDin);
SHELL_FUNC(verifyAPipe);
SHELL_FUNC(verifyDPipe);
SHELL_FUNC(doAcqAtDacValue);
SHELL_FUNC(reportErr);
SHELL_FUNC(setSampleClockBoost);
SHELL_FUNC(digAcqSubSample);
SHELL_FUNC(digAcqSubSampleDiag);
SHELL_FUNC(digAcqHiRes);
SHELL_FUNC(digAcqHiResDiag);
SHELL_FUNC(digAcqPeakDetectRamp);
SHELL_FUNC(digAcqPeakDetectRandom);
SHELL_FUNC(digAcqPeakDetectDiag);
SHELL_FUNC(digDataFormatDiag);
SHELL_FUNC(digInterruptDiag);
SHELL_FUNC(digA2DConnectsDiag);
SHELL_FUNC(digDataFormatConf);
SHELL_FUNC(digA2DConnectsConf);
SHELL_FUNC(digAtoDPropDelayDiag);
SHELL_FUNC(digAcqSubSampleConf);
SHELL_FUNC(digAcqPeakDetectConf);
SHELL_FUNC(digAcqHiResConf);
SHELL_FUNC(digInterruptConf);
SHELL_FUNC(digRegisterConf);
SHELL_FUNC(firstDemux);
SHELL_FUNC(indexOfFirstDemux);
SHELL_FUNC(digAcqSubSampleUP);
SHELL_FUNC(digINT_REG);
SHELL_FUNC(digEnablePipe);
SHELL_FUNC(readThenVerifyResults);
SHELL_FUNC(compareRollRegToExpectedResults);
SHELL_FUNC(verifyDPipe0);
SHELL_FUNC(signalPathSetup);
SHELL_FUNC(swingCvrThenAcquire);
SHELL_FUNC(checkMissingCodes);
SHELL_FUNC(checkDemuxForDspDn);
SHELL_FUNC(doAcqAndPrintDiag);
SHELL_FUNC(readPostTrigCntr);
