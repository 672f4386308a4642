// Calibration-constant tables of the vertical system, one row per channel (the A/D
// tables per connection mode and digitizer). Float constants stay NaN until a
// calibration writes them; the 16-bit DAC codes start at their defaults.
#pragma once
#include <cstdint>

constexpr int VERT_CAL_CHANNELS = 4;
constexpr int VERT_HF_CAL_COUNT = 13;   // one per gain range, then the varigain correction
constexpr int A2D_CAL_MODES = 25;
constexpr int A2D_CAL_DIGITIZERS = 8;

extern float vertAttenGains[VERT_CAL_CHANNELS][3];
extern float vertAttenImbals[VERT_CAL_CHANNELS][3];
extern float vertStepGains[VERT_CAL_CHANNELS][6];
extern float vertStepImbals[VERT_CAL_CHANNELS][6];
extern float vgTableGains[VERT_CAL_CHANNELS][8];
extern float vgTableImbals[VERT_CAL_CHANNELS][8];
extern float varigainControlSlope[VERT_CAL_CHANNELS][1];
extern float varigainControlIntercept[VERT_CAL_CHANNELS][1];
extern float dacCoarseScaling[VERT_CAL_CHANNELS][1];
extern float dacFineScaling[VERT_CAL_CHANNELS][1];
extern float dacBalScaling[VERT_CAL_CHANNELS][1];
extern float vertBandwidthGain[VERT_CAL_CHANNELS][3];
extern float vertBandwidthImbal[VERT_CAL_CHANNELS][3];
// Shared by all channels: the 1 MOhm gain, then the 50 Ohm gain.
extern float vert50OhmGainLoss[2];
extern uint16_t vertHFCalTable[VERT_CAL_CHANNELS][VERT_HF_CAL_COUNT];
extern uint16_t vertNormInvertBal[VERT_CAL_CHANNELS];
// The balance DAC code of the HFSTEP bandwidth.
extern uint16_t vertHFStepBalance[VERT_CAL_CHANNELS];
// The input-referred volts the reference offset codes cancel: index 1 measured with
// the positive reference level, index 0 with the negative; the codes hold the coarse
// offset code in bits 16..27 and the fine offset code in bits 0..11.
extern float vert100mV[VERT_CAL_CHANNELS][2];
extern uint32_t vert100mVDac[VERT_CAL_CHANNELS][2];
extern uint16_t a2dGains[A2D_CAL_MODES][A2D_CAL_DIGITIZERS];
extern uint16_t a2dBalances[A2D_CAL_MODES][A2D_CAL_DIGITIZERS];
// Per connection mode and track/hold: the phase DAC codes of the interleave.
extern uint16_t cc_acqIlvCons[A2D_CAL_MODES][A2D_CAL_DIGITIZERS];
// The A/D converters' HF trim DAC codes: set 0 serves the four-way address
// interleave, set 1 every other connection; one code per converter.
constexpr int A2D_HF_TRIM_SETS = 2;
constexpr int A2D_HF_TRIMS = 2;
extern uint16_t cc_acqA2DHfTrim[A2D_HF_TRIM_SETS][A2D_HF_TRIMS];

// Every table back to its uncalibrated start (tests, cold start).
void vertCalTablesReset();
// The rows of one channel's bank (0-3) back to their uncalibrated start: what a
// compensation calibrates from.
void vertCalTablesResetChannel(int channel);
