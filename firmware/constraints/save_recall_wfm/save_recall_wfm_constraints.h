// Waveform save, recall, curve transfer and reference activation: the save/recall
// mode constraint and the functions the executor's write signal, the curve query
// and the reference placement run.
#pragma once
#include <cstdint>

int32_t saveRecallWfmModeConstraint(int32_t argCount, void** args);
int32_t saveRecallWfmModeWrapper(int32_t argCount, void** args);
int32_t saveRecallWfmWriteSignalRcvd(int32_t argCount, void** args);
int32_t saveRecallWfmShipToGPIB(int32_t argCount, void** args);
int32_t saveRecallWfmPosScale(int32_t argCount, void** args);
