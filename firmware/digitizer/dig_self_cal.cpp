#include "digitizer/dig_self_cal.h"

#include <cmath>
#include <cstdio>

#include "acquisition/acq_setup_records.h"
#include "diagnostics/cal_phase_consts.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/vert_cal_tables.h"
#include "digitizer/dig_cal_services.h"
#include "digitizer/ebits.h"
#include "digitizer/ebits_acq.h"
#include "digitizer/track_hold.h"
#include "mapper/up_data/db_handshake.h"
#include "mapper/up_data/immediate_q_access.h"
#include "mapper/up_data/up_data_sender.h"
#include "platform/sys_log.h"
#include "platform/wfm_mem/wfm_mem.h"
#include "shellSym.h"
#include "taskLib.h"

int32_t DigInterleaveCalOscInternal = 1;
DigCalServices digCalServices{};

const int32_t numChanPerMode[ILV_CLASSES] = {4, 2, 1, 2, 1, 1};
const int32_t dacsPerChan[ILV_CLASSES] = {2, 4, 8, 4, 8, 8};
const int32_t recLenPerMode[ILV_CLASSES] = {25000, 20000, 20000, 20000, 20000, 20000};
const double tpdPerMode[ILV_CLASSES] = {1e-6, 4e-7, 2e-7, 4e-7, 2e-7, 2e-7};
const int16_t sampleInterval[ILV_CLASSES] = {400, 200, 100, 200, 100, 100};
const float translationFactor[ILV_CLASSES] = {-4.5f, -4.5f, -5.0f, -5.0f, -3.5f, -4.5f};
const int32_t decimateCorrection[ILV_CLASSES][ILV_MAX_PIPES] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
    {100, -100, 100, -100, 100, -100, 100, -100},
    {50, -50, 50, -50, 50, -50, 50, -50},
    {150, 50, -50, -150, 150, 50, -50, -150},
};
const int32_t dacOrderPerMode[ILV_CLASSES][ILV_MAX_PIPES] = {
    {1, 0, 5, 4, 3, 2, 7, 6},
    {1, 3, 0, 2, 5, 7, 4, 6},
    {1, 5, 3, 7, 0, 4, 2, 6},
    {1, 3, 0, 2, 5, 7, 4, 6},
    {1, 5, 3, 7, 0, 4, 2, 6},
    {1, 5, 3, 7, 0, 4, 2, 6},
};
const int32_t chanUsedPerMode[ILV_MODES] = {15, 12, 10, 9, 6, 3, 5, 8, 4, 2, 1, 12, 10,
                                            9,  6,  3,  5, 8, 4, 2, 1, 8, 4, 2, 1};

int32_t phaseTol = 10;
int32_t waithere = 0;
int32_t ilvModeFailed[ILV_MODES];

