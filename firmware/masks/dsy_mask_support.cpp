#include "masks/dsy_mask_support.h"

#include "display/driver/dsy_intr.h"
#include "display/driver/dsy_mask_hits.h"
#include "display/driver/dsy_trace_setup.h"
#include "display/driver/dsy_wait_hw.h"
#include "display/dsy_cook.h"
#include "display/dsy_tx.h"
#include "display/dsy_planes.h"
#include "masks/dsy_mask_count.h"
#include "masks/mask_pass_fail.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t ON = 0x00268004u;

// Counts the record; true when it added hits (a count that started again counts
// from zero). Stops acquisitions at once when asked to on a violation.
bool countViolation(WfmFacade* wfm)
{
    uint64_t before = dsyMaskCountTotalHits();
    if (dsyMaskCount(wfm))
        before = 0;
    const bool violation = dsyMaskCountTotalHits() != before;
    if (violation && ExecMaskTestMode.stopOnViolation == ON)
        maskTest_stopAcquisitions();
    return violation;
}

void handToTheTest(WfmFacade* wfm, bool violation)
{
    if (!maskTest_running())
        return;
    theMaskTestData.violation = violation ? 1 : 0;
    maskTest_processMaskTest(wfm);
}

}  // namespace

void dsyApplyWfmToMask(const WfmFacade* constWfm, const DsyTraceSetup* trace, int16_t* hShift, double* vShift,
                       const WfmFacade* second)
{
    // The counter's strategies read through a non-const handle; nothing is written.
    auto* wfm = const_cast<WfmFacade*>(constWfm);
    if (wfm == nullptr || trace == nullptr)
        return;
    // A reference is tested on its own each time it is applied.
    if (wfmIsSlotAReference(wfm)) {
        dsyClearMaskHitDisplay();
        dsyMaskCountReset();
    }
    if (dsyNeedTemplHitReset != 0)
        dsyTemplHitEnable();
    usTmpl0HitDetected = 0;
    DsyTxEntry entry = dsyTxGetEntry(trace->usTraceID, 0);
    dsyCookTemplateTrace(wfm, trace, &entry, 0, hShift != nullptr ? *hShift : 0, second,
                         vShift != nullptr ? *vShift : 0.0);
    // The hardware reports a touch of the mask when the rendering is done.
    dsyWaitForHW();
    bool hit = usTmpl0HitDetected != 0;
    if (hit)
        hit = countViolation(wfm);
    handToTheTest(wfm, hit);
}

void dsyApplyPixmapToMask(const WfmFacade* constWfm, const DsyTraceSetup* trace, int16_t*, double*)
{
    auto* wfm = const_cast<WfmFacade*>(constWfm);
    if (wfm == nullptr || trace == nullptr)
        return;
    handToTheTest(wfm, countViolation(wfm));
}
