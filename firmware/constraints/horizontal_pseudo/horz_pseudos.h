// The horizontal controls the user sees, as pseudo parameters over the stored
// horizontal settings: record length, time/div, trigger position and delayed
// trigger position in user units, and the spectral-style record length, duration,
// resolution and sample rate. Gets offer the selectable values as lists from the
// node tables at the node block in use; Sets choose the nearest entry and raise
// rlTrigger / tdTrigger so that the time-base constraints take it as a request.
#pragma once
#include <cstdint>

int32_t horzCmdrMainRecLenGetAllPseudo(int32_t argCount, void** args);
int32_t horzCmdrMainRecLenSetPseudo(int32_t argCount, void** args);
int32_t horzCmdrMainTPDGetPseudo(int32_t argCount, void** args);
int32_t horzCmdrMainTPDSetPseudo(int32_t argCount, void** args);
int32_t horzCmdrMainTrigPosGetPseudo(int32_t argCount, void** args);
int32_t horzCmdrMainTrigPosSetPseudo(int32_t argCount, void** args);
int32_t horzCmdrMainTrigDPosGetPseudo(int32_t argCount, void** args);
int32_t horzCmdrMainTrigDPosSetPseudo(int32_t argCount, void** args);
int32_t horzCmdrSpecRecLenGetPseudo(int32_t argCount, void** args);
int32_t horzCmdrSpecRecLenSetPseudo(int32_t argCount, void** args);
int32_t horzCmdrMainSpecDurGetPsd(int32_t argCount, void** args);
int32_t horzCmdrMainSpecDurSetPsd(int32_t argCount, void** args);
int32_t horzCmdrMainSpecResGetPsd(int32_t argCount, void** args);
int32_t horzCmdrMainSpecResSetPsd(int32_t argCount, void** args);
int32_t horzCmdrMainSpecSmplRtGetPsd(int32_t argCount, void** args);
int32_t horzCmdrMainSpecSmplRtSetPsd(int32_t argCount, void** args);
