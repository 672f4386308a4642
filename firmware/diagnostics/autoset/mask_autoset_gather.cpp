// The mask autoset of a channel in the autoset task: set-up through immediate
// requests, the acquisition into a copy of the channel's header, the analysis
// passes, and the scale, offset, position and horizontal reference they give.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "acquisition/acq_eng_params.h"
#include "acquisition/acq_engine.h"
#include "acquisition/acq_setup_records.h"
#include "acquisition/cal_acquire.h"
#include "acquisition/frame_checks.h"
#include "acquisition/move_acq.h"
#include "diagnostics/error_reporter.h"
#include "diagnostics/mask_autoset.h"
#include "diagnostics/mask_autoset_params.h"
#include "diagnostics/mask_fields.h"
#include "diagnostics/statware.h"
#include "masks/mask_selection.h"
#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/time_tag.h"
#include "platform/wfm_mem.h"
#include "shellSym.h"
#include "taskLib.h"
#include "trigger/trigger_facade.h"
#include "waveform/wfm_access.h"

using namespace maskAutosetIds;

namespace {

MapperUpDataSender* immediate() { return UpMapperQueues[UPQ_IMMEDIATE]; }

// Sends what is queued, waits until it is applied and opens the next batch.
void waitApplied()
{
    // Needs an open batch on entry and leaves a new one open, so callers can keep sending and have
    // one closeImmediateQ to make at the end.
    acqWaitForDBComplete();
    openImmediateQ();
}

float dirtyFloatAt(uint32_t id, int32_t ch) { return dbDirty->getFloatAt(id, static_cast<uint32_t>(ch), dbErrorAssert, 0.0f); }

void requestGain(int32_t ch, float v) { immediate()->sendFloatAt(signalPathMgr_gainReq, ch, v); }
void requestOffset(int32_t ch, float v) { immediate()->sendFloatAt(signalPathMgr_offsetReq, ch, v); }
void requestPosition(int32_t ch, float v) { immediate()->sendFloatAt(signalPathMgr_position, ch, v); }

// Callers read this after waitApplied and go on calculating with the answer, not with the scale
// they asked for.
float gainNow(int32_t ch) { return dirtyFloatAt(signalPathMgr_gainReq, ch); }

uint32_t sourceParamOf(uint32_t trigType)
{
    // The source is kept in a different parameter for each kind of trigger, with edge and logic
    // sharing one. The answer is used both to read the source and to move it.
    switch (trigType) {
    case TRIGedge:
    case TRIGlogic:
        return trigMgr_mainEdgeSource;
    case TRIGpulse:
        return trigMgr_mainPulseSource;
    case TRIGcomm:
        return trigMgr_commSource;
    case TRIGserial:
        return trigMgr_serialDataSource;
    case TRIGvideoType:
        return trigMgr_videoSource;
    default:
        SYS_ASSERT(!"trigger type with a source");
    }
}

// The trigger at the mask's preset, as computed by maskPresetTrigger.
bool presetTrigger(int32_t mask, uint32_t trigType)
{
    PresetTrigger t{};
    // A false answer means the code has no preset level, and nothing has been sent. Otherwise the
    // levels are left in the open batch for the caller to have applied.
    if (!maskPresetTrigger(mask, trigType, dbCheckPoint->getEnum(trigMgr_commCode, dbErrorAssert, 0),
                           dbCheckPoint->getEnum(trigMgr_UIcommPulseForm, dbErrorAssert, 0), &t))
        return false;
    if (t.setsLevel)
        immediate()->sendFloat(trigMgr_mainTriggerLevel, t.level);
    if (t.setsThresholds) {
        immediate()->sendFloat(trigMgr_commAmiLowThreshold, t.low);
        immediate()->sendFloat(trigMgr_commAmiHighThreshold, t.high);
    }
    return true;
}

}  // namespace

void init50_for_mask_autoset(uint32_t mode, float* lowest, float* highest)
{
    TriggerFacade::beginInit50(mode);
    immediate()->sendLong(trigMgr_internalInit50, static_cast<int32_t>(START));
    waitApplied();
    // Waits at most five sleeps of 10 ticks for a triggered status, and not at all without a
    // trigger object. The levels are read after isInit50Complete reports the end of the search.
    for (int32_t sleeps = 0; sleeps < 5 && trigger != nullptr && trigger->getLastStatus() != TriggerFacade::TRIGtriggered;
         ++sleeps)
        taskDelay(10);
    while (TriggerFacade::isInit50Complete() == 0)
        taskDelay(2);
    *lowest = TriggerFacade::getMinTriggerLevel();
    *highest = TriggerFacade::getMaxTriggerLevel();
}

