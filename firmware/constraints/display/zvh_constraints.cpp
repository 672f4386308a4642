// The fast-raster acquisition (Zvh): when it may run, what turns it on and off,
// and the features it switches off when it starts.
#include "constraints/constraint_support.h"
#include "constraints/display/display_constraints.h"
#include "constraints/display/display_ids.h"
#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/resource_table.h"
#include "paramdb/constraint_call/constraint_manager.h"
#include "paramdb/dbms_records.h"

using namespace dsyid;

namespace {

constexpr uint32_t kErrOpticalFiltering = 59;

template <typename T>
T* arg(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

bool modeNeedsRealTime(uint32_t acqMode)
{
    return acqMode == DIGhiRes || acqMode == DIGenvelope || acqMode == DIGaverage || acqMode == DIGwfmDB;
}

// Serial triggers on codes other than these need what the fast raster lacks.
bool commCodeIncompatible(uint32_t triggerType, uint32_t code)
{
    return triggerType == TRIGcomm && code != MASKcodeNRZ && code != MASKcodeMLT3;
}

}  // namespace

// Output: the Zvh-only request. Input: the display format. XYZ needs the fast raster.
// It takes one notice; a client batch that brings more is refused.
int32_t zvhOnlyFeature(int32_t, void** args)
{
    for (int32_t i = 0; i < cfNoticeCount(args); ++i)
        if (cfNotices(args)[i].paramId != dsyMgr_format)
            CF_UNEXPECTED_NOTICE();
    if (cfNoticeCount(args) != 1)
        return 1;
    *arg<uint32_t>(args, 2) = *arg<uint32_t>(args, 3) == DSYxyzFormat ? ON : OFF;
    return 0;
}

// Output: the incompatibility flag. Inputs: 1 acquisition mode, 2 fast frame,
// 3 repetitive sampling, 4 stop-after, 5 (not read), 6 activation flags, 7 and 8
// states, 9 trigger type, 10 communication code, then the display format.
int32_t zvhIncompatibleFeatureRequest(int32_t, void** args)
{
    auto* flag = arg<uint32_t>(args, 2);
    const uint32_t acqMode = *arg<uint32_t>(args, 3);
    const uint32_t state2 = *arg<uint32_t>(args, 4);
    const uint32_t repet = *arg<uint32_t>(args, 5);
    const uint32_t stopAfter = *arg<uint32_t>(args, 6);
    const int16_t* activation = arg<int16_t>(args, 8);
    const uint32_t state7 = *arg<uint32_t>(args, 9);
    const uint32_t state8 = *arg<uint32_t>(args, 10);
    const uint32_t triggerType = *arg<uint32_t>(args, 11);
    const uint32_t code = *arg<uint32_t>(args, 12);
    const uint32_t format = *arg<uint32_t>(args, 13);

    bool incompatible = stopAfter == ACQsingleSeq || state7 == ON || state2 == ON || modeNeedsRealTime(acqMode) ||
                        repet == ACQrt || state8 == ON || commCodeIncompatible(triggerType, code);
    for (int m = 4; m < 8; ++m)
        incompatible = incompatible || activation[m] == 1;
    if (format != DSYytFormat)
        for (int r = 8; r < 12; ++r)
            incompatible = incompatible || activation[r] == 1;
    *flag = incompatible ? ON : OFF;
    return 0;
}

// Outputs: 1 mode request, 2 Zvh state, 3 Zvh-only request, 4 incompatibility flag,
// 5 Zvh-on marker, 6 display format, 7 repetitive sampling. Inputs: optical
// filtering, requested repetitive sampling, acquisition mode. Force flag: not set.
int32_t zvhModeAndState(int32_t, void** args)
{
    auto& request = *arg<uint32_t>(args, 2);
    auto& zvhState = *arg<uint32_t>(args, 3);
    auto& onlyRequest = *arg<uint32_t>(args, 4);
    auto& incompatible = *arg<uint32_t>(args, 5);
    auto& marker = *arg<uint32_t>(args, 6);
    auto& format = *arg<uint32_t>(args, 7);
    auto& repet = *arg<uint32_t>(args, 8);
    const uint32_t opticalFiltering = *arg<uint32_t>(args, 9);
    const uint32_t repetRequested = *arg<uint32_t>(args, 10);
    const uint32_t acqMode = *arg<uint32_t>(args, 11);

    bool stateNotice = false, onlyNotice = false, incompatNotice = false, repetInIt = false;
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        switch (notices[i].paramId) {
        case acqMgr_zvhState: stateNotice = true; break;
        case zvh_zvhOnlyFeature: onlyNotice = true; break;
        case zvh_zvhIncompatibleFeatureRequest: incompatNotice = true; break;
        case acqMgr_repet: repetInIt = repetInIt || repet == ACQit; break;
        default: break;
        }
    }

