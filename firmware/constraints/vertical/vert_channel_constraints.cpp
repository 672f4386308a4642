// The channels' reports (overload, probe problems, probe calibration, probe
// changes, AC coupling into 50 ohms) and the user-interface pseudo parameters.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/conversions/trigger_member_mask.h"
#include "constraints/conversions/vert_bandwidth.h"
#include "constraints/pseudo_set_relative.h"
#include "constraints/vertical/vert_constraints.h"
#include "constraints/vertical/vert_ids.h"
#include "diagnostics/err_sys_flags.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/pseudo_func_manager.h"
#include "vertical/vclut.h"
#include "vertical/vert_lut_source.h"

using namespace vertid;

namespace {

constexpr int32_t MAXACQWFM = 4;
constexpr int32_t kResultReported = 0x100;

const uint32_t errChOverloads[MAXACQWFM] = {4, 10, 16, 22};
const uint32_t errProbeDispositions[MAXACQWFM] = {5, 11, 17, 23};
const uint32_t errBadCascadeErrors[MAXACQWFM] = {7, 13, 19, 25};
const uint32_t errProbeROMreadErrors[MAXACQWFM] = {8, 14, 20, 26};
const uint32_t errInvalidProbeErrors[MAXACQWFM] = {9, 15, 21, 27};
constexpr uint32_t kErrProbeCalNeedsSpc = 70;
constexpr uint32_t kErrProbeChange = 71;
constexpr uint32_t kErrOpticalFilterOff = 83;
constexpr uint32_t kErrAc50 = 96;

constexpr float kPositionCoarseStep = 0.06f;
constexpr float kPositionFineStep = 0.02f;
constexpr float kAcqPositionLimit = 5.0f;
constexpr double kOffsetStepsPerDivision = 50.0;
constexpr int32_t kOffsetCoarseSteps = 10;

template <typename T>
T* arr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

void report(uint32_t errorId) { ErrorReporterPtr->addError(errorId); }

// The element of the pseudo parameter being evaluated; -1 when it is not a channel.
int32_t pseudoChannel()
{
    const int32_t e = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem();
    return 0 <= e && e < MAXACQWFM ? e : -1;
}

// The elements (channels) of the notices.
uint32_t noticedChannels(void** args)
{
    return triggerMemberMask(cfNotices(args), cfNoticeCount(args)) & ((1u << MAXACQWFM) - 1);
}

}  // namespace

// Output: the overload flags.
int32_t vertChannelOverload(int32_t, void** args)
{
    auto* overload = arr<uint32_t>(args, 2);
    const uint32_t channels = noticedChannels(args);
    int32_t result = 0;
    for (int32_t c = 0; c < MAXACQWFM; ++c) {
        if ((channels & (1u << c)) == 0 || overload[c] != ON)
            continue;
        if (!ErrSysIgnoreNotifiers)
            report(errChOverloads[c]);
        overload[c] = OFF;
        result = kResultReported;
    }
    return result;
}

// Output: the probe problem states.
int32_t vertProbeAttachProblem(int32_t, void** args)
{
    auto* problem = arr<uint32_t>(args, 2);
    const uint32_t channels = noticedChannels(args);
    int32_t result = 0;
    for (int32_t c = 0; c < MAXACQWFM; ++c) {
        if ((channels & (1u << c)) == 0)
            continue;
        switch (problem[c]) {
        case OFF: continue;
        case PROBEromReadError: report(errProbeROMreadErrors[c]); break;
        case PROBEunsupportable: report(errInvalidProbeErrors[c]); break;
        case PROBEbadCascade: report(errBadCascadeErrors[c]); break;
        default: SYS_ASSERT(0); continue;
        }
        problem[c] = OFF;
        result = kResultReported;
    }
    return result;
}

// Input: the calibration-data dispositions.
int32_t vertProbeCalDisposition(int32_t, void** args)
{
    const uint32_t* disposition = arr<uint32_t>(args, 2);
    const uint32_t channels = noticedChannels(args);
    int32_t result = 0;
    for (int32_t c = 0; c < MAXACQWFM; ++c)
        if ((channels & (1u << c)) != 0 && disposition[c] == PROBEask) {
            report(errProbeDispositions[c]);
            result = kResultReported;
        }
    return result;
}

// Outputs: probe-calibration states, calibration-running flags, set-up selection.
// Input: the signal-path compensation status.
int32_t vertProbeCalibrate(int32_t, void** args)
{
    // One channel at a time; a client's batch for two channels is refused instead
    // of stopping the transaction task.
    if (cfNoticeCount(args) != 1)
        return 1;
    const int32_t c = cfNotices(args)[0].elem;
    if (c < 0 || c >= MAXACQWFM)
        return 1;
    auto* state = arr<uint32_t>(args, 2);
    auto* running = arr<uint32_t>(args, 3);
    auto& setupSelection = *arr<uint32_t>(args, 4);
    const uint32_t spcStatus = *arr<uint32_t>(args, 5);
    if (state[c] != START) {
        running[c] = OFF;
        return 0;
    }
    if (spcStatus == CALpass) {
        running[c] = ON;
        setupSelection = SETUPspc;
        return 0;
    }
    state[c] = DONE;
    report(kErrProbeCalNeedsSpc);
    return kResultReported;
}

