// Trigger-level pseudo parameters (the stored level quantised to the source's knob
// step and kept on screen), the video line, mode and standard pseudos, and the
// trigger bars.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/fuzzy_compare.h"
#include "constraints/constraint_support.h"
#include "constraints/conversions/video_format.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/pseudo_set_relative.h"
#include "constraints/trigger/trigger_constraints.h"
#include "constraints/trigger/trigger_ids.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/pseudo_func_manager.h"
#include "platform/sys_log.h"

using namespace trg;

namespace {

constexpr float kAuxLimit = 8.0f;       // volts either way
constexpr float kAuxStep = 0.025f;      // knob step of the auxiliary input
constexpr float kAuxAbsoluteRes = 0.1f; // an absolute auxiliary level
constexpr float kStepPerDiv = 0.02f;    // a knob step is 1/50 division
constexpr float kScreenDivs = 12.0f;    // on-screen range: +-12 divisions about the position

template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

int32_t channelOf(uint32_t source)
{
    switch (source) {
    case WFMch1: return 0;
    case WFMch2: return 1;
    case WFMch3: return 2;
    case WFMch4: return 3;
    }
    return -1;
}

uint32_t thisPseudo() { return DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsId(); }

// The source a level follows: the main trigger type's own source, else the bound one.
// A serial code other than NRZ keeps the bound source: level reads also run in the
// remote and host-link reader tasks, which must never stop on a setting.
uint32_t levelSource(uint32_t bound)
{
    const uint32_t mainType = dbDirty->getEnum(trigMgr_mainTriggerType, dbErrorAssert, 0);
    if (mainType == TRIGcomm)
        return dbDirty->getEnum(trigMgr_commSource, dbErrorAssert, 0);
    if (mainType == TRIGpulse)
        return dbDirty->getEnum(trigMgr_mainPulseSource, dbErrorAssert, 0);
    if (mainType == TRIGserial && dbDirty->getEnum(trigMgr_serialCode, dbErrorAssert, 0) == MASKcodeNRZ)
        return dbDirty->getEnum(trigMgr_serialDataSource, dbErrorAssert, 0);
    return bound;
}

// Nearest integer, halves away from zero; q +- 0.5 within 4 units in the last place
// of an integer counts as that integer.
float nearestStep(float q)
{
    const float t = q >= 0.0f ? q + 0.5f : q - 0.5f;
    const float r = std::nearbyint(t);
    if (fuzzyFloatCompare(t, r) == 0)
        return r;
    return std::trunc(t);
}

// A channel's level as the knob shows it: on the step grid, on screen.
float channelLevel(float level, int32_t ch, const float* scales, const float* positions, const float* offsets)
{
    const float step = scales[ch] * kStepPerDiv;
    float value = step != 0.0f ? nearestStep(level / step) * step : level;
    const float lo = (-kScreenDivs - positions[ch]) * scales[ch] + offsets[ch];
    const float hi = (kScreenDivs - positions[ch]) * scales[ch] + offsets[ch];
    DbmsInterfaceLibPtr->dbmsRoundToRange(&value, lo, hi);
    return value;
}

void probeUnits(int32_t ch, void* units)
{
    // Read whole (a probe's units text can be longer than a units field), then cut.
    char text[DBMS_NSTRING_MAX_CHARS + 1] = "V";
    dbDirty->getStringAt(signalPathMgr_probeUnits, static_cast<uint32_t>(ch), text, sizeof text, dbErrorSilent, "V");
    text[DBMS_UNITS_LEN] = '\0';
    std::memcpy(units, text, DBMS_UNITS_LEN + 1);
}

float auxLevel(float level, float res)
{
    DbmsInterfaceLibPtr->dbmsRoundToRange(&level, -kAuxLimit, kAuxLimit);
    DbmsInterfaceLibPtr->dbmsRoundToRes(&level, res);
    return level;
}

// Arguments of the level reads: value out, units out, stored level, source,
// scales[4], positions[4], offsets[4].
int32_t readLevel(void** args, uint32_t source, bool startWithStored)
{
    float& value = arg<float>(args, 0);
    const float stored = arg<float>(args, 2);
    if (startWithStored)
        value = stored;
    const int32_t ch = channelOf(source);
    SYS_ASSERT(ch >= 0);
    value = channelLevel(stored, ch, static_cast<const float*>(args[4]), static_cast<const float*>(args[5]),
                         static_cast<const float*>(args[6]));
    probeUnits(ch, args[1]);
    return 0;
}

// The pseudo's current value as a knob step starts from it.
float currentPseudoValue(float fallback)
{
    return dbDirty->getFloat(thisPseudo(), dbErrorSilent, fallback);
}

// A channel level written: absolute, a coarse step (10 knob steps, on that grid)
// or a fine one. 1 for an increment kind the knob does not take.
int32_t writeChannelLevel(float& stored, float written, float scale)
{
    const float step = scale * kStepPerDiv;
    switch (cfPendingStep()) {
    case cfStepDirect:
        stored = written;
        return 0;
    case cfStepCoarse: {
        float v = currentPseudoValue(stored) + static_cast<float>(DBMS_PSEUDO_SETREL_CLICKS) * 10.0f * step;
        DbmsInterfaceLibPtr->dbmsRoundToRes(&v, 10.0f * step);
        stored = v;
        return 0;
    }
    case cfStepFine: {
        float v = currentPseudoValue(stored) + static_cast<float>(DBMS_PSEUDO_SETREL_CLICKS) * step;
        DbmsInterfaceLibPtr->dbmsRoundToRes(&v, step);
        stored = v;
        return 0;
    }
    default:
        return 1;
    }
}

// The auxiliary input: absolute values on absoluteRes, knob steps of 0.025 V.
int32_t writeAuxLevel(float& stored, float written, float absoluteRes)
{
    switch (cfPendingStep()) {
    case cfStepDirect:
        stored = auxLevel(written, absoluteRes);
        return 0;
    case cfStepCoarse:
    case cfStepFine:
        stored = auxLevel(currentPseudoValue(stored) + static_cast<float>(DBMS_PSEUDO_SETREL_CLICKS) * kAuxStep,
                          kAuxStep);
        return 0;
    default:
        return 1;
    }
}

int32_t logicChannel(uint32_t pseudoId)
{
    if (pseudoId == trigMgr_UImainLogicCh1Threshold)
        return 0;
    if (pseudoId == trigMgr_UImainLogicCh2Threshold)
        return 1;
    if (pseudoId == trigMgr_UImainLogicCh3Threshold)
        return 2;
    if (pseudoId == trigMgr_UImainLogicCh4Threshold)
        return 3;
    return -1;
}

}  // namespace

