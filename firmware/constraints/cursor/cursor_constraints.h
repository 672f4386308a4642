// The cursors: two horizontal and two vertical bars over one source waveform (or
// two in Waveform and Screen modes). Positions are kept in percent; the readouts
// show and take them in the source's user units, and the difference readouts
// follow them.
#pragma once
#include <cstdint>

int32_t cursorMgrHBarPosROGetPseudo(int32_t argCount, void** args);
int32_t cursorMgrHBarPosROSetPseudo(int32_t argCount, void** args);
int32_t cursorMgrVBarPosROGetPseudo(int32_t argCount, void** args);
int32_t cursorMgrVBarPosROSetPseudo(int32_t argCount, void** args);
int32_t cursorMgrUpdateHorizReadouts(int32_t argCount, void** args);
int32_t cursorMgrUpdateVertReadouts(int32_t argCount, void** args);
int32_t cursorMgrForceNotifyHorzROs(int32_t argCount, void** args);
int32_t cursorMgrForceNotifyVertROs(int32_t argCount, void** args);
int32_t cursorMgrSnap(int32_t argCount, void** args);
int32_t cursorMgrStateChange(int32_t argCount, void** args);

// Moves tracking cursor 1 from oldPos to *newPos and cursor 2 (*c2) with it,
// keeping both within 0..100 and their distance unchanged.
void cursorTrack(double oldPos, double* newPos, double* c2);
