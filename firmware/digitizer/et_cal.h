// The equivalent-time calibration of the trigger logic's two time interpolators:
// each interpolator's ramp DAC is adjusted until one clock interval spans a target
// range of counts, then its range, offset, DAC and scale are stored as calibration
// constants (bank 5). A slow-range pass serves equivalent time, a fast-range pass
// the fast raster. Runs in the caller's task with the trigger hardware to itself.
#pragma once
#include <cstdint>

// Progress printing of the calibration (0 at load).
extern int32_t printETCalFlag;

// One measurement of both interpolators.
struct TiMeasurement {
    int32_t mainOffset;    // smallest main count seen
    int32_t mainRange;     // largest - smallest + 1
    float mainBalance;     // (mean - offset) / range x 100
    int32_t delayOffset;
    int32_t delayRange;
    float delayBalance;
};

// Slow pass, then fast pass: 1 when both passed, else 0 with
// "ET cal failure (SLOW FAST)" naming the failed ones.
int32_t etCal();
// One pass: 1 passed (constants stored, bank 5 saved), 0 failed (bank 5 restored).
int32_t doCalPass(int32_t rangeLow, int32_t rangeHigh, int32_t target, int32_t dacMin, int32_t dacMax,
                  int32_t gain, int32_t startDac, int32_t fast);
// 1 when the measurement converged.
int32_t measureTIrangeAndOffset(TiMeasurement* out);
// Writes one interpolator's eight constants of set (CcTiSet) through the clipping
// write by id.
void loadCalStore(int32_t set, int32_t idealCount, int32_t range, int32_t offset, int32_t correctedOffset,
                  int32_t dac, float scale);
// Saves, sets up for interpolator firing, and restores the low-level trigger bits.
void setupLowLevelState();
void restoreLowLevelState();
// Shell test of the main interpolator over n acquisitions; returns 0.
int32_t testTi(int32_t n);