int32_t trigMgrUItrigLevGetPsd(int32_t, void** args)
{
    return readLevel(args, levelSource(arg<uint32_t>(args, 3)), false);
}

int32_t trigMgrUItrigLevCommGetPsd(int32_t, void** args)
{
    return readLevel(args, levelSource(arg<uint32_t>(args, 3)), true);
}

int32_t trigMgrUItrigLevEdgeGetPsd(int32_t, void** args)
{
    const uint32_t source = arg<uint32_t>(args, 3);
    const float stored = arg<float>(args, 2);
    if (source == AUXtrigSrc) {
        arg<float>(args, 0) = auxLevel(stored, kAuxStep);
        return 0;
    }
    if (source == LINEtrigSrc) {
        arg<float>(args, 0) = stored;
        return 0;
    }
    return readLevel(args, source, false);
}

int32_t trigMgrUItrigLevLogicGetPsd(int32_t, void** args)
{
    const int32_t ch = logicChannel(thisPseudo());
    SYS_ASSERT(ch >= 0);
    return readLevel(args, WFMch1 + static_cast<uint32_t>(ch) * (WFMch2 - WFMch1), false);
}

// Value out, stored level, source, scales[4], positions[4], offsets[4]: no units.
int32_t trigMgrUIserialClockLevGetPsd(int32_t, void** args)
{
    const uint32_t source = arg<uint32_t>(args, 2);
    const int32_t ch = source == TRIGrecoveredClock ? 0 : channelOf(source);
    SYS_ASSERT(ch >= 0);
    arg<float>(args, 0) = channelLevel(arg<float>(args, 1), ch, static_cast<const float*>(args[3]),
                                       static_cast<const float*>(args[4]), static_cast<const float*>(args[5]));
    return 0;
}