// Outputs: the two optical-receiver flags, optical filtering. Inputs: standard
// mask selected for autoset, optical receiver ready.
int32_t vertProbeChange(int32_t, void** args)
{
    auto& rcvrAttached = *arr<uint32_t>(args, 2);
    auto& rcvrUsable = *arr<uint32_t>(args, 3);
    auto& filtering = *arr<uint32_t>(args, 4);
    const uint32_t stdMaskSelected = *arr<uint32_t>(args, 5);
    const uint32_t rcvrReady = *arr<uint32_t>(args, 6);
    int32_t result = 0;
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (notices[i].elem != 0) {
            report(kErrProbeChange);
            result = kResultReported;
            continue;
        }
        if (!loopbackAttachedToCh1()) {
            rcvrAttached = rcvrUsable = DBMSfalse;
            if (filtering == ON) {
                filtering = OFF;
                report(kErrOpticalFilterOff);
                result = kResultReported;
            }
        } else {
            rcvrAttached = DBMStrue;
            if (stdMaskSelected == ON && rcvrReady == ON)
                rcvrUsable = DBMStrue;
        }
    }
    return result;
}

// Output: the AC-into-50-ohm state.
int32_t vertWarnIfAc50(int32_t, void** args)
{
    auto& state = *arr<uint32_t>(args, 2);
    if (state != AC50on)
        return 0;
    report(kErrAc50);
    state = AC50off;
    return kResultReported;
}

// Force flags of the pseudo parameters' elements.
int32_t vertNotifyPseudos(int32_t, void** args)
{
    auto* force = arr<int32_t>(args, 2);
    const uint32_t channels = noticedChannels(args);
    for (int32_t c = 0; c < MAXACQWFM; ++c)
        if (channels & (1u << c))
            force[c] = -9;
    return 0;
}

// Output: acquisition positions. Inputs: positions, gains, acquisition gains; the
// acquisition position is position x gain / acquisition gain, within +-5 divisions.
int32_t vertSetAcqPosition(int32_t, void** args)
{
    auto* acqPosition = arr<float>(args, 2);
    const float* a = arr<float>(args, 3);
    const float* b = arr<float>(args, 4);
    const float* d = arr<float>(args, 5);
    const uint32_t channels = noticedChannels(args);
    for (int32_t c = 0; c < MAXACQWFM; ++c) {
        if ((channels & (1u << c)) == 0 || d[c] == 0.0f)
            continue;
        acqPosition[c] = std::clamp(a[c] * b[c] / d[c], -kAcqPositionLimit, kAcqPositionLimit);
    }
    return 0;
}

int32_t vertProbeSettings(int32_t, void**) { return 0; }
int32_t vertUIBandwidthChange(int32_t, void**) { return 0; }

// Output: the pseudo's value. Inputs: the limited flags and the bandwidths.
int32_t vertUIbandwidthGetPseudo(int32_t, void** args)
{
    const int32_t e = pseudoChannel();
    if (e < 0)
        return 1;
    const uint32_t* limited = arr<uint32_t>(args, 1);
    const float* bandwidth = arr<float>(args, 2);
    *arr<uint32_t>(args, 0) = limited[e] == DBMStrue ? vertEnumForFloatBW(bandwidth[e]) : VERTbwFull;
    return 0;
}

// Output: the requested bandwidths. Input: the written enumerator.
int32_t vertUIbandwidthSetPseudo(int32_t, void** args)
{
    const int32_t e = pseudoChannel();
    if (e < 0 || cfRefuseRelativeStep() != 0)
        return 1;
    const uint32_t written = *arr<uint32_t>(args, 1);
    arr<float>(args, 0)[e] = written == VERTbwFull ? 1e12f : vertFloatForEnumBW(written);
    return 0;
}

// Output: the pseudo's value. Input: the attenuations.
int32_t vertExternalAttendBGetPseudo(int32_t, void** args)
{
    const int32_t e = pseudoChannel();
    if (e < 0)
        return 1;
    *arr<float>(args, 0) = static_cast<float>(20.0 * std::log10(std::fabs(arr<float>(args, 1)[e])));
    return 0;
}

