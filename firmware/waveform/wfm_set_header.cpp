#include "waveform/wfm_set_header.h"

#include "waveform/wfm_facade.h"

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

void wfmMakeWfmSetStatic(WfmFacade* waveform) { waveform->makeWfmSetStatic(); }

void wfmSetSourceSlotID(WfmFacade* waveform, WfmSlotIdType slotId) { waveform->setWaveformSourceSlot(slotId); }

void wfmMakeWfmNotPreviewed(WfmFacade* waveform) { waveform->setPreviewed(false); }