// Stored level out, written value, source, scales[4].
int32_t trigMgrUItrigLevSetPseudo(int32_t, void** args)
{
    float& stored = arg<float>(args, 0);
    const float written = arg<float>(args, 1);
    const float* scales = static_cast<const float*>(args[3]);
    const uint32_t id = thisPseudo();
    const int32_t logic = logicChannel(id);
    if (logic >= 0)
        return writeChannelLevel(stored, written, scales[logic]);
    const uint32_t source = levelSource(arg<uint32_t>(args, 2));
    if (source == AUXtrigSrc) {
        SYS_ASSERT(id == trigMgr_UImainTriggerLevel || id == trigMgr_UIdelayedTriggerLevel);
        return writeAuxLevel(stored, written, kAuxAbsoluteRes);
    }
    if (source == LINEtrigSrc) {
        SYS_ASSERT(id == trigMgr_UImainTriggerLevel);
        return 0;
    }
    const int32_t ch = channelOf(source);
    SYS_ASSERT(ch >= 0);
    return writeChannelLevel(stored, written, scales[ch]);
}

int32_t trigMgrUItrigLevCommSet(int32_t, void** args)
{
    float& stored = arg<float>(args, 0);
    const float written = arg<float>(args, 1);
    const uint32_t source = levelSource(arg<uint32_t>(args, 2));
    if (source == AUXtrigSrc)
        return writeAuxLevel(stored, written, kAuxStep);
    const int32_t ch = channelOf(source);
    SYS_ASSERT(ch >= 0);
    return writeChannelLevel(stored, written, static_cast<const float*>(args[3])[ch]);
}

int32_t trigMgrUIserialClockLevSetPsd(int32_t, void** args)
{
    const uint32_t source = arg<uint32_t>(args, 2);
    const int32_t ch = source == TRIGrecoveredClock ? 0 : channelOf(source);
    SYS_ASSERT(ch >= 0);
    return writeChannelLevel(arg<float>(args, 0), arg<float>(args, 1), static_cast<const float*>(args[3])[ch]);
}

// Line out, stored line, read/write record of the line.
int32_t trigMgrUITrigVidOnLineGetPsd(int32_t, void** args)
{
    const dbmsRWLongType& rec = arg<dbmsRWLongType>(args, 2);
    int32_t line = arg<int32_t>(args, 1);
    DbmsInterfaceLibPtr->dbmsRoundToRes(&line, rec.resolution);
    DbmsInterfaceLibPtr->dbmsRoundToRange(&line, rec.minValue, rec.maxValue);
    arg<int32_t>(args, 0) = line;
    return 0;
}

// Stored line out, read/write record of the pseudo (the written value and the
// range). Steps wrap around the range.
int32_t trigMgrUITrigVidOnLineSetPsd(int32_t, void** args)
{
    int32_t& line = arg<int32_t>(args, 0);
    const dbmsRWLongType& rec = arg<dbmsRWLongType>(args, 1);
    int64_t v;
    switch (cfPendingStep()) {
    case cfStepDirect: line = rec.currentValue; return 0;
    case cfStepCoarse: v = int64_t{line} + 10 * int64_t{DBMS_PSEUDO_SETREL_CLICKS}; break;
    case cfStepFine: v = int64_t{line} + int64_t{DBMS_PSEUDO_SETREL_CLICKS}; break;
    default: return 1;
    }
    const int64_t lo = rec.minValue, hi = rec.maxValue;
    if (hi >= 1 && v > hi)
        v = lo + (v % hi) - 1;
    else if (v < lo)
        v = hi - (lo - v) + 1;
    line = static_cast<int32_t>(v);
    return 0;
}

