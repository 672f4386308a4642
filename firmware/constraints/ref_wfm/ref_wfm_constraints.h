// The reference waveform manager: each reference's view size, its label kept in
// the stored reference file, and its header reloaded from that file after a recall.
#pragma once
#include <cstdint>

int32_t refMgrLoadRefHeaders(int32_t argCount, void** args);
int32_t refMgrUpdateRefWaveformLabel(int32_t argCount, void** args);
int32_t refMgrViewSizeGetPsd(int32_t argCount, void** args);
