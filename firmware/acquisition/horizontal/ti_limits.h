// Time-interpolator limits: the calibration entry in use for converting interpolator
// counts to time, the tracking of the counts the acquisitions deliver, and the
// periodic re-derivation of gain and zero offset from the extremes seen (smoothed).
// Tracking and updates run in the acquisition executor's task, the auto-trigger note
// at the end of the engine's cycle, which precedes the executor's handling of it; no
// lock is taken.
#pragma once
#include <cstdint>

constexpr unsigned MAX_TI_MODES = 2;   // 0 normal, 1 fast raster
constexpr unsigned MAX_TI_HW = 2;      // 0 main interpolator, 1 delayed

struct TiCalEntry {
    int32_t fullScale;     // nominal span of the counts
    int16_t zeroOffset;    // count at the start of the span
    uint16_t slowRamp;     // slow-ramp DAC value
    int32_t gain;          // a count difference d is d x gain / 32767
    float maxAvg;          // smoothed largest count
    uint16_t maxSeen;      // largest count since the last restart
    float minAvg;          // smoothed smallest count
    uint16_t minSeen;      // smallest count since the last restart
    float avgWeight;       // weight of a new measurement in the smoothing
    int64_t sampleCount;   // counts tracked since the last restart
    int16_t autoTrigSeen;  // the last acquisition was auto-triggered or forced
};

// Calibration constants by set (mode) and interpolator; zero until calibrated.
extern TiCalEntry cc_acqTICons[MAX_TI_MODES][MAX_TI_HW];
// The entry in use; null until the first selection.
extern TiCalEntry* tiCalVals;

extern uint8_t tiTweekTime;      // 1 when an update is due
extern int32_t tiTweekSeconds;   // least seconds between two updates (30)

// Selects the entry (mode, interpolator) and restarts its tracking; returns mode.
unsigned assignTIcalScaling(unsigned mode, unsigned interpolator);
// Records one interpolator count.
void trackTIlimits(unsigned count);
// Notes the cycle's auto- and force-trigger flags; returns them.
int16_t setTIautoTrigFlag(int16_t flags);
// Pacing from the executor's slow timer: marks an update due every tiTweekSeconds.
void timeTIadjust();
// The update: -1 when one was due and rejected, else 0.
int calTIlimits(int span, unsigned minSamples);
