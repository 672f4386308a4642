// The spectral gate shown on the time-domain source: on while the math the user
// works with is a shown spectral math.
#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"

using namespace spectral;

namespace {

constexpr int32_t kMathSlotFirst = 5;   // math 1-4 are slots 5-8

}  // namespace

// Outputs: spectral_gateState, spectral_gateSource, spectral_gateWhichMath.
// Inputs: wfmMgr_state (12), mathMgr_baseType (4), wfmMgr_lastSelectedMATH,
// mathMgr_slotOfFirstSource (4). Force-set flag: spectral_gateState.
int32_t spectralUpdateGateState(int32_t, void** args)
{
    uint32_t* gateState = arg<uint32_t>(args, 2);
    int32_t* gateSource = arg<int32_t>(args, 3);
    uint32_t* gateMath = arg<uint32_t>(args, 4);
    const uint32_t* wfmStates = arg<const uint32_t>(args, 5);
    const uint32_t* baseType = arg<const uint32_t>(args, 6);
    const uint32_t lastSelected = *arg<const uint32_t>(args, 7);
    const int32_t* firstSource = arg<const int32_t>(args, 8);
    int32_t* flag = arg<int32_t>(args, 9);
    static const uint32_t kMathIds[kMaths] = {WFMmath1, WFMmath2, WFMmath3, WFMmath4};

    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        int b = -1;
        switch (notices[i].paramId) {
        case kWfmState:
            // Channels and references have no gate of their own.
            b = notices[i].elem - kMathWfmFirst;
            if (b < 0 || b >= kMaths)
                continue;
            break;
        case kLastSelectedMath:
            for (int m = 0; m < kMaths; ++m)
                if (kMathIds[m] == lastSelected)
                    b = m;
            if (b < 0)
                continue;
            break;
        case kBaseType:
        case kSlotOfFirstSource:
            b = noticeMath(notices[i]);
            if (b < 0)
                return 1;
            break;
        case kMainRLen:
        case kMainTDiv:
            // The gate is redrawn on the new time base.
            if (*gateState == kOn)
                *flag = 1;
            continue;
        default:
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        const int a = b + kMathWfmFirst;
        if (wfmStates[a] != kOn) {
            *gateState = kOff;
            continue;
        }
        if (baseType[b] == kBaseSpectralMag || baseType[b] == kBaseSpectralPhase) {
            *gateState = kOn;
            *flag = 1;
            int32_t source = firstSource[b];
            if (source >= kMathSlotFirst && source < kMathSlotFirst + kMaths)
                source = firstSource[source - kMathSlotFirst];
            *gateSource = source;
            *gateMath = kMathIds[b];
            break;
        }
        if (baseType[b] == kBaseTime)
            *gateState = kOff;
    }
    return 0;
}
