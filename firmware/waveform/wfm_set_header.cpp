#include "waveform/wfm_set_header.h"

#include <new>

#include "waveform/wfm_facade.h"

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

WfmFacade* wfmHdrDuplicate(const WfmFacade* header) { return header ? header->duplicateHeader() : nullptr; }

void wfmHdrDelete(WfmFacade* header) { delete header; }

void wfmSetSlotID(WfmFacade* header, WfmSlotIdType slotId) { header->setSlotId(slotId); }

WfmSlotIdType wfmGetSlotID(const WfmFacade* header) { return header->slotId(); }

int wfmIsBufferNeeded(const WfmFacade* header)
{
    if (header->waveformCount() == 0)
        return 0;
    int32_t type = header->waveformRecord(0).dataType;
    return type != 0 && type != 1 ? 1 : 0;
}

uint32_t wfmGetSizeOfCurveBufferToAllocateInBytes(const WfmFacade* header) { return header->curveBytesTotal(); }

void wfmSetAllCurveBufferPtrs(WfmFacade* header, void* buffer, uint32_t size)
{
    header->layOutCurveBuffers(buffer, size);
}

void wfmInitializeAllWaveformBuffersToNull(WfmFacade* header) { header->markAllCurvesEmpty(); }

void wfmSetTransactionId(WfmFacade* waveform, uint64_t transactionId) { waveform->setTransactionId(transactionId); }

void wfmSetAcquisitionCounter(WfmFacade* waveform, uint64_t count) { waveform->setAcquisitionCounter(count); }

void wfmMakeWfmSetStatic(WfmFacade* waveform) { waveform->makeStatic(); }

void wfmSetSourceSlotID(WfmFacade* waveform, WfmSlotIdType slotId) { waveform->setSourceSlotId(slotId); }

void wfmMakeWfmNotPreviewed(WfmFacade* waveform) { waveform->setPreviewed(false); }
