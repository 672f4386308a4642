// The digitizers' self calibrations the compensation runs: equivalent-time
// (et_cal.h) and interleave. The interleave calibration runs against the simulated
// board's converters, whose results are set through the back door below.
#pragma once
#include <cstdint>

#include "digitizer/et_cal.h"

// The oscillator selection of the interleave calibration (1 internal, at load).
extern int32_t DigInterleaveCalOscInternal;

// Interleave calibration with the oscillator selection: 0 passed.
int32_t interleaveCal(int32_t oscillator);

// Back door: the result the next interleave calibrations return (the first
// argument, once the equivalent-time result, is ignored: that calibration measures
// the simulated interpolators), and how often it ran (with the last oscillator
// selection).
void digSetSelfCalResults(int32_t unused, int32_t interleaveResult);
uint32_t digInterleaveCalRuns();
int32_t digLastInterleaveOscillator();
