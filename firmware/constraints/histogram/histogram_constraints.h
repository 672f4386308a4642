// The waveform histogram's box (edges in percent and in the source's user units),
// its mode, scaling and state; with them two small functions of other managers:
// the hardcopy toggle and a channel's gain from its gain click.
#pragma once
#include <cstdint>

int32_t histogramBoxLeft(int32_t argCount, void** args);
int32_t histogramBoxRight(int32_t argCount, void** args);
int32_t histogramBoxTop(int32_t argCount, void** args);
int32_t histogramBoxBottom(int32_t argCount, void** args);
int32_t histogramBoxSetPseudo(int32_t argCount, void** args);
int32_t histogramBoxXPosGetPseudo(int32_t argCount, void** args);
int32_t histogramBoxYPosGetPseudo(int32_t argCount, void** args);
int32_t histogramBoxYPosSetPseudo(int32_t argCount, void** args);
int32_t histogramForceNotifyBoxes(int32_t argCount, void** args);
int32_t histogramGetMode(int32_t argCount, void** args);
int32_t histogramSetMode(int32_t argCount, void** args);
int32_t histogramScaling(int32_t argCount, void** args);
int32_t histogramState(int32_t argCount, void** args);
int32_t hardcopyToggle(int32_t argCount, void** args);
int32_t getFloatGain(int32_t argCount, void** args);
