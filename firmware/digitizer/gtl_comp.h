// The GTL II interpolator compensation engine of the trigger logic: its on/off bit
// CC_ON, the control RAM CTRLSTR (32 lines of 32 bits, least significant byte
// first), the adder RAM ADDRAM (8 entries) and the multiplier RAM MULTRAM (16
// entries) of 16 bits, low byte first. Writes go to the hardware at once.
#pragma once
#include <cstdint>

// 1 once a comparator program was loaded (never cleared); freezeAcq then also
// resets the engine.
extern int32_t configdGtlII;

void gtlIIcompOn();
void gtlIIcompOff();
void setGtlIIadderRam(int32_t index, int32_t value);
void setGtlIImultiplierRam(int32_t index, int32_t value);
// One control RAM line.
void cramLineII(int32_t line, uint32_t word);
// Loads count program lines and the basic adder entries; the engine's on/off
// state does not change.
void loadGtlIIcompOnly(const uint32_t* words, int32_t count);
