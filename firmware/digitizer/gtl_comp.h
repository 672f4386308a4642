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

// The six stored programs of the fast raster (32 lines each): the "1000" pair for
// time/div indexes 0 to 5, the "200" pair for 6 to 8, the plain pair above.
constexpr int GTL_PROG_LINES = 32;
extern const uint32_t gtlProgMain[GTL_PROG_LINES];
extern const uint32_t gtlProgDelayTrig[GTL_PROG_LINES];
extern const uint32_t gtl200EtMain[GTL_PROG_LINES];
extern const uint32_t gtl200EtDelayTrig[GTL_PROG_LINES];
extern const uint32_t gtl1000EtMain[GTL_PROG_LINES];
extern const uint32_t gtl1000EtDelayTrig[GTL_PROG_LINES];

// Loads a program with the engine's control registers for the timebase mode (1 main
// interpolator, else delayed), the basic adder entries and the BTL addresses the
// engine fetches from, and starts the engine.
void loadGtlIIcomp(const uint32_t* words, int32_t count, int32_t mode);
// Loads the engine for one fast raster configuration: time/div index (0 to 36; any
// other is refused with a log line), raster kind (1 peak detect) and timebase mode.
void setGtlIIcompNew(int32_t index, int32_t kind, int32_t mode);
// The engine constants that follow from the interpolator calibration for a time/div
// index and its seconds per division, and both ramp DACs.
void loadETcalDataIntoGtl(int32_t index, double secondsPerDiv);
// Does nothing and returns n (the acquisition engine's wait calls it).
int32_t sysDelayLoop(int32_t n);