    if (stateNotice) {
        if (zvhState == ON) {
            marker = ON;
            incompatible = OFF;
            request = OFF;
        } else {
            if (acqMode != DIGwfmDB)
                repet = repetRequested;
            if (incompatible == OFF)
                request = OFF;
            if (format == DSYxyzFormat)
                format = DSYxyFormat;
        }
    } else if (onlyNotice && onlyRequest == ON) {
        onlyRequest = OFF;
        zvhState = ON;
        request = OFF;
        marker = ON;
        incompatible = OFF;
    } else if (incompatNotice) {
        if (incompatible == ON) {
            if (zvhState == ON) {
                request = INHIBITED;
                zvhState = OFF;
            }
        } else {
            if (request == INHIBITED)
                zvhState = ON;
            request = OFF;
        }
    } else if (repetInIt && incompatible == OFF) {
        zvhState = OFF;
        request = OFF;
        if (format == DSYxyzFormat)
            format = DSYxyFormat;
        onlyRequest = OFF;
    }

    if (opticalFiltering == ON && !RecallInProgress && zvhState == ON) {
        ErrorReporterPtr->addError(kErrOpticalFiltering);
        return 1;
    }
    return 0;
}

// Outputs: 1 force-off request, 2 acquisition mode, 3 an enumeration, 4 repetitive
// sampling, 5 stop-after, 6 (not written), 7 an enumeration, 8 activation flags,
// 9 user states, 10 histogram state, 11 an enumeration, 12 resource table, 13 an
// enumeration, 14 trigger type, 15 measurement display states, 16 measurement
// types, 17 activation counters, 18 code-generation order, 19 deactivation count.
// Inputs: four math blocks, math count, communication code. Force flag: not written.
int32_t zvhForceIncompatFeaturesOff(int32_t, void** args)
{
    auto& request = *arg<uint32_t>(args, 2);
    if (request == OFF)
        return 0;
    request = OFF;
    auto& acqMode = *arg<uint32_t>(args, 3);
    if (modeNeedsRealTime(acqMode))
        acqMode = DIGsample;
    *arg<uint32_t>(args, 4) = OFF;
    *arg<uint32_t>(args, 5) = ACQet;
    *arg<uint32_t>(args, 6) = ACQbuttonStop;
    {
        int16_t* states = arg<int16_t>(args, 9);
        uint32_t* wfmStates = arg<uint32_t>(args, 10);
        uint32_t* histogram = arg<uint32_t>(args, 11);
        dbmsBlock* table = arg<dbmsBlock>(args, 13);
        uint32_t* measStates = arg<uint32_t>(args, 16);
        dbmsBlock* counters = arg<dbmsBlock>(args, 18);
        ResourceCascadeCopy copy(counters, states);
        deactivateAllMath(wfmStates, measStates, arg<uint32_t>(args, 17), histogram, copy.deactivationCount(),
                          arg<dbmsBlock>(args, 19), table, copy.counters(), copy.states());
    }
    *arg<uint32_t>(args, 8) = OFF;
    *arg<uint32_t>(args, 14) = OFF;
    *arg<uint32_t>(args, 12) = OFF;
    auto& triggerType = *arg<uint32_t>(args, 15);
    if (commCodeIncompatible(triggerType, *arg<uint32_t>(args, 26)))
        triggerType = TRIGedge;
    return 0;
}