// Text out, line number, lines per frame, format: NTSC lines as field and line.
int32_t trigMgrVidNTSCGetLine(int32_t, void** args)
{
    if (arg<uint32_t>(args, 3) != TRIGvideoFormatNTSC)
        return 0;
    dbmsNString& text = arg<dbmsNString>(args, 0);
    const int32_t line = arg<int32_t>(args, 1);
    const int32_t half = arg<int32_t>(args, 2) / 2 + 1;
    char buf[DBMS_NSTRING_MAX_CHARS];
    if (line > half)
        std::snprintf(buf, sizeof buf, "%s %ld", "even", static_cast<long>(line - half));
    else
        std::snprintf(buf, sizeof buf, "%s %ld", "odd", static_cast<long>(line));
    text.fillWith(buf);
    return 0;
}

int32_t trigMgrUIModeGetPsd(int32_t, void** args)
{
    arg<uint32_t>(args, 0) = arg<uint32_t>(args, 1);
    return 0;
}

// Copies, and marks the database modified so that the values are saved again.
int32_t trigMgrUIModeSetPsd(int32_t, void** args)
{
    arg<uint32_t>(args, 0) = arg<uint32_t>(args, 1);
    DbmsInterfaceLibPtr->exitStatus = 201;
    return 0;
}

int32_t trigMgrUIcommStandardGetPsd(int32_t, void** args)
{
    arg<uint32_t>(args, 0) = arg<uint32_t>(args, 1);
    return 0;
}

int32_t trigMgrUIcommStandardSetPsd(int32_t, void**) { return 0; }

// Format in, force-notify flag of the NTSC line text.
int32_t trigMgrForceNotifyVidNTSCLine(int32_t, void** args)
{
    if (arg<uint32_t>(args, 2) == TRIGvideoFormatNTSC)
        arg<int32_t>(args, 3) = -9;
    return 0;
}

namespace {

// Outputs of trigMgrTriggerBar in binding order.
enum BarArg {
    barSource1 = 2, barSource2, barSource3, barSource4,
    barLevel1, barLevel2, barLevel3, barLevel4,
    barSecondSource, barSecondLevel,
    // Force-notify flags follow the five inputs.
    barInMainType, barInPulseClass, barInLogicClass, barInCode, barInClock,
    fnMainLevel, fnDelayedLevel, fnLogic1, fnLogic2, fnLogic3, fnLogic4, fnRuntHigh, fnRuntLow,
    fnTransitionHigh, fnTransitionLow, fnSetHoldData, fnSetHoldClock, fnAmiUpper, fnAmiLower, fnSerialClock,
};

float dirtyLevel(uint32_t pseudo) { return dbDirty->getFloat(pseudo, dbErrorAssert, 0.0f); }
uint32_t dirtyEnum(uint32_t id) { return dbDirty->getEnum(id, dbErrorAssert, 0); }

}  // namespace

