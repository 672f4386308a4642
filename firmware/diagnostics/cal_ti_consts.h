// The time-interpolator calibration constants (bank 5): per set (0 equivalent time,
// 1 fast raster) and interpolator (0 main, 1 delayed) eight constants, reached by
// calibration-constant id. The acquisitions' limit tracking keeps its working state
// in the same records; only the eight constants belong to the bank.
#pragma once
#include <cstdint>

#include "diagnostics/cal_bank_store.h"   // cc_atIdPut, cc_query

constexpr unsigned MAX_TI_MODES = 2;   // 0 normal, 1 fast raster
constexpr unsigned MAX_TI_HW = 2;      // 0 main interpolator, 1 delayed

struct TiCalEntry {
    int32_t fullScale;     // nominal span of the counts (range)
    int16_t zeroOffset;    // count at the start of the span (offset)
    uint16_t slowRamp;     // slow-ramp DAC value
    int32_t gain;          // a count difference d is d x gain / 32767 (scale)
    float maxAvg;          // smoothed largest count
    uint16_t maxSeen;      // largest count since the last restart
    float minAvg;          // smoothed smallest count
    uint16_t minSeen;      // smallest count since the last restart
    float avgWeight;       // weight of a new measurement in the smoothing
    int64_t sampleCount;   // counts tracked since the last restart
    int16_t autoTrigSeen;  // the last acquisition was auto-triggered or forced
};

// Calibration constants by set (mode) and interpolator. The main equivalent-time
// set starts at its defaults, the others at zero until calibrated.
extern TiCalEntry cc_acqTICons[MAX_TI_MODES][MAX_TI_HW];

constexpr int32_t CC_TI_BANK = 5;

// The constants of one set, in the bank's order.
enum CcTiField : int32_t {
    CC_TI_RANGE = 0,
    CC_TI_OFFSET,
    CC_TI_DAC,
    CC_TI_SCALE,
    CC_TI_MX,    // maximum, float
    CC_TI_MAX,   // maximum, 16 bits
    CC_TI_MN,    // minimum, float
    CC_TI_MIN,   // minimum, 16 bits
    CC_TI_FIELDS
};

// Sets in the order main and delayed equivalent time, main and delayed fast raster.
enum CcTiSet : int32_t { CC_TI_MAIN_ET = 0, CC_TI_DLY_ET, CC_TI_MAIN_ZVH, CC_TI_DLY_ZVH, CC_TI_SETS };

// Calibration-constant id of a set's constant, and the constant's name.
int32_t cc_tiId(int32_t set, int32_t field);
const char* cc_tiName(int32_t id);
// The id of the constant of that name, -1 when none; its type code as the store's
// by-name operations know them (cal_const_store.h), 0 for an unknown id.
int32_t cc_tiIdByName(const char* name);
int32_t cc_tiTypeOf(int32_t id);

constexpr int32_t CC_ACQTI_MAIN_ET_DAC = 1010;
constexpr int32_t CC_ACQTI_MAIN_ET_OFFSET = 1022;
constexpr int32_t CC_ACQTI_MAIN_ET_RANGE = 1026;
constexpr int32_t CC_ACQTI_MAIN_ET_SCALE = 1027;

// The variable behind a constant of this bank, and its factory value and limits
// (the store binds them, cal_bank_store.h); nullptr / false for another name.
void* cc_tiAddress(const char* name);
bool cc_tiLimits(const char* name, double* factory, double* minimum, double* maximum);

// Bank id 5 saved to and restored from its file, and back to factory.
void ccSaveTiBank();
void ccRestoreTiBank();
// Tests: the constants and their saved copy back to the defaults.
void ccTiBankToFactory();