void centerVerticallyWfmForMasks(int32_t ch, uint32_t T, bool offsettable, const float* lowestOffsets,
                                 const float* highestOffsets)
{
    // Divisions by which a limit that seems cut off is moved outwards. Integer halving makes the
    // steps 4, 2, 1 and then 0, so repeated widening dies out.
    int32_t up = 4, down = 4;
    float V = gainNow(ch);
    // A pass measures the signal's limits with the trigger system, sets a scale that spreads them
    // over six divisions and centres their middle. Another pass follows while the limits are
    // doubtful, six at the most.
    for (int32_t pass = 1; pass <= 6; ++pass) {
        float lo = 0.0f, hi = 0.0f;
        init50_for_mask_autoset(T, &lo, &hi);
        bool again = false;
        // Crossed limits are swapped and stretched: lo = 1 and hi = -1 become -1.5 and 1.5.
        if (hi < lo) {
            const float oldLo = lo, oldHi = hi;
            lo = oldHi * 1.5f;
            hi = oldLo * 1.5f;
        } else if (hi == lo) {
            // Equal limits are pulled apart so that the scale computed below is not zero: 2 V
            // becomes 1.33 to 3 V, -2 V becomes -3 to -1.33 V, and 0 V becomes -1 to 1 V.
            if (lo < 0.0f) {
                lo *= 1.5f;
                hi /= 1.5f;
            } else if (lo > 0.0f) {
                hi *= 1.5f;
                lo /= 1.5f;
            } else {
                lo = -1.0f;
                hi = 1.0f;
            }
        }
        const float P = dirtyFloatAt(signalPathMgr_position, ch);
        const float O = dirtyFloatAt(signalPathMgr_offsetReq, ch);
        // Turns the limit into divisions from the screen centre. At 0.5 V a division with no
        // offset or position, 2 V sits at 4, which is past 3.8, so the first widening raises hi by
        // 4 * 0.5 to 4 V and the signal is measured again.
        if ((hi - O) / V + P >= 3.8f) {
            hi += up * V;
            up /= 2;
            again = true;
        }
        if ((lo - O) / V + P <= -3.8f) {
            lo -= down * V;
            down /= 2;
            again = true;
        }
        // A signal under 1.5 divisions high gets a scale below a quarter of the present one, so it
        // is worth measuring again at that finer scale.
        if ((hi - lo) / V < 1.5f)
            again = true;
        requestGain(ch, (hi - lo) / 6.0f);
        waitApplied();
        V = gainNow(ch);
        const float M = (hi + lo) / 2.0f;
        // The position that centres the middle without any offset: 3 V at 0.5 V a division needs
        // -6, which is outside the 5 divisions allowed, so the offset is used instead.
        float p = -M / V;
        float offsetNow = 0.0f;
        if (std::fabs(p) > 5.0f || offsettable) {
            requestPosition(ch, 0.0f);
            requestOffset(ch, M);
            waitApplied();
            offsetNow = dirtyFloatAt(signalPathMgr_offsetReq, ch);
            // The offset read back fell short of the request by more than 1 percent, so the
            // position makes up the rest: wanted 10 V, got 8 V, at 0.5 V a division gives -4.
            if ((offsetNow != 0.0f && M / offsetNow > 1.01f) || (offsetNow == 0.0f && M != 0.0f)) {
                p = -(M - offsetNow) / V;
                // A remainder beyond 5 divisions is brought into range by doubling the scale, at
                // most five times. The offset is requested again at each new scale, and a scale
                // that no longer changes ends the loop.
                for (int32_t i = 0; i < 5 && std::fabs(p) > 5.0f; ++i) {
                    const float before = V;
                    requestGain(ch, 2.0f * V);
                    waitApplied();
                    V = gainNow(ch);
                    requestOffset(ch, M);
                    waitApplied();
                    offsetNow = dirtyFloatAt(signalPathMgr_offsetReq, ch);
                    p = -(M - offsetNow) / V;
                    if (V == before)
                        break;
                }
                requestPosition(ch, p);
                waitApplied();
            }
        } else {
            requestPosition(ch, p);
            requestOffset(ch, 0.0f);
            waitApplied();
        }
        // With an offsettable probe, a middle still more than 0.2 divisions from 0 V asks for
        // another pass, provided the offset lies strictly between the probe's limits.
        if (offsettable && offsetNow > lowestOffsets[ch] && offsetNow < highestOffsets[ch] &&
            std::fabs((lo + hi) / 2.0f) / V > 0.2f)
            again = true;
        if (!again)
            break;
    }
}