// Which sources the display marks with trigger bars, and at which levels.
int32_t trigMgrTriggerBar(int32_t, void** args)
{
    auto bar = [&](int i, uint32_t source, uint32_t levelPseudo, int flag) {
        arg<uint32_t>(args, barSource1 + i) = source;
        arg<float>(args, barLevel1 + i) = dirtyLevel(levelPseudo);
        arg<int32_t>(args, flag) = -9;
    };
    auto second = [&](uint32_t source, uint32_t levelPseudo, int flag) {
        arg<uint32_t>(args, barSecondSource) = source;
        arg<float>(args, barSecondLevel) = dirtyLevel(levelPseudo);
        arg<int32_t>(args, flag) = -9;
    };
    auto delayedBar = [&] {
        const uint32_t delayed = dirtyEnum(trigMgr_delayEdgeSource);
        if (dirtyEnum(trigMgr_delayedState) == ON && delayed != AUXtrigSrc)
            second(delayed, trigMgr_UIdelayedTriggerLevel, fnDelayedLevel);
    };
    for (int i = 0; i < 4; ++i)
        arg<uint32_t>(args, barSource1 + i) = OFF;
    arg<uint32_t>(args, barSecondSource) = OFF;

    const uint32_t mainType = arg<uint32_t>(args, barInMainType);
    if (mainType == TRIGvideoType) {
        if (dirtyEnum(trigMgr_videoTriggerOn) == TRIGvideoOnLine)
            bar(0, dirtyEnum(trigMgr_videoSource), trigMgr_UImainTriggerLevel, fnMainLevel);
    } else if (mainType == TRIGedge) {
        const uint32_t source = dirtyEnum(trigMgr_mainEdgeSource);
        if (source != AUXtrigSrc && source != LINEtrigSrc)
            bar(0, source, trigMgr_UImainTriggerLevel, fnMainLevel);
        delayedBar();
    } else if (mainType == TRIGlogic) {
        const uint32_t cls = arg<uint32_t>(args, barInLogicClass);
        if (cls == TRIGsetupHold) {
            bar(0, dirtyEnum(trigMgr_setHoldDataSource), trigMgr_UIsetHoldDataLevel, fnSetHoldData);
            second(dirtyEnum(trigMgr_setHoldClockSource), trigMgr_UIsetHoldClockLevel, fnSetHoldClock);
        } else if (cls == TRIGpattern || cls == TRIGstate) {
            const uint32_t thresholds[4] = {trigMgr_UImainLogicCh1Threshold, trigMgr_UImainLogicCh2Threshold,
                                            trigMgr_UImainLogicCh3Threshold, trigMgr_UImainLogicCh4Threshold};
            const uint32_t channels[4] = {WFMch1, WFMch2, WFMch3, WFMch4};
            for (int i = 0; i < 4; ++i)
                bar(i, channels[i], thresholds[i], fnLogic1 + i);
        } else {
            SYS_syncLogMsg("??? Trigger Bar not handled for mainLogicTriggerClass:  %#lx\n",
                           static_cast<_Vx_usr_arg_t>(cls));
        }
    } else if (mainType == TRIGpulse) {
        const uint32_t cls = arg<uint32_t>(args, barInPulseClass);
        const uint32_t source = dirtyEnum(trigMgr_mainPulseSource);
        if (cls == TRIGglitch || cls == TRIGwidth) {
            bar(0, source, trigMgr_UImainTriggerLevel, fnMainLevel);
            delayedBar();
        } else if (cls == TRIGrunt) {
            bar(0, source, trigMgr_UIruntHighThreshold, fnRuntHigh);
            second(source, trigMgr_UIruntLowThreshold, fnRuntLow);
        } else if (cls == TRIGtransition) {
            bar(0, source, trigMgr_UItransitionHighThreshold, fnTransitionHigh);
            second(source, trigMgr_UItransitionLowThreshold, fnTransitionLow);
        } else if (cls == TRIGtimeout) {
            bar(0, source, trigMgr_UImainTriggerLevel, fnMainLevel);
        } else {
            SYS_syncLogMsg("??? Trigger Bar not handled for mainPulseTriggerClass:  %#lx\n",
                           static_cast<_Vx_usr_arg_t>(cls));
        }
    } else if (mainType == TRIGcomm) {
        const uint32_t source = dirtyEnum(trigMgr_commSource);
        const uint32_t code = arg<uint32_t>(args, barInCode);
        const bool ami = code == MASKcodeAMI || code == MASKcodeB3ZS || code == MASKcodeB6ZS ||
                         code == MASKcodeB8ZS || code == MASKcodeHDB3;
        if (ami && dirtyEnum(trigMgr_UIcommPulseForm) != TRIGeyeDiagram &&
            arg<uint32_t>(args, barInClock) != TRIGclock) {
            bar(0, source, trigMgr_UIcommAmiUpperThreshold, fnAmiUpper);
            second(source, trigMgr_UIcommAmiLowerThreshold, fnAmiLower);
        } else {
            bar(0, source, trigMgr_UImainTriggerLevel, fnMainLevel);
        }
    } else if (mainType == TRIGserial) {
        const uint32_t data = dirtyEnum(trigMgr_serialDataSource);
        bar(0, data, trigMgr_UImainTriggerLevel, fnMainLevel);
        const uint32_t clock = dirtyEnum(trigMgr_serialClockSource);
        if (clock != TRIGrecoveredClock && clock != data)
            second(clock, trigMgr_UIserialClockLevel, fnSerialClock);
    } else {
        SYS_syncLogMsg("??? Trigger Bar not handled for mainTriggerType:  %#lx\n",
                       static_cast<_Vx_usr_arg_t>(mainType));
    }
    return 0;
}
