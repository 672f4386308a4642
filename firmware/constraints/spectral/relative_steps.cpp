// Knob steps of the spectral user-interface values: a frequency span steps by a
// fiftieth of itself, gate times by a fiftieth of the record, frequencies by
// bins of the gate, reference levels by a fifth of a division.
#include <cmath>

#include "constraints/pseudo_set_relative.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"

using namespace spectral;

namespace {

// The divisor of a coarse or fine step; 0 for a write the function does not take.
double stepDivisor(CfStepKind kind, double coarse, double fine)
{
    return kind == cfStepCoarse ? coarse : kind == cfStepFine ? fine : 0.0;
}

// Opens a pseudo write on output argument 0: the math element and the step kind.
// False when the call ends here with *result: a direct write stores the written
// value (argument 1), a write without a math element is refused.
bool openStep(void** args, int& e, CfStepKind& kind, int32_t& result)
{
    e = pseudoMath();
    result = 1;
    if (e < 0)
        return false;
    kind = cfPendingStep();
    if (kind != cfStepDirect)
        return true;
    arg<double>(args, 0)[e] = *arg<const double>(args, 1);
    result = 0;
    return false;
}

}  // namespace

// Output: the real value (4). Inputs: the written value (the pseudo's own), not
// used, the reference value (4).
int32_t spectralSetRelResBWResPseudo(int32_t, void** args)
{
    int e = 0;
    CfStepKind kind = cfStepDirect;
    if (int32_t result = 0; !openStep(args, e, kind, result))
        return result;
    double* value = arg<double>(args, 0);
    const double divisor = stepDivisor(kind, 50.0, 500.0);
    if (divisor == 0.0)
        return 1;
    const double reference = arg<const double>(args, 3)[e];
    if (DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsId() == kUIFreqSpan)
        value[e] = reference;
    value[e] += DBMS_PSEUDO_SETREL_CLICKS * reference / divisor;
    return 0;
}

// Output: the real value (4). Inputs: the written value (the pseudo's own), not used.
int32_t spectralSetRelSmplRtResPseudo(int32_t, void** args)
{
    int e = 0;
    CfStepKind kind = cfStepDirect;
    if (int32_t result = 0; !openStep(args, e, kind, result))
        return result;
    double* value = arg<double>(args, 0);
    if (kind != cfStepCoarse && kind != cfStepFine)
        return 1;
    const int32_t clicks = DBMS_PSEUDO_SETREL_CLICKS;
    const uint32_t id = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsId();
    if (id == kUIGatePosition || id == kUIGateWidth) {
        const double duration = dbDirty->getDouble(kDuration, dbErrorAssert, 0.0);
        value[e] += clicks * (duration / stepDivisor(kind, 50.0, 500.0));
        return 0;
    }
    const double width = dbDirty->getDoubleAt(kGateWidth, static_cast<uint32_t>(e), dbErrorAssert, 0.0);
    if (!(width > 0.0))
        return 1;   // no gate, no bin to step by
    const double steps = kind == cfStepCoarse ? 10.0 * clicks : static_cast<double>(clicks);
    value[e] += steps * (1.0 / width) / 50.0;
    return 0;
}

// Output: spectral_refLevel (4). Inputs: the written value, mathMgr_vertScale (4).
int32_t spectralRefLevSetPseudo(int32_t, void** args)
{
    int e = 0;
    CfStepKind kind = cfStepDirect;
    if (int32_t result = 0; !openStep(args, e, kind, result))
        return result;
    double* level = arg<double>(args, 0);
    const double divisor = stepDivisor(kind, 40.0, 200.0);
    if (divisor == 0.0)
        return 1;
    const double scale = arg<const double>(args, 2)[e];
    level[e] += DBMS_PSEUDO_SETREL_CLICKS * ((scale * 8.0) / divisor);
    return 0;
}

// Output: spectral_refLevelOffset (4). Inputs: the written value,
// mathMgr_vertScale (4). A step moves the offset by a ratio: x dB per click.
int32_t spectralRefLevOffsetSetPseudo(int32_t, void** args)
{
    int e = 0;
    CfStepKind kind = cfStepDirect;
    if (int32_t result = 0; !openStep(args, e, kind, result))
        return result;
    double* offset = arg<double>(args, 0);
    const double divisor = stepDivisor(kind, 40.0, 200.0);
    if (divisor == 0.0)
        return 1;
    const double x = (arg<const double>(args, 2)[e] * 8.0) / divisor;
    offset[e] *= std::pow(10.0, x / 20.0 * DBMS_PSEUDO_SETREL_CLICKS);
    return 0;
}
