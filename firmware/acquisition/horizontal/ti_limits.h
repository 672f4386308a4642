// Time-interpolator limits: the calibration entry in use for converting interpolator
// counts to time, the tracking of the counts the acquisitions deliver, and the
// periodic re-derivation of gain and zero offset from the extremes seen (smoothed).
// Tracking and updates run in the acquisition executor's task, the auto-trigger note
// at the end of the engine's cycle, which precedes the executor's handling of it; no
// lock is taken.
#pragma once
#include <cstdint>

#include "diagnostics/cal_ti_consts.h"

// TiCalEntry and cc_acqTICons, the calibration constants by set (mode) and
// interpolator, belong to the calibration-constant store (bank 5).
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
