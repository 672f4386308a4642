// Calibration constants of the demux phase calibration and the channel skews,
// kept in the demux, time-interpolator and service banks of the store. Each is
// a variable the calibrations read and write directly; cc_query and cc_atIdPut
// (cal_ti_consts.h) reach them by id, clipping to the limits below.
#pragma once
#include <cstdint>

// Demux bank (long): picoseconds.
extern int32_t phaseCalCenteringSkew;   // CC_PhsCalCenterSkew, default 0
extern int32_t phaseCalFractionPU;      // CC_ACQ_PHSOFFS_FRAC_PU, demux 1's fraction after a calibration
extern int32_t phaseCalFractionPELM;    // CC_ACQ_PHSOFFS_FRAC_PELM, 0x7FFFFFFF when the station stored none
extern int32_t digPhaseDebugConst;      // CC_ACQ_PHSDEBUGCONST, debug bits when the shell sets none
// Demux bank (float): seconds, -1..1, default 0; the time base adds it to the trigger skew.
extern float phaseCalSkewAdj;           // CC_ACQ_PHS_SKEW_ADJ
// Service bank (float): trigger levels of the step, -200..200; 200 means not set.
extern float phaseCalInitFiftyPU;       // CC_ACQ_PHS_INIT50_PU, the level last used
extern float phaseCalInitFiftyPELM;     // CC_ACQ_PHS_INIT50_PELM, the manufacturing level

// Channel skews in seconds (demux bank, float, default 0, limits +-2e-9): one per
// channel in the four-channel mode, one per channel of each pair mode's row
// (modes 1-6 and 11-16 share rows 0-5), with the working copies of the same shapes.
constexpr int CHAN_SKEW_PAIR_ROWS = 6;
extern float chanSkew4ChanModeCons[4];
extern float chanSkew2ChanModeCons[CHAN_SKEW_PAIR_ROWS][2];
extern float chanSkew4ChanModeSpc[4];
extern float chanSkew2ChanModeSpc[CHAN_SKEW_PAIR_ROWS][2];

constexpr int32_t CC_PhsCalCenterSkew = 1007;
constexpr int32_t CC_ACQ_PHSOFFS_FRAC_PU = 1004;
constexpr int32_t CC_ACQ_PHSOFFS_FRAC_PELM = 1047;
constexpr int32_t CC_ACQ_PHS_SKEW_ADJ = 1009;
constexpr int32_t CC_ACQ_PHS_INIT50_PU = 1008;
constexpr int32_t CC_ACQ_PHS_INIT50_PELM = 1059;
constexpr int32_t CC_ACQ_PHSDEBUGCONST = 1003;

// Banks holding these constants.
constexpr int32_t CC_DEMUX_BANK = 6;
constexpr int32_t CC_SERVICE2_BANK = 15;

// The constants by id (cc_query and cc_atIdPut come here for these ids); the
// skew arrays are read and written whole, 4 bytes a value. Name and type code
// (cal_const_store.h): null and 0 for an id this table does not hold. By name
// only the scalars are reached (-1 for any other name).
const char* cc_phaseName(int32_t id);
int32_t cc_phaseTypeOf(int32_t id);
int32_t cc_phaseIdByName(const char* name);
// Copies the present value(s) into value: 0, -1 unknown id.
int32_t cc_phaseQuery(void* value, int32_t id);
// Stores value clipped to the constant's limits (the clip logged as cc_atIdPut
// does): 1 stored as given, 0 clipped, -1 unknown id.
int32_t cc_phasePut(int32_t id, const void* value);
// Whether address lies in one of these constants (the statistics flags).
bool cc_phaseHolds(const void* address);
// Factory value and limits of the constant stored at address (the store binds
// the demux and service constants to these variables); false for none of them.
bool cc_phaseLimits(const void* address, double* factory, double* minimum, double* maximum);
// Tests: every variable here back to its default.
void ccPhaseBanksToFactory();
