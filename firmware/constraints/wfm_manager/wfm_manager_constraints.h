// The waveform manager's constraints: the on/off states of the twelve waveforms
// with the XY and XYZ display formats, the histogram and measurement states, the
// last selected waveforms and the resource accounting behind the activation
// states. Argument bindings are in the comments of the definitions.
#pragma once
#include <cstdint>

int32_t wfmMgrSetUserStateCvx(int32_t argCount, void** args);
int32_t wfmMgrSetHistoUserState(int32_t argCount, void** args);
int32_t wfmMgrSetMeasUserState(int32_t argCount, void** args);
int32_t wfmMgrLastSelected(int32_t argCount, void** args);
int32_t wfmMgrLastSelectedWfm(int32_t argCount, void** args);
int32_t wfmMgrResourceVerify(int32_t argCount, void** args);
int32_t wfmMgrNewTransCountToRTL(int32_t argCount, void** args);