namespace {

// Step 6 of the mask autoset: the acquisition into copy; false when the record
// cannot be analysed.
int32_t acquired = 0, refused = 0, timedOut = 0;

void acquireInto(int32_t ch, WfmFacade* copy, bool recordMode)
{
    // The counters start afresh for each acquisition and are copied into lastRun afterwards.
    acquired = refused = timedOut = 0;
    const UINT64 start = timetag();
    auto elapsed = [&] { return tagdelta(start, timetag()); };
    for (;;) {
        // A timeout ends the acquisition at once, whereas a refused frame is retried until the
        // time limit passes.
        if (calAcqTrigger() == -1) {
            ++timedOut;
            break;
        }
        prepareToMove();
        // The check comes before the move, so a refused frame does not reach the copy.
        if (frameFailed(0) == 1) {
            ++refused;
            if (elapsed() <= 10.0)
                continue;
            break;
        }
        moveAcqToSlot(ch, copy);
        ++acquired;
        if (elapsed() > 10.0)
            break;
        // A record is finished when its sequence is complete, a hit array when the channel has at
        // least 16000 samples. The caller must clear the flag or the count beforehand, or the loop
        // would end on an old value.
        if (recordMode ? acqSetup.sequenceComplete != 0 : zizIRSampleCnt[ch] > 15999)
            break;
    }
}

// Step 11: the horizontal reference, wrapped into the record by the pattern's period.
double horizontalReference(double now, double H)
{
    // The reference is a percentage of a screen ten divisions wide, so a correction of two
    // divisions moves 50 to 30.
    double x = now - 10.0 * autosetResults[2] / H;
    const double step = 10.0 * autosetResults[4] / H;
    // The test on step also protects the loops: with a period of zero they would not end, so the
    // reference is then left unwrapped. A period of three divisions is a step of 30 and takes -10
    // to 20.
    if (step > 0.0) {
        while (x < 0.0)
            x += step;
        while (x > 100.0)
            x -= step;
    }
    return x;
}

}  // namespace

// Figures of the latest run, filled by stanMaskAutosetGatherData and kept for the shell command
// below.
MaskAutosetRun lastRun;

int maskAutosetShow()
{
    std::printf("mask %d: H %g V %g E %g, data %d..%d (%u hits), %d passes, result %d\n", lastRun.mask, lastRun.H,
                lastRun.V, lastRun.E, lastRun.minimum, lastRun.maximum, lastRun.hits, lastRun.passes, lastRun.result);
    std::printf("acquisitions %d moved, %d refused, %d timed out\n", lastRun.acquired, lastRun.refused,
                lastRun.timedOut);
    std::printf("top %g V, base %g V\n", lastRun.top, lastRun.base);
    std::printf("results %g %g %g %g %g\n", lastRun.results[0], lastRun.results[1], lastRun.results[2],
                lastRun.results[3], lastRun.results[4]);
    return lastRun.result;
}
SHELL_FUNC(maskAutosetShow);

// Computes the preset without sending anything. It answers with one level, with two thresholds, or
// with neither flag set, which means the trigger levels stay as they are; false means there is no
// preset for the code.
bool maskPresetTrigger(int32_t mask, uint32_t trigType, uint32_t commCode, uint32_t pulseForm, PresetTrigger* out)
{
    *out = PresetTrigger{};
    const float f24 = maskF(mask, stanFieldYMin), f25 = maskF(mask, stanFieldYMax);
    switch (trigType) {
    case TRIGedge:
        out->setsLevel = true;
        out->level = (f24 + f25) * 0.5f;
        return true;
    case TRIGlogic:
    case TRIGvideoType:
    case TRIGpulse:
        return true;
    case TRIGcomm:
    case TRIGserial:
        break;
    default:
        SYS_ASSERT(!"trigger type with a preset");
    }
    const float amplitude = maskF(mask, stanFieldAmplitude);
    switch (commCode) {
    case MASKcodeAMI:
    case MASKcodeB3ZS:
    case MASKcodeHDB3:
    case MASKcodeB8ZS:
    case MASKcodeB6ZS:
        // The eye diagram form triggers on one level at half the amplitude. The other forms need a
        // threshold for each polarity: an amplitude of 2 V gives -1 V and 1 V.
        if (pulseForm == TRIGeyeDiagram) {
            out->setsLevel = true;
            out->level = 0.5f * amplitude;
        } else {
            out->setsThresholds = true;
            out->low = -0.5f * amplitude;
            out->high = 0.5f * amplitude;
        }
        return true;
    case MASKcodeCMI:
    case MASKcodeNRZ:
        out->setsLevel = true;
        out->level = (f24 + f25) * 0.5f;
        return true;
    case MASKcodeMLT3:
        out->setsLevel = true;
        // Three quarters of the way up the Y range, between its middle and its top: -1 to 1 V
        // gives 0.5 V.
        out->level = f24 + 0.75f * (f25 - f24);
        return true;
    default:
        // Manchester and any code the preset has no level for: a setting the user
        // can make, so no usable signal rather than a fault.
        return false;
    }
}

