/*
 * Forwards each call straight to the facade's own method; the waveform pointer is dereferenced and
 * must not be null.
 */
#include "waveform/wfm_curve_storage.h"

#include "waveform/wfm_facade.h"

void* wfmGetCurveBufferStartPtr(const WfmFacade* waveform) { return waveform->getCurveBufferStartPtr(); }

void* wfmGetCurveBufferEndPtr(const WfmFacade* waveform) { return waveform->getCurveBufferEndPtr(); }

void wfmDataDump(const WfmFacade* waveform) { waveform->dataDump(); }
