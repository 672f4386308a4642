#include "acquisition/acq_interp.h"

#include "acquisition/acq_dma.h"
#include "waveform/wfm_facade.h"

InterpParams acqInterpParams = {0};
DeskewParams deskewParams = {};
int32_t useMoveAcqInterp = 0;

int32_t isSubSampleDeskewAllowed() { return 0; }

int32_t acqInterpGetOutputStartIndex(int32_t precharge, double, double, int32_t* dropOne)
{
    if (dropOne)
        *dropOne = 0;
    return precharge;
}

namespace {

// The record as acquired: the open transfer read piece by piece into the curve
// buffer, as far as it holds.
void moveUninterpolated(WfmFacade* wfm, int32_t points)
{
    auto* out = static_cast<uint16_t*>(wfm->getCurveBufferStartPtr());
    const int32_t room = out ? static_cast<int32_t>(wfm->getCurveBufferSizeInBytes() / sizeof(uint16_t)) : 0;
    if (acqDmaMode == ACQDMA_DIRECT) {   // one piece straight into the buffer
        if (room >= points)
            acqWfmDmaGet(out);
        return;
    }
    for (int32_t done = 0; done < points;) {
        uint16_t* piece = nullptr;
        const int32_t got = acqWfmDmaGet(&piece);
        if (got <= 0)
            return;
        for (int32_t k = 0; k < got && done + k < room; ++k)
            out[done + k] = piece[k];
        done += got;
    }
}

}  // namespace

void moveAcqInterp(WfmFacade* wfm, int32_t points, int32_t, uint32_t, const void*, int32_t*, int32_t*, float, double,
                   int32_t)
{
    moveUninterpolated(wfm, points);
}

void moveAcqInterpFilter(WfmFacade* wfm, int32_t points, int32_t, uint32_t, const void*, int32_t*, int32_t*, float,
                         double, int32_t)
{
    moveUninterpolated(wfm, points);
}
