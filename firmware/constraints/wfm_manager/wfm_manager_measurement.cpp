#include <cmath>
#include <cstdint>
#include <limits>

#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/wfm_manager/wfm_manager_constraints.h"
#include "mathmeas/compiler/meas_rate.h"
#include "mathmeas/compiler/resource_table.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"

namespace {

constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u;
constexpr uint32_t kMeasNone = 0x006D4084u;
constexpr uint32_t kWfmState = 0x003C8070u;         // wfmMgr_state
constexpr uint32_t kWfmLabels = 0x00E8C068u;        // wfmMgr_wfmLabels
constexpr uint32_t kIndicatorImmed = 0x01E3C070u;   // measMgr_indicatorImmed
constexpr uint32_t kIdxToAnnotate = 0x006440D4u;    // measMgr_measIdxToAnnotate
constexpr int kWaveforms = 12, kMathFirst = 4, kRefFirst = 8, kMaths = 4;
constexpr int kMeasSlots = 9;
constexpr int kIndicatorsReset = 21, kIndicatorToggle = 19, kIndicatorNone = 22;

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// Waveform elements [first, last] a wfmMgr_state notice names; false for one
// of another parameter or outside the twelve.
bool waveformsOf(const dbmsParameterChangeNoticeType& n, int* first, int* last)
{
    if (n.paramId != kWfmState || n.elem < -1 || n.elem >= kWaveforms)
        return false;
    *first = n.elem < 0 ? 0 : n.elem;
    *last = n.elem < 0 ? kWaveforms - 1 : n.elem;
    return true;
}

// The math elements (0-3) the notices name, of whichever parameter.
template <typename F>
bool forEachMath(void** args, int elementBase, F f)
{
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t e = notices[i].elem;
        for (int m = 0; m < kMaths; ++m) {
            if (e == -1 || e - elementBase == m)
                f(m);
        }
    }
    return true;
}

}  // namespace

// Outputs: wfmMgr_activationCounters, wfmMgr_activationState (26). Inputs:
// wfmMgr_state (12), wfmMgr_resourceTable, measMgr_displayState (9),
// histogram_state.
int32_t wfmMgrSetRefActivationState(int32_t, void** args)
{
    const int16_t* activation = ptr<const int16_t>(args, 3);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        int first = 0, last = 0;
        if (!waveformsOf(notices[i], &first, &last)) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int e = first < kRefFirst ? kRefFirst : first; e <= last && e < kRefFirst + 4; ++e) {
            if (setRefActivationState(e, activation) != 0)
                return 1;
        }
    }
    return 0;
}

// Outputs: whole records of the enumerations in which a waveform is picked as a
// source (any number). Input, last: wfmMgr_state (12). Each triggering waveform
// is enabled in them when it is ON, grayed out (shown, not reached by the knob)
// otherwise.
int32_t wfmMgrGrayOutStatesSet(int32_t argCount, void** args)
{
    const uint32_t* states = ptr<const uint32_t>(args, argCount - 1);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        int first = 0, last = 0;
        if (!waveformsOf(notices[i], &first, &last)) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int e = first; e <= last; ++e) {
            const uint32_t id = convertIndexToWfmEnum(static_cast<uint32_t>(e));
            const bool on = states[e] == kOn;
            for (int a = 2; a < argCount - 1; ++a) {
                dbmsRWEnumListType* list = ptr<dbmsRWEnumListType>(args, a);
                if (on)
                    list->setEnable(id, true);
                list->setGrayout(id, on);   // the gray bit set is what the knob reaches
            }
        }
    }
    return 0;
}

// Output: wfmMgr_wfmLabels (12). Input: the labels' maximum length.
int32_t wfmMgrWfmLabels(int32_t, void** args)
{
    dbmsNString* labels = ptr<dbmsNString>(args, 2);
    const int32_t maxLength = *ptr<const int32_t>(args, 3);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t e = notices[i].elem;
        if (notices[i].paramId != kWfmLabels || e < -1 || e >= kWaveforms) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        for (int w = e < 0 ? 0 : e; w <= (e < 0 ? kWaveforms - 1 : e); ++w) {
            if (labels[w].numChars > maxLength)
                labels[w].numChars = maxLength < 0 ? 0 : maxLength;
        }
    }
    return 0;
}

