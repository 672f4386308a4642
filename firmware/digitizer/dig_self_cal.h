// The digitizers' self calibrations the compensation runs: equivalent-time and
// interleave. This instrument runs them against the simulated board's converters,
// whose results are set through the back door below.
#pragma once
#include <cstdint>

// The oscillator selection of the interleave calibration (1 internal, at load).
extern int32_t DigInterleaveCalOscInternal;

// Equivalent-time calibration: 1 passed.
int32_t etCal();
// Interleave calibration with the oscillator selection: 0 passed.
int32_t interleaveCal(int32_t oscillator);

// Back door: the results the next calibrations return, and how often each ran
// (with the last oscillator selection).
void digSetSelfCalResults(int32_t etResult, int32_t interleaveResult);
uint32_t digEtCalRuns();
uint32_t digInterleaveCalRuns();
int32_t digLastInterleaveOscillator();
