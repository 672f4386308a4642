// Procedural access to a waveform set's header and curve buffers, as the slot
// manager uses it: duplicating and deleting headers, the slot id, and the one block
// of curve buffers a slot allocates per header.
#pragma once
#include <cstdint>

#include "waveform/wfm_slot_id.h"

class WfmFacade;

// A new header of the same kind and layout as header (a fast-frame set keeps its
// number of frames), without buffers; the caller owns it. Null for null.
WfmFacade* wfmHdrDuplicate(const WfmFacade* header);
// Deletes a header made by wfmHdrDuplicate; null is ignored.
void wfmHdrDelete(WfmFacade* header);
void wfmSetSlotID(WfmFacade* header, WfmSlotIdType slotId);
// 1 when the set's kind keeps a curve (the data type of its first waveform is neither
// 0 nor 1), else 0; a set without waveforms keeps none.
int wfmIsBufferNeeded(const WfmFacade* header);
// Bytes of all curve buffers of all waveforms of the set together.
uint32_t wfmGetSizeOfCurveBufferToAllocateInBytes(const WfmFacade* header);
// Points the set's waveforms at their curve buffers, laid out one after the other in
// the block of size bytes.
void wfmSetAllCurveBufferPtrs(WfmFacade* header, void* buffer, uint32_t size);
// Marks the set's waveform data empty: no valid samples yet.
void wfmInitializeAllWaveformBuffersToNull(WfmFacade* header);
// The stamps of the set behind the header: the settings transaction and the
// acquisition that produced its data.
void wfmSetTransactionId(WfmFacade* waveform, uint64_t transactionId);
void wfmSetAcquisitionCounter(WfmFacade* waveform, uint64_t count);
// The slot id of the set behind the header.
WfmSlotIdType wfmGetSlotID(const WfmFacade* header);
// A record of a reference: marked static (no longer live), the slot its data came
// from, and a previewed record turned into a normal one.
void wfmMakeWfmSetStatic(WfmFacade* waveform);
void wfmSetSourceSlotID(WfmFacade* waveform, WfmSlotIdType slotId);
void wfmMakeWfmNotPreviewed(WfmFacade* waveform);