namespace {

// Database items the calibration sends.
constexpr uint32_t acqMgr_runStop = 0x00938070;
constexpr uint32_t tposMgr_mainDelayMode = 0x00D10070;
constexpr uint32_t tposMgr_mainDelayHRef = 0x00D0C160;
constexpr uint32_t horzCmdr_mainDTPos = 0x009D0060;
constexpr uint32_t trigMgr_mainTriggerLevel = 0x00DD405C;
// The stored time/div and record length: the pseudo parameters in front of them
// scale the time by the display's time multiplier and snap the length to a list.
constexpr uint32_t horzCmdr_mainTDiv = 0x009E4260;
constexpr uint32_t horzCmdr_mainRLen = 0x009D8054;
constexpr uint32_t ACQstop = 0x00664004;
constexpr uint32_t ON = 0x00268004;

constexpr int kRecordTries = 3;
constexpr int kRetryTicks = 60;
constexpr int32_t kMovePoints = ILV_MOVE_BYTES / 2;

MapperUpDataSender* immediate() { return UpMapperQueues[UPQ_IMMEDIATE]; }

void line(char c)
{
    for (int i = 0; i < 51; ++i)
        std::putchar(c);
    std::putchar('\n');
}

// acqMgr_runStop := ACQstop, then the delayed time base at 1 % (and, for the
// calibration, the trigger level), each one transaction with its hand-shake.
void stopAndDelay(bool withLevel)
{
    openImmediateQ();
    immediate()->sendLong(acqMgr_runStop, static_cast<int32_t>(ACQstop));
    closeImmediateQ();
    acqWaitForDBComplete();
    openImmediateQ();
    immediate()->sendLong(tposMgr_mainDelayMode, static_cast<int32_t>(ON));
    immediate()->sendDouble(tposMgr_mainDelayHRef, 0.0);
    immediate()->sendDouble(horzCmdr_mainDTPos, 0.01);
    if (withLevel)
        immediate()->sendFloat(trigMgr_mainTriggerLevel, 0.4f);
    closeImmediateQ();
    acqWaitForDBComplete();
}

void prepareSource(int32_t source)
{
    if (digCalServices.interleaveSetup != nullptr)
        digCalServices.interleaveSetup(source);
    else
        SYS_logMsg("interleave calibration: no vertical set-up registered\n");
}

// The move buffer and the three work buffers from waveform memory. False when the
// buffers are held by another analysis or memory cannot supply one (nothing kept).
bool takeBuffers(int16_t** move)
{
    *move = nullptr;
    if (input_data != nullptr || fft_real != nullptr || fft_comp != nullptr) {
        if (interleaveDebug != 0)
            std::printf("buffers already allocated\n");
        SYS_logMsg("interleave calibration: the effective-bits buffers are held by another analysis\n");
        return false;
    }
    void* blocks[4] = {nullptr, nullptr, nullptr, nullptr};
    const UINT32 sizes[4] = {ILV_MOVE_BYTES, ILV_WORK_BYTES, ILV_WORK_BYTES, ILV_WORK_BYTES};
    for (int i = 0; i < 4; ++i) {
        if (wfmMemAlloc(sizes[i], &blocks[i]) != 0 || blocks[i] == nullptr) {
            SYS_logMsg("interleave calibration: waveform memory cannot supply %lu bytes\n",
                       static_cast<unsigned long>(sizes[i]));
            for (int j = 0; j < i; ++j)
                wfmMemFree(blocks[j]);
            return false;
        }
    }
    *move = static_cast<int16_t*>(blocks[0]);
    input_data = static_cast<float*>(blocks[1]);
    fft_real = static_cast<float*>(blocks[2]);
    fft_comp = static_cast<float*>(blocks[3]);
    ebitsBufferPoints = ILV_WORK_BYTES / static_cast<int32_t>(sizeof(float));
    return true;
}

void releaseBuffers(int16_t* move)
{
    for (void* block : {static_cast<void*>(move), static_cast<void*>(input_data), static_cast<void*>(fft_real),
                        static_cast<void*>(fft_comp)})
        if (block != nullptr)
            wfmMemFree(block);
    input_data = fft_real = fft_comp = nullptr;
    ebitsBufferPoints = 0;
}

// The channel's record after a forced acquisition, with up to three tries; null
// when none came or it would not fit the move buffer.
int16_t* channelRecord(int32_t channel, int32_t mode, int32_t cls, int16_t* move)
{
    if (digCalServices.channelRecord == nullptr)
        return nullptr;
    if (tSetup.acqRecordPoints > kMovePoints || tSetup.acqRecordPoints < recLenPerMode[cls]) {
        SYS_logMsg("interleave calibration: a record of %ld points does not fit the %ld-point move buffer\n",
                   static_cast<long>(tSetup.acqRecordPoints), static_cast<long>(kMovePoints));
        return nullptr;
    }
    int16_t* record = nullptr;
    for (int t = 0; t < kRecordTries && record == nullptr; ++t) {
        if (t > 0)
            taskDelay(kRetryTicks);
        record = digCalServices.channelRecord(channel, mode, dacsPerChan[cls] / 2, 1, move);
    }
    return record;
}

void forcedAcquisition()
{
    if (digCalServices.forceTrigger != nullptr)
        digCalServices.forceTrigger();
}

// The record as floats for the fit, with its pipes named. The samples are signed
// 16-bit levels (the memory's two's-complement bytes in the high half).
void prepareAnalysis(const int16_t* record, int32_t channel, int32_t cls, const char* names[8])
{
    const int32_t n = recLenPerMode[cls];
    for (int32_t k = 0; k < n; ++k)
        input_data[k] = record[k];
    bits_data.count = n;
    bits_data.pipes = dacsPerChan[cls];
    bits_data.residualMode = EBITS_RESID_NONE;
    nameHardwareUsed(channel, names);
    bits_data.names = names;
}

int32_t pipeSlot(int32_t cls, int32_t i, int32_t j) { return dacOrderPerMode[cls][dacsPerChan[cls] * i + j]; }

}  // namespace

