/*
 * Keeps a math's vertical scale, position and offset in step, and computes its view size and
 * knob-stepped position. For an active spectral magnitude the three values obey offset = scale *
 * (4 - position), and mathMgrVertPosition solves this for offset or position depending on what
 * changed. The constraint functions take their maths from the notices, while the two pseudo
 * functions ask pseudoElement for theirs and bind their arguments from index 0.
 */
#include <cmath>
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/math/math_constraints.h"
#include "constraints/pseudo_set_relative.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_records.h"

namespace {

constexpr uint32_t kTrue = 0x008B4004u;
constexpr uint32_t kSpectralMag = 0x00AF4004u;   // BASEspectralMag
constexpr uint32_t kVertScale = 0x00B740E0u;     // mathMgr_vertScale
constexpr int kMaths = 4;
constexpr double kTopDivisions = 4.0;   // the graticule's top, the magnitude reference
constexpr double kPositionLimit = 9.9e37;
constexpr double kPositionResolution = 0.02;

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// Gives the math being accessed, or -1 outside 0 to 3, which both callers turn into a failure
// before indexing.
int32_t pseudoElement()
{
    const int32_t e = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem();
    return e >= 0 && e < kMaths ? e : -1;
}

}  // namespace

// Outputs: mathMgr_vertPosition (4), mathMgr_vertOffset (4). Inputs:
// mathMgr_baseType (4), wfmMgr_activationState (26), mathMgr_vertUnits (4),
// mathMgr_vertScale (4).
int32_t mathMgrVertPosition(int32_t, void** args)
{
    double* position = ptr<double>(args, 2);
    double* offset = ptr<double>(args, 3);
    const uint32_t* baseType = ptr<const uint32_t>(args, 4);
    const int16_t* activation = ptr<const int16_t>(args, 5);
    const dbmsNString* units = ptr<const dbmsNString>(args, 6);
    const double* scale = ptr<const double>(args, 7);

    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    // Of two notices for the same math, the one at the lower index is handled last and works on
    // what the other left.
    for (int32_t i = cfNoticeCount(args) - 1; i >= 0; --i) {
        const int32_t m = notices[i].elem;
        if (m < 0 || m >= kMaths) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        if (baseType[m] != kSpectralMag || activation[4 + m] == 0)
            continue;
        // The length is tested first, so just characters that belong to the text are compared;
        // "dBm" counts as dB.
        const bool dB = units[m].numChars >= 2 && std::strncmp(units[m].chars, "dB", 2) == 0;
        // When the scale itself started the change, a dB math keeps its offset and moves: offset 3
        // at scale 2 gives position 4 - 3 / 2 = 2.5. A zero scale leaves the position as it was.
        if (dB && notices[i].paramId == kVertScale && CmgrInitialTriggeringParam == kVertScale) {
            if (scale[m] != 0.0)
                position[m] = kTopDivisions - offset[m] / scale[m];
        } else {
            offset[m] = scale[m] * (kTopDivisions - position[m]);
        }
    }
    return 0;
}

// Outputs: mathMgr_vertScale (4), mathMgr_vertScaleMustLeavePosAlone (4).
// Input: mathMgr_vertScaleFromAutoscale (4).
int32_t mathMgrVertScaleFromAutoscale(int32_t, void** args)
{
    double* scale = ptr<double>(args, 2);
    uint32_t* leavePosition = ptr<uint32_t>(args, 3);
    const double* autoscale = ptr<const double>(args, 4);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t m = notices[i].elem;
        if (m < 0 || m >= kMaths) {
            CF_UNEXPECTED_NOTICE();
            return 1;
        }
        scale[m] = autoscale[m];
        leavePosition[m] = kTrue;
    }
    return 0;
}

// Output: mathMgr_viewSize's element. Inputs: mathMgr_recordLength (4),
// mathMgr_sampleDensity (4).
int32_t mathMgrViewSizeGetPsd(int32_t, void** args)
{
    const int32_t e = pseudoElement();
    if (e < 0)
        return 1;
    const int32_t length = ptr<const int32_t>(args, 1)[e];
    // A zero density must not reach the division and yields 10. Both divisions truncate: 5000 / 3
    // / 50 is 1666 / 50 = 33.
    const int32_t density = ptr<const int32_t>(args, 2)[e];
    *ptr<int32_t>(args, 0) = density == 0 ? 10 : length / density / 50;
    return 0;
}

// Output: mathMgr_vertPosition (4). Input: the written value.
int32_t mathMgrUIVertPosSetPsd(int32_t, void** args)
{
    const int32_t e = pseudoElement();
    if (e < 0)
        return 1;
    double* position = ptr<double>(args, 0);
    dbmsRWDoubleType record{position[e], -kPositionLimit, kPositionLimit, kPositionResolution, {}};
    int32_t steps = 0;
    switch (cfPendingStep()) {
    case cfStepDirect:
        record.currentValue = *ptr<const double>(args, 1);
        DbmsInterfaceLibPtr->dbmsRoundToRes(&record.currentValue, record.resolution);
        position[e] = record.currentValue;
        return 0;
    case cfStepCoarse: steps = DBMS_PSEUDO_SETREL_CLICKS * 10; break;
    case cfStepFine: steps = DBMS_PSEUDO_SETREL_CLICKS; break;
    default: return 1;
    }
    // The range spans far more than 10,000 steps, so a step follows the value's decade.
    if (DbmsInterfaceLibPtr->atPrecisionBoundary(record, record.resolution * steps)) {
        position[e] = 0.0;
        return 0;
    }
    // Zero has no decade, so the base resolution is used to find one.
    const double v = record.currentValue != 0.0 ? record.currentValue : record.resolution;
    // The step is a hundredth of the value's decade, but at least 0.02: 150 gives 10^(2 - 2) = 1,
    // while 2 would give 0.01 and is raised to 0.02.
    record.resolution = std::fmax(kPositionResolution, std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 2));
    double moved = record.currentValue + record.resolution * steps;
    // Rounding uses the new, possibly coarser resolution, so 150.4 plus one fine step lands on
    // 151, not 151.4.
    DbmsInterfaceLibPtr->dbmsRoundToRes(&moved, record.resolution);
    position[e] = moved;
    return 0;
}
