// The spectral analysis constraints and pseudo functions: each spectral math's
// centre, span, gate, resolution bandwidth, FFT length, window, reference level
// and phase options kept consistent with the acquisition and with the maths
// locked to it. Argument bindings are in the comments of the definitions.
#pragma once
#include <cstdint>

int32_t spectralCenterFreq(int32_t argCount, void** args);
int32_t spectralFreqSpan(int32_t argCount, void** args);
int32_t spectralFreqSpanReq(int32_t argCount, void** args);
int32_t spectralFullSpan(int32_t argCount, void** args);
int32_t spectralGatePosition(int32_t argCount, void** args);
int32_t spectralGateWidth(int32_t argCount, void** args);
int32_t spectralResBW(int32_t argCount, void** args);
int32_t spectralGateLengthGetPseudo(int32_t argCount, void** args);
int32_t spectralSetRelResBWResPseudo(int32_t argCount, void** args);
int32_t spectralSetRelSmplRtResPseudo(int32_t argCount, void** args);
int32_t spectralLock(int32_t argCount, void** args);
int32_t spectralMagType(int32_t argCount, void** args);
int32_t spectralPhaseSuppress(int32_t argCount, void** args);
int32_t spectralPhaseUnwrap(int32_t argCount, void** args);
int32_t spectralWindowType(int32_t argCount, void** args);
int32_t spectralRefLevel(int32_t argCount, void** args);
int32_t spectralRefLevelOffset(int32_t argCount, void** args);
int32_t spectralRefLevelOffsetEnum(int32_t argCount, void** args);
int32_t spectralRefLevSetPseudo(int32_t argCount, void** args);
int32_t spectralRefLevOffsetSetPseudo(int32_t argCount, void** args);
int32_t spectralUpdateGateState(int32_t argCount, void** args);
int32_t spectralCheckForRecompile(int32_t argCount, void** args);
