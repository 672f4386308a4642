// Procedural access to a waveform set's curve storage, through the set's virtual
// interface.
#pragma once

class WfmFacade;

// Start of the set's curve storage (its first curve buffer); null when it has none.
void* wfmGetCurveBufferStartPtr(const WfmFacade* waveform);
// End of the curve storage: the byte distance from the start is the storage size.
void* wfmGetCurveBufferEndPtr(const WfmFacade* waveform);
// Logs the set's storage bounds and its first samples.
void wfmDataDump(const WfmFacade* waveform);
