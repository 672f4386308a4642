// The math waveform constraints and pseudo functions: compiling the four
// expressions, taking the user interface's expression over, switching math on
// and off, the dB spectral position, the scale from autoscale, the view size and
// the knob-stepped vertical position. Argument bindings are in the comments of
// the definitions.
#pragma once
#include <cstdint>

int32_t mathMgrNewMathString(int32_t argCount, void** args);
int32_t mathMgrNewUIMathString(int32_t argCount, void** args);
int32_t mathMgrSetActivationState(int32_t argCount, void** args);
int32_t mathMgrVertPosition(int32_t argCount, void** args);
int32_t mathMgrVertScaleFromAutoscale(int32_t argCount, void** args);
int32_t mathMgrViewSizeGetPsd(int32_t argCount, void** args);
int32_t mathMgrUIVertPosSetPsd(int32_t argCount, void** args);
