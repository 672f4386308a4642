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
int32_t wfmMgrSetRefActivationState(int32_t argCount, void** args);
int32_t wfmMgrGrayOutStatesSet(int32_t argCount, void** args);
int32_t wfmMgrCompileInCodeGenOrder(int32_t argCount, void** args);
int32_t wfmMgrCalculateKillRequests(int32_t argCount, void** args);
int32_t wfmMgrCalculateMaxPossRecLen(int32_t argCount, void** args);
int32_t wfmMgrRecLenChangePropInMath(int32_t argCount, void** args);
int32_t wfmMgrSourceChangePropInMath(int32_t argCount, void** args);
int32_t wfmMgrNewHistoFunction(int32_t argCount, void** args);
int32_t wfmMgrNewHistoSource(int32_t argCount, void** args);
int32_t wfmMgrWfmLabels(int32_t argCount, void** args);
int32_t wfmMeasAnnotationChanged(int32_t argCount, void** args);
int32_t wfmMeasMathStateChanged(int32_t argCount, void** args);
int32_t wfmMeasMthExpressionChanged(int32_t argCount, void** args);
int32_t wfmMeasStatisticModeChanged(int32_t argCount, void** args);
int32_t updateDiagState(int32_t argCount, void** args);

// Non-zero: wfmMgrResourceVerify logs each correction of the counts (set from
// the kernel shell).
extern int32_t wfmMgrResourceVerifyLog;