int32_t ilvClassOf(int32_t mode)
{
    if (mode <= 0)
        return 0;
    if (mode <= 6)
        return 1;
    if (mode <= 10)
        return 2;
    if (mode <= 16)
        return 3;
    if (mode <= 20)
        return 5;
    return 4;
}

int32_t getChanNum(int32_t mode, int32_t i)
{
    if (mode < 0 || mode >= ILV_MODES)
        return 1;
    const int32_t mask = chanUsedPerMode[mode];
    int32_t found = 0;
    for (int32_t channel = 0; channel < 4; ++channel) {
        if (mask & (8 >> channel)) {
            if (found == i)
                return channel;
            ++found;
        }
    }
    return 1;
}

int32_t doHiLevelSetup(int32_t, int32_t cls)
{
    openImmediateQ();
    immediate()->sendDouble(horzCmdr_mainTDiv, tpdPerMode[cls]);
    immediate()->sendLong(horzCmdr_mainRLen, recLenPerMode[cls]);
    closeImmediateQ();
    acqWaitForDBComplete();
    return 0;
}

int32_t adjustDeSkew(int32_t mode, int32_t cls, int32_t i)
{
    int32_t clipped = 0;
    float skew = 0.0f;
    if (cls == 0) {
        const int32_t k = getChanNum(mode, i);
        skew = chanSkew4ChanModeCons[k];
        cc_statFlagUpdate(&chanSkew4ChanModeSpc[k]);
        chanSkew4ChanModeSpc[k] = skew;
    } else if (cls == 1 || cls == 3) {
        const int32_t row = cls == 1 ? mode - 1 : mode - 11;
        skew = chanSkew2ChanModeCons[row][i];
        cc_statFlagUpdate(&chanSkew2ChanModeSpc[row][i]);
        chanSkew2ChanModeSpc[row][i] = skew;
    }
    if (skew > ILV_MAX_SKEW) {
        skew = ILV_MAX_SKEW;
        clipped = 1;
    } else if (skew < -ILV_MAX_SKEW) {
        skew = -ILV_MAX_SKEW;
        clipped = 1;
    }
    const auto correction = static_cast<int32_t>(skew * ILV_SKEW_COUNTS_PER_S);
    for (int32_t j = 0; j < dacsPerChan[cls]; ++j) {
        const int32_t slot = pipeSlot(cls, i, j);
        int32_t value = cc_acqIlvCons[mode][slot] + correction;
        // A sum below 0 would wrap to the far end of the DAC: it stops at 0.
        if (value > ILV_DAC_MAX) {
            value = ILV_DAC_MAX;
            clipped = 1;
        } else if (value < 0) {
            value = 0;
            clipped = 1;
        }
        cc_acqIlvCons[mode][slot] = static_cast<uint16_t>(value);
    }
    return clipped;
}

