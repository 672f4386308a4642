// The reference waveform manager: each reference's view size, and its label kept
// in the stored reference file.
#pragma once
#include <cstdint>

int32_t refMgrUpdateRefWaveformLabel(int32_t argCount, void** args);
int32_t refMgrViewSizeGetPsd(int32_t argCount, void** args);
