// The digitizers' self calibrations the compensation runs: equivalent-time
// (et_cal.h) and interleave. The interleave calibration feeds the internal
// calibration sine to the channels, acquires a record in each of the 25 connection
// modes, measures every pipe's timing error with the effective-bits fit (ebits.h)
// and corrects the mode's phase DAC constants (cc_acqIlvCons) until every
// correction is within phaseTol counts. Runs in the calling task and holds the
// effective-bits work buffers for the whole run.
#pragma once
#include <cstdint>

#include "digitizer/et_cal.h"

// The oscillator selection of the interleave calibration (1 internal, at load).
extern int32_t DigInterleaveCalOscInternal;

constexpr int32_t ILV_MODES = 25;
constexpr int32_t ILV_CLASSES = 6;
constexpr int32_t ILV_MAX_PIPES = 8;
constexpr int32_t ILV_MOVE_BYTES = 50400;
constexpr int32_t ILV_WORK_BYTES = 100000;
constexpr int32_t ILV_ATTEMPTS = 10;
constexpr float ILV_MAX_SKEW = 1.5e-10f;   // seconds
constexpr float ILV_SKEW_COUNTS_PER_S = 6e12f;
constexpr int32_t ILV_DAC_MAX = 4095;

// Per class of connection modes.
extern const int32_t numChanPerMode[ILV_CLASSES];
extern const int32_t dacsPerChan[ILV_CLASSES];
extern const int32_t recLenPerMode[ILV_CLASSES];
extern const double tpdPerMode[ILV_CLASSES];       // seconds per division
extern const int16_t sampleInterval[ILV_CLASSES];  // ps
extern const float translationFactor[ILV_CLASSES]; // DAC counts per ps
// By pipes per channel x channel index + pipe.
extern const int32_t decimateCorrection[ILV_CLASSES][ILV_MAX_PIPES];   // ps
extern const int32_t dacOrderPerMode[ILV_CLASSES][ILV_MAX_PIPES];      // phase DAC slot
// Per mode: bit 3 channel 1 ... bit 0 channel 4.
extern const int32_t chanUsedPerMode[ILV_MODES];

extern int32_t phaseTol;     // DAC counts (10 at load)
extern int32_t waithere;     // 1 holds the calibration before its first mode
extern int32_t ilvModeFailed[ILV_MODES];   // of the last calibration run

int32_t ilvClassOf(int32_t mode);
// Channel number 0-3 of the mode's i-th channel, counting from channel 1.
int32_t getChanNum(int32_t mode, int32_t i);

// 0 when every mode converged, 1 otherwise.
int32_t interleaveCal(int32_t source);
int32_t calOneMode(int32_t mode, int32_t cls, int16_t* move);
// 1 when a skew or a constant was clipped.
int32_t adjustDeSkew(int32_t mode, int32_t cls, int32_t i);
// 1 when a correction exceeded phaseTol; sums outside 0..4095 are clipped and logged.
int32_t adjustConstants(int32_t mode, int32_t cls, int32_t i, const float* errors);
int32_t doHiLevelSetup(int32_t mode, int32_t cls);
int32_t measOneMode(int32_t mode, int32_t cls, int16_t* move);
// Measures one mode without correcting it: 0, or 1 for a mode above 24.
int32_t testInterleave(int32_t mode, int32_t source);
