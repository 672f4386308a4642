// Trigger-position offsets and the per-channel deskew knob.
#include "constraints/timebase/timebase_constraints.h"

#include <cmath>

#include "constraints/constraint_support.h"
#include "constraints/horizontal/horz_cons_utility.h"
#include "constraints/pseudo_set_relative.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/pseudo_func_manager.h"

namespace {

constexpr int kNumChannels = 4;
constexpr double kFineStep = 1e-12;      // a fine knob step moves the deskew 1 ps
constexpr double kRoundingStep = 0.5e-12; // rounding this far counts as a knob step

template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

// The deskew element the pseudo-function manager is evaluating; -1 when it is not
// one of the four channels.
int32_t deskewElement()
{
    int32_t e = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem();
    return e >= 0 && e < kNumChannels ? e : -1;
}

}  // namespace

// Outputs: spacing, trigger offset. Inputs: position (%), time value, record
// length, multiplier. The force-notify flags follow.
int32_t tposMgrSetMainTPos(int32_t, void** args)
{
    double& spacing = arg<double>(args, 2);
    double& offset = arg<double>(args, 3);
    const double position = arg<double>(args, 4);
    const double duration = arg<double>(args, 5) * arg<double>(args, 7);
    const int32_t length = arg<int32_t>(args, 6);
    offset = duration * (position / 100.0) - duration;
    if (length > 0)
        spacing = duration / length;
    return 0;
}

// Outputs: resolution, trigger offset. Inputs: position (%), time value, two
// unread values, multiplier. The force-notify flags follow.
int32_t tposMgrSetMainDTPos(int32_t, void** args)
{
    double& resolution = arg<double>(args, 2);
    double& offset = arg<double>(args, 3);
    const double position = arg<double>(args, 4);
    const double duration = arg<double>(args, 5) * arg<double>(args, 8);
    offset = duration * (position / 100.0) - duration;
    resolution = 1e-12;
    return 0;
}

// Output: the pseudo's value. Input: tposMgr_channelDeskew, all four elements.
int32_t tposMgrUIchannelDeskewGet(int32_t, void** args)
{
    const int32_t e = deskewElement();
    if (e < 0)
        return 1;
    arg<double>(args, 0) = static_cast<const double*>(args[1])[e];
    return 0;
}

// Output: tposMgr_channelDeskew, all four elements. Inputs: the written value,
// the node block, the step factor, the fast-raster state.
int32_t tposMgrUIchannelDeskewSet(int32_t, void** args)
{
    const int32_t e = deskewElement();
    if (e < 0)
        return 1;
    double* deskew = static_cast<double*>(args[0]);
    int32_t clicks = static_cast<int16_t>(DBMS_PSEUDO_SETREL_CLICKS);
    switch (cfPendingStep()) {
    case cfStepDirect:
        deskew[e] = arg<double>(args, 1);
        return 0;
    case cfStepFine:
        deskew[e] += clicks * kFineStep;
        return 0;
    case cfStepCoarse: break;
    default: return 1;
    }

    // A coarse step is one point of the record in use.
    const int64_t block = arg<int64_t>(args, 2);
    HorzNode node;
    horzNode(&node, horzNodeBlockByte(block, tbChanComb), horzNodeBlockByte(block, tbRow), horzNodeBlockByte(block, tbNode),
             arg<uint32_t>(args, 4));
    const double step = horzSIval(node.si) / (static_cast<double>(node.ilv) * node.etr) *
                        arg<double>(args, 3);

    // Onto the grid first; a rounding in the direction of the turn is its first step.
    double rounded = deskew[e];
    DbmsInterfaceLibPtr->dbmsRoundToRes(&rounded, step);
    const double moved = rounded - deskew[e];
    if (std::fabs(moved) >= kRoundingStep) {
        if (clicks > 0 && moved > 0)
            --clicks;
        else if (clicks < 0 && moved < 0)
            ++clicks;
    }
    deskew[e] = rounded + clicks * step;
    return 0;
}