int32_t adjustConstants(int32_t mode, int32_t cls, int32_t i, const float* errors)
{
    int32_t failed = 0;
    for (int32_t j = 0; j < dacsPerChan[cls]; ++j) {
        const int32_t slot = pipeSlot(cls, i, j);
        const float correction =
            translationFactor[cls] * (errors[j] + static_cast<float>(decimateCorrection[cls][dacsPerChan[cls] * i + j]));
        const auto counts = static_cast<int32_t>(correction);
        const int32_t constant = cc_acqIlvCons[mode][slot];
        if (interleaveDebug != 0)
            std::printf("\t    %d\t\t\t%d\n", static_cast<int>(constant), static_cast<int>(counts));
        int32_t value = constant + counts;
        // The constant stays within the DAC's range: wrapping would throw the phase
        // to the far end of it.
        if (value > ILV_DAC_MAX || value < 0) {
            const int32_t limit = value < 0 ? 0 : ILV_DAC_MAX;
            SYS_logMsg("Interleave constant of mode %d, dac %d clipped: %ld becomes %d\n", static_cast<int>(mode),
                       static_cast<int>(slot), static_cast<long>(value), static_cast<int>(limit));
            value = limit;
        }
        cc_acqIlvCons[mode][slot] = static_cast<uint16_t>(value);
        if (std::abs(counts) > phaseTol)
            failed = 1;
    }
    return failed;
}

int32_t calOneMode(int32_t mode, int32_t cls, int16_t* move)
{
    const bool debug = interleaveDebug != 0;
    if (debug) {
        line('*');
        std::printf("\tSTARTING MODE %d\n", static_cast<int>(mode));
    }
    doHiLevelSetup(mode, cls);
    for (int32_t i = 0; i < numChanPerMode[cls]; ++i)
        if (adjustDeSkew(mode, cls, i) != 0 && debug)
            std::printf("CHAN-DESKEW clipped; Mode %d , Chan %d\n", static_cast<int>(mode),
                        static_cast<int>(getChanNum(mode, i)));

    int32_t attemptFailed = 1;
    for (int32_t attempt = 1; attempt <= ILV_ATTEMPTS && attemptFailed != 0; ++attempt) {
        setTrackHoldMode(mode);
        forcedAcquisition();
        if (debug) {
            line('-');
            std::printf("\tSTARTING ATTEMPT %d\n", static_cast<int>(attempt));
        }
        attemptFailed = 0;
        for (int32_t i = 0; i < numChanPerMode[cls]; ++i) {
            const int32_t channel = getChanNum(mode, i);
            if (debug) {
                line('.');
                std::printf("\tCHANNEL %d\n", static_cast<int>(channel));
                std::printf("\nMode: %d,\tAttempt: %d,\tChannel: %d,\tTolerance: %d\n", static_cast<int>(mode),
                            static_cast<int>(attempt), static_cast<int>(channel), static_cast<int>(phaseTol));
            }
            const int16_t* record = channelRecord(channel, mode, cls, move);
            if (debug)
                std::printf("ptr - %d\n", record != nullptr ? 1 : 0);
            if (record == nullptr) {
                if (debug)
                    std::printf("Acquisition not available.  Continuing.\n");
                attemptFailed = 1;
                continue;
            }
            const char* names[8];
            prepareAnalysis(record, channel, cls, names);
            float errors[ILV_MAX_PIPES];
            const int32_t status = computeBits(errors, sampleInterval[cls]);
            bits_data.names = nullptr;   // they live in this frame
            if (status == 0) {
                if (debug)
                    std::printf("\tConstant Value\tCorrection to Apply for Next Attempt\n");
                attemptFailed |= adjustConstants(mode, cls, i, errors);
                if (debug)
                    std::printf("\n");
            } else {
                std::fprintf(stderr, "ebits returned an error status %d.  Corrections unreliable.\n",
                             static_cast<int>(status));
                // Nothing was measured: the attempt cannot count as converged.
                attemptFailed = 1;
            }
        }
    }
    int32_t result;
    if (attemptFailed != 0) {
        std::printf("Interleave calibration failed to converge for mode %d.\n", static_cast<int>(mode));
        result = 1;
    } else {
        if (debug)
            std::printf("Interleave calibration converged for mode %d.\n", static_cast<int>(mode));
        result = 0;
    }
    if (debug)
        std::printf("\n");
    return result;
}

