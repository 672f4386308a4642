// The facade's least header and curve-buffer members that callers still use.
#include <new>

#include "waveform/wfm_facade.h"

// Every buffer reference is cleared in the copy, whatever the copy constructor carried over, so
// the new header cannot refer to the source's samples.
WfmFacade* WfmFacade::duplicateHeader() const
{
    auto* copy = new (std::nothrow) WfmFacade(*this);
    if (!copy)
        return nullptr;
    copy->setCurveStorage(nullptr, 0);
    for (WaveformRecord& w : copy->kept.waveforms) {
        w.curveBuffer = nullptr;
        w.holdsData = false;
    }
    return copy;
}

uint32_t WfmFacade::curveBytesTotal() const
{
    uint32_t total = 0;
    for (const WaveformRecord& w : kept.waveforms) total += w.curveBytes;
    return total;
}

void WfmFacade::layOutCurveBuffers(void* block, uint32_t bytes)
{
    uint32_t used = 0;
    for (WaveformRecord& w : kept.waveforms) {
        // used never exceeds bytes, so the subtraction cannot wrap. With bytes 100 and sizes 60,
        // 50 and 30 the offsets are 0, none and 60: a waveform that does not fit takes no space.
        bool fits = block && w.curveBytes <= bytes - used;
        w.curveBuffer = fits ? static_cast<char*>(block) + used : nullptr;
        if (fits)
            used += w.curveBytes;
    }
    setCurveStorage(block, bytes);
}

void WfmFacade::markAllCurvesEmpty()
{
    for (WaveformRecord& w : kept.waveforms) w.holdsData = false;
}