// Output: the attenuations. Input: the written value in dB.
int32_t vertExternalAttendBSetPseudo(int32_t, void** args)
{
    const int32_t e = pseudoChannel();
    if (e < 0)
        return 1;
    float* atten = arr<float>(args, 0);
    const double current = 20.0 * std::log10(std::fabs(atten[e]));
    const int32_t clicks = static_cast<int16_t>(DBMS_PSEUDO_SETREL_CLICKS);
    double dB;
    double step;
    switch (cfPendingStep()) {
    case cfStepDirect:
        dB = *arr<float>(args, 1);
        step = 0.1;
        break;
    case cfStepCoarse:
        dB = current + clicks * 1.0;
        step = 1.0;
        break;
    case cfStepFine:
        dB = current + clicks * 0.1;
        step = 0.1;
        break;
    default: return 1;
    }
    dB = std::floor(dB / step + 0.5) * step;
    atten[e] = static_cast<float>(std::pow(10.0, dB / 20.0));
    return 0;
}

// Output: the pseudo's value. Input: the requested offsets.
int32_t vertOffsetReqGetPseudo(int32_t, void** args)
{
    const int32_t e = pseudoChannel();
    if (e < 0)
        return 1;
    *arr<float>(args, 0) = arr<float>(args, 1)[e];
    return 0;
}

// Output: the requested offsets. Inputs: the written value, the offset look-up
// tables, the attenuations, the wavelength, the gains (volts per division), the
// minimum requested offset of each element, then the maximum of each.
int32_t vertOffsetReqSetPseudo(int32_t, void** args)
{
    const int32_t e = pseudoChannel();
    if (e < 0)
        return 1;
    float* offset = arr<float>(args, 0);
    const int32_t clicks = static_cast<int16_t>(DBMS_PSEUDO_SETREL_CLICKS);
    const CfStepKind kind = cfPendingStep();
    if (kind == cfStepDirect) {
        float value = *arr<float>(args, 1);
        const VCLUT limits(arr<int64_t>(args, 2)[e]);
        if (limits.length() > 2) {
            const float s = arr<float>(args, 3)[e] * getWavelengthMultiplier(*arr<uint32_t>(args, 4), e);
            if (std::fabs(value) < limits[2].realValue() * s)
                value = 0.0f;
        }
        offset[e] = value;
        return 0;
    }
    if (kind == cfStepUnhandled)
        return 1;
    const double step = arr<float>(args, 5)[e] / kOffsetStepsPerDivision;
    if (!(step > 0.0))
        return 1;
    const int32_t steps = kind == cfStepCoarse ? clicks * kOffsetCoarseSteps : clicks;
    const double minimum = *arr<float>(args, 6 + e);
    const double maximum = *arr<float>(args, 6 + MAXACQWFM + e);
    const double moved = (std::round(offset[e] / step) + steps) * step;
    offset[e] = static_cast<float>(std::clamp(moved, minimum, maximum));
    return 0;
}

// Output: the positions. Input: the written value.
int32_t vertPositionSetPsd(int32_t, void** args)
{
    const int32_t e = pseudoChannel();
    if (e < 0)
        return 1;
    float* position = arr<float>(args, 0);
    int32_t clicks = static_cast<int16_t>(DBMS_PSEUDO_SETREL_CLICKS);
    switch (cfPendingStep()) {
    case cfStepDirect: position[e] = *arr<float>(args, 1); return 0;
    case cfStepCoarse:
        // A short burst of the knob is one step.
        if (clicks >= -4 && clicks <= -1)
            clicks = -1;
        else if (clicks >= 1 && clicks <= 4)
            clicks = 1;
        position[e] += clicks * kPositionCoarseStep;
        return 0;
    case cfStepFine: position[e] += clicks * kPositionFineStep; return 0;
    default: return 1;
    }
}

// Outputs: seven vertical parameters' records (their units), the channels' units
// strings. Inputs: the probes' units, the channels' own units. Force flags: two per
// channel.
int32_t vertUnits(int32_t, void** args)
{
    constexpr int kRecords = 7;
    auto* unitsText = arr<dbmsNString>(args, 2 + kRecords);
    const auto* probeUnits = arr<dbmsNString>(args, 3 + kRecords);
    const auto* ownUnits = arr<dbmsNString>(args, 4 + kRecords);
    auto* force1 = arr<int32_t>(args, 5 + kRecords);
    auto* force2 = arr<int32_t>(args, 6 + kRecords);
    const uint32_t channels = noticedChannels(args);
    for (int32_t c = 0; c < MAXACQWFM; ++c) {
        if ((channels & (1u << c)) == 0)
            continue;
        const dbmsNString& probe = probeUnits[c];
        const bool none = probe.numChars == 4 && std::memcmp(probe.chars, "None", 4) == 0;
        const dbmsNString& source = none ? ownUnits[c] : probe;
        char text[DBMS_UNITS_LEN + 1] = {};
        const int32_t n = std::clamp<int32_t>(source.numChars, 0, DBMS_UNITS_LEN);
        std::memcpy(text, source.chars, static_cast<size_t>(n));
        for (int r = 0; r < kRecords; ++r)
            std::memcpy(arr<dbmsInOutAllArrayDataType>(args, 2 + r)->values[c].floatData.units, text, sizeof text);
        unitsText[c].fillWith(text);
        force1[c] = force2[c] = -9;
    }
    return 0;
}