// Outputs: measMgr_indicatorImmed, measMgr_measIdxToAnnotate,
// measMgr_indicatorValues (23), measMgr_timeBetweenMeas (9). Inputs: measMgr_type
// (9), measMgr_displayState (9), wfmMgr_activationState (26). Force:
// measMgr_measIdxToAnnotate.
int32_t wfmMeasAnnotationChanged(int32_t, void** args)
{
    uint32_t* immediate = ptr<uint32_t>(args, 2);
    int32_t* annotated = ptr<int32_t>(args, 3);
    double* indicators = ptr<double>(args, 4);
    double* rates = ptr<double>(args, 5);
    const uint32_t* types = ptr<const uint32_t>(args, 6);
    // The annotation the rates follow until now: the committed one.
    const int32_t before = dbCheckPoint->getLong(kIdxToAnnotate, dbErrorAssert, 0);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (notices[i].paramId == kIndicatorImmed) {
            if (*immediate == kOn) {
                *annotated = 0;
                measAnnotationChangedMeasRate(0, before, rates);
            }
            continue;
        }
        if (notices[i].paramId != kIdxToAnnotate) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        if (*annotated != 0)
            *immediate = kOff;
        for (int v = 0; v < kIndicatorsReset; ++v)
            indicators[v] = std::numeric_limits<double>::quiet_NaN();
        indicators[kIndicatorToggle] = 1.0;
        indicators[kIndicatorToggle] = 0.0;
        // A slot outside 0-8 names no measurement.
        const bool none = *annotated < 0 || *annotated >= kMeasSlots || types[*annotated] == kMeasNone;
        indicators[kIndicatorNone] = none || RecallInProgress ? 1.0 : 0.0;
        measAnnotationChangedMeasRate(*annotated, before, rates);
        *ptr<int32_t>(args, 9) = -9;
    }
    return 0;
}

// Output: measMgr_timeBetweenMeas (9). Inputs: wfmMgr_activationState (26),
// measMgr_measIdxToAnnotate, measMgr_statisticMode, wfmMgr_resourceTable.
// Triggers: wfmMgr_state (math elements 4-7 count).
int32_t wfmMeasMathStateChanged(int32_t, void** args)
{
    double* rates = ptr<double>(args, 2);
    const int16_t* states = ptr<const int16_t>(args, 3);
    forEachMath(args, kMathFirst, [&](int m) {
        measMathStateChangedMeasRate(m, states[kMathFirst + m], *ptr<const uint32_t>(args, 5),
                                     *ptr<const int32_t>(args, 4), ptr<const dbmsBlock>(args, 6), states, rates);
    });
    return 0;
}

// As wfmMeasMathStateChanged; triggers: mathWfmMgr_exprMath (4): the measurements
// the new definition reads follow the math's state.
int32_t wfmMeasMthExpressionChanged(int32_t, void** args)
{
    double* rates = ptr<double>(args, 2);
    const int16_t* states = ptr<const int16_t>(args, 3);
    forEachMath(args, 0, [&](int m) {
        measMathStateChangedMeasRate(m, states[kMathFirst + m], *ptr<const uint32_t>(args, 5),
                                     *ptr<const int32_t>(args, 4), ptr<const dbmsBlock>(args, 6), states, rates);
    });
    return 0;
}

// Output: measMgr_timeBetweenMeas (9). Inputs: wfmMgr_activationState (26),
// measMgr_measIdxToAnnotate, measMgr_statisticMode, measMgr_source1 (9),
// wfmMgr_resourceTable.
int32_t wfmMeasStatisticModeChanged(int32_t, void** args)
{
    measStatisticModeChangedMeasRate(*ptr<const uint32_t>(args, 5), ptr<const uint32_t>(args, 6),
                                     *ptr<const int32_t>(args, 4), ptr<const dbmsBlock>(args, 7),
                                     ptr<const int16_t>(args, 3), ptr<double>(args, 2));
    return 0;
}

// Output: diag_updateDiagState. Force: the two diagnostics selections it
// re-evaluates.
int32_t updateDiagState(int32_t, void** args)
{
    uint32_t* state = ptr<uint32_t>(args, 2);
    if (*state == kOn) {
        *ptr<int32_t>(args, 3) = 1;
        *ptr<int32_t>(args, 4) = 1;
        *state = kOff;
    }
    return 0;
}