int32_t interleaveCal(int32_t source)
{
    for (int32_t& f : ilvModeFailed)
        f = 0;
    prepareSource(source);
    stopAndDelay(true);
    int16_t* move = nullptr;
    if (!takeBuffers(&move)) {
        for (int32_t& f : ilvModeFailed)
            f = 1;
        std::printf("Interleave calibration failed: no buffers for its records.\n");
        return 1;
    }
    while (waithere == 1)
        taskDelay(1);
    int32_t result = 0;
    for (int32_t mode = 0; mode < ILV_MODES; ++mode) {
        const int32_t r = calOneMode(mode, ilvClassOf(mode), move);
        if (r == 1)
            ilvModeFailed[mode] = 1;
        result |= r;
    }
    releaseBuffers(move);
    for (int32_t mode = 0; mode < ILV_MODES; ++mode)
        for (int32_t dac = 0; dac < A2D_CAL_DIGITIZERS; ++dac)
            if (cc_statFlagUpdate(&cc_acqIlvCons[mode][dac]) != 0 && interleaveDebug != 0)
                std::printf("Unable to set stats flag for mode %d, dac %d.\n", static_cast<int>(mode),
                            static_cast<int>(dac));
    if (interleaveDebug != 0) {
        if (result == 0) {
            std::printf("Interleave calibration succeeded.\n");
        } else {
            std::printf("Interleave calibration failed on modes:.\n\t");
            for (int32_t mode = 0; mode < ILV_MODES; ++mode)
                if (ilvModeFailed[mode] != 0)
                    std::printf("%d, ", static_cast<int>(mode));
            std::printf("\n");
        }
    }
    return result;
}

int32_t measOneMode(int32_t mode, int32_t cls, int16_t* move)
{
    const bool debug = interleaveDebug != 0;
    if (debug) {
        line('*');
        std::printf("\tSTARTING MODE %d\n", static_cast<int>(mode));
    }
    doHiLevelSetup(mode, cls);
    if (debug)
        line('-');
    for (int32_t i = 0; i < numChanPerMode[cls]; ++i) {
        const int32_t channel = getChanNum(mode, i);
        if (debug) {
            line('.');
            std::printf("\tCHANNEL %d\n", static_cast<int>(channel));
            std::printf("\nMode: %d,\tChannel: %d,\tTolerance: %d\n", static_cast<int>(mode), static_cast<int>(channel),
                        static_cast<int>(phaseTol));
        }
        setTrackHoldMode(mode);
        forcedAcquisition();
        const int16_t* record = channelRecord(channel, mode, cls, move);
        if (debug)
            std::printf("ptr - %d\n", record != nullptr ? 1 : 0);
        if (record == nullptr) {
            if (debug)
                std::printf("Acquisition not available.  Aborting.\n");
            break;
        }
        const char* names[8];
        prepareAnalysis(record, channel, cls, names);
        float errors[ILV_MAX_PIPES];
        computeBits(errors, sampleInterval[cls]);
        bits_data.names = nullptr;   // they live in this frame
        if (debug)
            std::printf("\n");
    }
    if (debug)
        std::printf("\n");
    return 0;
}

int32_t testInterleave(int32_t mode, int32_t source)
{
    interleaveDebug = 1;
    prepareSource(source);
    stopAndDelay(false);
    int16_t* move = nullptr;
    const bool buffers = takeBuffers(&move);
    int32_t result = 0;
    if (mode > ILV_MODES - 1) {
        std::printf("Illegal interleave mode!!");
        result = 1;
    } else if (!buffers) {
        std::printf("Interleave measurement not run: no buffers for its records.\n");
        result = 1;
    } else {
        if (mode < 0)
            mode = ILV_MODES - 1;
        measOneMode(mode, ilvClassOf(mode), move);
    }
    if (buffers)
        releaseBuffers(move);
    // A measurement from the shell leaves the instrument as it found it: no
    // calibration sine, the channels on their own set-up.
    if (digCalServices.interleaveEnd != nullptr)
        digCalServices.interleaveEnd();
    interleaveDebug = 0;
    return result;
}

SHELL_VAR(DigInterleaveCalOscInternal);
SHELL_VAR(phaseTol);
SHELL_VAR(waithere);
SHELL_FUNC(interleaveCal);
SHELL_FUNC(calOneMode);
SHELL_FUNC(adjustDeSkew);
SHELL_FUNC(doHiLevelSetup);
SHELL_FUNC(getChanNum);
SHELL_FUNC(measOneMode);
SHELL_FUNC(testInterleave);