double maskAutosetWrapReference(double now, double correction, double period, double H)
{
    // Overwrites results 2 and 4 of the last autoset, because horizontalReference takes its
    // correction and period from there.
    autosetResults[2] = correction;
    autosetResults[4] = period;
    return horizontalReference(now, H);
}

void stanMaskAutosetGatherData(int32_t ch, uint32_t offsettableMask, const float* lowestOffsets,
                               const float* highestOffsets)
{
    SYS_ASSERT(ch >= 0 && ch < 4);
    const int32_t mask = maskEnumIdForAutoset;
    const bool offsettable = (offsettableMask >> ch & 1u) != 0;
    const uint8_t type = maskType(mask);
    const bool recordMode = maskField<uint8_t>(mask, stanFieldTiming) != 0;
    // These types start from the mask's own scale and offset; the others have the signal measured
    // and centred first.
    const bool preset = type == 1 || type == 3;

    // The result starts as no signal, so the early return below also leaves a true report for the
    // shell.
    lastRun = MaskAutosetRun{};
    lastRun.mask = mask;
    lastRun.result = MASK_AUTOSET_NO_SIGNAL;
    openImmediateQ();
    // The delay mode decides which parameter holds the reference. The choice is kept, so the
    // correction at the end goes to the parameter set here.
    const uint32_t hrParam =
        dbCheckPoint->getEnum(tposMgr_mainDelayMode, dbErrorAssert, 0) == ON ? tposMgr_mainDelayHRef : tposMgr_mainHRef;
    // The preset is a fraction and the reference a percentage: 0.5 becomes 50.
    immediate()->sendDouble(hrParam, dbDirty->getFloat(maskPre_horzPosition, dbErrorAssert, 0.5f) * 100.0);

    const uint32_t T = dbCheckPoint->getEnum(maskAutoset_trigger, dbErrorAssert, 0);
    const uint32_t trigType = dbCheckPoint->getEnum(trigMgr_mainTriggerType, dbErrorAssert, 0);
    const uint32_t sourceParam = sourceParamOf(trigType);
    const uint32_t source = dbCheckPoint->getEnum(sourceParam, dbErrorAssert, 0);
    // The trigger's source is moved to the mask's channel so that the set-up below measures that
    // channel. An edge trigger keeps its source.
    const bool sourceMoved = trigType != TRIGedge && source != kChannelSources[ch];
    if (sourceMoved) {
        immediate()->sendLong(sourceParam, static_cast<int32_t>(kChannelSources[ch]));
        waitApplied();
    }

    bool failed = false;
    if (preset) {
        requestGain(ch, maskF(mask, stanFieldVertScale));
        // The mask's offset is realised as position alone: 1 V at 0.5 V a division puts the trace
        // 2 divisions down.
        requestPosition(ch, -(maskF(mask, stanFieldVertOffset) / maskF(mask, stanFieldVertScale)));
        requestOffset(ch, 0.0f);
        if (T == ON && !presetTrigger(mask, trigType))
            failed = true;
        waitApplied();
    } else {
        centerVerticallyWfmForMasks(ch, T, offsettable, lowestOffsets, highestOffsets);
    }
    // For a hit array the user's source is put back before acquiring. The trigger levels found so
    // far belong to the mask's channel, so they are searched again on the restored source.
    if (!recordMode && sourceMoved) {
        immediate()->sendLong(sourceParam, static_cast<int32_t>(source));
        waitApplied();
        if (!preset && T == ON) {
            float lo = 0.0f, hi = 0.0f;
            init50_for_mask_autoset(ON, &lo, &hi);
        }
    }
    WfmFacade* const own = acqLocalWfmHeader[ch].header;
    SYS_ASSERT(own != nullptr);
    // An eye mask reads the channel's hit array. A set-up recalled while the
    // autoset runs can take the acquisitions out of the waveform database: the
    // channel then keeps a record header, with no levels to read, so there is no
    // usable signal rather than a fault.
    if (!recordMode && wfmGetNumberOfImplicitDimensions(own) < 2)
        failed = true;
    // Leaves before any buffer or header copy exists, so closing the batch is the one thing to
    // clean up.
    if (failed) {
        ErrorReporterPtr->addError(MASK_AUTOSET_NO_SIGNAL_ERROR);
        closeImmediateQ();
        return;
    }

    // The acquisition is moved through a duplicate header whose curve pointers are set to a
    // private buffer, both released at the end.
    WfmFacade* const copy = wfmHdrDuplicate(own);
    SYS_ASSERT(copy != nullptr);
    // The engine is switched off while this task runs acquisitions itself; the old setting is
    // restored as soon as they end.
    const int32_t savedEngine = use_acq_engine;
    use_acq_engine = 0;
    acqSetup.accumResetRequest = 1;
    void* buffer = nullptr;
    if (recordMode) {
        acqSetup.sequenceComplete = 0;
        // The data offset is copied before the size is asked for, and the same offset later finds
        // the first code in the buffer.
        wfmSetCurveDataOffsetInBytes(copy, wfmGetCurveDataOffsetInBytes(own));
        const uint32_t size = wfmGetSizeOfCurveBufferToAllocateInBytes(copy);
        wfmMemAlloc(size, &buffer);
        SYS_ASSERT(buffer != NULL);
        wfmSetAllCurveBufferPtrs(copy, buffer, size);
        acquireInto(ch, copy, true);
        acqSetup.sequenceComplete = 0;
    } else {
        if (trigger != nullptr && trigger->getSourceType() == TRIGrecovered)
            taskDelay(240);
        wfmMemAlloc(HIT_ARRAY_BYTES, &buffer);
        SYS_ASSERT(buffer != NULL);
        // The analysis sums whole columns and levels, so cells without a hit must read as zero.
        std::memset(buffer, 0, HIT_ARRAY_BYTES);
        // Makes the buffer visible to the histogram code, which reads the hit array through this
        // global.
        Wfm2dArrayPtr = static_cast<uint64_t*>(buffer);
        wfmSetAllCurveBufferPtrs(copy, buffer, HIT_ARRAY_BYTES);
        zizIRSampleCnt[ch] = 0;
        acquireInto(ch, copy, false);
    }
    use_acq_engine = savedEngine;

    const double H = wfmGetImplicitDimensionUserViewScale(copy, 0, 0);
    // A record's scale is its explicit dimension's; the hit array's levels are its
    // second implicit dimension.
    double V = recordMode ? wfmGetExplicitDimensionUserViewScale(copy, 0, 0) : wfmGetImplicitDimensionUserViewScale(copy, 1, 0);
    int16_t* record = nullptr;
    if (recordMode) {
        record = reinterpret_cast<int16_t*>(static_cast<uint8_t*>(buffer) + wfmGetCurveDataOffsetInBytes(copy));
        // A length the analysis cannot reduce to its 500 points is a setting the
        // user chose, not a fault of ours: no usable signal.
        if (compressRecord(record, wfmGetRecordLength(copy)) != 0)
            failed = true;
    }
    const float P = dirtyFloatAt(signalPathMgr_position, ch);
    const float O = dirtyFloatAt(signalPathMgr_offsetReq, ch);
    // Volts at the screen centre: offset 1 V and position -2 at 0.5 V a division give 2 V.
    const double E = O - P * V;

    lastRun.acquired = acquired;
    lastRun.refused = refused;
    lastRun.timedOut = timedOut;
    lastRun.H = H;
    lastRun.V = V;
    lastRun.E = E;
    // The summary is taken before the analysis, which may blank points of the record or clear
    // levels of the hit array.
    if (record != nullptr) {
        wfm_data_max_min(record, &lastRun.maximum, &lastRun.minimum);
    } else {
        uint32_t levels[HIST_LEVELS];
        meas_histo_use_2dspectra(levels, HIST_LEVELS - 1, 0, 0, HIT_COLUMNS - 1, HISTO_VERTICAL, 0);
        HistoExtent e{};
        statware_min_max(levels, HIST_LEVELS, &e);
        lastRun.minimum = e.low;
        lastRun.maximum = e.high;
        for (uint32_t n : levels)
            lastRun.hits += n;
    }
    int16_t r = MASK_AUTOSET_NO_SIGNAL;
    bool haveScale = false;
    double R0 = 0.0;
    int32_t passes = 0;
    if (!failed) {
        // The fresh code selects the full analysis. A negative answer is handed back as the next
        // code, so the following pass continues from the stored levels instead of analysing again.
        int16_t C = MASK_AUTOSET_FRESH;
        do {
            ++passes;
            // H is also passed as the final time per division, so the ratio of the two is 1 and
            // the time base stays as it is.
            r = stanMaskAutoset(C, mask, record, H, V, E, H);
            C = r;
            if (r == MASK_AUTOSET_NO_SIGNAL)
                break;
            R0 = stanMaskAutosetResults(0);
            haveScale = true;
            if (preset) {
                V = R0;
            } else {
                // V must be the scale now in effect, because the next pass converts the base row
                // to volts with the ratio of result 0 to V.
                requestGain(ch, static_cast<float>(R0));
                waitApplied();
                V = gainNow(ch);
            }
        } while (r < 0);
    }
    // Only a scale an analysis gave goes to the mask's preset: a first analysis that
    // found nothing leaves it as it is.
    if (!preset && haveScale && dbCheckPoint->getEnum(maskAutoset_vertScale, dbErrorAssert, 0) == ON)
        immediate()->sendFloat(maskPre_vertScale, static_cast<float>(R0));

    lastRun.result = r;
    lastRun.top = maskTopLevel;
    lastRun.base = maskBaseLevel;
    lastRun.passes = passes;
    for (int32_t i = 0; i < 5; ++i)
        lastRun.results[i] = autosetResults[i];
    if (r == MASK_AUTOSET_NO_SIGNAL) {
        ErrorReporterPtr->addError(MASK_AUTOSET_NO_SIGNAL_ERROR);
    } else {
        immediate()->sendDouble(hrParam, horizontalReference(dbDirty->getDouble(hrParam, dbErrorAssert, 50.0), H));
        const float R1 = static_cast<float>(stanMaskAutosetResults(1));
        float v = static_cast<float>(V);
        // Result 1 is used as the volts wanted at the screen centre. As in
        // centerVerticallyWfmForMasks, position alone does it within 5 divisions, and otherwise
        // the offset is tried first.
        float p = -R1 / v;
        if (std::fabs(p) > 5.0f || offsettable) {
            requestPosition(ch, 0.0f);
            requestOffset(ch, R1);
            waitApplied();
            float o = dirtyFloatAt(signalPathMgr_offsetReq, ch);
            // This final placement tolerates a shortfall of 0.1 percent, tighter than the 1
            // percent of the coarse centring; the position covers what is missing.
            if ((o != 0.0f && R1 / o > 1.001f) || (o == 0.0f && R1 != 0.0f)) {
                p = -(R1 - o) / v;
                // The scale grows in steps of 1.5, seven at most, until the remainder fits in 5
                // divisions. Smaller steps than the coarse doubling keep the scale nearer to the
                // fitted one.
                for (int32_t i = 0; i < 7 && std::fabs(p) > 5.0f; ++i) {
                    const float before = v;
                    requestGain(ch, v * 1.5f);
                    waitApplied();
                    v = gainNow(ch);
                    requestOffset(ch, R1);
                    waitApplied();
                    o = dirtyFloatAt(signalPathMgr_offsetReq, ch);
                    p = -(R1 - o) / v;
                    if (v == before)
                        break;
                }
                requestPosition(ch, p);
            }
        } else {
            requestPosition(ch, p);
            requestOffset(ch, 0.0f);
        }
    }
    // Ends the batch that still holds the last position and offset requests, on the no-signal path
    // as well.
    closeImmediateQ();

    // record points into this block, so the analysis and its summary must be finished before it is
    // freed.
    wfmMemFree(buffer);
    // The hit array goes with its block: nothing may reach it through the global.
    if (!recordMode)
        Wfm2dArrayPtr = nullptr;
    wfmHdrDelete(copy);
}
